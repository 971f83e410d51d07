// Fuzz target of a worksheet read in pieces (SheetSplit): the input as a sheet's text,
// cut into pieces and fed in blocks of sizes the input chooses, must read exactly as it
// reads whole: the same verdict and reason, cells and stored results; and the program's
// own reading of it must write the same CSV text, or refuse it for the same reason.
#include <cstdint>
#include <string_view>
#include <vector>

#include "../office/SheetReading.h"
#include "FuzzSupport.h"
#include "office/package/PackageCells.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    const size_t piece = 1 + data[0] % 128, block = 1 + data[1] % 64;
    const std::string_view text(reinterpret_cast<const char*>(data) + 2, size - 2);
    // Shared strings 0 and 2 hold text, 1 does not.
    const std::vector<char> strings{1, 0, 1};
    dv::SheetSplit::Outcome outcome;
    const auto pieces = dv::testing::ReadSheetInPieces(text, strings, piece, block, 2, outcome);
    const auto whole = dv::testing::ReadSheetWhole(text, strings, block);
    fuzz::Check(pieces == whole, "a sheet read in pieces differs from its reading whole");
    fuzz::Check(dv::SheetTextAsCsvInPieces(text, piece, block, 2) == dv::SheetTextAsCsv(text, block),
                "a sheet's CSV read in pieces differs from its reading whole");
    return 0;
}
