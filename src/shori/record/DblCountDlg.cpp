/*
 * Runs the run-count dialog and links its result list to the grid. InitShori fills the controls
 * from the profile and the view; OnStart saves them in two steps around the input check, counts,
 * and refills the list. Each row carries its record numbers in a hidden third column, which
 * ShowNextRecord reads to move the grid from one listed record to the next. Export and dragging
 * use just the two visible columns.
 */
#include "shori/record/DblCountDlg.h"

#include <algorithm>

#include <wx/artprov.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/listctrl.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/statbmp.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "common/AppState.h"
#include "common/Message.h"
#include "common/SjisPos.h"
#include "common/StringTable.h"
#include "document/WorkStore.h"
#include "office/bridge/WorkbookWrite.h"
#include "office/bridge/XlsSub.h"
#include "platform/Cp932.h"
#include "platform/Profile.h"
#include "platform/WxText.h"
#include "tools/ListOutputWx.h"
#include "view/ChildView.h"
#include "view/ListCtrl.h"
#include "view/MainStore.h"

namespace dv {

namespace {

// Shared by the export and the drag so that both give the same headings; the order must match the
// first two list columns.
const std::vector<std::string>& RunTitles() {
    static const std::vector<std::string> titles{"連続回数", "出現回数"};
    return titles;
}

} // namespace

// Only builds and wires the controls; values come in InitShori. The field spin has to exist before
// the cut row is built, because the sample button reads it.
CDblCount::CDblCount(wxWindow* parent)
    : CShoriDlgFrame(parent, W("連続カウント"),
                     {.Section = DblCountParams::Section,
                      .Features = FontButton | ViewScroll | UnitSwitch | RecordRange,
                      .PreTranslate = PreTranslateKind::TipFirst}) {
    wxBoxSizer* body = Body();
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(new wxStaticText(this, wxID_ANY, W("2 対象フィールド：")), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT,
             8);
    // A provisional range; InitShori sets it to 1 up to the field count.
    field_ = MakeSpin(this, 1046, 0, 100, 0, MaxFields);
    row->Add(field_, 0, wxALIGN_CENTER_VERTICAL);
    body->Add(row, 0, wxBOTTOM, 3);
    field_->Bind(wxEVT_SPINCTRL, [this](wxSpinEvent& e) { OnCurrentFieldSpin(e.GetPosition()); });
    cut_.Build(this, this, body, "右の位置の文字列を対象にする(&P)", "確認(&K)", 1024, 1048, 1050, 1023,
               field_, false);

    auto* condBox = new wxStaticBoxSizer(wxVERTICAL, this, W("3 連続とみなす場合"));
    wxWindow* cb = condBox->GetStaticBox();
    // The index in joken_ is the stored Joken value, and wxRB_GROUP on the first button ties the
    // three together, though they sit in separate rows.
    joken_[0] = new wxRadioButton(cb, 1068, W("前のレコードと文字列が一致するとき(&1)"), wxDefaultPosition,
                                  wxDefaultSize, wxRB_GROUP);
    condBox->Add(joken_[0], 0, wxALL, 3);
    auto* r2 = new wxBoxSizer(wxHORIZONTAL);
    joken_[1] = new wxRadioButton(cb, 1010, W("前のレコードと右の文字列が一致するとき(&2)"));
    r2->Add(joken_[1], 0, wxALIGN_CENTER_VERTICAL);
    given_ = new wxTextCtrl(cb, 1042, "", wxDefaultPosition, wxSize(160, -1));
    r2->Add(given_, 0, wxLEFT | wxALIGN_CENTER_VERTICAL, 6);
    condBox->Add(r2, 0, wxALL, 3);
    auto* r3 = new wxBoxSizer(wxHORIZONTAL);
    joken_[2] = new wxRadioButton(cb, 1012, W("数値とみなして、前のレコードと同じく右の範囲のとき(&3)"));
    r3->Add(joken_[2], 0, wxALIGN_CENTER_VERTICAL);
    lower_ = new wxTextCtrl(cb, 1054, "", wxDefaultPosition, wxSize(90, -1));
    r3->Add(lower_, 0, wxLEFT | wxALIGN_CENTER_VERTICAL, 6);
    r3->Add(new wxStaticText(cb, wxID_ANY, W("≦α≦")), 0, wxLEFT | wxRIGHT | wxALIGN_CENTER_VERTICAL, 4);
    upper_ = new wxTextCtrl(cb, 1056, "", wxDefaultPosition, wxSize(90, -1));
    r3->Add(upper_, 0, wxALIGN_CENTER_VERTICAL);
    condBox->Add(r3, 0, wxALL, 3);
    body->Add(condBox, 0, wxEXPAND | wxBOTTOM, 4);

    auto* optBox = new wxStaticBoxSizer(wxVERTICAL, this, W("4 オプション"));
    blanks_ = new wxCheckBox(optBox->GetStaticBox(), 1037, W("空白フィールドは無視する(&W)"));
    optBox->Add(blanks_, 0, wxALL, 3);
    body->Add(optBox, 0, wxEXPAND | wxBOTTOM, 4);

    auto* resultBox = new wxStaticBoxSizer(wxVERTICAL, this, W("5 調査結果"));
    wxWindow* rb = resultBox->GetStaticBox();
    auto* tools = new wxBoxSizer(wxHORIZONTAL);
    auto* excel = new wxButton(rb, 1021, W("Excelへ出力(&E)"));
    tools->Add(excel, 0, wxRIGHT, 8);
    auto* icon = new wxStaticBitmap(rb, 775, wxArtProvider::GetBitmap(wxART_REPORT_VIEW, wxART_TOOLBAR));
    wxString tip = WxFromUtf8(LoadStringById(30058));
    // The shared tip speaks of the list, but here the drag starts from the icon, so the word is
    // exchanged.
    tip.Replace(W("リスト"), W("アイコン"));
    icon->SetToolTip(tip);
    tools->Add(icon, 0, wxRIGHT | wxALIGN_CENTER_VERTICAL, 8);
    auto* show = new wxButton(rb, 1022, W("連続の最後のレコードを表示(&D)"));
    tools->Add(show, 0);
    resultBox->Add(tools, 0, wxALL, 3);
    // Single selection lets the show button take the first selected row as the one meant.
    list_ = new wxListCtrl(rb, 1069, wxDefaultPosition, wxSize(300, 200),
                           wxLC_REPORT | wxLC_HRULES | wxLC_VRULES | wxLC_SINGLE_SEL);
    list_->AppendColumn(W("連続回数"), wxLIST_FORMAT_LEFT, 80);
    list_->AppendColumn(W("出現回数"), wxLIST_FORMAT_RIGHT, 120);
    // Zero width hides this column. It holds the record numbers of the row, so removing it or
    // moving it breaks ShowNextRecord.
    list_->AppendColumn("", wxLIST_FORMAT_LEFT, 0);
    resultBox->Add(list_, 1, wxEXPAND | wxALL, 3);
    body->Add(resultBox, 1, wxEXPAND);

    excel->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { ExportToExcel(); });
    icon->Bind(wxEVT_LEFT_DOWN, [this](wxMouseEvent&) { DragOut(); });
    show->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        // GetNextItem gives -1 when no row is selected, and the click then does nothing.
        const long row = list_->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED);
        if (row >= 0) ShowNextRecord(row);
    });
    list_->Bind(wxEVT_LIST_ITEM_ACTIVATED, [this](wxListEvent& e) { ShowNextRecord(e.GetIndex()); });
}

bool CDblCount::InitShori() {
    ShoriFrameLink& link = FrameLink();
    const int fields = std::max(link.FieldCount(), 1);
    DblCountParams p;
    p.Load(App().GetProfile(), fields);
    ShowOwnTargetRecords();
    SetSpinRange(field_, 1, fields);
    // The view's current field goes before the saved one. Only when the view has none, shown by a
    // negative number, is the saved field used and passed on to the view.
    int field = link.CurrentField();
    if (field < 0) {
        field = p.SelField;
        link.OnCurrentFieldSpin(field);
    }
    field_->SetValue(field + 1);
    cut_.Set(p.DoCut, p.CutPos, p.CutLen);
    joken_[static_cast<size_t>(p.Joken)]->SetValue(true);
    // The given string is compared with file data and goes through SetDataText, while the bounds
    // are plain UTF-8 text. OnStart reads them back by the matching pair of ways.
    SetDataText(given_, p.RText);
    lower_->ChangeValue(WxFromUtf8(p.Min));
    upper_->ChangeValue(WxFromUtf8(p.Max));
    blanks_->SetValue(p.SpcMusi != 0);
    return true;
}

// Collects the input, checks it, counts and shows the result. A refused input or a failed count
// returns before the list is touched, so the earlier result stays.
void CDblCount::OnStart() {
    AppState& app = App();
    Profile& profile = app.GetProfile();
    const int fields = std::max(FrameLink().FieldCount(), 1);
    DblCountParams p;
    p.ByteMoji = ByteUnits();
    p.SelField = std::clamp(field_->GetValue(), 1, fields) - 1;
    p.DoCut = cut_.UseValue();
    p.CutPos = cut_.PosValue();
    p.CutLen = cut_.LenValue();
    // Joken is 0 when neither the second nor the third button is set.
    p.Joken = joken_[1]->GetValue() ? 1 : joken_[2]->GetValue() ? 2 : 0;
    // Saved before the check, so a refused start still keeps the field, the cut and the condition.
    // The texts in p are not filled in yet, which is why only this group may be written here.
    p.SaveChoices(profile);
    p.RText = DataText(given_);
    p.Min = Utf8FromWx(lower_->GetValue());
    p.Max = Utf8FromWx(upper_->GetValue());
    p.SpcMusi = blanks_->GetValue() ? 1 : 0;
    double lower = 0, upper = 0;
    // The check has already shown its message; what is left is to put the focus on the edit to
    // correct.
    switch (CheckDblCountInput(this, p, lower, upper)) {
    case DblCountRefusal::GivenString:
        given_->SetFocus();
        return;
    case DblCountRefusal::LowerBound:
        lower_->SetFocus();
        return;
    case DblCountRefusal::None:
        break;
    }
    // Reached only with accepted input, so refused texts do not replace the stored ones.
    p.Save(profile);
    WorkStore& store = *MainStore();
    dv::RecordRange range = ViewRecordRange(store);
    // Without a range from the view, the whole file is examined.
    if (range.First < 0) range = {0, store.RecordCount - 1};
    std::vector<RunEntry> entries;
    if (!RunReadOnly([&] { return CountRuns(store, this, app, p, range, lower, upper, entries); })) return;
    // Kept apart from the spin, which may be turned after the run while the list still belongs to
    // the old field.
    shownField_ = p.SelField;
    list_->Freeze();
    list_->DeleteAllItems();
    for (const RunEntry& e : entries) {
        const long item = list_->InsertItem(list_->GetItemCount(), FormatRunLength(e.Length));
        list_->SetItem(item, 1, std::to_string(e.Occurrences));
        list_->SetItem(item, 2, e.Records);
    }
    list_->Thaw();
    // An empty list means that no run of two or more was found, and the user is told so.
    if (list_->GetItemCount() > 0)
        list_->SetFocus();
    else
        MessageBoxById(static_cast<wxWindow*>(this), "", 30067, mb::IconInformation);
}

// Goes on from the clicked cell, so repeated calls step through the row's records and start over
// after the last. With "3,8" and the cell on record index 2, the first call goes to 7 and the next
// back to 2. A click elsewhere in the grid changes where the search resumes.
void CDblCount::ShowNextRecord(long row) {
    auto* view = MainGridView();
    if (!view || row < 0 || row >= list_->GetItemCount()) return;
    const std::string records = Utf8FromWx(list_->GetItemText(row, 2));
    const int record = NextListedRecord(records, view->ClickedCell.Record);
    if (record < 0) return;
    // Storing the record here is what moves the next call forward.
    view->ClickedCell.Record = record;
    view->ClickedCell.Field = shownField_;
    view->ScrollToCell(record, 0, 0);
}

void CDblCount::ExportToExcel() {
    if (MessageBoxById(static_cast<wxWindow*>(this), "調査結果リストを", 30068,
                       mb::YesNo | mb::IconQuestion) != mb::IdYes)
        return;
    std::vector<std::string> titles;
    for (const std::string& t : RunTitles()) titles.push_back(Utf8ToCp932(t));
    // Two columns are taken, which leaves the hidden record numbers out of the workbook.
    const ExportList list{ListCells(list_, 2)};
    CXlsSub xls(static_cast<wxWindow*>(this));
    xls.ExportToExcel(xls::ShowResultList, "", 1, &list, 2, &titles);
}

void CDblCount::DragOut() {
    DragListOut(this, list_, 2, RunTitles());
}

} // namespace dv
