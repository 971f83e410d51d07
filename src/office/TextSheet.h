// The program's own sheet of a text that the office suite would read through its CSV
// import (a text named .xls or .xlsx), written where the program's reading decides every
// cell: each is text that the suite keeps as it stands, or a whole number that it shows
// as its value (leading zeros dropped). The suite is then not started for the text. Any
// other cell (a date, a decimal, a sign, a truth value, a formula, a quote, a blank at
// an end), or a form whose reading by the suite depends on its locale, leaves the whole
// text to the suite, as before.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "office/PackageCells.h"

namespace dv {

struct WorkbookCheck;

// How the suite's CSV import shows one cell of a text (UTF-8): Text as it stands, a
// Number shown as its value (ShownNumber), Empty, or Undecided: the program does not
// decide it, and leaves the text to the suite.
enum class TextCell { Empty, Text, Number, Undecided };
TextCell DecideTextCell(std::string_view utf8);
// A cell decided as a Number as the suite shows it: its digits without leading zeros.
std::string_view ShownNumber(std::string_view digits);

// Whether the check's copy is a text the program may read itself (ReadOwnTextSheet).
bool MayReadTextItself(const WorkbookCheck& check);

// The sheet of the check's text written into `folder` as the suite writes a sheet (every
// text cell quoted, each row up to the last column the sheet uses, down to its last row
// that holds a cell), named as the suite names it when it is given the text as `stem`. Not Read, and no file
// left, when a cell is not decided, the text holds no cell, or it cannot be read or written whole: the suite
// then reads it. `stopped` is asked between records.
OwnSheets ReadOwnTextSheet(const WorkbookCheck& check, const std::string& folder, const std::string& stem,
                           const std::function<bool()>& stopped = {});

} // namespace dv
