/*
 * Collects a source field, up to ten destinations, a condition and two options, and runs the field
 * move with them. The constructor sizes the field spins to the data's field count, InitShori loads
 * the saved options into the controls, and OnStart reads them back, saving group by group between
 * its checks. Controls show fields from 1 with 0 for no destination, while FieldMoveOptions counts
 * from 0 with -1 for none, so both methods convert. A refused check ends the start with the
 * earlier groups already saved.
 */
#include "shori/field/FieldMoveDlg.h"

#include <algorithm>
#include <string>

#include <wx/checkbox.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "common/AppState.h"
#include "document/WorkStore.h"
#include "platform/Profile.h"
#include "platform/WxText.h"
#include "shori/field/FieldMove.h"
#include "view/ListCtrl.h"
#include "view/MainStore.h"

namespace dv {

namespace {
// Entry i is the control id of targets_[i], which in turn shows Targets[i].
constexpr int kTargetIds[10] = {1007, 1009, 1025, 1014, 1004, 1026, 1006, 1031, 1042, 1054};

// Gives 0 when there is no store and lifts a negative count to 0, so the spin limits and the
// clamps in OnStart get a usable upper end.
int DataFieldCount() {
    return std::max(MainStore() ? MainStore()->FieldCount : 0, 0);
}
} // namespace

CFieldMove::CFieldMove(wxWindow* parent)
    : CShoriDlgFrame(
          parent, WxFromUtf8("フィールド移動"),
          {.Section = "FieldMove", .Features = FontButton | RecordRange, .TargetMode = Target::None}) {
    const int fields = DataFieldCount();
    wxStaticBoxSizer* g2 = AddGroup("2 移動元フィールド：");
    // Without any fields the upper end is still 1, so the range does not turn upside down.
    source_ = MakeSpin(g2->GetStaticBox(), 1001, 1, std::max(fields, 1), 1);
    g2->Add(source_, 0, wxALL, 2);

    wxStaticBoxSizer* g3 = AddGroup("3 移動先フィールド");
    auto* row3 = new wxBoxSizer(wxHORIZONTAL);
    for (size_t i = 0; i < targets_.size(); ++i) {
        // The range starts at 0, unlike the source's, because 0 marks a destination that is not
        // used.
        targets_[i] = MakeSpin(g3->GetStaticBox(), kTargetIds[i], 0, fields, 0);
        row3->Add(targets_[i], 0, wxALL, 2);
    }
    g3->Add(row3, 0, wxALL, 2);

    wxStaticBoxSizer* g4 = AddGroup("4 移動先の条件");
    wxWindow* b4 = g4->GetStaticBox();
    const char* labels[] = {
        "右の文字列に完全一致する文字列がセットされているとき(&1)", "右の文字列を含むとき(&2)",
        "セットされている文字列を数値とみなして、右の範囲のとき(&3)", "空欄でないとき(&4)"};
    const int ids[] = {1003, 1005, 1013, 1008};
    auto* grid4 = new wxFlexGridSizer(2, wxSize(8, 2));
    // The position of a button is its MoveCondition value; InitShori indexes by it and OnStart
    // casts it back, so the order must follow the enum. The first button opens the group with
    // wxRB_GROUP and the later ones join it.
    for (size_t i = 0; i < kind_.size(); ++i) {
        kind_[i] = new wxRadioButton(b4, ids[i], WxFromUtf8(labels[i]), wxDefaultPosition, wxDefaultSize,
                                     i == 0 ? wxRB_GROUP : 0);
        grid4->Add(kind_[i], 0, wxALIGN_CENTER_VERTICAL);
        if (i == 0) {
            auto* textRow = new wxBoxSizer(wxHORIZONTAL);
            text_ = new wxTextCtrl(b4, 1010, "", wxDefaultPosition, wxSize(160, -1));
            textRow->Add(text_, 0, wxALIGN_CENTER_VERTICAL);
            textRow->Add(new wxStaticText(b4, wxID_ANY, WxFromUtf8("(右の文字列)")), 0,
                         wxALIGN_CENTER_VERTICAL | wxLEFT, 4);
            grid4->Add(textRow);
        } else if (i == 2) {
            auto* rangeRow = new wxBoxSizer(wxHORIZONTAL);
            min_ = new wxTextCtrl(b4, 1011, "", wxDefaultPosition, wxSize(80, -1));
            max_ = new wxTextCtrl(b4, 1012, "", wxDefaultPosition, wxSize(80, -1));
            rangeRow->Add(min_, 0, wxALIGN_CENTER_VERTICAL);
            rangeRow->Add(new wxStaticText(b4, wxID_ANY, WxFromUtf8("≦α≦")), 0,
                          wxALIGN_CENTER_VERTICAL | wxLEFT | wxRIGHT, 4);
            rangeRow->Add(max_, 0, wxALIGN_CENTER_VERTICAL);
            grid4->Add(rangeRow);
        } else {
            // The grid has two columns, so a condition without a text box still needs a second
            // cell; otherwise the next button would slip into the right column.
            grid4->AddSpacer(1);
        }
    }
    g4->Add(grid4, 0, wxALL, 2);

    wxStaticBoxSizer* g5 = AddGroup("5 オプション");
    blankSource_ = new wxCheckBox(g5->GetStaticBox(), 1024,
                                  WxFromUtf8("移動処理した移動元フィールドは、空欄にする(&B)"));
    firstOnly_ = new wxCheckBox(g5->GetStaticBox(), 1037,
                                WxFromUtf8("最初に条件に合致した移動先フィールドにだけ、移動処理する(&F)"));
    g5->Add(blankSource_, 0, wxALL, 2);
    g5->Add(firstOnly_, 0, wxALL, 2);

    // Every field spin shows the field it is about to name as the view's only marked field.
    source_->Bind(wxEVT_SPINCTRL, [this](wxSpinEvent& e) { OnSelectFieldSpin(e.GetPosition()); });
    for (wxSpinCtrl* t : targets_)
        t->Bind(wxEVT_SPINCTRL, [this](wxSpinEvent& e) { OnSelectFieldSpin(e.GetPosition()); });
}

bool CFieldMove::InitShori() {
    ShowOwnTargetRecords();
    Profile& p = App().GetProfile();
    FieldMoveOptions o;
    o.Load(p, DataFieldCount());
    // The spin takes the field number that comes back, not o.Source itself, raised by 1 for
    // display.
    source_->SetValue(EstablishSingleTargetField(o.Source) + 1);
    for (size_t i = 0; i < targets_.size(); ++i) targets_[i]->SetValue(o.Targets[i] + 1);
    // The settings list gives Kind the range 0 .. 3, which matches the four buttons indexed here.
    kind_[static_cast<size_t>(o.Kind)]->SetValue(true);
    SetDataText(text_, o.Text);
    SetDataText(min_, o.Min);
    SetDataText(max_, o.Max);
    blankSource_->SetValue(o.BlankSource);
    firstOnly_->SetValue(o.FirstOnly);
    return true;
}

void CFieldMove::OnStart() {
    Profile& p = App().GetProfile();
    const int fields = DataFieldCount();
    FieldMoveOptions o;
    // With 7 fields a 9 is clamped to 7 and stored as 6. For the destinations below the lower
    // limit is 0, so an unused one becomes -1.
    o.Source = std::clamp(source_->GetValue(), 1, std::max(fields, 1)) - 1;
    for (size_t i = 0; i < targets_.size(); ++i)
        o.Targets[i] = std::clamp(targets_[i]->GetValue(), 0, fields) - 1;
    // A negative index is raised to 0, which selects Equal, so the cast yields a listed condition.
    o.Kind = static_cast<MoveCondition>(
        std::max(GetCheckedRadioIndex(kind_.data(), static_cast<int>(kind_.size())), 0));
    o.SaveFields(p);
    o.Text = DataText(text_);
    const bool byText = o.Kind == MoveCondition::Equal || o.Kind == MoveCondition::Contains;
    // Equal and Contains need a text; for the other two conditions an empty one is accepted and
    // saved.
    if (byText && o.Text.empty()) return Refuse(30008, text_);
    o.SaveText(p);
    o.Min = DataText(min_);
    o.Max = DataText(max_);
    // One bound is enough for Range, since ReadMoveBounds leaves the empty side open.
    if (o.Kind == MoveCondition::Range && o.Min.empty() && o.Max.empty()) return Refuse(30008, min_);
    o.SaveBounds(p);
    // Besides checking the order this fills Lower and Upper, which MoveConditionMet compares with,
    // so it has to come before the run.
    if (!ReadMoveBounds(o.Min, o.Max, o.Lower, o.Upper)) return Refuse(30149, min_);
    o.BlankSource = blankSource_->GetValue();
    o.FirstOnly = firstOnly_->GetValue();
    o.Save(p);
    WorkStore& store = *MainStore();
    // The lambda refers to the locals store and o, so it must not be kept beyond this call.
    RunShori([&] { return RunFieldMove(store, this, ViewRecordRange(store), o) == 1; });
}

} // namespace dv
