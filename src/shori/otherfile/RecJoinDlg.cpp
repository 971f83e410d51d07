/*
 * Lets the user build an ordered list of files, measures each one as it is added, and starts the
 * record join with them. Files arrive from the file dialog, by drag and drop or from the last
 * run's settings, and all three ways end in AddJoinFiles, which has ScanFileStatistics check and
 * measure them. The list control itself is the store: OnStart reads paths and figures back out of
 * its cells, in row order, and that order is the join order. Nothing is measured again at the
 * start, so the figures are those from when the file was listed.
 */
#include "shori/otherfile/RecJoinDlg.h"

#include <algorithm>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/filename.h>
#include <wx/listctrl.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>

#include "common/AppState.h"
#include "common/FileDialogs.h"
#include "common/Message.h"
#include "common/Numbers.h"
#include "document/WorkStore.h"
#include "platform/PathNames.h"
#include "platform/Profile.h"
#include "platform/TempFiles.h"
#include "platform/WxText.h"
#include "shori/otherfile/OtherFile.h"
#include "view/ListCtrl.h"
#include "view/ListRowMoves.h"
#include "view/MainStore.h"

namespace dv {

namespace {

// The order must match the titles in the constructor, and ColRecords to ColMost must stay adjacent
// and in the order of the values AddJoinFiles writes.
enum Column { ColOrder, ColName, ColRecords, ColShortest, ColLongest, ColFewest, ColMost, ColPath };

// The cells hold grouped numbers, and atoi stops at the first comma: without the erase "1,234"
// would read as 1.
int Cell(const wxListCtrl* list, long row, int column) {
    std::string s = Utf8FromWx(list->GetItemText(row, column));
    std::erase(s, ',');
    return std::atoi(s.c_str());
}

} // namespace

// Builds the controls only; their values come from InitShori. The numeric ids matter, since the
// row buttons and the file button are bound by them.
CRecJoin::CRecJoin(wxWindow* parent)
    : CShoriDlgFrame(parent, W("他ファイルのレコード連結"), Options{.Section = RecJoinParams::Section}) {
    wxBoxSizer* body = Body();
    auto* fileBox = new wxStaticBoxSizer(wxVERTICAL, this, W("1 連結する他ファイル max:20"));
    wxWindow* fb = fileBox->GetStaticBox();
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    auto* add = new wxButton(fb, 1019, W("ファイルセット(&F)"));
    add->SetToolTip(W("対象ファイルを選択して下のリストにセットします"));
    auto* up = new wxButton(fb, 1037, W("↑"), wxDefaultPosition, wxDefaultSize, wxBU_EXACTFIT);
    up->SetToolTip(W("現在選択されている行を上の行と交換します"));
    auto* down = new wxButton(fb, 1040, W("↓"), wxDefaultPosition, wxDefaultSize, wxBU_EXACTFIT);
    down->SetToolTip(W("現在選択されている行を下の行と交換します"));
    auto* del = new wxButton(fb, 1020, W("削除"), wxDefaultPosition, wxDefaultSize, wxBU_EXACTFIT);
    del->SetToolTip(W("現在選択されている行をリストから削除します (WClick)"));
    for (wxButton* b : {add, up, down, del}) buttons->Add(b, 0, wxRIGHT, 4);
    fileBox->Add(buttons, 0, wxALL, 4);
    list_ = new wxListCtrl(fb, 1069, wxDefaultPosition, wxSize(760, 220),
                           wxLC_REPORT | wxLC_SINGLE_SEL | wxLC_HRULES | wxLC_VRULES);
    const char* titles[8] = {"連結順",         "ファイル名",       "レコード数",       "最短レコード長",
                             "最長レコード長", "最少フィールド数", "最多フィールド数", "フルパス"};
    for (int c = 0; c < 8; ++c)
        list_->InsertColumn(c, W(titles[c]),
                            c == ColOrder  ? wxLIST_FORMAT_CENTRE
                            : c == ColName ? wxLIST_FORMAT_LEFT
                                           : wxLIST_FORMAT_RIGHT,
                            c == ColOrder  ? 80
                            : c == ColPath ? 0
                                           : 130);
    AutoSizeListColumns(list_); // the headers readable before any file is listed
    // Sizing the columns also widens the hidden path column, so it is set back to 0 after each
    // call.
    list_->SetColumnWidth(ColPath, 0);
    // The window takes ownership of the drop target, so it is not deleted here.
    list_->SetDropTarget(new PathDropTarget([this](const std::vector<std::string>& p) { OnDropped(p); }));
    fileBox->Add(list_, 1, wxEXPAND | wxALL, 4);
    body->Add(fileBox, 1, wxEXPAND | wxBOTTOM, 4);
    // Hands the up, down and delete buttons to the shared row handling by their ids; the path
    // column goes along as the row's identity.
    BindFileListRows(this, list_, 1037, 1040, 1020, ColPath);

    auto* posBox = new wxStaticBoxSizer(wxHORIZONTAL, this, W("2 連結位置"));
    wxWindow* pb = posBox->GetStaticBox();
    // wxRB_GROUP opens the group that after_ joins, so exactly one position can be chosen.
    before_ = new wxRadioButton(pb, 1003, W("前に連結(&H)"), wxDefaultPosition, wxDefaultSize, wxRB_GROUP);
    after_ = new wxRadioButton(pb, 1005, W("後に連結(&T)"));
    posBox->Add(before_, 0, wxALL | wxALIGN_CENTER_VERTICAL, 4);
    posBox->Add(new wxStaticText(pb, wxID_ANY, W("現在のファイルの各レコード")), 0,
                wxALL | wxALIGN_CENTER_VERTICAL, 4);
    posBox->Add(after_, 0, wxALL | wxALIGN_CENTER_VERTICAL, 4);
    body->Add(posBox, 0, wxEXPAND | wxBOTTOM, 4);

    auto* optBox = new wxStaticBoxSizer(wxVERTICAL, this, W("3 オプション"));
    noOverRec_ =
        new wxCheckBox(optBox->GetStaticBox(), 1024, W("現在のファイルのレコード数以上は連結しない(&X)"));
    mentField_ =
        new wxCheckBox(optBox->GetStaticBox(), 1050, W("各ファイルの最多フィールド数に合せて連結する(&M)"));
    optBox->Add(noOverRec_, 0, wxALL, 3);
    optBox->Add(mentField_, 0, wxALL, 3);
    body->Add(optBox, 0, wxEXPAND | wxBOTTOM, 4);

    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { OnSetFiles(); }, 1019);
}

void CRecJoin::OnSetFiles() {
    std::string folder;
    std::vector<std::string> names;
    // Joining with an empty name yields the folder with its separator, which AddJoinFiles needs
    // because it appends names directly.
    if (SelectFilesToOpen(folder, names, 0) > 0) AddJoinFiles(JoinPath(folder, ""), names);
}

bool CRecJoin::InitShori() {
    Profile& profile = App().GetProfile();
    RecJoinParams p;
    p.Load(profile);
    (p.JoinPos == 1 ? after_ : before_)->SetValue(true);
    noOverRec_->SetValue(p.NoOverRec != 0);
    mentField_->SetValue(p.MentField != 0);
    // The saved files go through the same check and measurement as new ones, so their figures are
    // current and a file that no longer passes is left out.
    for (const std::string& path : RecJoinParams::LoadPaths(profile)) {
        std::string folder, name;
        // Unused places in the saved paths are empty and have no folder and name to split.
        if (!SplitFolderAndName(path, folder, name)) continue;
        AddJoinFiles(folder, {name});
    }
    Layout();
    Fit();
    return true;
}

// Compares the full paths in the hidden column, so files with the same name in different folders
// count as different.
bool CRecJoin::IsFileInJoinList(const std::string& path) const {
    for (long r = 0; r < list_->GetItemCount(); ++r)
        if (SamePathText(PathFromWx(list_->GetItemText(r, ColPath)), path)) return true;
    return false;
}

// Takes the names in order until the list is full or the user stops. Rows added before a stop
// remain. A file that fails its check is skipped and the next one is tried.
void CRecJoin::AddJoinFiles(const std::string& folder, const std::vector<std::string>& names) {
    int added = 0;
    for (const std::string& name : names) {
        // Catches a list that was full before this name; the test at the loop's end catches the
        // one that has just filled up, and its break keeps the message from appearing twice in one
        // call.
        if (list_->GetItemCount() >= MaxJoinFiles) {
            MessageBoxById(this, "", 30459, mb::Ok | mb::IconInformation);
            break;
        }
        const std::string path = folder + name;
        if (IsFileInJoinList(path)) {
            // Yes skips the duplicate and goes on with the next name; any other answer drops the
            // remaining names as well.
            if (MessageBoxById(this, path + "\n", 30460, mb::YesNo | mb::IconQuestion) != mb::IdYes) break;
            continue;
        }
        JoinFileStats st;
        if (!MainStore() || !ScanFileStatistics(*MainStore(), this, path, DataDelimiter(), st)) continue;
        const long row =
            list_->InsertItem(list_->GetItemCount(), wxString::Format("%d", list_->GetItemCount() + 1));
        list_->SetItem(row, ColName, WxFromUtf8(name));
        const int values[5] = {st.Records, st.Shortest, st.Longest, st.Fewest, st.Most};
        for (int c = 0; c < 5; ++c)
            list_->SetItem(row, ColRecords + c, WxFromUtf8(FormatGroupedNumber(values[c])));
        // The hidden column holds the path's bytes; the name column shows it readably.
        list_->SetItem(row, ColPath, WxFromPath(path));
        ++added;
        if (list_->GetItemCount() >= MaxJoinFiles) {
            MessageBoxById(this, "", 30459, mb::Ok | mb::IconInformation);
            break;
        }
    }
    // Column widths are fitted once after the loop, and only if a row was added.
    if (added > 0) {
        AutoSizeListColumns(list_);
        list_->SetColumnWidth(ColPath, 0);
    }
}

void CRecJoin::OnDropped(const std::vector<std::string>& paths) {
    // At most the first 20 items; each taken whole, in its own folder.
    for (size_t i = 0; i < paths.size() && i < static_cast<size_t>(MaxJoinFiles); ++i) {
        std::string folder, name;
        // A path that cannot be split ends the whole drop, while a folder is merely passed over;
        // it still uses up one of the 20 items.
        if (!SplitFolderAndName(paths[i], folder, name)) break;
        if (GetPathStatus(paths[i]).IsDirectory) continue;
        AddJoinFiles(folder, {name});
    }
}

// Collects the settings and files, tests the limits, asks for confirmation, and only then runs.
// Returning early at any step leaves the data as they were.
void CRecJoin::OnStart() {
    if (list_->GetItemCount() == 0) return;
    Profile& profile = App().GetProfile();
    RecJoinParams p;
    p.JoinPos = after_->GetValue() ? 1 : 0;
    p.NoOverRec = noOverRec_->GetValue() ? 1 : 0;
    p.MentField = mentField_->GetValue() ? 1 : 0;
    JoinPos = p.JoinPos;
    NoOverRec = p.NoOverRec;
    MentField = p.MentField;
    // Options are saved before the limits and the question, so they are kept even if the run is
    // called off; the paths are saved only after Yes.
    p.SaveOptions(profile);

    WorkStore& store = *MainStore();
    std::vector<JoinFile> files;
    for (long r = 0; r < list_->GetItemCount(); ++r) {
        const std::string path = PathFromWx(list_->GetItemText(r, ColPath));
        // A file deleted since it was listed is left out without a message.
        if (!GetPathStatus(path).IsRegular) continue;
        files.push_back(
            {path, Cell(list_, r, ColRecords), Cell(list_, r, ColLongest), Cell(list_, r, ColMost)});
        // Tested after each added file with all files so far, so the start stops at the first one
        // that exceeds a limit.
        if (!CheckJoinLimits(this, store.MeasuredLongestLine, store.FieldCount, files)) return;
    }
    if (files.empty()) return;
    const std::string count = std::to_string(files.size());
    if (MessageBoxById(this, count + "個のファイルのレコードを連結します\n", 30363,
                       mb::YesNo | mb::IconQuestion) != mb::IdYes)
        return;
    std::vector<std::string> paths;
    for (const JoinFile& f : files) paths.push_back(f.Path);
    RecJoinParams::SavePaths(profile, paths);
    RunOptions options;
    options.Recalc = true;
    // The worker refers to store, p and files by reference, so these locals must outlive it.
    RunShori(
        [&] {
            return RunRecordJoin(store, this, p, files) == 1 ? WorkerOutcome::Done : WorkerOutcome::Failed;
        },
        options);
}

} // namespace dv
