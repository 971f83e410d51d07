/*
 * Shows the old/new kanji-form pairs in a numbered list and lets the user add, delete, look up,
 * copy or reset them. Pairs holds the data in CP932 and carries out each action; the dialog
 * converts text at its edges, mirrors the rows in the list and then applies the row and focus an
 * outcome asks for. List row i must always stand for Pairs.Rows[i], because a deletion passes the
 * selected row number straight to Pairs. Changes stay in Pairs until the dialog ends, when it is
 * handed the profile.
 */
#include "app/OldNewDlg.h"

#include <wx/button.h>
#include <wx/listctrl.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "common/AppState.h"
#include "common/Clipboard.h"
#include "platform/Cp932.h"
#include "platform/WxText.h"

namespace {

using dv::W;

// UTF-8 is the step between the CP932 bytes of a pair and the control's text; ToSjis takes the
// same way back.
wxString FromSjis(const std::string& s) {
    return dv::WxFromUtf8(dv::Cp932ToUtf8(s));
}

std::string ToSjis(const wxString& s) {
    return dv::Utf8ToCp932(dv::Utf8FromWx(s));
}

} // namespace

COldNew::COldNew(wxWindow* parent)
    : wxDialog(parent, wxID_ANY, W("旧字体・新字体の管理"), wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER) {
    auto* top = new wxBoxSizer(wxHORIZONTAL);
    // The three columns take 180 of the 215 pixels, which leaves 35 for the borders and a vertical
    // scroll bar.
    list_ = new wxListCtrl(this, 1069, wxDefaultPosition, wxSize(215, 420),
                           wxLC_REPORT | wxLC_SINGLE_SEL | wxLC_HRULES | wxLC_VRULES);
    list_->InsertColumn(0, W("№"), wxLIST_FORMAT_LEFT, 60);
    list_->InsertColumn(1, W("旧字"), wxLIST_FORMAT_LEFT, 60);
    list_->InsertColumn(2, W("新字"), wxLIST_FORMAT_LEFT, 60);
    top->Add(list_, 0, wxEXPAND | wxALL, 6);

    auto* side = new wxBoxSizer(wxVERTICAL);
    side->Add(new wxButton(this, 1019, W("選択行削除(&D)")), 0, wxEXPAND | wxBOTTOM, 4);
    side->Add(new wxButton(this, 1020, W("最初の状態に戻す(&S)")), 0, wxEXPAND | wxBOTTOM, 12);
    auto* forms = new wxFlexGridSizer(2, 4, 8);
    forms->Add(new wxStaticText(this, wxID_ANY, W("旧字体")));
    forms->Add(new wxStaticText(this, wxID_ANY, W("新字体")));
    old_ = new wxTextCtrl(this, 1001, "", wxDefaultPosition, wxSize(50, -1));
    new_ = new wxTextCtrl(this, 1007, "", wxDefaultPosition, wxSize(50, -1));
    forms->Add(old_);
    forms->Add(new_);
    side->Add(forms, 0, wxBOTTOM, 4);
    side->Add(new wxButton(this, 1022, W("リストへ登録(&G)")), 0, wxEXPAND | wxBOTTOM, 4);
    auto* count = new wxBoxSizer(wxHORIZONTAL);
    count->Add(new wxStaticText(this, wxID_ANY, W("登録数 :")), 0, wxRIGHT, 4);
    count_ = new wxStaticText(this, 1000, "0");
    count->Add(count_);
    side->Add(count, 0, wxBOTTOM, 12);
    lookup_ = new wxTextCtrl(this, 1009, "", wxDefaultPosition, wxSize(50, -1));
    side->Add(lookup_, 0, wxBOTTOM, 4);
    side->Add(new wxButton(this, 1023, W("登録確認(&F)")), 0, wxEXPAND | wxBOTTOM, 12);
    side->Add(new wxButton(this, 1021, W("クリップボードへコピー(&V)")), 0, wxEXPAND | wxBOTTOM, 12);
    side->AddStretchSpacer();
    side->Add(new wxButton(this, wxID_CANCEL, W("戻る(&B)")), 0, wxEXPAND);
    top->Add(side, 0, wxEXPAND | wxALL, 6);
    SetSizerAndFit(top);
    // The fitted size becomes the minimum, so no button can be squeezed out of view.
    SetMinSize(GetSize());
    SetMaxSize(wxSize(GetSize().x, -1)); // grows only in height
    SetEscapeId(wxID_CANCEL);

    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { DeleteSelected(); }, 1019);
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { Reset(); }, 1020);
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { Register(); }, 1022);
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { Lookup(); }, 1023);
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { Copy(); }, 1021);
    // ChangeValue fills the edits without sending text events. The texts come from the row's
    // cells, not from Pairs.
    list_->Bind(wxEVT_LIST_ITEM_SELECTED, [this](wxListEvent& e) {
        old_->ChangeValue(list_->GetItemText(e.GetIndex(), 1));
        new_->ChangeValue(list_->GetItemText(e.GetIndex(), 2));
    });
    // Pairs must be filled before the list is built from them, and FillList also needs count_ to
    // exist already.
    Pairs.Fill();
    FillList();
    CentreOnParent();
}

// Rebuilds every row, so the shown numbers run from 1 without gaps: Rows[0] is number 1. The old
// selection is lost.
void COldNew::FillList() {
    list_->Freeze();
    list_->DeleteAllItems();
    for (size_t i = 0; i < Pairs.Rows.size(); ++i) {
        const long row =
            list_->InsertItem(static_cast<long>(i), wxString::Format("%d", static_cast<int>(i + 1)));
        list_->SetItem(row, 1, FromSjis(Pairs.Rows[i].Old));
        list_->SetItem(row, 2, FromSjis(Pairs.Rows[i].New));
    }
    list_->Thaw();
    count_->SetLabel(wxString::Format("%d", list_->GetItemCount()));
}

void COldNew::ShowOutcome(const dv::OldNewPairList::Outcome& outcome) {
    using Focus = dv::OldNewPairList::Focus;
    // A row outside the list, such as -1, selects nothing, but the focus below is still set.
    if (outcome.Row >= 0 && outcome.Row < list_->GetItemCount()) {
        list_->SetItemState(outcome.Row, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED,
                            wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
        list_->EnsureVisible(outcome.Row);
    }
    switch (outcome.FocusOn) {
    case Focus::OldEdit:
        old_->SetFocus();
        break;
    case Focus::NewEdit:
        new_->SetFocus();
        break;
    case Focus::LookupEdit:
        lookup_->SetFocus();
        break;
    case Focus::List:
        list_->SetFocus();
        break;
    case Focus::None:
        break;
    }
}

void COldNew::Register() {
    const size_t before = Pairs.Rows.size();
    const auto outcome = Pairs.Register(this, ToSjis(old_->GetValue()), ToSjis(new_->GetValue()));
    // A grown Rows is the sign that the pair was taken. With 12 pairs before, the new one goes in
    // at index 12 with number 13. This must precede ShowOutcome, which would skip a row the list
    // does not hold yet.
    if (Pairs.Rows.size() != before) {
        const auto& p = Pairs.Rows.back();
        const long row =
            list_->InsertItem(list_->GetItemCount(), wxString::Format("%d", list_->GetItemCount() + 1));
        list_->SetItem(row, 1, FromSjis(p.Old));
        list_->SetItem(row, 2, FromSjis(p.New));
        count_->SetLabel(wxString::Format("%d", list_->GetItemCount()));
    }
    ShowOutcome(outcome);
}

void COldNew::DeleteSelected() {
    // Searching from -1 includes row 0; the result is -1 when nothing is selected.
    const long row = list_->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED);
    if (Pairs.Rows.empty() || row < 0) return;
    Pairs.Delete(this, static_cast<int>(row));
    // Later rows move up, so their numbers change too: with row index 2 gone, the pair numbered 4
    // becomes 3.
    FillList();
}

void COldNew::Reset() {
    const int changedBefore = Pairs.Changed;
    Pairs.Reset(this);
    // The refill is skipped only when Changed is zero both before and after the reset.
    if (Pairs.Changed != changedBefore || Pairs.Changed) FillList();
}

void COldNew::Lookup() {
    ShowOutcome(Pairs.Lookup(this, ToSjis(lookup_->GetValue())));
}

void COldNew::Copy() {
    // With no pairs the clipboard keeps what it holds.
    if (!Pairs.Rows.empty()) dv::SetClipboardText(this, Pairs.ClipboardText(), 0);
}

void COldNew::EndModal(int code) {
    // Pairs gets the profile before the base class ends the modal loop, whatever the code, so
    // cancelling does not discard changes.
    Pairs.Close(dv::App().GetProfile());
    wxDialog::EndModal(code);
}
