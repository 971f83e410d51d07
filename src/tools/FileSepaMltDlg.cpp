#include "tools/FileSepaMltDlg.h"

#include <wx/checkbox.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <algorithm>

#include "common/AppState.h"
#include "common/Message.h"
#include "common/Numbers.h"
#include "common/Paths.h"
#include "platform/Profile.h"
#include "platform/TempFiles.h"
#include "platform/WxText.h"
#include "tools/FileSplit.h"
#include "tools/ToolDlgWx.h"

namespace dv {

namespace {

const char* const kSection = "FileSepaMlt";

} // namespace

CFileSepaMlt::CFileSepaMlt(wxWindow* parent)
    : CShoriDlgFrame(parent, W("ファイル複数分割"), Options{.Section = kSection}) {
    wxBoxSizer* body = Body();
    auto* target = new wxBoxSizer(wxHORIZONTAL);
    target->Add(new wxStaticText(this, wxID_ANY, W("1 対象ファイル")), 0, wxRIGHT, 12);
    count_ = new wxStaticText(this, 1002, W("(レコード数 : 0)"));
    target->Add(count_);
    body->Add(target, 0, wxBOTTOM, 2);
    path_ = AddTargetFileRow(this, body, [this](const std::string& path) { SetTargetFile(path); });

    body->Add(new wxStaticText(this, wxID_ANY, W("2 分割方法")), 0, wxTOP | wxBOTTOM, 4);
    auto* grid = new wxFlexGridSizer(3, 4, 8);
    byFiles_ = new wxRadioButton(this, 1003, W("ファイル数指定による分割(&F)"), wxDefaultPosition,
                                 wxDefaultSize, wxRB_GROUP);
    files_ = MakeSpin(this, 1046, 2, 1000, 2);
    grid->Add(byFiles_, 0, wxALIGN_CENTER_VERTICAL);
    grid->Add(files_);
    grid->Add(new wxStaticText(this, wxID_ANY, W("(2～1,000)")), 0, wxALIGN_CENTER_VERTICAL);
    byLines_ = new wxRadioButton(this, 1005, W("レコード数指定による分割(&R)"));
    lines_ = MakeSpin(this, 1047, 2, 1000, 2);
    linesRange_ = new wxStaticText(this, 1012, W("(2～1,000)"));
    grid->Add(byLines_, 0, wxALIGN_CENTER_VERTICAL);
    grid->Add(lines_);
    grid->Add(linesRange_, 0, wxALIGN_CENTER_VERTICAL);
    body->Add(grid, 0, wxLEFT, 8);
    addLast_ = new wxCheckBox(this, 1037, W("端数は、最後のファイルの末尾に付加する(&Z)"));
    body->Add(addLast_, 0, wxLEFT | wxTOP, 8);

    folder_ = AddOutputFolderPair(this, body, "3 作成した分割ファイルの保存場所");
    body->Add(new wxStaticText(this, wxID_ANY, W("4 出力時のオプション")), 0, wxTOP, 4);
    addTitle_ = new wxCheckBox(this, 1024, W("第1レコードを分割後のファイルの先頭に付加する(&M)"));
    body->Add(addTitle_, 0, wxALL, 4);

    files_->Bind(wxEVT_SPINCTRL, [this](wxSpinEvent&) { byFiles_->SetValue(true); });
    lines_->Bind(wxEVT_SPINCTRL, [this](wxSpinEvent&) { byLines_->SetValue(true); });
}

CFileSepaMlt::~CFileSepaMlt() = default;

bool CFileSepaMlt::InitShori() {
    Profile& p = App().GetProfile();
    (p.GetInt(kSection, "SepaType", 0) == 0 ? byFiles_ : byLines_)->SetValue(true);
    addLast_->SetValue(p.GetInt(kSection, "AddLast", 0) != 0);
    folder_->Select(p.GetInt(kSection, "Folder", 1) == 1 ? 0 : 1);
    folder_->SetFolderText(p.GetString(kSection, "FolderPath", ""));
    addTitle_->SetValue(p.GetInt(kSection, "AddTitle", 0) != 0);
    if (wxWindow* start = FindWindow(wxID_OK)) start->Enable(!TargetPath.empty());
    Layout();
    Fit();
    return true;
}

bool CFileSepaMlt::SetTargetFile(const std::string& path) {
    wxWindow* self = this;
    int64_t lines = 0;
    std::string error;
    bool read;
    {
        BusyScope busy(App().GetUi());
        read = CountFileLines(GetShortPathIfLong(path), lines, error);
    }
    if (!read) {
        MessageBoxById(self, error.substr(0, 1024) + "\n", 30003, mb::Ok | mb::IconError);
        return false;
    }
    if (lines < 2) {
        MessageBoxById(self, "レコード数が、", 30701, mb::Ok | mb::IconError);
        return false;
    }
    TargetPath = path;
    LineCount = lines;
    path_->ChangeValue(WxFromUtf8(path));
    count_->SetLabel(WxFromUtf8("(レコード数 : " + GroupedCount(lines) + ")"));
    SetSpinRange(lines_, 2, PerFileSpinMax(lines));
    lines_->SetValue(PerFileSpinStart(lines));
    linesRange_->SetLabel(WxFromUtf8("(2～" + GroupedCount(PerFileSpinMax(lines)) + ")"));
    if (wxWindow* start = FindWindow(wxID_OK)) start->Enable();
    Layout();
    return true;
}

void CFileSepaMlt::OnStart() {
    wxWindow* self = this;
    if (TargetPath.empty()) return;
    Profile& p = App().GetProfile();
    const bool byFiles = byFiles_->GetValue();
    p.WriteInt(kSection, "SepaType", byFiles ? 0 : 1);
    if (!byFiles) p.WriteInt(kSection, "AddLast", addLast_->GetValue() ? 1 : 0);
    const SepaMltPlan plan =
        PlanSepaMlt(byFiles, SpinValue(byFiles ? files_ : lines_), LineCount, addLast_->GetValue());
    FileCount = plan.FileCount;
    RecordsPerFile = plan.RecordsPerFile;
    FolderMode = folder_->Selected() == 0 ? 1 : 2;
    p.WriteInt(kSection, "Folder", FolderMode);
    AddTitle = addTitle_->GetValue() ? 1 : 0;
    p.WriteInt(kSection, "AddTitle", AddTitle);
    const std::string question = "ファイル数 : " + std::to_string(FileCount) + "個 になります\n";
    if (MessageBoxById(self, question, 30363, mb::YesNo | mb::IconQuestion) != mb::IdYes) return;
    if (FolderMode == 2 && !folder_->FolderText().empty())
        p.WriteString(kSection, "FolderPath", folder_->FolderText());
    if (!folder_->Resolve(OutputFolder)) return;

    FilesWritten written;
    RunToolAndReport(
        this,
        [&] {
            return SplitIntoParts(self, SepaMltJob{TargetPath, OutputFolder, plan, AddTitle != 0}, &written);
        },
        OutputFolder, &written);
}

} // namespace dv
