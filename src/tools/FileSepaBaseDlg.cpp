/*
 * Runs the shared course of a dialog that splits one text file into several. SetTargetFile counts
 * the file, turns down one too small to split, and otherwise passes the counts to FitSpins, so the
 * ranges are set before PlanParts reads the choices. OnStart works in a fixed order: plan, save
 * the choices, ask, save the folder, resolve it, then RunSplit. The derived constructor has to
 * fill modes_ and addLast_ and call AddFolderPair before InitShori runs, because InitShori uses
 * all three.
 */
#include "tools/FileSepaBaseDlg.h"

#include <wx/checkbox.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <algorithm>

#include "common/AppState.h"
#include "common/Message.h"
#include "platform/Profile.h"
#include "platform/TempFiles.h"
#include "platform/WxText.h"
#include "tools/FileSplit.h"
#include "tools/ToolDlgWx.h"

namespace dv {

namespace {

std::string CountsText(int64_t lines, int fields, bool countsFields) {
    std::string text = "(レコード数 : " + GroupedCount(lines);
    if (countsFields) text += ", 最多フィールド数 : " + GroupedCount(fields);
    return text + ")";
}

// The lines of the file and, when asked, its largest field count; false with the
// system's reason.
bool CountTarget(const std::string& path, bool countsFields, int64_t& lines, int& fields,
                 std::string& error) {
    if (!countsFields) return CountFileLines(path, lines, error);
    NativeFile probe;
    // A failed open returns the probe's own error text; a failure of the count further down is
    // reported from LastSystemError instead.
    if (!probe.Open(path, NativeFile::Mode::Read)) {
        error = probe.LastError();
        return false;
    }
    // Zero means failure here, so any other result ends with true.
    if (CountLinesAndMaxFields(path, lines, fields, ',') != 0) return true;
    error = LastSystemError();
    return false;
}

} // namespace

CFileSepaBase::CFileSepaBase(wxWindow* parent, const Design& design)
    : CShoriDlgFrame(parent, W(design.Title), Options{.Section = design.Section}), design_(design) {
    FolderMode = design.Folder.First;
    wxBoxSizer* body = Body();
    auto* target = new wxBoxSizer(wxHORIZONTAL);
    target->Add(new wxStaticText(this, wxID_ANY, W("1 対象ファイル")), 0, wxRIGHT, 12);
    counts_ = new wxStaticText(this, design.CountsId, WxFromUtf8(CountsText(0, 0, design.CountsFields)));
    target->Add(counts_);
    body->Add(target, 0, wxBOTTOM, 2);
    path_ = AddTargetFileRow(this, body, [this](const std::string& path) { SetTargetFile(path); });
    body->Add(new wxStaticText(this, wxID_ANY, W("2 分割方法")), 0, wxTOP | wxBOTTOM, 4);
}

CFileSepaBase::~CFileSepaBase() = default;

void CFileSepaBase::AddFolderPair(const char* title) {
    folder_ = AddOutputFolderPair(this, Body(), title);
}

bool CFileSepaBase::InitShori() {
    const Stored s = LoadStored(App().GetProfile());
    const int modeCount = static_cast<int>(modes_.size());
    // Turns the stored code into an index and limits it to the radios present: with First 0 and
    // three radios, a stored 5 picks index 2. There must be at least one radio, or the upper bound
    // would be -1.
    modes_[static_cast<size_t>(std::clamp(s.SepaType - design_.SepaType.First, 0, modeCount - 1))]->SetValue(
        true);
    addLast_->SetValue(s.AddLast != 0);
    folder_->Select(std::clamp(s.Folder - design_.Folder.First, 0, 1));
    folder_->SetFolderText(s.FolderPath);
    // SetTargetFile may be called before the dialog is initialised, so the start button follows
    // TargetPath.
    if (wxWindow* start = FindWindow(wxID_OK)) start->Enable(!TargetPath.empty());
    Layout();
    Fit();
    return true;
}

bool CFileSepaBase::SetTargetFile(const std::string& path) {
    wxWindow* self = this;
    int64_t lines = 0;
    int fields = 0;
    std::string error;
    bool read;
    {
        // The inner block ends the busy state before a message box can open.
        BusyScope busy(App().GetUi());
        read = CountTarget(GetShortPathIfLong(path), design_.CountsFields, lines, fields, error);
    }
    if (!read) {
        MessageBoxById(self, error.substr(0, 1024) + "\n", 30003, mb::Ok | mb::IconError);
        return false;
    }
    if (lines < 2) {
        MessageBoxById(self, "レコード数が、", 30701, mb::Ok | mb::IconError);
        return false;
    }
    if (design_.CountsFields && fields < 2) {
        MessageBoxById(self, "フィールド数が、", 30701, mb::Ok | mb::IconError);
        return false;
    }
    // Members change only from here on, after the checks, so a refused file leaves the earlier
    // path, counts and ranges in place.
    TargetPath = path;
    path_->ChangeValue(WxFromUtf8(path));
    counts_->SetLabel(WxFromUtf8(CountsText(lines, fields, design_.CountsFields)));
    FitSpins(lines, fields);
    if (wxWindow* start = FindWindow(wxID_OK)) start->Enable();
    Layout();
    return true;
}

void CFileSepaBase::OnStart() {
    wxWindow* self = this;
    if (TargetPath.empty()) return;
    Profile& p = App().GetProfile();
    int mode = 0;
    for (int i = 0; i < static_cast<int>(modes_.size()); ++i)
        if (modes_[i]->GetValue()) mode = i;
    Stored s;
    s.SepaType = design_.SepaType.First + mode;
    const bool addLast = addLast_->GetValue();
    s.AddLast = addLast ? 1 : 0; // saved by the second method only
    FileCount = PlanParts(mode, addLast);
    const bool toFolder = folder_->Selected() == 1;
    FolderMode = design_.Folder.First + (toFolder ? 1 : 0);
    s.Folder = FolderMode;
    // Saved before the question, so the choices are kept even when the user answers no. The folder
    // path in s is still empty at this point.
    SaveChoices(p, s);
    const std::string question = "ファイル数 : " + std::to_string(FileCount) + "個 になります\n";
    if (MessageBoxById(self, question, 30363, mb::YesNo | mb::IconQuestion) != mb::IdYes) return;
    s.FolderPath = folder_->FolderText(); // saved for the own folder when one is given
    SaveFolder(p, s);
    if (!folder_->Resolve(OutputFolder)) return;

    FilesWritten written;
    // The split and the report share the same record of written files.
    RunToolAndReport(
        this, [&] { return RunSplit(&written); }, OutputFolder, &written);
}

} // namespace dv
