// The result grid of the string counts and the character-type extraction: a property
// grid of read-only entries, each named by a string with its count as the value.
#pragma once

#include <wx/propgrid/propgrid.h>

#include <cstdint>
#include <string>
#include <vector>

#include "shori/char/MojiType.h"

namespace dv {

// A grid without header and description area, modified values marked.
wxPropertyGrid* CreateResultGrid(wxWindow* parent, int id);
// The regular user-interface font at the size and weight of the menu font.
void SetResultGridFont(wxPropertyGrid& grid);
// Empties the grid and fills one group `group` (UTF-8) with one entry per string;
// the first entry is selected.
void FillResultGrid(wxPropertyGrid& grid, const char* group, const std::vector<CountedString>& rows);
// The strings' column widened to the longest string, the counts still shown; again
// after a size change of the grid.
void FitResultGridColumns(wxPropertyGrid& grid);
// The index of the selected entry, -1 when none.
int GetSelectedEntryIndex(const wxPropertyGrid& grid);

} // namespace dv
