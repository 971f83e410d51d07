// A worksheet's text read whole, and read in pieces as a large sheet is, for the tests and
// the fuzz target that hold the two to the same outcome: the same verdict (and reason),
// the same count of cells, the same stored results.
#pragma once

#include <algorithm>
#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "office/package/SheetSplit.h"
#include "office/package/WorkbookCells.h"
#include "platform/XmlReader.h"

namespace dv::testing {

struct SheetReading {
    std::string Refusal; // empty when the text read as sound
    int64_t Cells = 0;
    bool MissingResults = false;
    // each as "row,column,kind,external,uncomputable,style,function,range,value"
    std::vector<std::string> Results;
    std::vector<std::string> Ranges; // each as "top,left,bottom,right,function"

    bool operator==(const SheetReading&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const SheetReading& r) {
    out << "refusal \"" << r.Refusal << "\", " << r.Cells << " cells, " << r.Results.size() << " results"
        << (r.MissingResults ? ", missing results" : "");
    for (size_t i = 0; i < r.Results.size() && i < 3; ++i) out << "; " << r.Results[i];
    return out;
}

inline SheetReading Reading(bool sound, const std::string& reason, const SheetHandler& sheet,
                            const std::vector<std::string>& names) {
    SheetReading r;
    if (!sound) {
        r.Refusal = reason;
        return r; // what a refused sheet read is never used
    }
    r.Cells = sheet.Cells;
    r.MissingResults = sheet.MissingResults;
    for (const StoredResult& s : sheet.Results)
        r.Results.push_back(std::to_string(s.Row) + "," + std::to_string(s.Column) + "," +
                            (s.Kind ? std::string(1, s.Kind) : "none") + "," + (s.External ? "x" : "-") +
                            "," + (s.Uncomputable ? "u" : "-") + "," + std::to_string(s.Style) + "," +
                            names.at(s.Function) + "," + std::to_string(s.Range) + "," + s.Value);
    for (const ArrayRange& a : sheet.Ranges)
        r.Ranges.push_back(std::to_string(a.Top) + "," + std::to_string(a.Left) + "," +
                           std::to_string(a.Bottom) + "," + std::to_string(a.Right) + "," +
                           names.at(a.Function));
    return r;
}

// Read in one reader, in blocks of `block` bytes.
inline SheetReading ReadSheetWhole(std::string_view text, const std::vector<char>& strings, size_t block) {
    std::vector<std::string> names;
    FormulaNames formulas(names);
    SheetHandler sheet(strings, &formulas);
    XmlReader reader(sheet);
    for (size_t at = 0; at < text.size(); at += block)
        reader.Feed(text.data() + at, std::min(block, text.size() - at));
    const bool sound = reader.Finish();
    return Reading(sound, reader.Reason(), sheet, names);
}

// Read in pieces of about `piece` bytes on `workers` threads, fed in blocks of `block`
// bytes; read again whole where the pieces say so, as the package check does. `outcome`
// tells what the reading in pieces gave.
inline SheetReading ReadSheetInPieces(std::string_view text, const std::vector<char>& strings, size_t piece,
                                      size_t block, int workers, SheetSplit::Outcome& outcome) {
    std::vector<std::string> names;
    FormulaNames formulas(names);
    SheetHandler sheet(strings, &formulas);
    SheetSplit split(sheet, strings, piece, workers);
    for (size_t at = 0; at < text.size(); at += block)
        split.Feed(text.data() + at, std::min(block, text.size() - at));
    outcome = split.Finish();
    if (outcome == SheetSplit::Outcome::ReadAgain) return ReadSheetWhole(text, strings, block);
    return Reading(outcome == SheetSplit::Outcome::Read, split.Reason(), sheet, names);
}

} // namespace dv::testing
