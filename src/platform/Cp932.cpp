#include "platform/Cp932.h"
#include "platform/PathNames.h"
#include "platform/Utf8.h"

#include <cerrno>
#include <iconv.h>
#include <stdexcept>

namespace dv {
namespace {

// One iconv descriptor per direction and thread, opened on first use.
class Converter {
public:
    Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {
        if (cd_ == reinterpret_cast<iconv_t>(-1)) throw std::runtime_error("iconv_open failed");
    }
    ~Converter() { iconv_close(cd_); }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    // Converts `in`; on an unconvertible or invalid input unit calls skip(ptr, left)
    // to learn how many input bytes to drop, and appends the replacement.
    template <class Skip>
    std::string Run(std::string_view in, std::string_view replacement, bool* lossless, Skip skip) {
        std::string out;
        out.reserve(in.size() * 2 + 16);
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        char* src = const_cast<char*>(in.data());
        size_t srcLeft = in.size();
        char buf[4096];
        bool clean = true;
        while (srcLeft > 0) {
            char* dst = buf;
            size_t dstLeft = sizeof buf;
            size_t r = iconv(cd_, &src, &srcLeft, &dst, &dstLeft);
            out.append(buf, static_cast<size_t>(dst - buf));
            if (r != static_cast<size_t>(-1)) break;
            if (errno == E2BIG) continue;
            // EILSEQ or EINVAL (truncated sequence at the end): replace and go on.
            size_t n = skip(reinterpret_cast<const unsigned char*>(src), srcLeft);
            if (n == 0 || n > srcLeft) n = srcLeft < 1 ? srcLeft : 1;
            src += n;
            srcLeft -= n;
            out.append(replacement);
            clean = false;
            iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        }
        if (lossless) *lossless = clean;
        return out;
    }

private:
    iconv_t cd_;
};

// The bytes iconv is to skip at a character it cannot convert: the character's, or one.
size_t CharacterToSkip(const unsigned char* p, size_t left) {
    const size_t n = Utf8CharAt(std::string_view(reinterpret_cast<const char*>(p), left));
    return n > 0 ? n : 1;
}

} // namespace

std::string Cp932ToUtf8(std::string_view cp932, std::string_view replacement, bool* lossless) {
    thread_local Converter conv("UTF-8", "CP932");
    return conv.Run(cp932, replacement, lossless, [](const unsigned char*, size_t) { return size_t{1}; });
}

std::string Utf8ToCp932(std::string_view utf8, std::string_view replacement, bool* lossless) {
    thread_local Converter conv("CP932", "UTF-8");
    // Invalid UTF-8 is rejected up front so that iconv never sees it.
    if (!IsValidUtf8(utf8)) {
        std::string out;
        bool clean = true;
        size_t i = 0;
        while (i < utf8.size()) {
            size_t start = i;
            i += Utf8Prefix(utf8.substr(i));
            bool part = true;
            out += Utf8ToCp932(utf8.substr(start, i - start), replacement, &part);
            clean = clean && part;
            if (i < utf8.size()) {
                // One replacement for a byte that begins no character, or for the start
                // of one that is cut short (by a byte that cannot follow, or the end).
                Utf8Reader reader;
                size_t n = 1;
                if (reader.Take(static_cast<unsigned char>(utf8[i])) == Utf8Reader::More)
                    while (i + n < utf8.size() &&
                           reader.Take(static_cast<unsigned char>(utf8[i + n])) == Utf8Reader::More)
                        ++n;
                out.append(replacement);
                clean = false;
                i += n;
            }
        }
        if (lossless) *lossless = clean;
        return out;
    }
    return conv.Run(utf8, replacement, lossless, CharacterToSkip);
}

std::string ShownText(std::string_view text) {
    if (IsValidUtf8(text)) return std::string(text);
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    std::string out;
    size_t i = 0;
    while (i < text.size()) {
        const size_t n = Utf8CharAt(text.substr(i));
        if (n > 0) {
            out.append(text.substr(i, n));
            i += n;
            continue;
        }
        // A double-byte CP932 character, or a half-width katakana.
        const unsigned char c = p[i];
        const bool lead = (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
        const size_t take = lead && i + 1 < text.size() ? 2 : 1;
        bool lossless = false;
        const std::string shown = Cp932ToUtf8(text.substr(i, take), "", &lossless);
        if (lossless && !shown.empty() && (take == 2 || (c >= 0xA1 && c <= 0xDF))) {
            out += shown;
            i += take;
        } else {
            out += "\xEF\xBF\xBD";
            ++i;
        }
    }
    return out;
}

namespace {

// One part of a path that is UTF-8: converted whole when every character has a CP932
// form, else character by character, keeping the bytes of those that have none.
void AppendDataTextOfUtf8(std::string& out, std::string_view part) {
    bool lossless = false;
    std::string whole = Utf8ToCp932(part, "?", &lossless);
    if (lossless) {
        out += whole;
        return;
    }
    const auto* p = reinterpret_cast<const unsigned char*>(part.data());
    for (size_t i = 0; i < part.size();) {
        const size_t n = CharacterToSkip(p + i, part.size() - i);
        const std::string_view character = part.substr(i, n);
        const std::string converted = Utf8ToCp932(character, "?", &lossless);
        out += lossless ? std::string_view(converted) : character;
        i += n;
    }
}

} // namespace

std::string DataTextOfPath(std::string_view path) {
    std::string out;
    out.reserve(path.size());
    size_t start = 0;
    for (;;) {
        size_t end = start;
        while (end < path.size() && !IsPathSeparator(path[end])) ++end;
        const std::string_view part = path.substr(start, end - start);
        if (IsValidUtf8(part))
            AppendDataTextOfUtf8(out, part);
        else
            out += part;
        if (end == path.size()) break;
        out += path[end];
        start = end + 1;
    }
    return out;
}

std::string Sjis(std::u8string_view literal) {
    return Utf8ToCp932(std::string_view(reinterpret_cast<const char*>(literal.data()), literal.size()));
}

} // namespace dv
