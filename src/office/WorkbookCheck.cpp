#include "office/WorkbookCheck.h"

#include <libxml/parser.h>
#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string_view>
#include <thread>

#include "platform/TempFiles.h"

namespace dv {
namespace {

// ---- The package --------------------------------------------------------------------------

// The zip package is read here, on zlib: the zip reader of minizip 1.1 does not take a
// part's 64-bit sizes from its zip64 field on this platform (they stay 0xFFFFFFFF), so a
// part past 4 GiB would not read. The file is opened through NativeFile: a regular file
// only, without waiting, with 64-bit positions.

uint64_t Le(const unsigned char* p, int bytes) {
    uint64_t v = 0;
    for (int i = bytes - 1; i >= 0; --i) v = v << 8 | p[i];
    return v;
}

// A part as the package's directory records it.
struct ZipEntry {
    std::string Name;
    uint64_t Packed = 0, Size = 0, Offset = 0;
    uint32_t Crc = 0;
    unsigned Method = 0, Flags = 0;
};

// The directory of the package in `file` (the zip64 records and fields read where
// present); false when it does not read as a zip directory.
bool ReadDirectory(NativeFile& file, std::vector<ZipEntry>& entries) {
    const int64_t size = file.Size();
    if (size < 22) return false;
    // The end record lies in the last 22 bytes and a comment of at most 64 KiB.
    const int64_t tailAt = std::max<int64_t>(0, size - (65535 + 22));
    std::string tail(static_cast<size_t>(size - tailAt), '\0');
    if (file.ReadFullAt(tailAt, tail.data(), tail.size()) != static_cast<int64_t>(tail.size())) return false;
    const size_t end = tail.rfind(std::string_view("PK\x05\x06", 4), tail.size() - 22);
    if (end == std::string::npos) return false;
    const auto* e = reinterpret_cast<const unsigned char*>(tail.data() + end);
    uint64_t count = Le(e + 10, 2), dirSize = Le(e + 12, 4), dirAt = Le(e + 16, 4);
    // A zip64 package: its locator just before the end record names the zip64 end record.
    if (end >= 20 && tail.compare(end - 20, 4, std::string_view("PK\x06\x07", 4)) == 0) {
        unsigned char z[56];
        const uint64_t at = Le(e - 20 + 8, 8);
        if (at > static_cast<uint64_t>(size) ||
            file.ReadFullAt(static_cast<int64_t>(at), z, sizeof z) != 56 || Le(z, 4) != 0x06064b50)
            return false;
        count = Le(z + 32, 8);
        dirSize = Le(z + 40, 8);
        dirAt = Le(z + 48, 8);
    }
    if (dirAt > static_cast<uint64_t>(size) || dirSize > static_cast<uint64_t>(size) - dirAt ||
        count > dirSize / 46)
        return false;
    std::string dir(static_cast<size_t>(dirSize), '\0');
    if (file.ReadFullAt(static_cast<int64_t>(dirAt), dir.data(), dir.size()) !=
        static_cast<int64_t>(dir.size()))
        return false;
    const auto* d = reinterpret_cast<const unsigned char*>(dir.data());
    size_t p = 0;
    for (uint64_t i = 0; i < count; ++i) {
        const unsigned char* h = d + p;
        if (p + 46 > dir.size() || Le(h, 4) != 0x02014b50) return false;
        ZipEntry z;
        z.Flags = static_cast<unsigned>(Le(h + 8, 2));
        z.Method = static_cast<unsigned>(Le(h + 10, 2));
        z.Crc = static_cast<uint32_t>(Le(h + 16, 4));
        z.Packed = Le(h + 20, 4);
        z.Size = Le(h + 24, 4);
        z.Offset = Le(h + 42, 4);
        const size_t nameSize = Le(h + 28, 2), extraSize = Le(h + 30, 2), commentSize = Le(h + 32, 2);
        if (p + 46 + nameSize + extraSize + commentSize > dir.size()) return false;
        z.Name.assign(dir, p + 46, nameSize);
        // The zip64 field holds, in this order, each of these that is 0xFFFFFFFF above.
        const unsigned char *x = h + 46 + nameSize, *xEnd = x + extraSize;
        while (xEnd - x >= 4) {
            const size_t id = Le(x, 2), n = Le(x + 2, 2);
            if (static_cast<size_t>(xEnd - x) - 4 < n) return false;
            const unsigned char *v = x + 4, *vEnd = v + n;
            if (id == 1)
                for (uint64_t* field : {&z.Size, &z.Packed, &z.Offset}) {
                    if (*field != 0xFFFFFFFF) continue;
                    if (vEnd - v < 8) return false;
                    *field = Le(v, 8);
                    v += 8;
                }
            x = vEnd;
        }
        entries.push_back(std::move(z));
        p += 46 + nameSize + extraSize + commentSize;
    }
    return true;
}

// The text of one part, unpacked block by block; it reads whole when it unpacks to the
// size and CRC the directory records (never further than that size).
class PartText {
public:
    PartText(NativeFile& file, const ZipEntry& entry) : file_(file), entry_(entry), left_(entry.Packed) {
        unsigned char h[30];
        if (entry.Offset > static_cast<uint64_t>(INT64_MAX) ||
            file.ReadFullAt(static_cast<int64_t>(entry.Offset), h, sizeof h) != 30 ||
            Le(h, 4) != 0x04034b50 || (entry.Flags & 1) != 0 || (entry.Method != 0 && entry.Method != 8))
            return;
        at_ = static_cast<int64_t>(entry.Offset + 30 + Le(h + 26, 2) + Le(h + 28, 2));
        if (entry.Method == 8 && inflateInit2(&stream_, -MAX_WBITS) != Z_OK) return;
        inflating_ = entry.Method == 8;
        ok_ = true;
    }
    ~PartText() {
        if (inflating_) inflateEnd(&stream_);
    }
    PartText(const PartText&) = delete;
    PartText& operator=(const PartText&) = delete;

    // Puts up to n bytes of the text in `out`: the count, 0 at its end, -1 when it does
    // not unpack.
    int Read(char* out, int n) {
        if (!ok_) return -1;
        int made = 0;
        if (!inflating_) {
            const int64_t want = static_cast<int64_t>(std::min<uint64_t>(static_cast<uint64_t>(n), left_));
            if (want > 0 && file_.ReadFullAt(at_, out, static_cast<size_t>(want)) != want) return Broken();
            at_ += want;
            left_ -= static_cast<uint64_t>(want);
            made = static_cast<int>(want);
            ended_ = left_ == 0;
        } else {
            stream_.next_out = reinterpret_cast<Bytef*>(out);
            stream_.avail_out = static_cast<uInt>(n);
            while (stream_.avail_out > 0 && !ended_) {
                if (stream_.avail_in == 0 && left_ > 0) {
                    const int64_t want = static_cast<int64_t>(std::min<uint64_t>(sizeof in_, left_));
                    if (file_.ReadFullAt(at_, in_, static_cast<size_t>(want)) != want) return Broken();
                    at_ += want;
                    left_ -= static_cast<uint64_t>(want);
                    stream_.next_in = reinterpret_cast<Bytef*>(in_);
                    stream_.avail_in = static_cast<uInt>(want);
                }
                const int r = inflate(&stream_, Z_NO_FLUSH);
                if (r == Z_STREAM_END)
                    ended_ = true;
                else if (r != Z_OK && !(r == Z_BUF_ERROR && stream_.avail_in == 0 && left_ > 0))
                    return Broken(); // damaged, or its packed bytes end before the text does
            }
            made = n - static_cast<int>(stream_.avail_out);
        }
        total_ += static_cast<uint64_t>(made);
        if (total_ > entry_.Size) return Broken();
        return made;
    }
    // Read to its end, which is where the directory records it (its CRC is the reader's
    // to compare with Crc).
    bool Whole() const {
        return ok_ && ended_ && total_ == entry_.Size &&
               (!inflating_ || (left_ == 0 && stream_.avail_in == 0));
    }
    uint32_t Crc() const { return entry_.Crc; }

private:
    int Broken() {
        ok_ = false;
        return -1;
    }
    NativeFile& file_;
    const ZipEntry& entry_;
    int64_t at_ = 0;
    uint64_t left_;
    uint64_t total_ = 0;
    bool ok_ = false, inflating_ = false, ended_ = false;
    z_stream stream_{};
    char in_[1 << 16];
};

// ---- Names -------------------------------------------------------------------------------

bool EndsWith(std::string_view s, std::string_view end) {
    return s.size() > end.size() && s.substr(s.size() - end.size()) == end;
}

bool IsXmlPart(std::string_view name) {
    return EndsWith(name, ".xml") || EndsWith(name, ".rels") || EndsWith(name, ".vml");
}

// Text that begins as XML does: a byte-order mark, blanks, then '<'.
bool LooksLikeXml(std::string_view head) {
    if (head.starts_with("\xEF\xBB\xBF")) head.remove_prefix(3);
    const size_t at = head.find_first_not_of(" \t\r\n");
    return at != std::string_view::npos && head[at] == '<';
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

bool IsWorksheetPart(std::string_view name) {
    return name.starts_with("xl/worksheets/") && EndsWith(name, ".xml") &&
           name.find('/', std::string_view("xl/worksheets/").size()) == std::string_view::npos;
}

// ---- XML ---------------------------------------------------------------------------------

bool Is(const xmlChar* name, const char* what) {
    return std::strcmp(reinterpret_cast<const char*>(name), what) == 0;
}

// What the parser learns of one part while it reads it.
struct XmlState {
    bool Dtd = false;     // the document declares a DTD
    bool TooDeep = false; // elements nest deeper than MaxDepth
    int Depth = 0;
    // A worksheet: its cells that hold a value (c > v or c > is under sheetData > row).
    bool CountCells = false;
    bool InSheetData = false, InRow = false, InCell = false, CellCounted = false;
    int64_t ValueCells = 0;
    // The workbook part: its sheets' relationship ids in order. The workbook's
    // relationships: each id's target.
    bool WorkbookPart = false, RelsPart = false;
    std::vector<std::string> SheetIds;
    std::map<std::string, std::string> Targets;
};

// Deeper than any part of a workbook nests (a sheet's cell text is 7 deep): the parser of
// the suite is not given a part that nests without bound.
constexpr int MaxDepth = 256;

XmlState& StateOf(void* ctx) {
    return *static_cast<XmlState*>(static_cast<xmlParserCtxt*>(ctx)->_private);
}

// The value of an attribute (local name, any namespace or the given one) of a start tag.
std::string Attribute(int count, const xmlChar** attrs, const char* name, const char* ns = nullptr) {
    for (int i = 0; i < count; ++i) {
        const xmlChar** a = attrs + 5 * i; // local name, prefix, URI, value, end
        if (!Is(a[0], name)) continue;
        if (ns && (!a[2] || !Is(a[2], ns))) continue;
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
    if (s.CountCells) {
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
    } else if (s.WorkbookPart && s.Depth == 3 && Is(name, "sheet")) {
        s.SheetIds.push_back(Attribute(
            count, attrs, "id", "http://schemas.openxmlformats.org/officeDocument/2006/relationships"));
    } else if (s.RelsPart && s.Depth == 2 && Is(name, "Relationship")) {
        s.Targets[Attribute(count, attrs, "Id")] = Attribute(count, attrs, "Target");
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
// file is loaded, entities are not expanded, the depth of elements is bounded by the
// parser's default.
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

// A text the parser was given whole reads as a sound XML document: well-formed, without
// a DTD, nesting at most MaxDepth deep.
bool ParsedSound(const Parser& parser, bool parsing, const XmlState& xml) {
    return parsing && parser->wellFormed && !xml.Dtd && !xml.TooDeep;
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

// ---- Parts ---------------------------------------------------------------------------------

// How a part is read: its bytes for their size and checksum alone, through the parser,
// or (a sheet of the writer library) through the tag count.
enum class Reading { Bytes, Parse, CountTags };

// What reading one part found.
struct PartRead {
    bool Unpacked = false; // to its recorded size and checksum
    bool WellFormed = false;
    XmlState Xml;
    TagCount Tags;
};

// Blocks handed from the thread that unpacks them to a second thread that reads them
// (counts or parses), so that the next block is unpacked while the last is read. Two
// buffers take turns; the blocks are read in the order they were given.
class BlockPipe {
public:
    static constexpr int Block = 1 << 18;
    explicit BlockPipe(std::function<void(const char*, int)> read)
        : read_(std::move(read)), worker_([this] { Work(); }) {}
    ~BlockPipe() { Finish(); }
    // The buffer to fill next, once the reader is done with it.
    char* Next() {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return !full_[next_]; });
        return buffers_[next_].get();
    }
    // Gives the reader the n bytes put in the buffer of Next (0: the part's end).
    void Give(int n) {
        {
            std::lock_guard lock(mutex_);
            sizes_[next_] = n;
            full_[next_] = true;
        }
        changed_.notify_all();
        next_ ^= 1;
    }
    // Waits until every block given was read.
    void Finish() {
        if (!worker_.joinable()) return;
        {
            std::lock_guard lock(mutex_);
            done_ = true;
        }
        changed_.notify_all();
        worker_.join();
    }

private:
    void Work() {
        for (int i = 0;; i ^= 1) {
            int n;
            {
                std::unique_lock lock(mutex_);
                changed_.wait(lock, [&] { return full_[i] || done_; });
                if (!full_[i]) return;
                n = sizes_[i];
            }
            read_(buffers_[i].get(), n);
            {
                std::lock_guard lock(mutex_);
                full_[i] = false;
            }
            changed_.notify_all();
        }
    }
    std::function<void(const char*, int)> read_;
    std::unique_ptr<char[]> buffers_[2] = {std::make_unique<char[]>(Block), std::make_unique<char[]>(Block)};
    int sizes_[2] = {0, 0};
    bool full_[2] = {false, false};
    bool done_ = false;
    int next_ = 0;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::thread worker_; // last: starts when the rest is in place
};

// Unpacks a part to its end, read as `how` (a part that may be XML by its first bytes is
// parsed when `sniff`). The rest of a part that does not parse is still read, for its
// checksum. The checksum, the counting and the parsing run beside the unpacking.
void ReadPart(PartText& text, Reading how, bool sniff, PartRead& read,
              const std::atomic<bool>* stop = nullptr) {
    Parser parser;
    bool parsing = false, first = true;
    uint32_t crc = 0;
    auto consume = [&](const char* p, int n) {
        crc = static_cast<uint32_t>(crc32(crc, reinterpret_cast<const Bytef*>(p), static_cast<uInt>(n)));
        if (first && n > 0 && how == Reading::Bytes && sniff &&
            LooksLikeXml(std::string_view(p, static_cast<size_t>(std::min(n, 64)))))
            how = Reading::Parse;
        if (first && how == Reading::Parse) {
            parser = MakeParser(read.Xml);
            parsing = static_cast<bool>(parser);
        }
        first = false;
        if (how == Reading::CountTags) read.Tags.Feed(p, static_cast<size_t>(n));
        if (parsing && xmlParseChunk(parser.get(), p, n, n == 0) != 0) parsing = false;
    };
    int n = -1;
    {
        BlockPipe pipe(consume);
        do {
            if (stop && stop->load(std::memory_order_relaxed)) break;
            n = text.Read(pipe.Next(), BlockPipe::Block);
            if (n < 0) break;
            pipe.Give(n);
        } while (n > 0);
        pipe.Finish();
    }
    read.Unpacked = n == 0 && text.Whole() && crc == text.Crc();
    read.WellFormed = how != Reading::Parse || ParsedSound(parser, parsing, read.Xml);
}

// The package at `path`: its file and its directory; Read false when it does not read.
struct Package {
    NativeFile File;
    std::vector<ZipEntry> Parts;
    bool Read = false;
    explicit Package(const std::string& path) {
        Read = File.Open(path, NativeFile::Mode::Read) && ReadDirectory(File, Parts);
    }
    // The package in a file already open.
    explicit Package(NativeFile file) : File(std::move(file)) { Read = ReadDirectory(File, Parts); }
};

// Why an XML text that did not parse whole is refused.
std::string XmlReason(const XmlState& xml) {
    if (xml.Dtd) return "DTD を宣言しています";
    if (xml.TooDeep) return "要素の入れ子が深すぎます";
    return "XML として正しくありません";
}

// A relationship's target as a part name: relative to "xl/", or from the root when it
// begins with '/'.
std::string PartOfTarget(const std::string& target) {
    if (target.starts_with("/")) return target.substr(1);
    return "xl/" + target;
}

} // namespace

std::vector<WorkbookPart> WorkbookParts(const std::string& path) {
    std::vector<WorkbookPart> parts;
    const Package package(path);
    if (package.Read)
        for (const ZipEntry& z : package.Parts) parts.push_back({z.Name, z.Size});
    return parts;
}

WorkbookProof ProveWorkbook(const std::string& path, const std::vector<SheetCount>& sheets) {
    WorkbookProof result;
    std::vector<bool> found(sheets.size(), false);
    Package package(path);
    if (!package.Read || package.Parts.empty()) return result;
    for (const ZipEntry& entry : package.Parts) {
        const std::string& name = entry.Name;
        result.Part = name;
        result.Result = WorkbookProof::PackageBroken;
        const size_t sheet = SheetNumber(name);
        if (sheet > 0 && sheet <= found.size()) found[sheet - 1] = true;
        PartRead part;
        PartText text(package.File, entry);
        ReadPart(text,
                 sheet > 0         ? Reading::CountTags
                 : IsXmlPart(name) ? Reading::Parse
                                   : Reading::Bytes,
                 false, part);
        if (!part.Unpacked) return result;
        result.Result = WorkbookProof::PartBroken;
        if (!part.WellFormed) return result;
        if (sheet > 0) {
            const SheetCount count = part.Tags.Count();
            if (!part.Tags.Closed()) return result;
            if (sheet <= sheets.size() &&
                (count.Rows != sheets[sheet - 1].Rows || count.Cells != sheets[sheet - 1].Cells))
                return result;
        }
        result.Result = WorkbookProof::Whole;
    }
    for (size_t i = 0; i < found.size(); ++i)
        if (!found[i]) {
            result.Result = WorkbookProof::PackageBroken;
            result.Part = "xl/worksheets/sheet" + std::to_string(i + 1) + ".xml";
            return result;
        }
    return result;
}

WorkbookCheck CheckWorkbook(const std::string& path, const std::atomic<bool>* stop) {
    WorkbookCheck result;
    NativeFile file;
    char head[64];
    int64_t n = -1;
    if (file.Open(path, NativeFile::Mode::Read)) n = file.ReadFullAt(0, head, sizeof head);
    if (n < 0) {
        result.Sound = true; // the suite's run tells that it cannot be read
        return result;
    }
    const std::string_view start(head, static_cast<size_t>(n));
    if (!start.starts_with("PK\x03\x04") && !start.starts_with("PK\x05\x06")) {
        if (!start.starts_with("\xEF\xBB\xBF<?xml") && !start.starts_with("<?xml")) {
            result.Sound = true; // a binary workbook, or text
            return result;
        }
        // One XML document: read through the parser as a part is.
        XmlState state;
        Parser parser = MakeParser(state);
        std::unique_ptr<char[]> block(new char[1 << 18]);
        bool parsing = static_cast<bool>(parser);
        for (int64_t at = 0, got = 1; parsing && got > 0 && !(stop && *stop); at += got) {
            got = file.ReadFullAt(at, block.get(), 1 << 18);
            if (got < 0 || xmlParseChunk(parser.get(), block.get(), static_cast<int>(got), got == 0) != 0)
                parsing = false;
        }
        result.Sound = ParsedSound(parser, parsing, state);
        if (!result.Sound) result.Reason = XmlReason(state);
        return result;
    }

    std::map<std::string, int64_t> cells; // of each worksheet part
    std::vector<std::string> sheetIds;
    std::map<std::string, std::string> targets;
    Package package(std::move(file));
    if (!package.Read || package.Parts.empty()) {
        result.Reason = "ZIP として読めません";
        return result;
    }
    for (const ZipEntry& entry : package.Parts) {
        const std::string& name = entry.Name;
        PartRead part;
        part.Xml.CountCells = IsWorksheetPart(name);
        part.Xml.WorkbookPart = name == "xl/workbook.xml";
        part.Xml.RelsPart = name == "xl/_rels/workbook.xml.rels";
        PartText text(package.File, entry);
        ReadPart(text, IsXmlPart(name) ? Reading::Parse : Reading::Bytes, true, part, stop);
        if (!part.Unpacked) {
            result.Reason = name + ": 記録されたサイズまたは CRC と内容が一致しません";
            return result;
        }
        if (!part.WellFormed) {
            result.Reason = name + ": " + XmlReason(part.Xml);
            return result;
        }
        if (part.Xml.CountCells) cells[name] = part.Xml.ValueCells;
        if (part.Xml.WorkbookPart) sheetIds = std::move(part.Xml.SheetIds);
        if (part.Xml.RelsPart) targets = std::move(part.Xml.Targets);
    }
    result.Sound = true;
    // The cells of each sheet in the workbook's order; a sheet whose part is not told
    // (a chart sheet) holds none.
    for (const std::string& id : sheetIds) {
        const auto target = targets.find(id);
        const auto part = target == targets.end() ? cells.end() : cells.find(PartOfTarget(target->second));
        result.SheetCells.push_back(part == cells.end() ? 0 : part->second);
    }
    return result;
}

} // namespace dv
