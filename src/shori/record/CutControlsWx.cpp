/*
 * Builds and reads the row that selects a part of a field by start position and length. Build must
 * come first, since the other methods use the controls it creates. Set and the value methods both
 * clamp to the same limits, so callers neither show nor receive a number outside them.
 */
#include "shori/record/CutControlsWx.h"

#include <algorithm>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>

#include "document/WorkStore.h"
#include "platform/WxText.h"
#include "shori/common/ValueCut.h"
#include "view/MainStore.h"
#include "view/ShoriDlgFrame.h"

namespace dv {

// The handlers capture `this`, so the struct must stay at the same address for as long as the
// controls can send events.
void CutControls::Build(CShoriDlgFrame* dialog, wxWindow* parent, wxSizer* sizer, const char* useLabel,
                        const char* checkLabel, int useId, int posId, int lenId, int checkId,
                        wxSpinCtrl* fieldSpin, bool checkOnSpin) {
    Use = new wxCheckBox(parent, useId, WxFromUtf8(useLabel));
    sizer->Add(Use, 0, wxTOP | wxBOTTOM, 3);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    auto label = [&](const char* text) {
        row->Add(new wxStaticText(parent, wxID_ANY, WxFromUtf8(text)), 0,
                 wxALIGN_CENTER_VERTICAL | wxLEFT | wxRIGHT, 4);
    };
    label("開始位置");
    Pos = MakeSpin(parent, posId, 0, MaxCutPos, 0);
    row->Add(Pos, 0, wxALIGN_CENTER_VERTICAL);
    label("(0-99)  文字列長");
    Len = MakeSpin(parent, lenId, 1, MaxCutLen, 6);
    row->Add(Len, 0, wxALIGN_CENTER_VERTICAL);
    label("(1-99)");
    Check = new wxButton(parent, checkId, WxFromUtf8(checkLabel));
    row->Add(Check, 0, wxLEFT | wxALIGN_CENTER_VERTICAL, 8);
    sizer->Add(row, 0, wxLEFT | wxBOTTOM, 16);

    if (checkOnSpin) {
        auto tick = [this](wxSpinEvent& e) {
            Use->SetValue(true);
            // Skip lets other handlers of the same spin event run too.
            e.Skip();
        };
        Pos->Bind(wxEVT_SPINCTRL, tick);
        Len->Bind(wxEVT_SPINCTRL, tick);
    }
    // The spins and the unit are read at the click, so the sample follows unsaved changes and
    // ignores whether the box is ticked. A field spin at 0 is taken as field 1, index 0.
    Check->Bind(wxEVT_BUTTON, [this, dialog, fieldSpin](wxCommandEvent&) {
        WorkStore* store = MainStore();
        if (!store) return;
        const int field = std::clamp(fieldSpin->GetValue(), 1, std::max(store->FieldCount, 1)) - 1;
        ShowKeyPartSample(static_cast<wxWindow*>(dialog), *store, field, dialog->ByteUnits(), Pos->GetValue(),
                          Len->GetValue());
    });
}

// Set(1, 150, 0) ticks the box and shows position 99 and length 1.
void CutControls::Set(int use, int pos, int len) {
    Use->SetValue(use != 0);
    Pos->SetValue(std::clamp(pos, 0, MaxCutPos));
    Len->SetValue(std::clamp(len, 1, MaxCutLen));
}

int CutControls::UseValue() const {
    return Use->GetValue() ? 1 : 0;
}

int CutControls::PosValue() const {
    return std::clamp(Pos->GetValue(), 0, MaxCutPos);
}

int CutControls::LenValue() const {
    return std::clamp(Len->GetValue(), 1, MaxCutLen);
}

} // namespace dv
