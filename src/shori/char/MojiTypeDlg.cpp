/*
 * Lets the user choose character types and limits, extracts the matching strings from the working
 * file and lists them with their counts. strings_ holds the results, and sorting, removing,
 * copying and saving all work on it rather than on the grid. The grid is refilled from strings_
 * after sorting and removal, so a selected row number can serve as an index into it. OnStart
 * replaces the results, and the type flags, the options and the maximum are saved at separate
 * moments.
 */
#include "shori/char/MojiTypeDlg.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>

#include "common/AppState.h"
#include "common/Clipboard.h"
#include "common/Message.h"
#include "document/WorkStore.h"
#include "platform/Profile.h"
#include "platform/WxText.h"
#include "shori/char/ResultGridWx.h"
#include "tools/ListOutput.h"
#include "view/MainStore.h"

namespace dv {

namespace {
// Gives two columns, the string and its count as decimal text; the callers pass 2 as the column
// count to match.
ListRows RowsOf(const std::vector<CountedString>& strings) {
    ListRows rows;
    rows.reserve(strings.size());
    for (const CountedString& s : strings) rows.push_back({s.Text, std::to_string(s.Count)});
    return rows;
}
} // namespace

CMojiType::CMojiType(wxWindow* parent)
    : CShoriDlgFrame(parent, WxFromUtf8("指定文字種抽出"),
                     {.Section = "MojiType", .Features = FontButton, .StartLabel = WxFromUtf8("開始(&G)")}) {
    auto* columns = new wxBoxSizer(wxHORIZONTAL);
    auto* left = new wxBoxSizer(wxVERTICAL);
    auto* g1 = new wxStaticBoxSizer(wxVERTICAL, this, WxFromUtf8("1 抽出文字種:"));
    // The order fixes what each index of types_ means: digits, letters, letters and digits,
    // katakana, kanji. InitShori, OnStart and OnAlpNumClicked rely on these positions.
    const int typeIds[] = {1024, 1037, 1050, 1058, 1066};
    const char* typeLabels[] = {"数字(&1)", "英字(&2)", "英数字(&3)", "全角カタカナ(&4)", "漢字(&5)"};
    for (size_t i = 0; i < types_.size(); ++i) {
        types_[i] = new wxCheckBox(g1->GetStaticBox(), typeIds[i], WxFromUtf8(typeLabels[i]));
        g1->Add(types_[i], 0, wxALL, 2);
    }
    auto* g2 = new wxStaticBoxSizer(wxVERTICAL, this, WxFromUtf8("2 抽出時オプション:"));
    wxWindow* b2 = g2->GetStaticBox();
    // options_ follows this order too: line ends, blanks, letter case, lower-case start. InitShori
    // and OnStart read and write it by position.
    const int optionIds[] = {1077, 1075, 1076, 1078};
    const char* optionLabels[] = {"改行を無視(&R)", "空白を削除(&A)", "大文字・小文字を区別しない(&B)",
                                  "先頭が小文字の英字は無視(&E)"};
    for (size_t i = 0; i < options_.size(); ++i) {
        options_[i] = new wxCheckBox(b2, optionIds[i], WxFromUtf8(optionLabels[i]));
        g2->Add(options_[i], 0, wxALL, 2);
    }
    minLen_ = MakeSpin(b2, 1046, 1, 20, 1);
    maxLen_ = MakeSpin(b2, 1047, 1, 999, 1);
    auto* lengths = new wxFlexGridSizer(3, 4, 4);
    lengths->Add(new wxStaticText(b2, wxID_ANY, WxFromUtf8("最短文字列長")), 0, wxALIGN_CENTER_VERTICAL);
    lengths->Add(minLen_);
    lengths->Add(new wxStaticText(b2, wxID_ANY, "(1-20)"), 0, wxALIGN_CENTER_VERTICAL);
    lengths->Add(new wxStaticText(b2, wxID_ANY, WxFromUtf8("最長文字列長")), 0, wxALIGN_CENTER_VERTICAL);
    lengths->Add(maxLen_);
    lengths->Add(new wxStaticText(b2, wxID_ANY, "(1-999)"), 0, wxALIGN_CENTER_VERTICAL);
    g2->Add(lengths, 0, wxALL, 2);
    auto* maxRow = new wxBoxSizer(wxHORIZONTAL);
    maxRow->Add(new wxStaticText(b2, wxID_ANY, "max"), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 4);
    maxChar_ = new wxChoice(b2, 1067);
    // Entries are added in the order of kMaxCharChoices, so a selection number is also an index
    // into that table.
    for (int n : kMaxCharChoices) maxChar_->Append(wxString::Format("%d", n));
    maxRow->Add(maxChar_);
    g2->Add(maxRow, 0, wxALL, 2);
    left->Add(g1, 0, wxEXPAND | wxBOTTOM, 4);
    left->Add(g2, 0, wxEXPAND);

    auto* right = new wxBoxSizer(wxVERTICAL);
    auto* sorts = new wxBoxSizer(wxHORIZONTAL);
    auto* byString = new wxButton(this, 1017, WxFromUtf8("文字列ソート(&M)"));
    auto* byCount = new wxButton(this, 1018, WxFromUtf8("出現回数ソート(&P)"));
    auto* remove = new wxButton(this, 1022, WxFromUtf8("削除"));
    remove->SetToolTip(WxFromUtf8("リストで選択されている調査文字列を削除します"));
    auto* copy = new wxButton(this, 1023, WxFromUtf8("コピー"));
    copy->SetToolTip(WxFromUtf8("リストで選択されている調査文字列をクリップボードへコピーします"));
    for (wxButton* b : {byString, byCount, remove, copy}) sorts->Add(b, 0, wxRIGHT, 4);
    right->Add(sorts, 0, wxBOTTOM, 4);
    grid_ = CreateResultGrid(this, 1031);
    right->Add(grid_, 1, wxEXPAND);
    auto* g3 = new wxStaticBoxSizer(wxHORIZONTAL, this, WxFromUtf8("3 抽出結果保存:"));
    auto* save = new wxButton(g3->GetStaticBox(), 1019, WxFromUtf8("名前を付けてファイル保存(&S)"));
    auto* copyAll = new wxButton(g3->GetStaticBox(), 1020, WxFromUtf8("すべてクリップボードへコピー(&V)"));
    g3->Add(save, 0, wxALL, 2);
    g3->Add(copyAll, 0, wxALL, 2);
    right->Add(g3, 0, wxEXPAND | wxTOP, 4);

    columns->Add(left, 0, wxRIGHT, 8);
    columns->Add(right, 1, wxEXPAND);
    Body()->Add(columns, 1, wxEXPAND | wxALL, 4);

    types_[2]->Bind(wxEVT_CHECKBOX, &CMojiType::OnAlpNumClicked, this);
    maxChar_->Bind(wxEVT_CHOICE, &CMojiType::OnMaxChanged, this);
    byString->Bind(wxEVT_BUTTON, &CMojiType::OnSortByString, this);
    byCount->Bind(wxEVT_BUTTON, &CMojiType::OnSortByCount, this);
    remove->Bind(wxEVT_BUTTON, &CMojiType::OnDeleteSelectedString, this);
    copy->Bind(wxEVT_BUTTON, &CMojiType::OnCopySelectedString, this);
    save->Bind(wxEVT_BUTTON, &CMojiType::OnSaveExtractionCsv, this);
    copyAll->Bind(wxEVT_BUTTON, &CMojiType::OnCopyAllResults, this);
}

bool CMojiType::InitShori() {
    MojiTypeOptions o;
    o.Load(App().GetProfile());
    const int flags[] = {o.Num, o.Alp, o.AlpNum, o.Kata, o.Kanji};
    for (size_t i = 0; i < types_.size(); ++i) types_[i]->SetValue(flags[i] != 0);
    // SetValue on a check box sends no event, so OnAlpNumClicked doesn't run here and the two
    // boxes have to be enabled or disabled directly.
    types_[0]->Enable(!o.AlpNum);
    types_[1]->Enable(!o.AlpNum);
    const int opts[] = {o.CRCut, o.SpaceCut, o.Upper, o.Name};
    for (size_t i = 0; i < options_.size(); ++i) options_[i]->SetValue(opts[i] != 0);
    minLen_->SetValue(o.MinLen);
    maxLen_->SetValue(o.MaxLen);
    // Finds the entry for the stored maximum, for example 1000 at index 2. A value outside the
    // table would leave the selection as it is.
    for (size_t i = 0; i < std::size(kMaxCharChoices); ++i)
        if (kMaxCharChoices[i] == o.MaxChar) maxChar_->SetSelection(static_cast<int>(i));
    FillExtractionGrid();
    return true;
}

void CMojiType::OnStart() {
    Profile& p = App().GetProfile();
    MojiTypeOptions o;
    // The digit and letter boxes may be disabled and still ticked. Their flags are passed on and
    // saved as they stand; the extractor ignores both when AlpNum is set.
    o.Num = types_[0]->GetValue();
    o.Alp = types_[1]->GetValue();
    o.AlpNum = types_[2]->GetValue();
    o.Kata = types_[3]->GetValue();
    o.Kanji = types_[4]->GetValue();
    // Comes before the test for an empty choice, so the flags are saved even when the start is
    // refused.
    o.SaveTypes(p);
    if (!o.AnyType()) {
        MessageBoxById(this, "抽出文字種に", 30309, mb::Ok | mb::IconError);
        return;
    }
    o.CRCut = options_[0]->GetValue();
    o.SpaceCut = options_[1]->GetValue();
    o.Upper = options_[2]->GetValue();
    o.Name = options_[3]->GetValue();
    o.MinLen = std::clamp(minLen_->GetValue(), 1, 20);
    o.MaxLen = std::clamp(maxLen_->GetValue(), 1, 999);
    // Reversed limits are exchanged and shown corrected: 10 and 3 become 3 and 10. Both stay
    // within their ranges, since the maximum was below a minimum of at most 20.
    if (o.MaxLen < o.MinLen) {
        std::swap(o.MinLen, o.MaxLen);
        minLen_->SetValue(o.MinLen);
        maxLen_->SetValue(o.MaxLen);
    }
    o.SaveOptions(p);
    // GetSelection gives -1 when nothing is selected, which becomes index 0 and so 200. The
    // maximum isn't part of the options saved above; OnMaxChanged stores it when the user changes
    // it.
    o.MaxChar = kMaxCharChoices[std::max(0, maxChar_->GetSelection())];
    strings_.clear();
    bool overflow = false;
    WorkStore& store = *MainStore();
    if (!store.WorkingFile) return;
    if (!RunReadOnly([&] { return ExtractCharacterTypes(*store.WorkingFile, o, strings_, overflow) == 1; }))
        return;
    // No match is reported as an error, after the grid has been refilled from the empty list so
    // that no earlier results remain on view.
    if (strings_.empty()) {
        FillExtractionGrid();
        MessageBoxById(this, "", 30882, mb::Ok | mb::IconError);
        return;
    }
    // Overflow doesn't discard anything: the strings found up to the maximum are still listed,
    // with their full counts.
    if (overflow) MessageBoxById(this, "", 30883, mb::Ok | mb::IconInformation);
    FillExtractionGrid();
}

void CMojiType::FillExtractionGrid() {
    FillResultGrid(*grid_, "文字列と出現回数", strings_);
}

// Each of the two sort keys has its own direction, which flips after every sort, so pressing the
// same button again reverses the list. With fewer than two rows nothing is sorted and the
// direction stays unchanged.
void CMojiType::OnSort(bool byCount) {
    if (strings_.size() < 2) return;
    bool& ascending = ascending_[byCount ? 1 : 0];
    App().GetUi().SetStatusInfo("ソート中...");
    SortCountedStrings(strings_, byCount, ascending);
    App().GetUi().SetStatusInfo("");
    ascending = !ascending;
    FillExtractionGrid();
}

void CMojiType::OnSortByString(wxCommandEvent&) {
    OnSort(false);
}

void CMojiType::OnSortByCount(wxCommandEvent&) {
    OnSort(true);
}

void CMojiType::OnDeleteSelectedString(wxCommandEvent&) {
    const int i = GetSelectedEntryIndex(*grid_);
    // The index is tested at both ends before use, since there may be no selected row or no
    // results at all.
    if (i < 0 || static_cast<size_t>(i) >= strings_.size()) return;
    RemoveExtractedString(static_cast<size_t>(i));
    FillExtractionGrid();
}

// Later entries move up by one, so the grid must be refilled before its row numbers are used
// again.
void CMojiType::RemoveExtractedString(size_t index) {
    strings_.erase(strings_.begin() + static_cast<std::ptrdiff_t>(index));
}

// Copies the string alone, without its count; OnCopyAllResults copies both columns.
void CMojiType::OnCopySelectedString(wxCommandEvent&) {
    const int i = GetSelectedEntryIndex(*grid_);
    if (i >= 0 && static_cast<size_t>(i) < strings_.size())
        SetClipboardText(this, strings_[static_cast<size_t>(i)].Text, 0);
}

// Letters-and-digits covers both other types, so their boxes are disabled while it is ticked.
// Their own ticks are kept and count again once it is cleared.
void CMojiType::OnAlpNumClicked(wxCommandEvent&) {
    types_[0]->Enable(!types_[2]->GetValue());
    types_[1]->Enable(!types_[2]->GetValue());
}

void CMojiType::OnMaxChanged(wxCommandEvent&) {
    // Only the maximum is taken from the dialog. The other members keep their defaults, so this
    // object must go through SaveMaxChar and not through the other save functions.
    MojiTypeOptions o;
    o.MaxChar = kMaxCharChoices[maxChar_->GetSelection()];
    o.SaveMaxChar(App().GetProfile());
}

void CMojiType::OnSaveExtractionCsv(wxCommandEvent&) {
    // Besides skipping a pointless save, this guards front() below, which needs at least one
    // string.
    if (strings_.empty()) return;
    SaveFileListToCsv(this, RowsOf(strings_), 2, strings_.front().Text, "");
}

void CMojiType::OnCopyAllResults(wxCommandEvent&) {
    if (strings_.empty()) return;
    // Uses the same rows as the CSV file, in the order last sorted and without the strings the
    // user removed.
    SetClipboardText(this, ListClipboardText(RowsOf(strings_), 2), 0);
}

} // namespace dv
