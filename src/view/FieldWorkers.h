// The field workers of the quick operations: each turns one split record into its
// rewritten form, changing the selected fields or inserting a computed field after
// each of them, and returns the rebuilt record (fields joined by the delimiter, no
// delimiter after the last). Workers read and write no file and report nothing; a
// field they cannot read stays as it was. Texts are CP932 bytes.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace dv {

class AppState;
struct DateValue;

// One record split for a worker: Fields holds at least Count entries of which the first
// Count are the record's own fields; a worker changes field j only when j < Count and
// Marks[j] is set.
struct FieldRow {
    std::vector<std::string>& Fields;
    int Count;
    const int* Marks;
    std::string_view Delimiter;

    bool Marked(int j) const { return j < Count && Marks[j] != 0; }
    // Fields 0 to Count - 1 joined by the delimiter.
    std::string Join() const;
};

// ---- Workers -------------------------------------------------------------------------

// Old kanji forms to new ones (oldToNew 1) or back; adds the replacements made to counter.
std::string ReplaceOldNewKanjiInFields(FieldRow& row, int64_t& counter, int oldToNew,
                                       const std::vector<std::string>& oldForms,
                                       const std::vector<std::string>& newForms, int pairCount);
// add 1: thousands separators into all-digit fields; add 0: every "," removed.
std::string GroupDigitsInFields(FieldRow& row, int add);
// add 1: the digits formatted as a telephone number; add 0: "-", "‐" and "－" removed.
std::string PhoneHyphensInFields(FieldRow& row, int add);
// Blanks removed by type: 15 both widths, 16 full-width, 17 half-width, 153 TrimBlanks.
std::string RemoveBlanksInFields(AppState& app, FieldRow& row, int type);
// Inserts after each selected field (but the current one) the result of comparing it
// with the current field: 18, 182-184 "○"/"●", 185 same-position count, 186 edit distance.
std::string CompareTextFields(AppState& app, FieldRow& row, int type, int currentField);
// The number written with kanji units, mode 0-5 (types 1001-1006). Fields that are not
// numbers stay unchanged.
std::string KanjiUnitsInFields(FieldRow& row, int mode);
// Zeros that begin numbers removed in fields that contain "0".
std::string StripNumberZerosInFields(FieldRow& row);

// ---- Single-field helpers -------------------------------------------------------------

// Digits with telephone hyphens: 3-4-4 for 11-digit mobile/IP numbers, 4-3-3 for
// ten-digit 0120/0800 numbers, else area code-exchange-last four; unchanged otherwise.
std::string SplitAreaCode(const std::string& digits);
// "%d" of the characters equal at the same position; "0" when either text is empty.
std::string SamePositionMatchCount(std::string_view a, std::string_view b);
// value rounded to a multiple of unit, halves away from below.
int64_t RoundToMultiple(int64_t value, int64_t unit);
// The characters in reverse order, double-byte characters kept whole.
std::string ReverseText(std::string_view text);
// A number with kanji units (兆, 億, 万, 円) back as digits.
std::string KanjiUnitsToNumber(std::string text);
// Radix conversion by type 4001-4006.
std::string RadixField(const std::string& field, int type);

// Date workers: the field, the delimiter and the inserted value (empty when the field is
// not a readable date in 1900-3000).
std::string WeekdayField(AppState& app, const std::string& field, int type);
std::string AgeField(AppState& app, const std::string& field, int type, const DateValue& baseDate);
std::string WeekNumberField(AppState& app, const std::string& field, int type);
std::string WeekNumberFromStartMonth(AppState& app, const std::string& field, int type, int year, int month,
                                     int day);
std::string NthDayField(AppState& app, const std::string& field, int type);

// Weekday 1 (Sunday) to 7 (Saturday) and day of year (1 for 1 January).
int WeekdayOf(int year, int month, int day);
int DayOfYear(int year, int month, int day);

} // namespace dv
