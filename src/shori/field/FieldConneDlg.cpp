/*
 * Lets the user enter the enclosing texts and the treatment, then starts the rejoin. The
 * constructor builds the two groups, InitShori fills them from the profile, and OnStart checks
 * both enclosing texts, saves and passes RejoinEnclosedFields to RunShori. A flag set at the end
 * of InitShori separates filling the fields from the user's typing.
 */
#include "shori/field/FieldConneDlg.h"

#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "common/AppState.h"
#include "document/WorkStore.h"
#include "platform/WxText.h"
#include "shori/field/FieldConne.h"
#include "view/ListCtrl.h"
#include "view/MainStore.h"

namespace dv {

CFieldConne::CFieldConne(wxWindow* parent)
    : CShoriDlgFrame(parent, WxFromUtf8("フィールド連結"),
                     {.Section = "FieldConne",
                      .Features = FontButton | ViewScroll | RecordRange,
                      .TargetMode = Target::RecordsOnly}) {
    wxStaticBoxSizer* g2 = AddGroup("2 括り文字");
    wxWindow* b2 = g2->GetStaticBox();
    g2->Add(
        new wxStaticText(
            b2, wxID_ANY,
            WxFromUtf8("先頭フィールドの最初の文字　～　(複数フィールド)　～　最後尾フィールドの最後の文字")),
        0, wxALL, 3);
    auto* marks = new wxBoxSizer(wxHORIZONTAL);
    open_ = new wxTextCtrl(b2, 1001, "", wxDefaultPosition, wxSize(60, -1));
    close_ = new wxTextCtrl(b2, 1007, "", wxDefaultPosition, wxSize(60, -1));
    marks->Add(open_, 0, wxALIGN_CENTER_VERTICAL);
    marks->Add(new wxStaticText(b2, wxID_ANY, WxFromUtf8("　～　")), 0, wxALIGN_CENTER_VERTICAL);
    marks->Add(close_, 0, wxALIGN_CENTER_VERTICAL);
    g2->Add(marks, 0, wxALL, 3);

    wxStaticBoxSizer* g3 = AddGroup("3 連結後の処理");
    wxWindow* b3 = g3->GetStaticBox();
    const char* labels[] = {"括り文字を除去する (&D)", "括り文字をそのまま残す (&N)",
                            "括り文字を右の文字列に置換する (&R)"};
    const int ids[] = {1003, 1005, 1013};
    // All three buttons are created in a row, before the text fields, so that they form one radio
    // group; the third is placed later, beside its fields. The index is the value stored as
    // AtoShori.
    for (size_t i = 0; i < treatment_.size(); ++i)
        treatment_[i] = new wxRadioButton(b3, ids[i], WxFromUtf8(labels[i]), wxDefaultPosition, wxDefaultSize,
                                          i == 0 ? wxRB_GROUP : 0);
    g3->Add(treatment_[0], 0, wxALL, 2);
    g3->Add(treatment_[1], 0, wxALL, 2);
    auto* replaceRow = new wxBoxSizer(wxHORIZONTAL);
    replaceRow->Add(treatment_[2], 0, wxALIGN_CENTER_VERTICAL);
    // Two columns filled row by row: the captions go in first, then the fields beneath them.
    auto* newMarks = new wxFlexGridSizer(2, wxSize(6, 2));
    newMarks->Add(new wxStaticText(b3, wxID_ANY, WxFromUtf8("最初の文字")));
    newMarks->Add(new wxStaticText(b3, wxID_ANY, WxFromUtf8("最後の文字")));
    newOpen_ = new wxTextCtrl(b3, 1009, "", wxDefaultPosition, wxSize(60, -1));
    newClose_ = new wxTextCtrl(b3, 1025, "", wxDefaultPosition, wxSize(60, -1));
    newMarks->Add(newOpen_);
    newMarks->Add(newClose_);
    replaceRow->Add(newMarks, 0, wxLEFT, 8);
    g3->Add(replaceRow, 0, wxALL, 2);
    // Typing a replacement selects the replace treatment. Setting a text from code can raise the
    // same event, so events are ignored until InitShori has finished.
    for (wxTextCtrl* edit : {newOpen_, newClose_})
        edit->Bind(wxEVT_TEXT, [this](wxCommandEvent&) {
            if (initialised_) treatment_[2]->SetValue(true);
        });
}

bool CFieldConne::InitShori() {
    FieldConneOptions o;
    o.Load(App().GetProfile());
    SetDataText(open_, o.KMojiA);
    SetDataText(close_, o.KMojiB);
    SetDataText(newOpen_, o.RMojiA);
    SetDataText(newClose_, o.RMojiB);
    // The index relies on the range 0 .. 2 given in Settings(), which matches the three buttons.
    treatment_[static_cast<size_t>(o.AtoShori)]->SetValue(true);
    // Must stay after the texts and the treatment are set, or filling the fields could count as
    // typing.
    initialised_ = true;
    return true;
}

void CFieldConne::OnStart() {
    Profile& p = App().GetProfile();
    FieldConneOptions o;
    o.KMojiA = DataText(open_);
    if (o.KMojiA.empty()) return Refuse(30008, open_);
    // Saved as soon as it is known to be given, so it is kept even if the closing text is then
    // refused.
    o.SaveOpening(p);
    o.KMojiB = DataText(close_);
    if (o.KMojiB.empty()) return Refuse(30008, close_);
    o.AtoShori = GetCheckedRadioIndex(treatment_.data(), static_cast<int>(treatment_.size()));
    // The replacements are not checked: either may be empty, even with the replace treatment.
    o.RMojiA = DataText(newOpen_);
    o.RMojiB = DataText(newClose_);
    o.Save(p);
    WorkStore& store = *MainStore();
    // The run counts as successful for the result 1 and for no other value.
    RunShori([&] { return RejoinEnclosedFields(store, this, ViewRecordRange(store), o) == 1; });
}

} // namespace dv
