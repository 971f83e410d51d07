// Zip packages built by the tests, byte by byte: stored parts (no compression), so a
// test can record a wrong checksum or size, or change a byte after the checksum was
// taken; and the parts of a small workbook the office suite reads.
#pragma once

#include <zlib.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace dv::test {

struct StoredPart {
    StoredPart(std::string name, std::string text) : Name(std::move(name)), Text(std::move(text)) {}
    std::string Name, Text;
    uint32_t CrcXor = 0; // recorded checksum ^ this
    std::string Stored;  // when given, packed in place of Text (the recorded size and CRC are Text's)
};

// A zip package of stored parts, each recorded with its size plus `sizeError`. With
// `zip64` the package takes the zip64 form of a package past 4 GiB: each part's sizes
// and place in the zip64 field (0xFFFFFFFF in the plain ones), and the zip64 end records.
inline std::string StoredPackage(const std::vector<StoredPart>& parts, int sizeError = 0,
                                 bool zip64 = false) {
    auto le = [](std::string& out, uint64_t v, int bytes) {
        for (int i = 0; i < bytes; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
    };
    const uint32_t Far = 0xFFFFFFFF;
    std::string zip, dir;
    for (const StoredPart& part : parts) {
        const std::string& name = part.Name;
        const uint64_t at = zip.size();
        const uint32_t crc = static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(part.Text.data()),
                                                         static_cast<uInt>(part.Text.size()))) ^
                             part.CrcXor;
        const uint64_t size = part.Text.size(), recorded = size + sizeError;
        std::string field; // the zip64 field: sizes (and, in the directory, the place)
        if (zip64) le(field, 1, 2), le(field, 16, 2), le(field, recorded, 8), le(field, size, 8);
        le(zip, 0x04034b50, 4), le(zip, zip64 ? 45 : 20, 2), le(zip, 0, 2), le(zip, 0, 2), le(zip, 0, 4);
        le(zip, crc, 4), le(zip, zip64 ? Far : size, 4), le(zip, zip64 ? Far : recorded, 4);
        le(zip, name.size(), 2), le(zip, field.size(), 2);
        zip += name + field + (part.Stored.empty() ? part.Text : part.Stored);
        if (zip64) field.replace(2, 2, std::string("\x18\x00", 2)), le(field, at, 8);
        le(dir, 0x02014b50, 4), le(dir, 45, 2), le(dir, zip64 ? 45 : 20, 2), le(dir, 0, 2), le(dir, 0, 2);
        le(dir, 0, 4), le(dir, crc, 4), le(dir, zip64 ? Far : size, 4), le(dir, zip64 ? Far : recorded, 4);
        le(dir, name.size(), 2), le(dir, field.size(), 2), le(dir, 0, 2), le(dir, 0, 2), le(dir, 0, 2);
        le(dir, 0, 4), le(dir, zip64 ? Far : at, 4);
        dir += name + field;
    }
    const uint64_t dirAt = zip.size();
    zip += dir;
    if (zip64) {
        const uint64_t endAt = zip.size();
        le(zip, 0x06064b50, 4), le(zip, 44, 8), le(zip, 45, 2), le(zip, 45, 2), le(zip, 0, 4), le(zip, 0, 4);
        le(zip, parts.size(), 8), le(zip, parts.size(), 8), le(zip, dir.size(), 8), le(zip, dirAt, 8);
        le(zip, 0x07064b50, 4), le(zip, 0, 4), le(zip, endAt, 8), le(zip, 1, 4);
    }
    le(zip, 0x06054b50, 4), le(zip, 0, 2), le(zip, 0, 2), le(zip, zip64 ? 0xFFFF : parts.size(), 2);
    le(zip, zip64 ? 0xFFFF : parts.size(), 2), le(zip, zip64 ? Far : dir.size(), 4);
    le(zip, zip64 ? Far : dirAt, 4), le(zip, 0, 2);
    return zip;
}

// The parts of a workbook of one sheet ("Sheet1"), whose text is `sheetData` (the
// elements inside sheetData) with `sheetHead` before the root, and the shared strings
// `strings` (the si elements) with `stringsHead` before theirs.
inline std::vector<StoredPart> SmallWorkbook(const std::string& sheetData, const std::string& strings,
                                             const std::string& sheetHead = "",
                                             const std::string& stringsHead = "") {
    const std::string decl = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";
    const std::string main = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
    const std::string rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
    const std::string pkg = "http://schemas.openxmlformats.org/package/2006/";
    const std::string ct = "application/vnd.openxmlformats-officedocument.spreadsheetml.";
    return {
        {"[Content_Types].xml",
         decl + "<Types xmlns=\"" + pkg + "content-types\">" +
             "<Default Extension=\"rels\" "
             "ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>" +
             "<Default Extension=\"xml\" ContentType=\"application/xml\"/>" +
             "<Override PartName=\"/xl/workbook.xml\" ContentType=\"" + ct + "sheet.main+xml\"/>" +
             "<Override PartName=\"/xl/worksheets/sheet1.xml\" ContentType=\"" + ct + "worksheet+xml\"/>" +
             "<Override PartName=\"/xl/sharedStrings.xml\" ContentType=\"" + ct + "sharedStrings+xml\"/>" +
             "</Types>"},
        {"_rels/.rels", decl + "<Relationships xmlns=\"" + pkg +
                            "relationships\"><Relationship Id=\"rId1\" Type=\"" + rel +
                            "/officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>"},
        {"xl/workbook.xml",
         decl + "<workbook xmlns=\"" + main + "\" xmlns:r=\"" + rel +
             "\"><sheets><sheet name=\"Sheet1\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>"},
        {"xl/_rels/workbook.xml.rels",
         decl + "<Relationships xmlns=\"" + pkg + "relationships\"><Relationship Id=\"rId1\" Type=\"" + rel +
             "/worksheet\" Target=\"worksheets/sheet1.xml\"/><Relationship Id=\"rId2\" Type=\"" + rel +
             "/sharedStrings\" Target=\"sharedStrings.xml\"/></Relationships>"},
        {"xl/worksheets/sheet1.xml", decl + sheetHead + "<worksheet xmlns=\"" + main + "\"><sheetData>" +
                                         sheetData + "</sheetData></worksheet>"},
        {"xl/sharedStrings.xml", decl + stringsHead + "<sst xmlns=\"" + main + "\">" + strings + "</sst>"},
    };
}

// The workbook `parts` (of SmallWorkbook) asking to be recalculated on load, with a
// formula in its sheet's last row: the suite computes such a book, where the program
// reads one that stores its results (or holds no formula) itself.
inline std::vector<StoredPart> Recalculated(std::vector<StoredPart> parts) {
    parts[2].Text.insert(parts[2].Text.find("</workbook>"), "<calcPr fullCalcOnLoad=\"1\"/>");
    parts[4].Text.insert(parts[4].Text.find("</sheetData>"),
                         "<row r=\"1048576\"><c r=\"A1048576\"><f>1+1</f></c></row>");
    return parts;
}

// The workbook `parts` (of SmallWorkbook) with its sheet's part under another `name`: the
// workbook's relationship names it, and the package's map types it by a Default for its
// extension as `type` (no type when empty).
inline std::vector<StoredPart> SheetRenamed(std::vector<StoredPart> parts, const std::string& name,
                                            const std::string& type) {
    auto replace = [](std::string& text, const std::string& what, const std::string& with) {
        text.replace(text.find(what), what.size(), with);
    };
    const std::string byExtension =
        "<Default Extension=\"" + name.substr(name.rfind('.') + 1) + "\" ContentType=\"" + type + "\"/>";
    replace(parts[0].Text, "<Override PartName=\"/xl/worksheets/sheet1.xml\"",
            (type.empty() ? "" : byExtension) + "<Override PartName=\"/none\"");
    replace(parts[3].Text, "worksheets/sheet1.xml", name.substr(3));
    parts[4].Name = name;
    return parts;
}

inline const std::string WorksheetType =
    "application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml";

// A sheet of BookPackage: its name, what it is ("worksheet", "chartsheet", "dialogsheet"
// or "xlMacrosheet"), whether it is hidden, and the text of its cell A1, beside the number
// 1 in B1 (no cells when empty).
struct BookSheet {
    std::string Name, Kind = "worksheet";
    bool Hidden = false;
    std::string Text;
};

// The parts of a workbook of `sheets` that opens on the sheet `activeTab` (the book says
// none when it is negative).
inline std::vector<StoredPart> BookPackage(const std::vector<BookSheet>& sheets, int activeTab = -1) {
    const std::string decl = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";
    const std::string main = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
    const std::string rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
    const std::string pkg = "http://schemas.openxmlformats.org/package/2006/";
    const std::string ct = "application/vnd.openxmlformats-officedocument.spreadsheetml.";
    std::string types = decl + "<Types xmlns=\"" + pkg + "content-types\">" +
                        "<Default Extension=\"rels\" "
                        "ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>" +
                        "<Default Extension=\"xml\" ContentType=\"application/xml\"/>" +
                        "<Override PartName=\"/xl/workbook.xml\" ContentType=\"" + ct + "sheet.main+xml\"/>";
    std::string list, links;
    std::vector<StoredPart> parts;
    for (size_t i = 0; i < sheets.size(); ++i) {
        const BookSheet& sheet = sheets[i];
        const std::string n = std::to_string(i + 1), part = "xl/sheets/" + sheet.Kind + n + ".xml";
        const bool macro = sheet.Kind == "xlMacrosheet";
        types += "<Override PartName=\"/" + part + "\" ContentType=\"" +
                 (macro ? "application/vnd.ms-excel.macrosheet+xml" : ct + sheet.Kind + "+xml") + "\"/>";
        list += "<sheet name=\"" + sheet.Name + "\" sheetId=\"" + n + "\"" +
                (sheet.Hidden ? " state=\"hidden\"" : "") + " r:id=\"rId" + n + "\"/>";
        links += "<Relationship Id=\"rId" + n + "\" Type=\"" +
                 (macro ? "http://schemas.microsoft.com/office/2006/relationships" : rel) + "/" + sheet.Kind +
                 "\" Target=\"sheets/" + sheet.Kind + n + ".xml\"/>";
        const std::string root = macro ? "xm:macrosheet" : sheet.Kind;
        const std::string data =
            sheet.Text.empty() ? ""
                               : "<sheetData><row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>" + sheet.Text +
                                     "</t></is></c><c r=\"B1\"><v>1</v></c></row></sheetData>";
        parts.emplace_back(part, decl + "<" + root + " xmlns=\"" + main +
                                     "\" xmlns:xm=\"http://schemas.microsoft.com/office/excel/2006/main\">" +
                                     (sheet.Kind == "chartsheet"
                                          ? "<sheetViews><sheetView workbookViewId=\"0\"/></sheetViews>"
                                          : data) +
                                     "</" + root + ">");
    }
    const std::string views = activeTab < 0 ? ""
                                            : "<bookViews><workbookView activeTab=\"" +
                                                  std::to_string(activeTab) + "\"/></bookViews>";
    parts.insert(parts.begin(),
                 {{"[Content_Types].xml", types + "</Types>"},
                  {"_rels/.rels", decl + "<Relationships xmlns=\"" + pkg +
                                      "relationships\"><Relationship Id=\"rId1\" Type=\"" + rel +
                                      "/officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>"},
                  {"xl/workbook.xml", decl + "<workbook xmlns=\"" + main + "\" xmlns:r=\"" + rel + "\">" +
                                          views + "<sheets>" + list + "</sheets></workbook>"},
                  {"xl/_rels/workbook.xml.rels", decl + "<Relationships xmlns=\"" + pkg + "relationships\">" +
                                                     links + "</Relationships>"}});
    return parts;
}

// The package `zip` (of StoredPackage) with `comment` as its zip comment.
inline std::string WithZipComment(std::string zip, const std::string& comment) {
    zip[zip.size() - 2] = static_cast<char>(comment.size() & 0xFF);
    zip[zip.size() - 1] = static_cast<char>(comment.size() >> 8);
    return zip + comment;
}

// The package `zip` (of StoredPackage) with the local header of the XML part `part`
// naming another part than the directory does (the letter before its extension changed).
inline std::string WithOtherLocalName(std::string zip, const std::string& part) {
    const size_t at = zip.find(part + "<"); // the part's bytes follow its local header's name
    zip[at + part.rfind('.') - 1] ^= 1;
    return zip;
}

// An ASCII text in UTF-16 (little-endian) with a byte-order mark.
inline std::string Utf16(const std::string& ascii) {
    std::string out = "\xFF\xFE";
    for (char c : ascii) out += std::string{c, '\0'};
    return out;
}

// The workbook `parts` (of SmallWorkbook) with a styles part: `formats` (numFmt
// elements) and the cell formats' number format ids, `xfs`.
inline std::vector<StoredPart> WithStyles(std::vector<StoredPart> parts, const std::string& formats,
                                          const std::vector<int>& xfs) {
    std::string& rels = parts[3].Text;
    rels.insert(rels.find("</Relationships>"),
                "<Relationship Id=\"rIdS\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
                "relationships/styles\" Target=\"styles.xml\"/>");
    std::string styles =
        "<styleSheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><numFmts>" +
        formats + "</numFmts><cellXfs>";
    for (int id : xfs) styles += "<xf numFmtId=\"" + std::to_string(id) + "\"/>";
    parts.emplace_back("xl/styles.xml", styles + "</cellXfs></styleSheet>");
    return parts;
}

// A workbook saved as the XML of 2003 whose sheets ("Sheet1", "Sheet2", ...) each hold in
// A1 the text `texts[i]` (a cell without a value where it is empty): a book the suite
// reads and writes as CSV.
inline std::string Xml2003Book(const std::vector<std::string>& texts) {
    const std::string ns = "urn:schemas-microsoft-com:office:spreadsheet";
    std::string xml = "<?xml version=\"1.0\"?>\n<Workbook xmlns=\"" + ns + "\" xmlns:ss=\"" + ns + "\">";
    for (size_t i = 0; i < texts.size(); ++i)
        xml += "<Worksheet ss:Name=\"Sheet" + std::to_string(i + 1) + "\"><Table><Row><Cell>" +
               (texts[i].empty() ? std::string() : "<Data ss:Type=\"String\">" + texts[i] + "</Data>") +
               "</Cell></Row></Table></Worksheet>";
    return xml + "</Workbook>\n";
}

} // namespace dv::test
