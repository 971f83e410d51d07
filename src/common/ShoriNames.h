// The names of the processing commands: the one shared table that grows when a
// processing is added. It stands apart from the other tables (common/Tables.h) so that
// adding a processing compiles again only the files that count or name processings.
#pragma once

#include <string>
#include <vector>

namespace dv {

// Names of the processing commands by processing number (shown to the user as the
// number + 1), followed by an empty row as end mark: ShoriNameCount + 1 rows.
inline constexpr int ShoriNameCount = 91;
const std::vector<std::string>& ShoriNameTable();
// The same names as UTF-8 text for the user interface (ShoriNameTable is made from
// them); "" for a number outside 0 .. ShoriNameCount - 1.
const char* ShoriNameUtf8(int number);

} // namespace dv
