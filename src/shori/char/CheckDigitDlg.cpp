/*
 * Builds the check-digit dialog and connects its buttons to the check-digit functions. The
 * position of a radio button in its array is the setting value itself: InitShori selects buttons
 * by the loaded numbers, and SelectedType and OnStart turn the selection back into numbers. The
 * test button judges the typed text with the type selected at that moment, without saving
 * anything, while OnStart saves the choices first and then runs the verification on the main
 * store.
 */
#include "shori/char/CheckDigitDlg.h"

#include <wx/button.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "common/AppState.h"
#include "document/WorkStore.h"
#include "platform/WxText.h"
#include "shori/char/CheckDigit.h"
#include "view/MainStore.h"

namespace dv {

namespace {
struct TypeRow {
    int Id;
    const char* Label;
    const char* Chars;
    const char* Digits;
    const char* Use;
};
// The row index is the type number that is saved and passed to ComputeCheckDigit, so rows must not
// be reordered. The control ids follow no such order and cannot stand in for it.
constexpr TypeRow Types[7] = {
    {1003, "モジュラス10/ウェイト3(&P)", "数字のみ", "8or13桁", "JAN(EAN)、ISBN"},
    {1005, "モジュラス11/ウェイト10-2(&Q)", "数字のみ", "10桁", "旧ISBN"},
    {1013, "個人用マイナンバー(&W)", "数字のみ", "12桁", "チェックデジットは、末尾1桁"},
    {1008, "法人用マイナンバー(&X)", "数字のみ", "13桁", "先頭1桁は、チェックデジット"},
    {1016, "モジュラス11/ウェイト2-7(&R)", "数字のみ", "不定桁", "数字のみのNW-7"},
    {1021, "モジュラス16(&T)", "英数字・記号", "不定桁", "NW-7  チェックデジット末尾2バイト目"},
    {1011, "モジュラス43(&U)", "英数字・記号", "不定桁", "CODE39"},
};
} // namespace

CCheckDigit::CCheckDigit(wxWindow* parent)
    : CShoriDlgFrame(parent, WxFromUtf8("チェックデジット"),
                     {.Section = "CheckDigit",
                      .Features = FontButton | ViewScroll | RecordRange | FieldRange | AllFieldsButton,
                      .TargetMode = Target::Setup}) {
    wxStaticBoxSizer* g3 = AddGroup("3 チェックデジットの種類");
    wxWindow* b3 = g3->GetStaticBox();
    // Four columns: each type adds one button and three texts, and the heading row starts with an
    // empty cell above the buttons. A row with another number of cells would shift all rows after
    // it.
    auto* grid = new wxFlexGridSizer(4, wxSize(14, 3));
    for (const char* head : {"", "文字種", "桁数", "用途など"})
        grid->Add(new wxStaticText(b3, wxID_ANY, WxFromUtf8(head)));
    for (size_t t = 0; t < types_.size(); ++t) {
        const TypeRow& r = Types[t];
        // wxRB_GROUP on the first button starts a new group and the following buttons join it. The
        // modes below start their own group in the same way, so choosing a mode does not clear the
        // type.
        types_[t] = new wxRadioButton(b3, r.Id, WxFromUtf8(r.Label), wxDefaultPosition, wxDefaultSize,
                                      t == 0 ? wxRB_GROUP : 0);
        grid->Add(types_[t], 0, wxALIGN_CENTER_VERTICAL);
        for (const char* text : {r.Chars, r.Digits, r.Use})
            grid->Add(new wxStaticText(b3, wxID_ANY, WxFromUtf8(text)), 0, wxALIGN_CENTER_VERTICAL);
    }
    g3->Add(grid, 0, wxALL, 4);

    wxStaticBoxSizer* g4 = AddGroup("4 間違っているチェックデジットを見つけたときの処理");
    wxWindow* b4 = g4->GetStaticBox();
    const char* modes[] = {"正しいものに修正する(&1)", "正しいものを別フィールドにセットする(&2)",
                           "正しいチェックデジットを別フィールドにセットする(&3)"};
    const int modeIds[] = {1033, 1036, 1041};
    for (size_t m = 0; m < modes_.size(); ++m) {
        modes_[m] = new wxRadioButton(b4, modeIds[m], WxFromUtf8(modes[m]), wxDefaultPosition, wxDefaultSize,
                                      m == 0 ? wxRB_GROUP : 0);
        g4->Add(modes_[m], 0, wxALL, 2);
    }

    auto* testRow = new wxBoxSizer(wxHORIZONTAL);
    testRow->Add(new wxStaticText(this, wxID_ANY, WxFromUtf8("右の文字列のチェックデジット確認：")), 0,
                 wxALIGN_CENTER_VERTICAL);
    test_ = new wxTextCtrl(this, 1001, "", wxDefaultPosition, wxSize(240, -1));
    testRow->Add(test_, 1, wxALIGN_CENTER_VERTICAL | wxLEFT, 4);
    auto* check = new wxButton(this, 1017, WxFromUtf8("確認(&K)"));
    testRow->Add(check, 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 4);
    Body()->Add(testRow, 0, wxEXPAND | wxTOP | wxBOTTOM, 6);
    check->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnTestCheckDigit(); });
}

bool CCheckDigit::InitShori() {
    CheckDigitOptions o;
    o.Load(App().GetProfile());
    // The loaded numbers are used as indexes without a test here, so they depend on the ranges
    // given in CheckDigitOptions::Settings.
    types_[static_cast<size_t>(o.Type)]->SetValue(true);
    modes_[static_cast<size_t>(o.Shori)]->SetValue(true);
    return true;
}

int CCheckDigit::SelectedType() const {
    for (size_t t = 0; t < types_.size(); ++t)
        if (types_[t]->GetValue()) return static_cast<int>(t);
    // Falls back to the first type if no button is set.
    return 0;
}

void CCheckDigit::OnTestCheckDigit() {
    // The dv:: qualifier is needed because the member of the same name hides the free function.
    // Only the empty-text result moves the focus; the other verdicts leave it where it is.
    if (dv::OnTestCheckDigit(this, SelectedType(), DataText(test_)) == 30008) test_->SetFocus();
}

void CCheckDigit::OnStart() {
    CheckDigitOptions o;
    o.Type = SelectedType();
    for (size_t m = 0; m < modes_.size(); ++m)
        if (modes_[m]->GetValue()) o.Shori = static_cast<int>(m);
    o.Save(App().GetProfile());
    WorkStore& store = *MainStore();
    App().ResultMessage.clear();
    // The worker captures o and store by reference, both locals of this method, so it must not
    // outlive this call.
    RunShori(
        [&] {
            CheckDigitCounts counts;
            if (VerifyCheckDigits(store, this, ViewRecordRange(store), o, &counts) == 1)
                return WorkerOutcome::Done;
            // A result other than 1 although wrong checks were counted means that the run broke
            // off, because a completed run with wrong checks returns 1.
            return counts.Wrong == 0 ? WorkerOutcome::NothingToChange : WorkerOutcome::Failed;
        },
        RunOptions());
}

} // namespace dv
