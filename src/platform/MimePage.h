// A single-file web page: a MIME message (multipart/related) whose parts are a page and
// what it shows, as a browser saves a page or a spreadsheet saves a workbook as one web page.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace dv {

// Whether `head`, a file's first bytes, opens with the header block of a MIME message of
// parts: header fields (`Name: value`, folded lines joined, LF or CR LF line ends) in any
// order up to a blank line, among them MIME-Version and a multipart Content-Type. The
// block must end within `head`; a UTF-8 byte-order mark before it is passed over.
bool IsMimePage(std::string_view head);

// Why a single-file web page cannot be read, for the user.
inline constexpr const char* MimePageUnread = "単一ファイルの Web ページとして読めません";

// Decodes the body of a MIME part given block by block from its transfer encoding
// (MimeEncoding) and hands the bytes to `out` as they are decoded.
class MimeBodyDecoder {
public:
    // The encodings: as it stands (7bit, 8bit, binary or none named), quoted-printable,
    // base64; Unknown for one of another name, which does not decode.
    enum Encoding { Plain, QuotedPrintable, Base64, Unknown };
    MimeBodyDecoder(Encoding encoding, std::function<void(const char*, size_t)> out);
    // False once the bytes do not decode; nothing more is handed on then.
    bool Feed(const char* p, size_t n);
    // Hands on what is decoded and held.
    void Flush();
    // At the body's end: false when it did not decode (or an escape was cut there).
    bool Finish();

private:
    std::function<void(const char*, size_t)> out_;
    Encoding encoding_;
    bool failed_ = false;
    int escape_ = 0;    // quoted-printable: how far an escape has come
    uint32_t bits_ = 0; // base64: the bits not yet made a byte, and their count
    int held6_ = 0;
    bool padded_ = false;
    std::string held_; // decoded bytes not yet handed on
};

// The encoding a Content-Transfer-Encoding field's value names.
MimeBodyDecoder::Encoding MimeEncoding(std::string_view value);

// A part of the message that is a page (text/html), as MimePageReader met it.
struct MimePart {
    std::string Location; // its Content-Location as written (empty when none)
    std::string Charset;  // the charset its Content-Type names
    MimeBodyDecoder::Encoding Encoding = MimeBodyDecoder::Plain;
    int64_t Begin = 0, End = 0; // its body's bytes, counted from the message's first byte
};

// Reads a MIME message given block by block and hands the bytes of its first text/html
// part, decoded from quoted-printable or base64, to `page` as they are decoded: neither
// the message nor the page is held whole. A part ends at the next delimiter line
// (`--boundary`, the line end before it not part of the part), or at the message's end.
// The parts that are pages are noted on (Parts) to the message's end, so that the pages
// the first one names can be decoded from the message after (MimeBodyDecoder).
class MimePageReader {
public:
    // The most pages noted, and the most bytes of their locations.
    static constexpr size_t MaxParts = 1 << 16;
    static constexpr size_t MaxLocations = 1 << 22;

    explicit MimePageReader(std::function<void(const char*, size_t)> page);
    void Feed(const char* p, size_t n);
    // At the message's end: false when the message has no boundary, a header block that
    // does not read, no text/html part, or that part does not decode.
    bool Finish();
    // The charset the page part's Content-Type names (empty when none).
    std::string Charset;
    // The message's own Content-Location (empty when none), against which the parts'
    // locations resolve.
    std::string Location;
    // The parts that are pages, in the message's order (the first the page's); whole
    // when Finish returned true and PartsWhole.
    std::vector<MimePart> Parts;
    // False when the parts after the page's were not all read: a header that does not
    // read, or past MaxParts or MaxLocations.
    bool PartsWhole = true;

private:
    enum class State { Header, Preamble, PartHeader, Body, Done, Failed };
    void Run(bool last);
    void Line(std::string_view line);
    void EndPart(int64_t end);
    void Fail();

    std::function<void(const char*, size_t)> page_;
    State state_ = State::Header;
    std::string held_;   // bytes not yet handled (a header line, or a body's tail)
    int64_t base_ = 0;   // where held_ starts in the message
    std::string header_; // the header block read so far
    std::string delimiter_;
    bool lineStart_ = true; // held_ starts a line
    bool skipMark_ = true;
    bool found_ = false;                       // the page part was met
    bool reading_ = false;                     // the body being read is the page's
    bool read_ = false;                        // the page part was read whole and decoded
    bool noting_ = false;                      // the body being read is noted in Parts
    size_t locations_ = 0;                     // bytes of the locations noted
    std::unique_ptr<MimeBodyDecoder> decoder_; // the page's
};

// The location `ref` names, resolved against `base` as a browser resolves a link: a
// reference with a scheme stands alone, one from "//" takes the base's scheme, one from
// "/" its scheme and host, any other its path up to the last "/"; "." and ".." segments
// are removed, a fragment dropped, "\" read as "/", blanks, controls and bytes past ASCII
// %-escaped and escapes written in capitals, so that two names of one part compare equal.
// A path without a scheme whose first segment would read as one keeps "./" before it, so
// that what is resolved resolves to itself.
std::string ResolveLocation(std::string_view base, std::string_view ref);

// The page of the whole MIME message `message` (see MimePageReader).
bool MimePagePart(std::string_view message, std::string& page, std::string& charset);

} // namespace dv
