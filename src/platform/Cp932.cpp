#include "platform/Cp932.h"
#include "platform/PathNames.h"
#include "platform/Utf8.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <iconv.h>
#include <memory>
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

namespace {

// UTF-8 -> CP932 a character at a time, as iconv converts it, each BMP character asked of
// iconv once per thread and kept: the conversion is stateless, so a character converts
// alone as it does within a text. ASCII is copied where CP932 keeps it as it is.
class Utf8ToCp932Table {
public:
    Utf8ToCp932Table() : conv_("CP932", "UTF-8"), known_(new uint32_t[0x10000]()) {
        std::string ascii(0x80, '\0');
        for (size_t c = 0; c < ascii.size(); ++c) ascii[c] = static_cast<char>(c);
        bool lossless = false;
        asciiSame_ = conv_.Run(ascii, "", &lossless, CharacterToSkip) == ascii && lossless;
    }

    // Appends the bytes of `utf8` as CP932; false when any was replaced.
    bool Append(std::string& out, std::string_view utf8, std::string_view replacement) {
        const auto* p = reinterpret_cast<const unsigned char*>(utf8.data());
        const size_t n = utf8.size();
        bool clean = true;
        size_t i = 0;
        while (i < n) {
            if (p[i] < 0x80 && asciiSame_) {
                const size_t start = i;
                uint64_t word;
                while (i + 8 <= n && (std::memcpy(&word, p + i, 8), (word & 0x8080808080808080u) == 0))
                    i += 8;
                while (i < n && p[i] < 0x80) ++i;
                out.append(utf8.data() + start, i - start);
                continue;
            }
            // A character of two or three bytes (most kana and kanji) that can only be whole.
            if (const size_t k = PlainUtf8CharAt(utf8.data() + i, n - i); k >= 2) {
                const char32_t code =
                    k == 2 ? (p[i] & 0x1Fu) << 6 | (p[i + 1] & 0x3Fu)
                           : (p[i] & 0x0Fu) << 12 | (p[i + 1] & 0x3Fu) << 6 | (p[i + 2] & 0x3Fu);
                clean = Character(out, code, utf8.substr(i, k), replacement) && clean;
                i += k;
                continue;
            }
            Utf8Reader reader;
            size_t k = 0;
            Utf8Reader::Step step;
            do step = reader.Take(p[i + k++]);
            while (step == Utf8Reader::More && i + k < n);
            if (step == Utf8Reader::Char) {
                clean = Character(out, reader.Code(), utf8.substr(i, k), replacement) && clean;
                i += k;
                continue;
            }
            // One replacement for a byte that begins no character, or for the start of
            // one cut short: by a byte that cannot follow (read again next), or the end.
            if (step == Utf8Reader::Bad && k > 1) --k;
            out.append(replacement);
            clean = false;
            i += k;
        }
        return clean;
    }

private:
    // Known entries: bit 31, the byte count in bits 16-17 (0: no CP932 form), the bytes below.
    static constexpr uint32_t Known = 0x80000000u;

    bool Character(std::string& out, char32_t code, std::string_view bytes, std::string_view replacement) {
        if (code >= 0x10000) {
            bool lossless = false;
            out += conv_.Run(bytes, replacement, &lossless, CharacterToSkip);
            return lossless;
        }
        uint32_t& entry = known_[code];
        if (entry == 0) {
            bool lossless = false;
            const std::string c = conv_.Run(bytes, "", &lossless, CharacterToSkip);
            if (c.size() > (lossless ? 2u : 0u) || (lossless && c.empty())) {
                // Not one form of one or two bytes: given as iconv gave it, not kept.
                out += c;
                if (!lossless) out.append(replacement);
                return lossless;
            }
            entry = Known;
            if (lossless)
                entry |= static_cast<uint32_t>(c.size()) << 16 |
                         static_cast<uint32_t>(static_cast<unsigned char>(c[0])) << 8 |
                         (c.size() > 1 ? static_cast<unsigned char>(c[1]) : 0u);
        }
        const uint32_t size = entry >> 16 & 3;
        if (size == 0) {
            out.append(replacement);
            return false;
        }
        const char form[2] = {static_cast<char>(entry >> 8 & 0xFF), static_cast<char>(entry & 0xFF)};
        out.append(form, size);
        return true;
    }

    Converter conv_;
    std::unique_ptr<uint32_t[]> known_;
    bool asciiSame_ = false;
};

} // namespace

bool AppendUtf8AsCp932(std::string& out, std::string_view utf8, std::string_view replacement) {
    thread_local Utf8ToCp932Table table;
    return table.Append(out, utf8, replacement);
}

std::string Utf8ToCp932(std::string_view utf8, std::string_view replacement, bool* lossless) {
    std::string out;
    out.reserve(utf8.size() + 16);
    const bool clean = AppendUtf8AsCp932(out, utf8, replacement);
    if (lossless) *lossless = clean;
    return out;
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
