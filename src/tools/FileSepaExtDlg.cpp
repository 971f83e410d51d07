#include "tools/FileSepaExtDlg.h"

#include <wx/checkbox.h>
#include <wx/gbsizer.h>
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

const char* const kSection = "CFileSepaExt";

} // namespace

CFileSepaExt::CFileSepaExt(wxWindow* parent)
    : CShoriDlgFrame(parent, W("多列ファイル分割"), Options{.Section = kSection}) {
    wxBoxSizer* body = Body();
    auto* target = new wxBoxSizer(wxHORIZONTAL);
    target->Add(new wxStaticText(this, wxID_ANY, W("1 対象ファイル")), 0, wxRIGHT, 12);
    counts_ = new wxStaticText(this, 1000, W("(レコード数 : 0, 最多フィールド数 : 0)"));
    target->Add(counts_);
    body->Add(target, 0, wxBOTTOM, 2);
    path_ = AddTargetFileRow(this, body, [this](const std::string& path) { SetTargetFile(path); });

    body->Add(new wxStaticText(this, wxID_ANY, W("2 分割方法")), 0, wxTOP | wxBOTTOM, 4);
    auto* grid = new wxGridBagSizer(4, 8);
    struct Row {
        int Radio;
        const char* Label;
        int Spin;
        int Min;
        int RangeId;
        const char* Range;
        const char* Caption;
    };
    const Row rows[] = {
        {1003, "ファイル数指定による分割(&F)", 1046, 2, 1002, "(2～1,000)", ""},
        {1005, "フィールド数指定による分割(&R)", 1047, 2, 1012, "(2～1,000)", ""},
        {1013, "指定フィールドのみ抽出(&P)", 1048, 1, 1014, "(1～1,000)", "抽出開始フィールド"},
        {0, "", 1049, 1, 1015, "(2～1,000)", "抽出フィールド数"},
    };
    for (int i = 0; i < 4; ++i) {
        const Row& r = rows[i];
        const int y = i < 2 ? i : i + 1; // the remainder box stands under the second row
        if (r.Radio) {
            modes_[i] = new wxRadioButton(this, r.Radio, W(r.Label), wxDefaultPosition, wxDefaultSize,
                                          i == 0 ? wxRB_GROUP : 0);
            grid->Add(modes_[i], wxGBPosition(y, 0), wxDefaultSpan, wxALIGN_CENTER_VERTICAL);
        }
        grid->Add(new wxStaticText(this, wxID_ANY, W(r.Caption)), wxGBPosition(y, 1), wxDefaultSpan,
                  wxALIGN_CENTER_VERTICAL);
        spins_[i] = MakeSpin(this, r.Spin, r.Min, 1000, r.Min);
        grid->Add(spins_[i], wxGBPosition(y, 2));
        ranges_[i] = new wxStaticText(this, r.RangeId, W(r.Range));
        grid->Add(ranges_[i], wxGBPosition(y, 3), wxDefaultSpan, wxALIGN_CENTER_VERTICAL);
        const int mode = std::min(i, 2);
        spins_[i]->Bind(wxEVT_SPINCTRL, [this, mode](wxSpinEvent&) { modes_[mode]->SetValue(true); });
    }
    addLast_ = new wxCheckBox(this, 1037, W("端数は、最後のファイルに付加する(&Z)"));
    grid->Add(addLast_, wxGBPosition(2, 0), wxGBSpan(1, 4), wxLEFT, 24);
    body->Add(grid, 0, wxLEFT, 8);
    folder_ = AddOutputFolderPair(this, body, "3 作成したファイルの保存場所");
}

CFileSepaExt::~CFileSepaExt() = default;

bool CFileSepaExt::InitShori() {
    Profile& p = App().GetProfile();
    modes_[std::clamp(p.GetInt(kSection, "SepaType", 0), 0, 2)]->SetValue(true);
    addLast_->SetValue(p.GetInt(kSection, "AddLast", 0) != 0);
    folder_->Select(std::clamp(p.GetInt(kSection, "Folder", 0), 0, 1));
    folder_->SetFolderText(p.GetString(kSection, "FolderPath", ""));
    if (wxWindow* start = FindWindow(wxID_OK)) start->Enable(!TargetPath.empty());
    Layout();
    Fit();
    return true;
}

bool CFileSepaExt::SetTargetFile(const std::string& path) {
    wxWindow* self = this;
    int64_t lines = 0;
    int most = 0;
    bool read;
    {
        BusyScope busy(App().GetUi());
        NativeFile probe;
        read = probe.Open(GetShortPathIfLong(path), NativeFile::Mode::Read);
        if (!read) {
            MessageBoxById(self, probe.LastError().substr(0, 1024) + "\n", 30003, mb::Ok | mb::IconError);
            return false;
        }
        read = CountLinesAndMaxFields(GetShortPathIfLong(path), lines, most, ',') != 0;
    }
    if (!read) {
        MessageBoxById(self, LastSystemError().substr(0, 1024) + "\n", 30003, mb::Ok | mb::IconError);
        return false;
    }
    if (lines < 2) {
        MessageBoxById(self, "レコード数が、", 30701, mb::Ok | mb::IconError);
        return false;
    }
    if (most < 2) {
        MessageBoxById(self, "フィールド数が、", 30701, mb::Ok | mb::IconError);
        return false;
    }
    TargetPath = path;
    MaxFieldCount = most;
    path_->ChangeValue(WxFromUtf8(path));
    counts_->SetLabel(WxFromUtf8("(レコード数 : " + GroupedCount(lines) +
                                 ", 最多フィールド数 : " + GroupedCount(most) + ")"));
    const int half = PerFileSpinMax(most);
    SetSpinRange(spins_[0], 2, half);
    spins_[0]->SetValue(2);
    SetSpinRange(spins_[1], 2, half);
    spins_[1]->SetValue(PerFileSpinStart(most));
    for (int i = 2; i < 4; ++i) {
        SetSpinRange(spins_[i], 1, most);
        spins_[i]->SetValue(1);
    }
    const wxString halfText = WxFromUtf8("(2～" + GroupedCount(half) + ")");
    const wxString allText = WxFromUtf8("(1～" + GroupedCount(most) + ")");
    ranges_[0]->SetLabel(halfText);
    ranges_[1]->SetLabel(halfText);
    ranges_[2]->SetLabel(allText);
    ranges_[3]->SetLabel(allText);
    if (wxWindow* start = FindWindow(wxID_OK)) start->Enable();
    Layout();
    return true;
}

void CFileSepaExt::OnStart() {
    wxWindow* self = this;
    if (TargetPath.empty()) return;
    Profile& p = App().GetProfile();
    SplitMode = modes_[2]->GetValue() ? 2 : modes_[1]->GetValue() ? 1 : 0;
    p.WriteInt(kSection, "SepaType", SplitMode);
    const bool addLast = addLast_->GetValue();
    if (SplitMode == 1) p.WriteInt(kSection, "AddLast", addLast ? 1 : 0);
    const int count = SplitMode == 2 ? SpinValue(spins_[3]) : SpinValue(spins_[SplitMode]);
    const auto ranges = PlanColumnRanges(SplitMode, count, MaxFieldCount, addLast, SpinValue(spins_[2]));
    FileCount = static_cast<int>(ranges.size());
    FolderMode = folder_->Selected() == 1 ? 1 : 0;
    p.WriteInt(kSection, "Folder", FolderMode);
    const std::string question = "ファイル数 : " + std::to_string(FileCount) + "個 になります\n";
    if (MessageBoxById(self, question, 30363, mb::YesNo | mb::IconQuestion) != mb::IdYes) return;
    if (FolderMode == 1 && !folder_->FolderText().empty())
        p.WriteString(kSection, "FolderPath", folder_->FolderText());
    if (!folder_->Resolve(OutputFolder)) return;

    FilesWritten written;
    RunToolAndReport(
        this,
        [&] {
            return SplitByColumns(self, SepaExtJob{TargetPath, OutputFolder, SplitMode, ranges}, &written);
        },
        OutputFolder, &written);
}

} // namespace dv
