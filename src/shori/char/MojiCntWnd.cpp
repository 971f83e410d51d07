/*
 * Lets the user collect survey strings and keeps beside each one its number of occurrences in the
 * working file. The strings and their counts are two vectors matched by index, and the grid, the
 * saved results and the clipboard text are all built from that pair. A typed string or a loaded
 * file first extends the strings; then one counting pass over just the new tail appends the
 * missing counts, or the tail is dropped again if the pass fails. Every handler therefore has to
 * leave both vectors at equal length before the grid is filled. The check boxes hold the
 * comparison options and are written to the profile at the start of each count.
 */
#include "shori/char/MojiCntWnd.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "common/AppState.h"
#include "common/Clipboard.h"
#include "common/FileDialogs.h"
#include "common/Message.h"
#include "common/Paths.h"
#include "common/ToolFiles.h"
#include "document/TextStream.h"
#include "document/WorkStore.h"
#include "platform/AtomicOutputFile.h"
#include "platform/FileStatus.h"
#include "platform/WxText.h"
#include "shori/char/MojiCnt.h"
#include "shori/char/ResultGridWx.h"
#include "tools/ListOutput.h"
#include "view/ChildView.h"
#include "view/CommandRegistry.h"
#include "view/MainStore.h"

namespace dv {

namespace {
// Ids, labels, check boxes and the stored options are matched by index alone. Reordering one array
// without the others would make a box switch a different option, and a new option needs an entry
// in each.
constexpr int kOptionIds[] = {1024, 1037, 1058, 1066, 1081};
constexpr const char* kOptionLabels[] = {"空白を削除(&A)", "大文字・小文字を区別しない(&B)",
                                         "ハイフンを削除(&H)", "かっこ(　)を削除(&G)",
                                         "旧字体・新字体を区別しない(&F)"};

std::vector<CountedString> Rows(const std::vector<std::string>& strings, const std::vector<int64_t>& counts) {
    // Reads counts by the index of strings, so counts must be at least as long; callers fill the
    // grid only once the two are level.
    std::vector<CountedString> rows;
    for (size_t i = 0; i < strings.size(); ++i) rows.push_back({strings[i], counts[i]});
    return rows;
}
// The results as the list files write them: string, count.
ListRows ResultRows(const std::vector<std::string>& strings, const std::vector<int64_t>& counts) {
    // Each row has exactly two cells, which is the column count of 2 that the file and clipboard
    // writers are given.
    ListRows rows;
    for (size_t i = 0; i < strings.size(); ++i) rows.push_back({strings[i], std::to_string(counts[i])});
    return rows;
}
} // namespace

CMojiCnt::CMojiCnt(wxWindow* parent)
    : CShoriDlgFrame(parent, WxFromUtf8("文字列カウント"),
                     {.Section = "MojiCnt", .Features = FontButton, .StartLabel = wxString()}) {
    auto* columns = new wxBoxSizer(wxHORIZONTAL);
    auto* left = new wxBoxSizer(wxVERTICAL);
    auto* g1 = new wxStaticBoxSizer(wxVERTICAL, this, WxFromUtf8("1 調査文字列追加:"));
    // Controls inside a group are created as children of its static box rather than of the window.
    wxWindow* b1 = g1->GetStaticBox();
    // Without wxTE_PROCESS_ENTER the edit would not send the wxEVT_TEXT_ENTER event that is bound
    // below to adding the string.
    term_ = new wxTextCtrl(b1, 1001, "", wxDefaultPosition, wxSize(220, -1), wxTE_PROCESS_ENTER);
    auto* add = new wxButton(b1, 1017, WxFromUtf8("追加(&X)"));
    add->SetToolTip(WxFromUtf8("入力された調査文字列(max:40バイト)をリストへ追加します"));
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(term_, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 4);
    row->Add(add);
    g1->Add(row, 0, wxALL, 2);
    g1->Add(
        new wxStaticText(b1, wxID_ANY, WxFromUtf8("※ ビューのテキストをドラッグすることでもここへセット可")),
        0, wxALL, 2);
    auto* load = new wxButton(b1, 1018, WxFromUtf8("調査文字列を一括追加(&W)"));
    auto* saveList = new wxButton(b1, 1023, WxFromUtf8("調査文字列を保存(&T)"));
    g1->Add(load, 0, wxALL, 2);
    g1->Add(saveList, 0, wxALL, 2);
    auto* g2 = new wxStaticBoxSizer(wxVERTICAL, this, WxFromUtf8("2 調査時オプション:"));
    for (size_t i = 0; i < options_.size(); ++i) {
        options_[i] = new wxCheckBox(g2->GetStaticBox(), kOptionIds[i], WxFromUtf8(kOptionLabels[i]));
        g2->Add(options_[i], 0, wxALL, 2);
    }
    left->Add(g1, 0, wxEXPAND | wxBOTTOM, 4);
    left->Add(g2, 0, wxEXPAND);

    auto* right = new wxBoxSizer(wxVERTICAL);
    auto* listButtons = new wxBoxSizer(wxHORIZONTAL);
    auto* clear = new wxButton(this, 1021, WxFromUtf8("リストクリア(&R)"));
    auto* remove = new wxButton(this, 1022, WxFromUtf8("選択削除(&D)"));
    listButtons->Add(clear, 0, wxRIGHT, 4);
    listButtons->Add(remove);
    right->Add(listButtons, 0, wxBOTTOM, 4);
    grid_ = CreateResultGrid(this, 1031);
    right->Add(grid_, 1, wxEXPAND);
    auto* g3 = new wxStaticBoxSizer(wxHORIZONTAL, this, WxFromUtf8("3 調査結果保存:"));
    auto* save = new wxButton(g3->GetStaticBox(), 1019, WxFromUtf8("名前を付けてファイル保存(&S)"));
    auto* copy = new wxButton(g3->GetStaticBox(), 1020, WxFromUtf8("クリップボードへコピー(&V)"));
    g3->Add(save, 0, wxALL, 2);
    g3->Add(copy, 0, wxALL, 2);
    right->Add(g3, 0, wxEXPAND | wxTOP, 4);
    columns->Add(left, 0, wxRIGHT, 8);
    columns->Add(right, 1, wxEXPAND);
    Body()->Add(columns, 1, wxEXPAND | wxALL, 4);

    // The profile only gives the boxes their first state; from here on the boxes are the source,
    // and each count reads them afresh.
    MojiCntOptions saved;
    saved.Load(App().GetProfile());
    for (size_t i = 0; i < options_.size(); ++i) options_[i]->SetValue(saved.Opt[i] != 0);

    add->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnAddSurveyString(); });
    term_->Bind(wxEVT_TEXT_ENTER, [this](wxCommandEvent&) { OnAddSurveyString(); });
    load->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnLoadSurveyStrings(); });
    saveList->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnSaveSurveyList(); });
    clear->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnClearList(); });
    remove->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnDeleteSelected(); });
    save->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnSaveResultsCsv(); });
    copy->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnCopyResults(); });
    // Cancel, Escape and the window's close box hide the window and give the ribbon back.
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { OnCancelWindow(); }, wxID_CANCEL);
    // The handler does not skip the event, so no default close handling follows it, and the
    // strings and counts are still there when the window is shown again.
    Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent&) { OnCancelWindow(); });
    FillGrid();
}

void CMojiCnt::SetTerm(const std::string& cp932) {
    // Only fills the edit; nothing is checked or counted until the string is added.
    SetDataText(term_, cp932);
}

void CMojiCnt::OnSaveSurveyList() {
    if (strings_.empty()) return;
    // The first listed string serves as the suggested file name.
    const std::string path = SelectFileToSave("テキストファイル(*.txt)|*.txt|全てのファイル (*.*)|*.*||",
                                              "ファイル名を指定", "txt", strings_.front() + ".txt");
    if (path.empty()) return;
    if (GetEntryStatus(path).Exists() &&
        MessageBoxById(this, "", 30009, mb::YesNo | mb::IconQuestion) != mb::IdYes)
        return;
    std::string text;
    // Strings only, one to a line and without counts, which is the line form the bulk load takes
    // in.
    for (const std::string& s : strings_) text.append(s).append("\r\n");
    // On failure the reason is shown and the closing success message is not reached.
    if (std::string reason; !WriteWholeFile(path, text, &reason)) return ShowWriteFailure(this, path, reason);
    App().GetUi().MessageBox(this, "処理正常終了", "", mb::IconInformation);
}

void CMojiCnt::OnSaveResultsCsv() {
    if (strings_.empty()) return;
    SaveFileListToCsv(this, ResultRows(strings_, counts_), 2, strings_.front(), "");
}

void CMojiCnt::OnCopyResults() {
    if (strings_.empty()) return;
    SetClipboardText(this, ListClipboardText(ResultRows(strings_, counts_), 2), 0);
}

void CMojiCnt::OnClearList() {
    // Both vectors are emptied before the grid is redrawn, since a count left behind would pair
    // with the next string added.
    strings_.clear();
    counts_.clear();
    FillGrid();
}

void CMojiCnt::OnDeleteSelected() {
    const int i = GetSelectedEntryIndex(*grid_);
    // Covers both no selection, given as a negative index, and an index beyond the list. Grid rows
    // follow the order of the strings, so a valid index serves for both vectors.
    if (i < 0 || static_cast<size_t>(i) >= strings_.size()) return;
    RemoveSurveyString(static_cast<size_t>(i));
    FillGrid();
}

void CMojiCnt::RemoveSurveyString(size_t index) {
    strings_.erase(strings_.begin() + static_cast<std::ptrdiff_t>(index));
    counts_.erase(counts_.begin() + static_cast<std::ptrdiff_t>(index));
}

void CMojiCnt::OnCancelWindow() {
    if (Closed)
        Closed();
    else
        Hide();
}

bool CMojiCnt::CountSurveyStrings(size_t first) {
    // Precondition: counts_ holds exactly `first` entries, one for each string before the new
    // tail. Counts taken earlier are not redone, so they keep the options that were set when they
    // were made.
    MojiCntOptions options;
    for (size_t i = 0; i < options_.size(); ++i) options.Opt[i] = options_[i]->GetValue() ? 1 : 0;
    options.Save(App().GetProfile());
    const MatchOptions& o = options.Opt;
    WorkStore* store = MainStore();
    if (!store || !store->WorkingFile) return false;
    // Only the tail is handed over, so one pass over the file serves all the new strings, whether
    // one was typed or hundreds were loaded.
    const std::vector<std::string> added(strings_.begin() + static_cast<std::ptrdiff_t>(first),
                                         strings_.end());
    std::vector<int64_t> counts;
    // The dv:: prefix is needed because the member of the same name hides the free function.
    // Results go to a local vector, so a failed or abandoned run leaves counts_ untouched and the
    // caller can simply cut the tail off.
    if (!RunReadOnly(
            [&] { return dv::CountSurveyStrings(App(), *store->WorkingFile, o, added, counts) == 1; }))
        return false;
    counts_.insert(counts_.end(), counts.begin(), counts.end());
    FillGrid();
    return true;
}

void CMojiCnt::OnAddSurveyString() {
    const std::string text = DataText(term_);
    if (const int refused = CheckSurveyString(strings_, text)) return Refuse(refused, term_);
    // The string goes in ahead of its count because the counting step reads it from the list; if
    // that step fails, it is taken out again and the vectors are level.
    strings_.push_back(text);
    if (!CountSurveyStrings(strings_.size() - 1)) strings_.pop_back();
}

void CMojiCnt::OnLoadSurveyStrings() {
    const std::string path =
        SelectFileToOpen("テキストファイル(*.txt)|*.txt|全てのファイル (*.*)|*.*||", "ファイル名を指定");
    if (path.empty()) return;
    bool clear = false;
    if (!strings_.empty()) {
        const int answer = MessageBoxById(this, "", 30885, mb::YesNoCancel | mb::IconQuestion);
        if (answer == mb::IdCancel) return;
        clear = answer == mb::IdYes;
    }
    // A file that cannot be read to its end leaves the list as it was.
    std::vector<std::string> list = clear ? std::vector<std::string>{} : strings_;
    bool full = false;
    if (!LoadSurveyStrings(this, path, list, full)) return;
    if (clear) counts_.clear();
    // The number of counts kept marks where the new strings begin. With 3 strings listed and 2 new
    // ones in the file, the list has 5, first is 3, and entries 3 and 4 are counted; if that
    // fails, resizing to 3 restores the earlier list. After a replacement first is 0.
    const size_t first = counts_.size();
    strings_ = std::move(list);
    // A file that adds nothing skips the count, but the grid is still redrawn, because a
    // replacement may have emptied the list.
    if (strings_.size() == first || !CountSurveyStrings(first)) {
        strings_.resize(first);
        FillGrid();
    }
    if (full) MessageBoxById(this, "", 30130, mb::Ok | mb::IconError);
}

void CMojiCnt::FillGrid() {
    FillResultGrid(*grid_, "調査文字列と出現回数", Rows(strings_, counts_));
}

void AttachStringCountWindow(CommandRegistry& registry) {
    // The registry is captured by reference here and in the close callback, so it must outlive the
    // window.
    registry.AttachStringCountWindow([&registry](wxWindow* parent) -> wxWindow* {
        auto* window = new CMojiCnt(parent);
        window->Closed = [&registry] { registry.StringCountWindowClosed(); };
        window->PrepareShow();
        // The view's callback holds a bare pointer to this window, so the window has to live as
        // long as the view may call it.
        if (auto* view = MainGridView())
            view->SetCountTerm = [window](const std::string& text) { window->SetTerm(text); };
        window->Centre();
        return window;
    });
}

} // namespace dv
