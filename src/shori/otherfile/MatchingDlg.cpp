/*
 * Sets up and starts the splitting of a source file into lines whose key is new to the loaded data
 * and lines whose key already occurs there. Choosing or dropping a file leads to SetSourceFile,
 * which previews it, records it in params_ and firstRow_ and unlocks the source fields and the
 * start button. OnStart then builds the run's parameters from params_ and the controls, checks
 * them, saves the settings step by step and calls WriteMatchingFiles. The source and the key
 * fields are not restored from the profile, so each dialog starts without them.
 */
#include "shori/otherfile/MatchingDlg.h"

#include <algorithm>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/filename.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "common/AppState.h"
#include "common/FileDialogs.h"
#include "common/Message.h"
#include "common/Paths.h"
#include "document/WorkStore.h"
#include "office/bridge/XlsSub.h"
#include "platform/Ascii.h"
#include "platform/PathNames.h"
#include "platform/Profile.h"
#include "platform/TempFiles.h"
#include "platform/WxText.h"
#include "shori/otherfile/OtherFile.h"
#include "shori/otherfile/OtherFileSetupPanel.h"
#include "view/ListCtrl.h"
#include "view/MainStore.h"

namespace dv {

namespace {

// The three id tables are parallel: index i in each belongs to key pair i, as in dataSpins_,
// sourceSpins_ and names_.
constexpr std::array<int, MatchingPairCount> kDataIds = {1001, 1007, 1008};
constexpr std::array<int, MatchingPairCount> kSourceIds = {1003, 1010, 1011};
constexpr std::array<int, MatchingPairCount> kNameIds = {1031, 1032, 1033};
// Same order as kOptionLabels and as MatchOptions, since InitShori and OnStart copy the boxes by
// index.
constexpr std::array<int, 5> kOptionIds = {1024, 1037, 1058, 1066, 1081};
const char* const kOptionLabels[5] = {"空白を削除(&T)", "大文字・小文字を区別しない(&B)",
                                      "ハイフンを削除(&H)", "かっこ(　)を削除(&G)",
                                      "旧字体・新字体を区別しない(&F)"};
const wxColour kRed(255, 0, 0);
const wxColour kPromptBack(255, 215, 227);
const wxColour kNameBack(255, 252, 181);

// Asks the main store each time, so callers see its present field count, or 0 when there is no
// store.
int DataFieldCount() {
    const WorkStore* store = MainStore();
    return store ? store->FieldCount : 0;
}

// The folder part is cut off first, so that a dot in a folder name is not taken for the extension.
// "A.CSV" gives "csv", "a.tar.gz" gives "gz", and a name without a dot gives an empty string.
std::string LowerExtension(const std::string& path) {
    std::string name = GetFileNameFromPath(path);
    const size_t dot = name.rfind('.');
    return dot == std::string::npos ? std::string() : AsciiLower(std::string_view(name).substr(dot + 1));
}

} // namespace

CMatching::CMatching(wxWindow* parent)
    : CShoriDlgFrame(parent, W("マッチングファイル作成"),
                     Options{.Section = MatchingParams::Section,
                             .Features = FontButton | ViewScroll,
                             .ScrollRightId = 1021}) {
    wxBoxSizer* body = Body();

    auto* sourceBox = new wxStaticBoxSizer(wxVERTICAL, this, W("1 対照元ファイル"));
    wxWindow* sb = sourceBox->GetStaticBox();
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    auto* browse = new wxButton(sb, 1022, W("参照(&K)"));
    browse->SetToolTip(
        W("対照元ファイルを選択して下のリストにセットします　※リストへの直接ドラッグ＆ドロップも可"));
    row->Add(browse, 0, wxRIGHT, 6);
    pathEdit_ = new wxTextCtrl(sb, 1009, "", wxDefaultPosition, wxSize(420, -1), wxTE_READONLY);
    row->Add(pathEdit_, 1, wxEXPAND);
    sourceBox->Add(row, 0, wxEXPAND | wxALL, 4);
    prompt_ = new wxStaticText(sb, 1000, W("クリックして対照元ファイルをセットしてください "));
    prompt_->SetForegroundColour(kRed);
    prompt_->SetBackgroundColour(kPromptBack);
    sourceBox->Add(prompt_, 0, wxLEFT | wxRIGHT, 4);
    preview_ = new CPreviewListCtrl(sb, 1069, wxDefaultPosition, wxSize(-1, 130));
    // The window takes ownership of the drop target and deletes it.
    preview_->SetDropTarget(new PathDropTarget([this](const std::vector<std::string>& paths) {
        // The first dropped item that is a file with an extension; the walk ends there.
        for (size_t i = 0; i < paths.size() && i < MaxFilesAtOnce; ++i) {
            if (GetPathStatus(paths[i]).IsDirectory) continue;
            if (GetFileNameFromPath(paths[i]).find('.') == std::string::npos) continue;
            SetSourceFile(paths[i], LowerExtension(paths[i]));
            break;
        }
    }));
    sourceBox->Add(preview_, 1, wxEXPAND | wxALL, 4);
    body->Add(sourceBox, 1, wxEXPAND | wxBOTTOM, 4);

    auto* keyBox = new wxStaticBoxSizer(wxVERTICAL, this, W("2 対照フィールド(現在のファイル)"));
    wxWindow* kb = keyBox->GetStaticBox();
    auto* grid = new wxFlexGridSizer(5, wxSize(6, 4));
    grid->AddSpacer(0);
    grid->AddSpacer(0);
    grid->AddSpacer(0);
    grid->Add(new wxStaticText(kb, wxID_ANY, W("(対照元ファイル)")), 0, wxALIGN_BOTTOM);
    auto* same = new wxButton(kb, 1023, W("現在と同じ"), wxDefaultPosition, wxDefaultSize, wxBU_EXACTFIT);
    same->SetToolTip(W("現在のファイルと同じ位置にします"));
    same->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnSameAsData(); });
    grid->Add(same);
    for (int i = 0; i < MatchingPairCount; ++i) {
        grid->Add(new wxStaticText(kb, wxID_ANY, WxFromUtf8("対照フィールド" + std::to_string(i + 1))), 0,
                  wxALIGN_CENTER_VERTICAL);
        // The lower bound 0 means that the pair is not used.
        dataSpins_[i] = MakeSpin(kb, kDataIds[i], 0, DataFieldCount(), 0);
        grid->Add(dataSpins_[i]);
        grid->Add(new wxStaticText(kb, wxID_ANY, W("⇔")), 0, wxALIGN_CENTER_VERTICAL);
        // Stays disabled until a source is loaded, as its field count is not known before.
        // SetSourceFile then enables it and sets its range.
        sourceSpins_[i] = MakeSpin(kb, kSourceIds[i], 0, 0, 0, MaxFields);
        sourceSpins_[i]->Disable();
        grid->Add(sourceSpins_[i]);
        names_[i] = new wxTextCtrl(kb, kNameIds[i], "", wxDefaultPosition, wxSize(200, -1), wxTE_READONLY);
        names_[i]->SetForegroundColour(kRed);
        names_[i]->SetBackgroundColour(kNameBack);
        grid->Add(names_[i], 0, wxALIGN_CENTER_VERTICAL);

        wxSpinCtrl* data = dataSpins_[i];
        // Captures the pointer by value, because the local variable ends with this turn of the
        // loop while the handler lives on.
        data->Bind(wxEVT_SPINCTRL, [data](wxSpinEvent&) {
            const int n = data->GetValue();
            if (n > 0) {
                // The field count is read again at each event, so the field shown never lies
                // beyond the data's last one.
                const int field = std::min(n, DataFieldCount());
                FrameLink().EnsureFieldVisible(field);
                FrameLink().SelectSingleField(field);
            } else {
                FrameLink().SelectSingleField(0);
            }
        });
        // i is copied, so each handler keeps the index of its own pair.
        sourceSpins_[i]->Bind(wxEVT_SPINCTRL, [this, i](wxSpinEvent&) {
            ShowSourceFieldName(sourceSpins_[i]->GetValue(), names_[i]);
        });
    }
    keyBox->Add(grid, 0, wxALL, 4);
    body->Add(keyBox, 0, wxEXPAND | wxBOTTOM, 4);

    auto* optionBox = new wxStaticBoxSizer(wxHORIZONTAL, this, W("3 対照時のオプション"));
    for (int i = 0; i < 5; ++i) {
        options_[i] = new wxCheckBox(optionBox->GetStaticBox(), kOptionIds[i], W(kOptionLabels[i]));
        optionBox->Add(options_[i], 0, wxALL, 3);
    }
    body->Add(optionBox, 0, wxEXPAND | wxBOTTOM, 4);

    using Place = OutputFolderChooser::Place;
    // The choices stand in the order of MatchingParams::Folder: 0 the source's folder, 1 the new
    // desktop folder, 2 the given folder. OnStart relies on these numbers.
    folder_ = std::make_unique<OutputFolderChooser>(
        this, body,
        OutputFolderChooser::Options{
            .Title = W("4 結果ファイルの保存場所"),
            .Choices = {{Place::Same, W("対照元と同じ場所 (&D)")},
                        {Place::DesktopNewFolder, W("デスクトップの「新規フォルダ」 (&1)")},
                        {Place::Folder, W("右のフォルダ (&E)")}},
            .BrowseLabel = W("参照(&M)"),
            .OpenLabel = W("場所を開く(&P)"),
            .BrowseId = 1018,
            .OpenId = 1020});

    auto* typeBox = new wxStaticBoxSizer(wxHORIZONTAL, this, W("5 結果ファイルの種別"));
    csv_ = new wxRadioButton(typeBox->GetStaticBox(), 1013, W("CSV (&V)"), wxDefaultPosition, wxDefaultSize,
                             wxRB_GROUP);
    workbook_ = new wxRadioButton(typeBox->GetStaticBox(), 1016, W("XLS, XLSX (&X)"));
    typeBox->Add(csv_, 0, wxALL, 4);
    typeBox->Add(workbook_, 0, wxALL, 4);
    body->Add(typeBox, 0, wxEXPAND | wxBOTTOM, 4);

    // Bound at the dialog for id 1022: a button click is a command event and travels up from the
    // static box to its parents.
    Bind(
        wxEVT_BUTTON,
        [this](wxCommandEvent&) {
            const std::string path = SelectFileToOpen(
                "CSV, XLSファイル(*.csv;*.xls;*.xlsx)|*.csv;*.xls;*.xlsx||", "対照元ファイル名を指定");
            if (!path.empty()) SetSourceFile(path, LowerExtension(path));
        },
        1022);
}

// Defined here, where OutputFolderChooser is a complete type, which its owning pointer needs to
// delete it.
CMatching::~CMatching() = default;

// Restores only what the profile keeps. The start button is disabled because there is no source
// yet; SetSourceFile enables it.
bool CMatching::InitShori() {
    MatchingParams p;
    p.Load(App().GetProfile());
    for (int i = 0; i < 5; ++i) options_[i]->SetValue(p.Opt[i] != 0);
    folder_->Select(p.Folder);
    folder_->SetFolderText(p.FolderPath);
    (p.KekkaExt == 1 ? csv_ : workbook_)->SetValue(true);
    if (wxWindow* start = FindWindow(wxID_OK)) start->Disable();
    Layout();
    Fit();
    return true;
}

// Takes a new source, returning 1, or returns 0 and leaves params_, firstRow_ and the field
// controls as they were. This holds because the preview is made first and the members are set only
// when it has succeeded. An extension other than csv, xls or xlsx is turned down without a message
// here.
int CMatching::SetSourceFile(const std::string& path, std::string ext) {
    ext = AsciiLower(ext);
    int count = 0;
    std::vector<std::string> first;
    if (ext == "csv") {
        if (!LoadCsvPreviewList(this, path, preview_, count, 1)) return 0;
        const std::string line = ReadFirstLine(path);
        // Field numbers count from 1. Each token is copied into a string, because a view into line
        // would not outlive this block.
        for (int f = 1; f <= count; ++f) first.emplace_back(TokenView(line, f, ','));
    } else if (ext == "xls" || ext == "xlsx") {
        CXlsSub xls(this);
        std::vector<std::vector<std::string>> rows;
        if (!xls.PreviewWorkbookInList(path, rows, count)) return 0;
        // Copied before the rows are moved into the preview list, which leaves them unusable here.
        if (!rows.empty()) first = rows.front();
        preview_->SetRows(std::move(rows), count);
        AutoSizeListColumns(preview_);
    } else {
        return 0;
    }
    params_.SourcePath = path;
    params_.SourceExt = ext;
    params_.SourceFieldCount = count;
    firstRow_ = std::move(first);
    // ChangeValue, unlike SetValue, sends no text event.
    pathEdit_->ChangeValue(WxFromUtf8(path));
    for (int i = 0; i < MatchingPairCount; ++i) {
        sourceSpins_[i]->Enable();
        SetSpinRange(sourceSpins_[i], 0, count);
        // Positions chosen for the former source mean nothing in the new one, so every pair goes
        // back to 0. Setting the value from code sends no spin event, hence the name is cleared by
        // hand.
        sourceSpins_[i]->SetValue(0);
        names_[i]->ChangeValue("");
    }
    prompt_->Hide();
    if (wxWindow* start = FindWindow(wxID_OK)) start->Enable();
    Layout();
    return 1;
}

void CMatching::ShowSourceFieldName(int number, wxTextCtrl* edit) {
    // Both limits are needed, as the first row can be shorter than the reported count. With 5
    // fields and a first row of 3 cells, field 4 shows an empty name instead of reading past the
    // end.
    if (number >= 1 && number <= params_.SourceFieldCount && number <= static_cast<int>(firstRow_.size()))
        SetDataText(edit, firstRow_[static_cast<size_t>(number - 1)]);
    else
        edit->ChangeValue("");
}

void CMatching::OnSameAsData() {
    for (int i = 0; i < MatchingPairCount; ++i) {
        // Limited to the source's fields: data field 7 becomes 5 for a source of 5 fields, and 0
        // stays 0. Before a source is set the count is 0, so every position becomes 0.
        const int n = std::clamp(std::max(dataSpins_[i]->GetValue(), 0), 0, params_.SourceFieldCount);
        sourceSpins_[i]->SetValue(n);
        ShowSourceFieldName(n, names_[i]);
    }
}

void CMatching::OnStart() {
    // Works on a copy, so that a refused or failed start leaves params_ unchanged for the next
    // try.
    MatchingParams p = params_;
    for (int i = 0; i < MatchingPairCount; ++i) {
        // Limited once more at the start, against the field counts that hold now.
        p.DataPos[i] = std::min(std::max(dataSpins_[i]->GetValue(), 0), DataFieldCount());
        p.SourcePos[i] = std::min(std::max(sourceSpins_[i]->GetValue(), 0), p.SourceFieldCount);
    }
    // Only the data side switches a pair on. Data {2, 0, 0} with source {3, 1, 0} passes and uses
    // the first pair alone, whereas data {2, 4, 0} with source {3, 0, 0} is refused at the second.
    for (int i = 0; i < MatchingPairCount; ++i)
        if (p.DataPos[i] > 0 && p.SourcePos[i] == 0) {
            Refuse(30454, sourceSpins_[i]);
            return;
        }
    // At least one pair is required, since without one there would be no field to compare.
    if (std::all_of(p.DataPos.begin(), p.DataPos.end(), [](int v) { return v == 0; })) {
        Refuse(30455, dataSpins_[0]);
        return;
    }
    Profile& profile = App().GetProfile();
    for (int i = 0; i < 5; ++i) p.Opt[i] = options_[i]->GetValue() ? 1 : 0;
    // Comes after the key checks, so a start refused by them writes nothing to the profile.
    p.SaveOptions(profile);
    p.Folder = folder_->Selected();
    p.SaveFolder(profile);
    p.FolderPath = folder_->FolderText();
    // Tested before SaveFolderPath, so an empty box does not replace the path stored earlier. The
    // folder choice itself has been saved by then.
    if (p.Folder == 2 && p.FolderPath.empty()) {
        Refuse(30088, folder_->FolderBox());
        return;
    }
    p.SaveFolderPath(profile);
    std::string output;
    if (p.Folder == 0) {
        // A path without a separator names no folder to put the results in, so the start ends
        // here.
        if (LastPathSeparator(p.SourcePath) == std::string::npos) return;
        output = FolderOf(p.SourcePath);
    } else if (!folder_->Resolve(output)) {
        // No output folder was obtained; the dialog stays open and the result type is not saved.
        return;
    }
    p.KekkaExt = csv_->GetValue() ? 1 : 2;
    p.SaveKekkaExt(profile);
    // A run that does not succeed returns here and leaves the dialog open with its settings, ready
    // for another start.
    if (!RunReadOnly([&] { return WriteMatchingFiles(*MainStore(), this, p, output) == 1; })) return;
    if (MessageBoxById(this, "", 30116, mb::YesNo | mb::IconQuestion) == mb::IdYes)
        OpenFolderInExplorer(this, output + "/");
    // EndModal may be called only while the dialog is shown modally.
    if (IsModal()) EndModal(wxID_OK);
}

} // namespace dv
