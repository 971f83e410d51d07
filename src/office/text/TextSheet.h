// The program's own sheet of a text that the office suite would read through its CSV
// import (a text named .xls or .xlsx). The program decides each cell that is text the
// suite keeps as it stands (postal codes and telephone numbers among them), or a whole
// number that it shows as its value (leading zeros dropped). Where it decides every cell
// the suite is not started for the text. A cell whose reading by the suite depends on
// its locale or settings (a date, a decimal, a sign, a truth value, a blank at an end)
// is the suite's to read: the suite is given those cells alone, each in its place among
// empty cells (TextPart), and its sheet of them, compared with them, is joined with the
// program's cells (JoinTextSheet). A formula, which may refer to any cell, and a field
// the suite may split otherwise (a quote, a control character, bytes that are no
// character) leave the whole text to the suite, as does a text beyond the sheet's size.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "office/package/PackageCells.h"

namespace dv {

struct WorkbookCheck;

// How the suite's CSV import shows one cell of a text (UTF-8): Text as it stands, a
// Number shown as its value (ShownNumber), Empty, Undecided: the program does not decide
// it, and the suite reads it in its place, or WholeText: the suite reads it only with
// the whole text.
enum class TextCell { Empty, Text, Number, Undecided, WholeText };
TextCell DecideTextCell(std::string_view utf8);
// A cell decided as a Number as the suite shows it: its digits without leading zeros.
std::string_view ShownNumber(std::string_view digits);

// Whether the check's copy is a text the program may read itself (ReadOwnTextSheet).
bool MayReadTextItself(const WorkbookCheck& check);

// The cells of a text that the suite is to read, given to it as a text of their own
// (UTF-8, the text's separator): each where it is first met in the text, a thousand to a
// line. The suite reads a cell alike wherever it stands, but for a formula (which leaves
// the whole text to it), so it reads each as it reads it in the whole text.
struct TextPart {
    std::string Path; // empty when there is none
    // The sheet's extent: the columns up to the last that holds a cell, the rows up to
    // the last that holds one; and the cells the part holds.
    size_t Columns = 0;
    int64_t Rows = 0;
    int64_t Cells = 0;
    explicit operator bool() const { return !Path.empty(); }
};

// The import with which the suite reads a part of a text whose fields are separated by
// `separator`.
std::string TextPartImport(char separator);

// The sheet of the check's text written into `folder` as the suite writes a sheet (every
// text cell quoted, each row up to the last column the sheet uses, down to its last row
// that holds a cell), named as the suite names it when it is given the text as `stem`.
// Not Read, and no file left, when a cell is not decided, the text holds no cell, or it
// cannot be read or written whole: the suite then reads it. Where `part` is given and
// every cell not decided is Undecided, those cells are written into a part in `folder`
// instead (*part; none when the part cannot be written whole): the suite reads the part,
// and JoinTextSheet makes the sheet. `stopped` is asked between records.
OwnSheets ReadOwnTextSheet(const WorkbookCheck& check, const std::string& folder, const std::string& stem,
                           const std::function<bool()>& stopped = {}, TextPart* part = nullptr);

// The sheet of the check's text, of which the suite read `part` into `sheet`: each cell
// of the part must be in the suite's sheet, in its place, as text it kept as it stands
// or as a value it shows (not empty), and nothing else; the suite's cells are then put
// in the places of the text's cells among the program's own, into a file of the part's
// folder named as `sheet` is. Not Read, the reason in Reason (a cell that differs named
// by its place in the text), when the suite's sheet differs or a side cannot be read or
// written whole.
OwnSheets JoinTextSheet(const std::string& sheet, const WorkbookCheck& check, const TextPart& part);

} // namespace dv
