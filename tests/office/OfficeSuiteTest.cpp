// The bridges with the real office suite: workbooks written by the bridge are read
// back through the suite, and documents made by the bridge are converted again.
// Each suite start costs a second or more, so the cases share their runs; the test run
// starts the suite once ahead of them (tests/office/warm-suite.sh).
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <utility>

#include <fstream>
#include <iconv.h>
#include <iterator>
#include <xlsxwriter.h>
#include <zlib.h>

#include "document/StoreFixture.h"
#include "office/TestBiff.h"
#include "office/TestPackage.h"
#include "office/TestPage.h"
#include "office/bridge/DocSub.h"
#include "office/bridge/WorkbookCheck.h"
#include "office/bridge/WorkbookWrite.h"
#include "office/bridge/XlsSub.h"
#include "office/commands/BatchOpen.h"
#include "office/commands/XlsToCsv.h"
#include "office/formats/NumberFormat.h"
#include "office/package/PackageCells.h"
#include "office/package/WorkbookCells.h"
#include "office/suite/OfficeSuite.h"
#include "office/suite/SuiteCsv.h"
#include "office/text/TextSheet.h"
#include "platform/Ascii.h"
#include "platform/FileKind.h"
#include "platform/XmlReader.h"
#include "platform/ZipPackage.h"
#include "support/ScopedEnv.h"
#include "view/MainStore.h"

namespace dv::test {
namespace {

// UTF-8 `text` in the character set `to` (a converter's name).
std::string Encoded(const char8_t* text, const char* to) {
    std::string in(reinterpret_cast<const char*>(text)), out(in.size() * 4 + 16, '\0');
    iconv_t cd = iconv_open(to, "UTF-8");
    char *src = in.data(), *dst = out.data();
    size_t left = in.size(), room = out.size();
    iconv(cd, &src, &left, &dst, &room);
    iconv(cd, nullptr, nullptr, &dst, &room);
    iconv_close(cd);
    out.resize(static_cast<size_t>(dst - out.data()));
    return out;
}

// The address dictionary's first postal lines as a CP932 text of three fields (postal
// code, municipality code, town) under a line of their names.
std::string AddressCorpus(size_t lines, const std::string& names) {
    std::ifstream in(std::string(DRAVELTON_RES_DIR) + "/MakeRand.dll", std::ios::binary);
    const std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string text = names;
    size_t at = all.find("[POST]\r\n");
    if (at == std::string::npos) return text;
    at += 8;
    for (size_t n = 0; n < lines && at < all.size(); ++n) {
        const size_t end = all.find("\r\n", at);
        const std::string line = all.substr(at, end - at);
        text += line.substr(0, 7) + "," + line.substr(7, 5) + "," + line.substr(12) + "\r\n";
        at = end + 2;
    }
    return text;
}

const char* Chars(const char8_t* utf8) {
    return reinterpret_cast<const char*>(utf8);
}

// A package of stored parts from `parts` (name, text) whose local headers start at
// `base`: the parts' bytes and their directory, each part's place counted from `base`.
std::pair<std::string, std::string> StoredPartsAt(const std::vector<StoredPart>& parts, uint64_t base) {
    auto le = [](std::string& out, uint64_t v, int bytes) {
        for (int i = 0; i < bytes; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
    };
    std::string zip, dir;
    for (const StoredPart& part : parts) {
        const uint64_t at = base + zip.size();
        const auto crc = static_cast<uint32_t>(
            crc32(0, reinterpret_cast<const Bytef*>(part.Text.data()), static_cast<uInt>(part.Text.size())));
        le(zip, 0x04034b50, 4), le(zip, 20, 2), le(zip, 0, 2), le(zip, 0, 2), le(zip, 0, 4), le(zip, crc, 4);
        le(zip, part.Text.size(), 4), le(zip, part.Text.size(), 4), le(zip, part.Name.size(), 2),
            le(zip, 0, 2);
        zip += part.Name + part.Text;
        le(dir, 0x02014b50, 4), le(dir, 20, 2), le(dir, 20, 2), le(dir, 0, 2), le(dir, 0, 2), le(dir, 0, 4);
        le(dir, crc, 4), le(dir, part.Text.size(), 4), le(dir, part.Text.size(), 4),
            le(dir, part.Name.size(), 2);
        le(dir, 0, 2), le(dir, 0, 2), le(dir, 0, 2), le(dir, 0, 2), le(dir, 0, 4), le(dir, at, 4);
        dir += part.Name;
    }
    return {zip, dir};
}

// A package whose zip64 end record names the directory of `shown`, while its plain end
// record names a second directory, of `hidden`, in the gap between the zip64 record (its
// recorded size stretched over the gap) and the locator.
std::string Zip64GapPackage(const std::vector<StoredPart>& shown, const std::vector<StoredPart>& hidden) {
    auto le = [](std::string& out, uint64_t v, int bytes) {
        for (int i = 0; i < bytes; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
    };
    auto [zip, dir] = StoredPartsAt(shown, 0);
    const uint64_t dirAt = zip.size();
    zip += dir;
    const uint64_t endAt = zip.size();
    auto [hiddenParts, hiddenDir] = StoredPartsAt(hidden, endAt + 56);
    const std::string gap = hiddenParts + hiddenDir;
    le(zip, 0x06064b50, 4), le(zip, 44 + gap.size(), 8), le(zip, 45, 2), le(zip, 45, 2), le(zip, 0, 4);
    le(zip, 0, 4), le(zip, shown.size(), 8), le(zip, shown.size(), 8), le(zip, dir.size(), 8),
        le(zip, dirAt, 8);
    zip += gap;
    le(zip, 0x07064b50, 4), le(zip, 0, 4), le(zip, endAt, 8), le(zip, 1, 4);
    le(zip, 0x06054b50, 4), le(zip, 0, 2), le(zip, 0, 2), le(zip, hidden.size(), 2),
        le(zip, hidden.size(), 2);
    le(zip, hiddenDir.size(), 4), le(zip, endAt + 56 + hiddenParts.size(), 4), le(zip, 0, 2);
    return zip;
}

// One sheet of a workbook built by MapWorkbook: its name, the target the workbook's
// relationship gives (relative to xl/), the part's name, and its sheetData.
struct MapSheet {
    MapSheet(std::string name, std::string target, std::string part, std::string data, std::string rels = "",
             std::string tail = "")
        : Name(std::move(name)), Target(std::move(target)), Part(std::move(part)), Data(std::move(data)),
          Rels(std::move(rels)), Tail(std::move(tail)) {}
    std::string Name, Target, Part, Data;
    std::string Rels; // the sheet's own relationships part, when not empty
    std::string Tail; // elements after sheetData
};

// A workbook package of `sheets`, with `strings` (si elements) as its shared strings,
// typed as `stringsType`, and the parts `extra`. `sheetsWrap` wraps the sheets element
// ("%" where it goes); `rels` are added to the workbook's relationships; only the first
// `listed` sheets are in the workbook's list of sheets.
std::vector<StoredPart> MapWorkbook(const std::vector<MapSheet>& sheets, const std::string& strings,
                                    const std::string& stringsType = "", const std::string& sheetsWrap = "%",
                                    const std::string& rels = "", const std::vector<StoredPart>& extra = {},
                                    size_t listed = SIZE_MAX) {
    const std::string decl = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";
    const std::string main = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
    const std::string rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
    const std::string pkg = "http://schemas.openxmlformats.org/package/2006/";
    const std::string ct = "application/vnd.openxmlformats-officedocument.spreadsheetml.";
    std::string types = decl + "<Types xmlns=\"" + pkg + "content-types\">" +
                        "<Default Extension=\"rels\" "
                        "ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>" +
                        "<Default Extension=\"xml\" ContentType=\"application/xml\"/>" +
                        "<Default Extension=\"vml\" "
                        "ContentType=\"application/vnd.openxmlformats-officedocument.vmlDrawing\"/>" +
                        "<Override PartName=\"/xl/workbook.xml\" ContentType=\"" + ct + "sheet.main+xml\"/>" +
                        "<Override PartName=\"/xl/sharedStrings.xml\" ContentType=\"" +
                        (stringsType.empty() ? ct + "sharedStrings+xml" : stringsType) + "\"/>";
    std::string list, links;
    for (size_t i = 0; i < sheets.size(); ++i) {
        const std::string id = "rId" + std::to_string(i + 1);
        types += "<Override PartName=\"/" + sheets[i].Part + "\" ContentType=\"" + ct + "worksheet+xml\"/>";
        if (i >= listed) continue;
        list += "<sheet name=\"" + sheets[i].Name + "\" sheetId=\"" + std::to_string(i + 1) + "\" r:id=\"" +
                id + "\"/>";
        links += "<Relationship Id=\"" + id + "\" Type=\"" + rel + "/worksheet\" Target=\"" +
                 sheets[i].Target + "\"/>";
    }
    types += "</Types>";
    std::string wrapped = sheetsWrap;
    for (size_t at = wrapped.find('%'); at != std::string::npos; at = wrapped.find('%'))
        wrapped.replace(at, 1, "<sheets>" + list + "</sheets>");
    std::vector<StoredPart> parts{
        {"[Content_Types].xml", types},
        {"_rels/.rels", decl + "<Relationships xmlns=\"" + pkg +
                            "relationships\"><Relationship Id=\"rId1\" Type=\"" + rel +
                            "/officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>"},
        {"xl/workbook.xml",
         decl + "<workbook xmlns=\"" + main + "\" xmlns:r=\"" + rel +
             "\" xmlns:mc=\"http://schemas.openxmlformats.org/markup-compatibility/2006\">" + wrapped +
             "</workbook>"},
        {"xl/_rels/workbook.xml.rels", decl + "<Relationships xmlns=\"" + pkg + "relationships\">" + links +
                                           rels + "<Relationship Id=\"rIdS\" Type=\"" + rel +
                                           "/sharedStrings\" Target=\"sharedStrings.xml\"/></Relationships>"},
        {"xl/sharedStrings.xml", decl + "<sst xmlns=\"" + main + "\">" + strings + "</sst>"},
    };
    for (const MapSheet& sheet : sheets) {
        parts.emplace_back(sheet.Part, decl + "<worksheet xmlns=\"" + main + "\" xmlns:r=\"" + rel +
                                           "\"><sheetData>" + sheet.Data + "</sheetData>" + sheet.Tail +
                                           "</worksheet>");
        if (!sheet.Rels.empty()) {
            const size_t slash = sheet.Part.rfind('/');
            parts.emplace_back(sheet.Part.substr(0, slash) + "/_rels" + sheet.Part.substr(slash) + ".rels",
                               decl + "<Relationships xmlns=\"" + pkg + "relationships\">" + sheet.Rels +
                                   "</Relationships>");
        }
    }
    parts.insert(parts.end(), extra.begin(), extra.end());
    return parts;
}

// A spreadsheet of the XML of 2003 in namespace `ns` with one sheet per text.
std::string Xml2003(const std::string& ns, const std::vector<std::string>& sheets) {
    std::string xml = "<?xml version=\"1.0\"?>\n<Workbook xmlns=\"" + ns + "\" xmlns:ss=\"" + ns + "\">";
    for (size_t i = 0; i < sheets.size(); ++i)
        xml += "<Worksheet ss:Name=\"S" + std::to_string(i + 1) +
               "\"><Table><Row><Cell><Data ss:Type=\"String\">" + sheets[i] +
               "</Data></Cell><Cell><Data ss:Type=\"Number\">5</Data></Cell></Row></Table></Worksheet>";
    return xml + "</Workbook>\n";
}

// A text in UTF-16, big-endian, with or without its byte-order mark.
std::string Utf16Be(const std::u8string& utf8, bool bom) {
    std::string out = Utf16Le(std::string(reinterpret_cast<const char*>(utf8.data()), utf8.size()));
    for (size_t i = 0; i + 1 < out.size(); i += 2) std::swap(out[i], out[i + 1]);
    return (bom ? "\xFE\xFF" : "") + out;
}

// The text of the part `name` of the package at `path`; empty where it has none.
std::string PartText(const std::string& path, const std::string& name) {
    ZipPackage package;
    if (!package.Open(path)) return "";
    for (size_t i = 0; i < package.Entries().size(); ++i) {
        if (package.Entries()[i].Name != name) continue;
        auto part = std::make_unique<ZipPart>(package, i);
        std::string text;
        char block[1 << 14];
        for (int n; (n = part->Read(block, sizeof block)) > 0;) text.append(block, static_cast<size_t>(n));
        return text;
    }
    return "";
}

// What a package's sheet part says of each of its cells beside the value: its cell
// format and its type, by (row, column); and the ranges its data tables fill.
class SheetFacts : public XmlHandler {
public:
    struct Cell {
        uint32_t Style = 0;
        std::string Type;
    };
    std::map<std::pair<int32_t, int32_t>, Cell> Cells;
    std::vector<std::array<int32_t, 4>> Tables; // first row, first column, last row, last column

    bool InTable(int32_t row, int32_t column) const {
        return std::any_of(Tables.begin(), Tables.end(), [&](const auto& t) {
            return row >= t[0] && row <= t[2] && column >= t[1] && column <= t[3];
        });
    }
    void Start(int depth, std::string_view name, std::string_view, const XmlAttributes& a) override {
        if (depth == 3 && name == "row") {
            const int32_t r = CellNumber(a.Value("r"));
            row_ = r > 0 ? r : row_ + 1;
            column_ = 0;
        } else if (depth == 4 && name == "c") {
            int32_t row = 0, column = 0;
            column_ = Address(a.Value("r"), row, column) ? column : column_ + 1;
            if (row > 0) row_ = row;
            Cells[{row_, column_}] = {static_cast<uint32_t>(std::max(CellNumber(a.Value("s")), 0)),
                                      std::string(a.Value("t"))};
        } else if (depth == 5 && name == "f" && a.Value("t") == "dataTable") {
            const std::string_view ref = a.Value("ref");
            const size_t colon = ref.find(':');
            std::array<int32_t, 4> t{};
            if (Address(ref.substr(0, colon), t[0], t[1])) {
                t[2] = t[0], t[3] = t[1];
                if (colon != std::string_view::npos) Address(ref.substr(colon + 1), t[2], t[3]);
                Tables.push_back(t);
            }
        }
    }

private:
    static bool Address(std::string_view text, int32_t& row, int32_t& column) {
        size_t at = 0;
        column = 0;
        while (at < text.size() && text[at] >= 'A' && text[at] <= 'Z')
            column = column * 26 + (text[at++] - 'A' + 1);
        row = CellNumber(text.substr(at));
        return column > 0 && row > 0;
    }
    int32_t row_ = 0, column_ = 0;
};

// The records of a CSV file the suite writes (or the program writes in its form): each
// field's text and whether it is quoted (a text).
struct CsvField {
    std::string Text;
    bool Quoted = false;
};
std::vector<std::vector<CsvField>> CsvRecords(const std::string& path) {
    std::vector<std::vector<CsvField>> records;
    SuiteCsvReader reader;
    if (!reader.Open(path)) return records;
    std::vector<std::string> fields;
    std::vector<char> quoted;
    while (reader.Next(fields, &quoted)) {
        auto& record = records.emplace_back();
        for (size_t i = 0; i < fields.size(); ++i) record.push_back({fields[i], quoted[i] != 0});
    }
    return records;
}

// A cell the program reads otherwise than the suite shows it.
struct CellDifference {
    uint32_t FormatId = 0;
    bool OwnCode = false; // the book gives the format's code (else the built-in one of its id)
    std::string Code, Type;
    bool InTable = false;
    CsvField Ours, Suites;
};

std::string Replaced(std::string text, const std::string& from, const std::string& to) {
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// The differences between the program's reading of a book that stores its results and the
// suite's reading of it that are known, each with its reason: (a) a format the suite shows
// otherwise than the spreadsheet, (b) a stored result the suite shows otherwise, (c) a
// text the suite does not decode. The program's reading follows the spreadsheet.
const struct KnownDifference {
    const char* Name;
    bool (*Matches)(const CellDifference&);
} KnownDifferences[] = {
    {"(a) the Japanese built-in date formats 31 and 55-58, which the suite shows through codes of its own",
     [](const CellDifference& d) {
         return !d.OwnCode && (d.FormatId == 31 || (d.FormatId >= 55 && d.FormatId <= 58));
     }},
    {"(a) the first year of an era, which the spreadsheet shows as 元年 and the suite as 1年",
     [](const CellDifference& d) {
         return d.Code.find('g') != std::string::npos &&
                Replaced(d.Ours.Text, Chars(u8"元年"), Chars(u8"1年")) == d.Suites.Text;
     }},
    {"(a) the numerals of [DBNum1-4], which the suite writes otherwise",
     [](const CellDifference& d) { return AsciiLower(d.Code).find("[dbnum") != std::string::npos; }},
    {"(b) a data table's stored results, which the suite leaves out",
     [](const CellDifference& d) { return d.InTable; }},
    {"(b) a formula's stored result (a text, a number, a truth value) where the suite lacks the function "
     "and shows #NAME? or Err:5xx; the program's reading through the suite keeps the stored result there",
     [](const CellDifference& d) {
         return d.Type != "e" && (d.Suites.Text == "#NAME?" ||
                                  (d.Suites.Text.size() == 7 && d.Suites.Text.starts_with("Err:5")));
     }},
    {"(c) an _xHHHH_ escape of a shared string, which the suite leaves undecoded",
     [](const CellDifference& d) {
         return d.Ours.Quoted == d.Suites.Quoted && DecodeXmlEscapes(d.Suites.Text) == d.Ours.Text;
     }},
};

// A field as a message shows it: quoted where it is a text, a long one cut with its size.
std::string FieldText(const CsvField& field) {
    std::string text = field.Text;
    if (text.size() > 120) {
        size_t cut = 120;
        while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
        text = text.substr(0, cut) + "... (" + std::to_string(field.Text.size()) + " bytes)";
    }
    return field.Quoted ? "\"" + text + "\"" : text;
}

// Each test meets the warmed suite with a long time limit (WarmSuite.cpp).
class OfficeSuiteTest : public StoreTest {
protected:
    // The sheet `ours` holds what the suite's `theirs` holds: the same rows, every cell
    // alike and quoted alike.
    static void ExpectSameSheet(const std::string& ours, const std::string& theirs) {
        SuiteCsvReader a, b;
        ASSERT_TRUE(a.Open(ours));
        ASSERT_TRUE(b.Open(theirs));
        std::vector<std::string> fa, fb;
        std::vector<char> qa, qb;
        for (int row = 1;; ++row) {
            SCOPED_TRACE(row);
            const bool more = a.Next(fa, &qa);
            ASSERT_EQ(more, b.Next(fb, &qb));
            if (!more) break;
            EXPECT_EQ(fa, fb);
            EXPECT_EQ(qa, qb);
        }
    }
    // A way of reading workbooks; Batch ones load the main view's data.
    struct WorkbookRead {
        const char* Name;
        bool Batch;
        std::function<void()> Run;
    };
    // The jobs of XLS to CSV and the batch open (MakeCSV 0 and 1) over `books`, which are
    // `names` in the user folder.
    std::vector<WorkbookRead> JobReads(const std::vector<std::string>& books,
                                       const std::vector<std::string>& names) {
        return {
            {"fast job", false, [=] { XlsToCsvJob(nullptr, XlsToCsvSettings{}, "").Run(books); }},
            {"range job", false,
             [=] {
                 XlsToCsvSettings s;
                 s.Job = 1;
                 XlsToCsvJob(nullptr, s, "").Run(books);
             }},
            {"batch open, read directly", true,
             [=, this] {
                 BatchOptions o;
                 o.MakeCSV = 0;
                 CXlsSub xls;
                 OpenFilesAsOne(S(), nullptr, o, (root_ / "user").string(), names, xls);
             }},
            {"batch open, through the CSV file", true,
             [=, this] {
                 CXlsSub xls;
                 OpenFilesAsOne(S(), nullptr, BatchOptions{}, (root_ / "user").string(), names, xls);
             }},
        };
    }

    // The program's own reading of the package `check` found sound (every sheet, from the
    // check's copy) shows each cell as the suite's export `suites` of the book shows it,
    // but where a known difference (KnownDifferences) allows; any other difference fails,
    // naming the sheet, the cell, the format's code and both texts.
    void ExpectOwnReadingAsTheSuite(const WorkbookCheck& check, const std::vector<std::string>& suites) {
        const std::filesystem::path folder = root_ / "own";
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        std::vector<size_t> which;
        for (size_t k = 0; k < check.Book.Sheets.size(); ++k)
            if (check.Book.Sheets[k].Kind == SheetKind::Worksheet) which.push_back(k);
        const OwnSheets own = ReadPackageSheets(check, which, folder.string(), "book");
        ASSERT_TRUE(own.Read) << own.Reason;
        ASSERT_EQ(own.Files.size(), which.size());
        StylesHandler styles;
        if (!check.Book.StylesPart.empty()) {
            XmlReader reader(styles);
            const std::string text = PartText(check.Copy, check.Book.StylesPart);
            reader.Feed(text.data(), text.size());
            EXPECT_TRUE(reader.Finish());
        }
        // The suite writes a file for every sheet, a chart sheet's empty.
        ASSERT_EQ(suites.size(), check.Book.Sheets.size()) << "the suite's sheets";
        for (size_t w = 0; w < which.size(); ++w) {
            const SheetInfo& sheet = check.Book.Sheets[which[w]];
            SheetFacts facts;
            {
                XmlReader reader(facts);
                const std::string text = PartText(check.Copy, sheet.Part);
                reader.Feed(text.data(), text.size());
                EXPECT_TRUE(reader.Finish()) << sheet.Part;
            }
            const auto ours = CsvRecords(own.Files[w]), theirs = CsvRecords(suites[which[w]]);
            int unknown = 0;
            for (size_t r = 0; r < std::max(ours.size(), theirs.size()); ++r) {
                const size_t width =
                    std::max(r < ours.size() ? ours[r].size() : 0, r < theirs.size() ? theirs[r].size() : 0);
                for (size_t c = 0; c < width; ++c) {
                    CellDifference d;
                    if (r < ours.size() && c < ours[r].size()) d.Ours = ours[r][c];
                    if (r < theirs.size() && c < theirs[r].size()) d.Suites = theirs[r][c];
                    if (d.Ours.Text == d.Suites.Text && d.Ours.Quoted == d.Suites.Quoted) continue;
                    const auto row = static_cast<int32_t>(r + 1), column = static_cast<int32_t>(c + 1);
                    uint32_t xf = 0;
                    if (const auto cell = facts.Cells.find({row, column}); cell != facts.Cells.end())
                        xf = cell->second.Style, d.Type = cell->second.Type;
                    if (xf >= styles.NumberFormats.size()) xf = 0;
                    d.FormatId = xf < styles.NumberFormats.size() ? styles.NumberFormats[xf] : 0;
                    const auto code = styles.FormatCodes.find(d.FormatId);
                    d.OwnCode = code != styles.FormatCodes.end();
                    d.Code = d.OwnCode ? code->second : std::string(BuiltInNumberFormat(d.FormatId));
                    d.InTable = facts.InTable(row, column);
                    const auto known = std::find_if(std::begin(KnownDifferences), std::end(KnownDifferences),
                                                    [&](const KnownDifference& k) { return k.Matches(d); });
                    if (known != std::end(KnownDifferences)) continue;
                    if (++unknown <= 20)
                        ADD_FAILURE()
                            << sheet.Name << "!" << CellAddress(column, row) << " format " << d.FormatId
                            << " \"" << d.Code << "\" (type \"" << d.Type << "\"): ours " << FieldText(d.Ours)
                            << ", the suite's " << FieldText(d.Suites);
                }
            }
            EXPECT_EQ(unknown, 0) << "cells of " << sheet.Name << " read otherwise than the suite shows them";
        }
    }

    // The suite reads the check's copy of each package of `books` as it reads the package
    // itself, wherever the program takes the package: the same sheets byte for byte, each
    // read with the recalculation the check asks for (one run of the suite for each
    // setting). A package the program reads itself is read so too, every sheet, and shown
    // as the suite shows the book (ExpectOwnReadingAsTheSuite): so every book of the
    // office tests and of their corpus is proved with the suite's one run. The sheets of
    // each copy, joined, by its book's path (of a package whose own reading the program
    // would refuse too).
    std::map<std::string, std::string> ExpectCopiesReadAsTheBooks(const std::vector<std::string>& books) {
        std::vector<WorkbookCheck> checks; // hold the copies
        std::vector<std::string> inputs, compared;
        std::vector<char> recalculate;
        for (const std::string& book : books) {
            WorkbookCheck check = CheckWorkbook(book);
            if (!check.Sound || check.Kind != FileKind::Zip) continue;
            inputs.insert(inputs.end(), {book, check.Copy});
            recalculate.insert(recalculate.end(), 2, check.Recalculate ? 1 : 0);
            compared.push_back(book);
            checks.push_back(std::move(check));
        }
        std::map<std::string, std::string> read;
        if (inputs.empty()) return read;
        OfficeSuite suite;
        EXPECT_EQ(suite.Convert(inputs, std::vector<std::string>(inputs.size(), office::ExcelPackageImport),
                                office::CsvAllSheets, recalculate),
                  OfficeSuite::Result::Done);
        for (size_t i = 0; i < compared.size() && 2 * i + 1 < suite.Outputs().size(); ++i) {
            SCOPED_TRACE("the copy of " + compared[i]);
            const auto &original = suite.Outputs()[2 * i], &copy = suite.Outputs()[2 * i + 1];
            EXPECT_FALSE(copy.empty());
            std::string& sheets = read[compared[i]];
            for (const std::string& sheet : copy) sheets += ReadAll(sheet);
            // An original the suite reads nothing of where the check found cells (a target
            // it does not resolve, a sheet's part it does not take) the program refuses as
            // the suite's failure; its copy names those parts so that the suite reads them.
            bool failed = original.empty();
            for (size_t k = 0; k < original.size() && k < checks[i].SheetCells.size(); ++k) {
                SuiteCsvShape shape;
                std::string error;
                failed = failed || (checks[i].SheetCells[k] > 0 &&
                                    MeasureSuiteCsv(original[k], shape, error) && !shape.HoldsText);
            }
            if (failed) continue;
            if (ReadsCellsItself(checks[i])) ExpectOwnReadingAsTheSuite(checks[i], original);
            EXPECT_EQ(copy.size(), original.size());
            for (size_t k = 0; k < std::min(copy.size(), original.size()); ++k)
                EXPECT_EQ(ReadAll(copy[k]), ReadAll(original[k])) << "sheet " << k + 1;
        }
        return read;
    }
};

TEST_F(OfficeSuiteTest, WorkbooksWrittenAndReadBack) {
    // One sheet per CSV file; texts that look like numbers but would not read back
    // the same stay text.
    const std::string sales = UserFile(Chars(u8"売上.csv"), J(u8"001,0120-12-3456,12,1.50,-3\r\n名前,x\r\n"));
    const std::string single = UserFile("a[1].csv", "only\r\n");
    const std::string gaps = UserFile("b.csv", "p,q\r\n\r\nr,s\r\n");
    CXlsSub xls;
    ASSERT_EQ(xls.WriteCsvFilesToWorkbook(2, 3, {sales, single, gaps}, UserPath("book.xls"), 1), 1);
    EXPECT_TRUE(Ui().Messages.empty()); // every cell as it was: nothing to tell
    const std::string book = UserPath("book.xlsx");
    ASSERT_TRUE(std::filesystem::exists(book));
    EXPECT_FALSE(std::filesystem::exists(UserPath("book.xls")));

    // The loaded data as a workbook.
    ASSERT_EQ(Open("data.csv", "007,abc\r\n2,3\r\n"), 1);
    MainStore() = &S();
    ASSERT_EQ(xls.ExportToExcel(xls::SaveData, UserPath("data.xls"), 1, nullptr, 1, nullptr), 1);

    // One file per sheet: the one-cell sheet is read as any other, the blank row ends a sheet.
    std::filesystem::create_directory(root_ / "out");
    const std::string out = (root_ / "out" / "book.csv").string();
    ASSERT_EQ(xls.ReadWorkbookToFiles(book, out, 1, xls::ToEnd, 1, xls::ToEnd, 1, xls::ToEnd, 1, 1, ","), 1);
    EXPECT_EQ(ReadAll((root_ / "out" / Chars(u8"book(売上).csv")).string()),
              J(u8"001,0120-12-3456,12,1.50,-3\r\n名前,x,,,\r\n"));
    EXPECT_EQ(ReadAll((root_ / "out" / "book(b).csv").string()), "p,q\r\n");
    std::vector<std::string> written;
    for (const auto& file : std::filesystem::directory_iterator(root_ / "out"))
        written.push_back(ReadAll(file.path().string()));
    EXPECT_EQ(written.size(), 3u);
    EXPECT_EQ(std::count(written.begin(), written.end(), "only\r\n"), 1);

    // Several workbooks in one run; one that is no workbook is reported and passed over.
    const std::string junk = UserFile("junk.xlsx", std::string("\0\1\2\3 not a workbook", 20));
    const std::string all = UserPath("all.csv");
    ASSERT_EQ(xls.ReadWorkbooksToOneFile(3, {UserPath("data.xlsx"), junk, book}, all, 1, 1, 1, xls::ToEnd, 1,
                                         2, 0, "\t"),
              1);
    EXPECT_TRUE(Shown(30092));
    EXPECT_EQ(ReadAll(all), J(u8"007\tabc\r\n2\t3\r\n001\t0120-12-3456\r\n名前\tx\r\n"));
    ExpectCopiesReadAsTheBooks({book, UserPath("data.xlsx")});
}

// Each kind of cell written by the bridge and read back through the suite: every
// character the workbook can carry comes back as it was; a cell that must change is cut
// or marked, and the save says how many and where the first is.
TEST_F(OfficeSuiteTest, CellsKeepWhatTheWorkbookCarriesAndTheSaveTellsWhatChanged) {
    std::string wide, wideRead, fullWide, fullWideRead;
    for (int i = 0; i < 40000; ++i) {
        wide += J(u8"あ");
        if (i < 32767) wideRead += Chars(u8"あ");
    }
    for (int i = 0; i < 32767; ++i) {
        fullWide += J(u8"漢");
        fullWideRead += Chars(u8"漢");
    }
    const struct {
        const char* Name;
        std::string Field; // CP932
        std::string Read;  // UTF-8, as the suite reads the cell
        bool Changed;
    } cases[] = {
        {"control characters",
         "a\x01"
         "b\x1F"
         "c\x0B"
         "d\x1B",
         "a\x01"
         "b\x1F"
         "c\x0B"
         "d\x1B",
         false},
        {"a control character alone", "\x02", "\x02", false},
        {"texts that read as escapes", "_x0041_ a_x005F_b _x0001_ _x00e9_",
         "_x0041_ a_x005F_b _x0001_ _x00e9_", false},
        {"32,767 two-byte characters", fullWide, fullWideRead, false},
        {"40,000 letters: cut to 32,767", std::string(40000, 'a'), std::string(32767, 'a'), true},
        {"40,000 two-byte characters: cut to 32,767", wide, wideRead, true},
        {"bytes that are no CP932 character",
         "a\x80"
         "b\xA0"
         "c\xFD\xFE\xFF",
         "a?b?c???", true},
        {"a lone lead byte", "ab\x82", "ab?", true},
        {"a NUL byte", std::string("a\0b", 3), "a?b", true},
    };
    std::string csv;
    for (const auto& c : cases) csv += "k," + c.Field + "\r\n";
    CXlsSub xls;
    ASSERT_EQ(xls.WriteCsvFilesToWorkbook(1, 1, {UserFile("cells.csv", csv)}, UserPath("cells.xls"), 0), 1);
    // Five cells changed, the first in record 5, field 2.
    EXPECT_TRUE(Shown(30426));
    const std::string told = LastMessage();
    EXPECT_NE(told.find(UserPath("cells.xlsx")), std::string::npos) << told;
    EXPECT_NE(told.find(Chars(
                  u8"32,767文字を超えるため切り詰めたセル 2個（最初は 5 レコード目の 2 フィールド目）")),
              std::string::npos)
        << told;
    EXPECT_NE(
        told.find(Chars(
            u8"文字として保存できないバイトを「?」にしたセル 3個（最初は 7 レコード目の 2 フィールド目）")),
        std::string::npos)
        << told;

    OfficeSuite suite;
    ASSERT_EQ(suite.Convert({UserPath("cells.xlsx")}, office::CsvFirstSheet), OfficeSuite::Result::Done);
    ASSERT_EQ(suite.Outputs()[0].size(), 1u);
    SuiteCsvReader reader;
    ASSERT_TRUE(reader.Open(suite.Outputs()[0][0]));
    std::vector<std::string> fields;
    for (const auto& c : cases) {
        ASSERT_TRUE(reader.Next(fields)) << c.Name;
        ASSERT_EQ(fields.size(), 2u) << c.Name;
        EXPECT_TRUE(fields[1] == c.Read)
            << c.Name << ": " << fields[1].size() << " bytes read, " << c.Read.size() << " expected";
    }
    ExpectCopiesReadAsTheBooks({UserPath("cells.xlsx")});
}

// The suite is ended once it holds more memory than its limit (a small one here, and a
// settings folder of the test's own, as the suite is killed in the middle): the workbook
// is reported as not read, with the reason, and the older output stays.
TEST_F(OfficeSuiteTest, SuitePastItsMemoryLimitIsEnded) {
    CXlsSub xls;
    // A book with a formula to compute: the suite reads it.
    UserFile("m.csv", "1,2\r\n");
    UserFile("m.xlsx",
             StoredPackage(Recalculated(SmallWorkbook("<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>", ""))));
    OfficeSuite::SetProfileFolder(UserPath("profile"));
    OfficeSuite::SetMemoryLimit(32 << 20);
    EXPECT_FALSE(xls.SaveWorkbookAsCsv(UserPath("m.xlsx"), UserPath("m.csv")));
    OfficeSuite::SetMemoryLimit(0);
    EXPECT_TRUE(Shown(30092));
    EXPECT_NE(LastMessage().find(Chars(u8"メモリーが上限（32 MB）を超えた")), std::string::npos)
        << LastMessage();
    EXPECT_EQ(ReadAll(UserPath("m.csv")), "1,2\r\n");
}

TEST_F(OfficeSuiteTest, FastJobOverSeveralWorkbooks) {
    CXlsSub xls;
    ASSERT_EQ(
        xls.WriteCsvFilesToWorkbook(1, 1, {UserFile("s1.csv", "1,x\r\n2,y\r\n")}, UserPath("a.b.xls"), 0), 1);
    ASSERT_EQ(
        xls.WriteCsvFilesToWorkbook(1, 1, {UserFile("s2.csv", J(u8"名前,001\r\n"))}, UserPath("c.xls"), 0),
        1);
    UserFile("a.b.csv", "untouched");
    XlsToCsvSettings s;
    s.FileType = 1;
    XlsToCsvJob job(nullptr, s, "");
    ASSERT_TRUE(job.Run({UserPath("a.b.xlsx"), UserPath("c.xlsx")}));
    EXPECT_EQ(ReadAll(UserPath("a.b.tsv")), "1\tx\r\n2\ty\r\n");
    EXPECT_EQ(ReadAll(UserPath("c.tsv")), J(u8"名前\t001\r\n"));
    EXPECT_EQ(ReadAll(UserPath("a.b.csv")), "untouched");
    ExpectCopiesReadAsTheBooks({UserPath("a.b.xlsx"), UserPath("c.xlsx")});
}

// A book that stores its results is read by the program itself, values the suite loses
// included: a data table's results, and a shared string's escape decoded as the
// spreadsheet decodes it.
TEST_F(OfficeSuiteTest, ABookThatStoresItsResultsReadsAsItStoresThem) {
    const std::string book = UserFile(
        "table.xlsx",
        StoredPackage(SmallWorkbook(
            "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c></row><row r=\"2\"><c r=\"A2\"><v>1</v></c><c "
            "r=\"B2\"><f t=\"dataTable\" ref=\"B2:B4\" dt2D=\"0\" dtr=\"0\" "
            "r1=\"A1\"/><v>10</v></c></row><row "
            "r=\"3\"><c r=\"A3\"><v>2</v></c><c r=\"B3\"><v>20</v></c></row><row r=\"4\"><c "
            "r=\"A4\"><v>3</v></c><c "
            "r=\"B4\"><v>30</v></c></row>",
            "<si><t>A_x0042_C</t></si>")));
    XlsToCsvJob job(nullptr, XlsToCsvSettings{}, "");
    ASSERT_TRUE(job.Run({book})) << LastMessage();
    EXPECT_EQ(ReadAll(UserPath("table.csv")), "ABC,\r\n1,10\r\n2,20\r\n3,30\r\n");
    ExpectCopiesReadAsTheBooks({book});
}

// A book the suite must compute (it asks for a recalculation) shows what the suite computed
// through the book's own formats, as the spreadsheet shows it: the first year of an era,
// a built-in id's date, the 大字, General, a fixed format; an array formula's cells the
// sheet does not have are put in their places.
TEST_F(OfficeSuiteTest, ABookTheSuiteComputesShowsThroughItsOwnFormats) {
    std::vector<StoredPart> parts = SmallWorkbook(
        "<row r=\"1\"><c r=\"A1\" s=\"2\"><v>43586</v></c><c r=\"B1\" s=\"2\"><f>A1</f><v>0</v></c>"
        "<c r=\"C1\" s=\"1\"><f>DATE(2024,1,15)</f><v>0</v></c><c r=\"D1\" s=\"3\"><f>100+23</f><v>0</v></c>"
        "<c r=\"E1\"><f>0.1+0.2</f><v>0</v></c><c r=\"F1\" s=\"4\"><f>1/3</f><v>0</v></c><c r=\"G1\" "
        "t=\"str\"><f>\"A\"&amp;\"B\"</f><v></v></c><c r=\"H1\"><f t=\"array\" "
        "ref=\"H1:H3\">ROW(H1:H3)*10</f><v>0</v></c></row>",
        "");
    parts[2].Text.insert(parts[2].Text.find("</workbook>"), "<calcPr fullCalcOnLoad=\"1\"/>");
    const std::string book =
        UserFile("computed.xlsx",
                 StoredPackage(WithStyles(
                     parts,
                     Chars(u8"<numFmt numFmtId=\"164\" formatCode=\"[$-ja-JP-x-gannen]ggge&quot;年&quot;"
                           u8"m&quot;月&quot;d&quot;日&quot;\"/><numFmt numFmtId=\"165\" "
                           u8"formatCode=\"[DBNum2][$-411]General\"/>"),
                     {0, 31, 164, 165, 2})));
    XlsToCsvJob job(nullptr, XlsToCsvSettings{}, "");
    ASSERT_TRUE(job.Run({book})) << LastMessage();
    EXPECT_EQ(ReadAll(UserPath("computed.csv")), J(u8"令和元年5月1日,令和元年5月1日,2024年1月15日,壱百弐拾参,"
                                                   u8"0.3,0.33,AB,10\r\n,,,,,,,20\r\n,,,,,,,30\r\n"));
}

// A CP932 text is given to the suite as it stands: every character of CP932 (the NEC and
// IBM extensions and the user-defined area too) reads in the suite as the program reads it,
// so the comparison passes and each comes back as the same character.
TEST_F(OfficeSuiteTest, EveryCp932CharacterReadsAsItStands) {
    std::string text;
    auto add = [&](std::string c) {
        std::string decoded;
        if (DecodeText(c, TextCode::Cp932, decoded)) text += "x" + c + "\r\n";
    };
    for (int b = 0x20; b < 0x7F; ++b)
        if (b != '"' && b != ',') add(std::string(1, static_cast<char>(b)));
    for (int b = 0xA1; b < 0xE0; ++b) add(std::string(1, static_cast<char>(b)));
    for (int lead = 0x81; lead <= 0xFC; ++lead)
        for (int trail = 0x40; trail <= 0xFC && (lead < 0xA0 || lead >= 0xE0); ++trail)
            add({static_cast<char>(lead), static_cast<char>(trail)});
    const WorkbookCheck check = CheckWorkbook(UserFile("all.xls", text));
    ASSERT_TRUE(check.Sound) << check.Reason;
    EXPECT_EQ(check.Charset, TextCode::Cp932);
    XlsToCsvJob job(nullptr, XlsToCsvSettings{}, "");
    ASSERT_TRUE(job.Run({UserPath("all.xls")})) << LastMessage();
    // The output's CP932 gives duplicated characters (NEC and IBM forms) one code each.
    std::string read, wrote;
    ASSERT_TRUE(DecodeText(text, TextCode::Cp932, wrote));
    ASSERT_TRUE(DecodeText(ReadAll(UserPath("all.csv")), TextCode::Cp932, read));
    EXPECT_TRUE(read == wrote);
}

// The program's own sheet of a text whose every cell it decides holds what the suite's
// sheet of that text holds: the same rows, each as wide, every cell alike and quoted
// alike (text, or a whole number shown as its value), over a table of texts.
TEST_F(OfficeSuiteTest, AnOwnTextSheetHoldsWhatTheSuiteWrites) {
    const struct {
        const char* Name;
        std::string Bytes;
    } cases[] = {
        {"members.xls",
         J(u8"00000001,佐藤　太郎,サトウ タロウ,東京都中央区一丁目1-2,sato01@mail.example.jp,一般,\r\n"
           u8"00000002,鈴木　花子,スズキ ハナコ,大阪府北区本町3-4コーポ青葉,,ゴールド,要確認\r\n")},
        {"widths.xls", J(u8"a@b,,\r\n\r\n,,,x@y,\r\n007\r\n,\r\n\r\n")},
        {"numbers.xls", J(u8"0,000,123456789012345,10\r\n")},
        {"tabs.xls", J(u8"名前\t備考,その他\t0012\n山田\t\t3\n")},
        {"utf8.xls", Chars(u8"名前,値\nｶﾅ,1\n")},
        {"signs.xls", J(u8"%,$x,#N/A,ー,abc@1,(注)\r\n")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const WorkbookCheck check = CheckWorkbook(UserFile(c.Name, c.Bytes));
        ASSERT_TRUE(check) << check.Reason;
        const std::string folder = UserPath(std::string(c.Name) + ".own");
        std::filesystem::create_directories(folder);
        const OwnSheets own = ReadOwnTextSheet(check, folder, "in00001");
        ASSERT_TRUE(own.Read);
        OfficeSuite suite;
        const std::string import =
            office::CsvImportFilter(check.Separator, office::SuiteCharset(check.Charset));
        ASSERT_EQ(suite.Convert({check.Copy}, office::CsvFirstSheet, import), OfficeSuite::Result::Done);
        ASSERT_EQ(suite.Outputs().at(0).size(), 1u);
        EXPECT_EQ(std::filesystem::path(own.Files[0]).filename(),
                  std::filesystem::path(suite.Outputs()[0][0]).filename());
        ExpectSameSheet(own.Files[0], suite.Outputs()[0][0]);
    }
}

// The sheet joined from the suite's reading of a text's part holds what the suite's sheet
// of the whole text holds: the same rows, each as wide, every cell alike and quoted alike,
// over a table of texts whose cells the suite reads itself (dates, times, decimals, signs,
// truth values, blanks at an end, long and full-width digits, currencies, percentages),
// some met more than once and given to it once: the suite reads a cell alike wherever it
// stands.
TEST_F(OfficeSuiteTest, ATextJoinedFromItsPartHoldsWhatTheSuiteWritesOfTheWhole) {
    const struct {
        const char* Name;
        std::string Bytes;
    } cases[] = {
        {"members.xls",
         J(u8"00000001,佐藤　太郎,サトウ タロウ,100-7289,東京都中央区一丁目1-2,091-3747-7170,"
           u8"sato01@mail.example.jp,1952/11/14,123456,一般,2023-07-16,\r\n"
           u8"00000002,鈴木　花子,スズキ ハナコ,855-0639,大阪府北区本町3-4,012-1349-6307,,1952/11/14,0,"
           u8"ゴールド,2023-07-16,要確認\r\n")},
        {"values.xls", J(u8"1.50,-3,+4,TRUE,false,1234567890123456,１２,'abc, 7 ,12:30,2024年1月5日,令和6年,"
                         u8"$5,1e3,(12),50%,-,　全角\r\n名前,1.50,TRUE\r\n")},
        {"wide.xls", J(u8"名前\r\n,,,,1.5\r\n\r\n")},
        {"tabs.xls", J(u8"名前\t1,5\t2024/1/5\n1,5\t\t名前\n")},
        {"utf8.xls", Chars(u8"値,0.5\nｶﾅ,-0.5\n")},
    };
    std::vector<WorkbookCheck> checks;
    std::vector<TextPart> parts;
    std::vector<std::string> wholes, wholeImports, partPaths, partImports;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        checks.push_back(CheckWorkbook(UserFile(c.Name, c.Bytes)));
        const WorkbookCheck& check = checks.back();
        ASSERT_TRUE(check) << check.Reason;
        const std::string folder = UserPath(std::string(c.Name) + ".own");
        std::filesystem::create_directories(folder);
        char stem[32];
        std::snprintf(stem, sizeof stem, "in%05zu", parts.size() + 1);
        parts.emplace_back();
        ASSERT_FALSE(ReadOwnTextSheet(check, folder, stem, {}, &parts.back()).Read);
        ASSERT_TRUE(parts.back());
        partPaths.push_back(parts.back().Path);
        partImports.push_back(TextPartImport(check.Separator));
        wholes.push_back(check.Copy);
        wholeImports.push_back(office::CsvImportFilter(check.Separator, office::SuiteCharset(check.Charset)));
    }
    OfficeSuite partSuite, wholeSuite;
    ASSERT_EQ(partSuite.Convert(partPaths, partImports, office::CsvFirstSheet), OfficeSuite::Result::Done);
    ASSERT_EQ(wholeSuite.Convert(wholes, wholeImports, office::CsvFirstSheet), OfficeSuite::Result::Done);
    for (size_t i = 0; i < parts.size(); ++i) {
        SCOPED_TRACE(cases[i].Name);
        ASSERT_EQ(partSuite.Outputs().at(i).size(), 1u);
        ASSERT_EQ(wholeSuite.Outputs().at(i).size(), 1u);
        const OwnSheets joined = JoinTextSheet(partSuite.Outputs()[i][0], checks[i], parts[i]);
        ASSERT_TRUE(joined.Read) << joined.Reason;
        EXPECT_EQ(std::filesystem::path(joined.Files[0]).filename(),
                  std::filesystem::path(wholeSuite.Outputs()[i][0]).filename());
        ExpectSameSheet(joined.Files[0], wholeSuite.Outputs()[i][0]);
    }
}

// Digit groups joined by '-' that the program takes as text (postal codes, telephone
// numbers: the last two groups past 31) are kept as text by the suite's import under each
// locale, those that read dates with '-' among them; of the groups it leaves to the suite,
// some are read as dates there, so the table reaches the edge.
TEST_F(OfficeSuiteTest, DigitGroupsTakenAsTextAreTextUnderEveryLocale) {
    const char* const groups[] = {"0",    "00", "1",   "01",  "09",   "12",   "13",   "31",   "32",   "0031",
                                  "0032", "99", "123", "999", "1999", "2020", "4567", "9999", "12345"};
    std::vector<std::string> cells;
    for (const char* a : groups)
        for (const char* b : groups) {
            cells.push_back(std::string(a) + "-" + b);
            for (const char* c : groups) cells.push_back(std::string(a) + "-" + b + "-" + c);
        }
    std::string text;
    for (size_t i = 0; i < cells.size(); ++i) text += cells[i] + (i % 1000 == 999 ? "\n" : ",");
    const WorkbookCheck check = CheckWorkbook(UserFile("groups.xls", text));
    ASSERT_TRUE(check) << check.Reason;
    const std::string import = office::CsvImportFilter(check.Separator, office::SuiteCharset(check.Charset));
    const ScopedEnv all("LC_ALL"), type("LC_CTYPE"), lang("LANG");
    all.Set("");
    type.Set("");
    // Japanese; Dutch and French, which read D-M-Y with '-'; English, M/D/Y.
    for (const char* locale : {"ja_JP.UTF-8", "nl_NL.UTF-8", "fr_FR.UTF-8", "en_US.UTF-8"}) {
        SCOPED_TRACE(locale);
        lang.Set(locale);
        OfficeSuite suite;
        ASSERT_EQ(suite.Convert({check.Copy}, office::CsvFirstSheet, import), OfficeSuite::Result::Done);
        ASSERT_EQ(suite.Outputs().at(0).size(), 1u);
        std::vector<std::string> read;
        std::istringstream lines(ReadAll(suite.Outputs()[0][0]));
        for (std::string line, cell; std::getline(lines, line);)
            for (std::istringstream fields(line); std::getline(fields, cell, ',');) read.push_back(cell);
        ASSERT_GE(read.size(), cells.size());
        size_t texts = 0, dates = 0;
        for (size_t i = 0; i < cells.size(); ++i) {
            const bool kept = read[i] == "\"" + cells[i] + "\"";
            if (DecideTextCell(cells[i]) == TextCell::Text) {
                ++texts;
                EXPECT_TRUE(kept) << cells[i] << " read as " << read[i];
            } else {
                dates += kept ? 0 : 1;
            }
        }
        EXPECT_GT(texts, 0u);
        EXPECT_GT(dates, 0u);
    }
}

// The fast job writes the sheet each book opens on, as the spreadsheet's save as CSV
// does, in each form (a package, the binary workbook, the XML of 2003): not a hidden first
// sheet's rows, nor the first of two shown sheets; a chart sheet it opens on refuses the
// book with 30092 naming it, and no file is written for it. The readers by sheet number
// number the sheets as the book does, hidden ones and chart sheets among them: a chart
// sheet among those read refuses the book naming it, one outside them is let be.
TEST_F(OfficeSuiteTest, TheFastJobWritesTheSheetTheBookOpensOn) {
    const std::string hidden = UserFile(
        "hidden.xlsx", StoredPackage(BookPackage(
                           {{"H", "worksheet", true, "HIDDEN"}, {"S", "worksheet", false, "SHOWN"}}, 1)));
    const std::string second = UserFile(
        "second.xlsx", StoredPackage(BookPackage(
                           {{"F", "worksheet", false, "FIRST"}, {"S", "worksheet", false, "SECOND"}}, 1)));
    const std::string chart =
        UserFile("chart.xlsx", StoredPackage(BookPackage({{Chars(u8"グラフ1"), "chartsheet", false, ""},
                                                          {"Data", "worksheet", false, "DATA"}})));
    // The binary workbooks the suite makes of the packages keep their hidden sheet and the
    // sheet they open on.
    std::vector<std::string> binaries;
    {
        OfficeSuite maker;
        ASSERT_EQ(maker.Convert({hidden, second}, "xls:MS Excel 97", office::ExcelPackageImport),
                  OfficeSuite::Result::Done);
        for (const char* name : {"hidden-b.xls", "second-b.xls"}) {
            const size_t i = binaries.size();
            ASSERT_EQ(maker.Outputs()[i].size(), 1u);
            binaries.push_back(UserFile(name, ReadAll(maker.Outputs()[i][0])));
            const WorkbookCheck check = CheckWorkbook(binaries.back());
            ASSERT_EQ(check.Kind, FileKind::Compound);
            ASSERT_EQ(check.Book.Sheets.size(), 2u);
            EXPECT_EQ(check.Book.Active, 1u);
            EXPECT_EQ(check.Book.Sheets[0].Hidden, i == 0);
        }
    }
    const std::string ns = "urn:schemas-microsoft-com:office:spreadsheet";
    const auto row = [](const std::string& text) {
        return "<Table><Row><Cell><Data ss:Type=\"String\">" + text +
               "</Data></Cell><Cell><Data ss:Type=\"Number\">1</Data></Cell></Row></Table>";
    };
    const std::string x2003 = UserFile(
        "hidden-x.xls", "<?xml version=\"1.0\"?><Workbook xmlns=\"" + ns + "\" xmlns:ss=\"" + ns +
                            "\" xmlns:x=\"urn:schemas-microsoft-com:office:excel\"><x:ExcelWorkbook>"
                            "<x:ActiveSheet>1</x:ActiveSheet></x:ExcelWorkbook><Worksheet ss:Name=\"H\">" +
                            row("HIDDEN") +
                            "<x:WorksheetOptions><x:Visible>SheetHidden</x:Visible></x:WorksheetOptions>"
                            "</Worksheet><Worksheet ss:Name=\"S\">" +
                            row("SHOWN") + "</Worksheet></Workbook>");
    const std::string older = UserFile("chart.csv", "old\r\n");
    const std::string charted = Chars(u8"シート「グラフ1」はグラフのシートです");
    const std::string refused = chart + "\n" + charted + "\n" + LoadStringById(30092);

    XlsToCsvJob job(nullptr, XlsToCsvSettings{}, "");
    ASSERT_TRUE(job.Run({hidden, second, chart, binaries[0], binaries[1], x2003})) << LastMessage();
    EXPECT_EQ(job.Books.NotRead, 1);
    const struct {
        const char* File;
        const char* Rows;
    } saved[] = {{"hidden.csv", "SHOWN,1\r\n"},    {"second.csv", "SECOND,1\r\n"},
                 {"chart.csv", "old\r\n"},         {"hidden-b.csv", "SHOWN,1\r\n"},
                 {"second-b.csv", "SECOND,1\r\n"}, {"hidden-x.csv", "SHOWN,1\r\n"}};
    for (const auto& c : saved) EXPECT_EQ(ReadAll(UserPath(c.File)), c.Rows) << c.File;
    EXPECT_EQ(LastMessage(), refused);

    // The readers by sheet number: matching's sheet 1, the range jobs' and the batch
    // open's ranges, the preview.
    const int all = xls::ToEnd;
    CXlsSub xls;
    Ui().Messages.clear();
    ASSERT_TRUE(xls.PrepareWorkbooks({chart, hidden}));
    EXPECT_EQ(xls.ReadWorkbookToFiles(chart, older, 1, 1, 1, all, 1, all, 1, 0, ","), 0);
    EXPECT_EQ(LastMessage(), refused);
    EXPECT_EQ(xls.ReadWorkbookToFiles(chart, older, 1, all, 1, all, 1, all, 1, 1, ","), 0);
    EXPECT_EQ(ReadAll(older), "old\r\n");
    EXPECT_FALSE(std::filesystem::exists(UserPath("chart(Data).csv")));
    EXPECT_EQ(xls.ReadWorkbookToFiles(chart, UserPath("data.csv"), 2, all, 1, all, 1, all, 1, 0, ","), 1);
    EXPECT_EQ(ReadAll(UserPath("data.csv")), "DATA,1\r\n");
    EXPECT_EQ(xls.ReadWorkbookToFiles(hidden, UserPath("first.csv"), 1, 1, 1, all, 1, all, 1, 0, ","), 1);
    EXPECT_EQ(ReadAll(UserPath("first.csv")), "HIDDEN,1\r\n");
    EXPECT_EQ(
        xls.ReadWorkbooksToOneFile(2, {chart, second}, UserPath("both.csv"), 1, all, 1, all, 1, all, 1, ","),
        1);
    EXPECT_EQ(ReadAll(UserPath("both.csv")), "FIRST,1\r\nSECOND,1\r\n");
    EXPECT_EQ(xls.WorkbooksPassedOver(), 1);
    std::vector<std::vector<std::string>> rows;
    int columns = -1;
    Ui().Messages.clear();
    EXPECT_EQ(xls.PreviewWorkbookInList(chart, rows, columns), 1);
    EXPECT_TRUE(rows.empty());
    EXPECT_EQ(LastMessage(), refused);
    ExpectCopiesReadAsTheBooks({hidden, second, chart});
}

// A workbook named in CP932 bytes whose second byte is 0x5C (ソ) is converted beside
// itself under its own bytes.
TEST_F(OfficeSuiteTest, WorkbookNamedInCp932Converted) {
    CXlsSub xls;
    ASSERT_EQ(xls.WriteCsvFilesToWorkbook(1, 1, {UserFile("s.csv", "1,x\r\n")}, UserPath("s.xls"), 0), 1);
    const std::string name = J(u8"ソフト");
    std::filesystem::rename(UserPath("s.xlsx"), UserPath(name + ".xlsx"));
    XlsToCsvSettings s;
    XlsToCsvJob job(nullptr, s, "");
    ASSERT_TRUE(job.Run({UserPath(name + ".xlsx")})) << LastMessage();
    EXPECT_EQ(ReadAll(UserPath(name + ".csv")), "1,x\r\n");
    ExpectCopiesReadAsTheBooks({UserPath(name + ".xlsx")});
}

// Formulas stored without their results, as the xlsx writer library stores them (0, with
// a recalculation asked for on load), read as the spreadsheet shows them.
TEST_F(OfficeSuiteTest, FormulasWithoutResultsReadAsTheSpreadsheetShowsThem) {
    const std::string book = UserPath("formulas.xlsx");
    lxw_workbook* workbook = workbook_new(book.c_str());
    lxw_worksheet* sheet = workbook_add_worksheet(workbook, nullptr);
    worksheet_write_number(sheet, 0, 0, 10, nullptr);
    worksheet_write_number(sheet, 0, 1, 20, nullptr);
    worksheet_write_number(sheet, 0, 2, 30, nullptr);
    worksheet_write_formula(sheet, 1, 0, "=SUM(A1:C1)", nullptr);
    worksheet_write_formula(sheet, 1, 1, "=A1*B1", nullptr);
    worksheet_write_formula(sheet, 1, 2, "=TEXT(C1,\"000\")", nullptr);
    ASSERT_EQ(workbook_close(workbook), LXW_NO_ERROR);
    XlsToCsvJob job(nullptr, XlsToCsvSettings{}, "");
    ASSERT_TRUE(job.Run({book})) << LastMessage();
    EXPECT_EQ(ReadAll(UserPath("formulas.csv")), "10,20,30\r\n60,200,030\r\n");
    ExpectCopiesReadAsTheBooks({book});
}

// Errors typed as values (no formulas) in a book the suite computes read as the book holds
// them, .xls and .xlsx alike: the suite keeps each as a formula of that error, which is no
// formula the suite could not compute.
TEST_F(OfficeSuiteTest, ErrorsTypedAsValuesReadInABookTheSuiteComputes) {
    auto boolErr = [](unsigned column, unsigned code) {
        return Record(0x0205, Le(1, 2) + Le(column, 2) + Le(15, 2) + Le(code, 1) + Le(1, 1));
    };
    std::string xfs;
    for (int i = 0; i < 16; ++i) xfs += XfRecord(0);
    // Another writer's book (no version in its start record), its =1+1 stored as 0.
    const std::string cells = FormulaRecord(0, 0, 15, NumberResult(0), PtgInt(1) + PtgInt(1) + "\x03") +
                              boolErr(0, 0x0F) + boolErr(1, 0x17) + boolErr(2, 0x1D) + boolErr(3, 0x07);
    const std::string xls = UserFile(
        "errors.xls", CompoundFile(BiffBook({{"S", 0, false, false, false, cells}}, 0, true, 1200, xfs, 0)));
    const std::string rows = "<row r=\"1\"><c r=\"A1\"><f>1+1</f></c></row><row r=\"2\"><c r=\"A2\" t=\"e\">"
                             "<v>#VALUE!</v></c><c r=\"B2\" t=\"e\"><v>#REF!</v></c><c r=\"C2\" t=\"e\">"
                             "<v>#NAME?</v></c><c r=\"D2\" t=\"e\"><v>#DIV/0!</v></c></row>";
    const std::string xlsx = UserFile("errors2.xlsx", StoredPackage(SmallWorkbook(rows, "")));
    XlsToCsvSettings s;
    s.Job = 1;
    s.MakeType = 1;
    s.FileType = 1;
    XlsToCsvJob job(nullptr, s, "");
    ASSERT_TRUE(job.Run({xls, xlsx})) << LastMessage();
    EXPECT_EQ(job.Books.NotRead, 0) << LastMessage();
    for (const char* out : {"errors.tsv", "errors2.tsv"})
        EXPECT_EQ(ReadAll(UserPath(out)), "2\t\t\t\r\n#VALUE!\t#REF!\t#NAME?\t#DIV/0!\r\n") << out;
}

// Books whose formulas store their results read as the spreadsheet that saved them shows
// them, on every path: the results shown as stored unless the book asks for a
// recalculation or lacks a result, a result in place of an error where the suite cannot
// compute the formula (another workbook's value, functions it lacks), and a book whose
// result cannot be shown so refused naming the cell and the function, the older output
// kept. One run takes books of both settings.
TEST_F(OfficeSuiteTest, StoredResultsReadAsTheSpreadsheetShowsThem) {
    const std::string main = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
    const std::string rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
    auto text = [](const std::string& at, const char8_t* t) {
        return "<c r=\"" + at + "\" t=\"inlineStr\"><is><t>" + Chars(t) + "</t></is></c>";
    };
    auto book = [&](const std::string& rows, const std::string& wrap = "%", const std::string& rels = "",
                    const std::vector<StoredPart>& extra = {}) {
        return StoredPackage(
            MapWorkbook({{"Sheet1", "worksheets/sheet1.xml", "xl/worksheets/sheet1.xml", rows}}, "", "", wrap,
                        rels, extra));
    };
    // A link to another workbook, its part and the values it keeps of it.
    const std::vector<StoredPart> link{
        {"xl/externalLinks/externalLink1.xml",
         "<externalLink xmlns=\"" + main + "\"><externalBook xmlns:r=\"" + rel +
             "\" r:id=\"rId1\"><sheetNames><sheetName val=\"Sheet1\"/></sheetNames><sheetDataSet>"
             "<sheetData sheetId=\"0\"><row r=\"1\"><cell r=\"A1\"><v>42</v></cell></row></sheetData>"
             "</sheetDataSet></externalBook></externalLink>"},
        {"xl/externalLinks/_rels/externalLink1.xml.rels",
         "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
         "<Relationship Id=\"rId1\" Type=\"" +
             rel + "/externalLinkPath\" Target=\"other.xlsx\" TargetMode=\"External\"/></Relationships>"}};
    const std::string modern = "<row r=\"1\">" + text("A1", u8"A1") + text("B1", u8"りんご") +
                               "<c r=\"C1\" t=\"str\"><f>_xlfn.XLOOKUP(\"B2\",A1:A2,B1:B2)</f><v>" +
                               Chars(u8"みかん") + "</v></c></row>" + "<row r=\"2\">" + text("A2", u8"B2") +
                               text("B2", u8"みかん") +
                               "<c r=\"C2\"><f>_xlfn.LET(_xlpm.x,2,_xlpm.x*3)</f><v>6</v></c></row>";
    // A legacy array formula over C1:C2, and a FILTER spilling into D1:D2.
    const std::string array =
        "<row r=\"1\">" + text("A1", u8"A1") + text("B1", u8"りんご") +
        "<c r=\"C1\" t=\"str\"><f t=\"array\" ref=\"C1:C2\">_xlfn.XLOOKUP(A1:A2,A1:A2,B1:B2)"
        "</f><v>" +
        Chars(u8"りんご") + "</v></c></row><row r=\"2\">" + text("A2", u8"B2") + text("B2", u8"みかん") +
        "<c r=\"C2\" t=\"str\"><v>" + Chars(u8"みかん") + "</v></c></row>";
    const std::string spill =
        "<row r=\"1\">" + text("A1", u8"A1") + "<c r=\"B1\"><v>1</v></c>" + text("C1", u8"x") +
        "<c r=\"D1\" t=\"str\" cm=\"1\"><f t=\"array\" ref=\"D1:D2\" "
        "aca=\"false\">_xlfn._xlws.FILTER(A1:A2,B1:B2&lt;9)</f><v>A1</v></c></row><row r=\"2\">" +
        text("A2", u8"B2") + "<c r=\"B2\"><v>5</v></c><c r=\"D2\" t=\"str\"><v>B2</v></c></row>";
    // Styles whose format 1 has a text section.
    const std::pair<std::string, StoredPart> styles{
        "<Relationship Id=\"rIdY\" Type=\"" + rel + "/styles\" Target=\"styles.xml\"/>",
        {"xl/styles.xml",
         "<styleSheet xmlns=\"" + main +
             "\"><numFmts count=\"1\"><numFmt numFmtId=\"164\" "
             "formatCode=\"General;General;General;&quot;&lt;&quot;@&quot;&gt;&quot;\"/></numFmts><cellXfs "
             "count=\"2\"><xf numFmtId=\"0\"/><xf numFmtId=\"164\" applyNumberFormat=\"1\"/></cellXfs>"
             "</styleSheet>"}};
    // XLOOKUP as the xlsx writer library writes it (0 stored, a recalculation asked for),
    // with COUNTIF and ISERROR reading it.
    std::string placeholders;
    {
        const std::string path = UserPath("made.xlsx");
        lxw_workbook* workbook = workbook_new(path.c_str());
        lxw_worksheet* sheet = workbook_add_worksheet(workbook, nullptr);
        worksheet_write_string(sheet, 0, 0, "A1", nullptr);
        worksheet_write_string(sheet, 0, 1, Chars(u8"みかん"), nullptr);
        worksheet_write_formula(sheet, 0, 2, "=_xlfn.XLOOKUP(\"A1\",A1:A1,B1:B1)", nullptr);
        worksheet_write_formula(sheet, 0, 3, Chars(u8"=COUNTIF(C1:C1,\"みかん\")"), nullptr);
        worksheet_write_formula(sheet, 0, 4, "=ISERROR(C1)", nullptr);
        EXPECT_EQ(workbook_close(workbook), LXW_NO_ERROR);
        placeholders = ReadAll(path);
    }
    struct Case {
        const char* File;
        std::string Bytes;
        const char8_t* Expected; // the CSV, or the refusal's reason
        bool Refused = false;
    };
    const std::vector<Case> cases{
        {"external.xlsx",
         book("<row r=\"1\">" + text("A1", u8"外部") +
                  "<c r=\"B1\"><f>[1]Sheet1!$A$1</f><v>42</v></c><c r=\"C1\"><f>B1*2</f><v>84</v></c></row>",
              "%<externalReferences><externalReference r:id=\"rIdE\"/></externalReferences>",
              "<Relationship Id=\"rIdE\" Type=\"" + rel +
                  "/externalLink\" Target=\"externalLinks/externalLink1.xml\"/>",
              link),
         u8"外部,42,84\r\n"},
        {"modern.xlsx", book(modern), u8"A1,りんご,みかん\r\nB2,みかん,6\r\n"},
        {"right.xlsx",
         book("<row r=\"1\"><c r=\"A1\"><v>10</v></c><c r=\"B1\"><f>A1*2</f><v>20</v></c>"
              "<c r=\"C1\" t=\"str\"><f>TEXT(A1,\"000\")</f><v>010</v></c></row>"),
         u8"10,20,010\r\n"},
        // Stored results the xlsx writer library leaves (0) with its request to recalculate.
        {"asks.xlsx",
         book("<row r=\"1\"><c r=\"A1\"><v>10</v></c><c r=\"B1\"><f>A1*2</f><v>0</v></c></row>",
              "%<calcPr calcId=\"124519\" fullCalcOnLoad=\"1\"/>"),
         u8"10,20\r\n"},
        {"bare.xlsx", book("<row r=\"1\"><c r=\"A1\"><v>10</v></c><c r=\"B1\"><f>A1*3</f></c></row>"),
         u8"10,30\r\n"},
        // The XML of 2003, which the suite always recalculates.
        {"x2003.xls",
         "<?xml version=\"1.0\"?>\n<Workbook xmlns=\"urn:schemas-microsoft-com:office:spreadsheet\" "
         "xmlns:ss=\"urn:schemas-microsoft-com:office:spreadsheet\"><Worksheet ss:Name=\"S1\"><Table><Row>"
         "<Cell><Data ss:Type=\"String\">A1</Data></Cell><Cell "
         "ss:Formula=\"=XLOOKUP(&quot;x&quot;,R1C1,R1C1)\">"
         "<Data ss:Type=\"String\">" +
             std::string(Chars(u8"みかん")) +
             "</Data></Cell><Cell ss:Formula=\"=LET(x,2,x*3)\"><Data "
             "ss:Type=\"Number\">6</Data></Cell><Cell ss:Formula=\"=RC[-1]*2\"><Data "
             "ss:Type=\"Number\">12</Data>"
             "</Cell><Cell ss:Formula=\"=1/0\"><Data "
             "ss:Type=\"Error\">#DIV/0!</Data></Cell><Cell ss:Formula=\"=COUNTIF(RC[-4],&quot;" +
             Chars(u8"みかん") +
             "&quot;)\"><Data ss:Type=\"Number\">1</Data></Cell></Row></Table></Worksheet>"
             "</Workbook>\n",
         u8"A1,みかん,6,12,#DIV/0!,1\r\n"},
        // A stored truth value, read by the program as the spreadsheet shows it.
        {"truth.xlsx",
         book(modern + "<row r=\"3\"><c r=\"C3\" "
                       "t=\"b\"><f>_xlfn.XLOOKUP(\"B2\",A1:A2,B1:B2)=\"x\"</f><v>0</v></c></row>"),
         u8"A1,りんご,みかん\r\nB2,みかん,6\r\n,,FALSE\r\n"},
        // The cells of an array formula's range and of a dynamic array's spill range hold
        // only their results.
        {"array.xlsx", book(array), u8"A1,りんご,りんご\r\nB2,みかん,みかん\r\n"},
        {"spill.xlsx", book(spill), u8"A1,1,x,A1\r\nB2,5,,B2\r\n"},
        {"spilltruth.xlsx",
         book("<row r=\"1\"><c r=\"A1\" t=\"b\" cm=\"1\"><f t=\"array\" "
              "ref=\"A1:A2\">_xlfn.SEQUENCE(2)&gt;1</f>"
              "<v>0</v></c></row><row r=\"2\"><c r=\"A2\" t=\"b\"><v>1</v></c></row>"),
         u8"FALSE\r\nTRUE\r\n"},
        // A formula without a stored result (as openpyxl writes it) the suite cannot compute.
        {"noresult.xlsx",
         book("<row r=\"1\">" + text("A1", u8"A1") +
              "<c r=\"B1\"><f>A1&amp;\"x\"</f></c><c "
              "r=\"C1\"><f>_xlfn.XLOOKUP(\"A1\",A1:A1,A1:A1)</f></c></row>"),
         u8"Sheet1!C1 の数式（XLOOKUP）をオフィススイートが計算できません", true},
        // A stored text under a format with a text section.
        {"section.xlsx",
         book("<row r=\"1\">" + text("A1", u8"A1") +
                  "<c r=\"B1\" t=\"str\" s=\"1\">"
                  "<f>_xlfn.XLOOKUP(\"A1\",A1:A1,A1:A1)</f><v>" +
                  Chars(u8"みかん") + "</v></c></row>",
              "%", styles.first, {styles.second}),
         u8"A1,<みかん>\r\n"},
        // Books asking for a full recalculation, their stored results the writers'
        // placeholders: xlsxwriter's XLOOKUP with the cells reading it, and another
        // workbook's value read through IFERROR.
        {"placeholders.xlsx", placeholders, u8"Sheet1!C1 の数式（XLOOKUP）をオフィススイートが計算できません",
         true},
        {"linked.xlsx",
         book("<row r=\"1\">" + text("A1", u8"外部") +
                  "<c r=\"B1\"><f>IFERROR([1]Sheet1!$A$2,0)</f><v>0</v></c></row>",
              "%<externalReferences><externalReference r:id=\"rIdE\"/></externalReferences>"
              "<calcPr fullCalcOnLoad=\"1\"/>",
              "<Relationship Id=\"rIdE\" Type=\"" + rel +
                  "/externalLink\" Target=\"externalLinks/externalLink1.xml\"/>",
              link),
         u8"Sheet1!B1 の数式（IFERROR）をオフィススイートが計算できません", true},
    };
    std::vector<std::string> books, names;
    for (const Case& c : cases) {
        names.push_back(c.File);
        books.push_back(UserPath(c.File));
    }
    auto older = [&](size_t i) { return UserPath(names[i].substr(0, names[i].find('.')) + ".csv"); };
    MainStore() = &S();
    // The fast job, the batch open through its CSV file, and matching's read (the range
    // job and the batch's direct read take the same reading step).
    std::vector<WorkbookRead> reads;
    for (WorkbookRead& read : JobReads(books, names))
        if (std::string_view(read.Name) == "fast job" ||
            std::string_view(read.Name) == "batch open, through the CSV file")
            reads.push_back(std::move(read));
    // Matching reads one book a run: a book shown and one refused.
    auto alone = [&](size_t i) {
        return names[i] == "modern.xlsx" || names[i] == "truth.xlsx" || names[i] == "spill.xlsx" ||
               names[i] == "placeholders.xlsx";
    };
    reads.push_back({"the read of matching", false, [&] {
                         for (size_t i = 0; i < books.size(); ++i) {
                             if (!alone(i)) continue;
                             CXlsSub xls;
                             xls.ReadWorkbookToFiles(books[i], older(i), 1, 1, 1, xls::ToEnd, 1, xls::ToEnd,
                                                     1, 0, ",");
                         }
                     }});
    for (const auto& read : reads) {
        SCOPED_TRACE(read.Name);
        const bool direct = std::string_view(read.Name) == "batch open, read directly";
        for (size_t i = 0; i < books.size(); ++i) {
            UserFile(names[i], cases[i].Bytes);
            UserFile(NameOf(older(i)), "old\r\n");
        }
        Ui().Messages.clear();
        if (read.Batch) {
            store_ = std::make_unique<WorkStore>();
            MainStore() = &S();
        }
        read.Run();
        std::string data;
        if (read.Batch)
            for (const std::string& line : Records()) data += line + "\r\n";
        std::string shown;
        for (const auto& m : Ui().Messages) shown += m.Text + "\n--\n";
        EXPECT_EQ(data.find("#NAME?"), std::string::npos) << data;
        const bool perBook = std::string_view(read.Name) == "the read of matching";
        for (size_t i = 0; i < books.size(); ++i) {
            SCOPED_TRACE(names[i]);
            if (perBook && !alone(i)) continue;
            const std::string csv = ReadAll(older(i));
            EXPECT_EQ(csv.find("#NAME?"), std::string::npos) << csv;
            const bool refused = shown.find(books[i] + "\n") != std::string::npos;
            if (cases[i].Refused) {
                EXPECT_TRUE(refused) << shown;
                EXPECT_NE(shown.find(Chars(cases[i].Expected)), std::string::npos) << shown;
                EXPECT_TRUE(Shown(30092));
                EXPECT_EQ(csv, "old\r\n");
                continue;
            }
            EXPECT_FALSE(refused) << shown;
            const std::string expected = J(cases[i].Expected);
            if (!direct) {
                EXPECT_EQ(csv, expected);
            }
            if (read.Batch) {
                EXPECT_NE(data.find(expected), std::string::npos) << data;
            }
        }
    }
    for (size_t i = 0; i < books.size(); ++i) UserFile(names[i], cases[i].Bytes);
    ExpectCopiesReadAsTheBooks(books);
}

// The suite reads the check's copy of every package of the tests' corpus as it reads the
// package itself, and the program's own reading of each it reads itself shows every cell
// as the suite does but for the known differences (the office tests compare their own
// books so at their ends). A book a
// spreadsheet saved, naming it in its document properties, shows the results it stores
// of the era and weekday formats, of a lookup the suite lacks and of a test of that
// lookup's cell; a book that asks to be recalculated computes another workbook's values
// from those it keeps of them.
TEST_F(OfficeSuiteTest, CopiesOfTheCorpusReadAsTheBooks) {
    std::vector<std::string> books;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(DRAVELTON_TESTS_DIR))
        if (entry.is_regular_file() && AsciiLower(entry.path().extension().string()) == ".xlsx")
            books.push_back(entry.path().string());
    std::sort(books.begin(), books.end());
    const auto read = ExpectCopiesReadAsTheBooks(books);
    EXPECT_GE(read.size(), 8u) << books.size() << " books";
    auto sheets = [&](const std::string& name) {
        for (const auto& [book, csv] : read)
            if (book.ends_with("/" + name)) return csv;
        return std::string("(not read)");
    };
    EXPECT_EQ(
        sheets("saved-era.xlsx"),
        Chars(u8"\"日付\",\"和暦\",\"曜日\",\"検索\",\"結果\",\"誤り\",,\"a\",\"りんご\"\n"
              u8"2024/1/15,\"令和6年1月15日\",\"月曜日\",\"みかん\",\"みかん\",FALSE,,\"b\",\"みかん\"\n"));
    EXPECT_EQ(sheets("linked-recalc.xlsx"), Chars(u8"41,42,42,83,\"外部\",FALSE,4\n"));
}

// The program's read of a book a spreadsheet saved shows what the book stores, and a book
// that asks to be recalculated is calculated as the users' spreadsheet calculates it: the
// era and weekday formats in their Japanese forms, another workbook's values (in the
// suite) from those the book keeps of them, never from the workbook its link names.
TEST_F(OfficeSuiteTest, BooksReadAsTheUsersSpreadsheetShowsThem) {
    const std::string rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
    std::filesystem::copy_file(std::string(DRAVELTON_TESTS_DIR) + "/fuzz/corpus/fuzz_workbook/saved-era.xlsx",
                               UserPath("saved.xlsx"));
    const std::string recalculated = "%<calcPr calcId=\"124519\" fullCalcOnLoad=\"1\"/>";
    UserFile("era.xlsx", StoredPackage(MapWorkbook(
                             {{"Sheet1", "worksheets/sheet1.xml", "xl/worksheets/sheet1.xml",
                               Chars(u8"<row r=\"1\"><c r=\"A1\"><v>45306</v></c>"
                                     u8"<c r=\"B1\" t=\"str\"><f>TEXT(A1,\"ggge年m月d日\")</f><v></v></c>"
                                     u8"<c r=\"C1\" t=\"str\"><f>TEXT(A1,\"aaaa\")</f><v></v></c></row>")}},
                             "", "", recalculated)));
    // A link to another workbook whose values differ from those the book keeps of it.
    const std::string other =
        UserFile("other.xlsx", StoredPackage(SmallWorkbook("<row r=\"1\"><c r=\"A1\"><v>1000</v></c></row>"
                                                           "<row r=\"2\"><c r=\"A2\"><v>2000</v></c></row>",
                                                           "")));
    const std::vector<StoredPart> link{
        {"xl/externalLinks/externalLink1.xml",
         "<externalLink xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><externalBook "
         "xmlns:r=\"" +
             rel +
             "\" r:id=\"rId1\"><sheetNames><sheetName val=\"Sheet1\"/></sheetNames><sheetDataSet>"
             "<sheetData sheetId=\"0\"><row r=\"1\"><cell r=\"A1\"><v>41</v></cell></row><row r=\"2\">"
             "<cell "
             "r=\"A2\"><v>42</v></cell></row></sheetData></sheetDataSet></externalBook></externalLink>"},
        {"xl/externalLinks/_rels/externalLink1.xml.rels",
         "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
         "<Relationship Id=\"rId1\" Type=\"" +
             rel + "/externalLinkPath\" Target=\"" + FileUrl(other) +
             "\" TargetMode=\"External\"/></Relationships>"}};
    UserFile("linked.xlsx",
             StoredPackage(MapWorkbook({{"Sheet1", "worksheets/sheet1.xml", "xl/worksheets/sheet1.xml",
                                         "<row r=\"1\"><c r=\"A1\"><f>[1]Sheet1!$A$1</f><v>0</v></c>"
                                         "<c r=\"B1\"><f>IFERROR([1]Sheet1!$A$2,0)</f><v>0</v></c>"
                                         "<c r=\"C1\"><f>COUNTIF(A1:B1,\"&gt;0\")</f><v>0</v></c></row>"}},
                                       "", "",
                                       "%<externalReferences><externalReference r:id=\"rIdE\"/>"
                                       "</externalReferences><calcPr fullCalcOnLoad=\"1\"/>",
                                       "<Relationship Id=\"rIdE\" Type=\"" + rel +
                                           "/externalLink\" Target=\"externalLinks/externalLink1.xml\"/>",
                                       link)));
    UserFile("linked.csv", "old\r\n");
    XlsToCsvJob job(nullptr, XlsToCsvSettings{}, "");
    job.Run({UserPath("saved.xlsx"), UserPath("era.xlsx"), UserPath("linked.xlsx")});
    EXPECT_EQ(ReadAll(UserPath("saved.csv")),
              J(u8"日付,和暦,曜日,検索,結果,誤り,,a,りんご\r\n"
                u8"2024/1/15,令和6年1月15日,月曜日,みかん,みかん,FALSE,,b,みかん\r\n"));
    EXPECT_EQ(ReadAll(UserPath("era.csv")), J(u8"45306,令和6年1月15日,月曜日\r\n"));
    // The suite computes the links' values from those the book keeps; the program still
    // refuses a recalculated book that reads another workbook, its results placeholders.
    EXPECT_EQ(ExpectCopiesReadAsTheBooks({UserPath("linked.xlsx")})[UserPath("linked.xlsx")], "41,42,2\n");
    EXPECT_EQ(ReadAll(UserPath("linked.csv")), "old\r\n");
    EXPECT_TRUE(Shown(30092));
    EXPECT_NE(
        LastMessage().find(Chars(u8"Sheet1!A1 の数式（[1]Sheet1!$A$1）をオフィススイートが計算できません")),
        std::string::npos)
        << LastMessage();
}

// Web pages read as a spreadsheet places their tables: each from column A, spans and
// nested tables taking their cells, a <br> a row down; the page's sheet is compared with
// the program's reading of it, and one that differs is refused with the older output kept.
TEST_F(OfficeSuiteTest, PagesReadAsASpreadsheetPlacesTheirTables) {
    const std::string data = Chars(u8"<table><tr><th>名前</th><th>数量</th><th>備考</th></tr>"
                                   u8"<tr><td>東京</td><td>10</td><td>ﾄｳｷｮｳ</td></tr></table>");
    const std::string page = "<html><head><meta charset=\"utf-8\"></head><body>";
    const struct {
        const char* File;
        std::string Page;
        const char8_t* Csv;           // empty: refused
        const char8_t* Reason = u8""; // the refusal's reason holds it
    } cases[] = {
        {"dated.xls", page + Chars(u8"<table><tr><td>作成日</td><td>2024/01/01</td></tr></table>") + data,
         u8"作成日,2024/01/01,\r\n名前,数量,備考\r\n東京,10,ﾄｳｷｮｳ\r\n"}, // rows padded to the sheet's width
        {"blanks.xls", page + "<table><tr><td></td><td></td></tr></table>" + data,
         u8",,\r\n名前,数量,備考\r\n東京,10,ﾄｳｷｮｳ\r\n"},
        {"spans.xls",
         page +
             Chars(
                 u8"<table><tr><th colspan=2>氏名</th><th rowspan=2>年齢</th></tr><tr><td>姓</td><td>名</td>"
                 u8"</tr><tr><td rowspan=2>佐藤</td><td>花子</td><td>25</td></tr><tr><td>次郎</td>"
                 u8"<td>1,234</td></tr></table>"),
         u8"氏名,,年齢\r\n姓,名,\r\n佐藤,花子,25\r\n,次郎,1234\r\n"},
        {"nested.xls",
         page +
             Chars(u8"<table><tr><td>外1</td><td><table><tr><td>内A</td><td>内B</td></tr><tr><td>内C</td>"
                   u8"<td>内D</td></tr></table></td><td>外3</td></tr><tr><td>外4</td><td>外5</td><td>外6</td>"
                   u8"</tr></table>"),
         u8"外1,内A,内B,外3\r\n,内C,内D,\r\n外4,外5,,外6\r\n"},
        {"breaks.xls",
         page +
             Chars(u8"<p>一覧</p><table><tr><td>東京</td><td>千代田区<br>丸の内</td><td>1,234,567</td></tr>"
                   u8"<tr><td>  大阪 </td><td>北区</td><td>12.5</td></tr></table>"),
         u8"一覧,,\r\n東京,千代田区,1234567\r\n,丸の内,\r\n大阪,北区,12.5\r\n"},
        {"formula.xls",
         page + Chars(u8"<table><tr><td>区分</td><td>金額</td></tr><tr><td>=合計</td><td>100</td>"
                      u8"</tr></table>"),
         u8"", u8"2行目の1項目めが違います（ページは「=合計」"},
    };
    std::vector<std::string> books;
    for (const auto& c : cases) {
        books.push_back(UserFile(c.File, c.Page));
        const std::string name = c.File;
        UserFile(name.substr(0, name.size() - 4) + ".csv", "old\r\n");
    }
    XlsToCsvJob(nullptr, XlsToCsvSettings{}, "").Run(books);
    for (size_t i = 0; i < books.size(); ++i) {
        SCOPED_TRACE(cases[i].File);
        const std::string csv = ReadAll(books[i].substr(0, books[i].size() - 4) + ".csv");
        if (*cases[i].Csv) {
            EXPECT_EQ(csv, J(cases[i].Csv));
            continue;
        }
        EXPECT_EQ(csv, "old\r\n");
        const bool told = std::any_of(Ui().Messages.begin(), Ui().Messages.end(), [&](const auto& m) {
            return m.Text.starts_with(books[i] + "\n") &&
                   m.Text.find(Chars(cases[i].Reason)) != std::string::npos;
        });
        EXPECT_TRUE(told) << LastMessage();
    }
}

// A workbook of several sheets saved as a single-file page reads as its sheets, in their
// order and under their names, each as the program reads a page (two no-break spaces two
// spaces, the footer below the body): every sheet where all are read, the first where
// one is. One whose frameset names no sheet is refused with the older output kept, never
// read as the frameset's own text.
TEST_F(OfficeSuiteTest, AWorkbookSavedAsASingleFilePageReadsAsItsSheets) {
    const std::vector<PageSheet> sheets = {
        {Chars(u8"売上"), Chars(u8"<table><tfoot><tr><td>合計</td><td>15</td></tr></tfoot><tr><td>品名</td>"
                                u8"<td>数量</td></tr><tr><td>りんご&nbsp;&nbsp;青森</td><td>10</td></tr><tr>"
                                u8"<td>みかん</td><td>5</td></tr></table>")},
        {Chars(u8"在庫"), J(u8"<table><tr><td>倉庫</td><td>12</td></tr></table>")},
        {"Sheet3", "<table><tr><td>x</td><td>y</td></tr></table>"}};
    const std::string first = J(u8"品名,数量\r\nりんご  青森,10\r\nみかん,5\r\n合計,15\r\n");
    const std::string book = UserFile("book.xls", FramesetBook(sheets, true, true, 1, {1}));
    const std::string strip = UserFile("strip.xls", FramesetBook(sheets, false, true));
    const std::string bare = UserFile("bare.xls", FramesetBook(sheets, false, false));
    std::filesystem::create_directory(root_ / "out");
    CXlsSub xls;
    for (const std::string& path : {book, strip}) {
        SCOPED_TRACE(path);
        std::filesystem::remove_all(root_ / "out");
        std::filesystem::create_directory(root_ / "out");
        const std::string out = (root_ / "out" / "b.csv").string();
        ASSERT_EQ(xls.ReadWorkbookToFiles(path, out, 1, xls::ToEnd, 1, xls::ToEnd, 1, xls::ToEnd, 0, 1, ","),
                  1)
            << LastMessage();
        EXPECT_EQ(ReadAll((root_ / "out" / Chars(u8"b(売上).csv")).string()), first);
        EXPECT_EQ(ReadAll((root_ / "out" / Chars(u8"b(在庫).csv")).string()), J(u8"倉庫,12\r\n"));
        EXPECT_EQ(ReadAll((root_ / "out" / "b(Sheet3).csv").string()), "x,y\r\n");
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(root_ / "out"), {}), 3);
        if (path == strip) continue;
        ASSERT_EQ(xls.ReadWorkbookToFiles(path, out, 1, xls::ToEnd, 1, xls::ToEnd, 1, xls::ToEnd, 0, 0, ","),
                  1);
        EXPECT_EQ(ReadAll(out), first + J(u8"倉庫,12\r\n") + "x,y\r\n");
    }
    // The first sheet alone: the fast job, the preview.
    UserFile("book.csv", "old\r\n");
    XlsToCsvJob(nullptr, XlsToCsvSettings{}, "").Run({book});
    EXPECT_EQ(ReadAll(UserPath("book.csv")), first);
    std::vector<std::vector<std::string>> rows;
    int columns = 0;
    xls.PreviewWorkbookInList(book, rows, columns);
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[3][0], J(u8"合計"));
    // A frameset that names no sheet.
    Ui().Messages.clear();
    UserFile("bare.csv", "old\r\n");
    EXPECT_EQ(xls.ReadWorkbookToFiles(bare, UserPath("bare.csv"), 1, xls::ToEnd, 1, xls::ToEnd, 1, xls::ToEnd,
                                      0, 0, ","),
              0);
    XlsToCsvJob(nullptr, XlsToCsvSettings{}, "").Run({bare});
    EXPECT_EQ(ReadAll(UserPath("bare.csv")), "old\r\n");
    int told = 0;
    for (const auto& m : Ui().Messages) {
        if (!m.Text.starts_with(bare + "\n")) continue;
        ++told;
        EXPECT_NE(m.Text.find(Chars(u8"フレームのページに、シートの一覧がありません")), std::string::npos)
            << m.Text;
        EXPECT_TRUE(m.Text.ends_with(LoadStringById(30092))) << m.Text;
    }
    EXPECT_EQ(told, 2);
}

TEST_F(OfficeSuiteTest, ListShownAndSavedAsCsv) {
    ExportList list;
    list.Rows = {{"1", "x,y"}, {"2", "q\"r"}, {"3", "0001"}};
    // Columns beyond Z are exported too.
    for (auto& row : list.Rows) row.resize(30, "");
    list.Rows[0][29] = "far";
    const std::vector<std::string> titles{"No", "Text"};
    CXlsSub xls;
    ASSERT_EQ(xls.ExportToExcel(xls::ShowListQuoted, "", 1, &list, 30, &titles), 1);
    ASSERT_EQ(Ui().OpenedWithDesktop.size(), 1u);
    EXPECT_EQ(Ui().OpenedWithDesktop[0], xls.ShownWorkbook());
    const std::string csv = UserPath("list.csv");
    ASSERT_TRUE(xls.SaveWorkbookAsCsv(xls.ShownWorkbook(), csv));
    const std::string gap(28, ',');
    EXPECT_EQ(ReadAll(csv), "No,Text" + gap + "\r\n1,\"x,y\"" + std::string(27, ',') +
                                ",far\r\n2,\"q\"\"r\"" + gap + "\r\n3,0001" + gap + "\r\n");
    ExpectCopiesReadAsTheBooks({xls.ShownWorkbook()});
}

TEST_F(OfficeSuiteTest, DocumentMadeAndConverted) {
    const std::string text = J(u8"一行目 【語】 です\r\n二行目");
    const std::string doc = UserPath("made.doc");
    CDocSub word;
    ASSERT_EQ(word.SaveTextAsWordFile(doc, text, 1, 0x00FFFF, J(u8"語")), 1);
    ASSERT_TRUE(std::filesystem::exists(doc));

    ASSERT_EQ(word.ConvertWordDocument(doc, UserPath("made.txt"), UserPath("made.pdf")), 1);
    EXPECT_EQ(ReadAll(UserPath("made.txt")), J(u8"一行目 【語】 です\r\n二行目\r\n"));
    EXPECT_EQ(ReadAll(UserPath("made.pdf")).substr(0, 5), "%PDF-");
}

// A workbook whose parts may pass 4 GiB is packed with the zip64 extensions (the size
// from which it is made small here): proved by the writer, and read back by the suite.
TEST_F(OfficeSuiteTest, Zip64WorkbookIsProvedAndReadBack) {
    xls::SetZip64From(1);
    CXlsSub xls;
    const int written =
        xls.WriteCsvFilesToWorkbook(1, 1, {UserFile("z.csv", "1,x\r\n2,y\r\n")}, UserPath("z.xls"), 0);
    xls::SetZip64From(0);
    ASSERT_EQ(written, 1);
    // Each part's local header asks for the zip version of the zip64 extensions (4.5).
    EXPECT_EQ(ReadAll(UserPath("z.xlsx")).substr(0, 6), std::string("PK\x03\x04\x2d\x00", 6));
    ASSERT_EQ(xls.ReadWorkbookToFiles(UserPath("z.xlsx"), UserPath("z.csv"), 1, xls::ToEnd, 1, xls::ToEnd, 1,
                                      xls::ToEnd, 1, 0, ","),
              1);
    EXPECT_EQ(ReadAll(UserPath("z.csv")), "1,x\r\n2,y\r\n");
    // A workbook under the size keeps the plain form (zip version 2.0).
    ASSERT_EQ(xls.WriteCsvFilesToWorkbook(1, 1, {UserPath("z.csv")}, UserPath("p.xls"), 0), 1);
    EXPECT_EQ(ReadAll(UserPath("p.xlsx")).substr(0, 6), std::string("PK\x03\x04\x14\x00", 6));
    ExpectCopiesReadAsTheBooks({UserPath("z.xlsx"), UserPath("p.xlsx")});
}

// Each kind of file read through the import its bytes call for, on all six ways of
// reading: the binary workbook through the suite's own import (a broken one refused with
// the suite's word, never read as text), a Japanese text in its character set and with
// its separator, a web page's table, the XML of 2003, packages whose sheets the suite
// resolves as the check does, and packages or XML that do not read as they record
// themselves, declare a DTD (an entity bomb, an entity naming a local file) or nest past
// any sheet's. Each is read right with its cells, or refused with 30092 and its reason
// while the older output stays; no text of a hidden sheet, of a file an entity names or
// of a file put in the workbook's place after its check reaches any output. The jobs
// meet the whole table in a run of the suite for each import.
TEST_F(OfficeSuiteTest, EachKindIsReadThroughItsImportOnEveryPath) {
    const std::string ns = "urn:schemas-microsoft-com:office:spreadsheet";
    const std::string rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
    const std::string head = Chars(u8"名前,数量\r\nabc,5\r\n");
    // A binary workbook the suite makes of the text.
    std::string binary;
    {
        OfficeSuite maker;
        ASSERT_EQ(maker.Convert({UserFile("made.csv", head)}, "xls:MS Excel 97",
                                office::CsvImportFilter(',', office::CharsetUtf8)),
                  OfficeSuite::Result::Done);
        ASSERT_EQ(maker.Outputs()[0].size(), 1u);
        binary = ReadAll(maker.Outputs()[0][0]);
        ASSERT_EQ(binary.substr(0, 4), "\xD0\xCF\x11\xE0");
    }
    std::string junk = binary.substr(0, 8);
    for (int i = 0; i < 300; ++i) junk += "\x11\x81}GARBAGE";
    // The compound file whole, its workbook stream's first sector (the stream's first
    // record, BOF, starts it) overwritten.
    std::string stream = binary;
    const size_t bof = stream.find(std::string("\x09\x08\x10\x00\x00\x06", 6));
    ASSERT_NE(bof, std::string::npos);
    for (size_t i = bof - bof % 512; i < bof - bof % 512 + 512; ++i) stream[i] = "GARBAGE!"[i % 8];
    // Packages refused by their parts: a checksum, a byte changed after it, an entity
    // bomb, an entity naming a local file, nesting past any sheet's.
    const std::string secret = UserFile("secret.txt", "SECRET-LINE");
    std::string bomb = "<!DOCTYPE r [<!ENTITY e0 \"laugh\">";
    for (int i = 1; i <= 8; ++i) {
        bomb += "<!ENTITY e" + std::to_string(i) + " \"";
        for (int k = 0; k < 10; ++k) bomb += "&e" + std::to_string(i - 1) + ";";
        bomb += "\">";
    }
    bomb += "]>";
    const std::string external = "<!DOCTYPE r [<!ENTITY x SYSTEM \"file://" + secret + "\">]>";
    auto inlineCell = [](const std::string& inside) {
        return "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is>" + inside + "</is></c></row>";
    };
    const std::string rows = "<row r=\"1\"><c r=\"A1\"><v>1</v></c><c r=\"B1\" t=\"s\"><v>0</v></c></row>"
                             "<row r=\"2\"><c r=\"A2\"><v>2</v></c></row>";
    const std::vector<StoredPart> sound = SmallWorkbook(rows, "<si><t>abc</t></si>");
    std::string deep;
    for (int i = 0; i < 1'000'000; ++i) deep += "<r>";
    deep += "<t>x</t>";
    for (int i = 0; i < 1'000'000; ++i) deep += "</r>";
    const size_t sheetPart = 4;
    std::vector<StoredPart> crc = sound, changed = sound;
    crc[sheetPart].CrcXor = 1;
    changed[sheetPart].Stored = changed[sheetPart].Text;
    changed[sheetPart].Stored[changed[sheetPart].Stored.find("<v>2</v>") + 3] = '9';
    std::vector<StoredPart> dat = SheetRenamed(sound, "xl/worksheets/sheet1.dat", WorksheetType);
    dat[4].Text = std::string(80, ' ') + external + dat[4].Text.substr(dat[4].Text.find("<worksheet"));
    const std::string doctype =
        "<!DOCTYPE Workbook SYSTEM \"file://" + secret + "\">\n<Workbook>&x;5</Workbook>";

    const std::string cell = "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\"><v>5</v></c></row>";
    const std::string strings = "<si><t>abc</t></si><si><t></t></si>";
    // Sheets of empty strings only: a formula's result "" and a shared string "".
    const std::string blanks = "<row r=\"1\"><c r=\"A1\" t=\"str\"><f>\"\"</f><v></v></c>"
                               "<c r=\"B1\" t=\"s\"><v>1</v></c></row>";
    const std::vector<StoredPart> vml{
        {"xl/drawings/vmlDrawing1.vml",
         "<xml xmlns:v=\"urn:schemas-microsoft-com:vml\"><v:shape id=\"a\" id=\"b\"><br></v:shape></xml>"}};
    const std::string vmlRels =
        "<Relationship Id=\"rIdV\" Type=\"" + rel + "/vmlDrawing\" Target=\"../drawings/vmlDrawing1.vml\"/>";
    const std::string wrong = "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>WRONG</t></is></c></row>";
    std::vector<StoredPart> hidden =
        MapWorkbook({{"Sheet1", "worksheets/sheet1.xml", "xl/worksheets/sheet1.xml",
                      "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>HIDDEN</t></is></c></row>"}},
                    "");
    hidden.back().Text.insert(hidden.back().Text.find("<worksheet"),
                              "<!DOCTYPE worksheet [<!ENTITY h \"HIDDEN\">]>");
    const std::string canary = StoredPackage(
        MapWorkbook({{"Sheet1", "worksheets/sheet1.xml", "xl/worksheets/sheet1.xml",
                      "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>CANARY</t></is></c></row>"}},
                    ""));
    const std::vector<MapSheet> one{{"Sheet1", "worksheets/sheet1.xml", "xl/worksheets/sheet1.xml", cell}};
    // Parts whose roots are of another namespace.
    const std::string bogusSheet = "<worksheet xmlns=\"urn:bogus\"><sheetData><row r=\"1\"><c r=\"A1\" "
                                   "t=\"inlineStr\"><is><t>WRONG</t></is></c></row></sheetData></worksheet>";
    auto withBogus = [&](size_t part, const std::string& root) {
        auto parts = MapWorkbook(one, strings);
        std::string& text = parts[part].Text;
        const size_t at = text.find(root) + root.size();
        text.replace(at, text.find('"', at) - at, "urn:bogus");
        return parts;
    };
    std::string openpyxlRows =
        Chars(u8"<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\" t=\"s\"><v>1</v></c>"
              u8"<c r=\"C1\" t=\"s\"><v>2</v></c><c r=\"D1\" t=\"s\"><v>3</v></c></row>");
    for (int r = 2; r <= 5; ++r) {
        const std::string n = std::to_string(r);
        openpyxlRows += "<row r=\"" + n + "\"><c r=\"A" + n + "\" t=\"s\"><v>4</v></c><c r=\"B" + n +
                        "\"><v>" + n + "</v></c><c r=\"C" + n + "\"><v>100</v></c><c r=\"D" + n + "\">" +
                        Chars(u8"<f>[@数量]*[@単価]</f>") + "<v></v></c></row>";
    }
    const std::string table =
        Chars(u8"<table xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" id=\"1\" "
              u8"name=\"Table1\" displayName=\"Table1\" ref=\"A1:D5\"><autoFilter ref=\"A1:D5\"/>"
              u8"<tableColumns count=\"4\"><tableColumn id=\"1\" name=\"品名\"/><tableColumn id=\"2\" "
              u8"name=\"数量\"/><tableColumn id=\"3\" name=\"単価\"/><tableColumn id=\"4\" name=\"金額\"/>"
              u8"</tableColumns><tableStyleInfo name=\"TableStyleMedium9\" showRowStripes=\"1\"/></table>");

    // Binary workbooks of formulas the suite computes otherwise than the spreadsheet (each
    // of General, the cell format 16 a date's): TEXT of an era's and of kanji numerals'
    // codes, and a function it lacks.
    std::string formats;
    for (int i = 0; i < 16; ++i) formats += XfRecord(0);
    formats += XfRecord(14);
    auto binaryBook = [&](const std::string& cells, unsigned history = 0xC1) {
        return CompoundFile(
            BiffBook({{"Sheet1", 0, false, false, false, cells}}, 0, true, 1200, formats, history));
    };
    const std::string textBinary = binaryBook(
        NumberRecord(0, 0, 5) +
        FormulaRecord(0, 1, 15, TextResult(),
                      PtgRef(1, 0) + PtgStr(Chars(u8"[$-ja-JP-x-gannen]ggge\"年\"m\"月\"d\"日\"")) +
                          PtgFunc(48)) +
        StringRecord(Chars(u8"令和元年5月1日")) +
        FormulaRecord(0, 2, 15, TextResult(), PtgInt(123) + PtgStr("[DBNum1]General") + PtgFunc(48)) +
        StringRecord(Chars(u8"百二十三")) + NumberRecord(1, 0, 43586));
    // The same of BIFF 5 (its stream "Book", its texts in CP932).
    std::string formats5;
    for (int i = 0; i < 16; ++i) formats5 += biff5::XfRecord(0);
    formats5 += biff5::XfRecord(14);
    const std::string textBinary5 = CompoundFile(
        BiffBook({{"Sheet1", 0, false, false, false,
                   NumberRecord(0, 0, 5) +
                       FormulaRecord(0, 1, 15, TextResult(),
                                     biff5::PtgRef(1, 0) +
                                         biff5::PtgStr(J(u8"[$-ja-JP-x-gannen]ggge\"年\"m\"月\"d\"日\"")) +
                                         PtgFunc(48)) +
                       biff5::StringRecord(J(u8"令和元年5月1日")) +
                       FormulaRecord(0, 2, 15, TextResult(),
                                     PtgInt(123) + biff5::PtgStr("[DBNum1]General") + PtgFunc(48)) +
                       biff5::StringRecord(J(u8"百二十三")) + NumberRecord(1, 0, 43586)}},
                 0, false, 932, formats5),
        "Book");
    const std::string lacks = NumberRecord(0, 0, 5) +
                              FormulaRecord(0, 1, 15, TextResult(), PtgRef(0, 0) + PtgFunc(360)) +
                              StringRecord("abc");
    const std::string lacksBinary = binaryBook(lacks), lacksOtherBinary = binaryBook(lacks, 0);
    const std::string lacksDateBinary = binaryBook(
        NumberRecord(0, 0, 5) + FormulaRecord(0, 1, 16, NumberResult(43586), PtgRef(0, 0) + PtgFunc(360)));

    const std::string placeholdersBinary =
        binaryBook(NumberRecord(0, 0, 5) +
                       FormulaRecord(0, 1, 15, NumberResult(0), PtgRef(0, 0) + PtgStr("0.00") + PtgFunc(48)) +
                       FormulaRecord(0, 2, 15, NumberResult(0), PtgRef(0, 0) + PtgInt(3) + "\x0D"),
                   0);

    enum Expect { Read, Refused, ReadOrRefused };
    struct Case {
        const char* File;
        std::string Bytes;
        Expect Outcome;
        const char8_t* Cells;         // the first row of the first sheet when read
        const char8_t* Reason = u8""; // a refusal's reason holds it
    };
    // The reads of one workbook at a time (matching's, the preview) start the suite for
    // each: they take the files the check refuses, and of each import those whose reading
    // went wrong one by one before.
    const std::set<std::string> alone{
        "text.xlsx",   "valuex.xls", "stream.xls",  "sjis.xls",   "sjistab.xls",  "bom.xls",
        "be.xls",      "page.xls",   "x2003.xls",   "odd.xlsx",   "swapped.xlsx", "eucjp.xls",
        "iso2022.xls", "kana.xls",   "euckata.xls", "corpus.xls", "business.xls"};
    const std::string corpus = AddressCorpus(2000, J(u8"郵便番号,市区町村,町域\r\n"));
    ASSERT_GT(corpus.size(), 20'000u);
    std::string wide = "f1";
    for (int i = 2; i <= 16385; ++i) wide += ",f" + std::to_string(i);
    wide += "\r\n";
    std::vector<Case> cases = {
        {"binary.xls", binary, Read, u8"名前,数量"},
        {"cut.xls", binary.substr(0, binary.size() * 6 / 10), Refused, u8""},
        {"zeroed.xls", std::string(binary.size(), '\0'), Refused, u8""},
        {"junk.xls", junk, Refused, u8""},
        {"stream.xls", stream, Refused, u8""},
        {"sjis.xls", J(u8"名前,数量\r\nabc,5\r\n"), Read, u8"名前,数量"},
        {"sjistab.xls", J(u8"名前\t数量\r\nabc\t5\r\n"), Read, u8"名前,数量"},
        {"bom.xls", "\xEF\xBB\xBF" + head, Read, u8"名前,数量"},
        // Texts in the code their bytes prove, or refused naming the codes they read in.
        {"eucjp.xls", Encoded(u8"商品名,価格\r\n鉛筆,100\r\nコード,名称\r\n001,りんご\r\n", "EUC-JP"), Read,
         u8"商品名,価格"},
        {"iso2022.xls", Encoded(u8"名前,数量\r\nりんご,3\r\n", "ISO-2022-JP"), Read, u8"名前,数量"},
        {"kana.xls", J(u8"ﾅｶ,ﾆｼ\r\nﾃｽ,ﾏｽ\r\n"), Refused, u8"", u8"（CP932 または UTF-8 または EUC-JP）"},
        {"euckata.xls", Encoded(u8"カタカナ,テスト\r\nサンプル,データ\r\n", "EUC-JP"), Read,
         u8"カタカナ,テスト"},
        {"corpus.xls", corpus, Read, u8"郵便番号,市区町村,町域"},
        // A text's sheet holds the program's own reading of it, values aside ("001" the
        // suite shows as 1); a cell the suite reads otherwise, or fields it drops, refuse it.
        {"business.xls",
         J(u8"\"コード\",\"取引先\",\"備考\"\r\n001,\"ｱｲｳ商事, 本店\",\"\"\"至急\"\" "
           u8"対応\"\r\n0012,ﾃｽﾄ,\r\n"),
         Read, u8"コード,取引先,備考"},
        {"formula.xls", J(u8"区分,金額\r\n=合計,100\r\n"), Refused, u8"",
         u8"2行目の1項目めが違います（テキストは「=合計」"},
        {"wide.xls", wide, Refused, u8"",
         u8"1行目の項目数が違います（テキストは16385、オフィススイートは16384）"},
        {"be.xls", Utf16Be(u8"名前,数量\r\nabc,5\r\n", true), Read, u8"名前,数量"},
        {"page.xls",
         Chars(
             u8"<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>t</title></head><body><table>"
             u8"<tr><td>名前</td><td>数量</td></tr><tr><td>abc</td><td>5</td></tr></table></body></html>\n"),
         Read, u8"名前,数量"},
        {"metafirst.xls",
         Chars(u8"<meta http-equiv=\"Content-Type\" content=\"text/html; "
               u8"charset=utf-8\">\n<table><tr><td>名前</td>"
               u8"<td>数量</td></tr><tr><td>abc</td><td>5</td></tr></table>\n"),
         Read, u8"名前,数量"},
        // Pages in CP932 naming no charset, in the EUC-JP their meta names, and a single-file page.
        {"sjispage.xls",
         J(u8"<html><body><table><tr><td rowspan=\"2\">縦結合</td><td colspan=\"2\">横結合</td></tr>"
           u8"<tr><td>りんご</td><td>3</td></tr></table></body></html>\r\n"),
         Read, u8"縦結合,横結合"},
        {"eucpage.xls",
         Encoded(u8"<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=EUC-JP\">"
                 u8"</head><body><table><tr><td>名前</td><td>数量</td></tr></table></body></html>\r\n",
                 "EUC-JP"),
         Read, u8"名前,数量"},
        {"single.xls",
         "MIME-Version: 1.0\r\nContent-Type: multipart/related; boundary=\"==b\"\r\n\r\n--==b\r\n"
         "Content-Transfer-Encoding: quoted-printable\r\nContent-Type: text/html; charset=\"utf-8\"\r\n\r\n"
         "<table><tr><td>=E5=90=8D=E5=89=8D</td><td>=\r\nabc</td></tr></table>\r\n--==b--\r\n",
         Read, u8"名前,abc"},
        {"fragment.xls", "<table border=1>\r\n<tr><td>abc</td><td>5</td></tr>\r\n</table>\r\n", Read,
         u8"abc,5"},
        {"x2003.xls", Xml2003(ns, {"abc", "def"}), Read, u8"abc,5"},
        {"x2003be.xls", Utf16Be(reinterpret_cast<const char8_t*>(Xml2003(ns, {"abc"}).c_str()), false),
         ReadOrRefused, u8"abc,5"},
        {"foreign.xls", Xml2003("urn:example:other", {"abc"}), Refused, u8""},
        {"data.xls", "<?xml version=\"1.0\"?>\n<items><item>abc</item></items>\n", Refused, u8""},
        {"missing.xlsx", StoredPackage([&] {
             auto parts = MapWorkbook(
                 {one[0], {"Sheet2", "worksheets/sheet2.xml", "xl/worksheets/sheet2.xml", cell}}, strings);
             parts.pop_back(); // sheet2.xml
             return parts;
         }()),
         Refused, u8""},
        // Targets %-decoded, a sheet of empty strings, shared strings typed as no XML, and
        // a broken comment drawing the data do not need.
        {"odd.xlsx",
         StoredPackage(
             MapWorkbook({{"Sheet1", "worksheets/sheet%201.xml", "xl/worksheets/sheet 1.xml", cell, vmlRels,
                           "<legacyDrawing r:id=\"rIdV\"/>"},
                          {"Sheet2", "worksheets/sheet%31.xml", "xl/worksheets/sheet1.xml", blanks}},
                         strings, "application/octet-stream", "%", "", vml)),
         Read, u8"abc,5"},
        // The sheets inside a choice of markup (the fallback the same), and the sheet's
        // relationship id given twice: the first one counts.
        {"choice.xlsx",
         StoredPackage(MapWorkbook(
             {one[0], {"Sheet2", "worksheets/sheet2.xml", "xl/worksheets/sheet2.xml", wrong}}, strings, "",
             "<mc:AlternateContent "
             "xmlns:x12ac=\"http://schemas.microsoft.com/office/spreadsheetml/2011/1/ac\">"
             "<mc:Choice Requires=\"x12ac\">%</mc:Choice><mc:Fallback>%</mc:Fallback></mc:AlternateContent>",
             "<Relationship Id=\"rId1\" Type=\"" + rel + "/worksheet\" Target=\"worksheets/sheet2.xml\"/>",
             {}, 1)),
         Read, u8"abc,5"},
        {"gap.xlsx", Zip64GapPackage(MapWorkbook(one, strings), hidden), ReadOrRefused, u8"abc,5"},
        // A formula to compute: the suite reads the book, and the book is swapped at its start.
        {"swapped.xlsx",
         StoredPackage(MapWorkbook({{"Sheet1", "worksheets/sheet1.xml", "xl/worksheets/sheet1.xml",
                                     cell + "<row r=\"2\"><c r=\"A2\"><f>1+1</f></c></row>"}},
                                   strings)),
         Read, u8"abc,5"},
        // What the suite computes of a formula without a stored result is shown only where it
        // is proven: a TEXT of a literal code through the program's own formatter; an
        // error the book does not store, and a table's structured reference, refuse the
        // book naming the cell. The XML of 2003 shows its stored result in place of such
        // an error, and a sheet of another root refuses the book naming its part.
        {"text.xlsx",
         StoredPackage(
             MapWorkbook({{"Sheet1", "worksheets/sheet1.xml", "xl/worksheets/sheet1.xml",
                           Chars(u8"<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\" "
                                 u8"t=\"str\"><f>TEXT(43586,\"[$-ja-JP-x-gannen]ggge\"\"年\"\"m\"\"月"
                                 u8"\"\"d\"\"日\"\"\")</f></c><c r=\"C1\" t=\"str\"><f>TEXT(123,"
                                 u8"\"[DBNum1]General\")</f></c></row>")}},
                         strings)),
         Read, u8"abc,令和元年5月1日,百二十三"},
        {"value.xlsx",
         StoredPackage(MapWorkbook({{"Sheet1", "worksheets/sheet1.xml", "xl/worksheets/sheet1.xml",
                                     cell + "<row r=\"2\"><c r=\"B2\"><f>A1+1</f></c></row>"}},
                                   strings)),
         Refused, u8"", u8"Sheet1!B2 の数式（A1+1）をオフィススイートが計算できません（#VALUE!）"},
        {"table.xlsx",
         StoredPackage(MapWorkbook({{"Sheet1", "worksheets/sheet1.xml", "xl/worksheets/sheet1.xml",
                                     Chars(u8"<row r=\"1\"><c r=\"A1\"><v>2</v></c><c r=\"B1\"><v>3</v></c>"
                                           u8"<c r=\"C1\"><f>[@数量]*[@単価]</f></c></row>")}},
                                   strings)),
         Refused, u8"", u8"Sheet1!C1 の数式（[@数量]*[@単価]）をオフィススイートが計算できません"},
        // A table as openpyxl writes it: shared strings, a table part, each formula with an
        // empty value; the suite resolves its structured references in some rows alone.
        {"openpyxl.xlsx",
         StoredPackage(MapWorkbook(
             {{"Sheet1", "worksheets/sheet1.xml", "xl/worksheets/sheet1.xml", openpyxlRows,
               "<Relationship Id=\"rId1\" Type=\"" + rel + "/table\" Target=\"../tables/table1.xml\"/>",
               "<tableParts count=\"1\"><tablePart r:id=\"rId1\"/></tableParts>"}},
             Chars(u8"<si><t>品名</t></si><si><t>数量</t></si><si><t>単価</t></si><si><t>金額</t></si>"
                   u8"<si><t>りんご</t></si>"),
             "", "%", "", {{"xl/tables/table1.xml", table}})),
         Refused, u8"", u8"Sheet1!D2 の数式（[@数量]*[@単価]）をオフィススイートが計算できません"},
        // A binary workbook's stored results, read by the program itself: a date through
        // the cell's format.
        {"textbin.xls", textBinary, Read, u8"5,令和元年5月1日,百二十三"},
        {"textbin5.xls", textBinary5, Read, u8"5,令和元年5月1日,百二十三"},
        {"lacksbin.xls", lacksBinary, Read, u8"5,abc"},
        {"lacksdate.xls", lacksDateBinary, Read, u8"5,2019/5/1"},
        // Another writer's placeholders are computed by the suite: a TEXT of a literal code
        // by the program's formatter, a truth value as the spreadsheet shows it.
        {"placeholders.xls", placeholdersBinary, Read, u8"5,5.00,TRUE"},
        // Another writer's stored results may be placeholders: the book is refused.
        {"lacksother.xls", lacksOtherBinary, Refused, u8"",
         u8"Sheet1!B1 の数式（PHONETIC）をオフィススイートが計算できません"},
        {"valuex.xls",
         "<?xml version=\"1.0\"?>\n<Workbook xmlns=\"" + ns + "\" xmlns:ss=\"" + ns +
             "\"><Worksheet ss:Name=\"Sheet1\"><Table><Row><Cell><Data ss:Type=\"String\">abc</Data></Cell>"
             "<Cell ss:Formula=\"=RC[-1]+1\"><Data "
             "ss:Type=\"Number\">5</Data></Cell></Row></Table></Worksheet>"
             "</Workbook>\n",
         Read, u8"abc,5"},
        {"valuexnone.xls",
         "<?xml version=\"1.0\"?>\n<Workbook xmlns=\"" + ns + "\" xmlns:ss=\"" + ns +
             "\"><Worksheet ss:Name=\"Sheet1\"><Table><Row><Cell><Data ss:Type=\"String\">abc</Data></Cell>"
             "<Cell ss:Formula=\"=RC[-1]+1\"/></Row></Table></Worksheet></Workbook>\n",
         Refused, u8"", u8"Sheet1!B1 の数式"},
        {"bogus.xlsx", StoredPackage([&] {
             auto parts = MapWorkbook(
                 {{"Sheet1", "worksheets/sheet%31.xml", "xl/worksheets/sheet1.xml", cell}}, strings);
             std::string& text = parts.back().Text;
             const std::string main = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
             text.replace(text.find(main), main.size(), "urn:bogus");
             return parts;
         }()),
         Refused, u8"", u8"xl/worksheets/sheet1.xml: シートではありません"},
        {"boguschoice.xlsx",
         StoredPackage(MapWorkbook(
             one, strings, "",
             "<mc:AlternateContent "
             "xmlns:x12ac=\"http://schemas.microsoft.com/office/spreadsheetml/2011/1/ac\">"
             "<mc:Choice Requires=\"x12ac\"><sheets><sheet name=\"Sheet1\" sheetId=\"1\" "
             "r:id=\"rId9\"/></sheets></mc:Choice><mc:Fallback>%</mc:Fallback></mc:AlternateContent>",
             "<Relationship Id=\"rId9\" Type=\"" + rel + "/worksheet\" Target=\"worksheets/bogus.xml\"/>",
             {{"xl/worksheets/bogus.xml", bogusSheet}})),
         Refused, u8"", u8"xl/worksheets/bogus.xml: シートではありません"},
        {"bogusid.xlsx", StoredPackage([&] {
             auto parts = MapWorkbook(one, strings, "", "%", "", {{"xl/worksheets/bogus.xml", bogusSheet}});
             std::string& links = parts[3].Text;
             links.insert(links.find("<Relationship Id=\"rId1\""),
                          "<Relationship Id=\"rId1\" Type=\"" + rel +
                              "/worksheet\" Target=\"worksheets/bogus.xml\"/>");
             return parts;
         }()),
         Refused, u8"", u8"xl/worksheets/bogus.xml: シートではありません"},
        {"bogusstrings.xlsx", StoredPackage(withBogus(4, "<sst xmlns=\"")), Refused, u8"",
         u8"xl/sharedStrings.xml: 共有文字列の部品ではありません"},
        {"bogusstyles.xlsx", StoredPackage([&] {
             auto parts =
                 MapWorkbook(one, strings, "", "%",
                             "<Relationship Id=\"rIdT\" Type=\"" + rel + "/styles\" Target=\"styles.xml\"/>",
                             {{"xl/styles.xml", "<styleSheet xmlns=\"urn:bogus\"><cellXfs count=\"1\"><xf "
                                                "numFmtId=\"0\"/></cellXfs></styleSheet>"}});
             return parts;
         }()),
         Refused, u8"", u8"xl/styles.xml: スタイルの部品ではありません"},
        {"bogusbook.xlsx", StoredPackage(withBogus(2, "<workbook xmlns=\"")), Refused, u8"",
         u8"xl/workbook.xml: ブックではありません"},
        {"crc.xlsx", StoredPackage(crc), Refused, u8"", u8"xl/worksheets/sheet1.xml: "},
        {"changed.xlsx", StoredPackage(changed), Refused, u8"", u8"xl/worksheets/sheet1.xml: "},
        {"bombsheet.xlsx", StoredPackage(SmallWorkbook(inlineCell("<t>&e8;</t>"), "", bomb)), Refused, u8"",
         u8"xl/worksheets/sheet1.xml: "},
        {"bombstrings.xlsx", StoredPackage(SmallWorkbook(rows, "<si><t>&e8;</t></si>", "", bomb)), Refused,
         u8"", u8"xl/sharedStrings.xml: "},
        {"extsheet.xlsx", StoredPackage(SmallWorkbook(inlineCell("<t>&x;</t>"), "", external)), Refused, u8"",
         u8"xl/worksheets/sheet1.xml: "},
        {"extstrings.xlsx", StoredPackage(SmallWorkbook(rows, "<si><t>&x;</t></si>", "", external)), Refused,
         u8"", u8"xl/sharedStrings.xml: "},
        {"deep.xlsx", StoredPackage(SmallWorkbook(inlineCell(deep), "")), Refused, u8"",
         u8"xl/worksheets/sheet1.xml: "},
        // The check reads past an end record's signature in the zip comment; the suite reads
        // the check's copy.
        {"comment.xlsx",
         WithZipComment(StoredPackage(sound), std::string("PK\x05\x06", 4) + std::string(30, 'x')),
         ReadOrRefused, u8"1,abc"},
        {"dat.xlsx", StoredPackage(dat), Refused, u8"", u8"xl/worksheets/sheet1.dat: "},
        {"bin.xlsx", StoredPackage(SheetRenamed(sound, "xl/worksheets/sheet1.bin", "")), ReadOrRefused,
         u8"1,abc"},
        {"local.xlsx", WithOtherLocalName(StoredPackage(sound), "xl/worksheets/sheet1.xml"), Refused, u8"",
         u8"xl/worksheets/sheet1.xml: "},
        {"empty.xlsx", "", Refused, u8"", u8"空のファイルです"},
        {"doctype.xls", doctype, Refused, u8""},
        {"doctype16.xls", Utf16(doctype), Refused, u8""},
        {"nobook.xlsx", StoredPackage({{"a.txt", "hello"}}), Refused, u8""},
    };
    std::vector<std::string> books, names;
    for (const auto& c : cases) names.push_back(c.File);
    auto base = [&](size_t i) { return names[i].substr(0, names[i].find('.')); };
    auto older = [&](size_t i) { return UserPath(base(i) + ".csv"); };
    for (size_t i = 0; i < cases.size(); ++i) books.push_back(UserPath(names[i]));
    // The suite's first start after the swapped workbook's check (armed then) puts
    // another workbook in its place.
    const std::string swapped = UserPath("swapped.xlsx"), canaryBook = UserFile("canary.bin", canary),
                      armed = UserPath("armed");
    const std::string wrapper =
        UserFile("suite.sh", "#!/bin/sh\nif rm '" + armed + "' 2>/dev/null; then cp '" + canaryBook + "' '" +
                                 swapped + "'; fi\nexec soffice \"$@\"\n");
    auto arm = [&](const std::string& book) {
        if (book == swapped) UserFile("armed", "");
    };
    auto oneByOne = [&](size_t i) { return alone.count(names[i]) > 0 || cases[i].Outcome == Refused; };
    std::filesystem::permissions(wrapper, std::filesystem::perms::owner_all);
    OfficeSuite::SetProgram(wrapper);

    // Texts that must reach no output: of a hidden sheet, a file put in a workbook's place,
    // a sheet no relationship names first, broken bytes, a file an entity names, an entity.
    const char* const foreigns[] = {"HIDDEN", "CANARY", "WRONG", "GARBAGE", "SECRET", "laugh", "&x;"};
    MainStore() = &S();
    std::vector<std::vector<std::string>> previews(books.size());
    std::vector<WorkbookRead> reads = JobReads(books, names);
    reads.insert(reads.end(), {
                                  {"the read of matching", false,
                                   [&] {
                                       for (size_t i = 0; i < books.size(); ++i) {
                                           if (!oneByOne(i)) continue;
                                           CXlsSub xls;
                                           arm(books[i]);
                                           xls.ReadWorkbookToFiles(books[i], older(i), 1, 1, 1, xls::ToEnd, 1,
                                                                   xls::ToEnd, 1, 0, ",");
                                       }
                                   }},
                                  {"the list preview", false,
                                   [&] {
                                       for (size_t i = 0; i < books.size(); ++i) {
                                           if (!oneByOne(i)) continue;
                                           CXlsSub xls;
                                           arm(books[i]);
                                           std::vector<std::vector<std::string>> rows;
                                           int columns = 0;
                                           xls.PreviewWorkbookInList(books[i], rows, columns);
                                           previews[i].clear();
                                           for (const auto& row : rows) {
                                               std::string line;
                                               for (const auto& c : row)
                                                   line += (line.empty() ? "" : ",") + c;
                                               previews[i].push_back(line);
                                           }
                                       }
                                   }},
                              });
    for (const auto& read : reads) {
        SCOPED_TRACE(read.Name);
        const bool preview = std::string_view(read.Name) == "the list preview";
        const bool direct = std::string_view(read.Name) == "batch open, read directly";
        for (size_t i = 0; i < books.size(); ++i) {
            UserFile(names[i], cases[i].Bytes);
            UserFile(base(i) + ".csv", "old\r\n");
        }
        Ui().Messages.clear();
        if (read.Batch) {
            store_ = std::make_unique<WorkStore>();
            MainStore() = &S();
        }
        const bool perBook = preview || std::string_view(read.Name) == "the read of matching";
        if (!perBook) arm(swapped);
        read.Run();
        std::string shown;
        for (const auto& m : Ui().Messages) shown += m.Text + "\n--\n";
        std::string data;
        if (read.Batch)
            for (const std::string& line : Records()) data += line + "\n";
        for (const char* foreign : foreigns)
            EXPECT_EQ(data.find(foreign), std::string::npos) << foreign << " in\n" << data;
        for (size_t i = 0; i < books.size(); ++i) {
            SCOPED_TRACE(names[i]);
            if (perBook && !oneByOne(i)) continue;
            const std::string csv = ReadAll(older(i));
            for (const char* foreign : foreigns) {
                EXPECT_EQ(csv.find(foreign), std::string::npos) << csv;
                for (const auto& line : previews[i]) EXPECT_EQ(line.find(foreign), std::string::npos) << line;
            }
            const std::string head = books[i] + "\n", reason = Chars(cases[i].Reason);
            const bool refused = std::any_of(Ui().Messages.begin(), Ui().Messages.end(), [&](const auto& m) {
                return m.Text.starts_with(head) && m.Text.size() > head.size() + 1 &&
                       m.Text.ends_with(LoadStringById(30092)) &&
                       m.Text.find(reason, head.size()) != std::string::npos;
            });
            const std::string cells = J(cases[i].Cells);
            if (refused) {
                EXPECT_NE(cases[i].Outcome, Read) << shown;
                EXPECT_EQ(csv, "old\r\n");
                if (preview) {
                    EXPECT_TRUE(previews[i].empty());
                }
                continue;
            }
            EXPECT_NE(cases[i].Outcome, Refused) << "not refused with its reason:\n" << shown;
            if (cases[i].Outcome == Refused) continue;
            if (preview) {
                ASSERT_FALSE(previews[i].empty());
                EXPECT_EQ(previews[i][0], cells);
            } else if (direct) {
                EXPECT_EQ(csv, "old\r\n");
                EXPECT_NE(data.find(cells), std::string::npos) << data;
            } else {
                EXPECT_EQ(csv.substr(0, cells.size()), cells) << csv;
                if (read.Batch) {
                    EXPECT_NE(data.find(cells), std::string::npos) << data;
                }
            }
        }
    }
    OfficeSuite::SetProgram("");
    for (size_t i = 0; i < books.size(); ++i) UserFile(names[i], cases[i].Bytes);
    ExpectCopiesReadAsTheBooks(books);
}

} // namespace
} // namespace dv::test
