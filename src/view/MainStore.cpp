/*
 * Each accessor returns a reference to its static pointer, so callers can assign through it.
 */
#include "view/MainStore.h"

namespace dv {

WorkStore*& MainStore() {
    static WorkStore* store = nullptr;
    return store;
}

GridState*& MainGrid() {
    static GridState* grid = nullptr;
    return grid;
}

} // namespace dv
