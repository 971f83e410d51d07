/*
 * Hand-built multipart/related messages are recognised, decoded and mapped, and the locations in
 * them resolved. A MimePageReader takes a message through Feed in pieces of any size and passes
 * the decoded bytes of the first HTML part to its callback. After Finish has given the verdict,
 * the tests read the charset, the location and the noted parts. Those parts hold places in the
 * message, so a MimeBodyDecoder can decode each one later, provided the same bytes are still at
 * hand.
 */
#include "platform/MimePage.h"

#include <gtest/gtest.h>

#include <string>

using namespace dv;

namespace {

// A page saved by a browser: its header opens with From: and names MIME-Version later,
// the page's part comes after another, and its body holds lines that start like the
// delimiter without being one.
const std::string Boundary = "----MultipartBoundary--abc----";
// The header block with the line ends asked for; the last two make the blank line that closes it.
// Content-Type is folded over three lines, so the boundary is found only if the lines that start
// with a tab are joined to the field. As Boundary itself ends in hyphens, a plain delimiter line
// ends in "--" too: only two more after the whole boundary close the message.
std::string BrowserHeader(const std::string& eol) {
    return "From: <Saved by a browser>" + eol + "Snapshot-Content-Location: file:///C:/x/book.htm" + eol +
           "Subject: =?utf-8?Q?book?=" + eol + "Date: Tue, 15 Dec 2026 10:00:00 +0900" + eol +
           "MIME-Version: 1.0" + eol + "Content-Type: multipart/related;" + eol + "\ttype=\"text/html\";" +
           eol + "\tboundary=\"" + Boundary + "\"" + eol + eol;
}

} // namespace

TEST(MimePageTest, AMessageIsKnownByItsHeaderBlock) {
    // Head is the start of a message and needs no body. The header that does not end lacks just
    // the second line feed after "boundary=b", so without the blank line the answer is no, even
    // with both fields present.
    const struct {
        const char* Name;
        std::string Head;
        bool Page;
    } cases[] = {
        {"a browser's order, CR LF", BrowserHeader("\r\n") + "--" + Boundary + "\r\n", true},
        {"a browser's order, LF", BrowserHeader("\n"), true},
        {"after a byte-order mark", "\xEF\xBB\xBF" + BrowserHeader("\r\n"), true},
        {"MIME-Version first, a header name in another case",
         "MIME-Version: 1.0\nX-Document-Type: Workbook\ncontent-type: Multipart/Related; boundary=b\n\n",
         true},
        {"no MIME-Version", "From: a\nContent-Type: multipart/related; boundary=b\n\n", false},
        {"a Content-Type of no parts", "MIME-Version: 1.0\nContent-Type: text/html\n\n", false},
        {"a header that does not end", "MIME-Version: 1.0\nContent-Type: multipart/related; boundary=b\n",
         false},
        {"a line that is no field", "MIME-Version: 1.0\nname,value\nContent-Type: multipart/related\n\n",
         false},
        {"a field name with a blank", "MIME-Version: 1.0\nContent Type: multipart/related\n\n", false},
        {"a first line folded", " MIME-Version: 1.0\nContent-Type: multipart/related\n\n", false},
        {"a text naming the fields in its data",
         "name,note\nx,MIME-Version: 1.0\ny,Content-Type: multipart/related\n\n", false},
    };
    for (const auto& c : cases) EXPECT_EQ(IsMimePage(c.Head), c.Page) << c.Name;
}

// The page is the same however the message is split into blocks: each split point of a
// small message, and blocks of a few bytes.
TEST(MimePageTest, ThePageIsDecodedTheSameInAnyBlocks) {
    // As sent, in quoted-printable: =E5=90=8D stands for three bytes and =3D for "=". The closing
    // "=" with its line break is a soft break that adds nothing, so the decoded page ends at
    // "</html>". The two lines holding the boundary stay data: one has text after it, the other is
    // indented.
    const std::string page = "<html><body><table>\n<tr><td>=E5=90=8D</td><td>a=3Db</td></tr>\n"
                             "--" +
                             Boundary + "x is data\n  --" + Boundary + "\n</table></body></html>=\r\n";
    const std::string decoded = "<html><body><table>\n<tr><td>\xE5\x90\x8D</td><td>a=b</td></tr>\n--" +
                                Boundary + "x is data\n  --" + Boundary + "\n</table></body></html>";
    // The page lies between an image, which must be passed over, and a second HTML part, whose
    // "second" must not reach the callback. The delimiter before the page has a blank after it and
    // still counts. The line break before a delimiter belongs to the delimiter, not to the part.
    const std::string message =
        BrowserHeader("\r\n") + "\r\n--" + Boundary +
        "\r\nContent-Type: image/png\r\nContent-Transfer-Encoding: base64\r\n\r\nAAAA\r\n--" + Boundary +
        " \r\nContent-Type: text/html; charset=\"utf-8\"\r\nContent-Transfer-Encoding: "
        "quoted-printable\r\n\r\n" +
        page + "\r\n--" + Boundary + "\r\nContent-Type: text/html\r\n\r\nsecond\r\n--" + Boundary + "--\r\n";
    // Feeds the first bytes as one block and the rest in blocks of the given size, the last one
    // cut to what is left. A first of 0 feeds an empty block, which must change nothing.
    auto read = [&](size_t first, size_t block) {
        std::string out;
        MimePageReader reader([&](const char* p, size_t n) { out.append(p, n); });
        reader.Feed(message.data(), first);
        for (size_t at = first; at < message.size(); at += block)
            reader.Feed(message.data() + at, std::min(block, message.size() - at));
        EXPECT_TRUE(reader.Finish()) << first << " " << block;
        EXPECT_EQ(reader.Charset, "utf-8");
        return out;
    };
    // Two blocks at most, cut at every place, so also inside a delimiter, an escape and a CR LF
    // pair. ASSERT stops at the first bad cut.
    for (size_t first = 0; first <= message.size(); ++first)
        ASSERT_EQ(read(first, message.size()), decoded) << first;
    // Here one token spans several blocks: with single bytes, "=E5" comes in three calls.
    for (size_t block = 1; block < 8; ++block) ASSERT_EQ(read(0, block), decoded) << block;
}

TEST(MimePageTest, APageIsReadOrRefusedAsItsPartsSay) {
    const std::string head = "MIME-Version: 1.0\nContent-Type: multipart/related; boundary=\"b\"\n\n";
    // An empty Page is a page read with no text, which is not the same as a refusal. In the base64
    // row "PHRhYmxl" gives "<table" and "Pg==" gives ">", the line break between them being
    // skipped. A part that runs to the message's end keeps its last line feed, as no delimiter
    // follows to claim it.
    const struct {
        const char* Name;
        std::string Message;
        const char* Page; // nullptr: refused
    } cases[] = {
        {"base64, LF line ends",
         head + "--b\nContent-Type: text/html\nContent-Transfer-Encoding: base64\n\n"
                "PHRhYmxl\nPg==\n--b--\n",
         "<table>"},
        {"a part that runs to the message's end", head + "--b\nContent-Type: text/html\n\n<p>x\n", "<p>x\n"},
        {"an empty page", head + "--b\nContent-Type: text/html\n\n--b--\n", ""},
        {"a part ended inside its header",
         head + "--b\nContent-Type: image/png\n--b\nContent-Type: text/html\n\nx\n--b--", "x"},
        {"no boundary",
         "MIME-Version: 1.0\nContent-Type: multipart/related\n\n--b\nContent-Type: text/html\n\nx\n",
         nullptr},
        {"no page part", head + "--b\nContent-Type: text/plain\n\nx\n--b--\n", nullptr},
        {"a page after the last delimiter", head + "--b--\n--b\nContent-Type: text/html\n\nx\n", nullptr},
        {"a quoted-printable escape that is none",
         head + "--b\nContent-Type: text/html\nContent-Transfer-Encoding: quoted-printable\n\na=4\n--b--\n",
         nullptr},
        {"an encoding not known",
         head + "--b\nContent-Type: text/html\nContent-Transfer-Encoding: x-uue\n\nx\n", nullptr},
        {"a header that does not end", "MIME-Version: 1.0\nContent-Type: multipart/related; boundary=b\n",
         nullptr},
    };
    for (const auto& c : cases) {
        std::string page, charset;
        EXPECT_EQ(MimePagePart(c.Message, page, charset), c.Page != nullptr) << c.Name;
        // Comparing a std::string with a null pointer is undefined, so the text is compared only
        // where a page is expected.
        if (c.Page) {
            EXPECT_EQ(page, c.Page) << c.Name;
        }
    }
}

// Every page of the message is noted with its place, so that the pages the first names
// decode from the message after: the same bytes as the page read as it came, in any
// blocks; a failure past the page's part stops the noting, not the page.
TEST(MimePageTest, ThePagesAreNotedWhereTheyLie) {
    // The three bytes of the mark at the start count in the places noted, which are offsets into
    // this very string. The message and its first page name different locations; reader.Location
    // must be the message's.
    const std::string message =
        "\xEF\xBB\xBFMIME-Version: 1.0\r\nContent-Location: file:///C:/X/book.htm\r\n"
        "Content-Type: multipart/related; boundary=\"b\"\r\n\r\n--b\r\n"
        "Content-Location: book.htm\r\nContent-Type: text/html; charset=utf-8\r\n"
        "Content-Transfer-Encoding: quoted-printable\r\n\r\n<p>a=3Db=\r\nc</p>\r\n--b\r\n"
        "Content-Type: image/png\r\nContent-Transfer-Encoding: base64\r\n\r\nAAAA\r\n--b\r\n"
        "Content-Location: book.files/sheet001.htm\r\nContent-Type: text/html\r\n"
        "Content-Transfer-Encoding: base64\r\n\r\nPHA+eDwvcD4=\r\n--b--\r\n";
    for (const size_t block : {size_t(1), size_t(5), message.size()}) {
        SCOPED_TRACE(block);
        std::string page;
        MimePageReader reader([&](const char* p, size_t n) { page.append(p, n); });
        for (size_t at = 0; at < message.size(); at += block)
            reader.Feed(message.data() + at, std::min(block, message.size() - at));
        ASSERT_TRUE(reader.Finish());
        EXPECT_EQ(page, "<p>a=bc</p>");
        EXPECT_EQ(reader.Location, "file:///C:/X/book.htm");
        EXPECT_TRUE(reader.PartsWhole);
        // Three parts, two noted: the image is no page.
        ASSERT_EQ(reader.Parts.size(), 2u);
        const std::string expected[] = {"<p>a=bc</p>", "<p>x</p>"};
        for (size_t k = 0; k < 2; ++k) {
            const MimePart& part = reader.Parts[k];
            std::string decoded;
            MimeBodyDecoder decoder(part.Encoding, [&](const char* p, size_t n) { decoded.append(p, n); });
            // End is one past the last byte of the body, still encoded, so the decoder needs the
            // part's own Encoding.
            decoder.Feed(message.data() + part.Begin, static_cast<size_t>(part.End - part.Begin));
            EXPECT_TRUE(decoder.Finish());
            EXPECT_EQ(decoded, expected[k]);
        }
        EXPECT_EQ(reader.Parts[1].Location, "book.files/sheet001.htm");
        EXPECT_EQ(reader.Parts[0].Charset, "utf-8");
    }
    // A part header past its limit after the page: the page stands, the noting stops.
    std::string cut = message;
    // The text goes in without a line break of its own, so the image's Content-Type becomes the
    // tail of one field over two million bytes long.
    cut.insert(cut.find("Content-Type: image/png"), "X-Long: " + std::string(2 << 20, 'x'));
    std::string page;
    MimePageReader reader([&](const char* p, size_t n) { page.append(p, n); });
    reader.Feed(cut.data(), cut.size());
    EXPECT_TRUE(reader.Finish());
    EXPECT_EQ(page, "<p>a=bc</p>");
    EXPECT_FALSE(reader.PartsWhole);
    // The sheet after the long header is not in the list; PartsWhole is what tells a caller that
    // pages may be lacking.
    EXPECT_EQ(reader.Parts.size(), 1u);
}

// A location is resolved as a browser resolves a link, so that two names of one part
// compare equal.
TEST(MimePageTest, LocationsResolveAsABrowserResolvesThem) {
    // From the folder /C:/6A1B/a/, "./../../x/./y.htm" climbs over "a" and "6A1B" and gives
    // /C:/x/y.htm. A fragment is dropped, a backslash becomes a slash, blanks at the ends go, and
    // other bytes are escaped in upper-case hex, so "%e5" and the raw byte E5 come out alike. The
    // base's query stays only for an empty reference.
    const struct {
        const char* Base;
        const char* Ref;
        const char* Resolved;
    } cases[] = {
        {"file:///C:/6A1B/book.htm", "book.files/sheet001.htm", "file:///C:/6A1B/book.files/sheet001.htm"},
        {"file:///C:/6A1B/book.files/tabstrip.htm", "sheet002.htm#A1",
         "file:///C:/6A1B/book.files/sheet002.htm"},
        {"file:///C:/6A1B/book.files/sheet001.htm", "../book.htm", "file:///C:/6A1B/book.htm"},
        {"file:///C:/6A1B/a/b.htm", "./../../x/./y.htm", "file:///C:/x/y.htm"},
        {"FILE:///C:/6A1B/book.htm", " book.files\\s\xE5\xA3\xB2 1.htm\n",
         "file:///C:/6A1B/book.files/s%E5%A3%B2%201.htm"},
        {"file:///C:/6A1B/book.htm", "book.files/s%e5%a3%b2%201.htm",
         "file:///C:/6A1B/book.files/s%E5%A3%B2%201.htm"},
        {"http://Example.COM/a/b?q", "/c", "http://example.com/c"},
        {"http://example.com/a/b?q", "", "http://example.com/a/b?q"},
        {"http://example.com/a/b", "//other/d", "http://other/d"},
        {"http://example.com", "d", "http://example.com/d"},
        {"file:///C:/a.htm", "cid:part1@x", "cid:part1@x"},
        {"", "book.files/sheet001.htm", "book.files/sheet001.htm"},
        // A path whose first segment would read as a scheme keeps a "./" before it.
        {"", "../file://C3D/Book.files/s.htm", "./file://C3D/Book.files/s.htm"},
        {"", "../a:b", "./a:b"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.Base) + " + " + c.Ref);
        EXPECT_EQ(ResolveLocation(c.Base, c.Ref), c.Resolved);
        // What is resolved stays where it is.
        EXPECT_EQ(ResolveLocation(c.Resolved, ""), c.Resolved);
    }
}
