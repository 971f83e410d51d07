#include "platform/FileKind.h"

#include <algorithm>
#include <cctype>
#include <iterator>
#include <string>

#include "platform/Ascii.h"

namespace dv {

namespace {

bool Blank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// The head as one byte a character: UTF-16 (by its mark, or by the zero bytes of ASCII
// in it) narrowed, characters past ASCII as 'x'; a UTF-8 mark dropped.
std::string Narrowed(std::string_view head) {
    const auto* h = reinterpret_cast<const unsigned char*>(head.data());
    const size_t n = head.size();
    int form = 0; // 0 bytes, 1 UTF-16LE, 2 UTF-16BE
    size_t at = 0;
    if (n >= 3 && h[0] == 0xEF && h[1] == 0xBB && h[2] == 0xBF)
        at = 3;
    else if (n >= 2 && h[0] == 0xFF && h[1] == 0xFE)
        form = 1, at = 2;
    else if (n >= 2 && h[0] == 0xFE && h[1] == 0xFF)
        form = 2, at = 2;
    else if (n >= 4 && h[1] == 0 && h[3] == 0 && h[0] != 0)
        form = 1;
    else if (n >= 4 && h[0] == 0 && h[2] == 0 && h[1] != 0)
        form = 2;
    std::string out;
    if (form == 0) return std::string(head.substr(at));
    for (; at + 1 < n; at += 2) {
        const unsigned u = form == 1 ? h[at] | unsigned(h[at + 1]) << 8 : unsigned(h[at]) << 8 | h[at + 1];
        out += u < 0x80 ? static_cast<char>(u) : 'x';
    }
    return out;
}

// The name that follows `at` (letters, digits, and ".-_:"), without its prefix.
std::string LocalNameAt(std::string_view s, size_t at) {
    size_t end = at;
    while (end < s.size() && (std::isalnum(static_cast<unsigned char>(s[end])) || s[end] == '.' ||
                              s[end] == '-' || s[end] == '_' || s[end] == ':'))
        ++end;
    std::string name(s.substr(at, end - at));
    const size_t colon = name.rfind(':');
    return colon == std::string::npos ? name : name.substr(colon + 1);
}

bool IsHtmlName(std::string_view name) {
    return EqualNoCase(name, "html");
}

// A first element of HTML's own that no spreadsheet XML starts with.
bool IsHtmlElement(std::string_view given) {
    const std::string name = AsciiLower(given);
    static constexpr std::string_view Names[] = {
        "html",  "head", "body", "meta", "title",   "style",    "link", "base", "table", "tbody",
        "thead", "tr",   "td",   "th",   "caption", "colgroup", "col",  "div",  "p",     "br"};
    return std::find(std::begin(Names), std::end(Names), name) != std::end(Names);
}

} // namespace

FileKind KindOfHead(std::string_view head) {
    if (head.starts_with("PK\x03\x04") || head.starts_with(std::string_view("PK\x05\x06", 4)))
        return FileKind::Zip;
    if (head.starts_with("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1")) return FileKind::Compound;
    const std::string s = Narrowed(head);
    size_t at = 0;
    while (at < s.size() && Blank(s[at])) ++at;
    if (at >= s.size() || s[at] != '<') return FileKind::Text;
    // Declarations, processing instructions and comments before the first element.
    while (at < s.size()) {
        while (at < s.size() && Blank(s[at])) ++at;
        if (at >= s.size() || s[at] != '<') break;
        if (s.compare(at, 4, "<!--") == 0) {
            const size_t end = s.find("-->", at + 4);
            if (end == std::string::npos) break;
            at = end + 3;
        } else if (s.compare(at, 2, "<?") == 0) {
            const size_t end = s.find("?>", at + 2);
            if (end == std::string::npos) break;
            at = end + 2;
        } else if (StartsWithNoCase(std::string_view(s).substr(at), "<!doctype")) {
            size_t name = at + 9;
            while (name < s.size() && Blank(s[name])) ++name;
            return IsHtmlName(LocalNameAt(s, name)) ? FileKind::Html : FileKind::Xml;
        } else {
            // The element's own name (a prefix makes it XML's).
            size_t end = at + 1;
            while (end < s.size() && (std::isalnum(static_cast<unsigned char>(s[end])) || s[end] == ':'))
                ++end;
            const std::string name = s.substr(at + 1, end - at - 1);
            return IsHtmlName(LocalNameAt(s, at + 1)) ||
                           (name.find(':') == std::string::npos && IsHtmlElement(name))
                       ? FileKind::Html
                       : FileKind::Xml;
        }
    }
    return FileKind::Xml;
}

} // namespace dv
