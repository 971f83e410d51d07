/*
 * Offers the choices for closing up fields and starts the run. The constructor lays out the
 * controls, InitShori shows the stored options, and OnStart collects them, checks them and hands
 * them to CloseUpFields. The marked columns are not held here: they are read from the store at the
 * start, and their number can change the method. Saving happens in two steps around the checks of
 * the fill text.
 */
#include "shori/field/FieldLeftDlg.h"

#include <algorithm>

#include <wx/checkbox.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>

#include "common/AppState.h"
#include "common/Message.h"
#include "document/WorkStore.h"
#include "platform/WxText.h"
#include "shori/field/FieldLeft.h"
#include "view/ListCtrl.h"
#include "view/MainStore.h"

namespace dv {

namespace {
// Pairs a control id with its UTF-8 caption, so that a row of radio buttons can be made in a loop.
struct Label {
    int Id;
    const char* Text;
};
} // namespace

CFieldLeft::CFieldLeft(wxWindow* parent)
    : CShoriDlgFrame(parent, WxFromUtf8("フィールド左詰め"),
                     {.Section = "FieldLeft",
                      .Features = FontButton | ViewScroll | RecordRange | FieldRange | AllFieldsButton,
                      .TargetMode = Target::Setup}) {
    // The position in this table becomes the stored value of Shori, so the order must not change
    // without the tests in CloseUpFields.
    const Label methods[] = {{1033, "フィールドが空のときだけ詰める(&1)"},
                             {1036, "最左フィールドのテキストに合致する場合も、削除して詰める(&2) ※"},
                             {1041, "最左フィールドのテキストを含む場合も、削除して詰める(&3) ※"},
                             {1044, "位置に関わらず、重複するテキストも、削除して詰める(&4) ※"}};
    wxStaticBoxSizer* g3 = AddGroup("3 左詰めの方法：");
    for (size_t i = 0; i < method_.size(); ++i) {
        method_[i] = new wxRadioButton(g3->GetStaticBox(), methods[i].Id, WxFromUtf8(methods[i].Text),
                                       wxDefaultPosition, wxDefaultSize, i == 0 ? wxRB_GROUP : 0);
        g3->Add(method_[i], 0, wxALL, 2);
    }
    opt_ = AddMatchBoxGroup("4 比較時のオプション： (※印の時のみ適用)", {1024, 1037, 1050, 1058, 1066});
    // Here the position is the value of EmpField.
    const Label freed[] = {{1003, "そのまま空のフィールドにする(&E)"},
                           {1005, "右の文字列をセットする(&M)"},
                           {1013, "フィールド自体を削除する(&D)"}};
    wxStaticBoxSizer* g5 = AddGroup("5 右側に空のフィールドが生じた場合の措置：");
    for (size_t i = 0; i < freed_.size(); ++i) {
        freed_[i] = new wxRadioButton(g5->GetStaticBox(), freed[i].Id, WxFromUtf8(freed[i].Text),
                                      wxDefaultPosition, wxDefaultSize, i == 0 ? wxRB_GROUP : 0);
        // The second choice shares its row with the text it puts into the freed places.
        if (i == 1) {
            auto* row = new wxBoxSizer(wxHORIZONTAL);
            fillText_ = new wxTextCtrl(g5->GetStaticBox(), 1001, "", wxDefaultPosition, wxSize(140, -1));
            row->Add(freed_[i], 0, wxALIGN_CENTER_VERTICAL);
            row->Add(fillText_, 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 6);
            g5->Add(row, 0, wxALL, 2);
        } else {
            g5->Add(freed_[i], 0, wxALL, 2);
        }
    }
    // Entering the fill text selects the choice it belongs to. Skip passes the focus event on,
    // which the native control needs for its own focus handling.
    fillText_->Bind(wxEVT_SET_FOCUS, [this](wxFocusEvent& e) {
        freed_[1]->SetValue(true);
        e.Skip();
    });
}

bool CFieldLeft::InitShori() {
    FieldLeftOptions o;
    o.Load(App().GetProfile());
    // The loaded values index the button arrays directly; the ranges 0 .. 3 and 0 .. 2 in the
    // settings list keep them inside.
    method_[static_cast<size_t>(o.Shori)]->SetValue(true);
    freed_[static_cast<size_t>(o.EmpField)]->SetValue(true);
    SetDataText(fillText_, o.RepMoji);
    for (size_t i = 0; i < opt_.size(); ++i) opt_[i]->SetValue(o.Opt[i] != 0);
    return true;
}

void CFieldLeft::OnStart() {
    WorkStore& store = *MainStore();
    FieldLeftOptions o;
    o.Shori = GetCheckedRadioIndex(method_.data(), static_cast<int>(method_.size()));
    int marked = 0;
    for (int j = 0; j < std::min(store.FieldCount, MaxFields); ++j)
        marked += store.FieldMarks[static_cast<size_t>(j)] == 1;
    // A single marked field has no other marked field to be compared with, and CloseUpFields only
    // tests whether it is empty. After Yes the method therefore falls back to 0, and the button
    // shows it; any other answer ends the start with nothing saved.
    if (marked == 1 && o.Shori > 0) {
        if (MessageBoxById(static_cast<wxWindow*>(this), "", 30332, mb::YesNo | mb::IconQuestion) !=
            mb::IdYes)
            return;
        o.Shori = 0;
        method_[0]->SetValue(true);
    }
    Profile& p = App().GetProfile();
    o.EmpField = GetCheckedRadioIndex(freed_.data(), static_cast<int>(freed_.size()));
    o.RepMoji = DataText(fillText_);
    // Comes before the checks, so the method and even a refused fill text are remembered. The
    // comparison options are saved only once the checks are passed.
    o.SaveChoices(p);
    // The fill text matters only for this choice; with the others it may be empty.
    if (o.EmpField == 1) {
        if (o.RepMoji.empty()) return Refuse(30008, fillText_);
        // A delimiter inside the fill text would split one freed place into several fields.
        if (o.RepMoji.find(App().FieldDelimiter) != std::string::npos) return Refuse(30031, fillText_);
    }
    for (size_t i = 0; i < opt_.size(); ++i) o.Opt[i] = opt_[i]->GetValue() ? 1 : 0;
    o.Save(p);
    RunShori([&] { return CloseUpFields(store, this, ViewRecordRange(store), o) == 1; });
}

} // namespace dv
