#include "office/WorkbookCheck.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <string_view>
#include <thread>
#include <tuple>

#include "document/WorkStore.h"
#include "platform/BlockQueue.h"
#include "platform/FileKind.h"
#include "platform/PackageMap.h"
#include "platform/TempFiles.h"
#include "platform/TextDecode.h"
#include "platform/XmlReader.h"
#include "platform/ZipPackage.h"
#include "platform/ZipWriter.h"

namespace dv {
namespace {

// ---- Reading the parts of a package --------------------------------------------------------

// What the reading thread hands the worker: a block of a part's text, or the end of the
// part with how it unpacked.
struct PartBlock {
    static constexpr int Size = 1 << 18;
    std::unique_ptr<char[]> Data; // made at the first block it carries, then reused
    int Count = 0;
    size_t Entry = 0;
    bool End = false;
    bool Unpacked = false;     // at End: to its recorded size and CRC
    bool HeaderAgrees = false; // at End: its local header agrees with the directory
};

// What reads the parts' text on the worker, part after part in the order they are read.
class PartReader {
public:
    virtual ~PartReader() = default;
    virtual void Begin(size_t entry) = 0;
    virtual void Feed(const char* p, size_t n) = 0;
    // The part ended; false ends the reading.
    virtual bool End(const PartBlock& end) = 0;
};

// Unpacks the parts `entries` of the package in turn on this thread and hands their
// text to `reader` on one worker for the whole run, so that the next block is unpacked
// while the last is read. Ends early when the reader says so or `stopped` does (then
// false). `done` follows the place in the file up to which parts were read. `begin`, when
// given, is called with each part before it is read, on this thread.
bool ReadParts(ZipPackage& package, const std::vector<size_t>& entries, PartReader& reader,
               const std::function<bool()>& stopped, std::atomic<int64_t>* done,
               const std::function<void(size_t, ZipPart&)>& begin = {}) {
    BlockQueue<PartBlock> queue(4);
    std::thread worker([&] {
        size_t current = SIZE_MAX;
        while (const PartBlock* block = queue.Take()) {
            if (block->Entry != current) reader.Begin(current = block->Entry);
            if (block->End) {
                current = SIZE_MAX;
                if (!reader.End(*block)) {
                    queue.Stop(); // the reading ends here
                    return;
                }
            } else {
                reader.Feed(block->Data.get(), static_cast<size_t>(block->Count));
            }
            queue.Release();
        }
    });
    bool halted = false;
    for (size_t entry : entries) {
        if ((halted = stopped && stopped())) break;
        ZipPart part(package, entry);
        if (begin) begin(entry, part);
        int n = part.Unreadable() ? -1 : 1;
        PartBlock* slot = nullptr;
        while (n > 0 && !halted) {
            if (!(slot = queue.Fill())) break;
            if (!slot->Data) slot->Data.reset(new char[PartBlock::Size]);
            n = part.Read(slot->Data.get(), PartBlock::Size);
            if (n <= 0) break; // the slot carries the end
            slot->Count = n;
            slot->Entry = entry;
            slot->End = false;
            queue.Publish();
            slot = nullptr;
            halted = stopped && stopped();
        }
        if (halted || (!slot && !(slot = queue.Fill()))) break;
        slot->Entry = entry;
        slot->End = true;
        slot->Unpacked = n == 0 && part.Whole();
        slot->HeaderAgrees = package.HeaderAgrees(entry);
        queue.Publish();
        if (done) done->store(static_cast<int64_t>(package.DataAt(entry) + package.Entries()[entry].Packed));
    }
    if (halted)
        queue.Stop();
    else
        queue.Close();
    worker.join();
    return !halted;
}

// ---- Names of the writer library's parts ---------------------------------------------------

bool EndsWith(std::string_view s, std::string_view end) {
    return s.size() > end.size() && s.substr(s.size() - end.size()) == end;
}

bool IsXmlPart(std::string_view name) {
    return EndsWith(name, ".xml") || EndsWith(name, ".rels") || EndsWith(name, ".vml");
}

// The sheet number of a worksheet part ("xl/worksheets/sheet<n>.xml"), 0 for other parts.
size_t SheetNumber(std::string_view name) {
    constexpr std::string_view Prefix = "xl/worksheets/sheet";
    if (!name.starts_with(Prefix) || !EndsWith(name, ".xml")) return 0;
    const std::string_view digits = name.substr(Prefix.size(), name.size() - Prefix.size() - 4);
    size_t n = 0;
    for (char c : digits) {
        if (c < '0' || c > '9' || n > 1'000'000) return 0;
        n = n * 10 + static_cast<size_t>(c - '0');
    }
    return n;
}

// ---- Sheets of the writer library --------------------------------------------------------

// Counts the row and cell start tags of a worksheet's text given block by block ("<row"
// and "<c", each followed by a blank, '>' or '/': the library escapes every '<' of a
// text, and writes these tags in sheetData alone), and keeps the text's last bytes.
class TagCount {
public:
    void Feed(const char* p, size_t n) {
        if (n == 0) return;
        if (held_ > 0) {
            // A tag begun at the end of the last block.
            char joined[2 * Look];
            const size_t more = std::min(n, Look);
            std::memcpy(joined, tag_, held_);
            std::memcpy(joined + held_, p, more);
            Scan(joined, held_ + more, held_);
        }
        held_ = 0;
        const size_t whole = n >= Look ? n - Look + 1 : 0; // tags that start there are seen whole
        Scan(p, n, whole);
        // A '<' in the last bytes: kept for the next block.
        for (size_t i = whole; i < n; ++i)
            if (p[i] == '<') {
                held_ = n - i;
                std::memcpy(tag_, p + i, held_);
                break;
            }
        const size_t keep = std::min(n, sizeof end_);
        std::memmove(end_, end_ + keep, sizeof end_ - keep);
        std::memcpy(end_ + sizeof end_ - keep, p + n - keep, keep);
        endLen_ = std::min(endLen_ + keep, sizeof end_);
    }
    SheetCount Count() const { return count_; }
    // The text ends with the end tag of its root (blanks after it allowed).
    bool Closed() const {
        std::string_view end(end_ + sizeof end_ - endLen_, endLen_);
        while (!end.empty() && std::string_view(" \t\r\n").find(end.back()) != std::string_view::npos)
            end.remove_suffix(1);
        return end.ends_with("</worksheet>");
    }

private:
    static constexpr size_t Look = 5; // "<row" and the byte after it
    static bool After(char c) { return c == ' ' || c == '>' || c == '/'; }
    // Counts the tags of p[0, n) that start before `until`.
    void Scan(const char* p, size_t n, size_t until) {
        const char* const stop = p + std::min(until, n);
        for (const char* t = p; t < stop && (t = static_cast<const char*>(std::memchr(t, '<', stop - t)));
             ++t) {
            const size_t left = p + n - t;
            if (left >= 3 && t[1] == 'c' && After(t[2]))
                ++count_.Cells;
            else if (left >= 5 && t[1] == 'r' && t[2] == 'o' && t[3] == 'w' && After(t[4]))
                ++count_.Rows;
        }
    }
    SheetCount count_;
    char tag_[Look];
    size_t held_ = 0;
    char end_[32];
    size_t endLen_ = 0;
};

// ---- The proof of a package of our own -----------------------------------------------------

// Reads each part by its name: a sheet ("xl/worksheets/sheet<n>.xml") through the tag
// count, other XML parts through the parser, the rest for their size and CRC alone.
// Stops at the first part that fails.
class ProofReader : public PartReader {
public:
    ProofReader(const ZipPackage& package, const std::vector<SheetCount>& sheets)
        : package_(package), sheets_(sheets), found_(sheets.size(), false) {}
    void Begin(size_t entry) override {
        name_ = &package_.Entries()[entry].Name;
        sheet_ = SheetNumber(*name_);
        if (sheet_ > 0 && sheet_ <= found_.size()) found_[sheet_ - 1] = true;
        tags_ = TagCount();
        xml_.reset(sheet_ == 0 && IsXmlPart(*name_) ? new XmlReader(plain_) : nullptr);
    }
    void Feed(const char* p, size_t n) override {
        if (sheet_ > 0)
            tags_.Feed(p, n);
        else if (xml_ && !xml_->Failed())
            xml_->Feed(p, n);
    }
    bool End(const PartBlock& end) override {
        Result.Part = *name_;
        Result.Result = WorkbookProof::PackageBroken;
        if (!end.Unpacked) return false;
        Result.Result = WorkbookProof::PartBroken;
        if (xml_ && !xml_->Finish()) return false;
        if (sheet_ > 0) {
            const SheetCount count = tags_.Count();
            if (!tags_.Closed()) return false;
            if (sheet_ <= sheets_.size() &&
                (count.Rows != sheets_[sheet_ - 1].Rows || count.Cells != sheets_[sheet_ - 1].Cells))
                return false;
        }
        Result.Result = WorkbookProof::Whole;
        return true;
    }
    WorkbookProof Result;
    const std::vector<bool>& Found() const { return found_; }

private:
    const ZipPackage& package_;
    const std::vector<SheetCount>& sheets_;
    std::vector<bool> found_;
    const std::string* name_ = nullptr;
    size_t sheet_ = 0;
    TagCount tags_;
    XmlHandler plain_;
    std::unique_ptr<XmlReader> xml_;
};

// ---- What the data of a workbook is read from -----------------------------------------------

// A document's own namespace, its root's. The parser keeps one copy of each namespace's
// name for the document, so the same place is the same name; else the text is compared.
class Namespace {
public:
    void Set(std::string_view uri) {
        text_ = uri;
        at_ = uri.data();
    }
    bool Is(std::string_view uri) const {
        return uri.data() == at_ ? uri.size() == text_.size() : uri == text_;
    }

private:
    std::string text_;
    const char* at_ = nullptr;
};

// The shared strings: whether each holds text (its runs' text, not that of its phonetic
// reading), in the document's own namespace.
class StringsHandler : public XmlHandler {
public:
    void Start(int depth, std::string_view name, std::string_view uri, const XmlAttributes&) override {
        if (depth == 1) ns_.Set(uri);
        if (!ns_.Is(uri)) return;
        if (depth == 2 && name == "si") {
            if (Filled.size() >= MaxStrings) {
                Refusal = "文字列が多すぎます";
                return;
            }
            Filled.push_back(0);
        } else if (depth > 2 && !Filled.empty()) {
            if (name == "rPh" && phonetic_ == 0) phonetic_ = depth;
            if (name == "t" && phonetic_ == 0) text_ = depth;
        }
    }
    void End(int depth) override {
        if (depth == phonetic_) phonetic_ = 0;
        if (depth == text_) text_ = 0;
    }
    void Text(std::string_view) override {
        if (text_ != 0) Filled.back() = 1;
    }
    static constexpr size_t MaxStrings = size_t{1} << 28;
    std::vector<char> Filled;

private:
    Namespace ns_;
    int phonetic_ = 0, text_ = 0;
};

// A worksheet: its cells whose value is not empty, in the document's own namespace
// (c under sheetData > row; its v, or the text of its inline string). A shared string's
// cell counts when the string holds text.
class SheetHandler : public XmlHandler {
public:
    explicit SheetHandler(const std::vector<char>& strings) : strings_(strings) {}
    void Start(int depth, std::string_view name, std::string_view uri, const XmlAttributes& a) override {
        if (depth == 1) ns_.Set(uri);
        if (!ns_.Is(uri)) return;
        if (depth == 2)
            inData_ = name == "sheetData";
        else if (depth == 3 && inData_)
            inRow_ = name == "row";
        else if (depth == 4 && inRow_ && name == "c") {
            inCell_ = true;
            shared_ = a.Value("t") == "s";
            filled_ = false;
            index_.clear();
        } else if (depth == 5 && inCell_) {
            if (name == "v") value_ = depth;
            if (name == "is") inline_ = depth;
        } else if (inline_ != 0 && depth > inline_) {
            if (name == "rPh" && phonetic_ == 0) phonetic_ = depth;
            if (name == "t" && phonetic_ == 0) text_ = depth;
        }
    }
    void End(int depth) override {
        if (depth == 2) inData_ = false;
        if (depth == 3) inRow_ = false;
        if (depth == value_) value_ = 0;
        if (depth == inline_) inline_ = 0;
        if (depth == phonetic_) phonetic_ = 0;
        if (depth == text_) text_ = 0;
        if (depth == 4 && inCell_) {
            inCell_ = false;
            if (shared_) filled_ = SharedFilled();
            if (filled_) ++Cells;
        }
    }
    void Text(std::string_view text) override {
        if (value_ != 0) {
            filled_ = true;
            if (shared_ && index_.size() < 24) index_.append(text.substr(0, 24));
        } else if (text_ != 0) {
            filled_ = true;
        }
    }
    int64_t Cells = 0;

private:
    bool SharedFilled() const {
        std::string_view digits(index_);
        while (!digits.empty() && (digits.front() == ' ' || digits.front() == '\t' ||
                                   digits.front() == '\r' || digits.front() == '\n'))
            digits.remove_prefix(1);
        while (!digits.empty() && (digits.back() == ' ' || digits.back() == '\t' || digits.back() == '\r' ||
                                   digits.back() == '\n'))
            digits.remove_suffix(1);
        if (digits.empty() || digits.size() > 18) return false;
        uint64_t n = 0;
        for (char c : digits) {
            if (c < '0' || c > '9') return false;
            n = n * 10 + static_cast<uint64_t>(c - '0');
        }
        return n < strings_.size() && strings_[n] != 0;
    }
    const std::vector<char>& strings_;
    Namespace ns_;
    std::string index_;
    bool inData_ = false, inRow_ = false, inCell_ = false, shared_ = false, filled_ = false;
    int value_ = 0, inline_ = 0, phonetic_ = 0, text_ = 0;
};

constexpr std::string_view SpreadsheetNs = "urn:schemas-microsoft-com:office:spreadsheet";

// A spreadsheet saved as one XML document (the XML of 2003): a Workbook root in its
// namespace, and the cells whose Data holds text in each Worksheet.
class Xml2003Handler : public XmlHandler {
public:
    void Start(int depth, std::string_view name, std::string_view uri, const XmlAttributes& a) override {
        if (depth == 1) {
            if (name != "Workbook" || uri != SpreadsheetNs)
                Refusal = "Excel 2003 XML のブックではありません（" + std::string(name.substr(0, 64)) + "）";
            return;
        }
        if (uri != SpreadsheetNs) return;
        if (depth == 2 && name == "Worksheet") {
            if (Cells.size() >= MaxMapEntries) {
                Refusal = "シートが多すぎます";
                return;
            }
            Cells.push_back(0);
            Names.emplace_back(a.Value("Name", "office:spreadsheet"));
        } else if (depth == 5 && name == "Cell" && !Cells.empty()) {
            cell_ = true;
            filled_ = false;
        } else if (depth == 6 && cell_ && name == "Data") {
            data_ = true;
        }
    }
    void End(int depth) override {
        if (depth == 6) data_ = false;
        if (depth == 5 && cell_) {
            cell_ = false;
            if (filled_) ++Cells.back();
        }
    }
    void Text(std::string_view) override {
        if (data_) filled_ = true;
    }
    std::vector<int64_t> Cells;
    std::vector<std::string> Names;

private:
    bool cell_ = false, data_ = false, filled_ = false;
};

// An HTML document: its table cells (td, th) that hold more than blanks, as one sheet.
class HtmlHandler : public XmlHandler {
public:
    void Start(int depth, std::string_view name, std::string_view, const XmlAttributes&) override {
        if (name == "td" || name == "th") {
            if (cell_ != 0 && filled_) ++Cells; // a cell inside a cell
            cell_ = depth;
            filled_ = false;
        }
    }
    void End(int depth) override {
        if (cell_ != 0 && depth <= cell_) {
            if (filled_) ++Cells;
            cell_ = 0;
            filled_ = false;
        }
    }
    void Text(std::string_view text) override {
        if (cell_ == 0 || filled_) return;
        for (char c : text)
            if (c != ' ' && c != '\t' && c != '\r' && c != '\n') {
                // A no-break space (U+00A0, C2 A0 in UTF-8) is a blank too.
                if (c == '\xC2' || c == '\xA0') continue;
                filled_ = true;
                return;
            }
    }
    int64_t Cells = 0;

private:
    int cell_ = 0;
    bool filled_ = false;
};

// ---- The checked copy ------------------------------------------------------------------------

// A new empty file for the copy, named with `extension`, in the work folder's CheckedFolder;
// its holder removes it. Empty when it cannot be made.
std::string NewCopy(const char* extension, std::shared_ptr<void>& hold) {
    const std::string work = WorkFolderPath(), folder = work + PathSeparator() + CheckedFolder;
    if (!EnsurePrivateFolder(work) || !EnsureFolder(folder)) return {};
    std::string path = CreateUniqueTempFile(folder, "book", extension);
    if (!path.empty()) hold = std::shared_ptr<void>(nullptr, [path](void*) { RemoveFile(path); });
    return path;
}

constexpr const char* CopyFailed = "一時ファイルの作成に失敗しました";

std::string XmlEscaped(std::string_view s) {
    std::string out;
    for (char c : s) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        default:
            // A tab or a line end stays itself only as a reference: an attribute's value
            // turns them into blanks.
            if (static_cast<unsigned char>(c) < 0x20)
                out += "&#" + std::to_string(static_cast<int>(c)) + ";";
            else
                out += c;
        }
    }
    return out;
}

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
            byName_.emplace(PartKey(package.Entries()[i].Name), i);
    }
    bool Run();

private:
    // The entry of a part, or SIZE_MAX.
    size_t EntryOf(std::string_view name) const {
        const auto at = byName_.find(PartKey(name));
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
            const ZipEntry& z = package_.Entries()[entry];
            copy_.Begin(name->second, z.Method, z.Crc, z.Packed, z.Size);
            part.CopyPackedTo([this](const char* p, size_t n) { copy_.Write(p, n); });
        };
        if (!ReadParts(package_, entries, parse, stopped_, done_, begin)) return Refuse(parse.Reason);
        return parse.Reason.empty() || Refuse(parse.Reason);
    }

    ZipPackage& package_;
    WorkbookCheck& result_;
    const std::function<bool()>& stopped_;
    std::atomic<int64_t>* done_;
    std::map<std::string, size_t> byName_;
    ZipWriter copy_;
};

bool PackageCheck::Run() {
    const std::string typesName = "[Content_Types].xml", rootRels = "_rels/.rels";
    const size_t typesEntry = EntryOf(typesName), rootEntry = EntryOf(rootRels);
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
    const std::string bookRelsName = RelationshipsPartOf(bookName);
    const size_t bookRelsEntry = EntryOf(bookRelsName);

    std::shared_ptr<void> hold;
    const std::string path = NewCopy(".xlsx", hold);
    if (path.empty() || !copy_.Create(path)) return Refuse(CopyFailed);

    WorkbookHandler book;
    RelationshipsHandler rels(bookName);
    std::vector<std::pair<size_t, XmlHandler*>> second{{bookEntry, &book}};
    if (bookRelsEntry != SIZE_MAX) second.emplace_back(bookRelsEntry, &rels);
    if (!Read(second, {{bookEntry, "xl/workbook.xml"}})) return false;

    // Each sheet's part, as the relationship of its id names it.
    const std::string relsShown =
        bookRelsEntry == SIZE_MAX ? bookRelsName : package_.Entries()[bookRelsEntry].Name;
    std::vector<size_t> sheetEntries;
    std::map<size_t, std::string> copyNames;
    std::string newRels;
    std::vector<std::pair<std::string, std::string>> overrides{{"/xl/workbook.xml", types.TypeOf(bookName)}};
    if (!overrides[0].second.ends_with("+xml"))
        overrides[0].second = std::string(MainType) + "sheet.main+xml";
    auto relationship = [&](const Relationship& r, const std::string& target) {
        newRels += "<Relationship Id=\"" + XmlEscaped(r.Id) + "\" Type=\"" + XmlEscaped(r.Type) +
                   "\" Target=\"" + target + "\"/>";
    };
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
            overrides.emplace_back("/xl/" + name, type);
        }
        if (written.insert(r->Id).second) relationship(*r, copyNames[entry].substr(3));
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
            overrides.emplace_back(std::string("/xl/") + name,
                                   std::string(MainType) + (std::string_view(kind) == "styles"
                                                                ? "styles+xml"
                                                                : "sharedStrings+xml"));
        }
        if (written.insert(r->Id).second) relationship(*r, copyNames[*entry].substr(3));
    }
    StringsHandler strings;
    XmlHandler styles;
    std::vector<SheetHandler> sheets;
    std::map<size_t, size_t> sheetOfEntry; // into sheets
    for (size_t entry : sheetEntries)
        if (sheetOfEntry.emplace(entry, sheets.size()).second) sheets.emplace_back(strings.Filled);
    // The strings first: the sheets' cells are told by them.
    std::vector<std::pair<size_t, XmlHandler*>> third;
    if (stringsEntry != SIZE_MAX && !sheetOfEntry.count(stringsEntry))
        third.emplace_back(stringsEntry, &strings);
    if (stylesEntry != SIZE_MAX && stylesEntry != stringsEntry && !sheetOfEntry.count(stylesEntry))
        third.emplace_back(stylesEntry, &styles);
    for (const auto& [entry, at] : sheetOfEntry) third.emplace_back(entry, &sheets[at]);
    if (third.size() > 0 && !Read(third, copyNames)) return false;
    for (size_t entry : sheetEntries) result_.SheetCells.push_back(sheets[sheetOfEntry[entry]].Cells);

    // The map and relationships written anew, naming only what was copied.
    const std::string decl = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";
    const std::string pkg = "http://schemas.openxmlformats.org/package/2006/";
    std::string map = decl + "<Types xmlns=\"" + pkg + "content-types\">" +
                      "<Default Extension=\"rels\" "
                      "ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
                      "<Default Extension=\"xml\" ContentType=\"application/xml\"/>";
    for (const auto& [name, type] : overrides)
        map += "<Override PartName=\"" + name + "\" ContentType=\"" + XmlEscaped(type) + "\"/>";
    map += "</Types>";
    copy_.Add("[Content_Types].xml", map);
    copy_.Add("_rels/.rels",
              decl + "<Relationships xmlns=\"" + pkg + "relationships\"><Relationship Id=\"rId1\" Type=\"" +
                  XmlEscaped(office->Type) + "\" Target=\"xl/workbook.xml\"/></Relationships>");
    copy_.Add("xl/_rels/workbook.xml.rels",
              decl + "<Relationships xmlns=\"" + pkg + "relationships\">" + newRels + "</Relationships>");
    if (!copy_.Finish()) return Refuse(std::string(CopyFailed) + "（" + copy_.Error() + "）");
    result_.Copy = path;
    result_.CopyHold = std::move(hold);
    return true;
}

// ---- The check of one document --------------------------------------------------------------

// Reads the file in blocks from its start, hands each to `feed` and writes it to a new
// copy; false when stopped (no reason) or the copy could not be written (a reason).
bool CopyWhole(NativeFile& file, int64_t size, const char* extension, WorkbookCheck& result,
               const std::function<bool()>& stopped, std::atomic<int64_t>* done,
               const std::function<void(const char*, size_t)>& feed) {
    std::shared_ptr<void> hold;
    const std::string path = NewCopy(extension, hold);
    NativeFile out;
    if (path.empty() || !out.Open(path, NativeFile::Mode::ReadWrite)) {
        result.Reason = CopyFailed;
        return false;
    }
    constexpr size_t Block = 1 << 20;
    std::unique_ptr<char[]> block(new char[Block]);
    for (int64_t at = 0; at < size;) {
        if (stopped && stopped()) return false;
        const int64_t got = file.ReadFullAt(at, block.get(), Block);
        if (got <= 0) {
            result.Reason = "読み込めません（" + file.LastError() + "）";
            return false;
        }
        if (!out.WriteAt(at, block.get(), static_cast<size_t>(got))) {
            result.Reason = std::string(CopyFailed) + "（" + out.LastError() + "）";
            return false;
        }
        feed(block.get(), static_cast<size_t>(got));
        at += got;
        if (done) done->store(at);
    }
    if (!out.Close()) {
        result.Reason = std::string(CopyFailed) + "（" + out.LastError() + "）";
        return false;
    }
    result.Copy = path;
    result.CopyHold = std::move(hold);
    return true;
}

// Replaces the copy of a text with its decoding from `code` into UTF-8.
bool DecodedCopy(WorkbookCheck& result, TextCode code, const std::function<bool()>& stopped) {
    NativeFile raw, out;
    std::shared_ptr<void> hold;
    const std::string path = NewCopy(".csv", hold);
    if (!raw.Open(result.Copy, NativeFile::Mode::Read) || path.empty() ||
        !out.Open(path, NativeFile::Mode::ReadWrite)) {
        result.Reason = CopyFailed;
        return false;
    }
    TextDecoder decoder(code);
    constexpr size_t Block = 1 << 20;
    std::unique_ptr<char[]> block(new char[Block]);
    std::string text;
    int64_t written = 0;
    for (int64_t at = 0;;) {
        if (stopped && stopped()) return false;
        const int64_t got = raw.ReadFullAt(at, block.get(), Block);
        if (got < 0) {
            result.Reason = CopyFailed;
            return false;
        }
        text.clear();
        const bool decoded =
            got > 0 ? decoder.Feed(block.get(), static_cast<size_t>(got), text) : decoder.Finish(text);
        if (!decoded) {
            result.Reason = std::string("文字コードが読めません（") + TextCodeName(code) + "）";
            return false;
        }
        if (!text.empty() && !out.WriteAt(written, text.data(), text.size())) {
            result.Reason = std::string(CopyFailed) + "（" + out.LastError() + "）";
            return false;
        }
        written += static_cast<int64_t>(text.size());
        if (got == 0) break;
        at += got;
    }
    if (!out.Close()) {
        result.Reason = std::string(CopyFailed) + "（" + out.LastError() + "）";
        return false;
    }
    result.Copy = path;
    result.CopyHold = std::move(hold);
    return true;
}

// The bytes of the file's start taken to tell what it is.
constexpr size_t HeadBytes = 1 << 16;

} // namespace

std::vector<WorkbookPart> WorkbookParts(const std::string& path) {
    std::vector<WorkbookPart> parts;
    ZipPackage package;
    if (package.Open(path))
        for (const ZipEntry& z : package.Entries()) parts.push_back({z.Name, z.Size});
    return parts;
}

WorkbookProof ProveWorkbook(const std::string& path, const std::vector<SheetCount>& sheets) {
    ZipPackage package;
    if (!package.Open(path) || package.Entries().empty()) return {};
    std::vector<size_t> all(package.Entries().size());
    for (size_t i = 0; i < all.size(); ++i) all[i] = i;
    ProofReader reader(package, sheets);
    ReadParts(package, all, reader, {}, nullptr);
    if (!reader.Result) return reader.Result;
    for (size_t i = 0; i < sheets.size(); ++i)
        if (!reader.Found()[i]) {
            reader.Result.Result = WorkbookProof::PackageBroken;
            reader.Result.Part = "xl/worksheets/sheet" + std::to_string(i + 1) + ".xml";
            break;
        }
    return reader.Result;
}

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
        }
        result.Sound = sound;
        return result;
    };
    switch (KindOfHead(head, size <= static_cast<int64_t>(head.size()))) {
    case FileKind::Zip: {
        result.Kind = WorkbookKind::Package;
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
        result.Kind = WorkbookKind::Compound;
        if (!CopyWhole(file, size, ".xls", result, stopped, done, [](const char*, size_t) {}))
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
        result.Kind = WorkbookKind::Xml2003;
        Xml2003Handler handler;
        XmlReader reader(handler);
        if (!CopyWhole(file, size, ".xml", result, stopped, done,
                       [&](const char* p, size_t n) { reader.Feed(p, n); }))
            return finish(false);
        if (!reader.Finish()) {
            result.Reason = reader.Reason();
            return finish(false);
        }
        result.SheetCells = handler.Cells;
        result.SheetNames = handler.Names;
        return finish(true);
    }
    case FileKind::Html: {
        result.Kind = WorkbookKind::Html;
        HtmlHandler handler;
        XmlReader reader(handler, XmlReader::Mode::Html);
        if (!CopyWhole(file, size, ".html", result, stopped, done,
                       [&](const char* p, size_t n) { reader.Feed(p, n); }))
            return finish(false);
        if (!reader.Finish()) {
            result.Reason = reader.Reason();
            return finish(false);
        }
        result.SheetCells = {handler.Cells};
        return finish(true);
    }
    case FileKind::Text: {
        // The bytes are copied as read while their character set is decided; the suite
        // reads that copy decoded into UTF-8 by the program.
        result.Kind = WorkbookKind::Text;
        TextDecision text;
        if (!CopyWhole(file, size, ".txt", result, stopped, done,
                       [&](const char* p, size_t n) { text.Feed(p, n); }))
            return finish(false);
        if (!text.Finish()) {
            result.Reason = text.Reason;
            return finish(false);
        }
        result.Charset = TextCharset::Utf8;
        result.Separator = text.Separator;
        return finish(DecodedCopy(result, text.Code, stopped));
    }
    }
    return finish(false);
}

} // namespace dv
