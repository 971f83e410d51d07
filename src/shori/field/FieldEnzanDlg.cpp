/*
 * Lets the user build a formula on the column headers of a sample grid and runs it over the target
 * records. Clicking a header changes the mark of its field in marks_, while dragging headers sets
 * the order of the terms; CurrentTerms brings the two together. InitShori loads the settings and
 * then sets up the grid's columns, marks and sample rows. OnStart saves the settings, has
 * ConfirmFormula check the formula and ask the user, and then starts the worker; once the result
 * is committed, the new field becomes the marked and current one.
 */
#include "shori/field/FieldEnzanDlg.h"

#include <algorithm>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/grid.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "common/AppState.h"
#include "common/Message.h"
#include "document/WorkStore.h"
#include "platform/Cp932.h"
#include "platform/Profile.h"
#include "platform/WxText.h"
#include "shori/field/FieldEdit.h"
#include "shori/field/FieldEnzan.h"
#include "view/MainStore.h"

namespace dv {

namespace {
constexpr int kPreviewRows = 10;
// Indexed by the FormulaMark values, so the order must follow that enum. The 6 in
// OnFormulaHeaderClick is the number of entries here.
const char* const kMarks[] = {"□", "1", "＋", "－", "×", "÷"};
} // namespace

CFieldEnzan::CFieldEnzan(wxWindow* parent)
    : CShoriDlgFrame(
          parent, WxFromUtf8("フィールド演算"),
          {.Section = "FieldEnzan", .Features = FontButton | RecordRange, .TargetMode = Target::None}) {
    wxStaticBoxSizer* g2 = AddGroup("2 演算の順序と演算子");
    wxWindow* box2 = g2->GetStaticBox();
    last_ = new wxTextCtrl(box2, 1007, "", wxDefaultPosition, wxSize(-1, -1), wxTE_READONLY | wxBORDER_NONE);
    g2->Add(last_, 0, wxEXPAND | wxALL, 2);
    grid_ = new wxGrid(box2, 1069, wxDefaultPosition, wxSize(600, 200));
    g2->Add(grid_, 1, wxEXPAND | wxALL, 2);
    g2->Add(new wxStaticText(
                box2, wxID_ANY,
                WxFromUtf8("見出しを左右にドラッグ＆ドロップして、演算の順序を指定、見出しの□をクリックして"
                           "演算子を指定します。\n※ 演算の最初の項目（計算式の一番左側の値）には演算子"
                           "ではなく、1 をセットします。")),
            0, wxALL, 2);
    auto* clearRow = new wxBoxSizer(wxHORIZONTAL);
    clearRow->Add(
        new wxStaticText(box2, wxID_ANY,
                         WxFromUtf8("※ クリックする度に、□１＋－×÷の順に切り替わります。（Shiftキーを押し"
                                    "ながらクリックしたときは、逆順）\n※ 見出しの□に、1または演算子のセット"
                                    "されていない項目は無視されます。")),
        1, wxALIGN_CENTER_VERTICAL);
    auto* clear = new wxButton(box2, 1029, WxFromUtf8("クリア(&K)"));
    clear->SetToolTip(WxFromUtf8("リストの見出しに設定されている内容をクリアします"));
    clearRow->Add(clear, 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 8);
    g2->Add(clearRow, 0, wxEXPAND | wxALL, 2);

    wxStaticBoxSizer* g3 = AddGroup("3 演算方法");
    wxWindow* box3 = g3->GetStaticBox();
    auto* methods = new wxFlexGridSizer(2, wxSize(16, 2));
    // wxRB_GROUP opens a group that the next radio button joins, so the two must be created one
    // after the other.
    precedence_ = new wxRadioButton(box3, 1003, WxFromUtf8("演算子の優先順位で演算する(&1)"),
                                    wxDefaultPosition, wxDefaultSize, wxRB_GROUP);
    leftToRight_ = new wxRadioButton(box3, 1005, WxFromUtf8("項目の順序で演算する(&2)"));
    methods->Add(precedence_);
    methods->Add(new wxStaticText(box3, wxID_ANY, WxFromUtf8("例) 1 + 2 × 3 = 7")));
    methods->Add(leftToRight_);
    methods->Add(new wxStaticText(box3, wxID_ANY, WxFromUtf8("例) 1 + 2 × 3 = 9")));
    g3->Add(methods, 0, wxALL, 2);

    const int fields = MainStore() ? MainStore()->FieldCount : 0;
    wxStaticBoxSizer* g4 = AddGroup("4 結果フィールド");
    wxWindow* box4 = g4->GetStaticBox();
    auto* row4 = new wxBoxSizer(wxHORIZONTAL);
    row4->Add(new wxStaticText(box4, wxID_ANY, WxFromUtf8("(1) 作成位置")), 0, wxALIGN_CENTER_VERTICAL);
    // 0 is a valid position, in front of the first field. Without a store the range shrinks to 0
    // alone.
    maeField_ = MakeSpin(box4, 1026, 0, fields, 0);
    row4->Add(maeField_, 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 6);
    row4->Add(new wxStaticText(box4, wxID_ANY, WxFromUtf8("の後に挿入　※ 0のときは、先頭")), 0,
              wxALIGN_CENTER_VERTICAL | wxLEFT, 4);
    row4->Add(new wxStaticText(box4, wxID_ANY, WxFromUtf8("(2) 小数桁数")), 0,
              wxALIGN_CENTER_VERTICAL | wxLEFT, 16);
    // The same 0 to 7 as the range of the Shosu setting; a change has to be made in both, and in
    // the clamp in OnStart.
    shosu_ = MakeSpin(box4, 1027, 0, 7, 0);
    row4->Add(shosu_, 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 6);
    row4->Add(new wxStaticText(box4, wxID_ANY, WxFromUtf8("(0～7)")), 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 4);
    g4->Add(row4, 0, wxALL, 2);
    nonZero_ = new wxCheckBox(box4, 1037, WxFromUtf8("※ 小数部の不要な0は付けない(&U)"));
    g4->Add(nonZero_, 0, wxALL, 2);

    wxStaticBoxSizer* g5 = AddGroup("5 その他");
    wxWindow* box5 = g5->GetStaticBox();
    nonNum_ =
        new wxCheckBox(box5, 1024, WxFromUtf8("(1) 演算対象に数値以外の文字があったときは、0とみなす(&T)"));
    g5->Add(nonNum_, 0, wxALL, 2);
    auto* row5 = new wxBoxSizer(wxHORIZONTAL);
    row5->Add(new wxStaticText(box5, wxID_ANY, WxFromUtf8("(2) 演算不能時の結果文字")), 0,
              wxALIGN_CENTER_VERTICAL);
    mojiNG_ = new wxTextCtrl(box5, 1001, "", wxDefaultPosition, wxSize(100, -1));
    row5->Add(mojiNG_, 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 6);
    auto* star = new wxButton(box5, 1017, WxFromUtf8("★"), wxDefaultPosition, wxSize(36, -1));
    star->SetToolTip(WxFromUtf8("★をセットします"));
    auto* ng = new wxButton(box5, 1018, "NG", wxDefaultPosition, wxSize(44, -1));
    ng->SetToolTip(WxFromUtf8("NGをセットします"));
    row5->Add(star, 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 4);
    row5->Add(ng, 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 2);
    g5->Add(row5, 0, wxALL, 2);

    clear->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnClearFormulaMarks(); });
    star->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { mojiNG_->SetValue(WxFromUtf8("★")); });
    ng->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { mojiNG_->SetValue("NG"); });
    maeField_->Bind(wxEVT_SPINCTRL, [this](wxSpinEvent& e) { OnSelectFieldSpin(e.GetPosition()); });
    grid_->Bind(wxEVT_GRID_LABEL_LEFT_CLICK, &CFieldEnzan::OnFormulaHeaderClick, this);
}

bool CFieldEnzan::InitShori() {
    ShowOwnTargetRecords();
    WorkStore& store = *MainStore();
    FieldEnzanOptions o;
    Profile& p = App().GetProfile();
    // Loading with the current field count keeps MaeField within the range the spin control was
    // given.
    o.Load(p, store.FieldCount);
    (o.Formula.EnsanYusen ? precedence_ : leftToRight_)->SetValue(true);
    maeField_->SetValue(o.MaeField);
    shosu_->SetValue(o.Formula.Shosu);
    SetDataText(mojiNG_, o.Formula.MojiNG);
    // The last formula is kept as display text only. The marks are not restored from it:
    // SetupFormulaList starts them all at 0.
    if (!o.Last.empty()) last_->SetValue(WxFromUtf8("(前回の演算)  " + o.Last));
    nonNum_->SetValue(o.Formula.NonNum != 0);
    nonZero_->SetValue(o.Formula.NonZero != 0);
    SetupFormulaList();
    return true;
}

void CFieldEnzan::SetupFormulaList() {
    // A negative count would turn into a huge size in the marks_ assignment below, so it is raised
    // to 0.
    const int fields = std::max(MainStore() ? MainStore()->FieldCount : 0, 0);
    // wxGrid allows CreateGrid once per grid, so this method must not be used to refresh the list;
    // FillFormulaPreview can be called again.
    grid_->CreateGrid(0, fields);
    grid_->EnableEditing(false);
    grid_->EnableDragColMove(true);
    grid_->EnableDragRowSize(false);
    grid_->SetRowLabelSize(0);
    // Has to come before the loop, because ShowMark looks up the mark of the column it labels.
    marks_.assign(static_cast<size_t>(fields), 0);
    for (int k = 0; k < fields; ++k) {
        grid_->SetColSize(k, 60);
        ShowMark(k);
    }
    FillFormulaPreview();
}

void CFieldEnzan::FillFormulaPreview() {
    WorkStore& store = *MainStore();
    // The sample starts at the top record of the view, not at the first target record.
    const auto rows = ReadSampleRows(store, store.TopRecord, kPreviewRows);
    // Old rows go first, so that a second call replaces the sample. Columns, their order and the
    // marks are untouched.
    if (grid_->GetNumberRows() > 0) grid_->DeleteRows(0, grid_->GetNumberRows());
    grid_->AppendRows(static_cast<int>(rows.size()));
    // ReadSampleRows cuts lines by the store's present FieldCount, so the column test guards
    // against more cells than the grid was created with.
    for (size_t r = 0; r < rows.size(); ++r)
        for (size_t k = 0; k < rows[r].size() && static_cast<int>(k) < grid_->GetNumberCols(); ++k)
            grid_->SetCellValue(static_cast<int>(r), static_cast<int>(k),
                                WxFromUtf8(Cp932ToUtf8(rows[r][k])));
}

void CFieldEnzan::ShowMark(int column) {
    // The number is that of the field, not of the display position: column 2 with mark 2 reads "＋
    // 3" wherever it has been dragged.
    grid_->SetColLabelValue(column, WxFromUtf8(std::string(kMarks[marks_[static_cast<size_t>(column)]]) +
                                               " " + std::to_string(column + 1)));
}

void CFieldEnzan::OnFormulaHeaderClick(wxGridEvent& e) {
    const int column = e.GetCol();
    // A click on the corner or on a row label reports column -1.
    if (column < 0 || column >= static_cast<int>(marks_.size())) return;
    int& mark = marks_[static_cast<size_t>(column)];
    // Adding 5 modulo 6 steps back without going negative: Shift takes 0 to 5 and 5 to 4, while a
    // plain click takes 5 to 0.
    mark = e.ShiftDown() ? (mark + 5) % 6 : (mark + 1) % 6;
    ShowMark(column);
}

// Resets the marks only; the column order the user has dragged stays.
void CFieldEnzan::OnClearFormulaMarks() {
    for (size_t k = 0; k < marks_.size(); ++k) {
        marks_[k] = 0;
        ShowMark(static_cast<int>(k));
    }
}

std::vector<FormulaTerm> CFieldEnzan::CurrentTerms() const {
    std::vector<int> order(marks_.size());
    // order goes by position and marks_ by field. If fields 1, 2, 3 are shown as 3, 1, 2, with "1"
    // on field 3 and "＋" on field 1, order is {2, 0, 1} and the terms read 3 ＋ 1.
    for (size_t p = 0; p < order.size(); ++p) order[p] = grid_->GetColAt(static_cast<int>(p));
    return CollectFormulaTerms(order, marks_);
}

// Expects o.MaeField to be set already, as the confirmation text names the position. The terms are
// fit for a run only when this returns true.
bool CFieldEnzan::ConfirmFormula(FieldEnzanOptions& o, std::vector<FormulaTerm>& terms) {
    terms = CurrentTerms();
    if (const int refused = CheckFormulaTerms(terms)) {
        Refuse(refused, grid_);
        return false;
    }
    o.Last = FormulaText(terms, o.MaeField);
    if (MessageBoxById(static_cast<wxWindow*>(this), o.Last + "\n", 30359, mb::YesNo | mb::IconQuestion) !=
        mb::IdYes)
        return false;
    // Written only after a Yes, so a declined formula leaves the stored one alone. It comes before
    // the run, so the formula counts as the last one even if the run then fails.
    o.SaveLast(App().GetProfile());
    last_->SetValue(WxFromUtf8("(前回の演算)  " + o.Last));
    return true;
}

void CFieldEnzan::OnStart() {
    WorkStore& store = *MainStore();
    FieldEnzanOptions o;
    o.Formula.EnsanYusen = precedence_->GetValue() ? 1 : 0;
    // Clamped again because the spin's limit was set in the constructor, while the field count is
    // read here as it is now.
    o.MaeField = std::clamp(maeField_->GetValue(), 0, store.FieldCount);
    o.Formula.Shosu = std::clamp(shosu_->GetValue(), 0, 7);
    o.Formula.MojiNG = DataText(mojiNG_);
    o.Formula.NonZero = nonZero_->GetValue() ? 1 : 0;
    o.Formula.NonNum = nonNum_->GetValue() ? 1 : 0;
    // Saved before the formula is checked, so the choices are kept even when the terms are refused
    // or the user declines.
    o.Save(App().GetProfile());
    std::vector<FormulaTerm> terms;
    if (!ConfirmFormula(o, terms)) return;
    RunOptions options;
    // The callback holds references to store and o, so it must be called before OnStart returns.
    options.AfterCommit = [&] {
        store.FieldMarks.fill(0);
        // The 1-based position MaeField is also the 0-based index of the field inserted after it:
        // with MaeField 3 the new field is the fourth, index 3. The minimum keeps the index inside
        // the mark array.
        store.FieldMarks[static_cast<size_t>(std::min(o.MaeField, MaxFields - 1))] = 1;
        store.CurrentField = o.MaeField;
    };
    RunShori(
        [&] {
            // The worker's result 1 is the only one reported as Done.
            return ComputeFormulaFields(store, this, ViewRecordRange(store), terms, o) == 1
                       ? WorkerOutcome::Done
                       : WorkerOutcome::Failed;
        },
        options);
}

} // namespace dv
