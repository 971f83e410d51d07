// Fuzz target of the number formatter: any bytes as a format code, shown of a value
// from the input and of a few values that reach its edges (dates' first and last days,
// rounding, huge and tiny numbers). A refused code must give a reason; a compiled one
// must show every value or say it cannot, with a text no longer than the code allows.
//
// Input: byte 0 options (bit 0 the 1904 date system), bytes 1 to 8 a double, then the
// code.
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "FuzzSupport.h"
#include "office/formats/NumberFormat.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 9) return 0;
    const bool date1904 = data[0] & 1;
    double value;
    std::memcpy(&value, data + 1, sizeof value);
    const std::string_view code(reinterpret_cast<const char*>(data) + 9, size - 9);

    std::string why;
    const auto format = dv::NumberFormat::Parse(code, &why);
    // A code given as it stands (the TEXT function) shows what the compiled code shows.
    std::string byCodeWhy;
    const auto byCode = dv::NumberByCode(code, value, date1904, &byCodeWhy);
    fuzz::Check(byCode ? format && byCode == format->Number(value, date1904) : !byCodeWhy.empty(),
                "a code given as it stands shows otherwise");
    if (!format) {
        fuzz::Check(!why.empty(), "a refusal without a reason");
        return 0;
    }
    // Each character of the code shows at most a few characters, a percent two more
    // digits; digits add at most the 310 of a double's integer part and the exponent's;
    // a full-width digit ([DBNum3]) takes three bytes.
    const size_t bound = 3 * (4 * code.size() + 1024);
    const double values[] = {value,
                             0,
                             -0.0,
                             1,
                             -1,
                             0.5,
                             1.25,
                             60,
                             45306.999999999,
                             2958465.99999999,
                             2958466,
                             1e15,
                             -1e15,
                             1e308,
                             -1e-308,
                             1.2345678901234567e16,
                             -9.9999996e-10,
                             0.30000000000000004,
                             123456789012};
    for (double v : values) {
        const auto shown = format->Number(v, date1904);
        if (shown) fuzz::Check(shown->size() <= bound, "a text longer than the code allows");
    }
    const std::string text = format->Text("abc");
    fuzz::Check(text.size() <= bound, "a text section longer than the code allows");
    // A copy shows the same.
    dv::NumberFormat copy = *format;
    fuzz::Check(copy.Number(value, date1904) == format->Number(value, date1904), "a copy shows otherwise");
    fuzz::Check(copy.IsDate() == format->IsDate() && copy.IsGeneral() == format->IsGeneral(),
                "a copy tells otherwise");
    return 0;
}
