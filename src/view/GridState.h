// The grid's own state beside the data it shows: the rows that fit, the horizontal
// scroll, the pixel geometry of the last layout, the split mode and the fields the grid
// last copied or cut. The grid view holds it beside its store (WorkStore), which holds
// the data, their target range and the record at the top; the scrolling that needs
// both is computed here. These values have no other copy: the view's GridGeometry lays
// out, scrolls and hit-tests on them in place.
#pragma once

#include <array>

#include "document/WorkStore.h"

namespace dv {

struct GridState {
    GridState();

    int VisibleRows = 0;
    int FirstVisibleColumn = 0;
    int MaxFirstColumn = 0;
    int CharWidth = 0; // 0 until the grid font is measured
    std::array<int, MaxFields> FieldEndX{};
    int RnoWidth = 0;
    int MultiSplitMode = 0;
    // Field numbers last copied or cut by the grid, each list ended by -1.
    std::array<int, MaxFields + 1> CopiedFields{};
    std::array<int, MaxFields + 1> MovedFields{};

    // Brings 1-based `field` into a grid `clientWidth` pixels wide by moving
    // FirstVisibleColumn, from the field ends of the last drawing. 1 when it is in
    // view already (or nothing is laid out yet), 0 when the grid scrolled.
    int EnsureFieldVisible(int field, int clientWidth);
    // Forgets the copied and cut fields, the first `fields` + 1 entries of each list.
    void ForgetTakenFields(int fields);
};

// Brings `record` into the rows `grid` shows of `store`: 1 when it is shown already,
// else the store's TopRecord puts it in the middle row (within the records) and 0.
int EnsureRecordVisible(WorkStore& store, const GridState& grid, int record);

} // namespace dv
