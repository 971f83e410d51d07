#include "office/WorkbookCheck.h"

#include <libxml/parser.h>
#include <minizip/unzip.h>

#include <cstring>
#include <memory>
#include <mutex>
#include <string_view>

namespace dv {
namespace {

struct ZipCloser {
    void operator()(void* zip) const { unzClose(zip); }
};
using Zip = std::unique_ptr<void, ZipCloser>;

struct ParserFree {
    void operator()(xmlParserCtxt* p) const { xmlFreeParserCtxt(p); }
};
using Parser = std::unique_ptr<xmlParserCtxt, ParserFree>;

bool EndsWith(std::string_view s, std::string_view end) {
    return s.size() > end.size() && s.substr(s.size() - end.size()) == end;
}

bool IsXmlPart(std::string_view name) {
    return EndsWith(name, ".xml") || EndsWith(name, ".rels");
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

// The rows of a worksheet's sheetData (worksheet > sheetData > row > c) and their cells,
// counted as the parser passes their start tags.
struct SheetScan {
    int Depth = 0;
    bool InSheetData = false;
    bool InRow = false;
    SheetCount Count;

    static bool Is(const xmlChar* name, const char* what) {
        return std::strcmp(reinterpret_cast<const char*>(name), what) == 0;
    }
    static void Start(void* ctx, const xmlChar* name, const xmlChar*, const xmlChar*, int, const xmlChar**,
                      int, int, const xmlChar**) {
        auto& s = *static_cast<SheetScan*>(static_cast<xmlParserCtxt*>(ctx)->_private);
        ++s.Depth;
        if (s.Depth == 2) {
            s.InSheetData = Is(name, "sheetData");
        } else if (s.Depth == 3 && s.InSheetData) {
            s.InRow = Is(name, "row");
            if (s.InRow) ++s.Count.Rows;
        } else if (s.Depth == 4 && s.InRow && Is(name, "c")) {
            ++s.Count.Cells;
        }
    }
    static void End(void* ctx, const xmlChar*, const xmlChar*, const xmlChar*) {
        auto& s = *static_cast<SheetScan*>(static_cast<xmlParserCtxt*>(ctx)->_private);
        if (s.Depth == 2) s.InSheetData = false;
        if (s.Depth == 3) s.InRow = false;
        --s.Depth;
    }
};

// A part that is not well-formed is refused; the parser's text about it is not shown.
void Quiet(void*, const xmlError*) {}

// A streaming parser of one XML document: no tree is built, no DTD or other file is
// loaded, entities are not expanded. `scan` counts a sheet's rows and cells.
Parser MakeParser(SheetScan* scan) {
    static std::once_flag init;
    std::call_once(init, [] { xmlInitParser(); });
    xmlSAXHandler sax{};
    sax.initialized = XML_SAX2_MAGIC;
    sax.serror = reinterpret_cast<xmlStructuredErrorFunc>(&Quiet);
    if (scan) {
        sax.startElementNs = &SheetScan::Start;
        sax.endElementNs = &SheetScan::End;
    }
    Parser parser(xmlCreatePushParserCtxt(&sax, nullptr, nullptr, 0, nullptr));
    if (parser) {
        xmlCtxtUseOptions(parser.get(), XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
        parser->_private = scan;
    }
    return parser;
}

// Unpacks the current part to its end, through the parser when it is XML. False (the
// outcome in `result`) when it is not whole.
bool ProvePart(unzFile zip, const unz_file_info64& info, const std::string& name,
               const std::vector<SheetCount>& sheets, WorkbookProof& result) {
    result.Part = name;
    result.Result = WorkbookProof::PackageBroken;
    if (unzOpenCurrentFile(zip) != UNZ_OK) return false;
    const bool xml = IsXmlPart(name);
    const size_t sheet = SheetNumber(name);
    SheetScan scan;
    Parser parser = xml ? MakeParser(sheet > 0 ? &scan : nullptr) : nullptr;
    constexpr int Block = 1 << 18;
    std::unique_ptr<char[]> plain(new char[Block]);
    bool wellFormed = xml && parser;
    uint64_t total = 0;
    int n;
    // The rest of a part that does not parse is still read, for its checksum.
    do {
        n = unzReadCurrentFile(zip, plain.get(), Block);
        if (n < 0) break;
        total += static_cast<uint64_t>(n);
        if (wellFormed && xmlParseChunk(parser.get(), plain.get(), n, n == 0) != 0) wellFormed = false;
    } while (n > 0);
    // The checksum is compared when the part was read to its recorded end.
    if (unzCloseCurrentFile(zip) != UNZ_OK || n < 0 || total != info.uncompressed_size) return false;
    result.Result = WorkbookProof::PartBroken;
    if (xml && (!wellFormed || !parser->wellFormed)) return false;
    if (sheet > 0 && sheet <= sheets.size() &&
        (scan.Count.Rows != sheets[sheet - 1].Rows || scan.Count.Cells != sheets[sheet - 1].Cells))
        return false;
    result.Result = WorkbookProof::Whole;
    return true;
}

// Calls `each` for each part in the order of the package's directory until it returns
// false. False when the package does not open or its directory does not read to its end.
template <class Each> bool ForEachPart(const std::string& path, Each each) {
    Zip zip(unzOpen64(path.c_str()));
    if (!zip) return false;
    int r = unzGoToFirstFile(zip.get());
    for (; r == UNZ_OK; r = unzGoToNextFile(zip.get())) {
        unz_file_info64 info{};
        char name[1024];
        if (unzGetCurrentFileInfo64(zip.get(), &info, name, sizeof name, nullptr, 0, nullptr, 0) != UNZ_OK ||
            info.size_filename >= sizeof name)
            return false;
        if (!each(zip.get(), info, std::string(name, info.size_filename))) return true;
    }
    return r == UNZ_END_OF_LIST_OF_FILE;
}

} // namespace

std::vector<WorkbookPart> WorkbookParts(const std::string& path) {
    std::vector<WorkbookPart> parts;
    if (!ForEachPart(path, [&](unzFile, const unz_file_info64& info, std::string name) {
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
    const bool read =
        ForEachPart(path, [&](unzFile zip, const unz_file_info64& info, const std::string& name) {
            ++parts;
            const size_t sheet = SheetNumber(name);
            if (sheet > 0 && sheet <= found.size()) found[sheet - 1] = true;
            return ProvePart(zip, info, name, sheets, result);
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

} // namespace dv
