#include "platform/TextDecode.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>

#include <iconv.h>
#include <uchardet.h>

#include "platform/Ascii.h"
#include "platform/Cp932.h"
#include "platform/Utf8.h"

namespace dv {

namespace {

// The names of each code: as the user reads it, the converter's, and the others that a
// page's declaration or the detector gives it. EUC-JP is read in its Windows form, with
// the NEC and IBM extensions as CP932 has them; ISO-2022-JP is turned into those EUC-JP
// bytes first (TextDecoder::Iso2022).
struct CodeNames {
    TextCode Code;
    const char* Name;
    const char* Converter;
    std::array<std::string_view, 6> Others;
};
constexpr CodeNames kCodeNames[] = {
    {TextCode::Cp932, "CP932", "CP932", {"shift_jis", "shift-jis", "sjis", "x-sjis", "windows-31j", "ms932"}},
    {TextCode::Utf8, "UTF-8", "UTF-8", {"utf8"}},
    {TextCode::EucJp, "EUC-JP", "EUC-JP-MS", {"x-euc-jp", "eucjp"}},
    {TextCode::Iso2022Jp, "ISO-2022-JP", "EUC-JP-MS", {}},
    {TextCode::Utf16Le, "UTF-16LE", "UTF-16LE", {}},
    {TextCode::Utf16Be, "UTF-16BE", "UTF-16BE", {}},
};

const CodeNames& NamesOf(TextCode code) {
    for (const CodeNames& n : kCodeNames)
        if (n.Code == code) return n;
    return kCodeNames[1];
}

std::string_view MarkOf(TextCode code) {
    switch (code) {
    case TextCode::Utf8:
        return "\xEF\xBB\xBF";
    case TextCode::Utf16Le:
        return "\xFF\xFE";
    case TextCode::Utf16Be:
        return "\xFE\xFF";
    default:
        return {};
    }
}

// A character a table may hold: no control but tab, line ends, form feed and the
// end-of-file mark (UTF-8 bytes below 0x20, and DEL).
constexpr bool ControlByte(unsigned char c) {
    return (c < 0x20 && c != '\t' && c != '\n' && c != '\r' && c != '\f' && c != 0x1A) || c == 0x7F;
}

// An ASCII character of a table's text: tab, line ends and the printable ones.
constexpr bool AsciiText(unsigned char c) {
    return c == '\t' || c == '\n' || c == '\r' || (c >= 0x20 && c < 0x7F);
}

} // namespace

const char* TextCodeName(TextCode code) {
    return NamesOf(code).Name;
}

bool TextCodeOfName(std::string_view name, TextCode& code) {
    for (const CodeNames& n : kCodeNames)
        if (EqualNoCase(name, n.Name) ||
            std::any_of(n.Others.begin(), n.Others.end(),
                        [&](std::string_view other) { return !other.empty() && EqualNoCase(name, other); })) {
            code = n.Code;
            return true;
        }
    return false;
}

// ---- Strict decoding ---------------------------------------------------------------------

TextDecoder::TextDecoder(TextCode code) : code_(code) {
    iconv_t cd = iconv_open("UTF-8", NamesOf(code).Converter);
    if (cd == reinterpret_cast<iconv_t>(-1))
        failed_ = true;
    else
        cd_ = cd;
}

TextDecoder::~TextDecoder() {
    if (cd_) iconv_close(static_cast<iconv_t>(cd_));
}

bool TextDecoder::Feed(const char* p, size_t n, std::string& out) {
    if (failed_) return false;
    if (!started_) {
        // The mark is looked for once its length of bytes is there.
        const std::string_view mark = MarkOf(code_);
        held_.append(p, n);
        if (held_.size() < mark.size() && mark.starts_with(held_)) return true;
        started_ = true;
        std::string first;
        first.swap(held_);
        const size_t skip = !mark.empty() && std::string_view(first).starts_with(mark) ? mark.size() : 0;
        return code_ == TextCode::Iso2022Jp ? Iso2022(first.data() + skip, first.size() - skip, out)
                                            : Run(first.data() + skip, first.size() - skip, out);
    }
    return code_ == TextCode::Iso2022Jp ? Iso2022(p, n, out) : Run(p, n, out);
}

bool TextDecoder::Finish(std::string& out) {
    if (!started_ && !failed_) {
        started_ = true;
        std::string first;
        first.swap(held_);
        if (!first.empty() && !MarkOf(code_).starts_with(first)) {
            if (!(code_ == TextCode::Iso2022Jp ? Iso2022(first.data(), first.size(), out)
                                               : Run(first.data(), first.size(), out)))
                return false;
        }
    }
    if (failed_) return false;
    if (!held_.empty() || !escape_.empty() || first_ >= 0) failed_ = true;
    return !failed_;
}

// Converts the bytes, after those held from the last block; a character cut at the end
// is held for the next. The held character is completed from the first bytes alone, so
// that the block is never copied.
bool TextDecoder::Run(const char* p, size_t n, std::string& out) {
    const size_t from = out.size();
    // The converter's UTF-8 reader takes code points past U+10FFFF: what it wrote is
    // checked as UTF-8 of Unicode. The codes read through tables (CP932, EUC-JP and so
    // ISO-2022-JP) give characters of the tables alone, and UTF-16 none past U+10FFFF.
    const bool lax = code_ == TextCode::Utf8;
    auto valid = [&] {
        return !lax || IsValidUtf8(std::string_view(out).substr(from)) || (failed_ = true, false);
    };
    char buf[16384];
    // Converts what `src` holds into `out`; false at bytes that are no character, and
    // at a cut character (`cut`, its bytes left in `src`).
    auto convert = [&](char*& src, size_t& left, bool& cut) {
        while (left > 0) {
            char* dst = buf;
            size_t room = sizeof buf;
            const size_t r = iconv(static_cast<iconv_t>(cd_), &src, &left, &dst, &room);
            out.append(buf, static_cast<size_t>(dst - buf));
            if (r != static_cast<size_t>(-1)) break;
            if (errno == E2BIG) continue;
            cut = errno == EINVAL;
            return false;
        }
        return true;
    };
    while (!held_.empty() && n > 0) {
        held_ += *p++;
        --n;
        char* src = held_.data();
        size_t left = held_.size();
        bool cut = false;
        if (convert(src, left, cut)) {
            held_.clear();
        } else if (!cut) {
            failed_ = true;
            return false;
        }
    }
    if (!held_.empty()) return valid(); // still cut: the block ended within it
    // Room for the block's characters at once (a byte at most three of UTF-8).
    out.reserve(from + n + n / 2 + 16);
    char* src = const_cast<char*>(p);
    size_t left = n;
    bool cut = false;
    if (!convert(src, left, cut)) {
        if (!cut) {
            failed_ = true;
            return false;
        }
        held_.assign(src, left);
    }
    return valid();
}

// ISO-2022-JP: the escape sequences switch between ASCII (ESC ( B, ESC ( J), JIS X 0208
// (ESC $ @, ESC $ B), half-width katakana (ESC ( I) and JIS X 0212 (ESC $ ( D); the
// characters of each set are turned into their EUC-JP bytes and decoded as EUC-JP.
bool TextDecoder::Iso2022(const char* p, size_t n, std::string& out) {
    static constexpr struct {
        std::string_view Sequence;
        int Set;
    } Escapes[] = {{"\x1B(B", 0}, {"\x1B(J", 0},  {"\x1B$@", 1}, {"\x1B$B", 1},
                   {"\x1B(I", 2}, {"\x1B$(B", 1}, {"\x1B$(D", 3}};
    std::string euc;
    euc.reserve(n + n / 2);
    for (size_t i = 0; i < n; ++i) {
        const auto b = static_cast<unsigned char>(p[i]);
        if (!escape_.empty()) {
            escape_ += static_cast<char>(b);
            bool prefix = false;
            for (const auto& e : Escapes) {
                if (e.Sequence == escape_) {
                    set_ = e.Set;
                    escape_.clear();
                    prefix = false;
                    break;
                }
                prefix = prefix || e.Sequence.starts_with(escape_);
            }
            if (!escape_.empty() && !prefix) return failed_ = true, false;
            continue;
        }
        if (b >= 0x80) return failed_ = true, false;
        if (b == 0x1B) {
            if (first_ >= 0) return failed_ = true, false;
            escape_.assign(1, '\x1B');
            continue;
        }
        switch (set_) {
        case 0:
            euc += static_cast<char>(b);
            break;
        case 2:
            if (b < 0x21 || b > 0x5F) return failed_ = true, false;
            euc += '\x8E';
            euc += static_cast<char>(b | 0x80);
            break;
        default:
            if (b < 0x21 || b > 0x7E) return failed_ = true, false;
            if (first_ < 0) {
                first_ = b;
                break;
            }
            if (set_ == 3) euc += '\x8F';
            euc += static_cast<char>(first_ | 0x80);
            euc += static_cast<char>(b | 0x80);
            first_ = -1;
        }
    }
    return Run(euc.data(), euc.size(), out);
}

bool DecodeText(std::string_view bytes, TextCode code, std::string& out) {
    TextDecoder decoder(code);
    out.clear();
    out.reserve(bytes.size() + bytes.size() / 2);
    return decoder.Feed(bytes.data(), bytes.size(), out) && decoder.Finish(out);
}

// ---- The decision ------------------------------------------------------------------------

namespace {

// The bytes looked at before the text's form is known: a UTF-16 text without a mark
// shows zero bytes in them (its line ends and separators are ASCII).
constexpr size_t HeadBytes = 1 << 16;
// The bytes the detector is given at most.
constexpr int64_t DetectorBytes = 16 << 20;

// The bytes of a decoded text that Candidate::Look reads: controls and the leads of
// characters beyond ASCII (TellsWide), of which only C2 (C1 controls), EE and EF (the
// private use area) tell more once another was seen (TellsNarrow).
constexpr unsigned char TellsNarrow = 1, TellsWide = 2;
constexpr auto Telling = [] {
    std::array<unsigned char, 256> t{};
    for (int c = 0; c < 256; ++c) {
        const auto b = static_cast<unsigned char>(c);
        if (ControlByte(b) || b == 0xC2 || b == 0xEE || b == 0xEF) t[b] = TellsNarrow | TellsWide;
        if (b >= 0xC0) t[b] |= TellsWide;
    }
    return t;
}();

// The bytes of the text itself that TextDecision::Feed reads: beyond ASCII, the escape,
// other controls and the zero byte.
constexpr unsigned char RawHigh = 1, RawEscape = 2, RawControl = 4, RawZero = 8;
constexpr auto RawKind = [] {
    std::array<unsigned char, 256> t{};
    for (int c = 0; c < 256; ++c) {
        const auto b = static_cast<unsigned char>(c);
        if (b >= 0x80) t[b] |= RawHigh;
        if (b == 0x1B) t[b] |= RawEscape;
        if (b != 0x1B && ControlByte(b)) t[b] |= RawControl;
        if (b == 0) t[b] |= RawZero;
    }
    return t;
}();

} // namespace

// One code the text may be in: its decoder, whether it decoded into the characters of a
// table so far, and the separators of its first lines.
struct TextDecision::Candidate {
    explicit Candidate(TextCode code) : Code(code), Decoder(code) {}
    void Take(const std::string& text) {
        const size_t n = text.size();
        size_t i = 0;
        for (; i < n && Lines < 10; ++i) {
            Look(text, i);
            const char c = text[i];
            if (c == '"')
                Quoted = !Quoted;
            else if (!Quoted && c == ',')
                ++Commas;
            else if (!Quoted && c == '\t')
                ++Tabs;
            else if (!Quoted && c == '\n')
                ++Lines;
        }
        // Past the first lines, only the bytes that can tell something more are looked at:
        // once a character beyond ASCII outside the private use area was seen, only the
        // leads of C1 controls and of that area.
        for (; i < n; ++i)
            if (Telling[static_cast<unsigned char>(text[i])] & (Plain ? TellsNarrow : TellsWide))
                Look(text, i);
    }
    // What the byte at `i` of a decoded text tells: a control, a character of the private
    // use area or another beyond ASCII.
    void Look(const std::string& text, size_t i) {
        const auto c = static_cast<unsigned char>(text[i]);
        // C1 controls (U+0080 to U+009F, C2 80 to C2 9F) too.
        if (ControlByte(c) ||
            (c == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) < 0xA0))
            Control = true;
        // A character beyond ASCII: of the private use area (U+E000 to U+F8FF), or not.
        if (c >= 0xC0) {
            const bool priv = c == 0xEE || (c == 0xEF && i + 1 < text.size() &&
                                            static_cast<unsigned char>(text[i + 1]) < 0xA4);
            (priv ? Private : Plain) = true;
        }
    }
    bool Alive() const { return !Decoder.Failed() && !Control; }
    // Whether every character read so far has a form in CP932, the data's own set (the
    // readings in CP932 have; EUC-JP's JIS X 0212 and most of Unicode have not).
    void Hold(const std::string& text) {
        if (Held && Code != TextCode::Cp932 && !text.empty()) Utf8ToCp932(text, "?", &Held);
    }
    TextCode Code;
    TextDecoder Decoder;
    bool Control = false, Quoted = false, Held = true;
    bool Private = false, Plain = false; // it has characters of the private use area, others beyond ASCII
    int64_t Commas = 0, Tabs = 0, Lines = 0;
};

TextDecision::TextDecision() = default;

TextDecision::~TextDecision() {
    if (detector_) uchardet_delete(static_cast<uchardet_t>(detector_));
}

void TextDecision::Start() {
    started_ = true;
    const std::string_view h = head_;
    std::vector<TextCode> codes;
    if (h.starts_with("\xEF\xBB\xBF"))
        Mark = true, codes = {TextCode::Utf8};
    else if (h.starts_with("\xFF\xFE"))
        Mark = true, codes = {TextCode::Utf16Le};
    else if (h.starts_with("\xFE\xFF"))
        Mark = true, codes = {TextCode::Utf16Be};
    else if (h.find('\0') != std::string_view::npos)
        codes = {TextCode::Utf16Le, TextCode::Utf16Be};
    else
        codes = {TextCode::Cp932, TextCode::Utf8, TextCode::EucJp, TextCode::Iso2022Jp};
    for (TextCode c : codes) candidates_.push_back(std::make_unique<Candidate>(c));
    if (codes.size() > 2) detector_ = uchardet_new();
    std::string head;
    head.swap(head_);
    Feed(head.data(), head.size());
}

void TextDecision::Feed(const char* p, size_t n) {
    if (!started_) {
        const size_t take = std::min(n, HeadBytes - head_.size());
        head_.append(p, take);
        if (head_.size() < HeadBytes) return;
        Start();
        p += take;
        n -= take;
    }
    if (n == 0) return;
    // A byte at an odd place after a zero byte that ended the last block: a unit of
    // UTF-16BE for an ASCII character.
    if (at_ % 2 != 0 && even_ == 0 && AsciiText(static_cast<unsigned char>(p[0]))) ++asciiBe_;
    // Only the bytes that can tell something more are looked at.
    auto need = [&] {
        return static_cast<unsigned char>((high_ ? 0 : RawHigh) | (escape_ ? 0 : RawEscape) |
                                          (control_ ? 0 : RawControl) | RawZero);
    };
    unsigned char wanted = need();
    for (size_t i = 0; i < n; ++i) {
        const auto b = static_cast<unsigned char>(p[i]);
        const unsigned char kind = RawKind[b];
        if (!(kind & wanted)) continue;
        high_ = high_ || (kind & RawHigh);
        escape_ = escape_ || (kind & RawEscape);
        control_ = control_ || (kind & RawControl);
        wanted = need();
        if (b != 0) continue;
        // Zero bytes, and the units of two bytes that are an ASCII character in one order
        // of UTF-16: a zero at an odd place after one (UTF-16LE), at an even place before
        // one (UTF-16BE).
        if ((at_ + static_cast<int64_t>(i)) % 2 != 0) {
            ++zeroOdd_;
            if (AsciiText(i > 0 ? static_cast<unsigned char>(p[i - 1]) : even_)) ++asciiLe_;
        } else {
            ++zeroEven_;
            if (i + 1 < n && AsciiText(static_cast<unsigned char>(p[i + 1]))) ++asciiBe_;
        }
    }
    // The byte at the block's last even place.
    const size_t lastEven = (at_ + static_cast<int64_t>(n - 1)) % 2 == 0 ? n - 1 : n - 2;
    if (lastEven < n) even_ = static_cast<unsigned char>(p[lastEven]);
    if (detector_ && at_ < DetectorBytes)
        uchardet_handle_data(
            static_cast<uchardet_t>(detector_), p,
            static_cast<size_t>(std::min<int64_t>(static_cast<int64_t>(n), DetectorBytes - at_)));
    at_ += static_cast<int64_t>(n);
    for (auto& c : candidates_) {
        if (!c->Alive()) continue;
        text_.clear();
        c->Decoder.Feed(p, n, text_);
        c->Take(text_);
        c->Hold(text_);
    }
}

bool TextDecision::Finish() {
    if (!started_) Start();
    std::vector<Candidate*> alive;
    bool decodes = false;
    for (auto& c : candidates_) {
        std::string text;
        if (!c->Decoder.Failed() && c->Decoder.Finish(text)) c->Take(text), c->Hold(text);
        if (!c->Decoder.Failed()) decodes = true;
        if (c->Alive()) alive.push_back(c.get());
    }
    auto take = [&](Candidate* c) {
        Code = c->Code;
        Separator = c->Tabs > c->Commas ? '\t' : ',';
        return true;
    };
    // UTF-16 without a mark is read only in the order that the zero bytes of its ASCII
    // characters prove (the second byte of such a unit in UTF-16LE, the first in UTF-16BE),
    // where its zero bytes fall more often at those places too: zero bytes beside no ASCII
    // character (Latin-1 letters, binary data) prove nothing.
    TextCode order = TextCode::Utf8; // none proven
    if (asciiLe_ > asciiBe_ && zeroOdd_ > zeroEven_) order = TextCode::Utf16Le;
    if (asciiBe_ > asciiLe_ && zeroEven_ > zeroOdd_) order = TextCode::Utf16Be;
    if (!Mark) {
        std::erase_if(alive, [&](const Candidate* c) {
            return (c->Code == TextCode::Utf16Le || c->Code == TextCode::Utf16Be) && c->Code != order;
        });
    }
    // Any two bytes from A1 to FE are a character of EUC-JP, and those led by F5 to FE are
    // of its user-defined area (private use): a reading whose characters beyond ASCII are
    // all of that area proves nothing (FE FE is no text of one character U+E3AB).
    std::erase_if(alive, [](const Candidate* c) {
        return (c->Code == TextCode::EucJp || c->Code == TextCode::Iso2022Jp) && c->Private && !c->Plain;
    });
    if (alive.empty()) {
        // Decoded in some code but into characters no table holds, or bytes of binary data.
        Reason = decodes || control_ ? "ブックとして読めません" : "文字コードが読めません";
        return false;
    }
    if (alive.size() == 1) return take(alive[0]);
    // The codes still ranked; a refusal names all that the text decodes in.
    std::vector<Candidate*> ranked = alive;
    // ASCII alone reads the same in every byte code.
    if (!high_ && !escape_ && alive[0]->Code == TextCode::Cp932) {
        for (Candidate* c : alive)
            if (c->Code == TextCode::Utf8) return take(c);
    }
    // UTF-16 without a mark: the order proven above.
    if (alive[0]->Code == TextCode::Utf16Le || alive[0]->Code == TextCode::Utf16Be) {
        for (Candidate* c : alive)
            if (c->Code == order) return take(c);
    } else {
        // A reading with characters that CP932 lacks ranks below those without: CP932
        // bytes read as UTF-8 give such characters (Latin letters for half-width
        // katakana, ideographs CP932 does not hold), and so does EUC-JP for CP932 bytes.
        std::vector<Candidate*> held;
        for (Candidate* c : alive)
            if (c->Held) held.push_back(c);
        if (held.size() == 1) return take(held[0]);
        if (!held.empty()) ranked = held;
    }
    if (detector_ && alive[0]->Code != TextCode::Utf16Le && alive[0]->Code != TextCode::Utf16Be) {
        // The detector's choice decides where it is one of the codes the text decodes in.
        auto* d = static_cast<uchardet_t>(detector_);
        uchardet_data_end(d);
        TextCode code;
        if (TextCodeOfName(uchardet_get_charset(d), code))
            for (Candidate* c : ranked)
                if (c->Code == code) return take(c);
    }
    std::string names;
    for (Candidate* c : alive) {
        Candidates.push_back(c->Code);
        if (!names.empty()) names += " または ";
        names += TextCodeName(c->Code);
    }
    Reason = "文字コードを決められません（";
    Reason += names;
    Reason += "）";
    return false;
}

} // namespace dv
