/*
 * Shows a check box for each character class and starts the deletion of the ticked ones. One index
 * links a class, its entry in kBoxes, its box in checks_ and its flag in the options, so loading
 * and saving are plain loops. InitShori restores the state from the profile; OnStart collects it,
 * saves it and runs the deletion over the selected records.
 */
#include "shori/char/MojiTypeDelDlg.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "common/AppState.h"
#include "document/WorkStore.h"
#include "platform/WxText.h"
#include "shori/char/MojiTypeDel.h"
#include "view/MainStore.h"

namespace dv {

namespace {
struct ClassBox {
    int id;
    const char* label;
};
// The order must be that of the character classes, because entry i becomes checks_[i] and then
// Check[i]. The half-width classes come first, then the full-width ones, each forming an unbroken
// range that one group can cover.
constexpr ClassBox kBoxes[CharTypeCount] = {{1024, "数字(&1)"},
                                            {1037, "英大文字(&2)"},
                                            {1050, "英小文字(&3)"},
                                            {1058, "カタカナ(&4)"},
                                            {1066, "その他の半角文字(&5)"},
                                            {1081, "数字(&A)"},
                                            {1083, "英大文字(&B)"},
                                            {1088, "英小文字(&D)"},
                                            {1089, "カタカナ(&E)"},
                                            {1073, "ひらがな(&F)"},
                                            {1075, "漢字(&G)"},
                                            {1076, "その他の全角文字(&H)"}};
} // namespace

CMojiTypeDel::CMojiTypeDel(wxWindow* parent)
    : CShoriDlgFrame(parent, WxFromUtf8("指定文字種削除"),
                     {.Section = "MojiTypeDel",
                      .Features = FontButton | ViewScroll | RecordRange | FieldRange | AllFieldsButton,
                      .TargetMode = Target::Setup}) {
    auto* title = new wxBoxSizer(wxHORIZONTAL);
    title->Add(new wxStaticText(this, wxID_ANY, WxFromUtf8("3 削除する文字種：")), 0,
               wxALIGN_CENTER_VERTICAL);
    auto* invert = new wxButton(this, 1023, WxFromUtf8("チェック反転(&R)"));
    invert->SetToolTip(WxFromUtf8("チェックの有無を逆にします"));
    title->Add(invert, 0, wxLEFT, 12);
    Body()->Add(title, 0, wxALL, 4);

    auto* groups = new wxBoxSizer(wxHORIZONTAL);
    // Builds one box for the classes from first to last, both included, with its own pair of
    // buttons to tick or clear just that range.
    auto group = [&](const char* label, size_t first, size_t last, int allId, int noneId,
                     const char* allLabel, const char* noneLabel) {
        auto* g = new wxStaticBoxSizer(wxVERTICAL, this, WxFromUtf8(label));
        wxWindow* box = g->GetStaticBox();
        for (size_t i = first; i <= last; ++i) {
            checks_[i] = new wxCheckBox(box, kBoxes[i].id, WxFromUtf8(kBoxes[i].label));
            g->Add(checks_[i], 0, wxALL, 2);
        }
        auto* buttons = new wxBoxSizer(wxHORIZONTAL);
        auto* all = new wxButton(box, allId, WxFromUtf8(allLabel));
        auto* none = new wxButton(box, noneId, WxFromUtf8(noneLabel));
        all->SetToolTip(WxFromUtf8("すべてにチェックします"));
        none->SetToolTip(WxFromUtf8("すべてのチェックを外します"));
        // The range is captured by value because the click comes long after these parameters are
        // gone.
        all->Bind(wxEVT_BUTTON, [this, first, last](wxCommandEvent&) { SetChecks(first, last, true); });
        none->Bind(wxEVT_BUTTON, [this, first, last](wxCommandEvent&) { SetChecks(first, last, false); });
        buttons->Add(all, 0, wxRIGHT, 4);
        buttons->Add(none);
        g->Add(buttons, 0, wxALL, 2);
        groups->Add(g, 1, wxEXPAND | wxRIGHT, 6);
    };
    // Together the two calls must create every box: the invert button, InitShori and OnStart go
    // through the whole of checks_ without testing for null.
    group("半角文字", HalfDigit, HalfOther, 1017, 1018, "すべてチェック(&W)", "すべて解除(&X)");
    group("全角文字", FullDigit, FullOther, 1021, 1022, "すべてチェック(&Y)", "すべて解除(&Z)");
    Body()->Add(groups, 0, wxALL, 4);
    // Works across both groups, unlike the tick and clear buttons inside them.
    invert->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        for (wxCheckBox* c : checks_) c->SetValue(!c->GetValue());
    });

    auto* setRow = new wxBoxSizer(wxHORIZONTAL);
    setMoji_ = new wxCheckBox(this, 1104, WxFromUtf8("4 削除後、右の文字列をセットする(&M)"));
    // The edit stays usable while the check box is off; OnStart then leaves its text out.
    moji_ = new wxTextCtrl(this, 1001, "", wxDefaultPosition, wxSize(140, -1));
    setRow->Add(setMoji_, 0, wxALIGN_CENTER_VERTICAL);
    setRow->Add(moji_, 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 6);
    Body()->Add(setRow, 0, wxALL, 4);
}

void CMojiTypeDel::SetChecks(size_t first, size_t last, bool value) {
    for (size_t i = first; i <= last; ++i) checks_[i]->SetValue(value);
}

bool CMojiTypeDel::InitShori() {
    MojiTypeDelOptions o;
    o.Load(App().GetProfile());
    // Stored flags are compared with 0, so any other value ticks the box.
    for (size_t i = 0; i < checks_.size(); ++i) checks_[i]->SetValue(o.Check[i] != 0);
    setMoji_->SetValue(o.SetMoji != 0);
    SetDataText(moji_, o.Moji);
    return true;
}

void CMojiTypeDel::OnStart() {
    MojiTypeDelOptions o;
    for (size_t i = 0; i < checks_.size(); ++i) o.Check[i] = checks_[i]->GetValue() ? 1 : 0;
    o.SetMoji = setMoji_->GetValue() ? 1 : 0;
    // With the box off, Moji stays empty here, and the settings list attaches a condition to
    // saving it, so that it is written only when SetMoji is on.
    if (o.SetMoji) o.Moji = DataText(moji_);
    // Saved before the run starts, so the choice is kept whatever the run's outcome. With no class
    // ticked the run still goes ahead, but DeleteCharacterTypes reports no change for any field.
    o.Save(App().GetProfile());
    WorkStore& store = *MainStore();
    // The lambda refers to the local options and store, so RunShori has to be done with it before
    // this method returns.
    RunShori([&] { return RunCharacterTypeDeletion(store, this, ViewRecordRange(store), o) == 1; });
}

} // namespace dv
