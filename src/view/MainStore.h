// The one grid view as the rest of the program reaches it: the store it shows and the
// grid's own state. The view sets both while it lives; a run without a window (tests,
// the bench) may set a store of its own and leave the grid null.
#pragma once

namespace dv {

class WorkStore;
struct GridState;

// The store the grid view shows; null until the view exists.
WorkStore*& MainStore();
// The grid's state beside it; null without a grid view.
GridState*& MainGrid();

} // namespace dv
