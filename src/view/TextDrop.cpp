#include "view/TextDrop.h"

#include "platform/Cp932.h"

namespace dv {

std::string Utf8ToShiftJis(std::string_view text) {
    // A byte-order mark (U+FEFF, or U+FFFE: one read in the other order) is no
    // character of the text.
    for (const std::string_view mark : {"\xEF\xBB\xBF", "\xEF\xBF\xBE"})
        if (text.starts_with(mark)) {
            text.remove_prefix(mark.size());
            break;
        }
    return Utf8ToCp932(text, " ");
}

std::string ToCrLfLines(std::string_view text) {
    std::string out;
    out.reserve(text.size() + text.size() / 16 + 2);
    const size_t n = text.size();
    for (size_t i = 0; i < n; ++i) {
        const char c = text[i];
        if (c == '\r') {
            out += "\r\n";
            if (i + 1 < n && text[i + 1] == '\n') ++i;
        } else if (c == '\n') {
            out += "\r\n";
        } else {
            out += c;
        }
    }
    return out;
}

} // namespace dv
