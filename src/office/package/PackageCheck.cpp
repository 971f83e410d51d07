#include "office/package/PackageCheck.h"

#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "office/bridge/WorkbookCheck.h"
#include "office/package/SheetSplit.h"
#include "office/package/WorkbookCells.h"
#include "office/package/WorkbookParts.h"
#include "office/suite/WorkbookCopy.h"
#include "platform/Ascii.h"
#include "platform/PackageMap.h"
#include "platform/XmlReader.h"
#include "platform/ZipPackage.h"

namespace dv {
namespace {

// A worksheet read in pieces on several workers: its handler, the shared strings its
// cells are told by and the names of formulas.
struct SplitSheet {
    SheetHandler* Sheet;
    const std::vector<char>* Strings;
    FormulaNames* Names;
};

// Whether the relationship's type is of `kind` (its last segment; transitional or strict).
bool OfKind(const Relationship& r, std::string_view kind) {
    return r.Type.size() > kind.size() && r.Type.ends_with(kind) &&
           r.Type[r.Type.size() - kind.size() - 1] == '/';
}

// What a sheet is, by the type of the workbook's relationship to it.
SheetKind KindOf(const Relationship& r) {
    if (OfKind(r, "chartsheet")) return SheetKind::Chart;
    if (OfKind(r, "dialogsheet")) return SheetKind::Dialog;
    if (OfKind(r, "xlMacrosheet") || OfKind(r, "macrosheet") || OfKind(r, "xlIntlMacrosheet"))
        return SheetKind::Macro;
    return SheetKind::Worksheet;
}

constexpr std::string_view MainType = "application/vnd.openxmlformats-officedocument.spreadsheetml.";

// Checks the package and writes the copy the suite reads: the parts that change what it
// shows, under names of our own, with a map and relationships written anew that name only
// them. Parts that change nothing of the cells (drawings, comments, media, macros, printer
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
    // (none when empty). The sheets of `split` are read in pieces; one whose pieces did
    // not join is read again whole, with its handler made anew.
    bool Read(const std::vector<std::pair<size_t, XmlHandler*>>& parts,
              const std::map<size_t, std::string>& copyNames,
              const std::map<size_t, SplitSheet>& split = {}) {
        SplitParts parse(package_);
        std::vector<size_t> entries;
        for (const auto& [entry, handler] : parts) {
            if (std::string why = Unreadable(entry); !why.empty()) return Refuse(why);
            parse.Handlers[entry] = handler;
            entries.push_back(entry);
        }
        for (const auto& [entry, sheet] : split)
            parse.Sheets.emplace(entry,
                                 [s = sheet] { return std::make_unique<SheetSplit>(*s.Sheet, *s.Strings); });
        auto begin = [&](size_t entry, ZipPart& part) {
            const auto name = copyNames.find(entry);
            if (name == copyNames.end()) return;
            copy_.Copy(package_.Entries()[entry], name->second, part);
        };
        if (!ReadParts(package_, entries, parse, stopped_, done_, begin)) return Refuse(parse.Reason);
        if (!parse.Reason.empty()) return Refuse(parse.Reason);
        if (parse.ReadAgain.empty()) return true;
        std::vector<std::pair<size_t, XmlHandler*>> again;
        for (size_t entry : parse.ReadAgain) {
            const SplitSheet& sheet = split.at(entry);
            *sheet.Sheet = SheetHandler(*sheet.Strings, sheet.Names);
            again.emplace_back(entry, sheet.Sheet);
        }
        return Read(again, {});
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
                           StylesHandler& styles, const std::shared_ptr<StoredResults>& stored) {
        stored->Recalculate = stored->Placeholders = book.FullCalcOnLoad;
        bool any = false;
        for (const SheetHandler& sheet : sheets) {
            stored->Recalculate = stored->Recalculate || sheet.MissingResults;
            any = any || !sheet.Results.empty() || !sheet.Ranges.empty();
        }
        result_.Recalculate = stored->Recalculate;
        if (!any) return;
        stored->NumberFormats = std::move(styles.NumberFormats);
        stored->FormatCodes = std::move(styles.FormatCodes);
        // A part listed as two sheets gives both its results.
        std::map<size_t, size_t> firstListed;
        for (size_t entry : sheetEntries) {
            const auto [first, added] = firstListed.emplace(entry, stored->Sheets.size());
            if (added) {
                stored->Sheets.push_back(std::move(sheets[sheetOfEntry[entry]].Results));
                stored->Ranges.push_back(std::move(sheets[sheetOfEntry[entry]].Ranges));
            } else {
                stored->Sheets.push_back(stored->Sheets[first->second]);
                stored->Ranges.push_back(stored->Ranges[first->second]);
            }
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
        result_.Book.Sheets.push_back({sheet.Name, KindOf(*r), sheet.Hidden, copyNames[entry]});
    }
    if (book.ActiveTab < book.Sheets.size()) result_.Book.Active = book.ActiveTab;
    result_.Book.Date1904 = book.Date1904;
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
        (std::string_view(kind) == "styles" ? result_.Book.StylesPart : result_.Book.StringsPart) =
            copyNames[*entry];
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
    // A sheet larger than a piece is read in pieces.
    std::map<size_t, SplitSheet> split;
    for (const auto& [entry, at] : sheetOfEntry) {
        third.emplace_back(entry, &sheets[at]);
        if (package_.Entries()[entry].Size > SheetSplit::PieceSize)
            split.emplace(entry, SplitSheet{&sheets[at], &strings.Filled, &names});
    }
    // The parts beyond the data that change what the suite shows, each checked as the data's
    // parts are and copied: the document properties, which name the program that saved
    // the book (the suite takes the stored texts and truth values of a book of a program
    // it does not know for no results, and recalculates them), and the links to other
    // workbooks with the values the book keeps of them (the suite reads those values,
    // never the workbooks the links name). A relationship that names no part gives the
    // suite none to read, so none is copied.
    XmlHandler soundOnly; // parts read for their soundness alone
    std::set<size_t> reading;
    for (const auto& [entry, handler] : third) reading.insert(entry);
    reading.insert(bookEntry);
    if (bookRelsEntry != SIZE_MAX) reading.insert(bookRelsEntry);
    auto copyOf = [&](size_t entry, const std::string& name, const std::string& type,
                      std::string_view defaultType) -> std::string {
        if (entry == bookEntry) return "xl/workbook.xml";
        if (const auto named = copyNames.find(entry); named != copyNames.end()) return named->second;
        if (!reading.insert(entry).second) return {};
        copyNames[entry] = name;
        copy_.Override("/" + name, type.ends_with("+xml") ? type : std::string(defaultType));
        third.emplace_back(entry, &soundOnly);
        return name;
    };
    for (const Relationship& r : root.All) {
        if (r.External || !(OfKind(r, "extended-properties") || OfKind(r, "extendedProperties"))) continue;
        const size_t entry = EntryOf(r.Target);
        if (entry == SIZE_MAX) continue; // the suite takes the first that names a part
        const std::string name =
            copyOf(entry, "docProps/app.xml", types.TypeOf(package_.Entries()[entry].Name),
                   "application/vnd.openxmlformats-officedocument.extended-properties+xml");
        if (!name.empty()) copy_.Relate("", "rIdProperties", r.Type, name, false);
        break;
    }
    std::vector<std::pair<std::string, std::unique_ptr<RelationshipsHandler>>> linkRels; // by copy
    for (const Relationship& r : rels.All) {
        if (r.External || !OfKind(r, "externalLink")) continue;
        const size_t entry = EntryOf(r.Target);
        if (entry == SIZE_MAX) continue;
        const std::string& partName = package_.Entries()[entry].Name;
        const bool fresh = !copyNames.count(entry) && entry != bookEntry;
        const std::string name =
            copyOf(entry, "xl/externalLinks/externalLink" + std::to_string(linkRels.size() + 1) + ".xml",
                   types.TypeOf(partName), std::string(MainType) + "externalLink+xml");
        if (name.empty()) continue;
        if (written.insert(r.Id).second)
            copy_.Relate(r.Id, r.Type, name.starts_with("xl/") ? name.substr(3) : "../" + name);
        if (!fresh) continue;
        // The link's own relationships name the workbook it reads, outside the package.
        auto handler = std::make_unique<RelationshipsHandler>(partName);
        const size_t relsEntry = EntryOf(RelationshipsPartOf(partName));
        if (relsEntry != SIZE_MAX && reading.insert(relsEntry).second)
            third.emplace_back(relsEntry, handler.get());
        linkRels.emplace_back(name, std::move(handler));
    }
    if (third.size() > 0 && !Read(third, copyNames, split)) return false;
    for (const auto& [name, handler] : linkRels)
        for (const Relationship& r : handler->All)
            if (r.External) copy_.Relate(name, r.Id, r.Type, r.ExternalTarget, true);
    for (size_t k = 0; k < sheetEntries.size(); ++k) {
        const SheetHandler& sheet = sheets[sheetOfEntry[sheetEntries[k]]];
        result_.SheetCells.push_back(sheet.Cells);
        result_.Book.Sheets[k].Columns = sheet.Columns;
    }
    KeepStoredResults(book, sheets, sheetEntries, sheetOfEntry, styles, stored);

    // The map and relationships written anew, naming only what was copied.
    CheckedCopy copy = copy_.Finish(office->Type);
    if (!copy) return Refuse(copy.Reason);
    result_.Copy = std::move(copy.Path);
    result_.CopyHold = std::move(copy.Hold);
    return true;
}

} // namespace

bool CheckPackage(ZipPackage& package, WorkbookCheck& result, const std::function<bool()>& stopped,
                  std::atomic<int64_t>* done) {
    return PackageCheck(package, result, stopped, done).Run();
}

} // namespace dv
