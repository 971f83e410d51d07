/*
 * Chooses columns, either the marked ones or those whose field in one given record contains a
 * text, and has them or all the others deleted from the target records. InitShori copies the
 * record range out of the store and RecordRangeChanged renews the copy. OnStart works from that
 * copy, because stepping the record spin moves the view's selection to the given record. A run
 * saves the settings first, then settles the given record and the columns, and starts the worker
 * last.
 */
#include "shori/field/FieldDelDlg.h"

#include <algorithm>

#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/spinbutt.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "common/AppState.h"
#include "document/WorkStore.h"
#include "platform/Cp932.h"
#include "platform/WxText.h"
#include "shori/field/FieldDel.h"
#include "view/MainStore.h"
#include "view/TargetRange.h"

namespace dv {

CFieldDel::CFieldDel(wxWindow* parent)
    : CShoriDlgFrame(parent, WxFromUtf8("フィールド削除"),
                     {.Section = "FieldDel",
                      .Features = FontButton | ViewScroll | RecordRange | FieldRange,
                      .TargetMode = Target::Setup}) {
    const int records = MainStore() ? MainStore()->RecordCount : 0;
    auto* target = new wxBoxSizer(wxVERTICAL);
    Body()->Add(target, 0, wxBOTTOM, 4);
    wxWindow* box = this;
    checkField_ = new wxRadioButton(box, 1003, WxFromUtf8("選択フィールドを対象とする(&D)"),
                                    wxDefaultPosition, wxDefaultSize, wxRB_GROUP);
    containing_ = new wxRadioButton(
        box, 1005, WxFromUtf8("指定レコードのフィールド内に指定文字列を含むフィールドを対象とする(&E)"));
    target->Add(checkField_, 0, wxALL, 3);
    target->Add(containing_, 0, wxALL, 3);
    auto* grid = new wxFlexGridSizer(3, wxSize(6, 4));
    grid->Add(new wxStaticText(box, wxID_ANY, WxFromUtf8("指定レコード№")), 0, wxALIGN_CENTER_VERTICAL);
    auto* recordRow = new wxBoxSizer(wxHORIZONTAL);
    record_ = new wxTextCtrl(box, 1002, "1", wxDefaultPosition, wxSize(100, -1));
    spin_ = new wxSpinButton(box, 1047, wxDefaultPosition, wxDefaultSize, wxSP_VERTICAL | wxSP_ARROW_KEYS);
    // At least 1 at the top, so the range stays valid when there is no store or no record.
    spin_->SetRange(1, std::max(1, records));
    recordRow->Add(record_, 0, wxALIGN_CENTER_VERTICAL);
    recordRow->Add(spin_, 0, wxALIGN_CENTER_VERTICAL);
    grid->Add(recordRow);
    grid->Add(new wxStaticText(box, 1029, WxFromUtf8("(1～" + GroupDigits(records) + ")")), 0,
              wxALIGN_CENTER_VERTICAL);
    grid->Add(new wxStaticText(box, wxID_ANY, WxFromUtf8("指定文字列")), 0, wxALIGN_CENTER_VERTICAL);
    moji_ = new wxTextCtrl(box, 1001, "", wxDefaultPosition, wxSize(200, -1));
    grid->Add(moji_, 0, wxEXPAND);
    target->Add(grid, 0, wxLEFT | wxBOTTOM, 24);

    wxStaticBoxSizer* work = AddGroup("3 処理内容：");
    del_ = new wxRadioButton(work->GetStaticBox(), 1013, WxFromUtf8("対象フィールドを削除する(&T)"),
                             wxDefaultPosition, wxDefaultSize, wxRB_GROUP);
    keep_ = new wxRadioButton(work->GetStaticBox(), 1008, WxFromUtf8("対象フィールド以外を削除する(&U)"));
    work->Add(del_, 0, wxALL, 3);
    work->Add(keep_, 0, wxALL, 3);

    spin_->Bind(wxEVT_SPIN, &CFieldDel::OnRecordSpin, this);
    moji_->Bind(wxEVT_TEXT, [this](wxCommandEvent&) { containing_->SetValue(true); });
}

bool CFieldDel::InitShori() {
    WorkStore& store = *MainStore();
    first_ = store.SelFirstRecord;
    last_ = store.SelLastRecord;
    if (FrameLink().ShowTargetFields(this, 1) == 0) return false;
    spin_->SetValue(given_ + 1);
    ShowGivenRecord();
    FieldDelOptions o;
    o.Load(App().GetProfile());
    // The saved radio choice has to be applied after the text: SetValue raises wxEVT_TEXT, whose
    // handler switches to containing_ and would override a saved CheckField of 1.
    moji_->SetValue(WxFromUtf8(Cp932ToUtf8(o.Moji))); // a text change: radio 1005
    (o.CheckField ? checkField_ : containing_)->SetValue(true);
    (o.Del ? del_ : keep_)->SetValue(true);
    return true;
}

void CFieldDel::RecordRangeChanged() {
    first_ = FrameLink().SelFirstRecord();
    last_ = FrameLink().SelLastRecord();
}

void CFieldDel::ShowGivenRecord() {
    // ChangeValue raises no wxEVT_TEXT, unlike SetValue.
    record_->ChangeValue(WxFromUtf8(GroupDigits(given_ + 1)));
}

void CFieldDel::OnRecordSpin(wxSpinEvent& e) {
    WorkStore& store = *MainStore();
    // The upper bound is kept at 1 or more because std::clamp needs its bounds in order. With 500
    // records, position 500 gives given_ 499.
    const int number = std::clamp(e.GetPosition(), 1, std::max(1, store.RecordCount));
    if (number - 1 != given_) {
        given_ = number - 1;
        // The view highlights the record; the dialog's own range stays.
        FrameLink().SetSelRecords(given_, given_);
        FrameLink().EnsureRecordVisible(given_);
        // EnsureRecordVisible may have changed TopRecord, so its file offset is worked out again
        // before the grid is redrawn from it.
        store.TopRecordOffset = store.GetRecordOffset(store.TopRecord);
        FrameLink().RedrawGrid();
        ShowGivenRecord();
    }
    // Outside the test above, so a spin event that leaves the number as it was still selects this
    // way of choosing.
    containing_->SetValue(true);
}

void CFieldDel::OnStart() {
    WorkStore& store = *MainStore();
    FieldDelOptions o;
    o.Moji = DataText(moji_);
    o.CheckField = checkField_->GetValue() ? 1 : 0;
    o.Del = del_->GetValue() ? 1 : 0;
    o.Save(App().GetProfile());
    // The settings are already saved here, so a refused entry is still kept. An empty text matters
    // only when it is searched for; with the marked fields it is ignored.
    if (!o.CheckField && o.Moji.empty()) return Refuse(30008, moji_);
    if (!o.CheckField) {
        // Typing in the box does not update given_, so the text is read now. A typed 0 is clamped
        // to record 1, giving given_ 0, and the box is then rewritten with the number really used.
        given_ = ParseRecordNumber(Utf8FromWx(record_->GetValue()), store.RecordCount) - 1;
        ShowGivenRecord();
    }
    std::vector<char> columns;
    if (!ChooseDeleteColumns(store, this, o.CheckField, given_, o.Moji, columns)) return;
    // The dv:: is needed: inside this class a plain RecordRange is the feature flag passed in the
    // constructor, not the range type.
    const dv::RecordRange range{first_, last_};
    RunShori([&] { return DeleteTargetFields(store, this, range, columns, o.Del) == 1; });
}

} // namespace dv
