/*
 * Lets the user split a file by lines, either into a number of files or into files of a number of
 * lines. The base dialog reaches this class through overridden hooks that share state: FitSpins
 * stores the line count, PlanParts turns it and the chosen spin into plan_, and RunSplit hands
 * plan_ to SplitIntoParts. AddTitle is refreshed from its box only while settings are being saved,
 * so a save has to come before RunSplit for the tick to count.
 */
#include "tools/FileSepaMltDlg.h"

#include <wx/checkbox.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>

#include "platform/Profile.h"
#include "platform/WxText.h"
#include "tools/ToolDlgWx.h"

namespace dv {

CFileSepaMlt::CFileSepaMlt(wxWindow* parent)
    : CFileSepaBase(parent, Design{.Title = "ファイル複数分割",
                                   .Section = SepaMltSettings::Section,
                                   .CountsId = 1002,
                                   .CountsFields = false,
                                   .SepaType = {0},
                                   .Folder = {1}}) {
    wxBoxSizer* body = Body();
    auto* grid = new wxFlexGridSizer(3, 4, 8);
    auto* byFiles = new wxRadioButton(this, 1003, W("ファイル数指定による分割(&F)"), wxDefaultPosition,
                                      wxDefaultSize, wxRB_GROUP);
    files_ = MakeSpin(this, 1046, 2, 1000, 2);
    grid->Add(byFiles, 0, wxALIGN_CENTER_VERTICAL);
    grid->Add(files_);
    grid->Add(new wxStaticText(this, wxID_ANY, W("(2～1,000)")), 0, wxALIGN_CENTER_VERTICAL);
    auto* byLines = new wxRadioButton(this, 1005, W("レコード数指定による分割(&R)"));
    lines_ = MakeSpin(this, 1047, 2, 1000, 2);
    linesRange_ = new wxStaticText(this, 1012, W("(2～1,000)"));
    grid->Add(byLines, 0, wxALIGN_CENTER_VERTICAL);
    grid->Add(lines_);
    grid->Add(linesRange_, 0, wxALIGN_CENTER_VERTICAL);
    body->Add(grid, 0, wxLEFT, 8);
    // The order matters: PlanParts takes mode 0 as the number of files, and a stored SepaType of 1
    // means by lines.
    modes_ = {byFiles, byLines};
    addLast_ = new wxCheckBox(this, 1037, W("端数は、最後のファイルの末尾に付加する(&Z)"));
    body->Add(addLast_, 0, wxLEFT | wxTOP, 8);

    AddFolderPair("3 作成した分割ファイルの保存場所");
    body->Add(new wxStaticText(this, wxID_ANY, W("4 出力時のオプション")), 0, wxTOP, 4);
    addTitle_ = new wxCheckBox(this, 1024, W("第1レコードを分割後のファイルの先頭に付加する(&M)"));
    body->Add(addTitle_, 0, wxALL, 4);

    // Editing a number also selects its radio button. SetValue on a spin sends no such event, so
    // FitSpins leaves the chosen mode alone.
    files_->Bind(wxEVT_SPINCTRL, [byFiles](wxSpinEvent&) { byFiles->SetValue(true); });
    lines_->Bind(wxEVT_SPINCTRL, [byLines](wxSpinEvent&) { byLines->SetValue(true); });
}

CFileSepaBase::Stored CFileSepaMlt::LoadStored(Profile& p) {
    SepaMltSettings s;
    s.Load(p);
    addTitle_->SetValue(s.AddTitle != 0);
    return {s.SepaType, s.AddLast, s.Folder, s.FolderPath};
}

SepaMltSettings CFileSepaMlt::SettingsOf(const Stored& stored) {
    SepaMltSettings s;
    s.SepaType = stored.SepaType;
    s.AddLast = stored.AddLast;
    s.Folder = stored.Folder;
    s.FolderPath = stored.FolderPath;
    AddTitle = addTitle_->GetValue() ? 1 : 0;
    s.AddTitle = AddTitle;
    return s;
}

void CFileSepaMlt::SaveChoices(Profile& p, const Stored& s) {
    SettingsOf(s).SaveChoices(p);
}

void CFileSepaMlt::SaveFolder(Profile& p, const Stored& s) {
    SettingsOf(s).Save(p);
}

void CFileSepaMlt::FitSpins(int64_t lines, int) {
    LineCount = lines;
    // The range goes first because the spin holds its value within it. 1,000 lines give a maximum
    // of 500 and a start of 250; 3 lines give 2 for both.
    SetSpinRange(lines_, 2, PerFileSpinMax(lines));
    lines_->SetValue(PerFileSpinStart(lines));
    linesRange_->SetLabel(WxFromUtf8("(2～" + GroupedCount(PerFileSpinMax(lines)) + ")"));
}

int CFileSepaMlt::PlanParts(int mode, bool addLast) {
    const bool byFiles = mode == 0;
    // With 10 lines and 3 a file this plans 4 files, or 3 when addLast puts the odd line in the
    // last one. Into 3 files it plans 3 lines each, and the last part takes the remaining 4.
    plan_ = PlanSepaMlt(byFiles, SpinValue(byFiles ? files_ : lines_), LineCount, addLast);
    RecordsPerFile = plan_.RecordsPerFile;
    return plan_.FileCount;
}

bool CFileSepaMlt::RunSplit(FilesWritten* written) {
    return SplitIntoParts(this, SepaMltJob{TargetPath, OutputFolder, plan_, AddTitle != 0}, written);
}

} // namespace dv
