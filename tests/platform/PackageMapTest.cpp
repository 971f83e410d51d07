// The package map read as the office suite reads it: targets resolved (%-escapes, the
// source part's folder, "." and ".."), the first of two relationships of one id, the
// sheets of a workbook wherever its <sheets> stands; and the XML reader's limits.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/PackageMap.h"
#include "platform/XmlReader.h"

namespace dv::test {
namespace {

// Returns the reader's verdict; what was read stays in the handler. The reason is fetched after
// Finish, so that a fault found only at the end of the text is told too.
bool Read(XmlHandler& handler, const std::string& text, XmlReader::Mode mode = XmlReader::Mode::Xml,
          std::string* reason = nullptr) {
    XmlReader reader(handler, mode);
    for (char c : text) reader.Feed(&c, 1); // a byte a block: nothing depends on the blocks
    const bool sound = reader.Finish();
    if (reason) *reason = reader.Reason();
    return sound;
}

TEST(PackageMap, TargetsResolveAsTheSuiteResolvesThem) {
    // A leading slash starts at the package's root, and the result never carries one. In
    // "../../a.xml" the first ".." leaves "xl" and the second has nothing left to remove, so
    // "a.xml" remains. "a%2" is no whole escape and stays as written.
    const struct {
        const char *Source, *Target, *Part;
    } cases[] = {
        {"xl/workbook.xml", "worksheets/sheet1.xml", "xl/worksheets/sheet1.xml"},
        {"xl/workbook.xml", "worksheets/sheet%201.xml", "xl/worksheets/sheet 1.xml"},
        {"xl/workbook.xml", "worksheets/sheet%31.xml", "xl/worksheets/sheet1.xml"},
        {"xl/workbook.xml", "/xl/worksheets/a.xml", "xl/worksheets/a.xml"},
        {"xl/workbook.xml", "../../a.xml", "a.xml"},
        {"xl/workbook.xml", "./x/../b.xml", "xl/b.xml"},
        {"xl/workbook.xml", "a%2", "xl/a%2"},
        {"", "xl/workbook.xml", "xl/workbook.xml"},
    };
    for (const auto& c : cases) EXPECT_EQ(ResolveTarget(c.Source, c.Target), c.Part) << c.Target;
    EXPECT_EQ(RelationshipsPartOf("xl/workbook.xml"), "xl/_rels/workbook.xml.rels");
    // An empty source stands for the package itself.
    EXPECT_EQ(RelationshipsPartOf(""), "_rels/.rels");
}

TEST(PackageMap, TheFirstRelationshipOfAnIdHolds) {
    // The source part is given first because the targets are resolved against its folder: "s1.xml"
    // becomes "xl/s1.xml".
    RelationshipsHandler rels("xl/workbook.xml");
    ASSERT_TRUE(Read(
        rels, "<Relationships xmlns=\"r\"><Relationship Id=\"a\" Type=\"x/worksheet\" Target=\"s1.xml\"/>"
              "<Relationship Id=\"a\" Type=\"x/worksheet\" Target=\"s2.xml\"/>"
              "<Relationship Id=\"b\" Type=\"x/hyperlink\" Target=\"http://h\" TargetMode=\"External\"/>"
              "</Relationships>"));
    ASSERT_EQ(rels.All.size(), 2u);
    EXPECT_EQ(rels.Find("a")->Target, "xl/s1.xml");
    EXPECT_TRUE(rels.Find("b")->External);
    EXPECT_EQ(rels.FirstOfType("worksheet"), rels.Find("a"));
    // A type is matched by its whole last segment: "x/worksheet" answers to "worksheet", not to
    // "sheet", although it ends in those letters.
    EXPECT_EQ(rels.FirstOfType("sheet"), nullptr);
}

TEST(PackageMap, TheFirstSheetsOfAWorkbookAreItsSheets) {
    WorkbookHandler book;
    // Choice and Fallback are two forms of the same content, each with its own <sheets>. Taking
    // both would add "C" as a third sheet.
    ASSERT_TRUE(Read(
        book, "<workbook xmlns:r=\"http://x/relationships\" xmlns:mc=\"mc\"><mc:AlternateContent>"
              "<mc:Choice><sheets><sheet name=\"A\" r:id=\"r1\"/><sheet name=\"B\" r:id=\"r2\"/></sheets>"
              "</mc:Choice><mc:Fallback><sheets><sheet name=\"C\" r:id=\"r3\"/></sheets></mc:Fallback>"
              "</mc:AlternateContent></workbook>"));
    ASSERT_EQ(book.Sheets.size(), 2u);
    EXPECT_EQ(book.Sheets[1].Name, "B");
    EXPECT_EQ(book.Sheets[1].RelationshipId, "r2");
}

// libxml2 tells the encoding; a DTD is refused in XML and read past in HTML; nesting is
// bounded.
TEST(XmlReader, EncodingsDtdsAndDepth) {
    // For ASCII only: each character gets a zero byte before it. The braces build a string of two
    // characters, so the zero is kept.
    auto utf16be = [](const std::string& ascii) {
        std::string out;
        for (char c : ascii) out += std::string{'\0', c};
        return out;
    };
    // One level more than allowed. The row for the allowed depth cuts three characters ("<a>")
    // from the front and four ("</a>") from the end, which leaves exactly MaxDepth levels, so the
    // two rows together pin the limit.
    std::string deep;
    for (int i = 0; i < XmlReader::MaxDepth + 1; ++i) deep += "<a>";
    for (int i = 0; i < XmlReader::MaxDepth + 1; ++i) deep += "</a>";
    const struct {
        const char* Name;
        // A std::string, not a pointer: the UTF-16 text holds zero bytes and would end at the
        // first.
        std::string Text;
        XmlReader::Mode Mode;
        const char* Reason; // nullptr: sound
    } cases[] = {
        {"UTF-16BE without a mark", utf16be("<?xml version=\"1.0\"?><a>x</a>"), XmlReader::Mode::Xml,
         nullptr},
        {"an encoding not known", "<?xml version=\"1.0\" encoding=\"X-NONE\"?><a/>", XmlReader::Mode::Xml,
         "文字コードが読めません"},
        {"a DTD", "<!DOCTYPE a><a/>", XmlReader::Mode::Xml, "DTD を宣言しています"},
        {"an HTML DOCTYPE", "<!DOCTYPE html><html><body>x</body></html>", XmlReader::Mode::Html, nullptr},
        {"nested too deep", deep, XmlReader::Mode::Xml, "要素の入れ子が深すぎます"},
        {"nested as deep as allowed", deep.substr(3, deep.size() - 7), XmlReader::Mode::Xml, nullptr},
        {"no XML", "a,b", XmlReader::Mode::Xml, "XML として正しくありません"},
    };
    for (const auto& c : cases) {
        // The handler's events do not matter here, only the reader's verdict and reason.
        XmlHandler plain;
        std::string reason;
        EXPECT_EQ(Read(plain, c.Text, c.Mode, &reason), c.Reason == nullptr) << c.Name;
        if (c.Reason) {
            EXPECT_EQ(reason, reinterpret_cast<const char*>(c.Reason)) << c.Name;
        }
    }
}

} // namespace
} // namespace dv::test
