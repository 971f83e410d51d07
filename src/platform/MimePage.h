// A single-file web page: a MIME message (multipart/related) whose parts are a page and
// what it shows, as a browser saves a page or a spreadsheet saves a workbook as one web page.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace dv {

// Whether `head`, a file's first bytes, opens with the header block of a MIME message of
// parts: header fields (`Name: value`, folded lines joined, LF or CR LF line ends) in any
// order up to a blank line, among them MIME-Version and a multipart Content-Type. The
// block must end within `head`; a UTF-8 byte-order mark before it is passed over.
bool IsMimePage(std::string_view head);

// Why a single-file web page cannot be read, for the user.
inline constexpr const char* MimePageUnread = "単一ファイルの Web ページとして読めません";

// Reads a MIME message given block by block and hands the bytes of its first text/html
// part, decoded from quoted-printable or base64, to `page` as they are decoded: neither
// the message nor the page is held whole. A part ends at the next delimiter line
// (`--boundary`, the line end before it not part of the part), or at the message's end.
class MimePageReader {
public:
    explicit MimePageReader(std::function<void(const char*, size_t)> page);
    void Feed(const char* p, size_t n);
    // At the message's end: false when the message has no boundary, a header block that
    // does not read, no text/html part, or that part does not decode.
    bool Finish();
    // The charset the page part's Content-Type names (empty when none).
    std::string Charset;

private:
    enum class State { Header, Preamble, PartHeader, Body, Done, Failed };
    void Run(bool last);
    void Line(std::string_view line);
    void Deliver(const char* p, size_t n);
    void Flush();
    void Fail() { state_ = State::Failed; }

    std::function<void(const char*, size_t)> page_;
    State state_ = State::Header;
    std::string held_;   // bytes not yet handled (a header line, or a body's tail)
    std::string header_; // the header block read so far
    std::string delimiter_;
    bool lineStart_ = true; // held_ starts a line
    bool skipMark_ = true;
    bool found_ = false;   // the page part was met
    bool reading_ = false; // the body being read is the page's
    int encoding_ = 0;     // the page's: 0 as it stands, 1 quoted-printable, 2 base64
    int escape_ = 0;       // quoted-printable: how far an escape has come (MimePageReader::Deliver)
    uint32_t bits_ = 0;    // base64: the bits not yet made a byte, their count, its end
    int held6_ = 0;
    bool padded_ = false;
    std::string out_; // decoded bytes not yet given to page_
};

// The page of the whole MIME message `message` (see MimePageReader).
bool MimePagePart(std::string_view message, std::string& page, std::string& charset);

} // namespace dv
