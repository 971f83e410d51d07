// Fuzz target of the formula evaluator: any bytes as the fields, the terms and the
// options of one record. The result must be the incomputable text (less a final ".")
// or a number with exactly Shosu decimals (fewer with NonZero, never a final "0" after
// the point then), no "-" in front of a zero.
//
// Input: byte 0 options (bit 0 precedence, bit 1 NonNum, bit 2 NonZero, bit 3 TAB as
// the delimiter), byte 1 Shosu (low three bits), byte 2 the term count (low four bits),
// then two bytes per term (field, mark; the field byte as a signed index so that
// negative and missing fields occur), then the incomputable text up to a 0x00, then the
// fields separated by 0x01.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "shori/field/FieldEnzan.h"

namespace {

void Check(bool ok, const char* what, const std::string& result) {
    if (!ok) {
        std::fprintf(stderr, "broken: %s: \"%s\"\n", what, result.c_str());
        std::abort();
    }
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 3) return 0;
    dv::FormulaOptions o;
    o.EnsanYusen = data[0] & 1;
    o.NonNum = (data[0] >> 1) & 1;
    o.NonZero = (data[0] >> 2) & 1;
    o.Delimiter = (data[0] & 8) ? '\t' : ',';
    o.Shosu = data[1] & 7;
    const size_t count = data[2] & 15;
    size_t at = 3;
    std::vector<dv::FormulaTerm> terms;
    for (size_t k = 0; k < count && at + 1 < size; ++k, at += 2)
        terms.push_back({static_cast<int8_t>(data[at]), data[at + 1] % 7});
    const std::string_view rest(reinterpret_cast<const char*>(data) + at, size - at);
    const size_t end = rest.find('\0');
    o.MojiNG = std::string(rest.substr(0, end));
    std::vector<std::string_view> fields;
    if (end != std::string_view::npos) {
        std::string_view text = rest.substr(end + 1);
        for (size_t p; (p = text.find('\x01')) != std::string_view::npos; text.remove_prefix(p + 1))
            fields.push_back(text.substr(0, p));
        fields.push_back(text);
    }

    const std::string result = dv::EvaluateFormula(fields, terms, o);
    std::string ng = o.MojiNG;
    if (!ng.empty() && ng.back() == '.') ng.pop_back();
    if (result == ng) return 0;
    size_t i = result[0] == '-' ? 1 : 0;
    const size_t digitsFrom = i;
    while (i < result.size() && IsDigit(result[i])) ++i;
    Check(i > digitsFrom, "no integer digits", result);
    size_t decimals = 0;
    if (i < result.size()) {
        Check(result[i] == '.', "not a number", result);
        ++i;
        while (i < result.size() && IsDigit(result[i])) ++i, ++decimals;
        Check(i == result.size(), "not a number", result);
        Check(decimals > 0, "a final point", result);
    }
    if (o.NonZero) {
        Check(decimals <= static_cast<size_t>(o.Shosu), "too many decimals", result);
        Check(decimals == 0 || result.back() != '0', "a trailing zero", result);
    } else {
        Check(decimals == static_cast<size_t>(o.Shosu), "wrong decimals", result);
    }
    if (result[0] == '-')
        Check(result.find_first_not_of("-0.") != std::string::npos, "a negative zero", result);
    return 0;
}
