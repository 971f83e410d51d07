/*
 * Collects the strings and the byte range for a single-string replacement and starts it. InitShori
 * fills the controls from the saved options, and OnStart reads them back in steps: range, before
 * string, after string, skip mode. Each step is saved as it is accepted, so a refusal or a "no"
 * further on keeps what came earlier. ReplaceSingleString then runs through RunShori, adding to a
 * count that is reported after the commit.
 */
#include "shori/char/CharOneDlg.h"

#include <wx/checkbox.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/spinbutt.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "common/AppState.h"
#include "common/Message.h"
#include "common/Numbers.h"
#include "common/SjisChar.h"
#include "document/WorkStore.h"
#include "platform/WxText.h"
#include "shori/char/CharOne.h"
#include "view/ListCtrl.h"
#include "view/MainStore.h"

namespace dv {

namespace {

// A number box with its spin button beside it; the spin writes the box.
wxTextCtrl* NumberRow(wxWindow* parent, wxSizer* row, int editId, int spinId, wxSpinButton*& spin) {
    auto* edit = new wxTextCtrl(parent, editId, "", wxDefaultPosition, wxSize(70, -1), wxTE_RIGHT);
    spin =
        new wxSpinButton(parent, spinId, wxDefaultPosition, wxDefaultSize, wxSP_VERTICAL | wxSP_ARROW_KEYS);
    spin->SetRange(1, 5000);
    row->Add(edit, 0, wxALIGN_CENTER_VERTICAL);
    row->Add(spin, 0, wxALIGN_CENTER_VERTICAL);
    // ChangeValue sets the text without raising a text event. The link is one way: a number typed
    // into the box reaches the spin button only when OnStart sets it.
    spin->Bind(wxEVT_SPIN,
               [edit](wxSpinEvent& e) { edit->ChangeValue(wxString::Format("%d", e.GetPosition())); });
    return edit;
}

} // namespace

CCharOne::CCharOne(wxWindow* parent)
    : CShoriDlgFrame(parent, WxFromUtf8("単一文字列の置換"),
                     {.Section = "CharOne",
                      .Features = FontButton | ViewScroll | RecordRange | FieldRange | AllFieldsButton,
                      .TargetMode = Target::Setup}) {
    wxStaticBoxSizer* g3 = AddGroup("3 置換前後の文字列");
    wxWindow* b3 = g3->GetStaticBox();
    auto* strings = new wxFlexGridSizer(2, 4, 8);
    strings->Add(new wxStaticText(b3, wxID_ANY, WxFromUtf8("(置換前)")));
    strings->Add(new wxStaticText(b3, wxID_ANY, WxFromUtf8("→ (置換後)")));
    before_ = new wxTextCtrl(b3, 1001, "", wxDefaultPosition, wxSize(220, -1));
    after_ = new wxTextCtrl(b3, 1002, "", wxDefaultPosition, wxSize(220, -1));
    strings->Add(before_, 1, wxEXPAND);
    strings->Add(after_, 1, wxEXPAND);
    g3->Add(strings, 0, wxALL, 2);
    jump_ = new wxCheckBox(b3, 1003, WxFromUtf8("飛ばし置換をする(&J)"));
    g3->Add(jump_, 0, wxALL, 4);

    wxStaticBoxSizer* g4 = AddGroup("4 フィールド内の置換範囲");
    wxWindow* b4 = g4->GetStaticBox();
    const char* options[] = {"フィールド内のすべての範囲 (&A)", "先頭から末尾方向へ右の範囲 (&F)",
                             "末尾から先頭方向へ右の範囲 (&T)", "下の位置から末尾方向へ右の範囲 (&P)"};
    // The button index is the value of Pos, from 0 for the whole field to 3 for N bytes after a
    // position, so the captions must stay in this order.
    for (size_t i = 0; i < pos_.size(); ++i) {
        pos_[i] = new wxRadioButton(b4, 1010 + static_cast<int>(i), WxFromUtf8(options[i]), wxDefaultPosition,
                                    wxDefaultSize, i == 0 ? wxRB_GROUP : 0);
        g4->Add(pos_[i], 0, wxALL, 2);
        pos_[i]->Bind(wxEVT_RADIOBUTTON, [this](wxCommandEvent&) { EnableRangeControls(); });
    }
    auto* posRow = new wxBoxSizer(wxHORIZONTAL);
    posRow->AddSpacer(24);
    posByte_ = NumberRow(b4, posRow, 1014, 1015, posSpin_);
    posRow->Add(new wxStaticText(b4, wxID_ANY, WxFromUtf8("バイト目 (1～5,000)")), 0,
                wxALIGN_CENTER_VERTICAL | wxLEFT, 4);
    g4->Add(posRow, 0, wxALL, 2);
    auto* haniRow = new wxBoxSizer(wxHORIZONTAL);
    haniRow->Add(new wxStaticText(b4, wxID_ANY, WxFromUtf8("対象範囲：")), 0,
                 wxALIGN_CENTER_VERTICAL | wxRIGHT, 4);
    haniByte_ = NumberRow(b4, haniRow, 1016, 1017, haniSpin_);
    haniRow->Add(new wxStaticText(b4, wxID_ANY, WxFromUtf8("バイト (1～5,000)")), 0,
                 wxALIGN_CENTER_VERTICAL | wxLEFT, 4);
    g4->Add(haniRow, 0, wxALL, 2);
    // Turning the position spin selects the option that uses it.
    posSpin_->Bind(wxEVT_SPIN, [this](wxSpinEvent& e) {
        pos_[3]->SetValue(true);
        // SetValue raises no radio button event, so the controls have to be enabled here by hand.
        EnableRangeControls();
        // wxWidgets calls the handler bound last first. Without Skip, the one from NumberRow would
        // not run and the box would keep its old number.
        e.Skip();
    });
}

void CCharOne::EnableRangeControls() {
    // With the whole field the length box and the position spin have nothing to do.
    const bool range = !pos_[0]->GetValue();
    haniByte_->Enable(range);
    posSpin_->Enable(range);
}

bool CCharOne::InitShori() {
    CharOneOptions o;
    o.Load(App().GetProfile());
    // Pos indexes the four buttons directly, so the loaded value has to be 0 to 3.
    pos_[static_cast<size_t>(o.Pos)]->SetValue(true);
    posSpin_->SetValue(o.PosByte);
    haniSpin_->SetValue(o.HaniByte);
    posByte_->ChangeValue(wxString::Format("%d", o.PosByte));
    haniByte_->ChangeValue(wxString::Format("%d", o.HaniByte));
    SetDataText(before_, o.Goku1);
    SetDataText(after_, o.Goku2);
    jump_->SetValue(o.Jump != 0);
    return true;
}

void CCharOne::OnStart() {
    Profile& p = App().GetProfile();
    CharOneOptions o;
    o.Pos = pos_[3]->GetValue() ? 3 : pos_[2]->GetValue() ? 2 : pos_[1]->GetValue() ? 1 : 0;
    o.PosByte = ReadRangeNumber(DataText(posByte_));
    o.HaniByte = ReadRangeNumber(DataText(haniByte_));
    // Saved before the strings are checked, so the range is kept even if the start is refused.
    o.SaveRange(p);
    // Shows the numbers that will really be used: after typing "9,999" the box reads 5000, and an
    // empty box reads 1.
    posByte_->ChangeValue(wxString::Format("%d", o.PosByte));
    haniByte_->ChangeValue(wxString::Format("%d", o.HaniByte));
    posSpin_->SetValue(o.PosByte);
    haniSpin_->SetValue(o.HaniByte);

    o.Goku1 = DataText(before_);
    if (o.Goku1.empty()) return Refuse(30008, before_);
    // Answering no leaves the skip mode off, and the "?" is then searched for as an ordinary
    // character.
    if (o.Goku1.find('?') != std::string::npos && !jump_->GetValue() &&
        MessageBoxById(static_cast<wxWindow*>(this), "", 30143, mb::YesNo | mb::IconQuestion) == mb::IdYes)
        jump_->SetValue(true);
    o.SaveBefore(p);
    o.Goku2 = DataText(after_);
    const std::string& delimiter = App().FieldDelimiter;
    WorkStore& store = *MainStore();
    // A delimiter in the after string would add a field to the line, so the user is asked when
    // records have more than one field. The search goes by character starts, so a double-byte
    // character whose second byte equals the delimiter doesn't count.
    if (!delimiter.empty() && store.FieldCount > 1 &&
        FindAtCharStart(o.Goku2, delimiter) != std::string::npos) {
        after_->SetFocus();
        if (MessageBoxById(static_cast<wxWindow*>(this), "", 30342, mb::YesNo | mb::IconQuestion) !=
            mb::IdYes)
            return;
    }
    o.Jump = jump_->GetValue() ? 1 : 0;
    // Stored before the "?" runs are checked, so strings refused below are still there when the
    // dialog is next opened.
    o.Save(p);
    SkipPattern skip;
    if (o.Jump) {
        bool afterBox = false;
        // SplitSkipPattern has already shown its message by the time it returns 0; what is left is
        // to put the focus on the box at fault.
        if (!SplitSkipPattern(static_cast<wxWindow*>(this), o.Goku1, o.Goku2, skip, &afterBox)) {
            (afterBox ? after_ : before_)->SetFocus();
            return;
        }
    }
    // The worker adds to this local and AfterCommit reads it, both by reference, so both must run
    // before OnStart returns.
    long long count = 0;
    // The count is reported once the grid shows the new data, before the dialog closes.
    RunOptions report;
    report.AfterCommit = [&] {
        FrameLink().RecalcLayout();
        MessageBoxById(static_cast<wxWindow*>(this), InsertThousandsSeparators(std::to_string(count)), 30066,
                       mb::IconInformation);
    };
    RunShori(
        [&] {
            // The pointer selects the mode: null makes ReplaceInField replace the plain before
            // string, and a pattern makes it replace around the skipped bytes.
            return ReplaceSingleString(store, this, ViewRecordRange(store), o, o.Jump ? &skip : nullptr,
                                       count) == 1
                       ? WorkerOutcome::Done
                       : WorkerOutcome::Failed;
        },
        report);
}

} // namespace dv
