// The globals of a binary workbook's stream (BIFF 8 and 5): the records before its
// sheets' substreams, decoded once into what the sheets, their cells and their formulas
// take from them.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "office/biff/BiffStream.h"
#include "office/biff/BiffTexts.h"

namespace dv::biff {

// A FORMAT record's number format: its id and code (BIFF 8: the count of its characters
// in two bytes, their flags and the characters; BIFF 5: the count of its bytes in one, in
// the code page); a text fault Cut where it does not fill the record exactly.
inline BookText ReadFormatRecord(ByteCursor in, bool biff8, unsigned codePage, uint32_t& id) {
    id = in.U16();
    BookText code = biff8 ? Biff8Text(in, in.U16(), false) : Biff5Text(in, in.U8(), codePage);
    if (code && in.Left() != 0) code.Fault = TextFault::Cut;
    return code;
}

// The globals of a workbook stream, read once for the check of its sheets, the stored
// results of its formulas and the reading of its cells (ReadGlobals).
struct Globals {
    bool Biff8 = true;        // else BIFF 5: its records and tokens laid out as such
    unsigned CodePage = 1252; // BIFF 5's texts' (CODEPAGE)
    bool Date1904 = false;    // DATEMODE
    size_t Selected = 0;      // the sheet the first WINDOW1 selects
    // The start record's history names the platform a version of the spreadsheet saved
    // the book on (BIFF 5's, the build and year of the version); other writers may leave
    // it empty, and may store placeholders as results (a text result as the number 0).
    bool Spreadsheets = false;
    // The sheets listed (BOUNDSHEET): the place of each one's substream, its type (0
    // cells, 1 macro sheet, 2 chart, 6 module), whether hidden, its name.
    struct Sheet {
        uint32_t At = 0;
        unsigned Type = 0;
        bool Hidden = false;
        std::string Name;
    };
    std::vector<Sheet> Sheets;
    uint64_t End = 0; // where the records after the globals' end record start

    // Each cell format's number format (XF, those of 4 bytes at least), the formats'
    // codes (FORMAT, those that read), the shared strings (SST, read where asked) and
    // which of those hold UTF-16 that does not read (their numbers in order); why these
    // do not all read as the cells need them (the first XF not of its version's length,
    // FORMAT that does not read, shared strings that do not), or empty.
    std::vector<uint32_t> NumberFormats;
    std::unordered_map<uint32_t, std::string> FormatCodes;
    // The shared strings one after another in one text, each's end after it: no string
    // of its own for each of a large table's million.
    struct StringTable {
        std::string Bytes;
        std::vector<size_t> Ends;
        bool AnyEmpty = false; // whether one of them is empty
        size_t size() const { return Ends.size(); }
        std::string_view operator[](size_t i) const {
            const size_t from = i == 0 ? 0 : Ends[i - 1];
            return std::string_view(Bytes).substr(from, Ends[i] - from);
        }
    };
    StringTable Strings;
    uint64_t StringsAt = 0; // where the shared strings' record stands, 0 for none
    std::vector<uint32_t> UnpairedStrings;
    std::string CellsUnread;

    // What the formulas refer to: the books (SUPBOOK: this one, an add-in's functions,
    // another workbook), the sheets of those references (EXTERNSHEET), the names of the
    // books (EXTERNNAME) and of this one (NAME). In BIFF 5 each EXTERNSHEET names its book
    // and sheet itself: it is a book and a reference to it. LinksUnread: the books or
    // references do not read.
    enum class Book : char { Own, AddIn, Other };
    struct Supporting {
        Book Kind = Book::Other;
        std::vector<std::string> Names;
    };
    struct Reference {
        unsigned Book = 0;
        int First = 0, Last = 0;
    };
    std::vector<Supporting> Books;
    std::vector<Reference> References;
    std::vector<std::string> Names;
    bool LinksUnread = false;
};

// Reads the globals of the workbook stream `window` into `g` (its shared strings where
// `strings`); why the stream is no BIFF 5 or 8 workbook whose globals read (a record past
// the stream or not of its type's length, globals that do not end, a start within them,
// encrypted records, a sheet's entry or name that does not read), or nothing. Stops, an
// empty reason, once `stopped` says so.
std::optional<std::string> ReadGlobals(Window& window, Globals& g, bool strings,
                                       const std::function<bool()>& stopped);

// Reads the shared strings of globals read without them (ReadGlobals, `strings` false)
// from their record in `window`, as ReadGlobals reads them; why the globals do not read,
// or nothing.
std::optional<std::string> ReadSharedStrings(Window& window, Globals& g);

// A record of BIFF 5's books and names into `links`: an EXTERNSHEET names one book and
// sheet, its name's bytes counted in one byte and marked by the first: 0x02 to 0x04 this
// book's (the formula's sheet, a sheet named, itself), 0x3A alone an add-in's functions,
// another workbook's otherwise (0x01 its path); an EXTERNNAME a name of the last.
void ReadLink5(unsigned type, ByteCursor in, Globals& links);

} // namespace dv::biff
