/*
 * Splits a file by columns in one of three ways: into a number of files, by a number of fields per
 * file, or by taking out one run of fields. FitSpins bounds the spins by the field count of the
 * file, PlanParts turns the chosen ones into plan_, and RunSplit carries out that same plan, so
 * PlanParts has to come first. The size of the plan is the number of files shown in the question.
 */
#include "tools/FileSepaExtDlg.h"

#include <wx/checkbox.h>
#include <wx/gbsizer.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>

#include <algorithm>

#include "platform/WxText.h"
#include "tools/ToolDlgWx.h"

namespace dv {

CFileSepaExt::CFileSepaExt(wxWindow* parent)
    : CFileSepaBase(parent, Design{.Title = "多列ファイル分割",
                                   .Section = SepaExtSettings::Section,
                                   .CountsId = 1000,
                                   .CountsFields = true,
                                   .SepaType = {0},
                                   .Folder = {0}}) {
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
        // A zero identifier marks a row without a radio: the fourth row is the second value of the
        // third method.
        if (r.Radio) {
            modes_.push_back(new wxRadioButton(this, r.Radio, W(r.Label), wxDefaultPosition, wxDefaultSize,
                                               i == 0 ? wxRB_GROUP : 0));
            // The rows with radios come first, so i is also the radio's index in modes_.
            grid->Add(modes_[i], wxGBPosition(y, 0), wxDefaultSpan, wxALIGN_CENTER_VERTICAL);
        }
        grid->Add(new wxStaticText(this, wxID_ANY, W(r.Caption)), wxGBPosition(y, 1), wxDefaultSpan,
                  wxALIGN_CENTER_VERTICAL);
        spins_[i] = MakeSpin(this, r.Spin, r.Min, 1000, r.Min);
        grid->Add(spins_[i], wxGBPosition(y, 2));
        ranges_[i] = new wxStaticText(this, r.RangeId, W(r.Range));
        grid->Add(ranges_[i], wxGBPosition(y, 3), wxDefaultSpan, wxALIGN_CENTER_VERTICAL);
        // Changing a spin selects its method. The last two rows both belong to method 2, as min(3,
        // 2) is 2.
        const int mode = std::min(i, 2);
        spins_[i]->Bind(wxEVT_SPINCTRL, [this, mode](wxSpinEvent&) { modes_[mode]->SetValue(true); });
    }
    addLast_ = new wxCheckBox(this, 1037, W("端数は、最後のファイルに付加する(&Z)"));
    grid->Add(addLast_, wxGBPosition(2, 0), wxGBSpan(1, 4), wxLEFT, 24);
    Body()->Add(grid, 0, wxLEFT, 8);
    AddFolderPair("3 作成したファイルの保存場所");
}

// The line count plays no part in a split by columns. Each range is set before its value, since a
// spin holds its value within the current range.
void CFileSepaExt::FitSpins(int64_t, int fields) {
    MaxFieldCount = fields;
    const int half = PerFileSpinMax(fields);
    SetSpinRange(spins_[0], 2, half);
    spins_[0]->SetValue(2);
    SetSpinRange(spins_[1], 2, half);
    spins_[1]->SetValue(PerFileSpinStart(fields));
    for (int i = 2; i < 4; ++i) {
        SetSpinRange(spins_[i], 1, fields);
        spins_[i]->SetValue(1);
    }
    const wxString halfText = WxFromUtf8("(2～" + GroupedCount(half) + ")");
    const wxString allText = WxFromUtf8("(1～" + GroupedCount(fields) + ")");
    ranges_[0]->SetLabel(halfText);
    ranges_[1]->SetLabel(halfText);
    ranges_[2]->SetLabel(allText);
    ranges_[3]->SetLabel(allText);
}

int CFileSepaExt::PlanParts(int mode, bool addLast) {
    SplitMode = mode;
    // In the first two methods the spin has the method's own index. The third takes its count from
    // spin 3 and its first field from spin 2.
    const int count = mode == 2 ? SpinValue(spins_[3]) : SpinValue(spins_[mode]);
    plan_ = PlanColumnRanges(mode, count, MaxFieldCount, addLast, SpinValue(spins_[2]));
    return static_cast<int>(plan_.size());
}

bool CFileSepaExt::RunSplit(FilesWritten* written) {
    // Uses the plan and method stored by the last PlanParts call, so the files written match the
    // number the user agreed to.
    return SplitByColumns(this, SepaExtJob{TargetPath, OutputFolder, SplitMode, plan_}, written);
}

namespace {

SepaExtSettings SettingsOf(const CFileSepaBase::Stored& stored) {
    SepaExtSettings s;
    s.SepaType = stored.SepaType;
    s.AddLast = stored.AddLast;
    s.Folder = stored.Folder;
    s.FolderPath = stored.FolderPath;
    return s;
}

} // namespace

CFileSepaBase::Stored CFileSepaExt::LoadStored(Profile& p) {
    SepaExtSettings s;
    s.Load(p);
    // The values are matched by position, so their order must follow the members of Stored.
    return {s.SepaType, s.AddLast, s.Folder, s.FolderPath};
}

void CFileSepaExt::SaveChoices(Profile& p, const Stored& s) {
    // Called before the question, when the folder path in s is still empty.
    SettingsOf(s).SaveChoices(p);
}

void CFileSepaExt::SaveFolder(Profile& p, const Stored& s) {
    // Called once the user has agreed, when s also carries the folder text.
    SettingsOf(s).Save(p);
}

} // namespace dv
