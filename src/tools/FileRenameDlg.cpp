/*
 * Lets the user collect files, try rename rules on a list of provisional names and finally apply
 * the names to the disk. The button handlers follow one path: BeginRule reads the selection and
 * the scope, the handler checks and saves its settings, a rule from FileRename.h changes Names,
 * and EndRule redraws. The list control is virtual and reads its texts straight from Names, so
 * ShowRows has to follow every change. File sizes and dates sit in a second array of the control,
 * matched to the rows by index alone, and whatever adds, removes or reorders rows must do the same
 * there. Selection flows both ways: TakeSelection copies it from the control to the rows, ShowRows
 * from the rows to the control.
 */
#include "tools/FileRenameDlg.h"

#include <wx/artprov.h>
#include <wx/bmpbuttn.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/dnd.h>
#include <wx/listctrl.h>
#include <wx/radiobut.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <algorithm>
#include <array>
#include <ctime>

#include "common/AppState.h"
#include "common/FileDialogs.h"
#include "common/Message.h"
#include "common/Paths.h"
#include "common/StringTable.h"
#include "platform/Cp932.h"
#include "platform/FileStatus.h"
#include "platform/Profile.h"
#include "platform/TempFiles.h"
#include "platform/WxText.h"
#include "tools/ToolDlgWx.h"
#include "view/ListCtrl.h"

namespace dv {

namespace {

const char* const RenameSection = "FileRename";

// Local time with zero-padded fields, year first, so that comparing two stamps as text, as
// SortByColumn does, also puts them in order of time.
std::string Stamp(std::time_t t) {
    char text[32];
    std::tm tm{};
    localtime_r(&t, &tm);
    std::strftime(text, sizeof text, "%Y/%m/%d %H:%M", &tm);
    return text;
}

// The rename list as the list control shows it: columns 0 … 6 of the rows, the
// provisional name's column painted as the key column of the preview lists.
class RenameListCtrl : public CPreviewListCtrl {
public:
    // Only a reference to the list is kept, so the dialog's Names must outlive the control and may
    // be given new contents but not be replaced by another object.
    RenameListCtrl(wxWindow* parent, const RenameList& names)
        : CPreviewListCtrl(parent, 1069, wxDefaultPosition, wxSize(720, 170)), names_(names) {
        SetKeyColumn(3);
    }
    // Entry i belongs to Names.Rows[i]. Nothing but the index links them, so each erase, swap or
    // sort of the rows is repeated here.
    std::vector<std::array<std::string, 3>> Info; // size, modified, created per row

protected:
    // Called by the control for the cells it shows, with a row number below the last SetItemCount.
    // After rows are removed, ShowRows must therefore lower the count before anything is painted.
    wxString OnGetItemText(long item, long column) const override {
        const RenameRow& row = names_.Rows[static_cast<size_t>(item)];
        switch (column) {
        case 0:
            return wxString::Format("%ld", item + 1);
        case 1:
            return WxFromUtf8(row.Original);
        case 2:
            return WxFromUtf8(row.Provisional);
        case 3:
            return WxFromUtf8(row.Folder);
        default:
            // Columns 4, 5 and 6 take entries 0, 1 and 2. The size test covers the moment in
            // AddFilesToRenameList when a row has been added but its details have not.
            return static_cast<size_t>(item) < Info.size()
                       ? WxFromUtf8(Info[static_cast<size_t>(item)][column - 4])
                       : wxString();
        }
    }

private:
    const RenameList& names_;
};

constexpr int kNameColumnWidth = 150;

// The cast holds because the constructor sets list_ to a RenameListCtrl; the derived type is
// needed to reach Info.
RenameListCtrl* Ctrl(wxListCtrl* list) {
    return static_cast<RenameListCtrl*>(list);
}

} // namespace

// Builds the controls from top to bottom and binds the events last, when the controls they use
// exist. Saved values are not read here but in InitShori. The numbers given to the controls are
// the ids by which the handlers below are bound, so each must stay unique in the dialog.
CFileRename::CFileRename(wxWindow* parent)
    : CShoriDlgFrame(parent, W("ファイル名一括変更"),
                     Options{.Section = RenameSection, .StartLabel = W("実際のファイルへ適用(&S)")}) {
    wxBoxSizer* body = Body();
    auto* top = new wxBoxSizer(wxHORIZONTAL);
    top->Add(new wxStaticText(this, wxID_ANY, W("1 対象ファイル")), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 8);
    auto* set = new wxButton(this, 1019, W("ファイルセット(&F)"));
    set->SetBitmap(wxArtProvider::GetBitmapBundle(wxART_FOLDER_OPEN, wxART_BUTTON));
    set->SetToolTip(W("対象ファイルを選択して下のリストにセットします"));
    top->Add(set, 0, wxRIGHT, 8);
    struct Tool {
        int Id;
        const char* Art;
        const char* Tip;
    };
    const Tool tools[] = {
        {1017, wxART_REDO, "リストの暫定ファイル名を元のファイル名へ戻します"},
        {1037, wxART_GO_UP, "現在選択されている行を上の行と交換します"},
        {1040, wxART_GO_DOWN, "現在選択されている行を下の行と交換します"},
        {1020, wxART_DELETE, "現在選択されている行をリストから削除します (WClick)"},
        {1018, wxART_UNDO, "【UNDO】リストの暫定ファイル名を１つ前のファイル名へ戻します"},
        {1021, wxART_REDO, ""},
    };
    for (const Tool& t : tools) {
        auto* b = new wxBitmapButton(this, t.Id, wxArtProvider::GetBitmapBundle(t.Art, wxART_BUTTON));
        if (*t.Tip) b->SetToolTip(W(t.Tip));
        top->Add(b, 0, wxLEFT, 2);
    }
    // The buttons come out of the loop above without a pointer, so they are looked up by id, which
    // works only once they have been created.
    undo_ = static_cast<wxButton*>(FindWindow(1018));
    redo_ = static_cast<wxButton*>(FindWindow(1021));
    // Until a rule has run, the undo and redo names of the rows are empty, and using them would
    // blank the list.
    undo_->Disable();
    redo_->Disable();
    body->Add(top, 0, wxBOTTOM, 4);
    list_ = new RenameListCtrl(this, Names);
    // The order must match the cases of OnGetItemText, which in turn fixes the column numbers used
    // by SortByColumn and ShowRows.
    const char* titles[] = {"№", "元のファイル名", "暫定ファイル名", "パス", "サイズ", "更新日", "作成日"};
    for (int c = 0; c < 7; ++c)
        list_->InsertColumn(c, W(titles[c]),
                            c == 0 || c >= 5 ? wxLIST_FORMAT_CENTRE
                            : c == 4         ? wxLIST_FORMAT_RIGHT
                                             : wxLIST_FORMAT_LEFT,
                            c == 1 || c == 2 ? kNameColumnWidth : 60);
    body->Add(list_, 1, wxEXPAND | wxBOTTOM, 6);

    body->Add(new wxStaticText(this, wxID_ANY, W("2 名前の変更方法")));
    auto* grid = new wxFlexGridSizer(2, 4, 8);
    grid->AddGrowableCol(0);
    // Puts one rule into the two-column grid: title and controls on the left, its button on the
    // right. The button is created after the controls passed in, so the Tab key reaches it after
    // them.
    auto addRule = [&](const char* title, wxSizer* controls, int buttonId, const char* caption,
                       const char* tip) {
        auto* box = new wxBoxSizer(wxVERTICAL);
        box->Add(new wxStaticText(this, wxID_ANY, W(title)));
        box->Add(controls, 0, wxLEFT, 12);
        grid->Add(box, 1, wxEXPAND | wxTOP, 4);
        auto* b = new wxButton(this, buttonId, W(caption));
        b->SetToolTip(W(tip));
        grid->Add(b, 0, wxALIGN_CENTER_VERTICAL);
    };
    auto text = [&](wxSizer* s, const char* label) {
        s->Add(new wxStaticText(this, wxID_ANY, W(label)), 0, wxALIGN_CENTER_VERTICAL | wxLEFT | wxRIGHT, 4);
    };
    auto edit = [&](wxSizer* s, int id) {
        auto* e = new wxTextCtrl(this, id, "", wxDefaultPosition, wxSize(120, -1));
        s->Add(e, 0);
        return e;
    };
    // A button with wxRB_GROUP opens a new group and those created after it join, so the first of
    // each rule must pass true, or it would join the previous rule's group.
    auto radio = [&](wxSizer* s, int id, const char* label, bool first) {
        auto* r =
            new wxRadioButton(this, id, W(label), wxDefaultPosition, wxDefaultSize, first ? wxRB_GROUP : 0);
        s->Add(r, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 4);
        return r;
    };

    auto* r1 = new wxBoxSizer(wxHORIZONTAL);
    text(r1, "文字列");
    before_ = edit(r1, 1027);
    text(r1, "+ 一連番号 + 文字列");
    after_ = edit(r1, 1028);
    text(r1, "(一連番号の桁数)");
    digits_ = MakeSpin(this, 1054, 1, 100, 1);
    r1->Add(digits_);
    text(r1, "桁 (1-100)");
    addRule("(1) 文字列と一連番号にする", r1, 1024, "暫定ファイル名に適用(&1)",
            "(1)の処理を暫定ファイル名に適用します");

    auto* r2 = new wxBoxSizer(wxHORIZONTAL);
    text(r2, "追加する文字列");
    add_ = edit(r2, 1007);
    text(r2, "追加位置");
    // The place in the array is AddType less one, so the order here decides what is saved and
    // applied.
    addTypes_[0] = radio(r2, 1009, "先頭", true);
    addTypes_[1] = radio(r2, 1022, "末尾", false);
    addTypes_[2] = radio(r2, 1023, "", false);
    addPos_ = MakeSpin(this, 1047, 1, 100, 1);
    r2->Add(addPos_);
    text(r2, "文字目の後(1-100)");
    addRule("(2) 文字列を追加する", r2, 1033, "暫定ファイル名に適用(&2)",
            "(2)の処理を暫定ファイル名に適用します");

    auto* r3 = new wxBoxSizer(wxVERTICAL);
    auto* r3a = new wxBoxSizer(wxHORIZONTAL);
    text(r3a, "(置換前)");
    from_ = edit(r3a, 1001);
    text(r3a, "→ (置換後)");
    to_ = edit(r3a, 1010);
    r3->Add(r3a);
    // The range of the replacement over two lines, so that the dialog fits a small screen.
    auto* r3b = new wxBoxSizer(wxHORIZONTAL);
    text(r3b, "範囲指定置換");
    // The place in this array is the value of RepPos itself, and the same holds for delPos_ and
    // DelPos below.
    repPos_[0] = radio(r3b, 1012, "全範囲置換", true);
    text(r3b, "(調査開始)");
    repPos_[1] = radio(r3b, 1014, "先頭から", false);
    repPos_[2] = radio(r3b, 1015, "末尾から", false);
    repPos_[3] = radio(r3b, 1031, "", false);
    repStart_ = MakeSpin(this, 1053, 1, 100, 1);
    r3b->Add(repStart_);
    text(r3b, "文字目から (1-100)");
    r3->Add(r3b, 0, wxTOP, 2);
    auto* r3c = new wxBoxSizer(wxHORIZONTAL);
    text(r3c, "(置換範囲)");
    repRange_ = MakeSpin(this, 1057, 1, 100, 1);
    r3c->Add(repRange_);
    text(r3c, "文字の範囲(1-100)");
    r3->Add(r3c, 0, wxTOP | wxLEFT, 2);
    addRule("(3) 文字置換をする", r3, 1035, "暫定ファイル名に適用(&3)",
            "(3)の処理を暫定ファイル名に適用します");

    auto* r4 = new wxBoxSizer(wxVERTICAL);
    auto* r4a = new wxBoxSizer(wxHORIZONTAL);
    delPos_[0] = radio(r4a, 1013, "文字列指定削除", true);
    del_ = edit(r4a, 1008);
    r4->Add(r4a);
    auto* r4b = new wxBoxSizer(wxHORIZONTAL);
    text(r4b, "位置・長さ指定削除 (削除位置)");
    delPos_[1] = radio(r4b, 1025, "先頭から", false);
    delPos_[2] = radio(r4b, 1044, "末尾から", false);
    delPos_[3] = radio(r4b, 1045, "", false);
    delStart_ = MakeSpin(this, 1055, 1, 100, 1);
    r4b->Add(delStart_);
    text(r4b, "文字目から (1-100)");
    r4->Add(r4b, 0, wxTOP, 2);
    auto* r4c = new wxBoxSizer(wxHORIZONTAL);
    text(r4c, "(削除する長さ)");
    delRange_ = MakeSpin(this, 1058, 1, 100, 1);
    r4c->Add(delRange_);
    text(r4c, "文字(1-100)");
    r4->Add(r4c, 0, wxTOP, 2);
    addRule("(4) 文字列を削除する", r4, 1034, "暫定ファイル名に適用(&4)",
            "(4)の処理を暫定ファイル名に適用します");
    body->Add(grid, 0, wxEXPAND | wxLEFT, 8);

    body->Add(new wxStaticText(this, wxID_ANY, W("3 その他")), 0, wxTOP, 6);
    auto* other = new wxBoxSizer(wxHORIZONTAL);
    auto* upper = new wxButton(this, 1036, W(" 大文字にする(&U)"));
    upper->SetToolTip(W("暫定ファイル名の小文字を大文字にします"));
    auto* lower = new wxButton(this, 1041, W(" 小文字にする(&L)"));
    lower->SetToolTip(W("暫定ファイル名の大文字を小文字にします"));
    other->Add(upper, 0, wxRIGHT, 4);
    other->Add(lower, 0, wxRIGHT, 12);
    selOnly_ = new wxCheckBox(this, 1030, W("選択行のファイルのみ処理対象にする(&H)"));
    extToo_ = new wxCheckBox(this, 1026, W("拡張子も処理対象にする(&E)"));
    other->Add(selOnly_, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 12);
    other->Add(extToo_, 0, wxALIGN_CENTER_VERTICAL);
    body->Add(other, 0, wxLEFT | wxTOP | wxBOTTOM, 8);

    // Binds on the dialog, which button events reach by propagating up from the child. The
    // function object is copied into the handler and so outlives the constructor.
    const auto on = [this](int id, std::function<void()> f) {
        Bind(
            wxEVT_BUTTON, [f](wxCommandEvent&) { f(); }, id);
    };
    on(1019, [this] {
        std::string folder;
        std::vector<std::string> names;
        const int n = SelectFilesToOpen(folder, names, 0);
        if (n > 0) AddFilesToRenameList(folder, names);
    });
    on(1017, [this] {
        Names.RestoreOriginalNames();
        ShowRows();
    });
    on(1037, [this] { MoveRow(-1); });
    on(1040, [this] { MoveRow(1); });
    on(1020, [this] {
        // The rows learn of the current selection only through this call; without it the loop
        // would go by old flags.
        TakeSelection();
        auto& info = Ctrl(list_)->Info;
        // Runs from the end so that an erase does not shift the rows still to be looked at: with
        // rows 1 and 3 selected, 3 goes first and 1 keeps its index. The test comes before the
        // decrement, which lets the unsigned counter stop after row 0.
        for (size_t r = Names.Rows.size(); r-- > 0;) {
            if (!Names.Rows[r].Selected) continue;
            Names.Rows.erase(Names.Rows.begin() + static_cast<long>(r));
            info.erase(info.begin() + static_cast<long>(r));
        }
        ShowRows();
    });
    on(1018, [this] { OnUndoNames(); });
    on(1021, [this] { OnRedoNames(); });
    on(1024, [this] { OnApplySerialRule(); });
    on(1033, [this] { OnApplyAddRule(); });
    on(1035, [this] { OnApplyReplaceRule(); });
    on(1034, [this] { OnApplyDeleteRule(); });
    on(1036, [this] { ChangeNameCase(true); });
    on(1041, [this] { ChangeNameCase(false); });
    selOnly_->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) {
        // A fresh settings object holds defaults in all its other fields. That does no harm,
        // because only the group of this box is saved.
        FileRenameSettings s;
        s.SelOnly = selOnly_->GetValue() ? 1 : 0;
        s.SaveGroup(App().GetProfile(), FileRenameSettings::SelOnlyBox);
    });
    extToo_->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) {
        FileRenameSettings s;
        s.ExtToo = extToo_->GetValue() ? 1 : 0;
        s.SaveGroup(App().GetProfile(), FileRenameSettings::ExtTooBox);
    });
    const std::pair<wxSpinCtrl*, wxRadioButton*> spins[] = {
        {addPos_, addTypes_[2]}, {repStart_, repPos_[3]}, {delStart_, delPos_[3]}};
    // Changing a number also picks the radio button that uses it, so that the number typed takes
    // effect without a second click.
    for (const auto& [spin, r] : spins) spin->Bind(wxEVT_SPINCTRL, [r](wxSpinEvent&) { r->SetValue(true); });
    // Activating a row, by double click or the Enter key, takes it off the list; the file itself
    // is not touched.
    list_->Bind(wxEVT_LIST_ITEM_ACTIVATED, [this](wxListEvent& e) {
        const long row = e.GetIndex();
        if (row < 0 || row >= static_cast<long>(Names.Rows.size())) return;
        Names.Rows.erase(Names.Rows.begin() + row);
        Ctrl(list_)->Info.erase(Ctrl(list_)->Info.begin() + row);
        ShowRows();
    });
    list_->Bind(wxEVT_LIST_COL_CLICK, [this](wxListEvent& e) { SortByColumn(e.GetColumn()); });
    // The control takes ownership of the drop target. The limit of 1,000 applies to the dropped
    // items before folders are sorted out, so folders use up part of it, and all names are joined
    // to the folder of the first item.
    list_->SetDropTarget(new PathDropTarget([this](const std::vector<std::string>& dropped) {
        if (dropped.empty()) return;
        const size_t n = std::min<size_t>(dropped.size(), 1000);
        if (dropped.size() > 1000) MessageBoxById(this, "", 30112, mb::Ok | mb::IconInformation);
        const std::string folder = FolderOfPath(dropped[0]);
        std::vector<std::string> names;
        for (size_t i = 0; i < n; ++i)
            if (!GetEntryStatus(dropped[i]).IsFolder()) names.push_back(GetFileNameFromPath(dropped[i]));
        if (!names.empty()) AddFilesToRenameList(folder, names);
    }));
}

// Fills the controls from the profile. The radio arrays are indexed directly by the loaded values,
// so AddType must lie in 1 to 3 and RepPos and DelPos in 0 to 3, the ranges their entries in
// FileRenameSettings::Settings() give; widening a range there needs another button here.
bool CFileRename::InitShori() {
    FileRenameSettings s;
    s.Load(App().GetProfile());
    SetDataText(before_, s.MojiMae);
    SetDataText(after_, s.MojiAto);
    digits_->SetValue(s.NoKeta);
    SetDataText(add_, s.AddMoji);
    addTypes_[s.AddType - 1]->SetValue(true);
    addPos_->SetValue(s.AddPos);
    SetDataText(from_, s.MojiA);
    SetDataText(to_, s.MojiB);
    repPos_[s.RepPos]->SetValue(true);
    repStart_->SetValue(s.RepStart);
    repRange_->SetValue(s.RepRange);
    SetDataText(del_, s.DelMoji);
    delPos_[s.DelPos]->SetValue(true);
    delStart_->SetValue(s.DelStart);
    delRange_->SetValue(s.DelRange);
    selOnly_->SetValue(s.SelOnly != 0);
    extToo_->SetValue(s.ExtToo != 0);
    Layout();
    Fit();
    return true;
}

// Adds the files not yet listed, with the details shown beside them. At a file already listed the
// user is asked whether to go on: yes skips that file, anything else ends the loop, and the files
// added up to then stay and are shown.
void CFileRename::AddFilesToRenameList(const std::string& folder, const std::vector<std::string>& names) {
    const size_t before = Names.Rows.size();
    for (const std::string& name : names) {
        const std::string path = folder + PathSeparator() + name;
        if (Names.IsFileInRenameList(path)) {
            if (MessageBoxById(this, path + "\n", 30460, mb::YesNo | mb::IconQuestion) != mb::IdYes) break;
            continue;
        }
        // The test above has ruled out a duplicate, so this adds a row each time and the entry
        // pushed to Info below keeps the same index.
        Names.AddFile(folder, name);
        const EntryStatus st = GetEntryStatus(GetShortPathIfLong(path));
        std::array<std::string, 3> info;
        if (st.Exists()) {
            // Whole kilobytes, rounded down but at least 1: 500 bytes show as 1KB and 2,600 bytes
            // as 2KB.
            info[0] = GroupedCount(static_cast<int64_t>(std::max<uint64_t>(st.Size / 1024, 1))) + "KB";
            info[1] = Stamp(st.Modified);
            info[2] = Stamp(st.Created);
        }
        // Pushed even when the file was not found, with three empty texts, as a missing entry
        // would shift the details of the rows after it.
        Ctrl(list_)->Info.push_back(info);
    }
    if (Names.Rows.size() != before) ShowRows();
}

// Brings the control in line with Names after a change. The Selected flags overwrite the selection
// on screen, so a caller that wants to keep what the user has just selected calls TakeSelection
// before.
void CFileRename::ShowRows() {
    list_->SetItemCount(static_cast<long>(Names.Rows.size()));
    for (size_t r = 0; r < Names.Rows.size(); ++r)
        list_->SetItemState(static_cast<long>(r), Names.Rows[r].Selected ? wxLIST_STATE_SELECTED : 0,
                            wxLIST_STATE_SELECTED);
    // Each column as wide as its texts; the two name columns never narrower than they
    // opened, the folder column giving way to them.
    AutoSizeListColumns(list_);
    for (int c : {1, 2}) list_->SetColumnWidth(c, std::max(list_->GetColumnWidth(c), kNameColumnWidth));
    FitPathColumn(list_);
    // A rule changes texts but not the number of rows, so the repaint is asked for explicitly.
    list_->Refresh();
}

void CFileRename::TakeSelection() {
    for (size_t r = 0; r < Names.Rows.size(); ++r)
        Names.Rows[r].Selected = list_->GetItemState(static_cast<long>(r), wxLIST_STATE_SELECTED) != 0;
}

// Swaps the first selected row with its neighbour, above for step -1 and below for 1. Further
// selected rows do not move, and at either end of the list nothing happens.
void CFileRename::MoveRow(int step) {
    TakeSelection();
    auto& rows = Names.Rows;
    const auto first = std::find_if(rows.begin(), rows.end(), [](const RenameRow& r) { return r.Selected; });
    if (first == rows.end()) return;
    const long r = first - rows.begin(), to = r + step;
    if (to < 0 || to >= static_cast<long>(rows.size())) return;
    std::swap(rows[static_cast<size_t>(r)], rows[static_cast<size_t>(to)]);
    auto& info = Ctrl(list_)->Info;
    std::swap(info[static_cast<size_t>(r)], info[static_cast<size_t>(to)]);
    // The flags travelled with the swapped rows. Setting both leaves the moved row selected and
    // its neighbour not, even if the neighbour was selected before, so pressing the button again
    // moves the same row on.
    rows[static_cast<size_t>(r)].Selected = false;
    rows[static_cast<size_t>(to)].Selected = true;
    ShowRows();
    list_->EnsureVisible(to);
}

// Sorts by the text shown in the column, compared as CP932 bytes. Column 0 is left out because it
// shows the position, which belongs to no row. Every column keeps its own direction, turned round
// at each click.
void CFileRename::SortByColumn(int column) {
    if (column < 1 || column > 6) return;
    sortAscending_[column] = !sortAscending_[column];
    const bool ascending = sortAscending_[column];
    TakeSelection();
    std::vector<size_t> order(Names.Rows.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    const auto key = [&](size_t i) { return Utf8FromWx(list_->GetItemText(static_cast<long>(i), column)); };
    std::vector<std::string> keys(order.size());
    // All keys are read before anything moves, since the control takes its texts from Names. It
    // also saves converting texts again at each comparison.
    for (size_t i = 0; i < order.size(); ++i) keys[i] = Utf8ToCp932(key(i));
    // Rows with equal keys keep their present order, so sorting by date and then by path leaves
    // each folder's files in date order.
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return ascending ? keys[a] < keys[b] : keys[b] < keys[a]; });
    RenameList sorted;
    std::vector<std::array<std::string, 3>> info;
    // order holds old indexes, and both arrays are rebuilt from it in one pass so that they stay
    // matched. Whole rows are copied, which carries the undo and redo names and the selection
    // along.
    for (size_t i : order) {
        sorted.Rows.push_back(Names.Rows[i]);
        info.push_back(Ctrl(list_)->Info[i]);
    }
    Names = std::move(sorted);
    Ctrl(list_)->Info = std::move(info);
    ShowRows();
}

// Every rule handler starts here. On false it must stop: the list is empty or the user declined,
// and no name has been changed. On true the Selected flags are current and scope is filled in.
bool CFileRename::BeginRule(RenameScope& scope) {
    if (Names.Rows.empty()) {
        MessageBoxById(this, "", 30052, mb::Ok | mb::IconError);
        return false;
    }
    TakeSelection();
    scope.ExtToo = extToo_->GetValue();
    scope.SelOnly = selOnly_->GetValue();
    if (scope.SelOnly &&
        std::none_of(Names.Rows.begin(), Names.Rows.end(), [](const RenameRow& r) { return r.Selected; })) {
        if (MessageBoxById(this, "", 30905, mb::YesNo | mb::IconQuestion) != mb::IdYes) return false;
        // Agreeing means using all rows, so the box is cleared to match. Setting it from code
        // raises no checkbox event, so the saved setting stays as the user left it.
        selOnly_->SetValue(false);
        scope.SelOnly = false;
    }
    return true;
}

void CFileRename::EndRule() {
    undo_->Enable();
    ShowRows();
}

// Hands back the text in CP932, the form the rules work on, while the check takes UTF-8. An empty
// text passes without a check, so the texts around a serial number or the replacement may be left
// out.
bool CFileRename::Valid(wxTextCtrl* edit, std::string& text) {
    text = DataText(edit);
    return text.empty() || ValidateFileName(Cp932ToUtf8(text), this, edit->GetId());
}

// Each value is saved as soon as it passes, so a refused second text still leaves the first one
// saved. Names change only after all checks are through.
void CFileRename::OnApplySerialRule() {
    RenameScope scope;
    if (!BeginRule(scope)) return;
    Profile& p = App().GetProfile();
    FileRenameSettings s;
    if (!Valid(before_, s.MojiMae)) return;
    s.SaveGroup(p, FileRenameSettings::SerialBefore);
    if (!Valid(after_, s.MojiAto)) return;
    s.SaveGroup(p, FileRenameSettings::SerialAfter);
    // Reckoned from all rows, even if only the selected ones will be numbered.
    const int needed = SerialDigitsNeeded(Names.Rows.size());
    // With 120 rows and 2 digits the user is asked; yes sets the box to 3 and goes round again,
    // which reads, saves and applies the new value. Any other answer leaves the names alone,
    // though the 2 has been saved by then.
    for (;;) {
        s.NoKeta = SpinValue(digits_);
        s.SaveGroup(p, FileRenameSettings::SerialDigits);
        if (s.NoKeta >= needed) {
            ApplySerialRule(Names, scope, s.MojiMae, s.MojiAto, s.NoKeta);
            break;
        }
        const std::string prefix = "最低 : " + std::to_string(needed) + "桁\n";
        if (MessageBoxById(this, prefix, 30909, mb::YesNo | mb::IconQuestion) != mb::IdYes) return;
        digits_->SetValue(needed);
    }
    EndRule();
}

void CFileRename::OnApplyAddRule() {
    RenameScope scope;
    if (!BeginRule(scope)) return;
    FileRenameSettings s;
    if (!Valid(add_, s.AddMoji)) return;
    // The first button needs no test: in a radio group it is the one left when neither of the
    // others is set.
    s.AddType = addTypes_[1]->GetValue() ? 2 : addTypes_[2]->GetValue() ? 3 : 1;
    s.AddPos = SpinValue(addPos_);
    s.SaveGroup(App().GetProfile(), FileRenameSettings::Add);
    ApplyAddRule(Names, scope, s.AddMoji, s.AddType, s.AddPos);
    EndRule();
}

void CFileRename::OnApplyReplaceRule() {
    RenameScope scope;
    if (!BeginRule(scope)) return;
    FileRenameSettings s;
    // Both texts are checked before the save, so a refused one leaves the whole group in the
    // profile unchanged.
    if (!Valid(from_, s.MojiA) || !Valid(to_, s.MojiB)) return;
    s.RepPos = repPos_[1]->GetValue() ? 1 : repPos_[2]->GetValue() ? 2 : repPos_[3]->GetValue() ? 3 : 0;
    s.RepStart = SpinValue(repStart_);
    s.RepRange = SpinValue(repRange_);
    s.SaveGroup(App().GetProfile(), FileRenameSettings::Replace);
    const int rows = ApplyReplaceRule(Names, scope, s.MojiA, s.MojiB, s.RepPos, s.RepStart, s.RepRange);
    // Redraws first, so that the new names can be seen behind the message with the count.
    EndRule();
    if (rows > 0)
        MessageBoxById(this, std::to_string(rows) + "件 ", 30906, mb::Ok | mb::IconInformation);
    else
        MessageBoxById(this, "置換", 30908, mb::Ok | mb::IconInformation);
}

void CFileRename::OnApplyDeleteRule() {
    RenameScope scope;
    if (!BeginRule(scope)) return;
    Profile& p = App().GetProfile();
    FileRenameSettings s;
    s.DelPos = GetCheckedRadioIndex(delPos_, 4);
    // Saved ahead of the text check, so the chosen place is remembered even if an empty text is
    // refused next.
    s.SaveGroup(p, FileRenameSettings::DeletePlace);
    // The text and the start count only where the place uses them.
    std::string what;
    int start = 1;
    if (s.DelPos == 0) {
        // This text is only searched for and never becomes part of a name, so it is not put
        // through Valid; it just must not be empty.
        what = s.DelMoji = DataText(del_);
        if (what.empty()) return Refuse(30008, del_);
    } else if (s.DelPos == 3) {
        start = s.DelStart = SpinValue(delStart_);
    }
    s.DelRange = SpinValue(delRange_);
    s.SaveGroup(p, FileRenameSettings::Delete);
    const int rows = ApplyDeleteRule(Names, scope, what, s.DelPos, start, s.DelRange);
    EndRule();
    if (rows > 0)
        MessageBoxById(this, std::to_string(rows) + "件 ", 30907, mb::Ok | mb::IconInformation);
    else
        MessageBoxById(this, "削除", 30908, mb::Ok | mb::IconInformation);
}

void CFileRename::ChangeNameCase(bool upper) {
    RenameScope scope;
    if (!BeginRule(scope)) return;
    // The qualifier is needed because the member of the same name hides the free function.
    dv::ChangeNameCase(Names, scope, upper);
    EndRule();
}

// Undo and redo go back and forth over a single step: each turns its own button off and the other
// on, so neither can run twice in a row and overwrite the name kept for the other.
void CFileRename::OnUndoNames() {
    Names.Undo();
    undo_->Disable();
    redo_->Enable();
    ShowRows();
}

void CFileRename::OnRedoNames() {
    Names.Redo();
    redo_->Disable();
    undo_->Enable();
    ShowRows();
}

// After the question the disk is changed. One renamed file is enough for the success message and
// for closing the dialog, even if others failed; with none renamed it stays open with its list.
// EndModal may be called only while the dialog runs modally, hence the test.
void CFileRename::OnStart() {
    if (MessageBoxById(this, "", 30911, mb::YesNo | mb::IconQuestion) != mb::IdYes) return;
    if (ApplyRenames(this, Names) > 0) {
        MessageBoxById(this, "", 30057, mb::Ok | mb::IconInformation);
        if (IsModal()) EndModal(wxID_OK);
    } else {
        MessageBoxById(this, "", 30910, mb::Ok | mb::IconInformation);
    }
}

} // namespace dv
