/*
 * Lets the user build an ordered list of files and joins them, either one after another or side by
 * side. The shared base dialog builds the list, its buttons and the drop target, and hands picked
 * or dropped paths to the add operation its derived dialog supplied. The list control is the only
 * store of the inputs: a start reads the paths back from the rows, so row order is join order.
 * InitShori has to insert the columns before a row is added. Each start then needs two rows, a
 * free or agreed output name and a final Yes before the join runs.
 */
#include "tools/FileUnionDlg.h"

#include <wx/artprov.h>
#include <wx/bmpbuttn.h>
#include <wx/button.h>
#include <wx/listctrl.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include <algorithm>
#include <ctime>

#include "common/AppState.h"
#include "common/FileDialogs.h"
#include "common/Message.h"
#include "common/Numbers.h"
#include "common/Paths.h"
#include "platform/FileStatus.h"
#include "platform/Profile.h"
#include "platform/TempFiles.h"
#include "platform/WxText.h"
#include "tools/FileJoin.h"
#include "tools/ToolDlgWx.h"
#include "view/ListCtrl.h"
#include "view/ListRowMoves.h"

namespace dv {

namespace {

// Reads a count back from its displayed form by keeping the digits and skipping everything else,
// so "1,234" gives 1234. A blank cell gives 0, which is how a file that could not be counted
// enters the totals.
int64_t CellNumber(const wxListCtrl* list, long row, int column) {
    int64_t n = 0;
    for (char c : Utf8FromWx(list->GetItemText(row, column)))
        if (c >= '0' && c <= '9') n = n * 10 + (c - '0');
    return n;
}

// The output beside the first file; when every candidate name is taken, the last one
// is replaced only when the user agrees. Empty when the start goes no further.
std::string ChooseOutput(wxWindow* self, const std::string& first, bool ext, bool& replace) {
    std::string folder, base, extension;
    SplitPathParts(first, folder, base, extension);
    // Without a folder there is no place to put the output beside the first file, so the start
    // ends here with a message. Callers test only for an empty result, whichever way the start was
    // refused.
    if (folder.empty()) {
        MessageBoxById(self, first + "\n", 30711, mb::Ok | mb::IconError);
        return {};
    }
    bool taken = false;
    const std::string output = ext ? UnionExtOutputPath(first, taken) : UnionOutputPath(first, taken);
    // Set before the question is asked. After a No the flag stays true, but the empty path
    // returned stops the caller before it uses it.
    replace = taken;
    if (taken && MessageBoxById(self, output + "\n", 30009, mb::YesNo | mb::IconQuestion) != mb::IdYes)
        return {};
    return output;
}

} // namespace

// The add operation is only stored here. The derived part of the dialog does not exist yet while
// this constructor runs, so it must not be called before an event handler does so.
CUnionListDlg::CUnionListDlg(wxWindow* parent, const wxString& caption, Options options, AddOperation add)
    : CShoriDlgFrame(parent, caption, std::move(options)), add_(std::move(add)) {
    wxBoxSizer* body = Body();
    auto* top = new wxBoxSizer(wxHORIZONTAL);
    top->Add(new wxStaticText(this, wxID_ANY, W("1 対象ファイル：")), 1, wxALIGN_CENTER_VERTICAL);
    auto* set = new wxButton(this, 1019, W("ファイルセット(&F)"));
    set->SetBitmap(wxArtProvider::GetBitmapBundle(wxART_FILE_OPEN, wxART_BUTTON));
    set->SetToolTip(W("対象ファイルを選択して下のリストにセットします。※ "
                      "下のリストへドラッグ＆ドロップしてもセットできます"));
    top->Add(set, 0, wxRIGHT, 8);
    struct ListButton {
        int Id;
        const char* Art;
        const char* Tip;
    };
    // These ids must match the ones bound further down; a button whose id is not bound there does
    // nothing.
    const ListButton buttons[] = {
        {1017, wxART_GO_UP, "現在選択されている行を上の行と交換します"},
        {1018, wxART_GO_DOWN, "現在選択されている行を下の行と交換します"},
        {1020, wxART_DELETE, "現在選択されている行をリストから削除します (WClick)"},
    };
    for (const auto& b : buttons) {
        auto* button = new wxBitmapButton(this, b.Id, wxArtProvider::GetBitmapBundle(b.Art, wxART_BUTTON));
        button->SetToolTip(W(b.Tip));
        top->Add(button, 0, wxLEFT, 2);
    }
    body->Add(top, 0, wxEXPAND | wxBOTTOM, 4);
    UnionFileList = new wxListCtrl(this, 1069, wxDefaultPosition, wxSize(640, 220),
                                   wxLC_REPORT | wxLC_SINGLE_SEL | wxLC_HRULES | wxLC_VRULES);
    body->Add(UnionFileList, 1, wxEXPAND);

    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { OnSetFiles(); }, 1019);
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { OnMoveRowUp(); }, 1017);
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { OnMoveRowDown(); }, 1018);
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { OnDeleteRow(); }, 1020);
    // Activation comes from Enter as well as from a double click, so both delete the row.
    UnionFileList->Bind(wxEVT_LIST_ITEM_ACTIVATED,
                        [this](wxListEvent& e) { OnListDoubleClick(e.GetIndex()); });
    // The list takes ownership of the drop target and deletes it, so it must not be deleted here.
    UnionFileList->SetDropTarget(
        new PathDropTarget([this](const std::vector<std::string>& paths) { OnDropped(paths); }));
}

void CUnionListDlg::OnSetFiles() {
    std::string folder;
    std::vector<std::string> names;
    const int n = SelectFilesToOpen(folder, names, 0);
    if (n <= 0) return;
    std::vector<std::string> paths;
    // Bounded by the reported count and by the size of the vector, so a mismatch between the two
    // cannot index past the names.
    for (int i = 0; i < n && i < static_cast<int>(names.size()); ++i)
        paths.push_back(folder + PathSeparator() + names[static_cast<size_t>(i)]);
    add_(paths);
}

void CUnionListDlg::OnDropped(const std::vector<std::string>& dropped) {
    const std::vector<std::string> paths = TakeDroppedFiles(this, dropped);
    if (!paths.empty()) add_(paths);
}

void CUnionListDlg::OnMoveRowUp() {
    // The dv:: is needed: inside the class the plain name finds this member, which takes no
    // argument and hides the namespace function.
    dv::OnMoveRowUp(UnionFileList);
}

void CUnionListDlg::OnMoveRowDown() {
    dv::OnMoveRowDown(UnionFileList);
}

void CUnionListDlg::OnDeleteRow() {
    DeleteSelectedListItems(UnionFileList);
}

void CUnionListDlg::OnListDoubleClick(long row) {
    if (row < 0 || row >= UnionFileList->GetItemCount()) return;
    UnionFileList->DeleteItem(row);
    // Added rows are numbered from the item count, so the numbers must have no gaps. With rows 1,
    // 2, 3 and the second deleted, 1 and 3 would remain and the next file would be a second 3.
    RenumberListRows(UnionFileList);
}

// Reads the column named by pathColumn_, which must be the one the add operation fills through
// SetPathCell. Both joins take their inputs from here.
std::vector<std::string> CUnionListDlg::ListedPaths() const {
    std::vector<std::string> paths;
    for (long r = 0; r < UnionFileList->GetItemCount(); ++r)
        paths.push_back(PathCell(UnionFileList, r, pathColumn_));
    return paths;
}

// ---- One after another.

CFileUnion::CFileUnion(wxWindow* parent)
    : CUnionListDlg(parent, W("ファイル結合"), Options{.Section = "FileUnion"},
                    [this](const std::vector<std::string>& paths) { AddUnionFiles(paths); }) {
    auto* group = AddGroup("2 ファイル名などの付加");
    const char* labels[] = {"付けない (&1)", "ファイル名を付ける (&2)", "フルパスを付ける (&3)"};
    const int ids[] = {1008, 1016, 1021};
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    // The position in the group is the AddName value: 0 nothing, 1 file name, 2 full path.
    // wxRB_GROUP on the first button alone makes the three exclude one another.
    for (int i = 0; i < 3; ++i) {
        radios_[i] = new wxRadioButton(group->GetStaticBox(), ids[i], W(labels[i]), wxDefaultPosition,
                                       wxDefaultSize, i == 0 ? wxRB_GROUP : 0);
        row->Add(radios_[i], 0, wxALL, 4);
    }
    group->Add(row);
}

bool CFileUnion::InitShori() {
    UnionFileList->InsertColumn(0, W("№"), wxLIST_FORMAT_CENTRE, 60);
    UnionFileList->InsertColumn(1, W("ファイル"), wxLIST_FORMAT_LEFT, 60);
    UnionFileList->InsertColumn(2, W("サイズ"), wxLIST_FORMAT_RIGHT, 60);
    UnionFileList->InsertColumn(3, W("更新日"), wxLIST_FORMAT_CENTRE, 60);
    FileJoinSettings saved;
    saved.Load(App().GetProfile());
    // The stored value is used directly as an index, so it must be 0 to 2.
    radios_[saved.AddName]->SetValue(true);
    Layout();
    Fit();
    return true;
}

void CFileUnion::AddUnionFiles(const std::vector<std::string>& paths) {
    for (const auto& path : paths) {
        // The count is read before the insertion takes place, hence the + 1: the first file of an
        // empty list becomes number 1.
        const long row = UnionFileList->InsertItem(UnionFileList->GetItemCount(),
                                                   wxString::Format("%d", UnionFileList->GetItemCount() + 1));
        SetPathCell(UnionFileList, row, 1, path);
        const EntryStatus st = GetEntryStatus(GetShortPathIfLong(path));
        // A file whose status cannot be had keeps its row and path; only size and date stay blank.
        if (!st.Exists()) continue;
        // Whole kilobytes, rounded down but at least 1: 0 and 1,500 bytes both show 1KB, 2,048
        // bytes show 2KB.
        const uint64_t kb = std::max<uint64_t>(st.Size / 1024, 1);
        UnionFileList->SetItem(row, 2, WxFromUtf8(GroupedCount(static_cast<int64_t>(kb)) + "KB"));
        char when[32];
        std::tm tm{};
        localtime_r(&st.Modified, &tm);
        std::strftime(when, sizeof when, "%Y/%m/%d %H:%M", &tm);
        UnionFileList->SetItem(row, 3, when);
    }
    AutoSizeListColumns(UnionFileList);
}

void CFileUnion::OnStart() {
    wxWindow* self = this;
    FileJoinSettings chosen;
    chosen.AddName = AddName = radios_[2]->GetValue() ? 2 : radios_[1]->GetValue() ? 1 : 0;
    // Saved before the checks, so the choice is remembered even when the start is given up.
    chosen.Save(App().GetProfile());
    if (UnionFileList->GetItemCount() < 2) {
        MessageBoxById(self, "", 30710, mb::Ok | mb::IconInformation);
        return;
    }
    const std::vector<std::string> paths = ListedPaths();
    bool replace = false;
    OutputPath = ChooseOutput(self, paths[0], false, replace);
    if (OutputPath.empty()) return;
    if (MessageBoxById(self, "結合されたファイルは、\n" + OutputPath + "\nに保存されます\n\n", 30037,
                       mb::YesNo | mb::IconQuestion) != mb::IdYes)
        return;
    // The lambda refers to the local paths and replace flag, so it must have run by the time this
    // method returns.
    RunToolAndReport(
        this, [&] { return RunFileUnion(self, paths, AddName, OutputPath, replace); },
        FolderOfPath(OutputPath));
}

// ---- Side by side.

CFileUnionExt::CFileUnionExt(wxWindow* parent)
    : CUnionListDlg(parent, W("多列ファイル結合"), Options{},
                    [this](const std::vector<std::string>& paths) { AddUnionExtFiles(paths); }) {
    // Tells ListedPaths that the path is in the last column here; it must agree with the columns
    // of InitShori and with AddUnionExtFiles.
    pathColumn_ = 3;
}

bool CFileUnionExt::InitShori() {
    UnionFileList->InsertColumn(0, W("№"), wxLIST_FORMAT_CENTRE, 60);
    UnionFileList->InsertColumn(1, W("レコード件数"), wxLIST_FORMAT_RIGHT, 120);
    UnionFileList->InsertColumn(2, W("最大フィールド数"), wxLIST_FORMAT_RIGHT, 120);
    UnionFileList->InsertColumn(3, W("ファイル"), wxLIST_FORMAT_LEFT, 120);
    Layout();
    Fit();
    return true;
}

void CFileUnionExt::AddUnionExtFiles(const std::vector<std::string>& paths) {
    // Counting goes through the contents of the files, so the busy state covers the whole batch.
    BusyScope busy(App().GetUi());
    for (const auto& path : paths) {
        const long row = UnionFileList->InsertItem(UnionFileList->GetItemCount(),
                                                   wxString::Format("%d", UnionFileList->GetItemCount() + 1));
        int64_t lines = 0;
        int most = 0;
        // When counting fails both cells stay blank, but the path is still set below, so the file
        // remains an input with 0 records and 0 fields.
        if (CountLinesAndMaxFields(path, lines, most, ',')) {
            UnionFileList->SetItem(row, 1, WxFromUtf8(GroupedCount(lines)));
            UnionFileList->SetItem(row, 2, WxFromUtf8(GroupedCount(most)));
        }
        SetPathCell(UnionFileList, row, 3, path);
    }
    AutoSizeListColumns(UnionFileList);
}

// Takes the counts from the list instead of reading the files again, so the figures are those
// found when the files were added.
void CFileUnionExt::OnStart() {
    wxWindow* self = this;
    if (UnionFileList->GetItemCount() < 2) {
        MessageBoxById(self, "", 30710, mb::Ok | mb::IconInformation);
        return;
    }
    const std::vector<std::string> paths = ListedPaths();
    bool replace = false;
    OutputPath = ChooseOutput(self, paths[0], true, replace);
    if (OutputPath.empty()) return;
    std::vector<UnionExtInput> inputs;
    // The members outlive a start, so without the reset a second one would add its fields to the
    // first one's total.
    UnionRecordCount = UnionFieldTotal = 0;
    for (long r = 0; r < UnionFileList->GetItemCount(); ++r) {
        // Side by side, the longest file sets the number of records while the fields add up: 100
        // records of 3 fields beside 80 records of 5 give 100 records of 8 fields.
        UnionRecordCount = std::max(UnionRecordCount, CellNumber(UnionFileList, r, 1));
        const int64_t fields = CellNumber(UnionFileList, r, 2);
        UnionFieldTotal += fields;
        // Row r and paths[r] belong together because ListedPaths went through the same rows in the
        // same order.
        inputs.push_back({paths[static_cast<size_t>(r)], static_cast<int>(fields)});
    }
    const std::string question = "結合されたファイルは、\nレコード件数 : " + GroupedCount(UnionRecordCount) +
                                 "\nフィールド数 : " + GroupedCount(UnionFieldTotal) + "\nとなり、\n" +
                                 OutputPath + "\nに保存されます\n\n";
    if (MessageBoxById(self, question, 30037, mb::YesNo | mb::IconQuestion) != mb::IdYes) return;
    RunToolAndReport(
        this, [&] { return RunFileUnionExt(self, inputs, UnionRecordCount, OutputPath, replace); },
        FolderOfPath(OutputPath));
}

} // namespace dv
