/*
 * Shows the kanji-numeral settings and starts the conversion. InitShori loads the saved options
 * into the controls; OnStart reads them back, saves them and runs ConvertKanSuji over the chosen
 * records. The radio arrays are ordered so that a button's index is the option value, which both
 * methods rely on.
 */
#include "shori/char/KanSujiDlg.h"

#include <wx/checkbox.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>

#include "common/AppState.h"
#include "document/WorkStore.h"
#include "platform/WxText.h"
#include "shori/char/KanSuji.h"
#include "view/MainStore.h"

namespace dv {

namespace {
// The index returned is the option value itself. With no button set the result is 0, the first
// choice.
template <size_t N> int Checked(const std::array<wxRadioButton*, N>& radios) {
    for (size_t i = 0; i < N; ++i)
        if (radios[i]->GetValue()) return static_cast<int>(i);
    return 0;
}
} // namespace

CKanSuji::CKanSuji(wxWindow* parent)
    : CShoriDlgFrame(parent, WxFromUtf8("漢数字変換"),
                     {.Section = "KanSuji",
                      .Features = FontButton | ViewScroll | RecordRange | FieldRange | AllFieldsButton,
                      .TargetMode = Target::Setup}) {
    wxStaticBoxSizer* group = AddGroup("3 処理方法：");
    wxWindow* box = group->GetStaticBox();
    // The two directions are one radio group (made one after the other) although their
    // options stand between them.
    houhou_[0] = new wxRadioButton(box, 1003, WxFromUtf8("漢数字　→　アラビア数字(&1)"), wxDefaultPosition,
                                   wxDefaultSize, wxRB_GROUP);
    houhou_[1] = new wxRadioButton(box, 1005, WxFromUtf8("アラビア数字　→　漢数字(&2)"));
    onePass_ = new wxCheckBox(box, 1024, WxFromUtf8("\"一\" 1文字のときは置換しない(&N)"));
    group->Add(houhou_[0], 0, wxALL, 2);
    group->Add(onePass_, 0, wxLEFT | wxBOTTOM, 22);
    group->Add(new wxStaticText(box, wxID_ANY, WxFromUtf8("[桁区切り]")), 0, wxLEFT, 22);
    const char* sepa[] = {"桁区切りしない　       例) 1230000", "桁区切り(,)を挿入　    例) 1,230,000",
                          "漢字桁区切りを挿入　例) 123万"};
    const int sepaIds[] = {1065, 1066, 1067};
    for (size_t i = 0; i < 3; ++i) {
        // wxRB_GROUP on the first button ends the direction group and starts a new one, so
        // choosing a separator style does not clear the direction.
        sepa_[i] = new wxRadioButton(box, sepaIds[i], WxFromUtf8(sepa[i]), wxDefaultPosition, wxDefaultSize,
                                     i == 0 ? wxRB_GROUP : 0);
        group->Add(sepa_[i], 0, wxLEFT, 34);
    }
    group->Add(houhou_[1], 0, wxTOP | wxLEFT | wxRIGHT, 8);
    const char* hyouki[] = {"正規表記法　例) 一万二千三百四十五", "簡易表記法　例) 一二三〇〇",
                            "漢字桁区切り付き簡易表記法　例) 一万二三〇〇"};
    const int hyoukiIds[] = {1033, 1036, 1041};
    for (size_t i = 0; i < 3; ++i) {
        hyouki_[i] = new wxRadioButton(box, hyoukiIds[i], WxFromUtf8(hyouki[i]), wxDefaultPosition,
                                       wxDefaultSize, i == 0 ? wxRB_GROUP : 0);
        group->Add(hyouki_[i], 0, wxLEFT, 22);
    }
    kanSepa_ = new wxCheckBox(box, 1050, WxFromUtf8("桁区切り(、)を挿入する(&R)"));
    group->Add(kanSepa_, 0, wxLEFT | wxBOTTOM, 34);
    // Touching an option also selects the direction it belongs to, so the user need not set both.
    // The handlers copy this small lambda, since the local one ends with the constructor.
    auto select = [this](size_t direction) { houhou_[direction]->SetValue(true); };
    onePass_->Bind(wxEVT_CHECKBOX, [select](wxCommandEvent&) { select(0); });
    for (wxRadioButton* r : hyouki_) r->Bind(wxEVT_RADIOBUTTON, [select](wxCommandEvent&) { select(1); });
    kanSepa_->Bind(wxEVT_CHECKBOX, [select](wxCommandEvent&) { select(1); });
}

bool CKanSuji::InitShori() {
    KanSujiOptions o;
    o.Load(App().GetProfile());
    // The loaded values are used as array indexes, so Houhou must be 0 or 1, and AddSepa and
    // Hyouki 0 to 2. Widening a range in KanSujiOptions::Settings calls for a further button here.
    houhou_[static_cast<size_t>(o.Houhou)]->SetValue(true);
    onePass_->SetValue(o.OnePass != 0);
    sepa_[static_cast<size_t>(o.AddSepa)]->SetValue(true);
    hyouki_[static_cast<size_t>(o.Hyouki)]->SetValue(true);
    kanSepa_->SetValue(o.AddKanSepa != 0);
    return true;
}

// Options of both directions are read and saved, not just those of the chosen one, so the other
// side's choices are there the next time the dialog opens.
void CKanSuji::OnStart() {
    KanSujiOptions o;
    o.Houhou = houhou_[1]->GetValue() ? 1 : 0;
    o.OnePass = onePass_->GetValue() ? 1 : 0;
    o.AddSepa = Checked(sepa_);
    o.Hyouki = Checked(hyouki_);
    o.AddKanSepa = kanSepa_->GetValue() ? 1 : 0;
    // Saved before the run, so the settings are kept even if the conversion fails.
    o.Save(App().GetProfile());
    WorkStore& store = *MainStore();
    RunOptions recalc;
    recalc.Recalc = true;
    // The lambda refers to o and store by reference, so it has to run before this method returns.
    // The record range is read when it runs, and any result but 1 is reported as failed.
    RunShori(
        [&] {
            return ConvertKanSuji(store, this, ViewRecordRange(store), o) == 1 ? WorkerOutcome::Done
                                                                               : WorkerOutcome::Failed;
        },
        recalc);
}

} // namespace dv
