#include "office/BiffResults.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <unordered_map>
#include <vector>

#include "office/BiffRecords.h"

namespace dv {
namespace {

using namespace biff;

// A function of the spreadsheet's own table by its number in a formula's tokens (the
// iftab values of the binary format's function table, Ftab), with the count of its
// arguments where it always takes the same (-1 where a call says how many). Only the
// functions a message names or the rule of stored results looks for are needed: a
// formula calling another is named by its other functions, or by "FUNCTION" and the
// number where the call gives the count of its arguments.
struct BuiltIn {
    uint16_t Number;
    int8_t Arguments;
    const char* Name;
};

// clang-format off
constexpr BuiltIn BuiltIns[] = {
    {0, -1, "COUNT"}, {1, -1, "IF"}, {2, 1, "ISNA"}, {3, 1, "ISERROR"}, {4, -1, "SUM"},
    {5, -1, "AVERAGE"}, {6, -1, "MIN"}, {7, -1, "MAX"}, {8, -1, "ROW"}, {9, -1, "COLUMN"},
    {10, 0, "NA"}, {11, -1, "NPV"}, {12, -1, "STDEV"}, {13, -1, "DOLLAR"}, {14, -1, "FIXED"},
    {15, 1, "SIN"}, {16, 1, "COS"}, {17, 1, "TAN"}, {18, 1, "ATAN"}, {19, 0, "PI"},
    {20, 1, "SQRT"}, {21, 1, "EXP"}, {22, 1, "LN"}, {23, 1, "LOG10"}, {24, 1, "ABS"},
    {25, 1, "INT"}, {26, 1, "SIGN"}, {27, 2, "ROUND"}, {28, -1, "LOOKUP"}, {29, -1, "INDEX"},
    {30, 2, "REPT"}, {31, 3, "MID"}, {32, 1, "LEN"}, {33, 1, "VALUE"}, {34, 0, "TRUE"},
    {35, 0, "FALSE"}, {36, -1, "AND"}, {37, -1, "OR"}, {38, 1, "NOT"}, {39, 2, "MOD"},
    {40, 3, "DCOUNT"}, {41, 3, "DSUM"}, {42, 3, "DAVERAGE"}, {43, 3, "DMIN"}, {44, 3, "DMAX"},
    {45, 3, "DSTDEV"}, {46, -1, "VAR"}, {47, 3, "DVAR"}, {48, 2, "TEXT"}, {56, -1, "PV"},
    {57, -1, "FV"}, {58, -1, "NPER"}, {59, -1, "PMT"}, {60, -1, "RATE"}, {62, -1, "IRR"},
    {63, 0, "RAND"}, {64, -1, "MATCH"}, {65, 3, "DATE"}, {66, 3, "TIME"}, {67, 1, "DAY"},
    {68, 1, "MONTH"}, {69, 1, "YEAR"}, {70, -1, "WEEKDAY"}, {71, 1, "HOUR"}, {72, 1, "MINUTE"},
    {73, 1, "SECOND"}, {74, 0, "NOW"}, {76, 1, "ROWS"}, {77, 1, "COLUMNS"}, {78, -1, "OFFSET"},
    {82, -1, "SEARCH"}, {100, -1, "CHOOSE"}, {101, -1, "HLOOKUP"}, {102, -1, "VLOOKUP"},
    {109, -1, "LOG"}, {111, 1, "CHAR"}, {112, 1, "LOWER"}, {113, 1, "UPPER"}, {114, 1, "PROPER"},
    {115, -1, "LEFT"}, {116, -1, "RIGHT"}, {117, 2, "EXACT"}, {118, 1, "TRIM"}, {119, 4, "REPLACE"},
    {120, -1, "SUBSTITUTE"}, {121, 1, "CODE"}, {124, -1, "FIND"}, {125, -1, "CELL"},
    {126, 1, "ISERR"}, {127, 1, "ISTEXT"}, {128, 1, "ISNUMBER"}, {129, 1, "ISBLANK"}, {130, 1, "T"},
    {131, 1, "N"}, {140, 1, "DATEVALUE"}, {141, 1, "TIMEVALUE"}, {148, -1, "INDIRECT"},
    {150, -1, "CALL"}, {162, 1, "CLEAN"}, {169, -1, "COUNTA"}, {183, -1, "PRODUCT"},
    {184, 1, "FACT"}, {197, -1, "TRUNC"}, {204, -1, "USDOLLAR"}, {205, -1, "FINDB"},
    {206, -1, "SEARCHB"}, {207, 4, "REPLACEB"}, {208, -1, "LEFTB"}, {209, -1, "RIGHTB"},
    {210, 3, "MIDB"}, {211, 1, "LENB"}, {212, 2, "ROUNDUP"}, {213, 2, "ROUNDDOWN"}, {214, 1, "ASC"},
    {215, 1, "JIS"}, {216, -1, "RANK"}, {219, -1, "ADDRESS"}, {220, -1, "DAYS360"}, {221, 0, "TODAY"},
    {227, -1, "MEDIAN"}, {228, -1, "SUMPRODUCT"}, {261, 1, "ERROR.TYPE"}, {267, -1, "REGISTER.ID"},
    {285, 2, "FLOOR"}, {288, 2, "CEILING"}, {325, 2, "LARGE"}, {326, 2, "SMALL"},
    {336, -1, "CONCATENATE"}, {337, 2, "POWER"}, {344, -1, "SUBTOTAL"}, {345, -1, "SUMIF"},
    {346, 2, "COUNTIF"}, {347, 1, "COUNTBLANK"}, {351, 3, "DATEDIF"}, {352, 1, "DATESTRING"},
    {353, 2, "NUMBERSTRING"}, {354, -1, "ROMAN"}, {358, -1, "GETPIVOTDATA"}, {359, -1, "HYPERLINK"},
    {360, 1, "PHONETIC"}, {368, 1, "BAHTTEXT"}, {379, -1, "RTD"}, {380, -1, "CUBEVALUE"},
    {381, -1, "CUBEMEMBER"}, {382, -1, "CUBEMEMBERPROPERTY"}, {383, -1, "CUBERANKEDMEMBER"},
    {477, -1, "CUBEKPIMEMBER"}, {478, -1, "CUBESET"}, {479, 1, "CUBESETCOUNT"}, {480, 2, "IFERROR"},
    {481, -1, "COUNTIFS"}, {482, -1, "SUMIFS"}, {483, -1, "AVERAGEIF"}, {484, -1, "AVERAGEIFS"},
};
// clang-format on

const BuiltIn* BuiltInOf(unsigned number) {
    const auto at = std::lower_bound(std::begin(BuiltIns), std::end(BuiltIns), number,
                                     [](const BuiltIn& b, unsigned n) { return b.Number < n; });
    return at != std::end(BuiltIns) && at->Number == number ? at : nullptr;
}

// A number as the other readers give it: the shortest text that reads back as the same.
std::string NumberText(double value) {
    char text[32];
    const auto [end, error] = std::to_chars(text, text + sizeof text, value);
    return error == std::errc() ? std::string(text, end) : std::string();
}

// What the globals give the formulas: the books their references name (SUPBOOK: this
// one, an add-in's functions, another workbook), the sheets of those references
// (EXTERNSHEET), the names of the books (EXTERNNAME) and of this one (NAME). In BIFF 5
// each EXTERNSHEET names its book and sheet itself: it is a book and a reference to it.
struct Globals {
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
    std::vector<uint32_t> Sheets; // each listed sheet's place of its substream
    bool Unread = false;          // the books or references do not read
    bool Biff8 = true;            // else BIFF 5: its records and tokens laid out as such
    unsigned CodePage = 1252;     // BIFF 5's texts' (CODEPAGE)
    // The start record's history names the platform a version of the spreadsheet saved
    // the book on (BIFF 5's, the build and year of the version); other writers may leave
    // it empty, and may store placeholders as results (a text result as the number 0).
    bool Spreadsheets = false;
};

// The most characters of a formula spelled out (enough to name it and tell a TEXT call),
// and of all the texts spelled on the way to it: a formula of many tokens is not
// copied again for each.
constexpr size_t MaxSpelled = 8192, MaxSpelledWork = 1 << 16;

// A formula's tokens spelled out as its text ("TEXT(A2,\"ggge\")"), relative references
// (of a shared formula) taken from the cell at `row`, `column` (0-based); and what the
// tokens name whether they spell out or not: a reference to another workbook, and the
// functions in the order the tokens give them.
struct Spelling {
    bool Read = true;     // the tokens read whole (each within the formula)
    bool Spelled = false; // and spell a formula, in Text
    bool External = false;
    std::string Text;
    std::string Functions; // "NAME()" for each function, in their order
    // The formula's value is a truth value: its last operation is a comparison or a
    // function that gives one.
    bool Logical = false;
};

// Whether the function of its number gives a truth value: TRUE, FALSE, AND, OR, NOT,
// EXACT and the IS functions.
bool GivesTruth(unsigned number) {
    switch (number) {
    case 2:   // ISNA
    case 3:   // ISERROR
    case 34:  // TRUE
    case 35:  // FALSE
    case 36:  // AND
    case 37:  // OR
    case 38:  // NOT
    case 105: // ISREF
    case 117: // EXACT
    case 126: // ISERR
    case 127: // ISTEXT
    case 128: // ISNUMBER
    case 129: // ISBLANK
    case 190: // ISNONTEXT
    case 198: // ISLOGICAL
        return true;
    default:
        return false;
    }
}

std::string ColumnLetters(unsigned column) {
    std::string letters;
    for (unsigned c = column + 1; c > 0; c = (c - 1) / 26)
        letters.insert(letters.begin(), static_cast<char>('A' + (c - 1) % 26));
    return letters;
}

// A cell's reference: `rowField` and `columnField` as BIFF 8 gives them (the column's
// flags: bit 14 the column relative, bit 15 the row), as offsets from `row`, `column`
// where `offsets` (a shared formula's).
std::string CellReference(unsigned rowField, unsigned columnField, bool offsets, unsigned row,
                          unsigned column) {
    const bool columnRelative = (columnField & 0x4000) != 0, rowRelative = (columnField & 0x8000) != 0;
    unsigned r = rowField, c = columnField & 0x3FFF;
    if (offsets && rowRelative) r = (row + static_cast<unsigned>(static_cast<int16_t>(rowField))) & 0xFFFF;
    if (offsets && columnRelative)
        c = (column + static_cast<unsigned>(static_cast<int8_t>(columnField & 0xFF))) & 0xFF;
    std::string text;
    if (!columnRelative) text += '$';
    text += ColumnLetters(c);
    if (!rowRelative) text += '$';
    text += std::to_string(r + 1);
    return text;
}

std::string Quoted(const std::string& text, char quote) {
    std::string out(1, quote);
    for (char c : text) {
        if (c == quote) out += quote;
        out += c;
    }
    return out + quote;
}

// A short text of BIFF 8 at `p` (its count of characters in one byte, its flags in the
// next), within `n` bytes; its size in `used`. Nothing where it passes them.
std::optional<std::string> ShortText(const unsigned char* p, size_t n, size_t& used) {
    if (n < 2) return std::nullopt;
    const size_t count = p[0];
    const bool wide = (p[1] & 1) != 0;
    used = 2 + count * (wide ? 2 : 1);
    if (used > n) return std::nullopt;
    return Biff8Text(p + 2, count, wide);
}

// The sheet part of a reference to the sheets `ref` gives: "Sheet1!", "'My sheet'!",
// "Sheet1:Sheet3!", "[2]S!" for another workbook's.
std::string SheetPrefix(const Globals::Reference& ref, const Globals& globals, const BookSheets& book,
                        bool& external) {
    const bool own = ref.Book < globals.Books.size() && globals.Books[ref.Book].Kind == Globals::Book::Own;
    if (!own) {
        external = true;
        return "[" + std::to_string(ref.Book + 1) + "]S!";
    }
    auto name = [&](int sheet) -> std::string {
        if (sheet < 0 || static_cast<size_t>(sheet) >= book.Sheets.size()) return "#REF!";
        return Quoted(book.Sheets[static_cast<size_t>(sheet)].Name, '\'');
    };
    if (ref.First < 0 || static_cast<size_t>(ref.First) >= book.Sheets.size()) return "#REF!";
    return name(ref.First) + (ref.Last != ref.First ? ":" + name(ref.Last) : std::string()) + "!";
}

// The sheets of a reference through the EXTERNSHEET entry `index` (BIFF 8); "#REF!" for none.
std::string SheetPrefix(unsigned index, const Globals& globals, const BookSheets& book, bool& external) {
    if (index >= globals.References.size()) return "#REF!";
    return SheetPrefix(globals.References[index], globals, book, external);
}

// BIFF 5's: `index` below 0 this book's sheets `first` to `last`; above, the one-based
// EXTERNSHEET whose book and sheet it names.
std::string SheetPrefix5(int index, int first, int last, const Globals& globals, const BookSheets& book,
                         bool& external) {
    const size_t at = static_cast<size_t>(index < 0 ? -index : index);
    if (at == 0 || at > globals.References.size()) return "#REF!";
    Globals::Reference ref = globals.References[at - 1];
    const bool own = ref.Book < globals.Books.size() && globals.Books[ref.Book].Kind == Globals::Book::Own;
    if (index < 0 && !own) return "#REF!";
    if (own) {
        ref.First = first;
        ref.Last = last;
    }
    return SheetPrefix(ref, globals, book, external);
}

// A cell of BIFF 5: its row's field holds the flags (bit 14 the column relative, bit 15
// the row) above 14 bits of the row, a shared formula's offset signed in them; its column
// one byte.
std::string CellReference5(unsigned rowField, unsigned column8, bool offsets, unsigned row, unsigned column) {
    const unsigned flags = rowField & 0xC000;
    unsigned r = rowField & 0x3FFF;
    if (offsets && (flags & 0x8000) && (r & 0x2000)) r |= 0xC000;
    return CellReference(r, column8 | flags, offsets, row, column);
}

// Spells out the tokens `p` of `n` bytes (a shared formula's where `offsets`).
Spelling Spell(const unsigned char* p, size_t n, bool offsets, unsigned row, unsigned column,
               const Globals& globals, const BookSheets& book) {
    Spelling s;
    const bool biff8 = globals.Biff8;
    std::vector<std::string> stack;
    bool spelling = true;
    size_t spent = 0;
    auto push = [&](std::string text) {
        spent += text.size();
        if (text.size() > MaxSpelled || spent > MaxSpelledWork) spelling = false;
        if (spelling) stack.push_back(std::move(text));
    };
    auto pop = [&](std::string& text) {
        if (stack.empty()) return spelling = false;
        text = std::move(stack.back());
        stack.pop_back();
        return true;
    };
    // A call of `name` whose `count` arguments are on the stack.
    auto call = [&](const std::string& name, size_t count) {
        s.Functions += name + "()";
        if (!spelling || stack.size() < count) {
            spelling = false;
            return;
        }
        std::string text = name + "(";
        for (size_t i = stack.size() - count; i < stack.size(); ++i)
            text += (i > stack.size() - count ? "," : "") + stack[i];
        stack.resize(stack.size() - count);
        push(text + ")");
    };
    for (size_t at = 0; at < n && s.Read;) {
        const unsigned ptg = p[at++];
        // What the last operation gives: a parenthesis, an attribute and the tokens of a
        // subexpression's area leave it as it was.
        // An operand's or a function's token, of whichever class (reference, value, array).
        const unsigned base = ptg < 0x20 ? ptg : 0x20 + (ptg & 0x1F);
        if (ptg >= 0x09 && ptg <= 0x0E)
            s.Logical = true;
        else if (base == 0x21 || base == 0x22)
            s.Logical = at + (base == 0x21 ? 2u : 3u) <= n &&
                        GivesTruth(Le16(p + at + (base == 0x21 ? 0 : 1)) & 0x7FFF);
        else if (ptg == 0x1D)
            s.Logical = true;
        else if (ptg == 0x19)
            s.Logical = s.Logical && !(at < n && (p[at] & 0x10)); // a SUM of one argument
        else if (ptg != 0x15 && !(base >= 0x26 && base <= 0x29) && base != 0x2E && base != 0x2F)
            s.Logical = false;
        const size_t left = n - at;
        const unsigned char* q = p + at;
        auto need = [&](size_t bytes) {
            if (bytes > left) s.Read = false;
            return s.Read;
        };
        if (ptg >= 0x03 && ptg <= 0x11) { // binary operators
            static const char* const ops[] = {
                "+", "-", "*", "/", "^", "&", "<", "<=", "=", ">=", ">", "<>", " ", ",", ":"};
            std::string a, b;
            if (spelling && pop(b) && pop(a)) push(a + ops[ptg - 0x03] + b);
            continue;
        }
        std::string a;
        switch (ptg) {
        case 0x12: // unary plus, minus, percent
        case 0x13:
        case 0x14:
            if (spelling && pop(a)) push(ptg == 0x14 ? a + "%" : (ptg == 0x12 ? "+" : "-") + a);
            continue;
        case 0x15:
            if (spelling && pop(a)) push("(" + a + ")");
            continue;
        case 0x16:
            push("");
            continue;
        case 0x17: { // a text
            size_t used = 0;
            std::optional<std::string> text;
            if (biff8) {
                text = ShortText(q, left, used);
            } else if (left >= 1 && 1 + size_t{q[0]} <= left) { // BIFF 5: its bytes' count, its bytes
                used = 1 + size_t{q[0]};
                text = Biff5Text(q + 1, q[0], globals.CodePage);
            }
            if (!text) {
                s.Read = false;
                continue;
            }
            push(Quoted(*text, '"'));
            at += used;
            continue;
        }
        case 0x19: { // an attribute: a SUM of one argument, a CHOOSE's jumps, spaces
            if (!need(3)) continue;
            const unsigned flags = q[0];
            size_t used = 3;
            if (flags & 0x04) used += 2 * (size_t{Le16(q + 1)} + 1);
            if (!need(used)) continue;
            if (flags & 0x10) call("SUM", 1);
            at += used;
            continue;
        }
        case 0x1C:
            if (!need(1)) continue;
            push(*ErrorText(q[0]) ? ErrorText(q[0]) : "#N/A");
            at += 1;
            continue;
        case 0x1D:
            if (!need(1)) continue;
            push(q[0] ? "TRUE" : "FALSE");
            at += 1;
            continue;
        case 0x1E:
            if (!need(2)) continue;
            push(std::to_string(Le16(q)));
            at += 2;
            continue;
        case 0x1F:
            if (!need(8)) continue;
            push(NumberText(Le64Double(q)));
            at += 8;
            continue;
        default:
            break;
        }
        if (ptg < 0x20 || ptg >= 0x80) { // ptgExp and ptgTbl stand alone; others are none
            s.Read = false;
            continue;
        }
        switch (0x20 | (ptg & 0x1F)) {
        case 0x20: // an array's constant: its values follow the tokens
            if (!need(7)) continue;
            push("{0}");
            at += 7;
            continue;
        case 0x21: { // a function of a fixed count of arguments
            if (!need(2)) continue;
            const BuiltIn* f = BuiltInOf(Le16(q) & 0x7FFF);
            at += 2;
            if (!f || f->Arguments < 0) {
                spelling = false;
                if (f) s.Functions += std::string(f->Name) + "()";
                continue;
            }
            call(f->Name, static_cast<size_t>(f->Arguments));
            continue;
        }
        case 0x22: { // a function whose call gives the count of its arguments
            if (!need(3)) continue;
            const size_t count = q[0] & 0x7F;
            const unsigned number = Le16(q + 1) & 0x7FFF;
            at += 3;
            if (number == 255) { // its first argument names it: an add-in's or a newer one
                std::string name;
                if (count == 0 || stack.size() < count) {
                    spelling = false;
                    continue;
                }
                name = stack[stack.size() - count];
                stack.erase(stack.end() - static_cast<std::ptrdiff_t>(count));
                call(name, count - 1);
                continue;
            }
            if (const BuiltIn* f = BuiltInOf(number)) {
                call(f->Name, count);
            } else { // a function the table does not name
                call("FUNCTION" + std::to_string(number), count);
            }
            continue;
        }
        case 0x23: { // a name of the book
            if (!need(biff8 ? 4 : 14)) continue;
            const uint32_t index = biff8 ? Le32(q) : Le16(q);
            push(index >= 1 && index <= globals.Names.size() ? globals.Names[index - 1] : "#NAME?");
            at += biff8 ? 4 : 14;
            continue;
        }
        case 0x24: // a cell, a range; a shared formula's, relative to its cell
        case 0x2C: {
            const bool shared = (ptg & 0x1F) == 0x0C;
            if (!need(biff8 ? 4 : 3)) continue;
            push(biff8 ? CellReference(Le16(q), Le16(q + 2), shared, row, column)
                       : CellReference5(Le16(q), q[2], shared, row, column));
            at += biff8 ? 4 : 3;
            continue;
        }
        case 0x25:
        case 0x2D: {
            const bool shared = (ptg & 0x1F) == 0x0D;
            if (!need(biff8 ? 8 : 6)) continue;
            if (biff8)
                push(CellReference(Le16(q), Le16(q + 4), shared, row, column) + ":" +
                     CellReference(Le16(q + 2), Le16(q + 6), shared, row, column));
            else
                push(CellReference5(Le16(q), q[4], shared, row, column) + ":" +
                     CellReference5(Le16(q + 2), q[5], shared, row, column));
            at += biff8 ? 8 : 6;
            continue;
        }
        case 0x26: // the area a subexpression gives: its tokens follow
        case 0x27:
        case 0x28:
            if (need(6)) at += 6;
            continue;
        case 0x29:
        case 0x2E:
        case 0x2F:
            if (need(2)) at += 2;
            continue;
        case 0x2A: // a reference to a deleted cell or range
        case 0x2B: {
            const size_t used = biff8 ? (ptg & 1 ? 8 : 4) : (ptg & 1 ? 6 : 3);
            if (!need(used)) continue;
            push("#REF!");
            at += used;
            continue;
        }
        case 0x39: { // a name of another book, or a function of an add-in
            if (!need(biff8 ? 6 : 24)) continue;
            // BIFF 5's: the one-based EXTERNSHEET (below 0: of this book), 8 bytes, the
            // one-based name, 12 bytes.
            const int sheetIndex = static_cast<int16_t>(Le16(q));
            const unsigned reference = biff8 ? Le16(q) : static_cast<unsigned>(std::abs(sheetIndex)) - 1,
                           index = Le16(q + (biff8 ? 2 : 10));
            at += biff8 ? 6 : 24;
            std::string name = "#NAME?";
            if (reference < globals.References.size() &&
                globals.References[reference].Book < globals.Books.size()) {
                const Globals::Supporting& b = globals.Books[globals.References[reference].Book];
                if (index >= 1 && index <= b.Names.size()) name = b.Names[index - 1];
                if (b.Kind == Globals::Book::Other) {
                    s.External = true;
                    name = "[" + std::to_string(globals.References[reference].Book + 1) + "]!" + name;
                }
            }
            push(name);
            continue;
        }
        case 0x3A: // a cell or a range of a sheet named
        case 0x3B:
        case 0x3C:
        case 0x3D: {
            const bool area = (ptg & 1) != 0;
            if (!biff8) { // BIFF 5: the EXTERNSHEET, 8 bytes, the first and last sheets, the place
                if (!need(area ? 20 : 17)) continue;
                std::string place =
                    SheetPrefix5(static_cast<int16_t>(Le16(q)), static_cast<int16_t>(Le16(q + 10)),
                                 static_cast<int16_t>(Le16(q + 12)), globals, book, s.External);
                if ((ptg & 0x1F) >= 0x1C) {
                    place += "#REF!";
                } else if (area) {
                    place += CellReference5(Le16(q + 14), q[18], offsets, row, column) + ":" +
                             CellReference5(Le16(q + 16), q[19], offsets, row, column);
                } else {
                    place += CellReference5(Le16(q + 14), q[16], offsets, row, column);
                }
                push(place);
                at += area ? 20 : 17;
                continue;
            }
            if (!need(area ? 10 : 6)) continue;
            std::string place = SheetPrefix(Le16(q), globals, book, s.External);
            if ((ptg & 0x1F) >= 0x1C) {
                place += "#REF!";
            } else if (area) {
                place += CellReference(Le16(q + 2), Le16(q + 6), offsets, row, column) + ":" +
                         CellReference(Le16(q + 4), Le16(q + 8), offsets, row, column);
            } else {
                place += CellReference(Le16(q + 2), Le16(q + 4), offsets, row, column);
            }
            push(place);
            at += area ? 10 : 6;
            continue;
        }
        default:
            s.Read = false;
            continue;
        }
    }
    s.Spelled = s.Read && spelling && stack.size() == 1;
    if (s.Spelled) s.Text = std::move(stack[0]);
    return s;
}

// What a formula's tokens name (ReadFormula of the formula they spell; where they do not
// spell one, of its functions alone).
FormulaRead ReadTokens(const Spelling& s) {
    FormulaRead read = ReadFormula(s.Spelled ? s.Text : s.Functions);
    read.External = read.External || s.External;
    if (!s.Spelled) read.Text = nullptr;
    return read;
}

// A record of BIFF 5's books and names into `links`: an EXTERNSHEET names one book and
// sheet, its name's bytes counted in one byte and marked by the first: 0x02 to 0x04 this
// book's (the formula's sheet, a sheet named, itself), 0x3A alone an add-in's functions,
// another workbook's otherwise (0x01 its path); an EXTERNNAME a name of the last.
void ReadLink5(unsigned type, const unsigned char* p, unsigned length, Globals& links) {
    if (type == ExternName) {
        if (links.Books.empty() || links.Books.back().Names.size() >= 0xFFFF) return;
        links.Books.back().Names.push_back(length >= 7 && 7 + size_t{p[6]} <= length
                                               ? Biff5Text(p + 7, p[6], links.CodePage)
                                               : std::string("#NAME?"));
        return;
    }
    if (length < 1 || 1 + size_t{p[0]} > length || links.Books.size() >= 0xFFFF) {
        links.Unread = true;
        return;
    }
    Globals::Supporting book;
    const unsigned mark = p[0] >= 1 ? p[1] : 0;
    book.Kind = mark >= 0x02 && mark <= 0x04 ? Globals::Book::Own
                : mark == 0x3A && p[0] == 1  ? Globals::Book::AddIn
                                             : Globals::Book::Other;
    links.References.push_back({static_cast<unsigned>(links.Books.size()), -1, -1});
    links.Books.push_back(std::move(book));
}

// A shared or array formula, by its first cell: what its cells take.
struct Anchored {
    uint32_t Function = 0;
    bool External = false, Uncomputable = false, Logical = false;
    std::shared_ptr<const TextCall> Text;
    int32_t Row = 0, Column = 0; // 1-based: the cell its TEXT call is read from
    uint32_t Range = 0;          // an array formula's range: 1 + its index in the sheet's Ranges
};

// The reader of one sheet's substream.
class SheetReader {
public:
    SheetReader(Window& window, const Globals& globals, const BookSheets& book, FormulaNames& names,
                std::vector<StoredResult>& results, std::vector<ArrayRange>& ranges, size_t sheet)
        : window_(window), globals_(globals), book_(book), names_(names), results_(results), ranges_(ranges),
          sheet_(sheet) {}

    // Reads the substream at `at`; why not, or nothing.
    std::optional<std::string> Read(uint64_t at, const std::function<bool()>& stopped) {
        const unsigned char* p = window_.Bytes(at, 4);
        if (!p || Le16(p) != Bof) return SheetUnread();
        int depth = 0;
        for (uint64_t records = 0;; ++records) {
            if ((records & 0xFFF) == 0 && stopped && stopped()) return std::nullopt;
            p = window_.Bytes(at, 4);
            if (!p) return SheetUnread();
            const unsigned type = Le16(p), length = Le16(p + 2);
            if (length > MaxRecord || !(p = window_.Bytes(at + 4, length))) return SheetUnread();
            at += 4 + length;
            if (type == Bof) {
                ++depth;
                continue;
            }
            if (type == Eof && --depth == 0) break;
            if (depth != 1) continue; // a chart's substream within the sheet
            // A text result cut short goes on in the record right after it.
            if (inString_ && type != Continue) return StringUnread();
            if (type != String && type != Continue && type != ShrFmla && type != Array && type != Table) {
                if (auto failed = Finish()) return failed;
            }
            if (type == Formula) {
                if (auto failed = StartFormula(p, length)) return failed;
            } else if (type == ShrFmla || type == Array) {
                if (auto failed = Anchor(type, p, length)) return failed;
            } else if (type == Table && pending_) {
                pendingTable_ = true;
            } else if (type == Uncalced) {
                Uncalculated = true;
            } else if (!globals_.Biff8 && (type == ExternSheet || type == ExternName)) {
                // BIFF 5: the sheet's own list of books, for its formulas after it.
                if (!local_) {
                    local_ = globals_;
                    local_->Books.clear();
                    local_->References.clear();
                    local_->Unread = false;
                }
                ReadLink5(type, p, length, *local_);
            } else if (type == String) {
                // Only a formula whose result is a text not yet read has one.
                if (!pending_ || pending_->Kind != 's' || stringRead_) return StringUnread();
                if (!StartString(p, length)) return StringUnread();
            } else if (type == Continue && inString_) {
                if (!ContinueString(p, length)) return StringUnread();
            }
        }
        if (auto failed = Finish()) return failed;
        if (local_ && local_->Unread && !results_.empty()) return "ブックの外部参照の一覧を読み取れません";
        return std::nullopt;
    }

private:
    const Globals& Links() const { return local_ ? *local_ : globals_; }
    std::string SheetName() const {
        return sheet_ < book_.Sheets.size() ? book_.Sheets[sheet_].Name : std::to_string(sheet_ + 1);
    }
    std::string SheetUnread() const { return "シート「" + SheetName() + "」のセルを読み取れません"; }
    // A text result that does not read: of the formula being read, or of the cell given.
    std::string StringUnread() const {
        return pending_ ? StringUnread(pending_->Row - 1, pending_->Column - 1)
                        : "シート「" + SheetName() + "」の数式の文字列の結果（STRING）が数式の後にありません";
    }
    std::string StringUnread(int32_t row, int32_t column) const {
        return SheetName() + "!" + CellAddress(column + 1, row + 1) + " の数式の文字列の結果を読み取れません";
    }
    std::string FormulaUnread(unsigned row, unsigned column) const {
        return SheetName() + "!" +
               CellAddress(static_cast<int32_t>(column + 1), static_cast<int32_t>(row + 1)) +
               " の数式を読み取れません";
    }

    // A formula cell: its place, format and stored result; its tokens, or the shared or
    // array formula its first token points to, whose record may follow.
    std::optional<std::string> StartFormula(const unsigned char* p, unsigned length) {
        if (length < 6) return SheetUnread();
        const unsigned row = Le16(p), column = Le16(p + 2);
        if (length < 22 || 22 + size_t{Le16(p + 20)} > length || column > 0xFF)
            return FormulaUnread(row, column);
        StoredResult r;
        r.Row = static_cast<int32_t>(row + 1);
        r.Column = static_cast<int32_t>(column + 1);
        r.Style = Le16(p + 4);
        if (Le16(p + 12) == 0xFFFF) {
            switch (p[6]) {
            case 0: // a text: the STRING record that follows
                r.Kind = 's';
                break;
            case 1:
                r.Kind = 'b';
                r.Value = p[8] ? "1" : "0";
                break;
            case 2:
                r.Kind = *ErrorText(p[8]) ? 'e' : 'o';
                r.Value = ErrorText(p[8]);
                break;
            case 3:
                r.Kind = 's';
                break;
            default:
                r.Kind = 'o';
            }
            stringRead_ = p[6] != 0;
        } else {
            const double value = Le64Double(p + 6);
            r.Kind = std::isfinite(value) ? 'n' : 'o';
            if (r.Kind == 'n') r.Value = NumberText(value);
            stringRead_ = true;
        }
        const size_t count = Le16(p + 20);
        const unsigned char* tokens = p + 22;
        if (count == 5 && (tokens[0] == 0x01 || tokens[0] == 0x02)) {
            expRow_ = Le16(tokens + 1);
            expColumn_ = Le16(tokens + 3);
            pendingTable_ = tokens[0] == 0x02;
        } else {
            if (count > 0 && (tokens[0] == 0x01 || tokens[0] == 0x02)) return FormulaUnread(row, column);
            const Spelling s = Spell(tokens, count, false, row, column, Links(), book_);
            if (!s.Read) return FormulaUnread(row, column);
            Take(r, ReadTokens(s));
            r.Logical = s.Logical;
            pendingTable_ = false;
        }
        pending_ = std::move(r);
        hasOwnTokens_ = count != 5 || (tokens[0] != 0x01 && tokens[0] != 0x02);
        return std::nullopt;
    }

    // A shared formula's or an array formula's record, after its first cell's formula.
    std::optional<std::string> Anchor(unsigned type, const unsigned char* p, unsigned length) {
        if (!pending_ || hasOwnTokens_) return std::nullopt; // none of ours: not a formula's place
        const unsigned row = static_cast<unsigned>(pending_->Row - 1),
                       column = static_cast<unsigned>(pending_->Column - 1);
        const size_t head = type == ShrFmla ? 10 : 14;
        if (length < head || head + size_t{Le16(p + head - 2)} > length) return FormulaUnread(row, column);
        const unsigned top = Le16(p), bottom = Le16(p + 2), left = p[4], right = p[5];
        const Spelling s = Spell(p + head, Le16(p + head - 2), type == ShrFmla, row, column, Links(), book_);
        if (!s.Read) return FormulaUnread(row, column);
        const FormulaRead read = ReadTokens(s);
        Anchored a;
        a.Function = names_.Of(read.Name);
        a.External = read.External;
        a.Uncomputable = read.Uncomputable;
        a.Text = read.Text;
        a.Logical = s.Logical;
        a.Row = pending_->Row;
        a.Column = pending_->Column;
        if (type == Array && top <= bottom && left <= right && (top != bottom || left != right)) {
            if (ranges_.size() >= MaxMapEntries) return FormulaUnread(row, column);
            ranges_.push_back({static_cast<int32_t>(top + 1), static_cast<int32_t>(left + 1),
                               static_cast<int32_t>(bottom + 1), static_cast<int32_t>(right + 1),
                               a.Function});
            a.Range = static_cast<uint32_t>(ranges_.size());
        }
        if (anchored_.size() >= MaxMapEntries) return FormulaUnread(row, column);
        anchored_[Key(expRow_, expColumn_)] = a;
        anchored_[Key(top, left)] = a;
        return std::nullopt;
    }

    // The text result of the pending formula: its STRING record, continued perhaps.
    bool StartString(const unsigned char* p, unsigned length) {
        stringRead_ = true;
        if (length < (globals_.Biff8 ? 3u : 2u)) return false;
        stringLeft_ = Le16(p);
        pending_->Value.clear();
        highSurrogate_ = 0;
        inString_ = true;
        return StringPart(p + 2, length - 2);
    }
    bool ContinueString(const unsigned char* p, unsigned length) {
        return length >= 1 && StringPart(p, length);
    }
    // A part of the text: its flags, then characters of one or two bytes; BIFF 5's bytes
    // of the code page alone. The whole text is kept; false where the record holds more
    // than its part, or a part of nothing.
    bool StringPart(const unsigned char* p, size_t length) {
        size_t count = 0, used = 0;
        if (!globals_.Biff8) {
            count = used = std::min(stringLeft_, length);
            pending_->Value += Biff5Text(p, count, globals_.CodePage);
        } else {
            const bool wide = (p[0] & 1) != 0;
            count = std::min(stringLeft_, (length - 1) / (wide ? 2 : 1));
            used = 1 + count * (wide ? 2 : 1);
            pending_->Value += Biff8Text(p + 1, count, wide, &highSurrogate_);
        }
        stringLeft_ -= count;
        inString_ = stringLeft_ > 0;
        if (!inString_ && highSurrogate_) AppendUtf8(pending_->Value, 0xFFFD);
        return used == length && (count > 0 || stringLeft_ == 0);
    }

    // The pending formula kept, what it names taken from its shared or array formula
    // where it points to one.
    std::optional<std::string> Finish() {
        if (!pending_) return std::nullopt;
        StoredResult r = std::move(*pending_);
        pending_.reset();
        inString_ = false;
        // A text result without its record.
        if (!stringRead_ || stringLeft_ > 0) return StringUnread(r.Row - 1, r.Column - 1);
        stringLeft_ = 0;
        if (!hasOwnTokens_) {
            if (pendingTable_) {
                r.Function = names_.Of("TABLE");
            } else if (const auto at = anchored_.find(Key(expRow_, expColumn_)); at != anchored_.end()) {
                const Anchored& a = at->second;
                r.Function = a.Function;
                r.External = a.External;
                r.Uncomputable = a.Uncomputable;
                r.Range = a.Range;
                r.Logical = a.Logical;
                if (a.Text) r.Text = a.Range ? a.Text : a.Text->MovedBy(r.Row - a.Row, r.Column - a.Column);
            } else {
                // The first cell of a shared or array formula that the book does not give.
                return FormulaUnread(static_cast<unsigned>(r.Row - 1), static_cast<unsigned>(r.Column - 1));
            }
        }
        if (r.Kind == 'o') r.Value.clear();
        results_.push_back(std::move(r));
        return std::nullopt;
    }
    void Take(StoredResult& r, const FormulaRead& read) {
        r.Function = names_.Of(read.Name);
        r.External = read.External;
        r.Uncomputable = read.Uncomputable;
        r.Text = read.Text;
    }
    static uint32_t Key(unsigned row, unsigned column) { return row << 16 | (column & 0xFFFF); }

    Window& window_;
    const Globals& globals_;
    const BookSheets& book_;
    FormulaNames& names_;
    std::vector<StoredResult>& results_;
    std::vector<ArrayRange>& ranges_;
    size_t sheet_;
    std::optional<StoredResult> pending_;

public:
    // The sheet says its formulas were not calculated when it was saved.
    bool Uncalculated = false;

private:
    bool hasOwnTokens_ = false, pendingTable_ = false, stringRead_ = true, inString_ = false;
    unsigned expRow_ = 0, expColumn_ = 0;
    size_t stringLeft_ = 0;
    uint32_t highSurrogate_ = 0;
    std::unordered_map<uint32_t, Anchored> anchored_;
    std::optional<Globals> local_; // a sheet's own books and references (BIFF 5)
};

// The names built in, by their codes in a NAME record.
constexpr const char* BuiltInNames[] = {
    "Consolidate_Area", "Auto_Open",       "Auto_Close",   "Extract",        "Database",
    "Criteria",         "Print_Area",      "Print_Titles", "Recorder",       "Data_Form",
    "Auto_Activate",    "Auto_Deactivate", "Sheet_Title",  "_FilterDatabase"};

// The globals the formulas need, and the cell formats' number formats into `stored`;
// false where they do not read.
bool ReadGlobals(Window& window, Globals& globals, StoredResults& stored,
                 const std::function<bool()>& stopped) {
    const unsigned char* p = window.Bytes(0, 8);
    if (!p || Le16(p) != Bof || Le16(p + 2) < 4 || Le16(p + 2) > MaxRecord ||
        (Le16(p + 4) != 0x0600 && Le16(p + 4) != 0x0500) || Le16(p + 6) != 0x0005)
        return false;
    const bool biff8 = globals.Biff8 = Le16(p + 4) == 0x0600;
    // Its history: last saved on Windows (fWin), ever on Windows (fWinAny) or a Mac (fMacAny);
    // BIFF 5 has none, but the build and year of the version saving it, which other
    // writers may leave 0.
    const unsigned startLength = Le16(p + 2);
    const unsigned char* start = window.Bytes(4, startLength);
    globals.Spreadsheets =
        start && (biff8 ? startLength >= 12 && (Le32(start + 8) & 0x19) != 0
                        : startLength >= 8 && Le16(start + 4) != 0 && Le16(start + 6) != 0);
    uint64_t at = 4 + startLength;
    for (uint64_t records = 0;; ++records) {
        if ((records & 0xFFF) == 0 && stopped && stopped()) return false;
        p = window.Bytes(at, 4);
        if (!p) return false;
        const unsigned type = Le16(p), length = Le16(p + 2);
        if (length > MaxRecord || !(p = window.Bytes(at + 4, length))) return false;
        at += 4 + length;
        if (type == Eof) return true;
        if (type == Bof || type == FilePass) return false;
        if (type == BoundSheet) {
            if (length < 8) return false;
            globals.Sheets.push_back(Le32(p));
        } else if (type == CodePage && length >= 2) {
            globals.CodePage = Le16(p);
        } else if (type == Xf) {
            if (length < 4 || stored.NumberFormats.size() >= MaxMapEntries) continue;
            stored.NumberFormats.push_back(Le16(p + 2));
        } else if (type == Format) {
            uint32_t id = 0;
            std::string code;
            if (stored.FormatCodes.size() >= MaxMapEntries ||
                !ReadFormatRecord(p, length, biff8, globals.CodePage, id, code))
                continue;
            stored.FormatCodes[id] = StylesHandler::Kept(code);
        } else if (type == SupBook && biff8) {
            if (length < 4 || globals.Books.size() >= 0xFFFF) {
                globals.Unread = true;
                continue;
            }
            Globals::Supporting book;
            const unsigned marker = Le16(p + 2);
            book.Kind = marker == 0x0401   ? Globals::Book::Own
                        : marker == 0x3A01 ? Globals::Book::AddIn
                                           : Globals::Book::Other;
            globals.Books.push_back(std::move(book));
        } else if (type == ExternName && biff8) {
            if (globals.Books.empty() || globals.Books.back().Names.size() >= 0xFFFF) continue;
            size_t used = 0;
            std::optional<std::string> name = length >= 6 ? ShortText(p + 6, length - 6, used) : std::nullopt;
            globals.Books.back().Names.push_back(name ? std::move(*name) : std::string("#NAME?"));
        } else if (!biff8 && (type == ExternSheet || type == ExternName)) {
            ReadLink5(type, p, length, globals);
        } else if (type == ExternSheet) {
            if (length < 2 || 2 + 6 * size_t{Le16(p)} > length) {
                globals.Unread = true;
                continue;
            }
            const size_t count = Le16(p);
            for (size_t i = 0; i < count; ++i)
                globals.References.push_back({Le16(p + 2 + 6 * i), static_cast<int16_t>(Le16(p + 4 + 6 * i)),
                                              static_cast<int16_t>(Le16(p + 6 + 6 * i))});
        } else if (type == Name) {
            if (globals.Names.size() >= 0xFFFF) continue;
            std::string name = "#NAME?";
            if (!biff8 && length >= 14 && 14 + size_t{p[3]} <= length) { // its bytes at 14
                if (Le16(p) & 0x20) {
                    const unsigned code = p[3] >= 1 ? p[14] : 0xFF;
                    if (code < std::size(BuiltInNames)) name = BuiltInNames[code];
                } else {
                    name = Biff5Text(p + 14, p[3], globals.CodePage);
                }
            } else if (biff8 && length >= 15) {
                const unsigned flags = Le16(p);
                const size_t count = p[3];
                const bool wide = (p[14] & 1) != 0;
                if (15 + count * (wide ? 2 : 1) <= length) {
                    if (flags & 0x20) { // built in: its code
                        const unsigned code = count >= 1 ? p[15] : 0xFF;
                        if (code < std::size(BuiltInNames)) name = BuiltInNames[code];
                    } else {
                        name = Biff8Text(p + 15, count, wide);
                    }
                }
            }
            globals.Names.push_back(std::move(name));
        }
    }
}

} // namespace

std::optional<std::string> ReadBiffResults(const StreamRead& read, uint64_t size, const BookSheets& book,
                                           StoredResults& stored, const std::function<bool()>& stopped) {
    stored = {};
    stored.Recalculate = true;
    Window window(read, size);
    Globals globals;
    if (book.Sheets.empty() || !ReadGlobals(window, globals, stored, stopped) ||
        globals.Sheets.size() != book.Sheets.size()) {
        stored = {};
        return std::nullopt;
    }
    FormulaNames names(stored.Functions);
    bool uncalculated = false;
    stored.Sheets.resize(book.Sheets.size());
    stored.Ranges.resize(book.Sheets.size());
    for (size_t s = 0; s < book.Sheets.size(); ++s) {
        if (stopped && stopped()) return std::nullopt;
        if (book.Sheets[s].Kind == SheetKind::Chart) continue;
        SheetReader reader(window, globals, book, names, stored.Sheets[s], stored.Ranges[s], s);
        if (auto failed = reader.Read(globals.Sheets[s], stopped)) {
            stored = {};
            return failed;
        }
        uncalculated = uncalculated || reader.Uncalculated;
    }
    // Results that may be placeholders: another writer's, or of a sheet saved uncalculated.
    stored.Placeholders = !globals.Spreadsheets || uncalculated;
    // Formulas whose references to other sheets and books cannot be told.
    if (globals.Unread &&
        std::any_of(stored.Sheets.begin(), stored.Sheets.end(), [](const auto& s) { return !s.empty(); })) {
        stored = {};
        return "ブックの外部参照の一覧を読み取れません";
    }
    return std::nullopt;
}

} // namespace dv
