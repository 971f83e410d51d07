/*
 * Collects the cut field and the output folder, then runs SplitVertically on the loaded data.
 * InitShori fills the controls from the profile; OnStart reads them back, saves them in two
 * stages, resolves the folder, runs the split and closes the dialog on success. The spin counts
 * fields from 1, the settings from 0.
 */
#include "shori/record/FileSepaTateDlg.h"

#include <algorithm>

#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>

#include "common/AppState.h"
#include "common/Paths.h"
#include "document/WorkStore.h"
#include "platform/Profile.h"
#include "platform/WxText.h"
#include "shori/record/FileSepaTate.h"
#include "view/MainStore.h"
#include "view/OutputFolderChooser.h"

namespace dv {

CFileSepaTate::CFileSepaTate(wxWindow* parent)
    : CShoriDlgFrame(parent, WxFromUtf8("ファイル縦分割"),
                     {.Section = "FileSepaTate", .Features = FontButton | ViewScroll}) {
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(new wxStaticText(this, wxID_ANY, WxFromUtf8("1 分割開始フィールド")), 0,
             wxALIGN_CENTER_VERTICAL | wxRIGHT, 8);
    field_ = MakeSpin(this, 1046, 0, 100, 0, MaxFields);
    row->Add(field_, 0, wxALIGN_CENTER_VERTICAL);
    row->Add(new wxStaticText(this, wxID_ANY, WxFromUtf8("(2～)")), 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 6);
    Body()->Add(row, 0, wxBOTTOM, 6);
    // The value is held between 2 and the field count before the view follows it: with 5 fields, 9
    // selects field 5.
    field_->Bind(wxEVT_SPINCTRL, [this](wxSpinEvent& e) {
        FrameLink().SelectSingleField(
            std::min(std::max(2, e.GetPosition()), std::max(FrameLink().FieldCount(), 1)));
    });
    folder_ = std::make_unique<OutputFolderChooser>(
        this, Body(), OutputFolderChooser::DesktopOrFolder("2 分割したファイルの保存場所", "参照(&X)"));
}

// Defined here because the header just forward-declares OutputFolderChooser, and unique_ptr needs
// the full type to delete it.
CFileSepaTate::~CFileSepaTate() = default;

bool CFileSepaTate::InitShori() {
    // At least 2, so that the spin's range is not inverted.
    const int fields = std::max(FrameLink().FieldCount(), 2);
    SetSpinRange(field_, 2, fields);
    FileSepaTateParams p;
    p.Load(App().GetProfile(), fields);
    field_->SetValue(EstablishSingleTargetField(p.KeyField) + 1);
    folder_->Select(p.Folder == 2 ? 1 : 0);
    folder_->SetFolderText(p.FolderPath);
    return true;
}

void CFileSepaTate::OnStart() {
    AppState& app = App();
    Profile& profile = app.GetProfile();
    const int fields = std::max(FrameLink().FieldCount(), 1);
    FileSepaTateParams p;
    // Spin value 3 becomes KeyField 2, which cuts before the third field.
    p.KeyField = std::min(fields, std::max(field_->GetValue(), 1)) - 1;
    const bool own = folder_->SelectedPlace() == OutputFolderChooser::Place::Folder;
    p.Folder = own ? 2 : 1;
    p.FolderPath = folder_->FolderText();
    // Saved ahead of the folder check, so a start refused for an empty path still keeps these
    // choices.
    p.SaveChoices(profile);
    if (own && p.FolderPath.empty()) {
        Refuse(30088, folder_->FolderBox());
        return;
    }
    p.Save(profile);
    std::string folder;
    if (!folder_->Resolve(folder)) return;
    WorkStore& store = *MainStore();
    if (!RunReadOnly([&] { return SplitVertically(store, this, app, p.KeyField, folder) == 1; })) return;
    OfferToShowFolder(static_cast<wxWindow*>(this), folder);
    EndModal(wxID_OK);
}

} // namespace dv
