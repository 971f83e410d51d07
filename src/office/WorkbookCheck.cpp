#include "office/WorkbookCheck.h"

#include <libxml/parser.h>
#include <minizip/unzip.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string_view>

#include "platform/TempFiles.h"

namespace dv {
namespace {

// ---- The package through NativeFile ------------------------------------------------------

// The zip library reads the package through a NativeFile: a regular file only, opened
// without waiting, with 64-bit positions.
struct ZipStream {
    NativeFile File;
    int64_t Pos = 0;
    bool Error = false;
};

voidpf ZCALLBACK ZipOpen(voidpf, const void* path, int mode) {
    if ((mode & ZLIB_FILEFUNC_MODE_READWRITEFILTER) != ZLIB_FILEFUNC_MODE_READ) return nullptr;
    auto stream = std::make_unique<ZipStream>();
    if (!stream->File.Open(static_cast<const char*>(path), NativeFile::Mode::Read)) return nullptr;
    return stream.release();
}
uLong ZCALLBACK ZipRead(voidpf, voidpf s, void* buf, uLong size) {
    auto& z = *static_cast<ZipStream*>(s);
    const int64_t n = z.File.ReadFullAt(z.Pos, buf, size);
    if (n < 0) {
        z.Error = true;
        return 0;
    }
    z.Pos += n;
    return static_cast<uLong>(n);
}
uLong ZCALLBACK ZipWrite(voidpf, voidpf, const void*, uLong) {
    return 0;
}
ZPOS64_T ZCALLBACK ZipTell(voidpf, voidpf s) {
    return static_cast<ZPOS64_T>(static_cast<ZipStream*>(s)->Pos);
}
long ZCALLBACK ZipSeek(voidpf, voidpf s, ZPOS64_T offset, int origin) {
    auto& z = *static_cast<ZipStream*>(s);
    int64_t base = 0;
    if (origin == ZLIB_FILEFUNC_SEEK_CUR) base = z.Pos;
    if (origin == ZLIB_FILEFUNC_SEEK_END) base = z.File.Size();
    if (base < 0 || offset > static_cast<ZPOS64_T>(INT64_MAX - base)) return -1;
    z.Pos = base + static_cast<int64_t>(offset);
    return 0;
}
int ZCALLBACK ZipClose(voidpf, voidpf s) {
    delete static_cast<ZipStream*>(s);
    return 0;
}
int ZCALLBACK ZipError(voidpf, voidpf s) {
    return static_cast<ZipStream*>(s)->Error ? 1 : 0;
}

struct ZipCloser {
    void operator()(void* zip) const { unzClose(zip); }
};
using Zip = std::unique_ptr<void, ZipCloser>;

Zip OpenZip(const std::string& path) {
    zlib_filefunc64_def io{};
    io.zopen64_file = &ZipOpen;
    io.zread_file = &ZipRead;
    io.zwrite_file = &ZipWrite;
    io.ztell64_file = &ZipTell;
    io.zseek64_file = &ZipSeek;
    io.zclose_file = &ZipClose;
    io.zerror_file = &ZipError;
    return Zip(unzOpen2_64(path.c_str(), &io));
}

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

// Unpacks the current part of `zip` to its end, read as `how` (a part that may be XML by
// its first bytes is parsed when `sniff`). The rest of a part that does not parse is
// still read, for its checksum.
void ReadPart(unzFile zip, const unz_file_info64& info, Reading how, bool sniff, PartRead& read,
              const std::atomic<bool>* stop = nullptr) {
    if (unzOpenCurrentFile(zip) != UNZ_OK) return;
    Parser parser;
    constexpr int Block = 1 << 18;
    std::unique_ptr<char[]> plain(new char[Block]);
    bool parsing = false;
    uint64_t total = 0;
    int n = -1;
    do {
        if (stop && stop->load(std::memory_order_relaxed)) break;
        n = unzReadCurrentFile(zip, plain.get(), Block);
        if (n < 0) break;
        if (total == 0 && n > 0 && how == Reading::Bytes && sniff &&
            LooksLikeXml(std::string_view(plain.get(), std::min(n, 64))))
            how = Reading::Parse;
        if (total == 0 && how == Reading::Parse) {
            parser = MakeParser(read.Xml);
            parsing = static_cast<bool>(parser);
        }
        total += static_cast<uint64_t>(n);
        if (how == Reading::CountTags) read.Tags.Feed(plain.get(), static_cast<size_t>(n));
        if (parsing && xmlParseChunk(parser.get(), plain.get(), n, n == 0) != 0) parsing = false;
    } while (n > 0);
    // The checksum is compared when the part was read to its recorded end.
    read.Unpacked = unzCloseCurrentFile(zip) == UNZ_OK && n == 0 && total == info.uncompressed_size;
    read.WellFormed =
        how != Reading::Parse || (parsing && parser->wellFormed && !read.Xml.Dtd && !read.Xml.TooDeep);
}

// Calls `each` for each part in the order of the package's directory until it returns
// false. False when the package does not open or its directory does not read to its end.
template <class Each> bool ForEachPart(unzFile zip, Each each) {
    if (!zip) return false;
    int r = unzGoToFirstFile(zip);
    for (; r == UNZ_OK; r = unzGoToNextFile(zip)) {
        unz_file_info64 info{};
        char name[1024];
        if (unzGetCurrentFileInfo64(zip, &info, name, sizeof name, nullptr, 0, nullptr, 0) != UNZ_OK ||
            info.size_filename >= sizeof name)
            return false;
        if (!each(info, std::string(name, info.size_filename))) return true;
    }
    return r == UNZ_END_OF_LIST_OF_FILE;
}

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
    if (!ForEachPart(OpenZip(path).get(), [&](const unz_file_info64& info, std::string name) {
            parts.push_back({std::move(name), info.uncompressed_size});
            return true;
        }))
        parts.clear();
    return parts;
}

WorkbookProof ProveWorkbook(const std::string& path, const std::vector<SheetCount>& sheets) {
    WorkbookProof result;
    std::vector<bool> found(sheets.size(), false);
    size_t parts = 0;
    const Zip zip = OpenZip(path);
    const bool read = ForEachPart(zip.get(), [&](const unz_file_info64& info, const std::string& name) {
        ++parts;
        result.Part = name;
        result.Result = WorkbookProof::PackageBroken;
        const size_t sheet = SheetNumber(name);
        if (sheet > 0 && sheet <= found.size()) found[sheet - 1] = true;
        PartRead part;
        ReadPart(zip.get(), info,
                 sheet > 0         ? Reading::CountTags
                 : IsXmlPart(name) ? Reading::Parse
                                   : Reading::Bytes,
                 false, part);
        if (!part.Unpacked) return false;
        result.Result = WorkbookProof::PartBroken;
        if (!part.WellFormed) return false;
        if (sheet > 0) {
            const SheetCount count = part.Tags.Count();
            if (!part.Tags.Closed()) return false;
            if (sheet <= sheets.size() &&
                (count.Rows != sheets[sheet - 1].Rows || count.Cells != sheets[sheet - 1].Cells))
                return false;
        }
        result.Result = WorkbookProof::Whole;
        return true;
    });
    if (!read || parts == 0) {
        result = {};
        return result;
    }
    if (result.Result != WorkbookProof::Whole) return result;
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
    file.Close();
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
        if (file.Open(path, NativeFile::Mode::Read))
            for (int64_t at = 0, got = 1; parsing && got > 0 && !(stop && *stop); at += got) {
                got = file.ReadFullAt(at, block.get(), 1 << 18);
                if (got < 0 || xmlParseChunk(parser.get(), block.get(), static_cast<int>(got), got == 0) != 0)
                    parsing = false;
            }
        result.Sound = parsing && parser->wellFormed && !state.Dtd && !state.TooDeep;
        if (!result.Sound) result.Reason = XmlReason(state);
        return result;
    }

    std::map<std::string, int64_t> cells; // of each worksheet part
    std::vector<std::string> sheetIds;
    std::map<std::string, std::string> targets;
    const Zip zip = OpenZip(path);
    const bool read = ForEachPart(zip.get(), [&](const unz_file_info64& info, const std::string& name) {
        PartRead part;
        part.Xml.CountCells = IsWorksheetPart(name);
        part.Xml.WorkbookPart = name == "xl/workbook.xml";
        part.Xml.RelsPart = name == "xl/_rels/workbook.xml.rels";
        ReadPart(zip.get(), info, IsXmlPart(name) ? Reading::Parse : Reading::Bytes, true, part, stop);
        if (!part.Unpacked) {
            result.Reason = name + ": 記録されたサイズまたは CRC と内容が一致しません";
            return false;
        }
        if (!part.WellFormed) {
            result.Reason = name + ": " + XmlReason(part.Xml);
            return false;
        }
        if (part.Xml.CountCells) cells[name] = part.Xml.ValueCells;
        if (part.Xml.WorkbookPart) sheetIds = std::move(part.Xml.SheetIds);
        if (part.Xml.RelsPart) targets = std::move(part.Xml.Targets);
        return true;
    });
    if (!read) {
        if (result.Reason.empty()) result.Reason = "ZIP として読めません";
        return result;
    }
    if (!result.Reason.empty()) return result;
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
