// The constant tables the whole program shares. Rows are CP932 bytes and their order
// carries meaning: readers index rows directly, scan to an end mark or take the first
// matching row. Nothing writes to a table.
//
// ASCII-only tables are compile-time arrays; tables holding Japanese text are built
// once, on first use, from UTF-8 source text and returned by reference.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace dv {

// File name of data that has no file of its own (pasted, dropped, sample or joined
// data written into the work folder). Readers compare the last 12 characters of a path.
inline constexpr std::string_view DefaultNewFileName = "Untitled.csv";

// Substitute delimiters for TAB-separated data, in the order they are tried; also the
// order of the view's delimiter commands.
inline constexpr std::string_view DelimiterCandidates = "|@#%&$*!`~^':;_+-=?.";
inline constexpr int DelimiterCandidateCount = 20;

// A set of full-width symbols: 69 two-byte characters (some codes stand twice), read as
// two-byte cells.
inline constexpr int FullWidthSymbolCount = 69;
const std::string& FullWidthSymbolChars();

// Weekday names, row 0 = Sunday to row 6 = Saturday.
const std::array<std::string, 7>& WeekdayKanjiNames();
inline constexpr std::array<std::string_view, 7> WeekdayShortNames = {"Sun.", "Mon.", "Tue.", "Wed.",
                                                                      "Thu.", "Fri.", "Sat."};
inline constexpr std::array<std::string_view, 7> WeekdayLongNames = {
    "Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};

// Row i holds the two-digit code i + 1 followed by a name: rows 0-46 the prefectures in
// code order, rows 47-53 seven regions, row 54 an empty end mark.
inline constexpr int PrefectureCount = 47;
inline constexpr int PrefectureRegionCount = 54;
const std::vector<std::string>& PrefectureTable();

// Telephone area-code prefixes. Every code stands after all codes that begin with it, so
// the first row that is a prefix of a number is its longest matching code. "0824"
// stands twice. Mobile, IP and toll-free prefixes are not in the table.
inline constexpr int AreaCodeCount = 389;
extern const std::array<std::string_view, AreaCodeCount> AreaCodeTable;

// Mail domains for random test data: 25 of mobile carriers, then 9 of free mail and
// providers. All are invented and lie under domains reserved for examples, so generated
// addresses never reach a real mailbox.
inline constexpr int MailDomainCount = 34;
extern const std::array<std::string_view, MailDomainCount> MailDomainTable;

} // namespace dv
