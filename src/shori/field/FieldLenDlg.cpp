/*
 * Asks for a length, a side and a fill character and brings the target fields of the chosen
 * records to that many bytes. The constructor builds the controls, InitShori fills them from the
 * profile, and OnStart reads them into a fresh FieldLenOptions, saves it in two steps around the
 * fill check and passes the values to FitFieldLength inside RunShori. Between these calls the
 * controls alone hold the choices.
 */
#include "shori/field/FieldLenDlg.h"

#include <wx/checkbox.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "common/AppState.h"
#include "document/WorkStore.h"
#include "platform/WxText.h"
#include "shori/field/FieldLen.h"
#include "view/MainStore.h"

namespace dv {

CFieldLen::CFieldLen(wxWindow* parent)
    : CShoriDlgFrame(parent, WxFromUtf8("フィールド長編集"),
                     {.Section = "FieldLen",
                      .Features = FontButton | ViewScroll | RecordRange | FieldRange | AllFieldsButton,
                      .TargetMode = Target::Setup}) {
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(new wxStaticText(this, wxID_ANY, WxFromUtf8("3 フィールドの長さ：")), 0,
             wxALIGN_CENTER_VERTICAL);
    length_ = MakeSpin(this, 1026, 1, 100, 1);
    row->Add(length_, 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 4);
    row->Add(new wxStaticText(this, wxID_ANY, WxFromUtf8("バイト (1-100)")), 0,
             wxALIGN_CENTER_VERTICAL | wxLEFT, 4);
    Body()->Add(row, 0, wxTOP | wxBOTTOM, 4);

    auto* group = new wxBoxSizer(wxVERTICAL);
    Body()->Add(group, 0, wxBOTTOM, 4);
    wxWindow* box = this;
    end_ = new wxRadioButton(box, 1003, WxFromUtf8("末尾を切り揃える"), wxDefaultPosition, wxDefaultSize,
                             wxRB_GROUP);
    head_ = new wxRadioButton(box, 1005, WxFromUtf8("先頭を切り揃える"));
    group->Add(end_, 0, wxALL, 3);
    group->Add(head_, 0, wxALL, 3);
    auto* fillRow = new wxBoxSizer(wxHORIZONTAL);
    fill_ = new wxCheckBox(box, 1037, WxFromUtf8("余白を右の文字で埋める"));
    fillText_ = new wxTextCtrl(box, 1007, "", wxDefaultPosition, wxSize(40, -1));
    fillRow->Add(fill_, 0, wxALIGN_CENTER_VERTICAL);
    fillRow->Add(fillText_, 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 6);
    fillRow->Add(new wxStaticText(box, wxID_ANY, WxFromUtf8("(1バイト)")), 0,
                 wxALIGN_CENTER_VERTICAL | wxLEFT, 4);
    group->Add(fillRow, 0, wxALL, 3);
    // Typing a fill character also ticks the box, as the text has no effect while the box is off.
    fillText_->Bind(wxEVT_TEXT, [this](wxCommandEvent&) { fill_->SetValue(true); });
}

bool CFieldLen::InitShori() {
    FieldLenOptions o;
    o.Load(App().GetProfile());
    length_->SetValue(o.NewLen);
    (o.Houhou ? head_ : end_)->SetValue(true);
    SetDataText(fillText_, o.YohakuMoji);
    // Comes after the text: if setting that raises wxEVT_TEXT, the handler bound in the
    // constructor ticks the box, and a stored YohakuCheck of 0 would be lost with the two lines
    // swapped.
    fill_->SetValue(o.YohakuCheck != 0);
    return true;
}

void CFieldLen::OnStart() {
    Profile& p = App().GetProfile();
    FieldLenOptions o;
    o.NewLen = length_->GetValue();
    o.Houhou = head_->GetValue() ? 1 : 0;
    o.YohakuCheck = fill_->GetValue() ? 1 : 0;
    // Saved ahead of the check, so a refused fill character still leaves the length, the side and
    // the tick in the profile.
    o.SaveChoices(p);
    o.YohakuMoji = DataText(fillText_);
    if (const int refused = o.CheckFill(App().FieldDelimiter)) return Refuse(refused, fillText_);
    o.Save(p);
    WorkStore& store = *MainStore();
    RunShori([&] {
        // FillChar gives a space while the box is off, whatever the text holds; with it on,
        // CheckFill has already insisted on exactly one byte.
        return FitFieldLength(store, this, ViewRecordRange(store), o.NewLen, o.Houhou, o.FillChar()) == 1;
    });
}

} // namespace dv
