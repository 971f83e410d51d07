/*
 * Shows the statistics of one field and starts the run that inserts derived values. options_ holds
 * the choices and stats_ the last result; the field, decimals and zero-trimming handlers update
 * options_ first and then call ComputeFieldStatistics, which refreshes stats_ and the list
 * together. OnStart reads the controls again, saves the choices and lets the worker fill stats_,
 * so the list is refilled after the commit. The maximum and minimum buttons and the list rows use
 * the record numbers in stats_ to move the main view.
 */
#include "shori/field/FieldToukeiDlg.h"

#include <algorithm>

#include <wx/artprov.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/listctrl.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>

#include "common/AppState.h"
#include "common/Message.h"
#include "common/StringTable.h"
#include "document/WorkStore.h"
#include "office/bridge/WorkbookWrite.h"
#include "office/bridge/XlsSub.h"
#include "platform/Cp932.h"
#include "platform/Profile.h"
#include "platform/WxText.h"
#include "view/ChildView.h"
#include "view/ListCtrl.h"
#include "view/MainStore.h"

namespace dv {

namespace {
const std::vector<std::string> kTitles = {"No", "項目", "値"};
}

CFieldToukei::CFieldToukei(wxWindow* parent)
    : CShoriDlgFrame(parent, WxFromUtf8("フィールド統計"),
                     {.Section = "FieldToukei",
                      .Features = FontButton | ViewScroll | RecordRange,
                      .TargetMode = Target::None,
                      .PreTranslate = PreTranslateKind::TipFirst}) {
    // At least one field is assumed, even without a store, so that the 1-based spin has the valid
    // range 1 to 1.
    const int fields = std::max(MainStore() ? MainStore()->FieldCount : 1, 1);
    auto* row2 = new wxBoxSizer(wxHORIZONTAL);
    row2->Add(new wxStaticText(this, wxID_ANY, WxFromUtf8("2 対象フィールド：")), 0, wxALIGN_CENTER_VERTICAL);
    field_ = MakeSpin(this, 1001, 1, fields, 1);
    row2->Add(field_, 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 6);
    Body()->Add(row2, 0, wxTOP | wxBOTTOM, 3);
    auto* row3 = new wxBoxSizer(wxHORIZONTAL);
    row3->Add(new wxStaticText(this, wxID_ANY, WxFromUtf8("3 小数桁数：")), 0, wxALIGN_CENTER_VERTICAL);
    shosu_ = MakeSpin(this, 1007, 0, 7, 0);
    row3->Add(shosu_, 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 6);
    row3->Add(new wxStaticText(this, wxID_ANY, WxFromUtf8("(0～7)")), 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 4);
    nonZero_ = new wxCheckBox(this, 1024, WxFromUtf8("※ 小数部の不要な0は付けない(&U)"));
    row3->Add(nonZero_, 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 12);
    Body()->Add(row3, 0, wxBOTTOM, 3);

    wxStaticBoxSizer* g4 = AddGroup("4 処理");
    // The order of this table is the meaning of Job: InitShori checks the button at index Job, and
    // OnStart stores the index of the checked button. The ids don't follow that order.
    const std::pair<int, const char*> jobs[] = {{1003, "平均値との差を求めて、フィールドを挿入する(&1)"},
                                                {1005, "偏差値を求めて、フィールドを挿入する(&2)"},
                                                {1013, "自然対数を求めて、フィールドを挿入する(&3)"},
                                                {1008, "常用対数を求めて、フィールドを挿入する(&4)"}};
    for (size_t i = 0; i < job_.size(); ++i) {
        // The group style on the first button makes the four exclude each other; the buttons after
        // it join its group.
        job_[i] = new wxRadioButton(g4->GetStaticBox(), jobs[i].first, WxFromUtf8(jobs[i].second),
                                    wxDefaultPosition, wxDefaultSize, i == 0 ? wxRB_GROUP : 0);
        g4->Add(job_[i], 0, wxALL, 2);
    }

    wxStaticBoxSizer* g5 = AddGroup("5 統計情報");
    wxWindow* box = g5->GetStaticBox();
    auto* tools = new wxBoxSizer(wxHORIZONTAL);
    auto* excel = new wxButton(box, 1021, WxFromUtf8("Excelへ出力(&E)"));
    excel->SetToolTip(WxFromUtf8("リストの内容をセットしてExcelを起動します"));
    tools->Add(excel, 0, wxRIGHT | wxALIGN_CENTER_VERTICAL, 8);
    auto* icon = new wxStaticBitmap(box, 775, wxArtProvider::GetBitmap(wxART_REPORT_VIEW, wxART_TOOLBAR));
    wxString tip = WxFromUtf8(LoadStringById(30058));
    // The shared hint speaks of dragging the list; here the drag starts from the icon, so that
    // word is exchanged.
    tip.Replace(WxFromUtf8("リスト"), WxFromUtf8("アイコン"));
    icon->SetToolTip(tip);
    tools->Add(icon, 0, wxRIGHT | wxALIGN_CENTER_VERTICAL, 8);
    auto* maxButton = new wxButton(box, 1022, WxFromUtf8("最大値"), wxDefaultPosition, wxSize(70, -1));
    maxButton->SetToolTip(WxFromUtf8("最大値のレコードを表示します"));
    auto* minButton = new wxButton(box, 1023, WxFromUtf8("最小値"), wxDefaultPosition, wxSize(70, -1));
    minButton->SetToolTip(WxFromUtf8("最小値のレコードを表示します"));
    tools->Add(maxButton, 0, wxRIGHT, 4);
    tools->Add(minButton, 0);
    g5->Add(tools, 0, wxALL, 3);
    list_ = new wxListCtrl(box, 1069, wxDefaultPosition, wxSize(280, 140),
                           wxLC_REPORT | wxLC_HRULES | wxLC_VRULES | wxLC_SINGLE_SEL);
    list_->AppendColumn("No", wxLIST_FORMAT_CENTER, 40);
    list_->AppendColumn(WxFromUtf8("項目"), wxLIST_FORMAT_CENTER, 110);
    list_->AppendColumn(WxFromUtf8("値"), wxLIST_FORMAT_RIGHT, 110);
    g5->Add(list_, 1, wxEXPAND | wxALL, 3);

    field_->Bind(wxEVT_SPINCTRL, [this](wxSpinEvent& e) { OnStatFieldSpin(e.GetPosition()); });
    shosu_->Bind(wxEVT_SPINCTRL, [this](wxSpinEvent& e) { OnStatDecimalsSpin(e.GetPosition()); });
    nonZero_->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) { OnStatTrimZerosToggle(); });
    excel->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { ExportStatisticsToExcel(); });
    // A static bitmap has no drag event of its own, so pressing the left button on it starts the
    // drag.
    icon->Bind(wxEVT_LEFT_DOWN, [this](wxMouseEvent&) { DragStatisticsListAsCsv(); });
    maxButton->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnShowMaxRecord(); });
    minButton->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnShowMinRecord(); });
    list_->Bind(wxEVT_LIST_ITEM_ACTIVATED, [this](wxListEvent& e) { OnStatisticsListDblClk(e.GetIndex()); });
}

// The loaded field passes through EstablishSingleTargetField, and its answer replaces the saved
// one before the spin shows it. The statistics come last, since they read the options. A failure
// there leaves the list empty but does not keep the dialog from opening.
bool CFieldToukei::InitShori() {
    WorkStore& store = *MainStore();
    ShowOwnTargetRecords();
    options_.Load(App().GetProfile(), store.FieldCount);
    options_.SelField = EstablishSingleTargetField(options_.SelField);
    field_->SetValue(options_.SelField + 1);
    shosu_->SetValue(options_.Shosu);
    nonZero_->SetValue(options_.NonZero != 0);
    job_[static_cast<size_t>(options_.Job)]->SetValue(true);
    ComputeFieldStatistics();
    return true;
}

bool CFieldToukei::ComputeFieldStatistics() {
    WorkStore& store = *MainStore();
    // The namespace is needed because the member of the same name hides the worker function.
    const bool ok =
        dv::ComputeFieldStatistics(store, this, ViewRecordRange(store), options_.SelField, stats_);
    // The list is refilled after a failure as well: stats_ then has Count 0, so the figures of the
    // previous field disappear instead of standing beside the new choice.
    FillList();
    return ok;
}

void CFieldToukei::FillList() {
    list_->DeleteAllItems();
    long row = 0;
    for (const auto& cells : StatisticsRows(stats_, options_.Shosu, options_.NonZero)) {
        list_->InsertItem(row, WxFromUtf8(cells[0]));
        list_->SetItem(row, 1, WxFromUtf8(cells[1]));
        list_->SetItem(row, 2, WxFromUtf8(cells[2]));
        ++row;
    }
}

void CFieldToukei::ExportStatisticsToExcel() {
    if (MessageBoxById(static_cast<wxWindow*>(this), "統計情報リストを", 30068,
                       mb::YesNo | mb::IconQuestion) != mb::IdYes)
        return;
    std::vector<std::string> titles;
    for (const std::string& t : kTitles) titles.push_back(Utf8ToCp932(t));
    // The cells are taken from the list itself, so the workbook gets the numbers with the decimals
    // and trimming now on display.
    const ExportList list{ListCells(list_, 3)};
    CXlsSub xls(static_cast<wxWindow*>(this));
    xls.ExportToExcel(xls::ShowResultList, "", 1, &list, 3, &titles);
}

void CFieldToukei::DragStatisticsListAsCsv() {
    if (list_->GetItemCount() == 0) return;
    DragListOut(this, list_, 3, kTitles);
}

void CFieldToukei::OnStatFieldSpin(int position) {
    // Spin positions count from 1 and SelField from 0: position 3 selects field 3 in the view and
    // stores 2. The clamp keeps the index from going below 0.
    const int field = std::clamp(position, 1, std::max(MainStore()->FieldCount, 1));
    OnSelectFieldSpin(field);
    options_.SelField = field - 1;
    ComputeFieldStatistics();
}

void CFieldToukei::OnStatDecimalsSpin(int position) {
    // The list is formatted from options_, not from the control, so the new number of decimals
    // must be stored before the refill.
    options_.Shosu = std::clamp(position, 0, 7);
    ComputeFieldStatistics();
}

void CFieldToukei::OnStatTrimZerosToggle() {
    options_.NonZero = nonZero_->GetValue() ? 1 : 0;
    // This choice is saved at once and alone; the field, decimals and job are saved when a run is
    // started.
    options_.SaveNonZero(App().GetProfile());
    ComputeFieldStatistics();
}

void CFieldToukei::OnShowMaxRecord() {
    ShowRecord(stats_.MaximumRecord);
}

void CFieldToukei::OnShowMinRecord() {
    ShowRecord(stats_.MinimumRecord);
}

void CFieldToukei::OnStatisticsListDblClk(long row) {
    // Row 0 is the maximum in the order StatisticsRows builds. The mean, variance and deviation
    // belong to no single record, so those rows share the minimum's jump.
    if (row == 0)
        OnShowMaxRecord();
    else
        OnShowMinRecord();
}

void CFieldToukei::ShowRecord(int record) {
    auto* view = MainGridView();
    // The record is -1 as long as no statistics were computed, for example for an empty range; the
    // view then stays where it is.
    if (!view || record < 0) return;
    view->ClickedCell.Record = record;
    // The clicked cell gets the chosen field, while the scrolling below uses column 0.
    view->ClickedCell.Field = options_.SelField;
    view->ScrollToCell(record, 0, 0);
}

void CFieldToukei::OnStart() {
    WorkStore& store = *MainStore();
    // The controls are read afresh, so the run uses what they show now, whatever the spin handlers
    // stored before. The field goes from 1-based to 0-based after the clamp.
    options_.SelField = std::clamp(field_->GetValue(), 1, std::max(store.FieldCount, 1)) - 1;
    options_.Shosu = std::clamp(shosu_->GetValue(), 0, 7);
    options_.NonZero = nonZero_->GetValue() ? 1 : 0;
    // A negative index, meaning no checked button, falls back to job 0, the difference from the
    // mean.
    options_.Job = std::max(0, GetCheckedRadioIndex(job_.data(), static_cast<int>(job_.size())));
    options_.Save(App().GetProfile());
    // The namespace picks the type; the plain name is the feature flag inside this class.
    const dv::RecordRange range = ViewRecordRange(store);
    if (range.First < 0) return; // no target records: nothing to insert
    RunOptions run;
    run.StayOpen = true;
    // The run computes the statistics of its own field and range; the list shows them.
    run.AfterCommit = [this] { FillList(); };
    // The worker borrows the local store and range by reference, so it must have finished before
    // OnStart returns. It also writes stats_, which the refill after the commit then reads.
    RunShori(
        [&] {
            return InsertStatisticField(store, this, range, options_, stats_) == 1 ? WorkerOutcome::Done
                                                                                   : WorkerOutcome::Failed;
        },
        run);
}

} // namespace dv
