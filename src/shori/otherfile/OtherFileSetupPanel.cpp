/*
 * Builds and runs the controls with which a dialog chooses the other file and its key fields. The
 * dialog adds the parts it wants, then calls Restore to fill them from saved settings and Keys to
 * read them back; parts not added stay null and are passed over. The button, a drop on the preview
 * and Restore all lead to SetOtherFile, which loads the preview and then updates the path, the
 * field count and the spin ranges. That field count bounds the preview's key column, the copy
 * button and the restored positions.
 */
#include "shori/otherfile/OtherFileSetupPanel.h"

#include <algorithm>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/dnd.h>
#include <wx/filename.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "common/AppState.h"
#include "common/FileDialogs.h"
#include "document/WorkStore.h"
#include "platform/Profile.h"
#include "platform/TempFiles.h"
#include "platform/WxText.h"
#include "view/ListCtrl.h"
#include "view/MainStore.h"
#include "view/ShoriDlgFrame.h"

namespace dv {

namespace {

constexpr size_t kMaxDropped = 1000;

const char* const kOptionLabels[5] = {"空白を削除(&A)", "大文字・小文字を区別しない(&B)",
                                      "ハイフンを削除(&H)", "かっこ(　)を削除(&G)",
                                      "旧字体・新字体を区別しない(&F)"};

} // namespace

std::string FirstDroppedFile(const std::vector<std::string>& paths) {
    const size_t n = std::min(paths.size(), kMaxDropped);
    // Each item looked at costs a file status query, so the cap bounds the work for a huge drop.
    for (size_t i = 0; i < n; ++i)
        if (!GetPathStatus(paths[i]).IsDirectory) return paths[i];
    return {};
}

OtherFileSetupPanel::OtherFileSetupPanel(CShoriDlgFrame* dialog, std::string section, bool writeAnother)
    : dialog_(dialog), section_(std::move(section)), writeAnother_(writeAnother) {}

int OtherFileSetupPanel::DataFieldCount() {
    const WorkStore* store = MainStore();
    // With no store the count is 0, which leaves the data spins a range of 0 to 0.
    return store ? store->FieldCount : 0;
}

void OtherFileSetupPanel::BindDataSpin(wxSpinCtrl* spin) {
    // The view shows the field and marks it alone.
    auto show = [spin] {
        const int field = spin->GetValue();
        FrameLink().EnsureFieldVisible(field);
        FrameLink().SelectSingleField(field);
    };
    spin->Bind(wxEVT_SPINCTRL, [show](wxSpinEvent&) { show(); });
    spin->Bind(wxEVT_SET_FOCUS, [show](wxFocusEvent& e) {
        show();
        // Passes the focus event on, since the native control needs it for its own focus handling.
        e.Skip();
    });
}

void OtherFileSetupPanel::BindOtherSpin(wxSpinCtrl* spin) {
    spin->Bind(wxEVT_SPINCTRL, [this, spin](wxSpinEvent&) { SetKeyColumn(spin->GetValue()); });
    spin->Bind(wxEVT_SET_FOCUS, [this, spin](wxFocusEvent& e) {
        SetKeyColumn(spin->GetValue());
        e.Skip();
    });
    // Enrols the spin for SetOtherFile, which gives it the new file's range and sets it back to 0.
    // A dialog's own spin bound here is treated the same way.
    otherRangeSpins_.push_back(spin);
}

void OtherFileSetupPanel::SetKeyColumn(int column) {
    if (!preview_) return;
    // Before a file is set the field count is 0, so any column becomes 0 and nothing is
    // highlighted.
    preview_->SetKeyColumn(std::clamp(column, 0, fieldCount_));
    preview_->Refresh();
}

void OtherFileSetupPanel::AddKeyRows(wxSizer* sizer, const std::array<int, 5>& dataIds,
                                     const std::array<int, 5>& otherIds) {
    // Seven columns hold a label, five spins and one end cell. The first row has nothing for its
    // end cell, so the spacer below fills it; without that the second label would move up into the
    // first row.
    auto* grid = new wxFlexGridSizer(7, wxSize(4, 4));
    grid->Add(new wxStaticText(dialog_, wxID_ANY, WxFromUtf8("2 現在のファイルの対照フィールド：")), 0,
              wxALIGN_CENTER_VERTICAL);
    for (int i = 0; i < 5; ++i) {
        dataSpins_[i] = MakeSpin(dialog_, dataIds[i], 0, DataFieldCount(), 0);
        BindDataSpin(dataSpins_[i]);
        grid->Add(dataSpins_[i]);
    }
    grid->AddSpacer(0);
    grid->Add(new wxStaticText(dialog_, wxID_ANY, WxFromUtf8("3 他のファイルの対照フィールド：")), 0,
              wxALIGN_CENTER_VERTICAL);
    for (int i = 0; i < 5; ++i) {
        // The range stays 0 to 0 until SetOtherFile widens it to the file's field count.
        otherSpins_[i] = MakeSpin(dialog_, otherIds[i], 0, 0, 0, MaxFields);
        BindOtherSpin(otherSpins_[i]);
        grid->Add(otherSpins_[i]);
    }
    auto* copy = new wxButton(dialog_, ofid::CopyButton, WxFromUtf8("↑と同じ"), wxDefaultPosition,
                              wxDefaultSize, wxBU_EXACTFIT);
    copy->SetToolTip(WxFromUtf8("現在のファイルと同じ位置にします"));
    grid->Add(copy);
    dialog_->Bind(
        wxEVT_BUTTON,
        [this](wxCommandEvent&) {
            // The other file may have fewer fields than the data: data field 12 against a file of
            // 8 fields gives 8, and with no file set every spin gets 0.
            for (int i = 0; i < 5; ++i)
                otherSpins_[i]->SetValue(std::clamp(dataSpins_[i]->GetValue(), 0, fieldCount_));
        },
        ofid::CopyButton);
    sizer->Add(grid, 0, wxBOTTOM, 6);
}

void OtherFileSetupPanel::AddFileButtonRow(wxSizer* sizer, int buttonId, bool withPath, const char* label) {
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    if (label)
        row->Add(new wxStaticText(dialog_, wxID_ANY, WxFromUtf8(label)), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT,
                 4);
    auto* button = new wxButton(dialog_, buttonId, WxFromUtf8("他のファイル(&K)"));
    button->SetToolTip(
        WxFromUtf8("他のファイルを選択して下のリストにセットします　※リストへの直接ドラッグ＆ドロップも可"));
    row->Add(button, 0, wxRIGHT, 6);
    if (withPath) {
        row->Add(new wxStaticText(dialog_, wxID_ANY, WxFromUtf8("他のファイル：")), 0,
                 wxALIGN_CENTER_VERTICAL);
        pathEdit_ =
            new wxTextCtrl(dialog_, ofid::PathEdit, "", wxDefaultPosition, wxSize(420, -1), wxTE_READONLY);
        row->Add(pathEdit_, 1, wxEXPAND);
    }
    sizer->Add(row, 0, wxEXPAND | wxBOTTOM, 4);
    // The handler sits on the dialog and is matched by id, so the id must be unique among its
    // buttons. It captures the panel, which must live as long as the dialog can send events.
    dialog_->Bind(
        wxEVT_BUTTON,
        [this](wxCommandEvent&) {
            const std::string path = SelectFileToOpen(
                "コンマ区切りファイル(*.csv)|*.csv|全てのファイル (*.*)|*.*||", "他のファイルを指定");
            if (!path.empty()) SetOtherFile(path);
        },
        buttonId);
}

void OtherFileSetupPanel::AddPreview(wxSizer* sizer) {
    preview_ = new CPreviewListCtrl(dialog_, ofid::Preview, wxDefaultPosition, wxSize(-1, 150));
    // The window takes ownership of the drop target, so it is not deleted here.
    preview_->SetDropTarget(new PathDropTarget([this](const std::vector<std::string>& paths) {
        const std::string path = FirstDroppedFile(paths);
        if (!path.empty()) SetOtherFile(path);
    }));
    sizer->Add(preview_, 1, wxEXPAND | wxBOTTOM, 6);
}

void OtherFileSetupPanel::AddOptions(wxSizer* sizer, const char* title) {
    auto* box = new wxStaticBoxSizer(wxHORIZONTAL, dialog_, WxFromUtf8(title));
    for (int i = 0; i < 5; ++i) {
        options_[i] = new wxCheckBox(box->GetStaticBox(), ofid::Options[i], WxFromUtf8(kOptionLabels[i]));
        box->Add(options_[i], 0, wxALL, 3);
    }
    sizer->Add(box, 0, wxEXPAND | wxBOTTOM, 6);
}

int OtherFileSetupPanel::SetOtherFile(const std::string& path) {
    int count = 0;
    // The count goes into a local first, so a refused file leaves the previous path, field count
    // and spins as they were.
    if (!LoadCsvPreviewList(dialog_, path, preview_, count, 1)) return 0;
    path_ = path;
    fieldCount_ = count;
    // Key fields chosen for the previous file mean nothing in the new one, so they go back to 0.
    // Saved positions must therefore be put into the spins after this call, as Restore does.
    for (wxSpinCtrl* spin : otherRangeSpins_) {
        SetSpinRange(spin, 0, count);
        spin->SetValue(0);
    }
    // ChangeValue, unlike SetValue, sends no text event.
    if (pathEdit_) pathEdit_->ChangeValue(WxFromUtf8(path));
    // Only the path's group is saved, so the zero positions and options in this fresh struct do
    // not overwrite the stored ones.
    if (writeAnother_) {
        OtherFileKeys keys;
        keys.Another = path;
        keys.SaveAnother(App().GetProfile(), section_);
    }
    // Runs once the path, count and enrolled spins are up to date, so the callback can rely on
    // them. During Restore it comes before the saved other-file positions are back in the spins.
    if (OnFileSet) OnFileSet(count);
    preview_->Refresh();
    return 1;
}

bool OtherFileSetupPanel::Restore(const OtherFileKeys& keys) {
    for (int i = 0; i < 5; ++i) {
        if (dataSpins_[i]) dataSpins_[i]->SetValue(keys.NowPos[i]);
        if (options_[i]) options_[i]->SetValue(keys.Opt[i] != 0);
    }
    // A remembered file that is gone is passed over without a message.
    if (keys.Another.empty() || !GetPathStatus(keys.Another).IsRegular || !SetOtherFile(keys.Another))
        return false;
    // The positions are read from the profile again because their upper limit is known only now: a
    // stored 9 becomes 6 when the file has 6 fields. The copy is needed as the caller's keys are
    // const.
    OtherFileKeys again = keys;
    again.LoadOtherPositions(App().GetProfile(), section_, fieldCount_);
    for (int i = 0; i < 5; ++i)
        if (otherSpins_[i]) otherSpins_[i]->SetValue(again.AnotherPos[i]);
    return true;
}

OtherFileKeys OtherFileSetupPanel::Keys() const {
    OtherFileKeys k;
    k.Another = path_;
    for (int i = 0; i < 5; ++i) {
        // A part the dialog did not add reads as 0, which means a key field not used or an option
        // off.
        k.NowPos[i] = dataSpins_[i] ? dataSpins_[i]->GetValue() : 0;
        k.AnotherPos[i] = otherSpins_[i] ? otherSpins_[i]->GetValue() : 0;
        k.Opt[i] = options_[i] && options_[i]->GetValue() ? 1 : 0;
    }
    return k;
}

} // namespace dv
