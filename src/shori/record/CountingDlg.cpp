/*
 * Runs the item-count dialog from its controls to its result list. The constructor builds the
 * controls, InitShori fills them from the profile and the view, and OnStart reads them back, saves
 * them and runs the count. A finished count is split into class rows and one total row, kept as
 * members, and FillList draws the list from those members. Sorting by a header reorders the class
 * rows alone and redraws, so the total stays at the bottom. The workbook export works from the
 * stored rows, while dragging out hands over the list control itself.
 */
#include "shori/record/CountingDlg.h"

#include <algorithm>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/listctrl.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/statbox.h>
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

// The range 0 to 100 is provisional: the field count is applied later, when InitShori narrows both
// spins to 1 up to that count.
wxSpinCtrl* AddFieldRow(wxWindow* parent, wxSizer* sizer, const char* label, int id) {
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(new wxStaticText(parent, wxID_ANY, W(label)), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 8);
    auto* spin = MakeSpin(parent, id, 0, 100, 0, MaxFields);
    row->Add(spin, 0, wxALIGN_CENTER_VERTICAL);
    sizer->Add(row, 0, wxTOP | wxBOTTOM, 3);
    return spin;
}

} // namespace

// Only builds and wires the controls; no setting is read here. The cut rows get their field spin
// as an argument, so each spin must be created before the Build call that uses it.
CCounting::CCounting(wxWindow* parent)
    : CShoriDlgFrame(parent, W("項目カウント"),
                     {.Section = CountingParams::Section,
                      .Features = FontButton | ViewScroll | UnitSwitch | RecordRange,
                      .PreTranslate = PreTranslateKind::TipFirst}) {
    wxBoxSizer* body = Body();
    classSpin_ = AddFieldRow(this, body, "2 分類項目フィールド：", 1001);
    cut1_.Build(this, this, body, "右の位置の文字列を使用する(&P)", "確認(&K)", 1024, 1048, 1050, 1023,
                classSpin_, false);
    countSpin_ = AddFieldRow(this, body, "3 集計項目フィールド：", 1007);
    cut2_.Build(this, this, body, "右の位置の文字列を使用する(&Q)", "確認(&L)", 1037, 1049, 1052, 1026,
                countSpin_, false);
    // Turning a spin passes the new 1-based number on to the frame, the class spin as the current
    // field and the count spin as the marked one. SetValue raises no spin event, so filling the
    // spins in InitShori does not come through here.
    classSpin_->Bind(wxEVT_SPINCTRL, [this](wxSpinEvent& e) { OnCurrentFieldSpin(e.GetPosition()); });
    countSpin_->Bind(wxEVT_SPINCTRL, [this](wxSpinEvent& e) { OnMarkFieldSpin(e.GetPosition()); });

    auto* methodBox = new wxStaticBoxSizer(wxVERTICAL, this, W("4 集計方法"));
    wxWindow* mb = methodBox->GetStaticBox();
    // wxRB_GROUP starts a new group at this button. The sort buttons start their own in the loop
    // below, so choosing a sort order leaves the method alone.
    method_[0] = new wxRadioButton(
        mb, 1033, W("方法1　　集計項目フィールドに文字がセットされている件数をカウントする(&1)"),
        wxDefaultPosition, wxDefaultSize, wxRB_GROUP);
    method_[1] = new wxRadioButton(
        mb, 1036, W("方法2　　集計項目フィールドにセットされている文字列ごとにその件数をカウントする(&2)"));
    methodBox->Add(method_[0], 0, wxALL, 2);
    methodBox->Add(method_[1], 0, wxALL, 2);
    auto* sortBox = new wxStaticBoxSizer(wxHORIZONTAL, mb, W("文字列のソート"));
    wxWindow* sb = sortBox->GetStaticBox();
    // The position in these arrays is the stored Sort value: 0 unsorted, 1 ascending, 2
    // descending. InitShori and OnStart both rely on that order.
    const char* sortLabels[] = {"ソートしない(&0)", "昇順(&U)", "降順(&D)"};
    const int sortIds[] = {1090, 1084, 1086};
    for (size_t i = 0; i < sort_.size(); ++i) {
        sort_[i] = new wxRadioButton(sb, sortIds[i], W(sortLabels[i]), wxDefaultPosition, wxDefaultSize,
                                     i == 0 ? wxRB_GROUP : 0);
        sortBox->Add(sort_[i], 0, wxALL | wxALIGN_CENTER_VERTICAL, 3);
    }
    caseSensitive_ = new wxCheckBox(sb, 1058, W("大文字・小文字区別する(&O)"));
    sortBox->Add(caseSensitive_, 0, wxLEFT | wxALIGN_CENTER_VERTICAL, 12);
    methodBox->Add(sortBox, 0, wxLEFT | wxBOTTOM, 20);
    body->Add(methodBox, 0, wxEXPAND | wxBOTTOM, 4);

    auto* resultBox = new wxStaticBoxSizer(wxVERTICAL, this, W("5 集計結果"));
    wxWindow* rb = resultBox->GetStaticBox();
    auto* tools = new wxBoxSizer(wxHORIZONTAL);
    auto* excel = new wxButton(rb, 1021, W("Excelへ出力(&E)"));
    tools->Add(excel, 0, wxRIGHT, 12);
    asNumber_ = new wxCheckBox(rb, 1066, W("数字としてソートする(&N)"));
    tools->Add(asNumber_, 0, wxALIGN_CENTER_VERTICAL);
    resultBox->Add(tools, 0, wxALL, 3);
    // Seven rows in sight keep the dialog within a small screen; the list scrolls.
    list_ = new wxListCtrl(rb, 1069, wxDefaultPosition, wxSize(520, 160),
                           wxLC_REPORT | wxLC_HRULES | wxLC_VRULES);
    list_->SetToolTip(WxFromUtf8(LoadStringById(30058)));
    resultBox->Add(list_, 1, wxEXPAND | wxALL, 3);
    body->Add(resultBox, 1, wxEXPAND);

    // The box is stored as soon as it is clicked, without waiting for a start. Apart from AsNum, p
    // holds only defaults here, so it must not be written with the full Save.
    asNumber_->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) {
        CountingParams p;
        p.AsNum = asNumber_->GetValue() ? 1 : 0;
        p.SaveAsNumber(App().GetProfile());
    });
    excel->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { ExportToExcel(); });
    list_->Bind(wxEVT_LIST_COL_CLICK, [this](wxListEvent& e) { SortByHeader(e.GetColumn()); });
    list_->Bind(wxEVT_LIST_BEGIN_DRAG, [this](wxListEvent&) { DragOut(); });
}

bool CCounting::InitShori() {
    ShoriFrameLink& link = FrameLink();
    // At least one field is assumed, so that the spin range 1 to fields is never empty.
    const int fields = std::max(link.FieldCount(), 1);
    CountingParams p;
    p.Load(App().GetProfile(), fields);
    ShowOwnTargetRecords();
    SetSpinRange(classSpin_, 1, fields);
    SetSpinRange(countSpin_, 1, fields);
    // The returned fields are 0-based while the spins count from 1, hence the + 1: field 2 shows
    // as 3.
    const auto [cls, cnt] = EstablishKeyAndMarkFields(p.BunField, p.CntField);
    classSpin_->SetValue(cls + 1);
    countSpin_->SetValue(cnt + 1);
    cut1_.Set(p.DoCut1, p.CutPos1, p.CutLen1);
    cut2_.Set(p.DoCut2, p.CutPos2, p.CutLen2);
    // Houhou and Sort are used as array indexes without a check, so they must arrive as 0 to 1 and
    // 0 to 2.
    method_[static_cast<size_t>(p.Houhou)]->SetValue(true);
    sort_[static_cast<size_t>(p.Sort)]->SetValue(true);
    caseSensitive_->SetValue(p.Oomoji != 0);
    asNumber_->SetValue(p.AsNum != 0);
    // These headings only serve the empty list before the first run; FillList clears them and adds
    // its own.
    list_->AppendColumn("No", wxLIST_FORMAT_CENTRE, 60);
    list_->AppendColumn(W("分類項目"), wxLIST_FORMAT_LEFT, 120);
    list_->AppendColumn(W("件数"), wxLIST_FORMAT_RIGHT, 100);
    return true;
}

// Reads each setting from the controls and saves them before counting, so the choices are kept
// even if the run fails. The members behind the list change only after success; a failed run
// returns early and leaves the earlier result on show and sortable.
void CCounting::OnStart() {
    AppState& app = App();
    const int fields = std::max(FrameLink().FieldCount(), 1);
    CountingParams p;
    p.ByteMoji = ByteUnits();
    // Back from the 1-based spin to a 0-based field, clamped first: with 5 fields, 3 becomes 2 and
    // 9 becomes 4.
    p.BunField = std::clamp(classSpin_->GetValue(), 1, fields) - 1;
    p.CntField = std::clamp(countSpin_->GetValue(), 1, fields) - 1;
    p.DoCut1 = cut1_.UseValue();
    p.CutPos1 = cut1_.PosValue();
    p.CutLen1 = cut1_.LenValue();
    p.DoCut2 = cut2_.UseValue();
    p.CutPos2 = cut2_.PosValue();
    p.CutLen2 = cut2_.LenValue();
    p.Houhou = method_[1]->GetValue() ? 1 : 0;
    p.Sort = sort_[1]->GetValue() ? 1 : sort_[2]->GetValue() ? 2 : 0;
    p.Oomoji = caseSensitive_->GetValue() ? 1 : 0;
    p.AsNum = asNumber_->GetValue() ? 1 : 0;
    p.SaveAsNumber(app.GetProfile());
    p.Save(app.GetProfile());
    WorkStore& store = *MainStore();
    dv::RecordRange range = ViewRecordRange(store);
    // A negative First means that the view gives no range, so the whole file is counted, from 0 to
    // RecordCount - 1.
    if (range.First < 0) range = {0, store.RecordCount - 1};
    CountingResult result;
    if (!RunReadOnly([&] { return RunCounting(store, this, app, p, range, result); })) return;
    std::vector<CountRow> rows = result.Rows();
    // The last row of the result is the total. It is taken off before the class rows are stored,
    // because sorting must not move it; the result must have at least that row.
    totalRow_ = rows.back();
    rows.pop_back();
    classRows_ = std::move(rows);
    columns_ = result.Columns;
    method_1_ = p.Houhou == 1 ? 2 : 1;
    FillList();
    list_->SetFocus();
}

// ClearAll removes the columns as well as the rows, which is needed because the number of value
// columns can differ from run to run. Freeze and Thaw keep the list from repainting for each
// inserted row.
void CCounting::FillList() {
    list_->Freeze();
    list_->ClearAll();
    list_->AppendColumn("No", wxLIST_FORMAT_CENTRE, 60);
    list_->AppendColumn(W("分類項目"), wxLIST_FORMAT_LEFT, 120);
    for (const std::string& c : columns_)
        list_->AppendColumn(method_1_ == 1 ? W("件数") : WxFromUtf8(Cp932ToUtf8(c)), wxLIST_FORMAT_RIGHT,
                            100);
    // The first cell is inserted as the item itself, so a row must have at least one cell. The
    // other cells are CP932 and are converted for display.
    auto add = [&](const CountRow& row) {
        const long item = list_->InsertItem(list_->GetItemCount(), WxFromUtf8(row[0]));
        for (size_t c = 1; c < row.size(); ++c)
            list_->SetItem(item, static_cast<int>(c), WxFromUtf8(Cp932ToUtf8(row[c])));
    };
    for (const CountRow& row : classRows_) add(row);
    if (!totalRow_.empty()) add(totalRow_);
    if (method_1_ == 2) AutoSizeListColumns(list_);
    list_->Thaw();
}

std::vector<std::string> CCounting::Titles() const {
    std::vector<std::string> titles{"No", "分類項目"};
    for (const std::string& c : columns_) titles.push_back(Cp932ToUtf8(c));
    return titles;
}

// Column 0, the row number, cannot be sorted. Columns 1 to 101 use slots 0 to 100 of
// headerDirections_, which is why the upper limit must match the array's size. Each column keeps
// its own direction: clicking 2, then 3, then 2 again sorts column 2 descending.
void CCounting::SortByHeader(int column) {
    if (column < 1 || column > 101 || classRows_.empty()) return;
    int& direction = headerDirections_[static_cast<size_t>(column - 1)];
    direction = direction == 1 ? 2 : 1; // the first click sorts ascending
    SortCountRows(classRows_, column, direction == 1, asNumber_->GetValue() ? 1 : 0);
    // The total is numbered after the class rows: with 5 of them it gets 6.
    totalRow_[0] = std::to_string(classRows_.size() + 1);
    FillList();
}

void CCounting::ExportToExcel() {
    if (MessageBoxById(static_cast<wxWindow*>(this), "集計結果リストを", 30068,
                       mb::YesNo | mb::IconQuestion) != mb::IdYes)
        return;
    std::vector<std::string> titles;
    // Titles gives UTF-8, but the rows are held in CP932, so the titles are converted to match
    // them.
    for (const std::string& t : Titles()) titles.push_back(Utf8ToCp932(t));
    ExportList list{classRows_};
    if (!totalRow_.empty()) list.Rows.push_back(totalRow_);
    CXlsSub xls(static_cast<wxWindow*>(this));
    xls.ExportToExcel(xls::ShowResultList, "", 1, &list, static_cast<int>(titles.size()), &titles);
}

// With `drag` false the CSV is only written to DragListPath and no drag starts.
void CCounting::DragOut(bool drag) {
    const std::vector<std::string> titles = Titles();
    const int columns = static_cast<int>(titles.size());
    if (drag)
        DragListOut(this, list_, columns, titles);
    else
        SaveListToCsv(this, list_, DragListPath(), columns, titles);
}

} // namespace dv
