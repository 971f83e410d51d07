/*
 * Lets the user choose a reference file with its comparison and replacement fields, and starts the
 * replacement. The constructor wires the controls so that spin boxes, radio buttons and the
 * preview's key column follow each other. InitShori restores the saved choices, and the panel's
 * OnFileSet callback fits the field numbers to the chosen file. OnStart checks the input, saves it
 * and runs the work. keyColumn_ counts from 0, while the spin boxes, the settings and the panel's
 * key column count from 1.
 */
#include "shori/otherfile/CodeCngDlg.h"

#include <algorithm>

#include <wx/checkbox.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>

#include "common/AppState.h"
#include "common/Message.h"
#include "document/WorkStore.h"
#include "platform/TempFiles.h"
#include "platform/WxText.h"
#include "shori/otherfile/CodeCng.h"
#include "view/ListCtrl.h"
#include "view/MainStore.h"

namespace dv {

namespace {
constexpr int kFileButton = 1022;
constexpr int kCompareRadio = 1003, kReplaceRadio = 1005;
constexpr int kCompareSpin = 1007, kReplaceSpin = 1009;
constexpr int kCaseInc = 1024, kOnlyOnce = 1037;
} // namespace

CCodeCng::CCodeCng(wxWindow* parent)
    : COtherFileKeyDlg(parent, "他ファイル参照置換", CodeCngParams::Section,
                       CShoriDlgFrame::FieldRange | CShoriDlgFrame::AllFieldsButton, false) {
    wxBoxSizer* body = Body();
    panel_.AddFileButtonRow(body, kFileButton, false, "3 他ファイル：");
    auto* fields = new wxFlexGridSizer(2, wxSize(6, 4));
    // wxRB_GROUP starts a new radio group; the replacement button, created later without the flag,
    // joins it, so checking one clears the other.
    compareRadio_ = new wxRadioButton(this, kCompareRadio, WxFromUtf8("比較フィールド"), wxDefaultPosition,
                                      wxDefaultSize, wxRB_GROUP);
    compareField_ = MakeSpin(this, kCompareSpin, 1, 1, 1, MaxFields);
    replaceRadio_ = new wxRadioButton(this, kReplaceRadio, WxFromUtf8("置換文字フィールド"));
    replaceField_ = MakeSpin(this, kReplaceSpin, 1, 1, 1, MaxFields);
    fields->Add(compareRadio_, 0, wxALIGN_CENTER_VERTICAL);
    fields->Add(compareField_);
    fields->Add(replaceRadio_, 0, wxALIGN_CENTER_VERTICAL);
    fields->Add(replaceField_);
    body->Add(fields, 0, wxBOTTOM, 6);
    panel_.AddPreview(body);
    caseInc_ = new wxCheckBox(this, kCaseInc, WxFromUtf8("4 完全合致でなく、文字列が含まれる場合も置換する"));
    onlyOnce_ =
        new wxCheckBox(this, kOnlyOnce, WxFromUtf8("5 一度置換した「比較フィールド」は、２度使用しない"));
    body->Add(caseInc_, 0, wxBOTTOM, 2);
    body->Add(onlyOnce_, 0, wxBOTTOM, 6);

    compareField_->Bind(wxEVT_SPINCTRL, [this](wxSpinEvent&) { OnSpin(compareField_, compareRadio_); });
    replaceField_->Bind(wxEVT_SPINCTRL, [this](wxSpinEvent&) { OnSpin(replaceField_, replaceRadio_); });
    // Checking a radio button moves the key column to the field number already in its spin box.
    compareRadio_->Bind(wxEVT_RADIOBUTTON,
                        [this](wxCommandEvent&) { ShowKeyColumn(compareField_->GetValue() - 1); });
    replaceRadio_->Bind(wxEVT_RADIOBUTTON,
                        [this](wxCommandEvent&) { ShowKeyColumn(replaceField_->GetValue() - 1); });
    CPreviewListCtrl* preview = panel_.Preview();
    preview->Bind(wxEVT_LIST_COL_CLICK, [this](wxListEvent& e) { OnPreviewColumnClick(e.GetColumn()); });
    // The selection event is used for its row only; the column is worked out from the pointer's
    // position. Both the pointer and the cell rectangles are in the list's client coordinates.
    preview->Bind(wxEVT_LIST_ITEM_SELECTED, [this, preview](wxListEvent& e) {
        // The clicked cell: the column whose rectangle holds the pointer.
        const wxPoint at = preview->ScreenToClient(wxGetMousePosition());
        for (int c = 0; c < preview->GetColumnCount(); ++c) {
            wxRect cell;
            // GetRight is the last pixel inside the cell, hence the + 1: a cell at 100 that is 50
            // wide covers 100 to 149. Only x is compared, because the row is already known.
            if (preview->GetSubItemRect(e.GetIndex(), c, cell) && cell.x <= at.x &&
                at.x < cell.GetRight() + 1) {
                OnPreviewColumnClick(c);
                break;
            }
        }
    });
    // Reads the settings again for each file set, so the field numbers return to the saved ones
    // and not to what the spin boxes held. count must be at least 1, since std::clamp needs its
    // lower bound not above its upper one.
    panel_.OnFileSet = [this](int count) {
        const CodeCngParams saved = [] {
            CodeCngParams p;
            p.Load(App().GetProfile());
            return p;
        }();
        // The ranges come before the values, because a spin box holds a value to its current
        // range. A saved field 12 with a file of 5 fields becomes 5.
        SetSpinRange(compareField_, 1, count);
        SetSpinRange(replaceField_, 1, count);
        compareField_->SetValue(std::clamp(saved.AnotherFD1, 1, count));
        replaceField_->SetValue(std::clamp(saved.AnotherFD2, 1, count));
        ShowKeyColumn(keyColumn_);
    };
}

// The one place that changes keyColumn_, so the member and the highlighted column stay equal.
// Negative columns become 0.
void CCodeCng::ShowKeyColumn(int column) {
    keyColumn_ = std::max(column, 0);
    panel_.SetKeyColumn(keyColumn_ + 1);
}

// The spin box can stand above the file's field count, so the column is limited: 7 with three
// fields shows column 2, counted from 0. The inner max keeps the upper bound at 1 or more when the
// panel reports no fields. Checking the radio button directs the next preview click to the same
// spin box.
void CCodeCng::OnSpin(wxSpinCtrl* spin, wxRadioButton* radio) {
    ShowKeyColumn(std::clamp(spin->GetValue(), 1, std::max(panel_.OtherFieldCount(), 1)) - 1);
    if (!radio->GetValue()) radio->SetValue(true);
}

void CCodeCng::OnPreviewColumnClick(int column) {
    // A header click beside the columns arrives as a negative number and must not change the
    // field.
    if (column < 0) return;
    ShowKeyColumn(column);
    (compareRadio_->GetValue() ? compareField_ : replaceField_)->SetValue(column + 1);
}

bool CCodeCng::InitShori() {
    CodeCngParams p;
    p.Load(App().GetProfile());
    (p.AnotherPos ? replaceRadio_ : compareRadio_)->SetValue(true);
    caseInc_->SetValue(p.CaseInc != 0);
    onlyOnce_->SetValue(p.OnlyOnce != 0);
    ShowKeyColumn(0);
    // A remembered file that has since gone is passed over, and the dialog opens without one.
    if (!p.Another.empty() && GetPathStatus(p.Another).IsRegular) panel_.SetOtherFile(p.Another);
    Layout();
    Fit();
    return true;
}

void CCodeCng::OnStart() {
    if (!CheckOtherFileSet()) return;
    // With both numbers equal, each value would be replaced by itself. Refusing here, before Save,
    // leaves the stored settings as they were.
    if (compareField_->GetValue() == replaceField_->GetValue()) {
        MessageBoxById(this, "", 30453, mb::Ok | mb::IconError);
        return;
    }
    CodeCngParams p;
    p.Another = panel_.Path();
    p.AnotherPos = replaceRadio_->GetValue() ? 1 : 0;
    p.AnotherFD1 = compareField_->GetValue();
    p.AnotherFD2 = replaceField_->GetValue();
    p.CaseInc = caseInc_->GetValue() ? 1 : 0;
    p.OnlyOnce = onlyOnce_->GetValue() ? 1 : 0;
    p.Save(App().GetProfile());
    RunOptions options;
    options.Recalc = true; // field widths may have changed
    // The worker uses p by reference, so RunShori must not return before the work has ended. Any
    // result other than 1 counts as Failed, including the 0 for a reference file without usable
    // lines.
    RunShori(
        [&] {
            return ReplaceValuesFromReference(*MainStore(), this, p) == 1 ? WorkerOutcome::Done
                                                                          : WorkerOutcome::Failed;
        },
        options);
}

} // namespace dv
