/*
 * Lets the user pick the blank rule and starts the deletion. InitShori puts the stored rule on the
 * radio buttons; OnStart reads it back, saves it before the work begins, and runs
 * DelBlankRecWorker through RunShori of the base class.
 */
#include "shori/record/DelBlankRecDlg.h"

#include <wx/radiobut.h>
#include <wx/sizer.h>

#include "common/AppState.h"
#include "platform/WxText.h"
#include "shori/record/DelBlankRec.h"
#include "view/ListCtrl.h"
#include "view/MainStore.h"

namespace dv {

CDelBlankRec::CDelBlankRec(wxWindow* parent)
    : CShoriDlgFrame(parent, WxFromUtf8("空欄レコード削除"),
                     {.Section = "DelBlankRec",
                      .Features = FontButton | ViewScroll | RecordRange | FieldRange | AllFieldsButton,
                      .TargetMode = Target::Setup}) {
    wxStaticBoxSizer* g = AddGroup("3 条件：");
    const char* labels[] = {"【 AND 】- すべての対象フィールドが空欄のとき、そのレコードを削除する(&1)",
                            "【 OR 】- いずれかの対象フィールドが空欄のとき、そのレコードを削除する(&2)",
                            "【 ONLY 】- 対象フィールドだけが空欄のとき、そのレコードを削除する(&3)"};
    // wxRB_GROUP on the first button alone makes the three exclusive; a second flag would start
    // another group.
    for (size_t i = 0; i < rule_.size(); ++i) {
        rule_[i] = new wxRadioButton(g->GetStaticBox(), static_cast<int>(1000 + i), WxFromUtf8(labels[i]),
                                     wxDefaultPosition, wxDefaultSize, i == 0 ? wxRB_GROUP : 0);
        g->Add(rule_[i], 0, wxALL, 3);
    }
}

bool CDelBlankRec::InitShori() {
    DelBlankRecParams p;
    p.Load(App().GetProfile());
    // The stored number is the array index, so it must stay within 0 to 2, the range given in the
    // settings list.
    rule_[static_cast<size_t>(p.Rule)]->SetValue(true);
    return true;
}

void CDelBlankRec::OnStart() {
    DelBlankRecParams p;
    p.Rule = GetCheckedRadioIndex(rule_.data(), static_cast<int>(rule_.size()));
    p.Save(App().GetProfile());
    WorkStore& store = *MainStore();
    KeepCounts counts;
    RunShori([&] { return DelBlankRecWorker(store, this, p, counts) == 1; });
}

} // namespace dv
