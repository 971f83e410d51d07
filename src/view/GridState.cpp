/*
 * Scrolls the grid just far enough, plus some context, to show a field or a record, and resets the
 * lists of copied and cut fields.
 */
#include "view/GridState.h"

#include <algorithm>

#include "view/GridGeometry.h"

namespace dv {

GridState::GridState() {
    CopiedFields.fill(-1);
    MovedFields.fill(-1);
}

int GridState::EnsureFieldVisible(int field, int clientWidth) {
    if (field <= 0 || field > MaxFields || CharWidth <= 0) return 1;
    const int endX = FieldEndX[static_cast<size_t>(field - 1)];
    if (endX < 0) {
        // A negative end lies left of the grid image. With FirstVisibleColumn 50, CharWidth 8 and
        // endX -80 the result is 50 - 10 - 20 = 20, so the field lands some columns inside the
        // edge.
        FirstVisibleColumn = std::max(0, FirstVisibleColumn + endX / CharWidth - 20);
        return 0;
    }
    const int visible = clientWidth - RnoWidth;
    const int start = field == 1 ? 0 : FieldEndX[static_cast<size_t>(field - 2)];
    if (start > visible) {
        FirstVisibleColumn =
            std::min(MaxFirstColumn, FirstVisibleColumn + (start - visible) / CharWidth + 20);
        return 0;
    }
    return 1;
}

void GridState::ForgetTakenFields(int fields) {
    for (int i = 0; i <= fields && i <= MaxFields; ++i) {
        CopiedFields[static_cast<size_t>(i)] = -1;
        MovedFields[static_cast<size_t>(i)] = -1;
    }
}

int EnsureRecordVisible(WorkStore& store, const GridState& grid, int record) {
    if (RecordShown(record, store.TopRecord, grid.VisibleRows)) return 1;
    store.TopRecord = EnsureRecordVisibleTop(record, store.TopRecord, grid.VisibleRows, store.RecordCount);
    return 0;
}

} // namespace dv
