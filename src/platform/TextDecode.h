// The character set of a text, proven from its bytes, and the text decoded in it.
//
// A text's candidates are CP932 (with the NEC and IBM extensions), UTF-8, EUC-JP (with
// the same extensions), ISO-2022-JP (told by its escape sequences) and UTF-16 (by its
// byte-order mark, or, without one, by the zero bytes of its ASCII characters, in the
// order they show). A candidate is possible only when the whole text decodes strictly in
// it into characters of a table: no control character but tab, line ends, form feed and
// the end-of-file mark; and a reading in EUC-JP or ISO-2022-JP whose characters beyond
// ASCII all lie in the user-defined area is no proof of it. Decisions:
//  - a byte-order mark decides (UTF-8, UTF-16 of either order);
//  - a text of ASCII alone reads the same in every byte code: UTF-8;
//  - one possible candidate: that one;
//  - several: a reading with characters that CP932 (the data's own set) lacks ranks
//    below those without; where one is left, that one. Else the kept detector (uchardet) is asked which code
//    the bytes are in; where it names one of the possible candidates, that one. Where it names none of them
//    or nothing, the ranking is not decisive and the text is refused naming the candidates.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace dv {

enum class TextCode { Cp932, Utf8, EucJp, Iso2022Jp, Utf16Le, Utf16Be };

// The code's name as the user reads it ("CP932", "UTF-8", "EUC-JP", ...).
const char* TextCodeName(TextCode code);

// The code that a character set's name stands for, compared without case: the name
// above, or another that a page's declaration or the detector gives ("Shift_JIS",
// "Windows-31J", "x-euc-jp", ...). False for a name of no code here.
bool TextCodeOfName(std::string_view name, TextCode& code);

// Decodes a text of `code` into UTF-8 strictly, block by block: a byte sequence that is
// no character of the code (a cut one at the end included) fails the decoding, which
// stays failed. A byte-order mark at the start is not part of the text.
class TextDecoder {
public:
    explicit TextDecoder(TextCode code);
    ~TextDecoder();
    TextDecoder(const TextDecoder&) = delete;
    TextDecoder& operator=(const TextDecoder&) = delete;
    // Appends the UTF-8 of the next bytes to `out`; false once the text fails.
    bool Feed(const char* p, size_t n, std::string& out);
    // At the text's end; false when the text failed or ends inside a character.
    bool Finish(std::string& out);
    bool Failed() const { return failed_; }

private:
    bool Iso2022(const char* p, size_t n, std::string& out);
    bool Run(const char* p, size_t n, std::string& out);
    TextCode code_;
    void* cd_ = nullptr; // iconv_t
    std::string held_;   // the start of a character cut at the end of the last block
    bool failed_ = false, started_ = false;
    // ISO-2022-JP: the set in use (0 ASCII, 1 JIS X 0208, 2 half-width katakana, 3 JIS X
    // 0212), an escape sequence being read, and the first byte of a pair.
    int set_ = 0;
    std::string escape_;
    int first_ = -1;
};

// The whole of `bytes` decoded strictly in `code` (see TextDecoder); false when it does
// not decode.
bool DecodeText(std::string_view bytes, TextCode code, std::string& out);

// Decides a text's character set from its bytes given block by block (see the head of
// this file), and its separator: TAB where its first lines hold more tabs than commas
// outside quotes, else comma.
class TextDecision {
public:
    TextDecision();
    ~TextDecision();
    TextDecision(const TextDecision&) = delete;
    TextDecision& operator=(const TextDecision&) = delete;
    void Feed(const char* p, size_t n);
    // At the text's end: false when it is no text, or its code is not decided (Reason
    // says why for the user; Candidates then names the codes it decodes in).
    bool Finish();
    TextCode Code = TextCode::Utf8;
    bool Mark = false; // it starts with a byte-order mark
    char Separator = ',';
    std::string Reason;
    std::vector<TextCode> Candidates;

private:
    struct Candidate;
    void Start();
    std::vector<std::unique_ptr<Candidate>> candidates_;
    std::string head_; // the first bytes, until the form is known
    std::string text_; // a block decoded, its room kept from block to block
    bool started_ = false, high_ = false, escape_ = false, control_ = false;
    unsigned char even_ = 0; // the byte at the last even place
    int64_t zeroOdd_ = 0, zeroEven_ = 0, asciiLe_ = 0, asciiBe_ = 0, at_ = 0;
    void* detector_ = nullptr; // uchardet_t
};

} // namespace dv
