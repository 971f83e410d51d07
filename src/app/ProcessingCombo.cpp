/*
 * Shows a read-only drop-down list whose entries can be disabled one by one. Key and wheel
 * handlers keep the closed box from changing its entry, so a choice comes from the open list and
 * reaches OnSelected. That either restores the entry kept in shown_ or stores the new one and
 * calls OnChosen. The drawing methods ask the same EntryEnabled, so look and behaviour agree.
 */
#include "app/ProcessingCombo.h"

#include <wx/dc.h>
#include <wx/settings.h>
#include <wx/utils.h>

CProcessingCombo::CProcessingCombo(wxWindow* parent, int id, const wxSize& size)
    : wxOwnerDrawnComboBox(parent, id, wxEmptyString, wxDefaultPosition, size, 0, nullptr, wxCB_READONLY) {
    Bind(wxEVT_KEY_DOWN, &CProcessingCombo::OnKeyDown, this);
    // Typing on the closed box would choose the entry starting with the key.
    Bind(wxEVT_CHAR, [this](wxKeyEvent& e) {
        if (IsPopupShown() || e.GetKeyCode() == WXK_TAB) e.Skip();
    });
    // Without Skip the event ends here, so the wheel cannot step through the entries of the closed
    // box.
    Bind(wxEVT_MOUSEWHEEL, [this](wxMouseEvent& e) {
        if (IsPopupShown()) e.Skip();
    });
    Bind(wxEVT_COMBOBOX, &CProcessingCombo::OnSelected, this);
}

void CProcessingCombo::OnKeyDown(wxKeyEvent& event) {
    if (IsPopupShown()) {
        event.Skip();
        return;
    }
    switch (event.GetKeyCode()) {
    case WXK_UP:
    case WXK_DOWN:
    case WXK_PAGEUP:
    case WXK_PAGEDOWN:
    case WXK_HOME:
    case WXK_END:
    case WXK_NUMPAD_UP:
    case WXK_NUMPAD_DOWN:
        // The closed box does not step through the processings: it opens its list.
        if (!event.AltDown()) {
            // Returning without Skip keeps the base class from moving the selection as well.
            Popup();
            return;
        }
        break;
    default:
        break;
    }
    event.Skip();
}

void CProcessingCombo::OnSelected(wxCommandEvent&) {
    const int index = GetSelection();
    if (index < 0) return;
    if (!EntryEnabled(index)) {
        // The box has already taken the refused entry when the event arrives. SetSelection sends
        // no event of its own, so this does not call the handler again.
        SetSelection(shown_);
        wxBell();
        return;
    }
    shown_ = index;
    if (OnChosen) OnChosen(index);
}

void CProcessingCombo::OnDrawBackground(wxDC& dc, const wxRect& rect, int item, int flags) const {
    // A grey entry is never shown as selected.
    if (item >= 0 && !(flags & wxODCB_PAINTING_CONTROL) && !EntryEnabled(item)) {
        dc.SetBrush(wxBrush(wxSystemSettings::GetColour(wxSYS_COLOUR_LISTBOX)));
        dc.SetPen(*wxTRANSPARENT_PEN);
        dc.DrawRectangle(rect);
        return;
    }
    wxOwnerDrawnComboBox::OnDrawBackground(dc, rect, item, flags);
}

void CProcessingCombo::OnDrawItem(wxDC& dc, const wxRect& rect, int item, int flags) const {
    if (item < 0) return;
    // The closed box keeps its normal text colour even when its entry cannot run now.
    const bool enabled = EntryEnabled(item) || (flags & wxODCB_PAINTING_CONTROL);
    if (!enabled)
        dc.SetTextForeground(wxSystemSettings::GetColour(wxSYS_COLOUR_GRAYTEXT));
    else if ((flags & wxODCB_PAINTING_SELECTED) && !(flags & wxODCB_PAINTING_CONTROL))
        dc.SetTextForeground(wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHTTEXT));
    else
        dc.SetTextForeground(wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOWTEXT));
    const wxString text = GetString(static_cast<unsigned>(item));
    dc.DrawText(text, rect.x + 3, rect.y + (rect.height - dc.GetCharHeight()) / 2);
}
