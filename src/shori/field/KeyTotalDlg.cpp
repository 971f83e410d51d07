/*
 * Lets the user set up the key totals, keep the setup in a file or the profile, and start the run.
 * Profile values go into the controls as the dialog opens; from then on the controls hold the
 * settings, while the view holds the record range. CurrentSettings gathers both for saving a file,
 * loading one and running. A loaded file is laid over that copy and goes back through
 * ApplySettings. Starting clamps the values, saves them to the profile in steps and passes them to
 * RunKeyTotals.
 */
#include "shori/field/KeyTotalDlg.h"

#include <algorithm>

#include <wx/button.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "common/AppState.h"
#include "common/Desktop.h"
#include "common/LetterCase.h"
#include "common/Message.h"
#include "common/Paths.h"
#include "common/SjisChar.h"
#include "document/WorkStore.h"
#include "platform/Cp932.h"
#include "platform/Profile.h"
#include "platform/WxText.h"
#include "shori/common/ValueCut.h"
#include "view/ChildView.h"
#include "view/ListCtrl.h"
#include "view/MainStore.h"
#include "view/TargetRange.h"

namespace dv {

namespace {

// Control IDs in the order of KeyTotalParams::Titles. Index i must mean the same title here, in
// titles_ and in DefaultKeyTotalTitles(), so the order can only be changed in all of them
// together.
constexpr int kTitleIds[6] = {1054, 1056, 1060, 1062, 1069, 1010};

// 0 when there is no store. Callers that need a range starting at 1 raise the result to 1 first,
// because std::clamp requires an upper limit that is not below the lower one.
int DataFieldCount() {
    return std::max(MainStore() ? MainStore()->FieldCount : 0, 0);
}

const std::vector<FileFilter>& KtsFilter() {
    static const std::vector<FileFilter> filter = {{"キー項目集計用設定ファイル(*.kts)", "*.kts"}};
    return filter;
}

wxStaticText* Label(wxWindow* parent, const char* text) {
    return new wxStaticText(parent, wxID_ANY, WxFromUtf8(text));
}

} // namespace

CKeyTotal::CKeyTotal(wxWindow* parent)
    : CShoriDlgFrame(parent, WxFromUtf8("キー項目集計"),
                     {.Section = KeyTotalParams::Section,
                      .Features = FontButton | ViewScroll | UnitSwitch | RecordRange,
                      .TargetMode = Target::RecordsOnly}) {
    const int fields = std::max(DataFieldCount(), 1);
    auto row = [](std::initializer_list<wxWindow*> items) {
        auto* r = new wxBoxSizer(wxHORIZONTAL);
        for (wxWindow* w : items) r->Add(w, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 6);
        return r;
    };

    // Two columns, so that the dialog fits a screen 768 pixels high: the fields on the
    // left, the output on the right.
    auto* columns = new wxBoxSizer(wxHORIZONTAL);
    auto* left = new wxBoxSizer(wxVERTICAL);
    auto* right = new wxBoxSizer(wxVERTICAL);
    columns->Add(left, 0, wxEXPAND | wxRIGHT, 8);
    columns->Add(right, 1, wxEXPAND);
    Body()->Add(columns, 1, wxEXPAND);

    wxStaticBoxSizer* g2 = AddGroup("2 対象フィールド", left);
    // The group's controls are children of its static box, the parent wxWidgets recommends for
    // controls laid out by a wxStaticBoxSizer.
    wxWindow* b2 = g2->GetStaticBox();
    // The starting values given to the spins do not last: InitShori puts the kept settings in
    // through PutControls.
    key1_ = MakeSpin(b2, 1001, 1, fields, 1);
    key2_ = MakeSpin(b2, 1006, 0, fields, 0);
    auto* keys = new wxFlexGridSizer(3, wxSize(6, 2));
    keys->Add(Label(b2, "(1) キー項目1"), 0, wxALIGN_CENTER_VERTICAL);
    keys->Add(key1_);
    // Fills the third column of the first row. Without it the label of key field 2 would move up
    // beside the spin of key field 1.
    keys->AddSpacer(0);
    keys->Add(Label(b2, "(2) キー項目2"), 0, wxALIGN_CENTER_VERTICAL);
    keys->Add(key2_);
    keys->Add(Label(b2, "(指定しないときは、0)"), 0, wxALIGN_CENTER_VERTICAL);
    g2->Add(keys, 0, wxALL, 2);

    wxStaticBoxSizer* g3 = AddGroup("3 件数フィールド", left);
    cnt_ = MakeSpin(g3->GetStaticBox(), 1008, 1, fields, 1);
    g3->Add(cnt_, 0, wxALL, 2);

    wxStaticBoxSizer* g4 = AddGroup("4 サブキー項目", left);
    wxWindow* b4 = g4->GetStaticBox();
    sub_ = MakeSpin(b4, 1009, 1, fields, 1);
    g4->Add(sub_, 0, wxALL, 2);
    const std::pair<int, const char*> types[] = {{1084, "フィールド内のすべての文字列をキーとする(&1)"},
                                                 {1086, "先頭から半角スペースまでの文字列をキーとする(&2)"},
                                                 {1087, "下の位置の文字列をキーとする(&3)"}};
    for (size_t i = 0; i < type_.size(); ++i) {
        // wxRB_GROUP on the first button opens a group that the next two join, so choosing one
        // clears the others. The index i is the value kept as SubTextType.
        type_[i] = new wxRadioButton(b4, types[i].first, WxFromUtf8(types[i].second), wxDefaultPosition,
                                     wxDefaultSize, i == 0 ? wxRB_GROUP : 0);
        g4->Add(type_[i], 0, wxALL, 2);
    }
    pos_ = MakeSpin(b4, 1002, 0, MaxCutPos, 0);
    len_ = MakeSpin(b4, 1004, 1, MaxCutLen, 1);
    auto* preview = new wxButton(b4, 1023, WxFromUtf8("確認(&K)"));
    g4->Add(row({Label(b4, "開始位置"), pos_, Label(b4, "(0～99)"), Label(b4, "文字列長"), len_,
                 Label(b4, "(1～99)"), preview}),
            0, wxLEFT | wxBOTTOM, 16);

    wxStaticBoxSizer* g5 = AddGroup("5 出力仕様", right);
    wxWindow* b5 = g5->GetStaticBox();
    g5->Add(Label(b5, "(1) フィールド見出し"), 0, wxALL, 2);
    auto* grid = new wxFlexGridSizer(2, wxSize(8, 2));
    for (size_t i = 0; i < titles_.size(); ++i) {
        titles_[i] = new wxTextCtrl(b5, kTitleIds[i], "", wxDefaultPosition, wxSize(220, -1));
        grid->Add(titles_[i], 0, wxALIGN_CENTER_VERTICAL);
        grid->Add(new wxStaticText(b5, wxID_ANY, WxFromUtf8(DefaultKeyTotalTitles()[i])), 0,
                  wxALIGN_CENTER_VERTICAL);
    }
    g5->Add(grid, 0, wxLEFT, 16);
    auto* defaults = new wxButton(b5, 1026, WxFromUtf8("既定の見出しをセット(&M)"));
    g5->Add(defaults, 0, wxLEFT | wxTOP | wxBOTTOM, 16);
    shosu_ = MakeSpin(b5, 1005, 0, 5, 0);
    g5->Add(row({Label(b5, "(2) 平均件数の小数桁数"), shosu_, Label(b5, "(0-5)")}), 0, wxALL, 2);
    g5->Add(Label(b5, "※ 平均件数 = 件数合計 / サブキー項目の出現回数"), 0, wxLEFT | wxBOTTOM, 16);
    // Opens a group of its own for the two order buttons; the second one joins it by having no
    // wxRB_GROUP.
    order_[0] = new wxRadioButton(b5, 1077, WxFromUtf8("キー項目1の昇順(&U)"), wxDefaultPosition,
                                  wxDefaultSize, wxRB_GROUP);
    order_[1] = new wxRadioButton(b5, 1078, WxFromUtf8("キー項目1の降順(&D)"));
    g5->Add(row({Label(b5, "(3) 出力順"), order_[0], order_[1]}), 0, wxALL, 2);

    auto* save = new wxButton(this, 1024, WxFromUtf8("現在の設定を保存(&H)"));
    auto* load = new wxButton(this, 1025, WxFromUtf8("保存した設定を読込(&L)"));
    left->Add(row({save, load}), 0, wxTOP | wxBOTTOM, 4);

    // The unit switch is this dialog's own handler.
    Unbind(wxEVT_BUTTON, &CShoriDlgFrame::OnToggleUnit, this, fid::UnitButton);
    Bind(wxEVT_BUTTON, &CKeyTotal::OnToggleUnitMode, this, fid::UnitButton);
    for (wxSpinCtrl* s : {key1_, key2_, cnt_, sub_})
        s->Bind(wxEVT_SPINCTRL, [this](wxSpinEvent& e) { OnFieldSpinDelta(e.GetPosition()); });
    // Moving either spin also selects the third sub-key type. Skip then lets the event go on to
    // other handlers.
    for (wxSpinCtrl* s : {pos_, len_})
        s->Bind(wxEVT_SPINCTRL, [this](wxSpinEvent& e) {
            OnKeyPositionSpin();
            e.Skip();
        });
    preview->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnPreviewKeyPosition(); });
    defaults->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnSetDefaultTitles(); });
    save->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { SaveKeyTotalSettings(); });
    load->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { LoadKeyTotalSettings(); });
}

bool CKeyTotal::InitShori() {
    Profile& profile = App().GetProfile();
    KeyTotalParams p;
    p.Load(profile, DataFieldCount());
    // Key field 1 is the view's field: its current one, else the one kept last time.
    const int saved =
        std::clamp(profile.GetInt(KeyTotalParams::Section, "KeyField1", 0), 1, std::max(DataFieldCount(), 1));
    // EstablishSingleTargetField counts fields from 0 and the settings from 1: a kept field 3 is
    // passed as 2, and a returned 4 is shown as 5.
    p.KeyField1 = EstablishSingleTargetField(saved - 1) + 1;
    PutControls(p);
    return true;
}

void CKeyTotal::PutControls(const KeyTotalParams& p) {
    key1_->SetValue(p.KeyField1);
    key2_->SetValue(p.KeyField2);
    cnt_->SetValue(p.CntField);
    sub_->SetValue(p.SubKeyField);
    // The comparison switches on the one button whose index is SubTextType and switches the other
    // two off.
    for (size_t i = 0; i < type_.size(); ++i) type_[i]->SetValue(static_cast<int>(i) == p.SubTextType);
    pos_->SetValue(p.KeyPos);
    len_->SetValue(p.KeyLen);
    for (size_t i = 0; i < titles_.size(); ++i) SetDataText(titles_[i], p.Titles[i]);
    shosu_->SetValue(p.Shosu);
    order_[0]->SetValue(p.Shoujun == 1);
    // Any order value other than 1 shows as descending, so one of the two buttons is always on.
    order_[1]->SetValue(p.Shoujun != 1);
}

// The record range comes from the view's link and not from a control, so a saved file holds the
// range the view has at that moment.
KeyTotalSettings CKeyTotal::CurrentSettings() const {
    KeyTotalSettings s;
    s.SelFirst = FrameLink().SelFirstRecord();
    s.SelLast = FrameLink().SelLastRecord();
    KeyTotalParams& p = s.Params;
    p.KeyField1 = key1_->GetValue();
    p.KeyField2 = key2_->GetValue();
    p.CntField = cnt_->GetValue();
    p.SubKeyField = sub_->GetValue();
    // Type 0 is also the answer when no button is on.
    p.SubTextType = type_[1]->GetValue() ? 1 : type_[2]->GetValue() ? 2 : 0;
    p.KeyPos = pos_->GetValue();
    p.KeyLen = len_->GetValue();
    p.ByteMoji = ByteUnits();
    for (size_t i = 0; i < titles_.size(); ++i) p.Titles[i] = DataText(titles_[i]);
    p.Shosu = shosu_->GetValue();
    p.Shoujun = order_[0]->GetValue() ? 1 : 0;
    return s;
}

void CKeyTotal::ApplySettings(const KeyTotalSettings& s, int lines) {
    PutControls(s.Params);
    if (lines < 1) return;
    // The range is brought into the data and shown at once.
    ShoriFrameLink& link = FrameLink();
    // After a one-line file the last record stays the view's own. When ClampRecordRange returns
    // false, the view, the range text and the grid stay as they were, although the controls have
    // already changed.
    int first = 0, last = 0;
    if (!ClampRecordRange(s.SelFirst, lines >= 2 ? s.SelLast : link.SelLastRecord(), link.RecordCount(),
                          first, last))
        return;
    link.SetSelRecords(first, last);
    if (auto* edit = dynamic_cast<wxTextCtrl*>(FindWindow(fid::TargetRecords)))
        edit->ChangeValue(WxFromUtf8(Cp932ToUtf8(RecordRangeText(first, last))));
    link.RedrawGrid();
}

void CKeyTotal::OnToggleUnitMode(wxCommandEvent& event) {
    OnToggleUnit(event);
}

void CKeyTotal::OnPreviewKeyPosition() {
    WorkStore* store = MainStore();
    if (!store) return;
    // The spin counts from 1 and the sample from 0. With a field count of 0 the upper limit is
    // still 1, which gives field 0.
    const int field = std::clamp(sub_->GetValue(), 1, std::max(store->FieldCount, 1)) - 1;
    ShowKeyPartSample(static_cast<wxWindow*>(this), *store, field, ByteUnits(), pos_->GetValue(),
                      len_->GetValue());
}

// ChangeValue sends no text event. The profile keeps its old titles until OnStart saves the new
// ones.
void CKeyTotal::OnSetDefaultTitles() {
    for (size_t i = 0; i < titles_.size(); ++i)
        titles_[i]->ChangeValue(WxFromUtf8(DefaultKeyTotalTitles()[i]));
}

// A position and length matter for the third type alone, so changing them chooses it.
void CKeyTotal::OnKeyPositionSpin() {
    if (!type_[2]->GetValue()) type_[2]->SetValue(true);
}

void CKeyTotal::OnFieldSpinDelta(int position) {
    if (auto* view = MainGridView()) view->OnFieldSpinDelta(position, 0);
}

void CKeyTotal::SaveKeyTotalSettings() {
    std::string path = App().GetUi().ChooseSaveFile(this, "ファイル名を指定", KtsFilter(), "", "");
    // An empty path means that no file was chosen. The length test comes first because size() - 4
    // would wrap for a shorter path. "a.KTS" stays as it is, "a" becomes "a.kts" and "a.txt"
    // becomes "a.txt.kts".
    if (path.empty()) return;
    if (path.size() < 4 || !EqualIgnoringLetterCase(std::string_view(path).substr(path.size() - 4), ".kts"))
        path += ".kts";
    SaveKeyTotalSettingsFile(static_cast<wxWindow*>(this), path, CurrentSettings());
}

void CKeyTotal::LoadKeyTotalSettings() {
    const std::vector<std::string> files =
        App().GetUi().ChooseOpenFiles(this, "ファイル名を指定", KtsFilter(), "", false);
    if (files.empty()) return;
    // Starting from the current settings lets a short file change just the values it has; the rest
    // go back into the controls unchanged.
    KeyTotalSettings s = CurrentSettings();
    const int lines = LoadKeyTotalSettingsFile(static_cast<wxWindow*>(this), files[0], DataFieldCount(), s);
    if (lines >= 0) ApplySettings(s, lines);
}

// Clamps and saves in the order of the checks, so a refused run still keeps what passed before it.
// The dialog stays open unless the run succeeds.
void CKeyTotal::OnStart() {
    Profile& profile = App().GetProfile();
    KeyTotalParams p = CurrentSettings().Params;
    const int fields = std::max(DataFieldCount(), 1);
    p.KeyField1 = std::clamp(p.KeyField1, 1, fields);
    p.KeyField2 = std::clamp(p.KeyField2, 0, fields);
    p.CntField = std::clamp(p.CntField, 1, fields);
    p.SubKeyField = std::clamp(p.SubKeyField, 1, fields);
    p.KeyPos = std::clamp(p.KeyPos, 0, MaxCutPos);
    p.KeyLen = std::clamp(p.KeyLen, 1, MaxCutLen);
    p.SaveFields(profile);
    for (size_t i = 0; i < titles_.size(); ++i) {
        // An empty title stops the run at its text box. If the third one is empty, the fields and
        // the first two titles are already saved, but not the decimals or the order.
        if (p.Titles[i].empty()) return Refuse(30008, titles_[i]);
        p.SaveTitle(profile, i);
    }
    p.Shosu = std::clamp(p.Shosu, 0, 5);
    p.SaveRest(profile);

    const std::string path = GetDesktopOutputPath(static_cast<wxWindow*>(this), "Total.csv");
    if (path.empty()) return;
    WorkStore& store = *MainStore();
    // The dv:: is needed: inside the dialog class the plain name is the feature flag used in the
    // constructor.
    const dv::RecordRange range = ViewRecordRange(store);
    if (!RunReadOnly([&] { return RunKeyTotals(store, this, range, p, path) == 1; })) return;
    if (MessageBoxById(static_cast<wxWindow*>(this), "", 30116, mb::YesNo | mb::IconQuestion) == mb::IdYes)
        OpenFolderInExplorer(static_cast<wxWindow*>(this), path);
    // EndModal may be called only on a dialog that was shown with ShowModal.
    if (IsModal()) EndModal(wxID_OK);
}

} // namespace dv
