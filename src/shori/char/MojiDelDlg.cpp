/*
 * Builds the dialog that picks one of ten deletion methods with its operands, then runs the
 * deletion over the chosen records and fields. The position of a radio button in methods_ is the
 * method number throughout, both in the stored settings and in the handlers. Editing an operand
 * moves the selection to a method that uses it, unless such a method is already on. InitShori
 * fills the controls from the profile, and OnStart reads them back, checks them, saves them in
 * stages and starts the run.
 */
#include "shori/char/MojiDelDlg.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "common/AppState.h"
#include "common/LetterCase.h"
#include "document/WorkStore.h"
#include "platform/WxText.h"
#include "shori/char/MojiDel.h"
#include "view/MainStore.h"

namespace dv {

namespace {
// The position in this array is the method number that Method() returns and Houhou stores, so the
// order must match kMethodLabels and the MojiDelOptions constants. Inserting an entry in the
// middle would give stored settings another meaning.
constexpr int kMethodIds[] = {1003, 1005, 1013, 1008, 1016, 1021, 1011, 1030, 1059, 1004};
constexpr const char* kMethodLabels[] = {"(&1) 開始位置から指定長分の範囲を削除",
                                         "(&2) 開始位置から指定長分の範囲を残して、他を削除",
                                         "(&3) 末尾から指定長分の範囲を削除",
                                         "(&4) 末尾から指定長分の範囲を残して、他を削除",
                                         "(&5) 文字Aと文字Bの間を削除",
                                         "(&6) AとBの間を残して、他を削除",
                                         "(&7) Aの後を削除",
                                         "(&8) Aの前を削除",
                                         "(&9) 右の * の位置を削除",
                                         "(10) 数字の前の 0 を削除"};
} // namespace

CMojiDel::CMojiDel(wxWindow* parent)
    : CShoriDlgFrame(
          parent, WxFromUtf8("文字削除"),
          {.Section = "MojiDel",
           .Features = FontButton | ViewScroll | UnitSwitch | RecordRange | FieldRange | AllFieldsButton,
           .TargetMode = Target::Setup}) {
    wxStaticBoxSizer* g3 = AddGroup("3 削除方法");
    wxWindow* b = g3->GetStaticBox();
    // Only the first button carries wxRB_GROUP, so all ten exclude one another even though they
    // are laid out under four headings.
    for (size_t i = 0; i < methods_.size(); ++i)
        methods_[i] = new wxRadioButton(b, kMethodIds[i], WxFromUtf8(kMethodLabels[i]), wxDefaultPosition,
                                        wxDefaultSize, i == 0 ? wxRB_GROUP : 0);
    auto label = [b](const char* s) { return new wxStaticText(b, wxID_ANY, WxFromUtf8(s)); };
    auto heading = [&](const char* s) { g3->Add(label(s), 0, wxLEFT | wxTOP, 4); };
    // Adds one line to the group: the indent first, then the items from left to right, centred
    // vertically.
    auto row = [&](std::initializer_list<wxWindow*> items, int indent) {
        auto* r = new wxBoxSizer(wxHORIZONTAL);
        r->AddSpacer(indent);
        for (wxWindow* w : items) r->Add(w, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 4);
        g3->Add(r, 0, wxALL, 2);
    };
    startPos_ = MakeSpin(b, 1046, 0, 999, 0);
    length_ = MakeSpin(b, 1047, 0, 999, 0);
    mojiA_ = new wxTextCtrl(b, 1054, "", wxDefaultPosition, wxSize(120, -1));
    mojiB_ = new wxTextCtrl(b, 1056, "", wxDefaultPosition, wxSize(120, -1));
    ownDel_ = new wxCheckBox(b, 1024, WxFromUtf8("文字Aと文字Bも削除対象とする(&O)"));
    mask_ = new wxTextCtrl(b, 1009, "", wxDefaultPosition, wxSize(200, -1));
    auto* invert = new wxButton(b, 1017, WxFromUtf8("反転"), wxDefaultPosition, wxDefaultSize, wxBU_EXACTFIT);
    invert->SetToolTip(WxFromUtf8("* と A を反転させます"));

    heading("[位置指定による削除]");
    row({methods_[0], methods_[1]}, 8);
    row({methods_[2], methods_[3]}, 8);
    row({label("開始位置"), startPos_, label("(0～999)"), label("※ 0 は、フィールド先頭")}, 24);
    row({label("指定長"), length_, label("(0～999)"),
         label("※ 0 のときは、開始位置からすべて\n※ 末尾からのとき、0 は指定不可")},
        24);
    heading("[文字指定による削除]");
    row({methods_[4], methods_[5]}, 8);
    row({methods_[6], methods_[7]}, 8);
    row({label("文字A"), mojiA_, label("文字B"), mojiB_}, 24);
    row({ownDel_}, 24);
    heading("[複数指定による削除]");
    row({methods_[8], mask_, invert}, 8);
    row({label("(入力例)"), label("AA*A*AA → 3バイト目と5バイト目を削除する 〔バイト単位のとき〕\n"
                                  "AA*A*AA → 3文字目と5文字目を削除する 〔文字単位のとき〕")},
        24);
    heading("[特殊な削除]");
    row({methods_[9]}, 8);

    startPos_->Bind(wxEVT_SPINCTRL, &CMojiDel::OnStartPosSpin, this);
    length_->Bind(wxEVT_SPINCTRL, &CMojiDel::OnLengthSpin, this);
    mojiA_->Bind(wxEVT_TEXT, &CMojiDel::OnStringsEdited, this);
    mojiB_->Bind(wxEVT_TEXT, &CMojiDel::OnStringsEdited, this);
    mask_->Bind(wxEVT_TEXT, &CMojiDel::OnMaskEdited, this);
    // Letters typed into the mask become upper case.
    mask_->Bind(wxEVT_CHAR, [this](wxKeyEvent& e) {
        // A lower-case letter is replaced by its upper-case form and the key is consumed, so it
        // isn't entered twice. Every other key is skipped on to the control, which needs that for
        // editing keys as well.
        const int c = e.GetUnicodeKey();
        if (c >= 'a' && c <= 'z') {
            mask_->WriteText(wxString(static_cast<wxChar>(UpperLetter(static_cast<char>(c)))));
            return;
        }
        e.Skip();
    });
    invert->Bind(wxEVT_BUTTON, &CMojiDel::OnInvertMask, this);
}

void CMojiDel::SelectMethodButton(int method) {
    if (methods_[static_cast<size_t>(method)]->GetValue()) return;
    methods_[static_cast<size_t>(method)]->SetValue(true);
}

// The range lets an operand shared by several methods leave the user's choice alone. With
// KeepFromEnd on, a change of the length keeps it, while a change of the start position switches
// to DeleteRange, because the start position applies only up to KeepRange.
void CMojiDel::SelectUnlessIn(int first, int last, int method) {
    const int on = Method();
    if (on < first || on > last) SelectMethodButton(method);
}

// Falls back to 0 when no button is on, so the result can be used as an index into methods_.
int CMojiDel::Method() const {
    for (size_t i = 0; i < methods_.size(); ++i)
        if (methods_[i]->GetValue()) return static_cast<int>(i);
    return 0;
}

void CMojiDel::OnStartPosSpin(wxSpinEvent& event) {
    SelectUnlessIn(MojiDelOptions::DeleteRange, MojiDelOptions::KeepRange, MojiDelOptions::DeleteRange);
    event.Skip();
}

void CMojiDel::OnLengthSpin(wxSpinEvent& event) {
    SelectUnlessIn(MojiDelOptions::DeleteRange, MojiDelOptions::KeepFromEnd, MojiDelOptions::DeleteRange);
    event.Skip();
}

void CMojiDel::OnStringsEdited(wxCommandEvent&) {
    SelectUnlessIn(MojiDelOptions::DeleteBetween, MojiDelOptions::DeleteBefore,
                   MojiDelOptions::DeleteBetween);
}

// Only one method uses the mask, so no range has to be tested here.
void CMojiDel::OnMaskEdited(wxCommandEvent&) {
    SelectMethodButton(MojiDelOptions::DeleteMasked);
}

// Anything other than * becomes *, and * becomes A: "AA*A*AA" turns into "**A*A**". Writing the
// text back counts as an edit, so it also selects the mask method.
void CMojiDel::OnInvertMask(wxCommandEvent&) {
    std::string mask = DataText(mask_);
    for (char& c : mask) c = c == '*' ? 'A' : '*';
    SetDataText(mask_, mask);
}

bool CMojiDel::InitShori() {
    MojiDelOptions o;
    o.Load(App().GetProfile());
    SetDataText(mojiA_, o.MojiA);
    SetDataText(mojiB_, o.MojiB);
    SetDataText(mask_, o.Asterisk);
    // The edits' change handlers chose a method; the stored one replaces it.
    methods_[static_cast<size_t>(o.Houhou)]->SetValue(true);
    // SetValue on a spin control sends no wxEVT_SPINCTRL, so these lines can't move the method
    // restored above.
    startPos_->SetValue(o.StartPos);
    length_->SetValue(o.DelLen);
    ownDel_->SetValue(o.OwnDel != 0);
    return true;
}

void CMojiDel::OnStart() {
    Profile& p = App().GetProfile();
    MojiDelOptions o;
    o.ByteMoji = ByteUnits();
    o.Houhou = Method();
    o.StartPos = startPos_->GetValue();
    o.DelLen = length_->GetValue();
    // Saved before the check, so the method is remembered even when the run is refused.
    o.SaveMethod(p);
    o.MojiA = DataText(mojiA_);
    o.MojiB = DataText(mojiB_);
    o.OwnDel = ownDel_->GetValue() ? 1 : 0;
    o.Asterisk = DataText(mask_);
    MojiDelBox box = MojiDelBox::None;
    const int refused = CheckMojiDelOptions(o, box);
    // The strings are saved unless the length was refused; the mask waits until the whole check
    // has passed.
    if (box != MojiDelBox::Length) o.SaveStrings(p);
    if (refused) {
        // Indexed by MojiDelBox, so the entries must follow its order. The null entry belongs to
        // None, where no control is at fault.
        wxWindow* focus[] = {nullptr, length_, mojiA_, mask_};
        return Refuse(refused, focus[static_cast<size_t>(box)]);
    }
    o.SaveMask(p);
    WorkStore& store = *MainStore();
    RunShori([&] { return RunCharacterDeletion(store, this, ViewRecordRange(store), o) == 1; });
}

} // namespace dv
