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

MimeBodyDecoder::Encoding MimeEncoding(std::string_view value) {
    const std::string name = AsciiLower(value);
    if (name.empty() || name == "7bit" || name == "8bit" || name == "binary") return MimeBodyDecoder::Plain;
    if (name == "quoted-printable") return MimeBodyDecoder::QuotedPrintable;
    if (name == "base64") return MimeBodyDecoder::Base64;
    return MimeBodyDecoder::Unknown;
}

MimeBodyDecoder::MimeBodyDecoder(Encoding encoding, std::function<void(const char*, size_t)> out)
    : out_(std::move(out)), encoding_(encoding), failed_(encoding == Unknown) {}

bool MimeBodyDecoder::Feed(const char* p, size_t n) {
    if (failed_) return false;
    if (encoding_ == Plain) {
        held_.append(p, n);
    } else {
        for (size_t i = 0; i < n; ++i) {
            const char c = p[i];
            if (encoding_ == QuotedPrintable) {
                // A soft line break (=, then a line end) or an escaped byte (= and two
                // hex digits); escape_ says how far one has come.
                switch (escape_) {
                case 0:
                    if (c == '=')
                        escape_ = 1;
                    else
                        held_ += c;
                    break;
                case 1: // =
                    if (c == '\n')
                        escape_ = 0;
                    else if (c == '\r')
                        escape_ = 2;
                    else if (HexDigitValue(c) >= 0)
                        escape_ = 16 + HexDigitValue(c);
                    else
                        failed_ = true;
                    break;
                case 2: // = CR
                    if (c != '\n') failed_ = true;
                    escape_ = 0;
                    break;
                default: // = and a hex digit
                    if (HexDigitValue(c) < 0) {
                        failed_ = true;
                        break;
                    }
                    held_ += static_cast<char>((escape_ - 16) * 16 + HexDigitValue(c));
                    escape_ = 0;
                }
                if (failed_) break;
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
            else {
                failed_ = true;
                break;
            }
            bits_ = (bits_ << 6) | static_cast<uint32_t>(v);
            held6_ += 6;
            if (held6_ >= 8) {
                held6_ -= 8;
                held_ += static_cast<char>((bits_ >> held6_) & 0xFF);
            }
        }
    }
    if (failed_) {
        held_.clear();
        return false;
    }
    if (held_.size() >= (1 << 16)) Flush();
    return true;
}

void MimeBodyDecoder::Flush() {
    if (!held_.empty() && !failed_) out_(held_.data(), held_.size());
    held_.clear();
}

bool MimeBodyDecoder::Finish() {
    // A soft line break may end the body; an escape cut there does not decode.
    if (encoding_ == QuotedPrintable && escape_ > 1) failed_ = true;
    Flush();
    return !failed_;
}

MimePageReader::MimePageReader(std::function<void(const char*, size_t)> page) : page_(std::move(page)) {}

void MimePageReader::Feed(const char* p, size_t n) {
    if (state_ == State::Done || state_ == State::Failed) return;
    held_.append(p, n);
    Run(false);
}

bool MimePageReader::Finish() {
    if (state_ != State::Done && state_ != State::Failed) Run(true);
    // A body that runs to the message's end ends there.
    if (state_ == State::Body) EndPart(base_ + static_cast<int64_t>(held_.size()));
    if (state_ != State::Failed) state_ = State::Done;
    held_.clear();
    return read_;
}

// Gives up the reading: the message's, before the page part was read whole; else only
// that of the parts after it.
void MimePageReader::Fail() {
    if (read_) {
        PartsWhole = false;
        state_ = State::Done;
        return;
    }
    state_ = State::Failed;
    Parts.clear();
}

// The body being read ends at `end` in the message.
void MimePageReader::EndPart(int64_t end) {
    if (noting_) Parts.back().End = end;
    noting_ = false;
    if (!reading_) return;
    reading_ = false;
    read_ = decoder_->Finish();
    decoder_.reset();
    if (!read_) Fail();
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
            if (state_ == State::Body && noting_) Parts.back().Begin = base_ + static_cast<int64_t>(at);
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
            if (state_ == State::Body && reading_ && !decoder_->Feed(s.data(), end)) Fail();
            if (end > 0) lineStart_ = s[end - 1] == '\n';
            at += end;
            break;
        }
        if (state_ == State::Body) {
            if (reading_ && !decoder_->Feed(s.data(), end)) Fail();
            if (state_ == State::Failed) break;
            EndPart(base_ + static_cast<int64_t>(at + end));
            if (state_ == State::Failed) break;
        }
        if (close) {
            state_ = State::Done;
            break;
        }
        at += after;
        state_ = State::PartHeader;
        header_.clear();
    }
    if (state_ == State::Done || state_ == State::Failed) {
        held_.clear();
    } else {
        held_.erase(0, at);
        base_ += static_cast<int64_t>(at);
    }
    if (decoder_) decoder_->Flush();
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
        Location = Field(fields, "content-location");
        state_ = State::Preamble;
        return;
    }
    state_ = State::Body;
    // A part whose header does not read is passed over, as one of another type.
    if (!read || !AsciiLower(Field(fields, "content-type")).starts_with("text/html")) return;
    const std::string charset = Parameter(Field(fields, "content-type"), "charset");
    const MimeBodyDecoder::Encoding encoding = MimeEncoding(Field(fields, "content-transfer-encoding"));
    std::string location = Field(fields, "content-location");
    locations_ += location.size();
    if (Parts.size() >= MaxParts || locations_ > MaxLocations) {
        if (read_) return Fail();
    } else {
        Parts.push_back({std::move(location), charset, encoding, 0, 0});
        noting_ = true;
    }
    if (found_) return;
    found_ = reading_ = true;
    Charset = charset;
    decoder_ = std::make_unique<MimeBodyDecoder>(encoding, page_);
    if (encoding == MimeBodyDecoder::Unknown) Fail();
}

namespace {

// A location's parts (RFC 3986): scheme:[//authority]path[?query].
struct LocationParts {
    std::string Scheme, Authority, Path, Query;
    bool HasScheme = false, HasAuthority = false, HasQuery = false;
};

LocationParts SplitLocation(std::string_view s) {
    LocationParts l;
    size_t at = 0;
    const size_t colon = s.find(':');
    if (colon != std::string_view::npos && colon > 0 && AsciiLower(s[0]) >= 'a' && AsciiLower(s[0]) <= 'z' &&
        s.substr(0, colon).find_first_not_of(
            "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789+-.") == std::string_view::npos) {
        l.HasScheme = true;
        l.Scheme = AsciiLower(s.substr(0, colon));
        at = colon + 1;
    }
    if (s.substr(at).starts_with("//")) {
        const size_t end = std::min(s.find_first_of("/?", at + 2), s.size());
        l.HasAuthority = true;
        l.Authority = s.substr(at + 2, end - at - 2);
        at = end;
    }
    const size_t query = std::min(s.find('?', at), s.size());
    l.Path = s.substr(at, query - at);
    if (query < s.size()) {
        l.HasQuery = true;
        l.Query = s.substr(query + 1);
    }
    return l;
}

// The path without its "." and ".." segments (RFC 3986, 5.2.4).
std::string RemoveDots(std::string_view in) {
    std::string out;
    while (!in.empty()) {
        if (in.starts_with("../")) {
            in.remove_prefix(3);
        } else if (in.starts_with("./")) {
            in.remove_prefix(2);
        } else if (in.starts_with("/./")) {
            in.remove_prefix(2);
        } else if (in == "/.") {
            in = "/";
        } else if (in.starts_with("/../") || in == "/..") {
            in = in.size() == 3 ? std::string_view("/") : in.substr(3);
            const size_t cut = out.rfind('/');
            out.resize(cut == std::string::npos ? 0 : cut);
        } else if (in == "." || in == "..") {
            in = {};
        } else {
            const size_t next = std::min(in.find('/', 1), in.size());
            out += in.substr(0, next);
            in.remove_prefix(next);
        }
    }
    return out;
}

// A location as a browser reads it before resolving: blanks and controls at its ends
// dropped, tabs and line ends within it too, "\" as "/", no fragment, and the bytes a
// location may not hold %-escaped.
std::string CleanLocation(std::string_view s) {
    while (!s.empty() && static_cast<unsigned char>(s.front()) <= ' ') s.remove_prefix(1);
    while (!s.empty() && static_cast<unsigned char>(s.back()) <= ' ') s.remove_suffix(1);
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        const auto c = static_cast<unsigned char>(s[i]);
        if (c == '#') break;
        if (c == '\t' || c == '\r' || c == '\n') continue;
        if (c == '\\') {
            out += '/';
        } else if (c == '%' && i + 2 < s.size() && HexDigitValue(s[i + 1]) >= 0 &&
                   HexDigitValue(s[i + 2]) >= 0) {
            out += '%';
            out += digits[HexDigitValue(s[i + 1])];
            out += digits[HexDigitValue(s[i + 2])];
            i += 2;
        } else if (c <= ' ' || c >= 0x7F) {
            out += '%';
            out += digits[c >> 4];
            out += digits[c & 15];
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

} // namespace

std::string ResolveLocation(std::string_view base, std::string_view ref) {
    const LocationParts b = SplitLocation(CleanLocation(base));
    const LocationParts r = SplitLocation(CleanLocation(ref));
    LocationParts t;
    if (r.HasScheme) {
        t = r;
        t.Path = RemoveDots(r.Path);
    } else {
        t.Scheme = b.Scheme, t.HasScheme = b.HasScheme;
        if (r.HasAuthority) {
            t.Authority = r.Authority, t.HasAuthority = true;
            t.Path = RemoveDots(r.Path);
            t.Query = r.Query, t.HasQuery = r.HasQuery;
        } else {
            t.Authority = b.Authority, t.HasAuthority = b.HasAuthority;
            if (r.Path.empty()) {
                t.Path = b.Path;
                t.Query = r.HasQuery ? r.Query : b.Query, t.HasQuery = r.HasQuery || b.HasQuery;
            } else {
                if (r.Path.starts_with('/')) {
                    t.Path = RemoveDots(r.Path);
                } else if (b.HasAuthority && b.Path.empty()) {
                    t.Path = RemoveDots("/" + r.Path);
                } else {
                    const size_t slash = b.Path.rfind('/');
                    t.Path =
                        RemoveDots((slash == std::string::npos ? "" : b.Path.substr(0, slash + 1)) + r.Path);
                }
                t.Query = r.Query, t.HasQuery = r.HasQuery;
            }
        }
    }
    std::string out;
    if (t.HasScheme) out += t.Scheme + ":";
    if (t.HasAuthority) out += "//" + AsciiLower(t.Authority);
    // A path from "//" without a host would read as one, and one without a scheme before
    // it whose first segment reads as a scheme ("file://x" after "../") as that scheme.
    if (!t.HasAuthority && t.Path.starts_with("//")) out += "/.";
    if (!t.HasScheme && !t.HasAuthority && SplitLocation(t.Path).HasScheme) out += "./";
    out += t.Path;
    if (t.HasQuery) out += "?" + t.Query;
    return out;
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
