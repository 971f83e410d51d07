/*
 * Lets the user pick one of eighteen character conversions with radio buttons and runs it over the
 * records in view. A button's index in `kinds_`, its row in `Kinds` and the stored `Shori` value
 * are the same number. The saved choice is checked on opening; starting saves the current one,
 * then hands the conversion to `RunShori`.
 */
#include "shori/char/ChangeTypeDlg.h"

#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/statbox.h>

#include "common/AppState.h"
#include "document/WorkStore.h"
#include "platform/WxText.h"
#include "view/MainStore.h"

namespace dv {

namespace {

// The row's position, not `Id`, is the kind: id 1079 sits at index 16. A missing row would leave
// null texts.
struct KindText {
    int Id;
    const char* From;
    const char* To;
};
// In kind order: the pairs stand side by side, a conversion left of its reverse.
constexpr KindText Kinds[ChangeTypeKinds] = {
    {1068, "半角", "全角"},
    {1070, "全角", "半角"},
    {1072, "半角英字", "全角英字"},
    {1074, "全角英字", "半角英字"},
    {1076, "半角ｶﾀｶﾅ", "全角カタカナ"},
    {1077, "全角カタカナ", "半角ｶﾀｶﾅ"},
    {1078, "半角数字", "全角数字"},
    {1080, "全角数字", "半角数字"},
    {1082, "半角記号", "全角記号"},
    {1083, "全角記号", "半角記号"},
    {1084, "ひらがな", "全角カタカナ"},
    {1085, "全角カタカナ", "ひらがな"},
    {1086, "半角英大文字", "半角英小文字"},
    {1087, "半角英小文字", "半角英大文字"},
    {1088, "ひらがな", "ローマ字(半角英大文字)"},
    {1089, "ローマ字(半角英字)", "ひらがな"},
    {1079, "半角数字", "全角漢数字"},
    {1081, "全角漢数字", "半角数字"},
};

} // namespace

CChangeType::CChangeType(wxWindow* parent)
    : CShoriDlgFrame(parent, WxFromUtf8("文字種変換"),
                     {.Section = "ChangeType",
                      .Features = FontButton | ViewScroll | RecordRange | FieldRange | AllFieldsButton,
                      .TargetMode = Target::Setup}) {
    wxStaticBoxSizer* group = AddGroup("3 変換内容：");
    wxWindow* box = group->GetStaticBox();
    // Two columns filled row by row put kinds 14 and 15 side by side in row 7.
    auto* grid = new wxFlexGridSizer(2, wxSize(24, 2));
    for (size_t k = 0; k < kinds_.size(); ++k) {
        const KindText& t = Kinds[k];
        kinds_[k] = new wxRadioButton(box, t.Id, WxFromUtf8(std::string(t.From) + "　→　" + t.To),
                                      wxDefaultPosition, wxDefaultSize, k == 0 ? wxRB_GROUP : 0);
        grid->Add(kinds_[k], 0, wxALL, 2);
    }
    group->Add(grid, 0, wxALL, 3);
}

bool CChangeType::InitShori() {
    ChangeTypeOptions o;
    o.Load(App().GetProfile());
    // Used as an index unchecked, so the loaded value must lie in 0..17.
    kinds_[static_cast<size_t>(o.Shori)]->SetValue(true);
    return true;
}

void CChangeType::OnStart() {
    ChangeTypeOptions o;
    // Starts at 1 because 0 already stands for the first button; a hit ends the loop.
    for (size_t k = 1; k < kinds_.size() && o.Shori == 0; ++k)
        if (kinds_[k]->GetValue()) o.Shori = static_cast<int>(k);
    o.Save(App().GetProfile());
    WorkStore& store = *MainStore();
    RunOptions recalc;
    recalc.Recalc = true;
    RunShori(
        [&] {
            return ChangeCharType(store, this, ViewRecordRange(store), o.Shori) == 1 ? WorkerOutcome::Done
                                                                                     : WorkerOutcome::Failed;
        },
        recalc);
}

} // namespace dv
