// The ribbon's list of processings. An entry runs when it is chosen from the open
// list (a click, or Enter), never while the keys or the wheel move over the closed
// box; entries whose command cannot run now are drawn grey and cannot be chosen.
#pragma once

#include <functional>

#include <wx/odcombo.h>

class CProcessingCombo : public wxOwnerDrawnComboBox {
public:
    CProcessingCombo(wxWindow* parent, int id, const wxSize& size);

    // Whether entry `index` (the processing number) can run now; all can when unset.
    std::function<bool(int index)> IsEntryEnabled;
    // Called with the chosen entry's index.
    std::function<void(int index)> OnChosen;

protected:
    void OnDrawItem(wxDC& dc, const wxRect& rect, int item, int flags) const override;
    void OnDrawBackground(wxDC& dc, const wxRect& rect, int item, int flags) const override;

private:
    bool EntryEnabled(int index) const { return !IsEntryEnabled || IsEntryEnabled(index); }
    void OnKeyDown(wxKeyEvent& event);
    void OnSelected(wxCommandEvent& event);
    int shown_ = -1; // the entry the closed box shows
};
