#include "office/WorkbookCheck.h"

#include <libxml/parser.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string_view>
#include <thread>

#include "platform/BlockQueue.h"
#include "platform/TempFiles.h"
#include "platform/ZipPackage.h"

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
// false). `done` follows the place in the file up to which parts were read.
bool ReadParts(ZipPackage& package, const std::vector<size_t>& entries, PartReader& reader,
               const std::function<bool()>& stopped, std::atomic<int64_t>* done) {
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

// ---- Names -------------------------------------------------------------------------------

bool EndsWith(std::string_view s, std::string_view end) {
    return s.size() > end.size() && s.substr(s.size() - end.size()) == end;
}

std::string AsciiLower(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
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

// A part's name (its case folded, as the package's names are compared) of a relationship's
// target: from the package's root when it begins with '/', else from the folder of the
// part whose relationship it is; "." and ".." are followed.
std::string PartOfTarget(std::string_view sourceFolder, std::string_view target) {
    std::string joined =
        target.starts_with('/') ? std::string(target) : std::string(sourceFolder) + "/" + std::string(target);
    std::vector<std::string_view> segments;
    const std::string_view all(joined);
    for (size_t at = 0; at <= all.size();) {
        size_t end = all.find('/', at);
        if (end == std::string_view::npos) end = all.size();
        const std::string_view segment = all.substr(at, end - at);
        if (segment == "..") {
            if (!segments.empty()) segments.pop_back();
        } else if (!segment.empty() && segment != ".") {
            segments.push_back(segment);
        }
        at = end + 1;
    }
    std::string name;
    for (std::string_view segment : segments) {
        if (!name.empty()) name += '/';
        name += segment;
    }
    return AsciiLower(name);
}

std::string FolderOf(std::string_view part) {
    const size_t slash = part.rfind('/');
    return slash == std::string_view::npos ? std::string() : std::string(part.substr(0, slash));
}

// ---- What a text is by its first bytes ---------------------------------------------------

// Tells, from a text given block by block, whether it begins as XML: a byte-order mark
// (UTF-8 or UTF-16) or none, any run of blanks, then '<'. UTF-16 without a mark is known
// by its zero bytes.
class XmlStart {
public:
    enum Verdict { Undecided, Xml, NotXml };
    Verdict Feed(const char* p, size_t n) {
        for (size_t i = 0; i < n && verdict_ == Undecided; ++i) Byte(static_cast<unsigned char>(p[i]));
        return verdict_;
    }
    // At the text's end: bytes too few to tell the form read as they stand.
    Verdict Finish() {
        if (verdict_ == Undecided && form_ == Unknown) {
            const std::string head(head_, headLen_);
            form_ = Utf8;
            for (char c : head) Unit(static_cast<unsigned char>(c));
        }
        return verdict_;
    }
    Verdict Result() const { return verdict_; }
    bool Utf16() const { return form_ == Utf16Le || form_ == Utf16Be; }

private:
    enum Form { Unknown, Utf8, Utf16Le, Utf16Be };
    static bool Blank(unsigned u) { return u == ' ' || u == '\t' || u == '\r' || u == '\n'; }
    void Byte(unsigned char b) {
        if (form_ == Unknown) {
            head_[headLen_++] = static_cast<char>(b);
            if (headLen_ < 4) return;
            const auto* h = reinterpret_cast<const unsigned char*>(head_);
            size_t skip = 0;
            if (h[0] == 0xEF && h[1] == 0xBB && h[2] == 0xBF)
                form_ = Utf8, skip = 3;
            else if (h[0] == 0xFF && h[1] == 0xFE)
                form_ = Utf16Le, skip = 2;
            else if (h[0] == 0xFE && h[1] == 0xFF)
                form_ = Utf16Be, skip = 2;
            else if (h[1] == 0 && h[3] == 0 && h[0] != 0)
                form_ = Utf16Le;
            else if (h[0] == 0 && h[2] == 0 && h[1] != 0)
                form_ = Utf16Be;
            else
                form_ = Utf8;
            for (size_t i = skip; i < 4 && verdict_ == Undecided; ++i) Byte(h[i]);
            return;
        }
        if (form_ == Utf8) return Unit(b);
        if (!odd_) {
            first_ = b;
            odd_ = true;
            return;
        }
        odd_ = false;
        Unit(form_ == Utf16Le ? first_ | unsigned(b) << 8 : unsigned(first_) << 8 | b);
    }
    void Unit(unsigned u) {
        if (Blank(u)) return;
        verdict_ = u == '<' ? Xml : NotXml;
    }
    Form form_ = Unknown;
    Verdict verdict_ = Undecided;
    char head_[4];
    size_t headLen_ = 0;
    bool odd_ = false;
    unsigned char first_ = 0;
};

// A text the suite reads as a table: after a byte-order mark or none, no control
// character but tab, line ends, form feed, escape and the end-of-file mark in its first
// bytes.
bool LooksLikeText(std::string_view head) {
    auto control = [](unsigned u) {
        return (u < 0x20 && u != '\t' && u != '\n' && u != '\r' && u != '\f' && u != 0x1A && u != 0x1B) ||
               u == 0x7F;
    };
    const bool le = head.starts_with("\xFF\xFE"), be = head.starts_with("\xFE\xFF");
    if (le || be) {
        for (size_t i = 2; i + 1 < head.size(); i += 2) {
            const auto a = static_cast<unsigned char>(head[i]), b = static_cast<unsigned char>(head[i + 1]);
            if (control(le ? a | unsigned(b) << 8 : unsigned(a) << 8 | b)) return false;
        }
        return true;
    }
    return std::none_of(head.begin(), head.end(),
                        [&](char c) { return control(static_cast<unsigned char>(c)); });
}

// ---- XML ---------------------------------------------------------------------------------

bool Is(const xmlChar* name, const char* what) {
    return std::strcmp(reinterpret_cast<const char*>(name), what) == 0;
}

// The most entries a package's map or a relationships part may hold, and the most
// sheets a workbook may list: far past any workbook, short of a part that would fill the
// memory with them.
constexpr size_t MaxRecords = 1 << 20;

// What the parser learns of one part while it reads it.
struct XmlState {
    bool Dtd = false;     // the document declares a DTD
    bool TooDeep = false; // elements nest deeper than MaxDepth
    bool TooMany = false; // more than MaxRecords entries kept
    int Depth = 0;
    // Its cells that hold a value, as a worksheet's (c > v or c > is under sheetData > row).
    bool InSheetData = false, InRow = false, InCell = false, CellCounted = false;
    int64_t ValueCells = 0;
    // What is kept of the part, by its role: the sheets' relationship ids in order (the
    // workbook); each relationship's id, type and target (a relationships part); the
    // content types by extension and by part (the package's map).
    bool WorkbookPart = false, RelsPart = false, TypesPart = false;
    std::vector<std::string> SheetIds;
    std::map<std::string, std::pair<std::string, std::string>> Relationships;
    std::map<std::string, std::string> Defaults, Overrides;
};

// Deeper than any part of a workbook nests (a sheet's cell text is 7 deep): the parser of
// the suite is not given a part that nests without bound.
constexpr int MaxDepth = 256;

XmlState& StateOf(void* ctx) {
    return *static_cast<XmlState*>(static_cast<xmlParserCtxt*>(ctx)->_private);
}

// The value of an attribute (local name, any namespace or one whose name ends as given)
// of a start tag.
std::string Attribute(int count, const xmlChar** attrs, const char* name, const char* nsEnd = nullptr) {
    for (int i = 0; i < count; ++i) {
        const xmlChar** a = attrs + 5 * i; // local name, prefix, URI, value, end
        if (!Is(a[0], name)) continue;
        if (nsEnd && (!a[2] || !EndsWith(reinterpret_cast<const char*>(a[2]), nsEnd))) continue;
        return std::string(reinterpret_cast<const char*>(a[3]), a[4] - a[3]);
    }
    return {};
}

void Start(void* ctx, const xmlChar* name, const xmlChar*, const xmlChar*, int, const xmlChar**, int count,
           int, const xmlChar** attrs) {
    XmlState& s = StateOf(ctx);
    if (++s.Depth > MaxDepth) {
        s.TooDeep = true;
        xmlStopParser(static_cast<xmlParserCtxt*>(ctx));
        return;
    }
    if (s.Depth == 2) {
        s.InSheetData = Is(name, "sheetData");
    } else if (s.Depth == 3 && s.InSheetData) {
        s.InRow = Is(name, "row");
    } else if (s.Depth == 4 && s.InRow) {
        s.InCell = Is(name, "c");
        s.CellCounted = false;
    } else if (s.Depth == 5 && s.InCell && !s.CellCounted && (Is(name, "v") || Is(name, "is"))) {
        s.CellCounted = true;
        ++s.ValueCells;
    }
    const size_t kept = s.SheetIds.size() + s.Relationships.size() + s.Defaults.size() + s.Overrides.size();
    if (kept >= MaxRecords) {
        s.TooMany = true;
        xmlStopParser(static_cast<xmlParserCtxt*>(ctx));
    } else if (s.WorkbookPart && s.Depth == 3 && Is(name, "sheet")) {
        s.SheetIds.push_back(Attribute(count, attrs, "id", "/relationships"));
    } else if (s.RelsPart && s.Depth == 2 && Is(name, "Relationship")) {
        if (AsciiLower(Attribute(count, attrs, "TargetMode")) != "external")
            s.Relationships[Attribute(count, attrs, "Id")] = {Attribute(count, attrs, "Type"),
                                                              Attribute(count, attrs, "Target")};
    } else if (s.TypesPart && s.Depth == 2 && Is(name, "Default")) {
        s.Defaults[AsciiLower(Attribute(count, attrs, "Extension"))] = Attribute(count, attrs, "ContentType");
    } else if (s.TypesPart && s.Depth == 2 && Is(name, "Override")) {
        s.Overrides[PartOfTarget("", Attribute(count, attrs, "PartName"))] =
            Attribute(count, attrs, "ContentType");
    }
}

void End(void* ctx, const xmlChar*, const xmlChar*, const xmlChar*) {
    XmlState& s = StateOf(ctx);
    if (s.Depth == 2) s.InSheetData = false;
    if (s.Depth == 3) s.InRow = false;
    if (s.Depth == 4) s.InCell = false;
    --s.Depth;
}

// A DTD is refused where it begins, before its declarations are read: no entity is
// declared, so none is expanded and no file or address an entity names is read.
void Doctype(void* ctx, const xmlChar*, const xmlChar*, const xmlChar*) {
    StateOf(ctx).Dtd = true;
    xmlStopParser(static_cast<xmlParserCtxt*>(ctx));
}

// A part that is not well-formed is refused; the parser's text about it is not shown.
void Quiet(void*, const xmlError*) {}

struct ParserFree {
    void operator()(xmlParserCtxt* p) const {
        // The document the parser keeps for the declarations of a DTD.
        if (p->myDoc) xmlFreeDoc(p->myDoc);
        p->myDoc = nullptr;
        xmlFreeParserCtxt(p);
    }
};
using Parser = std::unique_ptr<xmlParserCtxt, ParserFree>;

// A streaming parser of one XML document into `state`: no tree is built, no DTD or other
// file is loaded, entities are not expanded, the depth of elements is bounded.
Parser MakeParser(XmlState& state) {
    static std::once_flag init;
    std::call_once(init, [] { xmlInitParser(); });
    xmlSAXHandler sax{};
    sax.initialized = XML_SAX2_MAGIC;
    sax.serror = reinterpret_cast<xmlStructuredErrorFunc>(&Quiet);
    sax.internalSubset = &Doctype;
    sax.externalSubset = &Doctype;
    sax.startElementNs = &Start;
    sax.endElementNs = &End;
    Parser parser(xmlCreatePushParserCtxt(&sax, nullptr, nullptr, 0, nullptr));
    if (parser) {
        xmlCtxtUseOptions(parser.get(), XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
        parser->_private = &state;
    }
    return parser;
}

// One XML text given block by block to the parser.
class XmlText {
public:
    XmlState State;
    void Feed(const char* p, size_t n) {
        if (!parser_ && !failed_) {
            parser_ = MakeParser(State);
            failed_ = !parser_;
        }
        // The parser takes at most an int's worth of bytes a call.
        for (size_t at = 0; at < n && !failed_;) {
            const int chunk = static_cast<int>(std::min<size_t>(n - at, 1 << 30));
            failed_ = xmlParseChunk(parser_.get(), p + at, chunk, 0) != 0;
            at += static_cast<size_t>(chunk);
        }
    }
    // The text ended: true when it read as a sound XML document (well-formed, without a
    // DTD, nesting at most MaxDepth deep).
    bool Finish() {
        if (!parser_ && !failed_) Feed("", 0);
        if (!failed_) failed_ = xmlParseChunk(parser_.get(), nullptr, 0, 1) != 0;
        return !failed_ && parser_->wellFormed && !State.Dtd && !State.TooDeep && !State.TooMany;
    }
    bool Failed() const { return failed_; }
    // Why a text that did not read as sound is refused.
    std::string Reason() const {
        if (State.Dtd) return "DTD を宣言しています";
        if (State.TooDeep) return "要素の入れ子が深すぎます";
        if (State.TooMany) return "要素が多すぎます";
        return "XML として正しくありません";
    }

private:
    Parser parser_;
    bool failed_ = false;
};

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
        xml_.reset(sheet_ == 0 && IsXmlPart(*name_) ? new XmlText : nullptr);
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
    std::unique_ptr<XmlText> xml_;
};

// ---- The check of a user's package -----------------------------------------------------

bool IsXmlType(std::string_view type) {
    std::string t = AsciiLower(type.substr(0, type.find(';')));
    while (!t.empty() && t.back() == ' ') t.pop_back();
    return EndsWith(t, "+xml") || t == "application/xml" || t == "text/xml";
}

constexpr std::string_view TypesName = "[content_types].xml", RootRelsName = "_rels/.rels";

// Reads each part as the suite would take it: as XML when the package's map names it
// so or its bytes begin as XML; the cells of every XML part are counted, those of the
// sheets taken in the end. Keeps the map, the package's relationships, the workbook's
// sheets and its relationships as their parts pass. Stops at the first part that fails,
// with the reason.
class CheckReader : public PartReader {
public:
    explicit CheckReader(const ZipPackage& package) : package_(package) {}
    // The workbook part, once the package's relationships were read.
    void SetWorkbook(std::string name) {
        workbook_ = std::move(name);
        if (workbook_.empty()) return;
        workbookRels_ = FolderOf(workbook_);
        workbookRels_ += workbookRels_.empty() ? "_rels/" : "/_rels/";
        workbookRels_ += workbook_.substr(workbook_.rfind('/') + 1) + ".rels";
    }
    void Begin(size_t entry) override {
        name_ = &package_.Entries()[entry].Name;
        lower_ = AsciiLower(*name_);
        xml_.reset();
        start_ = XmlStart();
        notXml_ = false;
        byMap_ = lower_ == TypesName || lower_ == RootRelsName || IsXmlType(TypeOf(lower_));
    }
    void Feed(const char* p, size_t n) override {
        const XmlStart::Verdict verdict = start_.Feed(p, n);
        if (!xml_ && !notXml_ && (byMap_ || verdict != XmlStart::NotXml)) StartXml();
        if (!xml_) return;
        if (!xml_->Failed()) xml_->Feed(p, n);
        // Text that did not begin as XML after all, nor is XML by the map: not parsed.
        if (!byMap_ && verdict == XmlStart::NotXml) xml_.reset();
        notXml_ = !xml_;
    }
    bool End(const PartBlock& end) override {
        if (!end.HeaderAgrees) return Fail("ローカルヘッダーがディレクトリの記録と一致しません");
        if (!end.Unpacked) return Fail("記録されたサイズまたは CRC と内容が一致しません");
        // A part of blanks alone (or none) is XML only by the map.
        if (byMap_ || start_.Finish() == XmlStart::Xml) {
            if (!xml_) StartXml();
            if (!xml_->Finish()) return Fail(xml_->Reason());
        } else {
            xml_.reset();
        }
        if (!xml_) return true;
        XmlState& s = xml_->State;
        if (s.ValueCells > 0) cells_[lower_] = s.ValueCells;
        if (s.TypesPart) defaults_ = std::move(s.Defaults), overrides_ = std::move(s.Overrides);
        if (s.WorkbookPart) sheetIds_ = std::move(s.SheetIds);
        if (s.RelsPart)
            (lower_ == RootRelsName ? rootRels_ : workbookRelationships_) = std::move(s.Relationships);
        return true;
    }
    // The workbook part the package's relationships name, relative to the root.
    std::string WorkbookName() const {
        for (const auto& [id, rel] : rootRels_)
            if (EndsWith(rel.first, "/officeDocument")) return PartOfTarget("", rel.second);
        return {};
    }
    // The cells of each sheet, in the workbook's order; a sheet whose part holds none that
    // were told (a chart sheet) has 0.
    std::vector<int64_t> SheetCells() const {
        std::vector<int64_t> cells;
        const std::string folder = FolderOf(workbook_);
        for (const std::string& id : sheetIds_) {
            const auto rel = workbookRelationships_.find(id);
            const auto part = rel == workbookRelationships_.end()
                                  ? cells_.end()
                                  : cells_.find(PartOfTarget(folder, rel->second.second));
            cells.push_back(part == cells_.end() ? 0 : part->second);
        }
        return cells;
    }
    std::string Reason;

private:
    // The content type the map gives a part (by its name, or by its extension).
    std::string TypeOf(const std::string& lower) const {
        if (const auto o = overrides_.find(lower); o != overrides_.end()) return o->second;
        const size_t dot = lower.rfind('.');
        if (dot == std::string::npos || lower.find('/', dot) != std::string::npos) return {};
        const auto d = defaults_.find(lower.substr(dot + 1));
        return d == defaults_.end() ? std::string() : d->second;
    }
    void StartXml() {
        xml_ = std::make_unique<XmlText>();
        XmlState& s = xml_->State;
        s.TypesPart = lower_ == TypesName;
        s.RelsPart = lower_ == RootRelsName || (!workbook_.empty() && lower_ == workbookRels_);
        s.WorkbookPart = !workbook_.empty() && lower_ == workbook_;
    }
    bool Fail(const std::string& why) {
        Reason = *name_ + ": " + why;
        return false;
    }
    const ZipPackage& package_;
    const std::string* name_ = nullptr;
    std::string lower_;
    std::unique_ptr<XmlText> xml_;
    XmlStart start_;
    bool byMap_ = false, notXml_ = false;
    std::string workbook_, workbookRels_;
    std::map<std::string, std::string> defaults_, overrides_;
    std::map<std::string, std::pair<std::string, std::string>> rootRels_, workbookRelationships_;
    std::vector<std::string> sheetIds_;
    std::map<std::string, int64_t> cells_; // of each part that holds cells with a value
};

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
    if (!head.starts_with("PK\x03\x04") && !head.starts_with(std::string_view("PK\x05\x06", 4))) {
        XmlStart start;
        start.Feed(head.data(), head.size());
        if (size <= static_cast<int64_t>(head.size())) start.Finish();
        if (start.Result() == XmlStart::NotXml) {
            // The binary workbook (a compound file), or a text.
            result.Sound = head.starts_with("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1") || LooksLikeText(head);
            if (!result.Sound) result.Reason = "ブックとして読めません";
            return result;
        }
        if (size <= static_cast<int64_t>(head.size()) && start.Result() == XmlStart::Undecided) {
            result.Sound = true; // blanks alone: a text without a row
            return result;
        }
        // One XML document: read through the parser as a part is.
        XmlText xml;
        std::unique_ptr<char[]> block(new char[PartBlock::Size]);
        for (int64_t at = 0; at < size; at += PartBlock::Size) {
            if (stopped && stopped()) return result;
            const int64_t got = file.ReadFullAt(at, block.get(), PartBlock::Size);
            if (got <= 0) break;
            xml.Feed(block.get(), static_cast<size_t>(got));
            if (done) done->store(at + got);
            if (xml.Failed()) break;
        }
        result.Sound = xml.Finish();
        if (!result.Sound) result.Reason = xml.Reason();
        return result;
    }

    ZipPackage package;
    if (!package.Open(std::move(file)) || package.Entries().empty()) {
        result.Reason = "ZIP として読めません";
        return result;
    }
    // The map and the package's relationships first, for they tell how the rest is read.
    const std::vector<ZipEntry>& entries = package.Entries();
    std::vector<size_t> first, rest;
    for (size_t i = 0; i < entries.size(); ++i) {
        const std::string lower = AsciiLower(entries[i].Name);
        (lower == TypesName || lower == RootRelsName ? first : rest).push_back(i);
    }
    std::sort(first.begin(), first.end(), [&](size_t a, size_t b) {
        return (AsciiLower(entries[a].Name) == TypesName) > (AsciiLower(entries[b].Name) == TypesName);
    });
    CheckReader reader(package);
    if (!ReadParts(package, first, reader, stopped, done) || !reader.Reason.empty()) {
        result.Reason = reader.Reason;
        return result;
    }
    reader.SetWorkbook(reader.WorkbookName());
    if (!ReadParts(package, rest, reader, stopped, done) || !reader.Reason.empty()) {
        result.Reason = reader.Reason;
        return result;
    }
    result.Sound = true;
    result.SheetCells = reader.SheetCells();
    return result;
}

} // namespace dv
