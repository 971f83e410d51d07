/*
 * Shows three filter columns, each a field spin with a checkable list of that field's values, and
 * starts the deletion from the checked rows. Fill and Restore load the lists through
 * FillFilterValues; OnStart gathers the checks, has PrepareFilterDel validate them, and runs
 * FilterDelWorker with a confirmation before the commit. A filter's Values keeps the raw strings
 * in the order they were read, and a row's item data is its index there, which ties rows to values
 * after sorting. ListField records which field a list came from, apart from what the spin shows.
 */
#include "shori/record/FilterDelDlg.h"

#include <algorithm>
#include <cstdio>
#include <numeric>

#include <wx/button.h>
#include <wx/listctrl.h>
#include <wx/menu.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>
#include <wx/utils.h>

#include "common/AppState.h"
#include "common/Message.h"
#include "document/WorkStore.h"
#include "platform/Cp932.h"
#include "platform/WxText.h"
#include "shori/record/FilterDel.h"
#include "view/MainStore.h"
#include "view/TargetRange.h"

namespace dv {

namespace {

// Numbered from 2001 to stay off the control ids, which start at 1000.
enum MenuId { CheckSelected = 2001, UncheckSelected, InvertAll, CheckAll, UncheckAll };

// One tip per filter column, indexed like filters_; another column would need another entry.
const char* const ListTips[3] = {"列見出しをクリックするとソートします",
                                 "右クリックするとメニューを表示します",
                                 "ＷクリックするとチェックON/OFFします"};

// Dereferences the main store without a test, so the dialog must be created while one exists.
WorkStore& Store() {
    return *MainStore();
}

} // namespace

CFilterDel::CFilterDel(wxWindow* parent)
    : CShoriDlgFrame(parent, WxFromUtf8("フィルターレコード削除"),
                     {.Section = "FilterDel",
                      .Features = FontButton | ViewScroll | RecordRange,
                      .TargetMode = Target::RecordsOnly,
                      // The scroll pair off the ids of the dialog's own controls (1020 is one of them).
                      .ScrollLeftId = 1298,
                      .ScrollRightId = 1299,
                      .PreTranslate = PreTranslateKind::FilterFirst}) {
    // The records are the view's selection as it stands; the dialog offers no range buttons.
    FindWindow(fid::AllRecords)->Hide();
    FindWindow(fid::FromSecondRecord)->Hide();

    wxStaticBoxSizer* g2 = AddGroup("2 フィルター：");
    wxWindow* b2 = g2->GetStaticBox();
    auto* restore = new wxButton(b2, 1100, WxFromUtf8("前回のフィルター"));
    restore->SetToolTip(WxFromUtf8("前回開始したときのフィールドでリストを作り直します"));
    g2->Add(restore, 0, wxALL, 2);
    restore->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { Restore(); });
    auto* columns = new wxBoxSizer(wxHORIZONTAL);
    const int fields = std::max(0, Store().FieldCount);
    for (size_t n = 0; n < filters_.size(); ++n) {
        Filter& f = filters_[n];
        // Ten ids are set aside per filter: the first uses 1000 to 1004, the second 1010 to 1014,
        // the third 1020 to 1024.
        const int base = 1000 + static_cast<int>(n) * 10;
        auto* col = new wxBoxSizer(wxVERTICAL);
        auto* row = new wxBoxSizer(wxHORIZONTAL);
        f.Spin = MakeSpin(b2, base, 0, fields, 0);
        auto* fill =
            new wxButton(b2, base + 1, WxFromUtf8("セット"), wxDefaultPosition, wxDefaultSize, wxBU_EXACTFIT);
        auto* clear =
            new wxButton(b2, base + 2, WxFromUtf8("クリア"), wxDefaultPosition, wxDefaultSize, wxBU_EXACTFIT);
        f.Count = new wxStaticText(b2, base + 3, "(0)");
        row->Add(f.Spin, 0, wxALIGN_CENTER_VERTICAL);
        row->Add(fill, 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 2);
        row->Add(clear, 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 2);
        row->Add(f.Count, 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 4);
        col->Add(row);
        f.List = new wxListCtrl(b2, base + 4, wxDefaultPosition, wxSize(240, 300),
                                wxLC_REPORT | wxLC_HRULES | wxLC_VRULES);
        f.List->EnableCheckBoxes(true);
        f.List->AppendColumn(wxString::Format(WxFromUtf8("フィルター%d"), static_cast<int>(n + 1)),
                             wxLIST_FORMAT_CENTRE, 240 - 20);
        f.List->SetToolTip(WxFromUtf8(ListTips[n]));
        col->Add(f.List, 1, wxEXPAND | wxTOP, 2);
        columns->Add(col, 1, wxEXPAND | wxRIGHT, 6);

        // Stepping the spin moves the view's field but leaves the list alone; the list changes
        // when the user presses the fill button.
        f.Spin->Bind(wxEVT_SPINCTRL, [this](wxSpinEvent& e) { OnSelectFieldSpin(e.GetPosition()); });
        // n is captured by value, because the loop variable is gone by the time the handler runs.
        fill->Bind(wxEVT_BUTTON, [this, n](wxCommandEvent&) { Fill(n, filters_[n].Spin->GetValue()); });
        clear->Bind(wxEVT_BUTTON, [this, n](wxCommandEvent&) { ClearFilter(n); });
        // Activation, by double click or Enter, toggles the check of that row.
        f.List->Bind(wxEVT_LIST_ITEM_ACTIVATED, [this, n](wxListEvent& e) {
            wxListCtrl* list = filters_[n].List;
            list->CheckItem(e.GetIndex(), !list->IsItemChecked(e.GetIndex()));
        });
        f.List->Bind(wxEVT_LIST_ITEM_RIGHT_CLICK, [this, n](wxListEvent&) { OnContextMenu(n); });
        f.List->Bind(wxEVT_LIST_COL_CLICK, [this, n](wxListEvent&) { SortList(n); });
    }
    g2->Add(columns, 1, wxEXPAND | wxALL, 2);

    wxStaticBoxSizer* g3 = AddGroup("3 フィルター間の条件：");
    auto* andOr = new wxBoxSizer(wxHORIZONTAL);
    and_ = new wxRadioButton(g3->GetStaticBox(), 1040, WxFromUtf8("And (&A)"), wxDefaultPosition,
                             wxDefaultSize, wxRB_GROUP);
    or_ = new wxRadioButton(g3->GetStaticBox(), 1041, WxFromUtf8("Or (&O)"));
    andOr->Add(and_, 0, wxRIGHT, 12);
    andOr->Add(or_);
    g3->Add(andOr, 0, wxALL, 3);
    wxStaticBoxSizer* g4 = AddGroup("4 削除方法：");
    const char* types[] = {"指定フィールドにチェック文字列を含むレコードを削除する。(&D)",
                           "指定フィールドにチェック文字列を含むレコードを残し、それ以外を削除する。(&E)"};
    for (size_t i = 0; i < delType_.size(); ++i) {
        delType_[i] = new wxRadioButton(g4->GetStaticBox(), static_cast<int>(1050 + i), WxFromUtf8(types[i]),
                                        wxDefaultPosition, wxDefaultSize, i == 0 ? wxRB_GROUP : 0);
        g4->Add(delType_[i], 0, wxALL, 3);
    }
}

bool CFilterDel::InitShori() {
    FilterDelParams p;
    p.Load(App().GetProfile());
    // DelType counts from 1 and the buttons from 0, so type 1 is button 0 and type 2 is button 1.
    delType_[p.DelType == 1 ? 0 : 1]->SetValue(true);
    (p.AndOrOr == 1 ? and_ : or_)->SetValue(true);
    return true;
}

void CFilterDel::ShowCount(size_t n) {
    filters_[n].Count->SetLabel("(" + WxFromUtf8(GroupDigits(filters_[n].List->GetItemCount())) + ")");
    // The label may have become wider, say from "(0)" to "(3,000)", so the sizers have to place it
    // again.
    Layout();
}

// Replaces the list of filter n with the distinct values of the field (1-based). A field outside
// the data is ignored, which covers the spin's 0 for an unused filter.
void CFilterDel::Fill(size_t n, int field) {
    if (field <= 0 || field > Store().FieldCount) return;
    for (size_t k = 0; k < filters_.size(); ++k) {
        // Two filters may not list the same field. An empty list does not block it, even if its
        // ListField still names that field.
        if (k != n && filters_[k].ListField == field && filters_[k].List->GetItemCount() > 0) {
            MessageBoxById(static_cast<wxWindow*>(this), "", 30094, mb::IconError);
            return;
        }
    }
    Filter& f = filters_[n];
    f.List->DeleteAllItems();
    f.Values.clear();
    // Set together with the list, because OnStart tests the values against this field and not
    // against the spin.
    f.ListField = field;
    {
        wxBusyCursor busy;
        FillFilterValues(Store(), static_cast<wxWindow*>(this), field, f.Values);
    }
    // Frozen so that up to 3000 insertions do not repaint the list one by one.
    f.List->Freeze();
    for (size_t i = 0; i < f.Values.size(); ++i) {
        // The text shown is converted from code page 932 for display; the original bytes stay in
        // Values, and those are what the records are compared with.
        const long row = f.List->InsertItem(static_cast<long>(i), WxFromUtf8(Cp932ToUtf8(f.Values[i])));
        f.List->SetItemData(row, static_cast<long>(i));
    }
    f.List->Thaw();
    ShowCount(n);
}

void CFilterDel::ClearFilter(size_t n) {
    Filter& f = filters_[n];
    f.List->DeleteAllItems();
    f.Values.clear();
    f.Spin->SetValue(0);
    f.ListField = 0;
    ShowCount(n);
}

// Sorts the rows, not Values: after an ascending sort of the values "b", "a" the rows carry the
// item data 1, 0 while Values stays as it was.
void CFilterDel::SortList(size_t n) {
    Filter& f = filters_[n];
    const int rows = f.List->GetItemCount();
    if (rows < 2) return;
    // Each row keeps its check; whole values are compared byte by byte.
    std::vector<std::pair<long, bool>> items;
    for (int r = 0; r < rows; ++r) items.emplace_back(f.List->GetItemData(r), f.List->IsItemChecked(r));
    const bool up = f.Ascending;
    std::stable_sort(items.begin(), items.end(), [&](const auto& a, const auto& b) {
        const std::string& x = f.Values[static_cast<size_t>(a.first)];
        const std::string& y = f.Values[static_cast<size_t>(b.first)];
        // Descending order swaps the operands instead of negating the result; a negated < would
        // call equal values smaller than each other, which stable_sort does not allow.
        return up ? x < y : y < x;
    });
    f.List->Freeze();
    for (int r = 0; r < rows; ++r) {
        const auto& [index, checked] = items[static_cast<size_t>(r)];
        f.List->SetItemText(r, WxFromUtf8(Cp932ToUtf8(f.Values[static_cast<size_t>(index)])));
        f.List->SetItemData(r, index);
        // Written for checked and unchecked rows alike, since the row still has the mark of the
        // value that stood there before.
        f.List->CheckItem(r, checked);
    }
    f.List->Thaw();
    // The next click on the heading sorts the other way.
    f.Ascending = !f.Ascending;
}

void CFilterDel::OnContextMenu(size_t n) {
    wxMenu menu;
    menu.Append(CheckSelected, WxFromUtf8("選択行にチェックする(&S)"));
    menu.Append(UncheckSelected, WxFromUtf8("選択行のチェックを外す(&U)"));
    menu.Append(InvertAll, WxFromUtf8("全チェックのON/OFF反転(&R)"));
    menu.Append(CheckAll, WxFromUtf8("すべての行にチェックする(&A)"));
    menu.Append(UncheckAll, WxFromUtf8("すべての行のチェックを外す(&F)"));
    wxListCtrl* list = filters_[n].List;
    // Waits until the menu closes; when it is dismissed the result matches no entry, and the
    // default branch below leaves before a row is touched.
    const int chosen = GetPopupMenuSelectionFromUser(menu);
    for (int r = 0; r < list->GetItemCount(); ++r) {
        const bool selected = list->GetItemState(r, wxLIST_STATE_SELECTED) != 0;
        switch (chosen) {
        case CheckSelected:
            if (selected) list->CheckItem(r, true);
            break;
        case UncheckSelected:
            if (selected) list->CheckItem(r, false);
            break;
        case InvertAll:
            list->CheckItem(r, !list->IsItemChecked(r));
            break;
        case CheckAll:
        case UncheckAll:
            list->CheckItem(r, chosen == CheckAll);
            break;
        default:
            return;
        }
    }
}

// Refills the lists from the fields saved at the last start, filter by filter. A list that already
// holds values is dropped after a yes; a no ends the whole restore, with the earlier filters
// already refilled.
void CFilterDel::Restore() {
    Profile& prof = App().GetProfile();
    for (size_t n = 0; n < filters_.size(); ++n) {
        Filter& f = filters_[n];
        if (f.List->GetItemCount() > 0) {
            char prefix[64];
            std::snprintf(prefix, sizeof prefix, "「フィルター%d」に", static_cast<int>(n + 1));
            if (MessageBoxById(static_cast<wxWindow*>(this), prefix, 30310, mb::YesNo | mb::IconQuestion) !=
                mb::IdYes)
                return;
            f.List->DeleteAllItems();
            f.Values.clear();
            f.ListField = 0;
            ShowCount(n);
        }
        const int field = prof.GetInt("FilterDel", "Filter" + std::to_string(n + 1), 0);
        // 0 means that the filter was not used at the last start.
        if (field == 0) continue;
        // The saved field may come from wider data: 12 becomes 8 when there are 8 fields. The
        // inner max keeps the upper bound of clamp from falling below the lower one when the data
        // have no field.
        const int limited = std::clamp(field, 1, std::max(1, Store().FieldCount));
        f.Spin->SetValue(limited);
        // Fill can still refuse here: saved fields 9 and 12 both become 8 in data of 8 fields, and
        // the second one brings message 30094.
        Fill(n, limited);
    }
}

// Turns the three lists into inputs, lets PrepareFilterDel accept or refuse them, and runs the
// deletion. Item data leads from a row back to its raw value, so the sort order of a list does not
// matter.
void CFilterDel::OnStart() {
    std::array<FilterInput, FilterCount> inputs;
    for (size_t n = 0; n < filters_.size(); ++n) {
        const Filter& f = filters_[n];
        FilterInput& in = inputs[n];
        in.HasList = f.List->GetItemCount() > 0;
        // The values are tested against the field they were listed from, whatever the
        // spin shows now.
        in.Field = f.ListField;
        for (int r = 0; r < f.List->GetItemCount() && in.Checked.size() < MaxFilterValues; ++r)
            if (f.List->IsItemChecked(r))
                in.Checked.push_back(f.Values[static_cast<size_t>(f.List->GetItemData(r))]);
    }
    WorkStore& store = Store();
    // Must outlive the worker: the lambdas below refer to it, and its value sets hold views into
    // its own strings.
    FilterDelRun run;
    run.Range = ViewRecordRange(store);
    int focus = -1;
    if (!PrepareFilterDel(static_cast<wxWindow*>(this), inputs, delType_[0]->GetValue() ? 1 : 2,
                          and_->GetValue() ? 1 : 0, store.FieldCount, run, focus)) {
        // Values 0 to 2 name the filter whose list lacks a check; FilterFocusField1 lies outside
        // them and points to the first spin.
        if (focus >= 0 && focus < FilterCount) filters_[static_cast<size_t>(focus)].List->SetFocus();
        if (focus == FilterFocusField1) filters_[0].Spin->SetFocus();
        return;
    }
    // Shared by the worker, which fills it, and the confirmation, which shows it, so it is
    // declared outside both lambdas.
    KeepCounts counts;
    RunOptions options;
    // Called between the worker and the commit; a false result, from a no or from an empty
    // remainder, keeps the deletion from being committed.
    options.BeforeCommit = [&] {
        return ConfirmFilterDelete(static_cast<wxWindow*>(this), counts, run.DelType);
    };
    RunShori(
        [&] {
            return FilterDelWorker(store, this, run, counts) ? WorkerOutcome::Done : WorkerOutcome::Failed;
        },
        options);
}

} // namespace dv
