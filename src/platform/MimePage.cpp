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

// Whether `name` is a header field's name: printable ASCII but the colon.
bool FieldName(std::string_view name) {
    if (name.empty()) return false;
    for (char c : name)
        if (c <= ' ' || c > '~' || c == ':') return false;
    return true;
}

// The header of `s` from `at` on, its folded lines joined, as (lower-case name, value)
// pairs; `at` is left at the body's start. False when no blank line ends it, or a line
// is neither a field nor the fold of one.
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
        if (folded) {
            if (fields.empty()) return false;
            fields.back().second += ' ';
            fields.back().second += line;
            continue;
        }
        const size_t colon = line.find(':');
        if (colon == std::string_view::npos) return false;
        std::string_view name = line.substr(0, colon);
        while (!name.empty() && (name.back() == ' ' || name.back() == '\t')) name.remove_suffix(1);
        if (!FieldName(name)) return false;
        fields.emplace_back(AsciiLower(name), std::string(Trimmed(line.substr(colon + 1))));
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

// The most a header block or one of its lines may hold.
constexpr size_t HeaderLimit = 1 << 20;
// The most blanks a delimiter line may end with.
constexpr size_t BlanksLimit = 1024;

} // namespace

bool IsMimePage(std::string_view head) {
    if (head.starts_with("\xEF\xBB\xBF")) head.remove_prefix(3);
    size_t at = 0;
    std::vector<std::pair<std::string, std::string>> fields;
    if (!ReadHeader(head, at, fields)) return false;
    bool version = false;
    for (const auto& [name, value] : fields) version = version || name == "mime-version";
    return version && AsciiLower(Field(fields, "content-type")).starts_with("multipart/");
}

MimePageReader::MimePageReader(std::function<void(const char*, size_t)> page) : page_(std::move(page)) {}

void MimePageReader::Feed(const char* p, size_t n) {
    if (state_ == State::Done || state_ == State::Failed) return;
    held_.append(p, n);
    Run(false);
}

bool MimePageReader::Finish() {
    if (state_ != State::Done && state_ != State::Failed) Run(true);
    if (state_ == State::Failed || !found_) return false;
    // The page's part may run to the message's end; an escape cut there does not decode.
    const bool decoded = encoding_ != 1 || escape_ <= 1;
    held_.clear();
    state_ = State::Done;
    return decoded;
}

// Handles what is held: header lines one by one, and a body up to its delimiter line or
// up to the bytes that may start one, which wait for the next block (`last`: none comes).
void MimePageReader::Run(bool last) {
    size_t at = 0;
    if (skipMark_) {
        const std::string_view mark = "\xEF\xBB\xBF";
        if (!last && held_.size() < mark.size() && mark.starts_with(held_)) return;
        skipMark_ = false;
        if (held_.starts_with(mark)) at = mark.size();
    }
    while (state_ != State::Done && state_ != State::Failed && at < held_.size()) {
        const std::string_view s = std::string_view(held_).substr(at);
        if (state_ == State::Header || state_ == State::PartHeader) {
            const size_t end = s.find('\n');
            if (end == std::string_view::npos) {
                if (s.size() > HeaderLimit) Fail();
                break;
            }
            at += end + 1;
            Line(s.substr(0, end + 1));
            continue;
        }
        // A delimiter line: at a line's start, "--" and the boundary, then "--" (the last)
        // or blanks to the line's end.
        size_t candidate = std::string_view::npos, after = 0;
        bool close = false, waiting = false;
        for (size_t c = s.find(delimiter_); c != std::string_view::npos; c = s.find(delimiter_, c + 1)) {
            if (!(c == 0 ? lineStart_ : s[c - 1] == '\n')) continue;
            size_t i = c + delimiter_.size();
            if (s.substr(i).starts_with("--")) {
                candidate = c, close = true;
                break;
            }
            if (!last && s.size() - i < 2 && std::string_view("--").starts_with(s.substr(i))) {
                candidate = c, waiting = true;
                break;
            }
            while (i < s.size() && i - c - delimiter_.size() <= BlanksLimit &&
                   (s[i] == ' ' || s[i] == '\t' || s[i] == '\r'))
                ++i;
            if (i - c - delimiter_.size() > BlanksLimit) continue;
            if (i == s.size()) {
                candidate = c, waiting = !last, after = i;
                break;
            }
            if (s[i] == '\n') {
                candidate = c, after = i + 1;
                break;
            }
        }
        // The part's bytes end before the line end that comes before the delimiter.
        size_t end = candidate == std::string_view::npos ? s.size() : candidate;
        if (candidate != std::string_view::npos && candidate > 0) {
            --end;
            if (end > 0 && s[end - 1] == '\r') --end;
        }
        if (candidate == std::string_view::npos && !last) {
            // Bytes that may start a delimiter line with its line end wait.
            const size_t keep = delimiter_.size() + 2;
            end = s.size() > keep ? s.size() - keep : 0;
        }
        if (candidate == std::string_view::npos || waiting) {
            if (state_ == State::Body && reading_) Deliver(s.data(), end);
            if (end > 0) lineStart_ = s[end - 1] == '\n';
            at += end;
            break;
        }
        if (state_ == State::Body && reading_) {
            Deliver(s.data(), end);
            if (state_ != State::Failed) state_ = State::Done; // the page's part is read whole
            break;
        }
        if (close) {
            state_ = State::Done;
            break;
        }
        at += after;
        state_ = State::PartHeader;
        header_.clear();
    }
    if (state_ == State::Done || state_ == State::Failed)
        held_.clear();
    else
        held_.erase(0, at);
    Flush();
}

// A header line, its line end with it.
void MimePageReader::Line(std::string_view line) {
    std::string_view bare = line.substr(0, line.size() - 1);
    if (bare.ends_with('\r')) bare.remove_suffix(1);
    if (state_ == State::PartHeader && bare.starts_with(delimiter_)) {
        // A part that ends inside its header has no body.
        std::string_view rest = bare.substr(delimiter_.size());
        if (rest.starts_with("--")) {
            state_ = State::Done;
            return;
        }
        while (!rest.empty() && (rest.front() == ' ' || rest.front() == '\t')) rest.remove_prefix(1);
        if (rest.empty()) {
            header_.clear();
            return;
        }
    }
    header_ += line;
    if (header_.size() > HeaderLimit) return Fail();
    if (!bare.empty()) return;
    size_t at = 0;
    std::vector<std::pair<std::string, std::string>> fields;
    const bool read = ReadHeader(header_, at, fields);
    header_.clear();
    lineStart_ = true;
    if (state_ == State::Header) {
        const std::string boundary = Parameter(Field(fields, "content-type"), "boundary");
        if (!read || boundary.empty()) return Fail();
        delimiter_ = "--" + boundary;
        state_ = State::Preamble;
        return;
    }
    state_ = State::Body;
    // A part whose header does not read is passed over, as one of another type.
    reading_ = !found_ && read && AsciiLower(Field(fields, "content-type")).starts_with("text/html");
    if (!reading_) return;
    found_ = true;
    Charset = Parameter(Field(fields, "content-type"), "charset");
    const std::string encoding = AsciiLower(Field(fields, "content-transfer-encoding"));
    if (encoding == "quoted-printable")
        encoding_ = 1;
    else if (encoding == "base64")
        encoding_ = 2;
    else if (!(encoding.empty() || encoding == "7bit" || encoding == "8bit" || encoding == "binary"))
        Fail();
}

// Decodes the page's bytes into out_.
void MimePageReader::Deliver(const char* p, size_t n) {
    if (encoding_ == 0) {
        out_.append(p, n);
        return;
    }
    for (size_t i = 0; i < n && state_ != State::Failed; ++i) {
        const char c = p[i];
        if (encoding_ == 1) {
            // A soft line break (=, then a line end) or an escaped byte (= and two hex
            // digits); escape_ says how far one has come.
            switch (escape_) {
            case 0:
                if (c == '=')
                    escape_ = 1;
                else
                    out_ += c;
                break;
            case 1: // =
                if (c == '\n') {
                    escape_ = 0;
                } else if (c == '\r') {
                    escape_ = 2;
                } else if (HexDigitValue(c) >= 0) {
                    escape_ = 16 + HexDigitValue(c);
                } else {
                    return Fail();
                }
                break;
            case 2: // = CR
                if (c != '\n') return Fail();
                escape_ = 0;
                break;
            default: // = and a hex digit
                if (HexDigitValue(c) < 0) return Fail();
                out_ += static_cast<char>((escape_ - 16) * 16 + HexDigitValue(c));
                escape_ = 0;
            }
            continue;
        }
        if (padded_) continue; // base64 ends at its padding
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
        else if (c == '=') {
            padded_ = true;
            continue;
        } else if (c == '\r' || c == '\n' || c == ' ' || c == '\t')
            continue;
        else
            return Fail();
        bits_ = (bits_ << 6) | static_cast<uint32_t>(v);
        held6_ += 6;
        if (held6_ >= 8) {
            held6_ -= 8;
            out_ += static_cast<char>((bits_ >> held6_) & 0xFF);
        }
    }
    if (out_.size() >= (1 << 16)) Flush();
}

void MimePageReader::Flush() {
    if (!out_.empty() && state_ != State::Failed) page_(out_.data(), out_.size());
    out_.clear();
}

bool MimePagePart(std::string_view message, std::string& page, std::string& charset) {
    page.clear();
    MimePageReader reader([&](const char* p, size_t n) { page.append(p, n); });
    reader.Feed(message.data(), message.size());
    const bool read = reader.Finish();
    charset = reader.Charset;
    return read;
}

} // namespace dv
