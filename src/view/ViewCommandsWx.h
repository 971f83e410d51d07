// Wiring of the view commands into the grid view: the hooks of its context menus and
// accelerators, the in-place editor, the text and file drop target, the menu hints,
// and the commands the application shell's dispatcher and ribbon reach the view with.
#pragma once

class CChildView;
class wxWindow;

namespace dv {

// Registers every view command of this module in the view's hook table, the field
// workers, the in-place editor, the text-and-file drop target and the menu hints, and
// links the processing dialogs' frame to the view (target range, caption, redraw).
// Called once by whoever creates the main view, right after creating it.
void InstallViewCommands(CChildView& view);

// Commands of the shell's dispatcher, by processing number: 41 copy records N times,
// 42, 43, 45, 57 quick operations, 44 transposition (to a file beyond 2,000 records),
// 34, 54, 58 shuffles. False for any other number.
bool RunDispatchedViewCommand(CChildView& view, int shoriNo);

// The search commands of the ribbon (forward 0/1, within marked fields 0/1); nothing
// while a cell is edited in place.
void RunSearchCommand(CChildView& view, int forward, int withinFields);
void OnSearchPrev(CChildView& view);
void OnSearchNext(CChildView& view);
void OnSearchSelPrev(CChildView& view);
void OnSearchSelNext(CChildView& view);

// The status-bar hint of the highlighted context-menu item.
void OnMenuSelect(int item);
// True when the background needs no erasing (data are loaded).
bool OnEraseBkgnd(CChildView& view);

} // namespace dv
