/*
 * Builds the dialog that takes the key pairs, the fields to insert and their position, and starts
 * the run that adds another file's fields. The settings travel through a local TailAddParams:
 * InitShori loads one from the profile into the controls, and OnStart fills a new one from the
 * controls, saves it in two steps and hands it to AddFieldsFromOtherFile. The panel holds the file
 * and key controls, while the target range is kept in this object's own members.
 */
#include "shori/otherfile/TailAddDlg.h"

#include <algorithm>

#include <wx/checkbox.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>

#include "common/AppState.h"
#include "common/Message.h"
#include "document/WorkStore.h"
#include "platform/WxText.h"
#include "shori/otherfile/TailAdd.h"
#include "view/MainStore.h"

namespace dv {

namespace {
constexpr std::array<int, 5> kAddFieldIds = {1014, 1015, 1016, 1017, 1018};
constexpr int kAddPosId = 1003;
constexpr int kAddBlunkId = 1083;
constexpr int kAllRecordId = 1088;

// A 0 in the list means that the entry is not used, so a list with 3 in one entry and 0 in the
// others still counts as chosen.
bool AllZero(const KeyFields& f) {
    return std::all_of(f.begin(), f.end(), [](int v) { return v == 0; });
}
} // namespace

CTailAdd::CTailAdd(wxWindow* parent)
    : COtherFileKeyDlg(parent, "他ファイルのフィールド追加", TailAddParams::Section) {
    wxBoxSizer* body = Body();
    panel_.AddKeyRows(body, {1001, 1004, 1006, 1010, 1012}, {1007, 1008, 1009, 1011, 1013});
    panel_.AddFileRows(body);

    auto* added = new wxBoxSizer(wxHORIZONTAL);
    added->Add(new wxStaticText(this, wxID_ANY, WxFromUtf8("4 他のファイルの追加フィールド：")), 0,
               wxALIGN_CENTER_VERTICAL);
    for (int i = 0; i < 5; ++i) {
        addFields_[i] = MakeSpin(this, kAddFieldIds[i], 0, 0, 0, MaxFields);
        panel_.BindOtherSpin(addFields_[i]);
        added->Add(addFields_[i], 0, wxLEFT, 4);
    }
    body->Add(added, 0, wxBOTTOM, 4);
    addBlunk_ = new wxCheckBox(this, kAddBlunkId, WxFromUtf8("該当がなくても空のフィールドを追加する(&V)"));
    allRecord_ = new wxCheckBox(this, kAllRecordId,
                                WxFromUtf8("追加フィールドを無視して、レコードまるごと追加する(&Z)"));
    body->Add(addBlunk_, 0, wxBOTTOM, 2);
    body->Add(allRecord_, 0, wxBOTTOM, 6);

    auto* position = new wxBoxSizer(wxHORIZONTAL);
    position->Add(new wxStaticText(this, wxID_ANY, WxFromUtf8("5 現在のファイルへの追加位置：")), 0,
                  wxALIGN_CENTER_VERTICAL);
    addPos_ = MakeSpin(this, kAddPosId, 0, OtherFileSetupPanel::DataFieldCount(), 0);
    panel_.BindDataSpin(addPos_);
    position->Add(addPos_, 0, wxLEFT | wxRIGHT, 4);
    position->Add(new wxStaticText(this, wxID_ANY, WxFromUtf8("の後　　※ 0 のときは、先頭に追加されます。")),
                  0, wxALIGN_CENTER_VERTICAL);
    body->Add(position, 0, wxBOTTOM, 6);
    panel_.AddOptions(body, "6 対照時のオプション：");

    // The range buttons also keep the new range as the dialog's own.
    Bind(
        wxEVT_BUTTON,
        [this](wxCommandEvent&) {
            // The frame has to take the new range first, because KeepRange reads it back from
            // there.
            FrameLink().OnTargetAllRecords(this);
            KeepRange();
        },
        fid::AllRecords);
    Bind(
        wxEVT_BUTTON,
        [this](wxCommandEvent&) {
            FrameLink().OnTargetFromSecondRecord(this);
            KeepRange();
        },
        fid::FromSecondRecord);
}

// OnStart passes these members on, so a frame selection that changes without a call to this method
// does not reach the run.
void CTailAdd::KeepRange() {
    FirstRecord = FrameLink().SelFirstRecord();
    LastRecord = FrameLink().SelLastRecord();
}

bool CTailAdd::InitShori() {
    KeepRange();
    TailAddParams p;
    Profile& profile = App().GetProfile();
    p.Load(profile, OtherFileSetupPanel::DataFieldCount());
    addPos_->SetValue(p.AddPos);
    addBlunk_->SetValue(p.AddBlunk != 0);
    allRecord_->SetValue(p.AllRecord != 0);
    // The fields to insert are clamped to the other file's field count, which the panel is asked
    // for after Restore. They therefore load in a second step, and are left alone when Restore
    // returns false.
    if (panel_.Restore(p)) {
        p.LoadOtherFields(profile, panel_.OtherFieldCount());
        for (int i = 0; i < 5; ++i) addFields_[i]->SetValue(p.AddField[i]);
    }
    Layout();
    Fit();
    return true;
}

void CTailAdd::OnStart() {
    if (!CheckOtherFileSet()) return;
    TailAddParams p;
    static_cast<OtherFileKeys&>(p) = panel_.Keys();
    for (int i = 0; i < 5; ++i) p.AddField[i] = addFields_[i]->GetValue();
    Profile& profile = App().GetProfile();
    // Saved before the checks, so the field choices are kept even when the start is refused below.
    p.SaveFields(profile);
    p.AllRecord = allRecord_->GetValue() ? 1 : 0;
    // The first gap found is the one reported. Adding the whole line needs no chosen fields, so
    // AllRecord must be read from its box before this test.
    const char* missing = AllZero(p.NowPos)                     ? "現在のファイルの対照"
                          : AllZero(p.AnotherPos)               ? "他のファイルの対照"
                          : !p.AllRecord && AllZero(p.AddField) ? "他のファイルの追加"
                                                                : nullptr;
    if (missing) {
        MessageBoxById(this, missing, 30337, mb::Ok | mb::IconError);
        return;
    }
    p.AddPos = addPos_->GetValue();
    p.AddBlunk = addBlunk_->GetValue() ? 1 : 0;
    p.SaveOptions(profile);
    p.OtherFieldCount = panel_.OtherFieldCount();
    p.FirstRecord = FirstRecord;
    p.LastRecord = LastRecord;
    RunShori([&] { return AddFieldsFromOtherFile(*MainStore(), this, p) == 1; });
}

} // namespace dv
