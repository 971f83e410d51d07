// The editing keys of the text box that has the focus, in every window of the program.
#pragma once

#include <wx/eventfilter.h>
#include <wx/string.h>
#include <wx/weakref.h>
#include <wx/window.h>

namespace dv {

// While it lives, Ctrl+C, Ctrl+X, Ctrl+V and Ctrl+A act on the text box (text, combo box
// or spin) that has the keyboard focus, wherever it stands, before any accelerator or key
// handler of the windows round it (the grid's copy and paste, the main window's undo).
// Ctrl+Z gives back the text the box had before its last change, and a second Ctrl+Z
// takes that back again; Ctrl+Y does the same. A run of characters typed one after the
// other is one change, and so is a text put in place of a selection. The box followed is
// the one that last had the focus or a key. The toolkit's boxes keep no such history of
// their own.
class TextEditKeys : public wxEventFilter {
public:
    TextEditKeys();
    ~TextEditKeys() override;
    TextEditKeys(const TextEditKeys&) = delete;
    TextEditKeys& operator=(const TextEditKeys&) = delete;

    int FilterEvent(wxEvent& event) override;

private:
    bool OnKey(wxWindow* box, int key);
    void Follow(wxWindow* box);
    void Changed(wxWindow* box);
    void Undo();

    // The box whose changes are followed (the last one focused), the text before its last
    // change and its text now.
    wxWeakRef<wxWindow> box_;
    wxString before_, now_;
    // The end of the characters typed in a run, or -1 after another change.
    long typedEnd_ = -1;
    // Where the last change took text out without putting any in (else -1), and the
    // keys pressed until then.
    long cutAt_ = -1;
    unsigned long cutKeys_ = 0, keys_ = 0;
    bool restoring_ = false;
};

} // namespace dv
