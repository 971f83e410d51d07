// The formula decoder of a binary workbook (BIFF 8 and 5): a formula's tokens spelled out
// as its text, with what they name, for the stored results' rule and its messages.
#pragma once

#include <string>

#include "office/biff/BiffGlobals.h"

namespace dv::biff {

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

// Spells out the tokens `in` (a shared formula's where `offsets`), relative references
// taken from the cell at `row`, `column` (0-based), the sheets named as the globals list them.
Spelling Spell(ByteCursor in, bool offsets, unsigned row, unsigned column, const Globals& globals);

// A number as the other readers give it: the shortest text that reads back as the same.
std::string NumberText(double value);

} // namespace dv::biff
