#include "office/biff/BiffFormulas.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace dv::biff {
namespace {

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

// The most characters of a formula spelled out (enough to name it and tell a TEXT call),
// and of all the texts spelled on the way to it: a formula of many tokens is not
// copied again for each.
constexpr size_t MaxSpelled = 8192, MaxSpelledWork = 1 << 16;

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

// The sheet part of a reference to the sheets `ref` gives: "Sheet1!", "'My sheet'!",
// "Sheet1:Sheet3!", "[2]S!" for another workbook's.
std::string SheetPrefix(const Globals::Reference& ref, const Globals& globals, bool& external) {
    const bool own = ref.Book < globals.Books.size() && globals.Books[ref.Book].Kind == Globals::Book::Own;
    if (!own) {
        external = true;
        std::string prefix(1, '[');
        prefix += std::to_string(ref.Book + 1);
        return prefix + "]S!";
    }
    auto name = [&](int sheet) -> std::string {
        if (sheet < 0 || static_cast<size_t>(sheet) >= globals.Sheets.size()) return "#REF!";
        return Quoted(globals.Sheets[static_cast<size_t>(sheet)].Name, '\'');
    };
    if (ref.First < 0 || static_cast<size_t>(ref.First) >= globals.Sheets.size()) return "#REF!";
    std::string prefix = name(ref.First);
    if (ref.Last != ref.First) prefix.append(1, ':').append(name(ref.Last));
    return prefix.append(1, '!');
}

// The sheets of a reference through the EXTERNSHEET entry `index` (BIFF 8); "#REF!" for none.
std::string SheetPrefix(unsigned index, const Globals& globals, bool& external) {
    if (index >= globals.References.size()) return "#REF!";
    return SheetPrefix(globals.References[index], globals, external);
}

// BIFF 5's: `index` below 0 this book's sheets `first` to `last`; above, the one-based
// EXTERNSHEET whose book and sheet it names.
std::string SheetPrefix5(int index, int first, int last, const Globals& globals, bool& external) {
    const size_t at = static_cast<size_t>(index < 0 ? -index : index);
    if (at == 0 || at > globals.References.size()) return "#REF!";
    Globals::Reference ref = globals.References[at - 1];
    const bool own = ref.Book < globals.Books.size() && globals.Books[ref.Book].Kind == Globals::Book::Own;
    if (index < 0 && !own) return "#REF!";
    if (own) {
        ref.First = first;
        ref.Last = last;
    }
    return SheetPrefix(ref, globals, external);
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

} // namespace

// A number as the other readers give it: the shortest text that reads back as the same.
std::string NumberText(double value) {
    char text[32];
    const auto [end, error] = std::to_chars(text, text + sizeof text, value);
    return error == std::errc() ? std::string(text, end) : std::string();
}

// Spells out the tokens `in` (a shared formula's where `offsets`).
Spelling Spell(ByteCursor in, bool offsets, unsigned row, unsigned column, const Globals& globals) {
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
    while (in.Left() > 0 && s.Read) {
        const unsigned ptg = in.U8();
        // What the last operation gives: a parenthesis, a unary plus, an attribute and the
        // tokens of a subexpression's area leave it as it was.
        // An operand's or a function's token, of whichever class (reference, value, array).
        const unsigned base = ptg < 0x20 ? ptg : 0x20 + (ptg & 0x1F);
        if (ptg >= 0x09 && ptg <= 0x0E)
            s.Logical = true;
        else if (base == 0x21 || base == 0x22)
            s.Logical = GivesTruth(in.From(in.Place() + (base == 0x21 ? 0 : 1)).U16() & 0x7FFF);
        else if (ptg == 0x1D)
            s.Logical = true;
        else if (ptg == 0x19)
            s.Logical = s.Logical && !(in.From(in.Place()).U8() & 0x10); // a SUM of one argument
        else if (ptg != 0x12 && ptg != 0x15 && !(base >= 0x26 && base <= 0x29) && base != 0x2E &&
                 base != 0x2F)
            s.Logical = false;
        // A field of `bytes` read as the token's: false where the formula ends first.
        auto need = [&](size_t bytes) {
            if (!in.Has(bytes)) s.Read = false;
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
        case 0x17: { // a text: BIFF 8's count of characters, flags and characters; BIFF 5's bytes
            const size_t count = in.U8();
            const BookText text =
                biff8 ? Biff8Text(in, count, false) : Biff5Text(in, count, globals.CodePage);
            if (text.Fault == TextFault::Cut) {
                s.Read = false;
            } else if (!text) { // characters that do not read spell no formula
                spelling = false;
            } else {
                push(Quoted(text.Text, '"'));
            }
            continue;
        }
        case 0x19: { // an attribute: a SUM of one argument, a CHOOSE's jumps, spaces
            if (!need(3)) continue;
            const unsigned flags = in.U8(), jumps = in.U16();
            if (flags & 0x04 && !in.Skip(2 * (uint64_t{jumps} + 1))) s.Read = false;
            if (s.Read && (flags & 0x10)) call("SUM", 1);
            continue;
        }
        case 0x1C: {
            if (!need(1)) continue;
            const unsigned code = in.U8();
            push(*ErrorText(code) ? ErrorText(code) : "#N/A");
            continue;
        }
        case 0x1D:
            if (!need(1)) continue;
            push(in.U8() ? "TRUE" : "FALSE");
            continue;
        case 0x1E:
            if (!need(2)) continue;
            push(std::to_string(in.U16()));
            continue;
        case 0x1F:
            if (!need(8)) continue;
            push(NumberText(in.F64()));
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
            in.Skip(7);
            continue;
        case 0x21: { // a function of a fixed count of arguments
            if (!need(2)) continue;
            const BuiltIn* f = BuiltInOf(in.U16() & 0x7FFF);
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
            const size_t count = in.U8() & 0x7F;
            const unsigned number = in.U16() & 0x7FFF;
            if (number == 255) { // its first argument names it: an add-in's or a newer one
                if (count == 0 || stack.size() < count) {
                    spelling = false;
                    continue;
                }
                const std::string name = stack[stack.size() - count];
                stack.erase(stack.end() - static_cast<std::ptrdiff_t>(count));
                // The add-in's tests of a number's parity give a truth value.
                s.Logical = name == "ISEVEN" || name == "ISODD";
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
            const uint32_t index = biff8 ? in.U32() : in.U16();
            if (!biff8) in.Skip(12);
            push(index >= 1 && index <= globals.Names.size() ? globals.Names[index - 1] : "#NAME?");
            continue;
        }
        case 0x24: // a cell, a range; a shared formula's, relative to its cell
        case 0x2C: {
            const bool shared = (ptg & 0x1F) == 0x0C;
            if (!need(biff8 ? 4 : 3)) continue;
            const unsigned rowField = in.U16(), columnField = biff8 ? in.U16() : in.U8();
            push(biff8 ? CellReference(rowField, columnField, shared, row, column)
                       : CellReference5(rowField, columnField, shared, row, column));
            continue;
        }
        case 0x25:
        case 0x2D: {
            const bool shared = (ptg & 0x1F) == 0x0D;
            if (!need(biff8 ? 8 : 6)) continue;
            const unsigned top = in.U16(), bottom = in.U16();
            const unsigned left = biff8 ? in.U16() : in.U8(), right = biff8 ? in.U16() : in.U8();
            push(biff8 ? CellReference(top, left, shared, row, column) + ":" +
                             CellReference(bottom, right, shared, row, column)
                       : CellReference5(top, left, shared, row, column) + ":" +
                             CellReference5(bottom, right, shared, row, column));
            continue;
        }
        case 0x26: // the area a subexpression gives: its tokens follow
        case 0x27:
        case 0x28:
            if (need(6)) in.Skip(6);
            continue;
        case 0x29:
        case 0x2E:
        case 0x2F:
            if (need(2)) in.Skip(2);
            continue;
        case 0x2A: // a reference to a deleted cell or range
        case 0x2B: {
            const size_t used = biff8 ? (ptg & 1 ? 8 : 4) : (ptg & 1 ? 6 : 3);
            if (!need(used)) continue;
            push("#REF!");
            in.Skip(used);
            continue;
        }
        case 0x39: { // a name of another book, or a function of an add-in
            if (!need(biff8 ? 6 : 24)) continue;
            // BIFF 5's: the one-based EXTERNSHEET (below 0: of this book), 8 bytes, the
            // one-based name, 12 bytes.
            ByteCursor token = in.Sub(biff8 ? 6 : 24);
            const int sheetIndex = static_cast<int16_t>(token.U16());
            const unsigned reference = biff8 ? static_cast<unsigned>(static_cast<uint16_t>(sheetIndex))
                                             : static_cast<unsigned>(std::abs(sheetIndex)) - 1,
                           index = token.From(biff8 ? 2 : 10).U16();
            std::string name = "#NAME?";
            if (reference < globals.References.size() &&
                globals.References[reference].Book < globals.Books.size()) {
                const Globals::Supporting& b = globals.Books[globals.References[reference].Book];
                if (index >= 1 && index <= b.Names.size()) name = b.Names[index - 1];
                if (b.Kind == Globals::Book::Other) {
                    s.External = true;
                    std::string prefix(1, '[');
                    prefix.append(std::to_string(globals.References[reference].Book + 1)).append("]!");
                    name.insert(0, prefix);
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
            const bool deleted = (ptg & 0x1F) >= 0x1C;
            if (!biff8) { // BIFF 5: the EXTERNSHEET, 8 bytes, the first and last sheets, the place
                if (!need(area ? 20 : 17)) continue;
                ByteCursor token = in.Sub(area ? 20 : 17);
                const int index = static_cast<int16_t>(token.U16());
                token.Skip(8);
                const int first = static_cast<int16_t>(token.U16()), last = static_cast<int16_t>(token.U16());
                std::string place = SheetPrefix5(index, first, last, globals, s.External);
                const unsigned top = token.U16(), bottom = area ? token.U16() : 0;
                const unsigned left = token.U8(), right = area ? token.U8() : 0;
                if (deleted) {
                    place += "#REF!";
                } else if (area) {
                    place += CellReference5(top, left, offsets, row, column) + ":" +
                             CellReference5(bottom, right, offsets, row, column);
                } else {
                    place += CellReference5(top, left, offsets, row, column);
                }
                push(place);
                continue;
            }
            if (!need(area ? 10 : 6)) continue;
            ByteCursor token = in.Sub(area ? 10 : 6);
            std::string place = SheetPrefix(token.U16(), globals, s.External);
            const unsigned top = token.U16(), bottom = area ? token.U16() : 0;
            const unsigned left = token.U16(), right = area ? token.U16() : 0;
            if (deleted) {
                place += "#REF!";
            } else if (area) {
                place += CellReference(top, left, offsets, row, column) + ":" +
                         CellReference(bottom, right, offsets, row, column);
            } else {
                place += CellReference(top, left, offsets, row, column);
            }
            push(place);
            continue;
        }
        default:
            s.Read = false;
            continue;
        }
    }
    s.Read = s.Read && in.Ok();
    s.Spelled = s.Read && spelling && stack.size() == 1;
    if (s.Spelled) s.Text = std::move(stack[0]);
    return s;
}

} // namespace dv::biff
