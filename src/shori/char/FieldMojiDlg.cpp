/*
 * Gathers the options for adding characters and starts the run. The constructor creates the radio
 * groups and boxes first, lays them out in rows, and then binds handlers so that touching a
 * control also selects the mode it belongs to. InitShori puts the stored options into the
 * controls. OnStart reads them back, saves in stages around the checks, and either refuses with
 * the box concerned or hands the options to AddCharactersToFields.
 */
#include "shori/char/FieldMojiDlg.h"

#include <wx/checkbox.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/spinbutt.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "common/AppState.h"
#include "document/WorkStore.h"
#include "platform/WxText.h"
#include "shori/char/FieldMoji.h"
#include "view/ListCtrl.h"
#include "view/MainStore.h"

namespace dv {

namespace {

// Radio buttons of one group (the first starts it); created together, so groups that
// share a parent stay apart whatever the layout.
template <size_t N>
void MakeRadios(wxWindow* parent, int firstId, const char* const (&labels)[N],
                std::array<wxRadioButton*, N>& out) {
    // N is deduced from the labels and the buttons together, so arrays of different lengths do not
    // compile.
    for (size_t i = 0; i < N; ++i)
        out[i] = new wxRadioButton(parent, firstId + static_cast<int>(i), WxFromUtf8(labels[i]),
                                   wxDefaultPosition, wxDefaultSize, i == 0 ? wxRB_GROUP : 0);
}

// A nonzero indent adds space before the first item, which sets sub-choices visibly under their
// mode.
wxBoxSizer* Row(std::initializer_list<wxWindow*> items, int indent = 0) {
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    if (indent) row->AddSpacer(indent);
    for (wxWindow* w : items) row->Add(w, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 4);
    return row;
}

} // namespace

CFieldMoji::CFieldMoji(wxWindow* parent)
    : CShoriDlgFrame(
          parent, WxFromUtf8("文字追加"),
          {.Section = "FieldMoji",
           .Features = FontButton | ViewScroll | UnitSwitch | RecordRange | FieldRange | AllFieldsButton,
           .TargetMode = Target::Setup,
           // The scroll pair off the ids of the dialog's own controls (1020 is one of them).
           .ScrollLeftId = 1298,
           .ScrollRightId = 1299}) {
    wxStaticBoxSizer* g3 = AddGroup("3 追加文字と追加位置：");
    wxWindow* b = g3->GetStaticBox();
    const char* const modes[] = {"下記の位置に、最長フィールド長に合わせた数分、右の文字を追加(&1)",
                                 "下記の位置に、右の文字列を追加(&2)",
                                 "フィールド文字の前後に、下記の囲み文字を追加(&3)",
                                 "最初に見つけた半角英字と半角数字の間に右の文字列を追加(&4)",
                                 "最初に見つけた半角数字と半角英字の間に右の文字列を追加(&5)"};
    const char* const pads[] = {"前部", "後部"};
    const char* const places[] = {"前部", "後部", "任意位置", "*の位置"};
    const char* const pairs[] = {"(　)", "[　]", "【　】", "<　>", "=\"　\"", "右の文字列を追加"};
    // The four groups must exist before the rows and the Bind calls further down, since both copy
    // the button pointers at that moment.
    MakeRadios(b, 1010, modes, mode_);
    MakeRadios(b, 1015, pads, padPos_);
    MakeRadios(b, 1020, places, addPos_);
    MakeRadios(b, 1030, pairs, mojiType_);
    auto text = [b](int id, int width) {
        return new wxTextCtrl(b, id, "", wxDefaultPosition, wxSize(width, -1));
    };
    auto label = [b](const char* s) { return new wxStaticText(b, wxID_ANY, WxFromUtf8(s)); };
    pad_ = text(1001, 40);
    addMoji_ = text(1002, 140);
    // The box is read-only: its number comes from the spin button, whose range holds it to 1 to
    // 100.
    offset_ = new wxTextCtrl(b, 1003, "1", wxDefaultPosition, wxSize(50, -1), wxTE_READONLY | wxTE_RIGHT);
    offsetSpin_ =
        new wxSpinButton(b, 1004, wxDefaultPosition, wxDefaultSize, wxSP_VERTICAL | wxSP_ARROW_KEYS);
    offsetSpin_->SetRange(1, 100);
    pattern_ = text(1005, 140);
    kakomiMae_ = text(1006, 70);
    kakomiAto_ = text(1007, 70);
    maMoji_ = text(1008, 140);

    g3->Add(Row({mode_[0], pad_, label("(1バイト)")}), 0, wxALL, 2);
    g3->Add(Row({padPos_[0], padPos_[1]}, 24), 0, wxALL, 2);
    g3->Add(Row({mode_[1], addMoji_}), 0, wxALL, 2);
    g3->Add(Row({addPos_[0], addPos_[1], addPos_[2], offset_, offsetSpin_, label("(1～100) の後")}, 24), 0,
            wxALL, 2);
    g3->Add(Row({addPos_[3], pattern_}, 24), 0, wxALL, 2);
    g3->Add(Row({label("AA*A*AA → 2バイト目および3バイト目の後に追加 〔バイト単位のとき〕\n"
                       "AA*A*AA → 2文字目および3文字目の後に追加 〔文字単位のとき〕")},
                48),
            0, wxALL, 2);
    g3->Add(Row({mode_[2]}), 0, wxALL, 2);
    g3->Add(Row({mojiType_[0], mojiType_[1], mojiType_[2], mojiType_[3], mojiType_[4]}, 24), 0, wxALL, 2);
    g3->Add(Row({mojiType_[5], label("(前)"), kakomiMae_, label("(後)"), kakomiAto_}, 24), 0, wxALL, 2);
    // maMoji_ serves both modes 3 and 4, so it stands beside a column of their two buttons.
    auto* between = new wxBoxSizer(wxHORIZONTAL);
    auto* twoModes = new wxBoxSizer(wxVERTICAL);
    twoModes->Add(mode_[3], 0, wxBOTTOM, 4);
    twoModes->Add(mode_[4]);
    between->Add(twoModes, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 4);
    between->Add(maMoji_, 0, wxALIGN_CENTER_VERTICAL);
    g3->Add(between, 0, wxALL, 2);

    wxStaticBoxSizer* g4 = AddGroup("4 その他：");
    onlyNum_ = new wxCheckBox(g4->GetStaticBox(), 1040,
                              WxFromUtf8("フィールド内の文字がすべて半角数字のときのみ処理する"));
    g4->Add(onlyNum_, 0, wxALL, 2);

    // A control of a mode selects that mode (and its place or pair).
    auto select = [](std::initializer_list<wxRadioButton*> options) {
        // The list is copied into a vector because the array behind an initializer_list is gone by
        // the time the event arrives. The generic parameter lets one handler serve radio and focus
        // events, and Skip passes the event on so that the control still does its own focus work.
        return [options = std::vector<wxRadioButton*>(options)](auto& e) {
            for (wxRadioButton* r : options) r->SetValue(true);
            e.Skip();
        };
    };
    // SetValue on a wxRadioButton sends no wxEVT_RADIOBUTTON, so these handlers do not set each
    // other off.
    for (wxRadioButton* r : addPos_) r->Bind(wxEVT_RADIOBUTTON, select({mode_[1]}));
    for (wxRadioButton* r : padPos_) r->Bind(wxEVT_RADIOBUTTON, select({mode_[0]}));
    for (wxRadioButton* r : mojiType_) r->Bind(wxEVT_RADIOBUTTON, select({mode_[2]}));
    // Entering this box selects its mode but leaves the chosen place alone, because the string is
    // used with each of the four places. The pattern box belongs to one place and selects that as
    // well.
    addMoji_->Bind(wxEVT_SET_FOCUS, select({mode_[1]}));
    pattern_->Bind(wxEVT_SET_FOCUS, select({mode_[1], addPos_[3]}));
    pad_->Bind(wxEVT_SET_FOCUS, select({mode_[0]}));
    kakomiMae_->Bind(wxEVT_SET_FOCUS, select({mode_[2], mojiType_[5]}));
    kakomiAto_->Bind(wxEVT_SET_FOCUS, select({mode_[2], mojiType_[5]}));
    // A spin selects mode 1 and place 2 before it shows the new number, so the offset on view is
    // the one in use.
    offsetSpin_->Bind(wxEVT_SPIN, [this](wxSpinEvent& e) {
        mode_[1]->SetValue(true);
        addPos_[2]->SetValue(true);
        offset_->ChangeValue(wxString::Format("%d", e.GetPosition()));
    });
}

bool CFieldMoji::InitShori() {
    FieldMojiOptions o;
    o.Load(App().GetProfile());
    // This and the other stored choices below index their button arrays without a test, so the
    // settings must keep them in range, here 0 to 4.
    mode_[static_cast<size_t>(o.Houhou)]->SetValue(true);
    padPos_[static_cast<size_t>(o.UmeruPos)]->SetValue(true);
    SetDataText(pad_, o.UmeruMoji);
    addPos_[static_cast<size_t>(o.AddPos)]->SetValue(true);
    SetDataText(addMoji_, o.AddMoji);
    SetDataText(pattern_, o.Asterisk);
    // The spin button and the read-only box are set together, because OnStart reads the number
    // from the spin button and the user sees the box.
    offsetSpin_->SetValue(o.Offset);
    offset_->ChangeValue(wxString::Format("%d", o.Offset));
    mojiType_[static_cast<size_t>(o.MojiType)]->SetValue(true);
    SetDataText(kakomiMae_, o.KakomiMae);
    SetDataText(kakomiAto_, o.KakomiAto);
    SetDataText(maMoji_, o.MaMoji);
    onlyNum_->SetValue(o.OnlyNum != 0);
    return true;
}

void CFieldMoji::OnStart() {
    Profile& p = App().GetProfile();
    FieldMojiOptions o;
    o.ByteMoji = ByteUnits();
    o.UmeruPos = padPos_[1]->GetValue() ? 1 : 0;
    o.Houhou = GetCheckedRadioIndex(mode_.data(), static_cast<int>(mode_.size()));
    // So far only the unit, the pad place and the mode have been read. The other members still
    // hold their defaults, so a wider save here would overwrite stored values with them.
    o.SaveGroup(p, FieldMojiOptions::ChoicesGroup);
    // The places are tested from the last to the first, and 0 is what remains when none of the
    // others is set.
    o.AddPos = addPos_[3]->GetValue() ? 3 : addPos_[2]->GetValue() ? 2 : addPos_[1]->GetValue() ? 1 : 0;
    o.Asterisk = DataText(pattern_);
    o.MojiType = GetCheckedRadioIndex(mojiType_.data(), static_cast<int>(mojiType_.size()));
    o.UmeruMoji = DataText(pad_);
    o.AddMoji = DataText(addMoji_);
    o.Offset = offsetSpin_->GetValue();
    o.KakomiMae = DataText(kakomiMae_);
    o.KakomiAto = DataText(kakomiAto_);
    o.MaMoji = DataText(maMoji_);
    o.OnlyNum = onlyNum_->GetValue() ? 1 : 0;
    FieldMojiBox box = FieldMojiBox::None;
    // The pattern argument follows the place alone, so it can be true while a mode other than 1 is
    // chosen.
    const int refused = CheckFieldMojiOptions(o, o.AddPos == 3, App().FieldDelimiter, box);
    // The values of the checks that passed are stored, in the order of the checks.
    o.SaveChecked(p, box);
    if (refused) {
        // The order must match FieldMojiBox, whose value is the index: Pad is 2 and gives pad_. A
        // new enumerator needs its entry at the same position.
        wxWindow* focus[] = {nullptr, pattern_, pad_, addMoji_, kakomiMae_, kakomiAto_, maMoji_};
        return Refuse(refused, focus[static_cast<size_t>(box)]);
    }
    // Reached only when no check refused, so the remaining settings are stored just before the
    // run.
    o.Save(p);
    WorkStore& store = *MainStore();
    RunShori([&] { return AddCharactersToFields(store, this, ViewRecordRange(store), o) == 1; });
}

} // namespace dv
