#include "view/TextDrop.h"

#include "platform/Cp932.h"
#include "platform/Utf8.h"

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

std::u16string Utf8ToUtf16(std::string_view text) {
    std::u16string out;
    out.reserve(text.size());
    // An ill-formed sequence (as far as it reads) becomes one U+FFFD.
    Utf8Reader reader;
    for (size_t i = 0; i < text.size();) {
        const bool begun = reader.Begun();
        switch (reader.Take(static_cast<unsigned char>(text[i]))) {
        case Utf8Reader::Char:
            if (char32_t cp = reader.Code(); cp >= 0x10000) {
                cp -= 0x10000;
                out += static_cast<char16_t>(0xD800 + (cp >> 10));
                out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
            } else {
                out += static_cast<char16_t>(cp);
            }
            ++i;
            break;
        case Utf8Reader::More:
            ++i;
            break;
        case Utf8Reader::Bad:
            out += u'\uFFFD';
            if (!begun) ++i;
            break;
        }
    }
    if (reader.Begun()) out += u'\uFFFD';
    return out;
}

std::string Utf16ToShiftJis(std::u16string_view text) {
    if (!text.empty() && (text[0] == 0xFEFF || text[0] == 0xFFFE)) text.remove_prefix(1);
    // Back to well-formed UTF-8 (lone surrogates as U+FFFD), then through the converter:
    // every character without a CP932 form becomes one blank.
    std::string utf8;
    utf8.reserve(text.size() * 3);
    auto put = [&utf8](char32_t cp) {
        if (cp < 0x80) {
            utf8 += static_cast<char>(cp);
        } else if (cp < 0x800) {
            utf8 += static_cast<char>(0xC0 | cp >> 6);
            utf8 += static_cast<char>(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            utf8 += static_cast<char>(0xE0 | cp >> 12);
            utf8 += static_cast<char>(0x80 | (cp >> 6 & 0x3F));
            utf8 += static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            utf8 += static_cast<char>(0xF0 | cp >> 18);
            utf8 += static_cast<char>(0x80 | (cp >> 12 & 0x3F));
            utf8 += static_cast<char>(0x80 | (cp >> 6 & 0x3F));
            utf8 += static_cast<char>(0x80 | (cp & 0x3F));
        }
    };
    for (size_t i = 0; i < text.size(); ++i) {
        const char16_t u = text[i];
        if (u >= 0xD800 && u <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] <= 0xDFFF) {
            put(0x10000 + ((static_cast<char32_t>(u) - 0xD800) << 10) + (text[i + 1] - 0xDC00));
            ++i;
        } else if (u >= 0xD800 && u <= 0xDFFF) {
            put(0xFFFD);
        } else {
            put(u);
        }
    }
    return Utf8ToCp932(utf8, " ");
}

std::string Utf8ToShiftJis(std::string_view text) {
    return Utf16ToShiftJis(Utf8ToUtf16(text));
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
