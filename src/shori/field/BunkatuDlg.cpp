/*
 * Builds the field split dialog, shows the stored options in it and starts the split. The button
 * arrays are ordered so that an index equals the stored setting, which lets loading and saving
 * work without a table of control ids. Entering the split text or changing the position selects
 * the method it belongs to. On start the choices are saved first, then the split text is checked,
 * and only when it is accepted are text and position saved and the worker run.
 */
#include "shori/field/BunkatuDlg.h"

#include <algorithm>

#include <wx/checkbox.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "common/AppState.h"
#include "document/WorkStore.h"
#include "platform/WxText.h"
#include "shori/field/Bunkatu.h"
#include "view/ListCtrl.h"
#include "view/MainStore.h"

namespace dv {

namespace {
// Pairs a control id with its UTF-8 caption; the place in the array, not the id, gives the
// setting's value.
struct Label {
    int Id;
    const char* Text;
};
} // namespace

CBunkatu::CBunkatu(wxWindow* parent)
    : CShoriDlgFrame(
          parent, WxFromUtf8("フィールド分割"),
          {.Section = "Bunkatu",
           .Features = FontButton | ViewScroll | UnitSwitch | RecordRange | FieldRange | AllFieldsButton,
           .TargetMode = Target::Setup}) {
    // The order must match methods 0 to 6 of SplitField. The ids do not follow that order: 1008 is
    // method 3 and 1011 is method 6.
    const Label methods[] = {{1003, "右の文字列を分割文字として分割する(&1)"},
                             {1005, "左からの位置を指定して分割する(&2)"},
                             {1013, "空白で分割する(&3)"},
                             {1008, "数字　と　非数字(&4)"},
                             {1016, "英数字 　と　非英数字(&5)"},
                             {1021, "英数記号 　と　非英数記号(&6)"},
                             {1011, "半角 　と　全角(&7)"}};
    const Label options[] = {{1024, "全角数字は非数字とみなす"},
                             {1037, "全角英数字は非英数字とみなす"},
                             {1050, "全角英数記号は非英数記号とみなす"}};
    wxStaticBoxSizer* g3 = AddGroup("3 分割文字・分割位置：");
    wxWindow* box = g3->GetStaticBox();
    // The buttons are created together as one radio group and placed in different rows afterwards,
    // so the layout can change without touching the group.
    for (size_t i = 0; i < method_.size(); ++i)
        method_[i] = new wxRadioButton(box, methods[i].Id, WxFromUtf8(methods[i].Text), wxDefaultPosition,
                                       wxDefaultSize, i == 0 ? wxRB_GROUP : 0);
    auto* row0 = new wxBoxSizer(wxHORIZONTAL);
    splitText_ = new wxTextCtrl(box, 1007, "", wxDefaultPosition, wxSize(120, -1));
    row0->Add(method_[0], 0, wxALIGN_CENTER_VERTICAL);
    row0->Add(splitText_, 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 6);
    g3->Add(row0, 0, wxALL, 2);
    auto* row1 = new wxBoxSizer(wxHORIZONTAL);
    // The limits repeat the 1 to 99 range of the Offset setting and of the clamp in OnStart, so
    // the three have to change together.
    position_ = MakeSpin(box, 1026, 1, 99, 1);
    row1->Add(method_[1], 0, wxALIGN_CENTER_VERTICAL);
    row1->Add(position_, 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 6);
    row1->Add(new wxStaticText(box, wxID_ANY, WxFromUtf8("(1～99)")), 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 4);
    g3->Add(row1, 0, wxALL, 2);
    g3->Add(method_[2], 0, wxALL, 2);
    g3->Add(new wxStaticText(box, wxID_ANY, WxFromUtf8("文字種で分割する")), 0, wxLEFT | wxTOP, 4);
    auto* kinds = new wxFlexGridSizer(2, wxSize(12, 2));
    // The right column holds the full-width option of methods 3 to 5. Method 6 has none, so a
    // spacer fills its cell and keeps the two columns aligned.
    for (size_t i = 0; i < 4; ++i) {
        kinds->Add(method_[3 + i], 0, wxLEFT, 14);
        if (i < option_.size()) {
            option_[i] = new wxCheckBox(box, options[i].Id, WxFromUtf8(options[i].Text));
            kinds->Add(option_[i]);
        } else {
            kinds->AddSpacer(0);
        }
    }
    g3->Add(kinds, 0, wxALL, 2);
    auto* orderRow = new wxBoxSizer(wxHORIZONTAL);
    orderRow->Add(new wxStaticText(box, wxID_ANY, WxFromUtf8("調査順：")), 0,
                  wxALIGN_CENTER_VERTICAL | wxLEFT, 4);
    // The index is the ShoriJun value: 0 forward, 1 reverse, 2 automatic. The flag on the first
    // button starts a new group, which keeps the order separate from the method.
    const Label orders[] = {{1033, "上の順に(&T)"}, {1036, "上の逆順に(&U)"}, {1041, "自動(&A)"}};
    for (size_t i = 0; i < order_.size(); ++i) {
        order_[i] = new wxRadioButton(box, orders[i].Id, WxFromUtf8(orders[i].Text), wxDefaultPosition,
                                      wxDefaultSize, i == 0 ? wxRB_GROUP : 0);
        orderRow->Add(order_[i], 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 8);
    }
    g3->Add(orderRow, 0, wxALL, 2);
    // The sample shows two fields. In reverse order "123ABCDE" starts with a digit, so its first
    // part is empty, while "FGHIJ9876" is cut before the 9; automatic order cuts both where the
    // kind changes.
    g3->Add(new wxStaticText(box, wxID_ANY,
                             WxFromUtf8("【数字と非数字で分割の場合の例】\n"
                                        "　　　　　　 123ABCDE　　　FGHIJ9876\n"
                                        "上の順に　： 123 / ABCDE　　 / FGHIJ9876\n"
                                        "上の逆順に： / 123ABCDE　　FGHIJ / 9876\n"
                                        "自動　　　： 123 / ABCDE　　FGHIJ / 9876")),
            0, wxALL, 4);
    // Clicking or tabbing into the text box is enough to choose method 0. Skip passes the event
    // on, because the native control needs its focus event to handle the caret properly.
    splitText_->Bind(wxEVT_SET_FOCUS, [this](wxFocusEvent& e) {
        SelectMethod(0);
        e.Skip();
    });
    // A spin control sends this event for the user's changes and not for SetValue, so loading the
    // stored position does not switch the method.
    position_->Bind(wxEVT_SPINCTRL, [this](wxCommandEvent&) { SelectMethod(1); });
}

// Sets each button explicitly, because the calls come from controls outside the radio group as
// well as from InitShori.
void CBunkatu::SelectMethod(int method) {
    for (size_t i = 0; i < method_.size(); ++i) method_[i]->SetValue(static_cast<int>(i) == method);
}

// The unit setting ByteMoji is loaded too but not shown here; OnStart takes it from ByteUnits.
bool CBunkatu::InitShori() {
    BunkatuOptions o;
    o.Load(App().GetProfile());
    SelectMethod(o.Houhou);
    for (size_t i = 0; i < order_.size(); ++i) order_[i]->SetValue(static_cast<int>(i) == o.ShoriJun);
    option_[0]->SetValue(o.ZenNumNG != 0);
    option_[1]->SetValue(o.ZenAlphNumNG != 0);
    option_[2]->SetValue(o.ZenAlphNumSymNG != 0);
    SetDataText(splitText_, o.BunkatuMoji);
    position_->SetValue(o.Offset);
    return true;
}

void CBunkatu::OnStart() {
    BunkatuOptions o;
    o.ByteMoji = ByteUnits();
    // A negative index, meaning that no button is checked, becomes 0, so method and order stay
    // within their ranges.
    o.Houhou = std::max(0, GetCheckedRadioIndex(method_.data(), static_cast<int>(method_.size())));
    o.ShoriJun = std::max(0, GetCheckedRadioIndex(order_.data(), static_cast<int>(order_.size())));
    o.ZenNumNG = option_[0]->GetValue() ? 1 : 0;
    o.ZenAlphNumNG = option_[1]->GetValue() ? 1 : 0;
    o.ZenAlphNumSymNG = option_[2]->GetValue() ? 1 : 0;
    Profile& p = App().GetProfile();
    // Comes before the check, so method, order and options are remembered even if the split text
    // is then refused.
    o.SaveChoices(p);
    o.BunkatuMoji = DataText(splitText_);
    o.Offset = std::clamp(position_->GetValue(), 1, 99);
    // Only method 0 can be refused: 30008 for an empty text, 30031 for one containing the
    // delimiter. Returning here leaves the stored text and position as they were and starts no
    // run.
    if (const int refused = o.CheckSplitText(App().FieldDelimiter)) return Refuse(refused, splitText_);
    o.SaveText(p);
    WorkStore& store = *MainStore();
    RunOptions options;
    options.Recalc = true;
    RunShori(
        [&] {
            // The record range is determined inside the worker, when it runs, and not when the
            // options are collected. A result other than 1 is reported as Failed.
            return SplitSelectedFields(store, this, ViewRecordRange(store), o) == 1 ? WorkerOutcome::Done
                                                                                    : WorkerOutcome::Failed;
        },
        options);
}

} // namespace dv
