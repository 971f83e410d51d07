#include "platform/MimePage.h"

#include <utility>
#include <vector>

#include "platform/Ascii.h"

namespace dv {
namespace {

std::string_view Trimmed(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

// The header of `s` from `at` on, its folded lines joined, as (lower-case name, value)
// pairs; `at` is left at the body's start. False when no blank line ends it.
bool ReadHeader(std::string_view s, size_t& at, std::vector<std::pair<std::string, std::string>>& fields) {
    while (at < s.size()) {
        size_t end = s.find('\n', at);
        if (end == std::string_view::npos) return false;
        const std::string_view line = Trimmed(s.substr(at, end - at));
        const bool folded = s[at] == ' ' || s[at] == '\t';
        at = end + 1;
        if (line.empty()) {
            if (folded) continue;
            return true;
        }
        if (folded && !fields.empty()) {
            fields.back().second += ' ';
            fields.back().second += line;
            continue;
        }
        const size_t colon = line.find(':');
        if (colon == std::string_view::npos) return false;
        fields.emplace_back(AsciiLower(Trimmed(line.substr(0, colon))),
                            std::string(Trimmed(line.substr(colon + 1))));
    }
    return false;
}

std::string Field(const std::vector<std::pair<std::string, std::string>>& fields, std::string_view name) {
    for (const auto& [n, v] : fields)
        if (n == name) return v;
    return {};
}

// The parameter `name` of a field's value (`type; name="value"`), empty when none.
std::string Parameter(std::string_view value, std::string_view name) {
    const std::string folded = AsciiLower(value);
    for (size_t at = folded.find(';'); at != std::string::npos; at = folded.find(';', at + 1)) {
        size_t i = at + 1;
        while (i < folded.size() && (folded[i] == ' ' || folded[i] == '\t')) ++i;
        if (folded.compare(i, name.size(), name) != 0) continue;
        i += name.size();
        while (i < folded.size() && folded[i] == ' ') ++i;
        if (i >= folded.size() || folded[i] != '=') continue;
        ++i;
        while (i < folded.size() && folded[i] == ' ') ++i;
        if (i < value.size() && value[i] == '"') {
            const size_t end = value.find('"', i + 1);
            if (end == std::string_view::npos) return {};
            return std::string(value.substr(i + 1, end - i - 1));
        }
        size_t end = i;
        while (end < value.size() && value[end] != ';' && value[end] != ' ') ++end;
        return std::string(value.substr(i, end - i));
    }
    return {};
}

bool QuotedPrintable(std::string_view s, std::string& out) {
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '=') {
            out += s[i];
            continue;
        }
        // A soft line break, or an escaped byte.
        if (i + 1 < s.size() && s[i + 1] == '\n') {
            i += 1;
        } else if (i + 2 < s.size() && s[i + 1] == '\r' && s[i + 2] == '\n') {
            i += 2;
        } else if (i + 2 < s.size() && HexDigitValue(s[i + 1]) >= 0 && HexDigitValue(s[i + 2]) >= 0) {
            out += static_cast<char>(HexDigitValue(s[i + 1]) * 16 + HexDigitValue(s[i + 2]));
            i += 2;
        } else if (i + 1 == s.size()) {
            break;
        } else {
            return false;
        }
    }
    return true;
}

bool Base64(std::string_view s, std::string& out) {
    unsigned bits = 0;
    int held = 0;
    for (char c : s) {
        int v;
        if (c >= 'A' && c <= 'Z')
            v = c - 'A';
        else if (c >= 'a' && c <= 'z')
            v = c - 'a' + 26;
        else if (c >= '0' && c <= '9')
            v = c - '0' + 52;
        else if (c == '+')
            v = 62;
        else if (c == '/')
            v = 63;
        else if (c == '=')
            break;
        else if (c == '\r' || c == '\n' || c == ' ' || c == '\t')
            continue;
        else
            return false;
        bits = (bits << 6) | static_cast<unsigned>(v);
        held += 6;
        if (held >= 8) {
            held -= 8;
            out += static_cast<char>((bits >> held) & 0xFF);
        }
    }
    return true;
}

} // namespace

bool IsMimePage(std::string_view head) {
    if (head.starts_with("\xEF\xBB\xBF")) head.remove_prefix(3);
    if (!AsciiLower(head.substr(0, 13)).starts_with("mime-version:")) return false;
    size_t at = 0;
    std::vector<std::pair<std::string, std::string>> fields;
    if (!ReadHeader(head, at, fields)) return false;
    return AsciiLower(Field(fields, "content-type")).starts_with("multipart/");
}

bool MimePagePart(std::string_view message, std::string& page, std::string& charset) {
    if (message.starts_with("\xEF\xBB\xBF")) message.remove_prefix(3);
    size_t at = 0;
    std::vector<std::pair<std::string, std::string>> fields;
    if (!ReadHeader(message, at, fields)) return false;
    const std::string boundary = Parameter(Field(fields, "content-type"), "boundary");
    if (boundary.empty()) return false;
    const std::string delimiter = "--" + boundary;
    // Each part starts after a delimiter line and ends at the next one.
    for (size_t from = message.find(delimiter, at); from != std::string_view::npos;) {
        size_t start = from + delimiter.size();
        if (message.compare(start, 2, "--") == 0) return false; // the last delimiter
        const size_t line = message.find('\n', start);
        if (line == std::string_view::npos) return false;
        start = line + 1;
        size_t next = message.find("\n" + delimiter, start);
        const size_t end = next == std::string_view::npos ? message.size() : next;
        std::vector<std::pair<std::string, std::string>> part;
        size_t body = start;
        if (ReadHeader(message.substr(0, end), body, part) &&
            AsciiLower(Field(part, "content-type")).starts_with("text/html")) {
            std::string_view bytes = message.substr(body, end - body);
            if (bytes.ends_with("\r")) bytes.remove_suffix(1);
            const std::string encoding = AsciiLower(Field(part, "content-transfer-encoding"));
            page.clear();
            charset = Parameter(Field(part, "content-type"), "charset");
            if (encoding == "quoted-printable") return QuotedPrintable(bytes, page);
            if (encoding == "base64") return Base64(bytes, page);
            page = bytes;
            return encoding.empty() || encoding == "7bit" || encoding == "8bit" || encoding == "binary";
        }
        if (next == std::string_view::npos) break;
        from = next + 1;
    }
    return false;
}

} // namespace dv
