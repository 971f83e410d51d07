/*
 * Lets the user choose how duplicate records are handled and starts the run that does it. The
 * constructor builds the controls, InitShori fills them from the profile, and OnStart turns them
 * back into a DblDelParams, stores it and hands it to DeleteDuplicateRecords. The radio buttons
 * and check boxes sit in arrays whose indexes are the stored setting values, so array order and
 * settings must stay in step. The sort keys live in keys_, which the sample list's header, the
 * clear button and OnStart all work with.
 */
#include "shori/record/DblDelDlg.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "common/AppState.h"
#include "document/WorkStore.h"
#include "platform/WxText.h"
#include "shori/common/SortKeyHeaderWx.h"
#include "shori/record/DblDel.h"
#include "view/ListCtrl.h"
#include "view/MainStore.h"

namespace dv {

namespace {

constexpr int ClearButton = 1101;

// Indexed by DblDelMode: the caption at i must describe the mode with value i, because the index
// of the checked button is stored as DelType. ModeTips follows the same order.
const char* const ModeCaptions[] = {"重複レコード\n２件目以降削除 (&1)", "重複レコード\n完全削除 (&2)",
                                    "重複レコード\n１件目のみ残す (&3)", "重複レコード\nのみ残す (&4)"};
const char* const ModeTips[] = {
    "重複なしレコードと\n最初の重複レコード\nを残し、重複レコードは\n２件目以降を削除\nします",
    "重複なしレコードのみ\nを残し、重複レコードは\n完全に削除します",
    "重複レコードの１件目のみ\nを残し、重複なしレコードと\n２件目以降の重複レコードを\n削除します",
    "重複レコードのみを残し、\n重複なしレコードを削除\nします"};
// Caption i belongs to Opt[i]: blanks, case, hyphens, parentheses, old/new kanji. Reordering the
// captions alone would make a box switch on a different option.
const char* const OptionCaptions[] = {"空白を削除(&A)", "大文字・小文字を区別しない(&B)",
                                      "ハイフンを削除(&H)", "かっこ(　)を削除(&G)",
                                      "旧字体・新字体を区別しない(&F)"};

} // namespace

CDblDel::CDblDel(wxWindow* parent)
    : CShoriDlgFrame(parent, WxFromUtf8("重複レコードの処理"),
                     {.Section = DblDelParams::Section,
                      .Features = FontButton | ViewScroll,
                      .TargetMode = Target::None,
                      .PreTranslate = PreTranslateKind::TipFirst}) {
    wxBoxSizer* body = Body();
    auto* head = new wxFlexGridSizer(2, wxSize(4, 4));
    head->AddGrowableCol(1);
    head->Add(new wxStaticText(this, wxID_ANY, WxFromUtf8("1 対象レコード：")), 0, wxALIGN_CENTER_VERTICAL);
    head->Add(new wxStaticText(this, wxID_ANY, WxFromUtf8("全レコード")), 0, wxALIGN_CENTER_VERTICAL);
    head->Add(new wxStaticText(this, wxID_ANY, WxFromUtf8("2 重複対照フィールド：")), 0,
              wxALIGN_CENTER_VERTICAL);
    // Read-only because the compared fields are not chosen here: BuildKeyTable joins the fields
    // marked in the store.
    head->Add(new wxTextCtrl(this, fid::TargetFields, "", wxDefaultPosition, wxSize(220, -1), wxTE_READONLY),
              1, wxEXPAND);
    body->Add(head, 0, wxEXPAND | wxBOTTOM, 6);

    auto* modes = new wxStaticBoxSizer(wxVERTICAL, this, WxFromUtf8("3 処理方法"));
    auto* modeRow = new wxBoxSizer(wxHORIZONTAL);
    for (size_t i = 0; i < mode_.size(); ++i) {
        // wxRB_GROUP on the first button alone makes the four exclude one another. The ids run
        // from 1001 to 1004, and the order buttons continue with 1005 and 1006.
        mode_[i] =
            new wxRadioButton(modes->GetStaticBox(), static_cast<int>(1001 + i), WxFromUtf8(ModeCaptions[i]),
                              wxDefaultPosition, wxDefaultSize, i == 0 ? wxRB_GROUP : 0);
        mode_[i]->SetToolTip(WxFromUtf8(ModeTips[i]));
        modeRow->Add(mode_[i], 1, wxALL, 4);
    }
    modes->Add(modeRow, 0, wxEXPAND);
    modes->Add(new wxStaticText(modes->GetStaticBox(), wxID_ANY,
                                WxFromUtf8("※ S列 - 重複なしレコードまたは最初の重複レコード、W列 - "
                                           "２件目以降の重複レコード")),
               0, wxALL, 4);
    body->Add(modes, 0, wxEXPAND | wxBOTTOM, 6);

    auto* order = new wxStaticBoxSizer(wxVERTICAL, this, WxFromUtf8("4 重複データの出力順"));
    auto* orderRow = new wxBoxSizer(wxHORIZONTAL);
    // A second wxRB_GROUP starts a separate group, so choosing an order leaves the mode as it is.
    order_[0] = new wxRadioButton(order->GetStaticBox(), 1005, WxFromUtf8("データ順 (&5)"), wxDefaultPosition,
                                  wxDefaultSize, wxRB_GROUP);
    order_[1] = new wxRadioButton(order->GetStaticBox(), 1006, WxFromUtf8("次のソート順 (&6)"));
    orderRow->Add(order_[0], 0, wxALL, 4);
    orderRow->Add(order_[1], 0, wxALL, 4);
    orderRow->AddStretchSpacer();
    orderRow->Add(new wxButton(order->GetStaticBox(), ClearButton, WxFromUtf8("クリア(&K)")), 0, wxALL, 4);
    order->Add(orderRow, 0, wxEXPAND);
    order->Add(new wxStaticText(
                   order->GetStaticBox(), wxID_ANY,
                   WxFromUtf8("見出しをクリックしてメニューを表示し、ソート順などを指定してください。")),
               0, wxALL, 4);
    sample_ = new SortKeyHeader(order->GetStaticBox(), 1040, keys_);
    // Choosing a key on the header also selects the sort order; without this the data order could
    // stay checked and OnStart would pass no sort keys.
    sample_->KeyOrderChosen = [this] { order_[1]->SetValue(true); };
    order->Add(sample_, 1, wxEXPAND | wxALL, 4);
    body->Add(order, 1, wxEXPAND | wxBOTTOM, 6);

    auto* opts = new wxStaticBoxSizer(wxHORIZONTAL, this, WxFromUtf8("5 対照時のオプション"));
    for (size_t i = 0; i < options_.size(); ++i) {
        options_[i] =
            new wxCheckBox(opts->GetStaticBox(), static_cast<int>(1010 + i), WxFromUtf8(OptionCaptions[i]));
        opts->Add(options_[i], 0, wxALL, 4);
    }
    body->Add(opts, 0, wxEXPAND);

    Bind(
        wxEVT_BUTTON,
        [this](wxCommandEvent&) {
            // The keys are emptied before the header is redrawn. The handler itself does not touch
            // the order buttons.
            keys_.Clear();
            sample_->RedrawImages();
        },
        ClearButton);
}

bool CDblDel::InitShori() {
    AppState& app = App();
    FrameLink().ShowTargetFields(this, 0);
    DblDelParams p;
    p.Load(app.GetProfile());
    // The stored numbers serve directly as array indexes; this relies on Load turning values
    // outside 0 to 3 (and 0 to 1 for the order) into 0.
    mode_[static_cast<size_t>(p.DelType)]->SetValue(true);
    order_[static_cast<size_t>(p.DblDataJun)]->SetValue(true);
    for (size_t i = 0; i < options_.size(); ++i) options_[i]->SetValue(p.Opt[i] != 0);
    InitSortKeyList();
    return true;
}

void CDblDel::InitSortKeyList() {
    WorkStore* store = MainStore();
    // With no store open the keys are loaded against a field count of 0.
    keys_.Load(App().GetProfile(), DblDelParams::Section, store ? store->FieldCount : 0);
    sample_->FillSampleRows(store);
}

// The last argument is true for KeepOnePerKey alone, the one mode that Store has to tell from the
// others.
bool CDblDel::StoreSortKeys(int mode) {
    return keys_.Store(this, App(), DblDelParams::Section, mode == KeepOnePerKey);
}

// Saves in two stages around the sort key check. A failed check returns before the run starts,
// with the mode and order already stored but the options not.
void CDblDel::OnStart() {
    AppState& app = App();
    Profile& profile = app.GetProfile();
    DblDelParams p;
    p.DelType = GetCheckedRadioIndex(mode_.data(), static_cast<int>(mode_.size()));
    p.DblDataJun = GetCheckedRadioIndex(order_.data(), static_cast<int>(order_.size()));
    // p was not loaded from the profile, so its options are still the defaults here; the group
    // save is used so that they are not written over the stored ones.
    p.SaveChoices(profile);
    if (p.DblDataJun == 1) {
        if (!StoreSortKeys(p.DelType)) return;
        // Filled for order 1 only; in data order SortKeys stays empty and the key table orders
        // equal keys by offset.
        p.SortKeys = keys_.Keys();
    }
    for (size_t i = 0; i < options_.size(); ++i) p.Opt[i] = options_[i]->GetValue() ? 1 : 0;
    p.Save(profile);
    WorkStore& store = *MainStore();
    // The lambda and the run inside it refer to p and store without copying them, so the work has
    // to end before OnStart returns.
    RunShori([&] { return DeleteDuplicateRecords(store, this, p); });
}

} // namespace dv
