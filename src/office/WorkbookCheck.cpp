#include "office/WorkbookCheck.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string_view>
#include <tuple>

#include "office/OfficeSuite.h"
#include "office/PageTables.h"
#include "office/SuiteCsv.h"
#include "office/WorkbookCells.h"
#include "office/WorkbookParts.h"
#include "platform/Ascii.h"
#include "platform/FileKind.h"
#include "platform/MimePage.h"
#include "platform/PackageMap.h"
#include "platform/TextDecode.h"
#include "platform/XmlReader.h"
#include "platform/ZipPackage.h"

namespace dv {
namespace {

// ---- The check of a package ------------------------------------------------------------------

// Reads each part given to it with the handler given for it; stops at the first part
// that does not unpack as recorded or does not read as sound XML, with the reason.
class PartParse : public PartReader {
public:
    explicit PartParse(const ZipPackage& package) : package_(package) {}
    std::map<size_t, XmlHandler*> Handlers;
    void Begin(size_t entry) override {
        entry_ = entry;
        reader_ = std::make_unique<XmlReader>(*Handlers.at(entry));
    }
    void Feed(const char* p, size_t n) override {
        if (!reader_->Failed()) reader_->Feed(p, n);
    }
    bool End(const PartBlock& end) override {
        if (!end.HeaderAgrees) return Fail("ローカルヘッダーがディレクトリの記録と一致しません");
        if (!end.Unpacked) return Fail("記録されたサイズまたは CRC と内容が一致しません");
        if (!reader_->Finish()) return Fail(reader_->Reason());
        return true;
    }
    std::string Reason;

private:
    bool Fail(const std::string& why) {
        Reason = package_.Entries()[entry_].Name + ": " + why;
        return false;
    }
    const ZipPackage& package_;
    size_t entry_ = 0;
    std::unique_ptr<XmlReader> reader_;
};

constexpr std::string_view MainType = "application/vnd.openxmlformats-officedocument.spreadsheetml.";

// Checks the package and writes the copy the suite reads: the parts the data is read
// from, under names of our own, with a map and relationships written anew that name only
// them. Parts the data does not need (drawings, comments, media, macros, printer
// settings, ...) are neither read nor copied.
class PackageCheck {
public:
    PackageCheck(ZipPackage& package, WorkbookCheck& result, const std::function<bool()>& stopped,
                 std::atomic<int64_t>* done)
        : package_(package), result_(result), stopped_(stopped), done_(done) {
        for (size_t i = 0; i < package.Entries().size(); ++i)
            byName_.emplace(AsciiLower(package.Entries()[i].Name), i);
    }
    bool Run();

private:
    // The entry of a part, or SIZE_MAX.
    size_t EntryOf(std::string_view name) const {
        const auto at = byName_.find(AsciiLower(name));
        return at == byName_.end() ? SIZE_MAX : at->second;
    }
    bool Refuse(std::string reason) {
        result_.Reason = std::move(reason);
        return false;
    }
    // Why the part cannot be read at all, or empty.
    std::string Unreadable(size_t entry) const {
        const ZipEntry& z = package_.Entries()[entry];
        if ((z.Flags & 1) != 0) return z.Name + ": 暗号化されています";
        if (z.Method != 0 && z.Method != 8)
            return z.Name + ": 対応していない圧縮方式です（方式 " + std::to_string(z.Method) + "）";
        return {};
    }
    // Reads the parts with their handlers, each copied under its name in `copyNames`
    // (none when empty).
    bool Read(const std::vector<std::pair<size_t, XmlHandler*>>& parts,
              const std::map<size_t, std::string>& copyNames) {
        PartParse parse(package_);
        std::vector<size_t> entries;
        for (const auto& [entry, handler] : parts) {
            if (std::string why = Unreadable(entry); !why.empty()) return Refuse(why);
            parse.Handlers[entry] = handler;
            entries.push_back(entry);
        }
        auto begin = [&](size_t entry, ZipPart& part) {
            const auto name = copyNames.find(entry);
            if (name == copyNames.end()) return;
            copy_.Copy(package_.Entries()[entry], name->second, part);
        };
        if (!ReadParts(package_, entries, parse, stopped_, done_, begin)) return Refuse(parse.Reason);
        return parse.Reason.empty() || Refuse(parse.Reason);
    }

    ZipPackage& package_;
    WorkbookCheck& result_;
    const std::function<bool()>& stopped_;
    std::atomic<int64_t>* done_;
    std::map<std::string, size_t> byName_;
    PackageCopy copy_;

    // Whether the suite is to recalculate the workbook, and its formulas' stored results
    // by sheet, into the result.
    void KeepStoredResults(const BookCalcHandler& book, std::vector<SheetHandler>& sheets,
                           const std::vector<size_t>& sheetEntries, std::map<size_t, size_t>& sheetOfEntry,
                           std::vector<uint32_t> formats, const std::shared_ptr<StoredResults>& stored) {
        stored->Recalculate = book.FullCalcOnLoad;
        bool any = false;
        for (const SheetHandler& sheet : sheets) {
            stored->Recalculate = stored->Recalculate || sheet.MissingResults;
            any = any || !sheet.Results.empty();
        }
        result_.Recalculate = stored->Recalculate;
        if (!any) return;
        stored->NumberFormats = std::move(formats);
        // A part listed as two sheets gives both its results.
        std::map<size_t, size_t> firstListed;
        for (size_t entry : sheetEntries) {
            const auto [first, added] = firstListed.emplace(entry, stored->Sheets.size());
            if (added)
                stored->Sheets.push_back(std::move(sheets[sheetOfEntry[entry]].Results));
            else
                stored->Sheets.push_back(stored->Sheets[first->second]);
        }
        result_.Stored = stored;
    }
};

bool PackageCheck::Run() {
    const std::string typesName = "[Content_Types].xml", rootRels = "_rels/.rels";
    const size_t typesEntry = EntryOf(typesName), rootEntry = EntryOf(rootRels);
    // An OpenDocument spreadsheet (whatever its name) has no map but its type and content.
    if (typesEntry == SIZE_MAX && EntryOf("mimetype") != SIZE_MAX && EntryOf("content.xml") != SIZE_MAX)
        return Refuse("OpenDocument のスプレッドシートです");
    if (typesEntry == SIZE_MAX) return Refuse(typesName + " がありません");
    if (rootEntry == SIZE_MAX) return Refuse(rootRels + " がありません");
    ContentTypesHandler types;
    RelationshipsHandler root("");
    if (!Read({{typesEntry, &types}, {rootEntry, &root}}, {})) return false;

    // The workbook and its relationships.
    const Relationship* office = root.FirstOfType("officeDocument");
    if (!office) return Refuse(package_.Entries()[rootEntry].Name + ": ブックが指定されていません");
    const size_t bookEntry = EntryOf(office->Target);
    if (bookEntry == SIZE_MAX)
        return Refuse(package_.Entries()[rootEntry].Name + ": 指す部品 " + office->Target + " がありません");
    const std::string bookName = package_.Entries()[bookEntry].Name;
    // The binary form of the package keeps its workbook and sheets in records, not XML.
    if (bookName.ends_with(".bin") || types.TypeOf(bookName).find("sheet.binary") != std::string::npos)
        return Refuse("バイナリ形式のブック（xlsb）です");
    const std::string bookRelsName = RelationshipsPartOf(bookName);
    const size_t bookRelsEntry = EntryOf(bookRelsName);

    if (!copy_.Create()) return Refuse(CopyFailed);

    BookCalcHandler book;
    RelationshipsHandler rels(bookName);
    std::vector<std::pair<size_t, XmlHandler*>> second{{bookEntry, &book}};
    if (bookRelsEntry != SIZE_MAX) second.emplace_back(bookRelsEntry, &rels);
    if (!Read(second, {{bookEntry, "xl/workbook.xml"}})) return false;

    // Each sheet's part, as the relationship of its id names it.
    const std::string relsShown =
        bookRelsEntry == SIZE_MAX ? bookRelsName : package_.Entries()[bookRelsEntry].Name;
    std::vector<size_t> sheetEntries;
    std::map<size_t, std::string> copyNames;
    std::string bookType = types.TypeOf(bookName);
    if (!bookType.ends_with("+xml")) bookType = std::string(MainType) + "sheet.main+xml";
    copy_.Override("/xl/workbook.xml", bookType);
    std::set<std::string> written; // ids
    for (const WorkbookSheet& sheet : book.Sheets) {
        const Relationship* r = rels.Find(sheet.RelationshipId);
        if (!r || r->External)
            return Refuse(bookName + ": シート「" + sheet.Name + "」の関係 " + sheet.RelationshipId + " が " +
                          relsShown + " にありません");
        const size_t entry = EntryOf(r->Target);
        if (entry == SIZE_MAX) return Refuse(relsShown + ": 指す部品 " + r->Target + " がありません");
        sheetEntries.push_back(entry);
        if (!copyNames.count(entry)) {
            const std::string name = "worksheets/sheet" + std::to_string(copyNames.size() + 1) + ".xml";
            copyNames[entry] = "xl/" + name;
            std::string type = types.TypeOf(package_.Entries()[entry].Name);
            if (!type.ends_with("+xml")) type = std::string(MainType) + "worksheet+xml";
            copy_.Override("/xl/" + name, type);
        }
        if (written.insert(r->Id).second) copy_.Relate(r->Id, r->Type, copyNames[entry].substr(3));
        result_.SheetNames.push_back(sheet.Name);
    }
    // The shared strings and the styles, when the workbook has them.
    size_t stringsEntry = SIZE_MAX, stylesEntry = SIZE_MAX;
    for (const auto& [kind, name, entry] : {std::tuple{"sharedStrings", "sharedStrings.xml", &stringsEntry},
                                            std::tuple{"styles", "styles.xml", &stylesEntry}}) {
        const Relationship* r = rels.FirstOfType(kind);
        if (!r) continue;
        *entry = EntryOf(r->Target);
        if (*entry == SIZE_MAX) return Refuse(relsShown + ": 指す部品 " + r->Target + " がありません");
        // A part copied already (a sheet's too) is named again, not read twice.
        if (!copyNames.count(*entry)) {
            copyNames[*entry] = std::string("xl/") + name;
            copy_.Override(std::string("/xl/") + name,
                           std::string(MainType) +
                               (std::string_view(kind) == "styles" ? "styles+xml" : "sharedStrings+xml"));
        }
        if (written.insert(r->Id).second) copy_.Relate(r->Id, r->Type, copyNames[*entry].substr(3));
    }
    StringsHandler strings;
    StylesHandler styles;
    auto stored = std::make_shared<StoredResults>();
    FormulaNames names(stored->Functions);
    std::vector<SheetHandler> sheets;
    std::map<size_t, size_t> sheetOfEntry; // into sheets
    for (size_t entry : sheetEntries)
        if (sheetOfEntry.emplace(entry, sheets.size()).second) sheets.emplace_back(strings.Filled, &names);
    // The strings first: the sheets' cells are told by them.
    std::vector<std::pair<size_t, XmlHandler*>> third;
    if (stringsEntry != SIZE_MAX && !sheetOfEntry.count(stringsEntry))
        third.emplace_back(stringsEntry, &strings);
    if (stylesEntry != SIZE_MAX && stylesEntry != stringsEntry && !sheetOfEntry.count(stylesEntry))
        third.emplace_back(stylesEntry, &styles);
    for (const auto& [entry, at] : sheetOfEntry) third.emplace_back(entry, &sheets[at]);
    if (third.size() > 0 && !Read(third, copyNames)) return false;
    for (size_t entry : sheetEntries) result_.SheetCells.push_back(sheets[sheetOfEntry[entry]].Cells);
    KeepStoredResults(book, sheets, sheetEntries, sheetOfEntry, std::move(styles.NumberFormats), stored);

    // The map and relationships written anew, naming only what was copied.
    CheckedCopy copy = copy_.Finish(office->Type);
    if (!copy) return Refuse(copy.Reason);
    result_.Copy = std::move(copy.Path);
    result_.CopyHold = std::move(copy.Hold);
    return true;
}

// The stored results of the formulas of an XML spreadsheet of 2003, where it has any.
void KeepStoredResults(Xml2003Handler& handler, WorkbookCheck& result) {
    handler.Finish();
    for (const auto& sheet : handler.Stored.Sheets)
        if (!sheet.empty()) {
            result.Stored = std::make_shared<StoredResults>(std::move(handler.Stored));
            return;
        }
}

// The bytes of the file's start taken to tell what it is.
constexpr size_t HeadBytes = 1 << 16;

// Puts the reading of a page's tables in the place of its decoded copy: the suite reads
// it as a UTF-8 text of comma-separated fields, and its sheet is compared with it.
bool TookPageTables(PageTables& tables, WorkbookCheck& result) {
    CheckedCopy copy = BytesCopy(tables.Csv(), ".csv");
    if (!copy) {
        result.Reason = copy.Reason.empty() ? CopyFailed : copy.Reason;
        return false;
    }
    result.Copy = std::move(copy.Path);
    result.CopyHold = std::move(copy.Hold);
    result.Separator = ',';
    result.SheetCells = {tables.Cells()};
    return true;
}

} // namespace

WorkbookCheck CheckWorkbook(const std::string& path, const std::function<bool()>& stopped,
                            std::atomic<int64_t>* done) {
    WorkbookCheck result;
    NativeFile file;
    const int64_t size = file.Open(path, NativeFile::Mode::Read) ? file.Size() : -1;
    std::string head(static_cast<size_t>(std::clamp<int64_t>(size, 0, HeadBytes)), '\0');
    if (size < 0 || file.ReadFullAt(0, head.data(), head.size()) != static_cast<int64_t>(head.size())) {
        result.Sound = true; // the suite's run tells that it cannot be read
        return result;
    }
    if (size == 0) {
        result.Reason = "空のファイルです";
        return result;
    }
    auto finish = [&](bool sound) {
        if (!sound) {
            result.Copy.clear();
            result.CopyHold.reset();
            result.SheetCells.clear();
            result.SheetNames.clear();
            result.Stored.reset();
        }
        result.Sound = sound;
        return result;
    };
    // Takes the copy of a single document, or its reason.
    auto took = [&](CheckedCopy copy) {
        result.Reason = std::move(copy.Reason);
        result.Copy = std::move(copy.Path);
        result.CopyHold = std::move(copy.Hold);
        return !result.Copy.empty();
    };
    // Reads a web page whose bytes are copied (`raw`), starting with `start`, and given
    // to `text`. Its character set is the one `declared` (a MIME part's) or else a meta
    // element of its head names, where the whole page decodes strictly in it (a byte-order
    // mark comes first), else the one its bytes show, as a text's. The page decoded into
    // UTF-8 is read as a spreadsheet places its tables (PageTables), and the suite reads
    // that reading as a text.
    auto page = [&](const std::string& raw, std::string_view start, TextDecision& text,
                    const std::string& declared) {
        const bool decided = text.Finish();
        std::unique_ptr<PageTablesReader> reader;
        auto read = [&](TextCode code) {
            reader = std::make_unique<PageTablesReader>();
            return PageCopy(raw, code, stopped, [&](const char* p, size_t n) { reader->Feed(p, n); });
        };
        TextCode named = TextCode::Utf8;
        CheckedCopy copy;
        if (!(decided && text.Mark) && TextCodeOfName(declared, named)) copy = read(named);
        if (!copy && !(stopped && stopped()) && !(decided && text.Mark) && PageCharset(start, named))
            copy = read(named);
        if (!copy && !(stopped && stopped())) {
            if (!decided) {
                result.Reason = text.Reason;
                return finish(false);
            }
            copy = read(text.Code);
        }
        if (!took(std::move(copy))) return finish(false);
        if (!reader->Finish()) {
            result.Reason = reader->Reason();
            return finish(false);
        }
        return finish(TookPageTables(reader->Tables, result));
    };
    result.Kind = KindOfHead(head);
    switch (result.Kind) {
    case FileKind::None:
        break;
    case FileKind::Zip: {
        ZipPackage package;
        if (!package.Open(std::move(file), stopped)) {
            if (!(stopped && stopped())) result.Reason = "ZIP として読めません";
            return finish(false);
        }
        return finish(PackageCheck(package, result, stopped, done).Run());
    }
    case FileKind::Compound: {
        // The copy is written first and its structure read from it: the suite reads the
        // bytes that were checked.
        if (!took(CopyWhole(file, size, ".xls", stopped, done, [](const char*, size_t) {})))
            return finish(false);
        NativeFile copy;
        if (!copy.Open(result.Copy, NativeFile::Mode::Read)) {
            result.Reason = CopyFailed;
            return finish(false);
        }
        result.Reason = CompoundFault(copy, stopped);
        return finish(result.Reason.empty());
    }
    case FileKind::Xml: {
        Xml2003Handler handler;
        XmlReader reader(handler);
        if (!took(CopyWhole(file, size, ".xml", stopped, done,
                            [&](const char* p, size_t n) { reader.Feed(p, n); })))
            return finish(false);
        if (!reader.Finish()) {
            result.Reason = reader.Reason();
            return finish(false);
        }
        result.SheetCells = handler.Cells;
        result.SheetNames = handler.Names;
        KeepStoredResults(handler, result);
        return finish(true);
    }
    case FileKind::Html: {
        TextDecision text;
        if (!took(CopyWhole(file, size, ".html", stopped, done,
                            [&](const char* p, size_t n) { text.Feed(p, n); })))
            return finish(false);
        const std::string raw = result.Copy;
        auto rawHold = std::move(result.CopyHold);
        return page(raw, head, text, {});
    }
    case FileKind::Text: {
        if (IsMimePage(head)) {
            // A single-file web page is read from its page, written to a copy of its own as
            // it is decoded, and is refused when it has none that decodes: never its source
            // as cells.
            CheckedCopy part = BytesCopy({}, ".html");
            NativeFile out;
            if (!part || !out.Open(part.Path, NativeFile::Mode::ReadWrite)) {
                result.Reason = part ? std::string(CopyFailed) + "（" + out.LastError() + "）" : part.Reason;
                return finish(false);
            }
            TextDecision text;
            std::string start;
            int64_t written = 0;
            bool wrote = true;
            MimePageReader reader([&](const char* p, size_t n) {
                wrote = wrote && out.WriteAt(written, p, n);
                written += static_cast<int64_t>(n);
                text.Feed(p, n);
                if (start.size() < HeadBytes) start.append(p, std::min(n, HeadBytes - start.size()));
            });
            if (!took(CopyWhole(file, size, ".txt", stopped, done,
                                [&](const char* p, size_t n) { reader.Feed(p, n); })))
                return finish(false);
            result.Copy.clear();
            result.CopyHold.reset();
            const bool read = reader.Finish();
            if (!out.Close() || !wrote) {
                result.Reason = std::string(CopyFailed) + "（" + out.LastError() + "）";
                return finish(false);
            }
            if (!read) {
                result.Reason = MimePageUnread;
                return finish(false);
            }
            result.Kind = FileKind::Html;
            return page(part.Path, start, text, reader.Charset);
        }
        // The bytes are copied as read while their character set is decided; the suite
        // reads that copy where it decodes the set as the program does, else the copy
        // decoded into UTF-8 by the program.
        TextDecision text;
        if (!took(CopyWhole(file, size, ".txt", stopped, done,
                            [&](const char* p, size_t n) { text.Feed(p, n); })))
            return finish(false);
        if (!text.Finish()) {
            result.Reason = text.Reason;
            return finish(false);
        }
        result.Separator = text.Separator;
        if (office::SuiteCharset(text.Code) != 0) {
            result.Charset = text.Code;
            return finish(true);
        }
        // The raw copy goes once the decoded one is written.
        const std::string raw = result.Copy;
        auto rawHold = std::move(result.CopyHold);
        return finish(took(DecodedCopy(raw, text.Code, stopped)));
    }
    }
    return finish(false);
}

std::optional<std::string> SheetDifference(const std::string& sheet, const WorkbookCheck& check) {
    if (check.Kind == FileKind::Text)
        return TextSheetDifference(sheet, check.Copy, check.Separator, "テキスト", check.Charset);
    if (check.Kind == FileKind::Html) return TextSheetDifference(sheet, check.Copy, ',', "ページ");
    return std::nullopt;
}

} // namespace dv
