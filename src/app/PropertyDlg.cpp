/*
 * Shows figures about the loaded data in four blocks and fills them in two stages. The constructor
 * builds the controls and enters the five measures it can read at once, then starts a short
 * one-shot timer. CompleteCounts, run by that timer, adds the two field-width measures, the
 * character occurrences and the records per field count, so the dialog need not wait for the scans
 * before it appears. The choices for the character count travel through the profile: the controls
 * write them there and CountCharacters reads them back, which is why a changed choice takes effect
 * only at the next count.
 */
#include "app/PropertyDlg.h"

#include <algorithm>

#include <wx/artprov.h>
#include <wx/bmpbuttn.h>
#include <wx/button.h>
#include <wx/choice.h>
#include <wx/listctrl.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "app/CharCount.h"
#include "common/AppState.h"
#include "common/Message.h"
#include "common/Numbers.h"
#include "common/Paths.h"
#include "common/ProgressScope.h"
#include "common/StringTable.h"
#include "common/ToolFiles.h"
#include "document/RecordLengths.h"
#include "office/bridge/WorkbookWrite.h"
#include "office/bridge/XlsSub.h"
#include "platform/Cp932.h"
#include "platform/WxText.h"
#include "view/ChildView.h"
#include "view/ListCtrl.h"

namespace {

using dv::W;

// Thousands separators for counts of any size.
wxString Grouped(int64_t n) {
    // The sign is set aside here and put back at the end, so that it does not count as a digit
    // when the commas are placed.
    const std::string digits = std::to_string(n < 0 ? -n : n);
    std::string out;
    for (size_t i = 0; i < digits.size(); ++i) {
        // A comma goes in wherever the digits still to come are a multiple of three. For 1234567
        // that is before index 1 (6 left) and index 4 (3 left), giving 1,234,567; i > 0 keeps
        // 123456 from starting with a comma.
        if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    return dv::WxFromUtf8((n < 0 ? "-" : "") + out);
}

// The fixed texts of one row in the measures list: name and unit go into its columns, the
// explanation below the list when the row is selected.
struct Measure {
    const char* Name;
    const char* Unit;
    const char* Explanation;
};
// The index is the row in the measures list. The order must match the values array of the
// constructor for rows 0 to 4 and the rows 5 and 6 that CompleteCounts sets.
const Measure kMeasures[7] = {
    {"レコード数", "レコード", "現在のファイル内の全レコード数"},
    {"最多フィールド数", "フィールド", "一番フィールド数の多いレコードのフィールド数"},
    {"最少フィールド数", "フィールド", "一番フィールド数の少ないレコードのフィールド数"},
    {"最長レコード長", "バイト", "全レコードの中で、一番長いレコードの長さ"},
    {"最短レコード長", "バイト", "全レコードの中で、一番短いレコードの長さ"},
    {"最長フィールド長", "バイト", "一番長いフィールドの長さ"},
    {"最短フィールド長", "バイト",
     "各フィールドの最大長の中で、最も短いフィールドの長さ\n※ "
     "全フィールドの中で一番短いフィールドの長さではありません。"},
};

// Choices of the max box in the order they are appended, so a selection index is also an index
// here. The profile stores the number itself, not the index.
const int kMaxChars[7] = {200, 500, 1000, 2000, 4000, 6000, 9000};
// Column headings of the occurrence list, used again for dragging it out and for the export to
// Excel.
const char* const kTitles[4] = {"回数", "文字", "コード", "10進"};

// The headings as UTF-8 strings for dragging; ExportToExcel makes its own copy in CP932.
std::vector<std::string> Titles() {
    return {kTitles, kTitles + 4};
}

// Control ids of the character type buttons. They are not consecutive, so the code works with the
// index 0 to 4, which is also the value saved as CharType.
constexpr int kTypeIds[5] = {1033, 1036, 1041, 1044, 1045};

} // namespace

CPropertyDlg::CPropertyDlg(wxWindow* parent, CChildView& view)
    : wxDialog(parent, wxID_ANY, W("プロパティ"), wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER),
      view_(view), timer_(this, 1) {
    dv::Profile& profile = dv::App().GetProfile();
    auto* top = new wxBoxSizer(wxVERTICAL);
    auto* pathRow = new wxBoxSizer(wxHORIZONTAL);
    pathRow->Add(new wxStaticText(this, wxID_ANY, W("現在のファイル：")), 0,
                 wxALIGN_CENTER_VERTICAL | wxRIGHT, 4);
    pathRow->Add(new wxTextCtrl(this, 1001, dv::WxFromUtf8(view.Store.DocumentPath), wxDefaultPosition,
                                wxSize(420, -1), wxTE_READONLY),
                 1, wxRIGHT, 4);
    auto* folder = new wxBitmapButton(this, 1020, wxArtProvider::GetBitmap(wxART_FOLDER_OPEN, wxART_BUTTON));
    folder->SetToolTip(W("保存場所のフォルダを表示します"));
    pathRow->Add(folder);
    top->Add(pathRow, 0, wxEXPAND | wxALL, 6);

    auto* columns = new wxBoxSizer(wxHORIZONTAL);
    // 1: the occurrence list.
    auto* left = new wxStaticBoxSizer(wxVERTICAL, this, W("1 文字出現回数リスト："));
    // Controls inside a group are children of its static box, not of the dialog. Their button
    // events still reach the dialog, because command events travel up to the parent windows.
    wxWindow* box1 = left->GetStaticBox();
    auto* maxRow = new wxBoxSizer(wxHORIZONTAL);
    maxRow->Add(new wxStaticText(box1, wxID_ANY, "max"), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 4);
    maxChar_ = new wxChoice(box1, 1067);
    for (int n : kMaxChars) maxChar_->Append(wxString::Format("%d", n));
    maxChar_->SetToolTip(
        W("回数調査する最大文字数を選択します\nメモリの少ないパソコンでは文字数を少なくしてください"));
    maxRow->Add(maxChar_);
    left->Add(maxRow, 0, wxALL, 4);
    const char* typeLabels[5] = {"すべて(&0)", "全角のみ(&1)", "半角のみ(&2)", "半角英字のみ(&3)",
                                 "漢字のみ(&4)"};
    auto* types = new wxGridSizer(2, 2, 4);
    // Only the first button carries wxRB_GROUP; the four after it join its group, so one choice
    // excludes the others.
    for (int i = 0; i < 5; ++i) {
        types_[i] = new wxRadioButton(box1, kTypeIds[i], W(typeLabels[i]), wxDefaultPosition, wxDefaultSize,
                                      i == 0 ? wxRB_GROUP : 0);
        types->Add(types_[i]);
    }
    left->Add(types, 0, wxALL, 4);
    auto* listButtons = new wxBoxSizer(wxHORIZONTAL);
    auto* excel = new wxButton(box1, 1021, W("Excelへ出力(&E)"));
    excel->SetToolTip(W("リストの内容をExcelにセットして表示します"));
    auto* refresh = new wxButton(box1, 1022, W("更新(&R)"));
    refresh->SetToolTip(W("変更した設定で再度回数調査を実施してリストを更新します"));
    listButtons->Add(excel, 0, wxRIGHT, 4);
    listButtons->Add(refresh);
    left->Add(listButtons, 0, wxALL, 4);
    occurrences_ = new wxListCtrl(box1, 1070, wxDefaultPosition, wxSize(300, 300),
                                  wxLC_REPORT | wxLC_SINGLE_SEL | wxLC_HRULES | wxLC_VRULES);
    for (int c = 0; c < 4; ++c) occurrences_->InsertColumn(c, W(kTitles[c]), wxLIST_FORMAT_CENTRE, 70);
    // The tooltip is set only when the string table has a text for this number, as the lookup can
    // give null.
    if (const char* tip = dv::LoadStringById(30058)) occurrences_->SetToolTip(W(tip));
    left->Add(occurrences_, 1, wxEXPAND | wxALL, 4);
    columns->Add(left, 0, wxEXPAND | wxALL, 4);

    auto* right = new wxBoxSizer(wxVERTICAL);
    auto* totals = new wxStaticBoxSizer(wxVERTICAL, this, W("2 総文字数："));
    total_ = new wxStaticText(totals->GetStaticBox(), 1000, "");
    // The two line breaks reserve three lines of height when the dialog is fitted, before the real
    // totals are known.
    totals_ = new wxStaticText(totals->GetStaticBox(), 1002, "\n\n");
    totals->Add(total_, 0, wxALL, 4);
    totals->Add(totals_, 0, wxALL, 4);
    right->Add(totals, 0, wxEXPAND | wxALL, 4);

    auto* records = new wxStaticBoxSizer(wxVERTICAL, this, W("3 レコードとフィールド"));
    wxWindow* box3 = records->GetStaticBox();
    measures_ = new wxListCtrl(box3, 1069, wxDefaultPosition, wxSize(380, 200),
                               wxLC_REPORT | wxLC_SINGLE_SEL | wxLC_HRULES | wxLC_VRULES);
    measures_->InsertColumn(0, W("№"), wxLIST_FORMAT_CENTRE);
    measures_->InsertColumn(1, W("項目"));
    measures_->InsertColumn(2, W("内容"), wxLIST_FORMAT_RIGHT);
    measures_->InsertColumn(3, W("単位"));
    records->Add(measures_, 0, wxEXPAND | wxALL, 4);
    // Three lines are reserved here too: the longest explanation has a heading and two lines.
    explanation_ = new wxStaticText(box3, 1038, "\n\n");
    records->Add(explanation_, 0, wxEXPAND | wxALL, 4);
    auto* find = new wxButton(box3, 1019, W("最多・最少フィールドのレコード調査(&A)"));
    find->SetToolTip(W("すべてレコードを調査して、フィールドの一番多いレコード№と\nフィールドの一番少ないレコ"
                       "ード№を表示します"));
    records->Add(find, 0, wxALL, 4);
    right->Add(records, 0, wxEXPAND | wxALL, 4);

    auto* histogramBox = new wxStaticBoxSizer(wxVERTICAL, this, W("4 フィールド数別レコード数"));
    histogram_ = new wxListCtrl(histogramBox->GetStaticBox(), 1071, wxDefaultPosition, wxSize(200, 120),
                                wxLC_REPORT | wxLC_SINGLE_SEL | wxLC_HRULES | wxLC_VRULES);
    histogram_->InsertColumn(0, W("フィールド数"), wxLIST_FORMAT_RIGHT, 90);
    histogram_->InsertColumn(1, W("レコード数"), wxLIST_FORMAT_RIGHT, 90);
    histogramBox->Add(histogram_, 1, wxEXPAND | wxALL, 4);
    right->Add(histogramBox, 1, wxEXPAND | wxALL, 4);
    columns->Add(right, 1, wxEXPAND);
    top->Add(columns, 1, wxEXPAND);
    top->Add(new wxButton(this, wxID_CANCEL, W("閉じる(&C)")), 0, wxALIGN_RIGHT | wxALL, 8);

    // Measures 1 to 5 now, 6 and 7 when the timer has run.
    const int values[5] = {view.Store.RecordCount, view.Store.FieldCount, view.Store.FewestFields,
                           dv::LongestRecordBytes(view.Store), dv::ShortestRecordBytes(view.Store)};
    // All seven rows are inserted now, because SetMeasure only fills columns of a row that exists.
    // The last two show just their number until CompleteCounts runs.
    for (long r = 0; r < 7; ++r) {
        measures_->InsertItem(r, wxString::Format("%d", static_cast<int>(r + 1)));
        if (r < 5) SetMeasure(r, values[r]);
    }
    dv::AutoSizeListColumns(measures_);
    measures_->SetItemState(0, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED,
                            wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
    // The selection handler is bound further down, so selecting row 0 above does not bring up its
    // explanation; it is shown directly.
    ShowMeasure(0);

    const int maxChar = profile.GetInt("Last", "MaxChar", 4000);
    // A saved number that is not among the choices leaves the first one, 200, selected.
    int item = 0;
    for (int i = 0; i < 7; ++i)
        if (kMaxChars[i] == maxChar) item = i;
    maxChar_->SetSelection(item);
    // The saved type is used as an array index, so it is forced into 0 to 4: a stored 9 selects
    // the last button.
    const int type = std::clamp(profile.GetInt("Last", "CharType", 0), 0, 4);
    types_[type]->SetValue(true);

    SetSizerAndFit(top);
    // The fitted size becomes the minimum, and the maximum fixes the width while -1 leaves the
    // height free. The user can therefore only make the dialog taller, which gives the lists more
    // rows.
    SetMinSize(GetSize());
    SetMaxSize(wxSize(GetSize().x, -1));
    CentreOnParent();

    measures_->Bind(wxEVT_LIST_ITEM_SELECTED, [this](wxListEvent& e) { ShowMeasure(e.GetIndex()); });
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { FindMostAndFewest(); }, 1019);
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { dv::OpenFolderInExplorer(this, view_.Store.DocumentPath); },
        1020);
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { ExportToExcel(); }, 1021);
    Bind(
        wxEVT_BUTTON,
        [this](wxCommandEvent&) {
            if (CountCharacters() && occurrences_->GetItemCount() > 0) {
                occurrences_->SetItemState(0, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
                occurrences_->SetFocus();
            }
        },
        1022);
    maxChar_->Bind(wxEVT_CHOICE, [this](wxCommandEvent&) {
        // With nothing selected GetSelection gives -1, which would index before the array; the
        // first choice is taken instead.
        const int sel = std::max(0, maxChar_->GetSelection());
        dv::App().GetProfile().WriteInt("Last", "MaxChar", kMaxChars[sel]);
    });
    // The index is captured by value, since each handler outlives its turn of the loop.
    for (int i = 0; i < 5; ++i)
        types_[i]->Bind(wxEVT_RADIOBUTTON,
                        [i](wxCommandEvent&) { dv::App().GetProfile().WriteInt("Last", "CharType", i); });
    occurrences_->Bind(wxEVT_LIST_BEGIN_DRAG,
                       [this](wxListEvent&) { dv::DragListOut(this, occurrences_, 4, Titles()); });
    Bind(wxEVT_TIMER, [this](wxTimerEvent&) { CompleteCounts(); });
    // Started last, when every control that CompleteCounts fills exists. It fires from the event
    // loop, once.
    timer_.StartOnce(10);
}

// Fills columns 1 to 3 of a row already inserted; column 0 holds the row number.
void CPropertyDlg::SetMeasure(long row, int value) {
    measures_->SetItem(row, 1, W(kMeasures[row].Name));
    measures_->SetItem(row, 2, Grouped(value));
    measures_->SetItem(row, 3, W(kMeasures[row].Unit));
}

void CPropertyDlg::ShowMeasure(long row) {
    // The row comes from a list event and indexes kMeasures, so one outside the table is ignored.
    if (row < 0 || row >= 7) return;
    explanation_->SetLabel(W("【") + W(kMeasures[row].Name) + W("】\n　") + W(kMeasures[row].Explanation));
}

void CPropertyDlg::CompleteCounts() {
    // When this is called directly before the timer has fired, stopping it keeps the same work
    // from being done a second time.
    timer_.Stop();
    int widest = 0, narrowest = 0;
    // Bounded by both the field count and the size of FieldWidths. Field 0 seeds both results,
    // otherwise the minimum would stay at 0: widths 5, 12, 3 give 12 and 3. Without fields both
    // remain 0.
    for (int f = 0; f < view_.Store.FieldCount && f < static_cast<int>(view_.Store.FieldWidths.size()); ++f) {
        const int w = view_.Store.FieldWidths[static_cast<size_t>(f)];
        widest = f == 0 ? w : std::max(widest, w);
        narrowest = f == 0 ? w : std::min(narrowest, w);
    }
    SetMeasure(5, widest);
    SetMeasure(6, narrowest);
    dv::AutoSizeListColumns(measures_);
    // The first row is selected and focused only when there is one; after a failed count the list
    // is empty. The histogram is filled either way.
    if (CountCharacters() && occurrences_->GetItemCount() > 0) {
        occurrences_->SetItemState(0, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
        occurrences_->SetFocus();
    }
    FillHistogram();
}

bool CPropertyDlg::CountCharacters() {
    // Cleared before anything can fail, so no rows of an earlier count remain when false is
    // returned.
    occurrences_->DeleteAllItems();
    if (!view_.Store.IsLoaded()) return false;
    dv::Profile& profile = dv::App().GetProfile();
    dv::Ui& ui = dv::App().GetUi();
    dv::CharCountResult result;
    // Scaled to 1000 because the callback below reports its progress in thousandths.
    dv::ProgressScope progress(1000);
    std::string failure;
    {
        // The busy state covers only the count and ends with this block, before a failure message
        // can appear.
        dv::BusyScope busy(ui);
        failure = dv::CountDataCharacters(this, view_.Store, profile.GetInt("Last", "MaxChar", 4000),
                                          profile.GetInt("Last", "CharType", 0), result,
                                          [&ui](int permille) { ui.SetProgressPos(permille); });
    }
    ui.SetProgressPos(0);
    if (!failure.empty()) {
        view_.Store.ShowDataReadFailure(this, failure);
        return false;
    }
    total_->SetLabel(Grouped(result.HalfWidth + result.FullWidth) + W("文字"));
    totals_->SetLabel(W("半角 :\t\t") + Grouped(result.HalfWidth) + W("文字\n全角 :\t\t") +
                      Grouped(result.FullWidth) + W("文字\n改行 :\t\t") + Grouped(result.LineEnds) +
                      W("回\n"));
    // The list orders its rows by the text of the count, largest first.
    std::vector<std::vector<std::string>> rows;
    rows.reserve(result.Rows.size());
    for (const auto& c : result.Rows) rows.push_back(dv::OccurrenceCells(c));
    // The sort is stable, so rows with the same count text keep the order in which the count
    // delivered them.
    std::stable_sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a[0] > b[0]; });
    occurrences_->Freeze();
    for (size_t r = 0; r < rows.size(); ++r) {
        const long row = occurrences_->InsertItem(static_cast<long>(r), dv::WxFromUtf8(rows[r][0]));
        // Cells 1 to 3 hold CP932 text and are converted to UTF-8 first; the count in cell 0 is
        // passed on as it is.
        for (int c = 1; c < 4; ++c)
            occurrences_->SetItem(row, c, dv::WxFromUtf8(dv::Cp932ToUtf8(rows[r][static_cast<size_t>(c)])));
    }
    occurrences_->Thaw();
    // The totals have changed their size since the dialog was fitted, so the controls are arranged
    // again.
    Layout();
    return true;
}

void CPropertyDlg::FillHistogram() {
    histogram_->DeleteAllItems();
    if (!view_.Store.IsLoaded()) return;
    // Only the first byte of the delimiter is used, and a comma stands in when none is set, since
    // an empty string has no first character to take.
    const char delimiter = dv::App().FieldDelimiter.empty() ? ',' : dv::App().FieldDelimiter[0];
    std::string failure;
    const auto rows = dv::FieldCountHistogram(view_.Store, delimiter, failure);
    if (!failure.empty()) {
        view_.Store.ShowDataReadFailure(this, failure);
        return;
    }
    for (size_t r = 0; r < rows.size(); ++r) {
        const long row = histogram_->InsertItem(static_cast<long>(r), wxString::Format("%d", rows[r].first));
        histogram_->SetItem(row, 1, wxString::Format("%lld", static_cast<long long>(rows[r].second)));
    }
}

void CPropertyDlg::FindMostAndFewest() {
    if (!view_.Store.IsLoaded()) return;
    // When the largest and the smallest field count are equal, no record stands out, so a message
    // is shown and the scan is skipped.
    if (view_.Store.FieldCount == view_.Store.FewestFields) {
        dv::MessageBoxById(this, "", 30063, dv::mb::IconInformation);
        return;
    }
    const char delimiter = dv::App().FieldDelimiter.empty() ? ',' : dv::App().FieldDelimiter[0];
    dv::FieldExtremes e;
    {
        dv::BusyScope busy(dv::App().GetUi());
        e = dv::FindFieldExtremes(view_.Store, delimiter);
    }
    if (!e.Failure.empty()) {
        view_.Store.ShowDataReadFailure(this, e.Failure);
        return;
    }
    // The record indexes count from 0 and are shown from 1: index 0 appears as 第1レコード.
    const std::string text = "最多フィールド - 第" + std::to_string(e.Most + 1) +
                             "レコード\n最少フィールド - 第" + std::to_string(e.Fewest + 1) + "レコード\n\n";
    dv::MessageBoxById(this, text, 30073, dv::mb::IconInformation);
}

// Exports what the list shows at this moment without counting again, so choices changed since the
// last count have no influence. Any answer but yes ends it.
void CPropertyDlg::ExportToExcel() {
    if (dv::MessageBoxById(this, "文字出現回数リストを", 30068, dv::mb::YesNo | dv::mb::IconQuestion) !=
        dv::mb::IdYes)
        return;
    std::vector<std::string> titles;
    // The headings go to the export in CP932, unlike those that Titles gives for dragging.
    for (const char* t : kTitles) titles.push_back(dv::Utf8ToCp932(t));
    const dv::ExportList list{dv::ListCells(occurrences_, 4)};
    dv::CXlsSub xls(static_cast<wxWindow*>(this));
    xls.ExportToExcel(dv::xls::ShowListQuoted, "", 1, &list, 4, &titles);
}
