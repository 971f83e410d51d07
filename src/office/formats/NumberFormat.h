// A workbook's number formats, rendered as the spreadsheet shows a cell in the Japanese
// locale and writes it into a CSV file: a format code is compiled once and then turns a
// cell's value into its text. Codes and texts are UTF-8.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace dv {

// The code of a built-in format id (0-58) as the spreadsheet uses it in the Japanese
// locale, for a cell format that names an id without a code of its own; empty for an id
// that has none.
std::string_view BuiltInNumberFormat(uint32_t id);

// A format's code as a workbook's is kept: a spreadsheet's is at most 255 characters, and
// one longer than that is kept as a code the program shows nothing through (an unended
// text).
inline std::string KeptFormatCode(std::string_view code) {
    return code.size() > 1024 ? std::string("\"") : std::string(code);
}

// The text of a number under a format code given as it stands, as the spreadsheet's TEXT
// function shows it (TEXT(A2,"[$-ja-JP-x-gannen]ggge年m月d日"), TEXT(123,"[DBNum1]General")):
// the code compiled and the number shown through it, `date1904` for a workbook on the 1904
// date system. nullopt where the code is refused or cannot show the number, the reason in
// `why` when given.
std::optional<std::string> NumberByCode(std::string_view code, double value, bool date1904 = false,
                                        std::string* why = nullptr);

class NumberFormat {
public:
    // Compiles a format code. A code that uses anything this formatter does not render is
    // refused: nullopt, with the reason in `why` when given.
    static std::optional<NumberFormat> Parse(std::string_view code, std::string* why = nullptr);

    // The text of a number under the format; `date1904` for a workbook on the 1904 date
    // system. nullopt where the format cannot show the value (a date before the first
    // day, or past the last, which the spreadsheet fills with '#').
    std::optional<std::string> Number(double value, bool date1904 = false) const;
    // The text of a text value: through the format's text section, else as it stands.
    std::string Text(std::string_view value) const;
    // Whether Text shows every text as it stands (the format has no text section).
    bool ShowsTextAsItStands() const;
    // Whether the format shows numbers as dates or times.
    bool IsDate() const;
    // Whether it is the General format alone.
    bool IsGeneral() const;

    NumberFormat(const NumberFormat&);
    NumberFormat& operator=(const NumberFormat&);
    NumberFormat(NumberFormat&&) noexcept;
    NumberFormat& operator=(NumberFormat&&) noexcept;
    ~NumberFormat();

private:
    struct Compiled;
    explicit NumberFormat(std::unique_ptr<Compiled> compiled);
    std::unique_ptr<Compiled> c_;
};

} // namespace dv
