/*
 * Lists the dropped files with the fields of their first lines and lets the user reorder the
 * columns of each before the files are rewritten. rows_ holds the data and list_ shows it: row r
 * of one is row r of the other, so both grow together, and ShowRow redraws a row whose order
 * changed. Moves, exchanges and remembered orders change rows_ in memory; no file is written until
 * OnStart calls RewriteFile. Check marks are set in the list and reach rows_ through SyncChecks.
 */
#include "tools/FieldEditExDlg.h"

#include <wx/artprov.h>
#include <wx/bmpbuttn.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/valtext.h>

#include <algorithm>

#include "common/AppState.h"
#include "common/FileDialogs.h"
#include "common/Message.h"
#include "common/Numbers.h"
#include "platform/Cp932.h"
#include "platform/Profile.h"
#include "platform/TempFiles.h"
#include "platform/WxText.h"
#include "tools/ToolDlgWx.h"
#include "view/ListCtrl.h"

namespace dv {

namespace {

const char* const kSection = "FieldEditEx";
// Edit and OnRemember look controls up by id, so the ids must differ within the dialog.
constexpr int kLabelId = 1000, kListId = 1069, kRememberId = 1019, kApplyId = 1020;
constexpr int kMoveFromId = 1009, kMoveBeforeId = 1025, kMoveId = 1026;
constexpr int kSwapAId = 1001, kSwapId = 1021, kSwapBId = 1007;
constexpr int kAllOnId = 1022, kAllOffId = 1023, kBetweenId = 1024, kKeepId = 1037;

} // namespace

CMyListCtrl::CMyListCtrl(wxWindow* parent, wxWindowID id)
    : wxListCtrl(parent, id, wxDefaultPosition, wxSize(760, 260),
                 wxLC_REPORT | wxLC_SINGLE_SEL | wxLC_HRULES | wxLC_VRULES) {
    // CheckItem and IsItemChecked work on the list only once its check boxes are enabled.
    EnableCheckBoxes();
}

void CMyListCtrl::ShowRow(long row, const ReorderRow& model) {
    // The fields start at list column 2, after the name and the hidden path.
    for (int p = 0; p < model.CountRowFields(); ++p)
        SetItem(row, p + 2, WxFromUtf8(Cp932ToUtf8(model.Cell(p))));
    // A row brought back to file order gets the plain background again, so the colour marks the
    // files a start would rewrite.
    SetItemBackgroundColour(row, model.IsRowReordered() ? wxColour(196, 238, 254) : GetBackgroundColour());
}

CFieldEditEx::CFieldEditEx(wxWindow* parent)
    : CShoriDlgFrame(parent, W("まとめて列位置編集"), Options{.Section = kSection}) {
    wxBoxSizer* body = Body();
    label_ = new wxStaticText(this, kLabelId,
                              W("列の位置を編集したいCSVファイルをこの下にドラッグ＆ドロップしてください。"));
    body->Add(label_, 0, wxEXPAND | wxBOTTOM, 4);
    list_ = new CMyListCtrl(this, kListId);
    body->Add(list_, 1, wxEXPAND);

    auto* memory = new wxBoxSizer(wxHORIZONTAL);
    auto* remember = new wxButton(this, kRememberId, W("選択ファイルの列位置を記憶(&S)"));
    remember->SetToolTip(W("※ 記憶可能な列数は、2,000までです。"));
    auto* apply = new wxButton(this, kApplyId, W("チェックのあるファイルに記憶した位置を適用(&L)"));
    apply->SetToolTip(W("※ 記憶したファイルの列数と同数でないと適用できません。"));
    // There is no order to apply until OnRemember has stored one, which also enables the button.
    apply->Disable();
    memory->Add(remember, 0, wxRIGHT, 4);
    memory->Add(apply);
    body->Add(memory, 0, wxTOP, 6);

    auto* edits = new wxBoxSizer(wxHORIZONTAL);
    // The validator limits typing to digits; whether the number fits the selected file is left to
    // CheckColumnNumber.
    auto number = [this](int id) {
        return new wxTextCtrl(this, id, "", wxDefaultPosition, wxSize(60, -1), 0,
                              wxTextValidator(wxFILTER_DIGITS));
    };
    auto text = [this](const char* t) { return new wxStaticText(this, wxID_ANY, W(t)); };
    edits->Add(text("列位置移動"), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 4);
    edits->Add(number(kMoveFromId), 0, wxALIGN_CENTER_VERTICAL);
    edits->Add(text("を"), 0, wxALIGN_CENTER_VERTICAL | wxLEFT | wxRIGHT, 4);
    edits->Add(number(kMoveBeforeId), 0, wxALIGN_CENTER_VERTICAL);
    edits->Add(text("の前へ"), 0, wxALIGN_CENTER_VERTICAL | wxLEFT | wxRIGHT, 4);
    auto* move =
        new wxBitmapButton(this, kMoveId, wxArtProvider::GetBitmapBundle(wxART_GO_BACK, wxART_BUTTON));
    move->SetToolTip(W("選択ファイルの指定列を別な指定列の前へ移動させます"));
    edits->Add(move, 0, wxRIGHT, 24);
    edits->Add(text("列位置交換"), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 4);
    edits->Add(number(kSwapAId), 0, wxALIGN_CENTER_VERTICAL);
    auto* swap = new wxBitmapButton(this, kSwapId, wxArtProvider::GetBitmapBundle(wxART_REDO, wxART_BUTTON));
    swap->SetToolTip(W("選択ファイルの右と左の位置の列を交換します"));
    edits->Add(swap, 0, wxLEFT | wxRIGHT, 4);
    edits->Add(number(kSwapBId), 0, wxALIGN_CENTER_VERTICAL);
    body->Add(edits, 0, wxTOP, 6);

    auto* checks = new wxBoxSizer(wxHORIZONTAL);
    const struct {
        int Id;
        const char* Label;
        const char* Tip;
    } checkButtons[] = {{kAllOnId, "All Check On", "すべてにチェックを付けます"},
                        {kAllOffId, "All Check Off", "すべてのチェックを外します"},
                        {kBetweenId, "OnとOnの間をAll On", "チェックとチェック間をすべてチェックします"}};
    for (const auto& b : checkButtons) {
        auto* button = new wxButton(this, b.Id, W(b.Label));
        button->SetToolTip(W(b.Tip));
        checks->Add(button, 0, wxRIGHT, 4);
    }
    body->Add(checks, 0, wxTOP, 6);
    keepOriginal_ = new wxCheckBox(
        this, kKeepId, W("原本を残して、編集したCSVファイルの拡張子の末尾に_を付けて別途ファイルを作成する"));
    body->Add(keepOriginal_, 0, wxTOP | wxBOTTOM, 6);

    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { OnRemember(); }, kRememberId);
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { OnApply(); }, kApplyId);
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { OnMove(); }, kMoveId);
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { OnSwap(); }, kSwapId);
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { CheckAll(true); }, kAllOnId);
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { CheckAll(false); }, kAllOffId);
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { CheckBetween(); }, kBetweenId);
    // The path column is hidden, so the label shows the path of the row last selected, checked or
    // unchecked. The range test matters while AddFilesToList is at work: it puts a row into the
    // list before rows_ has it.
    auto showPath = [this](wxListEvent& e) {
        const long r = e.GetIndex();
        if (r >= 0 && r < static_cast<long>(rows_.size())) label_->SetLabel(WxFromUtf8(rows_[r].Path));
    };
    list_->Bind(wxEVT_LIST_ITEM_SELECTED, showPath);
    list_->Bind(wxEVT_LIST_ITEM_CHECKED, showPath);
    list_->Bind(wxEVT_LIST_ITEM_UNCHECKED, showPath);
    // The list takes ownership of the drop target.
    list_->SetDropTarget(
        new PathDropTarget([this](const std::vector<std::string>& paths) { OnDropped(paths); }));
}

// The cast is unchecked, so the id must be that of one of the four number boxes.
wxTextCtrl* CFieldEditEx::Edit(int id) const {
    return static_cast<wxTextCtrl*>(FindWindow(id));
}

bool CFieldEditEx::InitShori() {
    // Just the name and path columns are made here; AddFilesToList adds the numbered ones as the
    // files need them.
    list_->InsertColumn(0, W("ファイルパス"), wxLIST_FORMAT_LEFT, 100);
    list_->InsertColumn(1, "1", wxLIST_FORMAT_LEFT, 50);
    ColumnReorderSettings saved;
    saved.Load(App().GetProfile());
    Edit(kSwapAId)->ChangeValue(WxFromUtf8(saved.ColA));
    Edit(kSwapBId)->ChangeValue(WxFromUtf8(saved.ColB));
    Edit(kMoveFromId)->ChangeValue(WxFromUtf8(saved.ColC));
    Edit(kMoveBeforeId)->ChangeValue(WxFromUtf8(saved.ColD));
    keepOriginal_->SetValue(saved.OrgNokosu == 1);
    Layout();
    Fit();
    return true;
}

void CFieldEditEx::OnDropped(const std::vector<std::string>& dropped) {
    AddFilesToList(TakeDroppedFiles(this, dropped));
}

void CFieldEditEx::AddFilesToList(const std::vector<std::string>& paths) {
    BusyScope busy(App().GetUi());
    SyncChecks();
    for (const auto& path : paths) {
        // A path already listed is skipped, so dropping a file again keeps the order edited so
        // far.
        if (std::any_of(rows_.begin(), rows_.end(), [&](const ReorderRow& r) { return r.Path == path; }))
            continue;
        auto row = ReadReorderRow(path);
        // A file that yields no row is left out without a message.
        if (!row) continue;
        const int t = row->CountRowFields();
        // Columns are added up to the widest row and titled by position: 3 fields need 5 list
        // columns, of which 2 to 4 get the titles 1 to 3.
        for (int c = list_->GetColumnCount(); c < t + 2; ++c)
            list_->InsertColumn(c, wxString::Format("%d", c - 1));
        // Appended at the end, as push_back does below, which keeps the list and rows_ on the same
        // index.
        const long at = list_->InsertItem(list_->GetItemCount(), WxFromUtf8(row->Name));
        list_->SetItem(at, 1, WxFromUtf8(row->Path));
        list_->ShowRow(at, *row);
        // Moved last, since the list calls above still read the row.
        rows_.push_back(std::move(*row));
    }
    FitColumns();
    label_->SetLabel("");
    list_->Refresh();
}

// The path column is set to 0 after the sizing, which could otherwise give it a width again.
void CFieldEditEx::FitColumns() {
    AutoSizeListColumns(list_);
    list_->SetColumnWidth(1, 0); // the path column stays hidden
}

// Returns -1 for an empty list as well as for no selection; callers test for a negative value
// before they index rows_.
long CFieldEditEx::GetSelectedRow() const {
    if (list_->GetItemCount() == 0) return -1;
    return list_->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED);
}

// Positions start at 1, so 0 is free to mean refused. With 5 fields, 0 brings message 30705 and 6
// brings 30706.
int CFieldEditEx::CheckColumnNumber(wxTextCtrl* edit, int fieldCount) {
    const int number = NumberValue(Utf8FromWx(edit->GetValue()));
    if (number >= 1 && number <= fieldCount) return number;
    Refuse(number < 1 ? 30705 : 30706, edit);
    return 0;
}

// The common path of exchange and move: the ids name the two boxes, exchange picks the pair to
// save, and change alters the row. The selection and both numbers are checked before anything is
// saved or changed.
void CFieldEditEx::ReorderSelected(int editA, int editB, bool exchange,
                                   void (*change)(ReorderRow&, int, int)) {
    const long row = GetSelectedRow();
    if (row < 0) {
        Refuse(30704, list_);
        return;
    }
    ReorderRow& r = rows_[static_cast<size_t>(row)];
    const int a = CheckColumnNumber(Edit(editA), r.CountRowFields());
    // Equal numbers would change nothing, so they end here without a message and without being
    // saved.
    if (a == 0 || a == NumberValue(Utf8FromWx(Edit(editB)->GetValue()))) return;
    const int b = CheckColumnNumber(Edit(editB), r.CountRowFields());
    if (b == 0) return;
    // Just one pair is filled in and the other members keep their defaults. That does no harm to
    // the profile, as SaveExchange and SaveMove each write their own pair alone.
    ColumnReorderSettings typed;
    (exchange ? typed.ColA : typed.ColC) = Utf8FromWx(Edit(editA)->GetValue());
    (exchange ? typed.ColB : typed.ColD) = Utf8FromWx(Edit(editB)->GetValue());
    if (exchange)
        typed.SaveExchange(App().GetProfile());
    else
        typed.SaveMove(App().GetProfile());
    change(r, a, b);
    list_->ShowRow(row, r);
    FitColumns();
    label_->SetLabel(WxFromUtf8(r.Path));
}

void CFieldEditEx::OnSwap() {
    ReorderSelected(kSwapAId, kSwapBId, true, SwapColumns);
}

void CFieldEditEx::OnMove() {
    ReorderSelected(kMoveFromId, kMoveBeforeId, false, MoveColumnBefore);
}

void CFieldEditEx::OnRemember() {
    const long row = GetSelectedRow();
    if (row < 0) {
        Refuse(30704, list_);
        return;
    }
    // A copy of the order as it stands now, edits included; later changes to the row do not alter
    // it.
    remembered_ = rows_[static_cast<size_t>(row)].Order;
    if (remembered_.size() > static_cast<size_t>(MaxReorderFields)) remembered_.resize(MaxReorderFields);
    FindWindow(kApplyId)->Enable();
    MessageBoxById(static_cast<wxWindow*>(this), "", 30707, mb::Ok | mb::IconInformation);
}

// A mark the user sets by a click is known to the list alone until this copies it, so it must run
// before Checked is read.
void CFieldEditEx::SyncChecks() {
    for (size_t r = 0; r < rows_.size(); ++r) rows_[r].Checked = list_->IsItemChecked(static_cast<long>(r));
}

void CFieldEditEx::OnApply() {
    SyncChecks();
    for (size_t r = 0; r < rows_.size(); ++r) {
        // Unchecked rows and rows with another number of fields stay as they are; the closing
        // message is the same either way.
        if (!rows_[r].Checked || rows_[r].CountRowFields() != RememberedCount()) continue;
        // The remembered order takes the place of the row's own and is not combined with it: a row
        // at 2,1,3 given 3,1,2 ends at 3,1,2.
        ApplyRememberedOrder(rows_[r], remembered_);
        list_->ShowRow(static_cast<long>(r), rows_[r]);
    }
    FitColumns();
    MessageBoxById(static_cast<wxWindow*>(this), "", 30708, mb::Ok | mb::IconInformation);
}

void CFieldEditEx::CheckAll(bool on) {
    for (long r = 0; r < list_->GetItemCount(); ++r) list_->CheckItem(r, on);
    SyncChecks();
}

// With rows 2 and 5 checked, rows 3 and 4 are checked too; a single checked row changes nothing.
void CFieldEditEx::CheckBetween() {
    long first = -1, last = -1;
    for (long r = 0; r < list_->GetItemCount(); ++r)
        if (list_->IsItemChecked(r)) {
            if (first < 0) first = r;
            last = r;
        }
    // With no row checked, first is still -1 and the loop does not start.
    for (long r = first; first >= 0 && r <= last; ++r) list_->CheckItem(r, true);
    SyncChecks();
}

void CFieldEditEx::OnStart() {
    if (rows_.empty()) return;
    const bool keep = keepOriginal_->GetValue();
    ColumnReorderSettings chosen;
    chosen.OrgNokosu = keep ? 1 : 0;
    // Stored before the files are looked at, so the choice is kept even when none of them gets
    // written.
    chosen.Save(App().GetProfile());
    wxWindow* self = this;
    AppState& app = App();
    int done = 0;
    {
        // The inner block ends the busy state before the message box opens.
        BusyScope busy(app.GetUi());
        // Check marks play no part here. Rows still in file order are skipped, so they get no copy
        // even when the originals are to be kept.
        for (const auto& r : rows_)
            if (r.IsRowReordered() && r.CountRowFields() <= MaxReorderFields)
                done += RewriteFile(self, r.Path, r.Order, keep);
    }
    // RewriteFile returns 1 for a written file and 0 otherwise, so the sum is the number of files
    // written; at 0 the dialog closes without this message.
    if (done > 0)
        MessageBoxById(self, std::to_string(done) + "個のファイルの", 30709, mb::Ok | mb::IconInformation);
    if (IsModal()) EndModal(wxID_OK);
}

} // namespace dv
