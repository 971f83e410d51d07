#include "view/TextDrop.h"

#include "platform/Cp932.h"

namespace dv {

int IsShiftJisText(const char* bytes, size_t length) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes);
    for (size_t i = 0; i < length; ++i) {
        const unsigned char c = p[i];
        if (c <= 0x7F || (c >= 0xA1 && c <= 0xDF)) continue;
        if ((c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC)) {
            if (i + 1 >= length) return -1;
            const unsigned char t = p[i + 1];
            if (!((t >= 0x40 && t <= 0x7E) || (t >= 0x80 && t <= 0xFC))) return -1;
            ++i;
            continue;
        }
        return -1;
    }
    return 1;
}

std::string Utf8ToShiftJis(std::string_view text) {
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
    // The converter validates the input itself: every malformed or truncated sequence
    // and every character without a CP932 form becomes one blank.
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

std::string DroppedBytesToData(std::string_view bytes) {
    if (size_t nul = bytes.find('\0'); nul != std::string_view::npos) bytes = bytes.substr(0, nul);
    if (IsShiftJisText(bytes.data(), bytes.size()) < 0) return ToCrLfLines(Utf8ToShiftJis(bytes));
    return ToCrLfLines(bytes);
}

} // namespace dv
