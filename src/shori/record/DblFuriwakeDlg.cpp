/*
 * Lets the user pick the key field, the distribution field and the matching options, and starts
 * the run that merges duplicates. The constructor builds the controls, InitShori gives them their
 * ranges and stored values, and OnStart reads them back, saves them and calls
 * DistributeDuplicates. Fields are numbered from 1 on the controls and from 0 in
 * DblFuriwakeParams, so both directions convert.
 */
#include "shori/record/DblFuriwakeDlg.h"

#include <algorithm>

#include <wx/checkbox.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/statbox.h>
#include <wx/stattext.h>

#include "common/AppState.h"
#include "document/WorkStore.h"
#include "platform/WxText.h"
#include "shori/record/DblFuriwake.h"
#include "view/MainStore.h"

namespace dv {

namespace {
constexpr int KeySpinId = 1046;
constexpr int DistSpinId = 1051;
// Caption i belongs to Opt[i], so the order must match that of the match options.
const char* const OptionCaptions[] = {"空白を削除(&B)", "大文字・小文字を区別しない(&C)",
                                      "ハイフンを削除(&H)", "かっこ(　)を削除(&K)",
                                      "旧字体・新字体を区別しない(&F)"};
} // namespace

CDblFuriwake::CDblFuriwake(wxWindow* parent)
    : CShoriDlgFrame(parent, WxFromUtf8("重複振り分け"),
                     {.Section = DblFuriwakeParams::Section, .Features = FontButton | ViewScroll}) {
    wxBoxSizer* body = Body();
    auto* grid = new wxFlexGridSizer(2, wxSize(6, 6));
    grid->Add(new wxStaticText(this, wxID_ANY, WxFromUtf8("1 対象レコード：")), 0, wxALIGN_CENTER_VERTICAL);
    grid->Add(new wxStaticText(this, wxID_ANY, WxFromUtf8("全レコード")), 0, wxALIGN_CENTER_VERTICAL);
    grid->Add(new wxStaticText(this, wxID_ANY, WxFromUtf8("2 重複対照フィールド：")), 0,
              wxALIGN_CENTER_VERTICAL);
    // The limits given here are provisional for both spins; InitShori sets 1 to the number of
    // fields once the data are known.
    keySpin_ = MakeSpin(this, KeySpinId, 0, 100, 0, MaxFields);
    grid->Add(keySpin_);
    grid->Add(new wxStaticText(this, wxID_ANY, WxFromUtf8("3 振り分けフィールド：")), 0,
              wxALIGN_CENTER_VERTICAL);
    distSpin_ = MakeSpin(this, DistSpinId, 0, 100, 0, MaxFields);
    grid->Add(distSpin_);
    body->Add(grid, 0, wxBOTTOM, 8);
    sort_ = new wxCheckBox(this, 1060, WxFromUtf8("4 処理前に重複対照フィールドをキーとしてソートする(&A)"));
    body->Add(sort_, 0, wxBOTTOM, 8);
    auto* opts = new wxStaticBoxSizer(wxVERTICAL, this, WxFromUtf8("5 対照時のオプション"));
    for (size_t i = 0; i < options_.size(); ++i) {
        options_[i] =
            new wxCheckBox(opts->GetStaticBox(), static_cast<int>(1010 + i), WxFromUtf8(OptionCaptions[i]));
        opts->Add(options_[i], 0, wxALL, 3);
    }
    body->Add(opts, 0, wxEXPAND);

    keySpin_->Bind(wxEVT_SPINCTRL, [this](wxSpinEvent& e) { OnCurrentFieldSpin(e.GetPosition()); });
    distSpin_->Bind(wxEVT_SPINCTRL, [this](wxSpinEvent& e) { OnMarkFieldSpin(e.GetPosition()); });
}

bool CDblFuriwake::InitShori() {
    AppState& app = App();
    ShoriFrameLink& link = FrameLink();
    // At least 1, so that the spin range and the field limits used by Load are never empty, even
    // without fields.
    const int fields = std::max(link.FieldCount(), 1);
    DblFuriwakeParams p;
    p.Load(app.GetProfile(), fields);
    SetSpinRange(keySpin_, 1, fields);
    SetSpinRange(distSpin_, 1, fields);
    // The spins show the pair returned here, which need not be the pair that was loaded. The
    // ranges are set before the values because a spin control holds its value within its range.
    const auto [key, dist] = EstablishKeyAndMarkFields(p.KeyField, p.DistField);
    keySpin_->SetValue(key + 1);
    distSpin_->SetValue(dist + 1);
    for (size_t i = 0; i < options_.size(); ++i) options_[i]->SetValue(p.Opt[i] != 0);
    sort_->SetValue(p.DoSort != 0);
    return true;
}

// A refused field pair leaves the dialog open for another choice, while a failed run closes it.
// EndModal applies only to a dialog shown modally, hence the IsModal test.
void CDblFuriwake::OnStart() {
    AppState& app = App();
    const int fields = std::max(FrameLink().FieldCount(), 1);
    DblFuriwakeParams p;
    // Clamped before the conversion: with 5 fields, an entry of 7 becomes 5 and is stored as index
    // 4.
    p.KeyField = std::clamp(keySpin_->GetValue(), 1, fields) - 1;
    p.DistField = std::clamp(distSpin_->GetValue(), 1, fields) - 1;
    // Saved before the comparison, so even a refused pair is remembered.
    p.SaveFields(app.GetProfile());
    if (!CheckDistributionFields(this, p)) return;
    for (size_t i = 0; i < options_.size(); ++i) p.Opt[i] = options_[i]->GetValue() ? 1 : 0;
    p.DoSort = sort_->GetValue() ? 1 : 0;
    p.Save(app.GetProfile());
    WorkStore& store = *MainStore();
    // A refused or failed run leaves the data as they were and closes the dialog too.
    if (!RunShori([&] { return DistributeDuplicates(store, this, p); }) && IsModal()) EndModal(wxID_CANCEL);
}

} // namespace dv
