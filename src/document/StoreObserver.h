// What the store tells the window that shows its data. The store calls these at the
// moments its operations change what is shown; a store without an observer (a run without
// a window: the tests, the bench) tells no one.
#pragma once

#include "platform/Ui.h"

namespace dv {

class StoreObserver {
public:
    // The data's measures changed: the grid lays itself out again.
    virtual void RecalcLayout() = 0;
    virtual void RedrawGrid() = 0;
    // The data were opened: the grid forgets the fields it copied or cut.
    virtual void ForgetGridFields() = 0;
    // The data were closed: the grid leaves its split mode and clears its image at once.
    virtual void ClearGridImage() = 0;
    // The data of an undo or redo level are shown: the grid leaves its split mode and
    // the note that tells of it.
    virtual void LeaveSplitMode() = 0;
    // The grid scrolls back to the left edge, both scroll bars to position 0.
    virtual void ResetScrollBars() = 0;
    // Owner of the messages that the main window owns (index build, quoted-comma pass).
    virtual UiOwner MainWindow() const = 0;

protected:
    ~StoreObserver() = default;
};

} // namespace dv
