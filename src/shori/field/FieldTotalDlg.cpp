/*
 * Lets the user pick key and sum fields, runs the grouping over the target records and shows the
 * groups in a virtual list. The constructor builds ten spins in one array, keys first and sums
 * from index 5; InitShori fills them from the saved settings and OnStart reads them back. OnStart
 * hands a finished run over to rows_, which the list control reads by reference, so ShowRows has
 * to follow each change of rows_. The export formats its cells from the same rows.
 */
#include "shori/field/FieldTotalDlg.h"

#include <algorithm>

#include <wx/button.h>
#include <wx/listctrl.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>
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
#include "view/ListCtrl.h"
#include "view/MainStore.h"

namespace dv {

namespace {

constexpr int kSpinIds[10] = {1001, 1004, 1006, 1010, 1012, 1007, 1008, 1009, 1011, 1013};

// Without a main store the count is 0, so the spins can then only hold 0, which means not used.
int DataFieldCount() {
    return std::max(MainStore() ? MainStore()->FieldCount : 0, 0);
}

// The result list shows the rows of the last run as they are asked for, so that a run
// with many groups fills it at once.
class TotalListCtrl : public wxListCtrl {
public:
    // The rows stay owned by the dialog and are kept here by reference, so the dialog may replace
    // the contents of its vector but the control must not ask for texts once that vector is gone.
    TotalListCtrl(wxWindow* parent, const std::vector<TotalRow>& rows)
        : wxListCtrl(parent, 1069, wxDefaultPosition, wxSize(560, 180),
                     wxLC_REPORT | wxLC_VIRTUAL | wxLC_HRULES | wxLC_VRULES),
          rows_(rows) {}

protected:
    wxString OnGetItemText(long item, long column) const override {
        // The control can hold a higher item count than there are rows, for example between the
        // replacement of the rows in OnStart and SetItemCount in ShowRows; such an item gets an
        // empty text.
        if (item < 0 || static_cast<size_t>(item) >= rows_.size()) return {};
        // TotalRowText counts rows from 1 and returns CP932, hence the added 1 and the detour over
        // UTF-8 to a wxString. Item 0 is shown as number 1.
        return WxFromUtf8(
            Cp932ToUtf8(TotalRowText(rows_[static_cast<size_t>(item)], item + 1, static_cast<int>(column))));
    }

private:
    const std::vector<TotalRow>& rows_;
};

} // namespace

CFieldTotal::CFieldTotal(wxWindow* parent)
    : CShoriDlgFrame(parent, WxFromUtf8("フィールド集計"),
                     {.Section = FieldTotalParams::Section,
                      .Features = FontButton | ViewScroll | RecordRange,
                      .TargetMode = Target::None,
                      .PreTranslate = PreTranslateKind::TipFirst}) {
    const int fields = DataFieldCount();
    const char* groups[2] = {"2 キーフィールド：", "3 集計フィールド："};
    for (int g = 0; g < 2; ++g) {
        wxStaticBoxSizer* box = AddGroup(groups[g]);
        auto* row = new wxBoxSizer(wxHORIZONTAL);
        for (int i = 0; i < 5; ++i) {
            // The position in spins_ and kSpinIds: the third sum spin has g = 1 and i = 2, giving
            // 7 and so the id 1009. InitShori and OnStart depend on this layout.
            const int s = g * 5 + i;
            auto* spin = MakeSpin(box->GetStaticBox(), kSpinIds[s], 0, fields, 0);
            spins_[static_cast<size_t>(s)] = spin;
            row->Add(spin, 0, wxALL, 2);
            spin->Bind(wxEVT_SET_FOCUS, [this, s](wxFocusEvent& e) {
                OnTotalFieldEditFocus(s);
                // Passes the focus event on, so that the spin's own focus handling still takes
                // place.
                e.Skip();
            });
            spin->Bind(wxEVT_SPINCTRL, [this](wxSpinEvent& e) { OnFieldSpinScrollTo(e.GetPosition()); });
        }
        box->Add(row, 0, wxALL, 2);
    }

    wxStaticBoxSizer* g4 = AddGroup("4 集計結果");
    wxWindow* box = g4->GetStaticBox();
    auto* excel = new wxButton(box, 1021, WxFromUtf8("Excelへ出力(&E)"));
    g4->Add(excel, 0, wxALL, 3);
    list_ = new TotalListCtrl(box, rows_);
    const std::vector<std::string>& titles = TotalListTitles();
    // Columns 0 to 5 (the number and the five keys) are centred; columns 6 to 11 (the record count
    // and the five sums) are right-aligned as numbers.
    for (int c = 0; c < TotalListColumns; ++c)
        list_->AppendColumn(WxFromUtf8(titles[static_cast<size_t>(c)]),
                            c <= 5 ? wxLIST_FORMAT_CENTER : wxLIST_FORMAT_RIGHT, 60);
    AutoSizeListColumns(list_); // the headers readable before a run fills the list
    list_->SetToolTip(WxFromUtf8(LoadStringById(30058)));
    g4->Add(list_, 1, wxEXPAND | wxALL, 3);

    excel->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { ExportResultListToExcel(); });
    list_->Bind(wxEVT_LIST_BEGIN_DRAG, [this](wxListEvent&) { DragResultListAsCsv(); });
}

// The settings are loaded with the present field count as their upper limit, so a position saved
// for wider data fits the range the spins were made with.
bool CFieldTotal::InitShori() {
    ShowOwnTargetRecords();
    params_.Load(App().GetProfile(), DataFieldCount());
    for (int i = 0; i < 5; ++i) {
        spins_[static_cast<size_t>(i)]->SetValue(params_.KeyPos[static_cast<size_t>(i)]);
        spins_[static_cast<size_t>(i + 5)]->SetValue(params_.SumPos[static_cast<size_t>(i)]);
    }
    return true;
}

void CFieldTotal::OnTotalFieldEditFocus(int spin) {
    OnFieldSpinScrollTo(spins_[static_cast<size_t>(spin)]->GetValue());
}

void CFieldTotal::OnFieldSpinScrollTo(int position) {
    FrameLink().EnsureFieldVisible(position);
    FrameLink().SelectSingleField(position);
}

// The choices are saved before they are checked, so a rejected combination is still there when the
// dialog is opened again. A rejection puts the focus on the first spin of the group that lacks a
// field.
void CFieldTotal::OnStart() {
    const int fields = DataFieldCount();
    for (int i = 0; i < 5; ++i) {
        params_.KeyPos[static_cast<size_t>(i)] =
            std::clamp(spins_[static_cast<size_t>(i)]->GetValue(), 0, fields);
        params_.SumPos[static_cast<size_t>(i)] =
            std::clamp(spins_[static_cast<size_t>(i + 5)]->GetValue(), 0, fields);
    }
    params_.Save(App().GetProfile());
    switch (CheckFieldTotalParams(static_cast<wxWindow*>(this), params_)) {
    case 1:
        spins_[0]->SetFocus();
        return;
    case 2:
        spins_[5]->SetFocus();
        return;
    default:
        break;
    }
    WorkStore& store = *MainStore();
    // The type needs its namespace here, because inside the class the plain name means the feature
    // flag used in the constructor.
    const dv::RecordRange range = ViewRecordRange(store);
    std::vector<TotalRow> rows;
    // The list keeps its rows when the run fails.
    if (!RunReadOnly([&] { return RunFieldTotals(store, this, range, params_, rows); })) return;
    // The new rows are swapped in after success only; until ShowRows runs, the control still has
    // the item count of the previous run.
    rows_ = std::move(rows);
    ShowRows();
}

// The count comes first, since a virtual list asks for no item beyond it. The refresh redraws the
// visible cells even when two runs give the same number of groups.
void CFieldTotal::ShowRows() {
    list_->SetItemCount(static_cast<long>(rows_.size()));
    list_->Refresh();
    AutoSizeListColumns(list_);
}

void CFieldTotal::DragResultListAsCsv() {
    if (rows_.empty()) return;
    DragListOut(this, list_, TotalListColumns, TotalListTitles());
}

void CFieldTotal::ExportResultListToExcel() {
    if (MessageBoxById(static_cast<wxWindow*>(this), "集計結果リストを", 30068,
                       mb::YesNo | mb::IconQuestion) != mb::IdYes)
        return;
    std::vector<std::string> titles;
    // The titles are UTF-8 while TotalRowText gives CP932, so they are converted to have titles
    // and cells in one encoding.
    for (const std::string& t : TotalListTitles()) titles.push_back(Utf8ToCp932(t));
    ExportList list;
    list.Rows.reserve(rows_.size());
    for (size_t r = 0; r < rows_.size(); ++r) {
        std::vector<std::string>& cells = list.Rows.emplace_back();
        for (int c = 0; c < TotalListColumns; ++c)
            cells.push_back(TotalRowText(rows_[r], static_cast<int64_t>(r) + 1, c));
    }
    CXlsSub xls(static_cast<wxWindow*>(this));
    xls.ExportToExcel(xls::ShowResultList, "", 1, &list, TotalListColumns, &titles);
}

} // namespace dv
