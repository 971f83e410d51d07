// The counts of the file-properties dialog: how often each character occurs in the
// working file, the totals, the records per field count, and the first records with
// the most and the fewest fields. Each is one streaming pass over the working file.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/Ui.h"

namespace dv {

class WorkStore;

// Which characters go into the occurrence table ("Last"/"CharType").
namespace chartype {
inline constexpr int All = 0;
inline constexpr int FullWidthOnly = 1;
inline constexpr int HalfWidthOnly = 2;
inline constexpr int LettersOnly = 3; // half-width letters
inline constexpr int KanjiOnly = 4;   // codes from 0x889F
} // namespace chartype

struct CharOccurrence {
    unsigned Code = 0; // the byte, or lead x 256 + trail
    int64_t Count = 0;
};

struct CharCountResult {
    std::vector<CharOccurrence> Rows;                   // in order of first appearance, at most the limit
    int64_t HalfWidth = 0, FullWidth = 0, LineEnds = 0; // every character, whatever the type
    bool LimitReached = false;
};

// Counts the characters of a file read as text: CR LF is one line end (LF), a lead
// byte 0x81-0x9F or 0xE0-0xFE takes the next byte with it unless that byte is a CR or
// LF (a lead byte before a line end is a character of its own). Once the table holds
// `maxChar` characters, 30065 is shown (once) and further new characters are left
// out. `progress` receives the per mille of the file done. Returns 1, or 0 when the
// file cannot be read.
int CountCharacters(UiOwner owner, const std::string& path, int maxChar, int charType, CharCountResult& out,
                    const std::function<void(int permille)>& progress = {});
// The same of the data's records as the store indexed them; the reason when they could
// not all be read, else the empty text.
std::string CountDataCharacters(UiOwner owner, WorkStore& store, int maxChar, int charType,
                                CharCountResult& out, const std::function<void(int permille)>& progress = {});

// The row texts of one occurrence: "%6ld" of the count, the character (CP932),
// "0x%04X" and "%d" of the code.
std::vector<std::string> OccurrenceCells(const CharOccurrence& c);

// Records per field count from `fewest` to `most` (fields counted as the index
// counts them, clamped into that range), zero rows included.
// `failure` is the reason when the data could not all be read (the rows are then none).
std::vector<std::pair<int, int64_t>> FieldCountHistogram(WorkStore& store, char delimiter,
                                                         std::string& failure);

// The first record (0-based) with the most and the one with the fewest fields, the
// fields counted as 1 + the delimiter bytes.
struct FieldExtremes {
    int64_t Most = 0, Fewest = 0;
    std::string Failure; // why the data could not all be read, else empty
};
FieldExtremes FindFieldExtremes(WorkStore& store, char delimiter);

} // namespace dv
