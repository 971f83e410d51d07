/*
 * Builds the address processing dialog and carries its settings between the controls and the
 * profile. Four radio buttons choose the job; two further radio groups and three check boxes hold
 * options belonging to particular jobs, and clicking one of them also selects its job. Stored
 * options are shown when the dialog is initialised. Starting collects the controls into a fresh
 * options object, saves it and hands it to the address worker.
 */
#include "shori/field/AddressDlg.h"

#include <wx/checkbox.h>
#include <wx/gbsizer.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "common/AppState.h"
#include "document/WorkStore.h"
#include "platform/WxText.h"
#include "shori/field/Address.h"
#include "view/ListCtrl.h"
#include "view/MainStore.h"

namespace dv {

CAddress::CAddress(wxWindow* parent)
    : CShoriDlgFrame(parent, WxFromUtf8("住所処理"),
                     {.Section = "Address",
                      .Features = FontButton | ViewScroll | RecordRange | FieldRange | AllFieldsButton,
                      .TargetMode = Target::Setup}) {
    wxStaticBoxSizer* g3 = AddGroup("3 処理");
    wxWindow* box = g3->GetStaticBox();
    auto text = [box](const char* utf8) { return new wxStaticText(box, wxID_ANY, WxFromUtf8(utf8)); };

    // Sibling order makes the radio groups: the four jobs, then each form group.
    const int jobIds[] = {1003, 1005, 1013, 1008};
    const char* jobLabels[] = {"郵便番号を付加する(&1)", "都道府県コードを付加する(&2)",
                               "都道府県名を付加する(&3)",
                               "都道府県名, 市町村名, 大字名, 小字名以下に分割する(&4)"};
    // wxRB_GROUP on the first button opens a group that the following buttons join until the next
    // flagged one. Without a flag on the first button of each form group, choosing a form would
    // uncheck the job.
    for (size_t i = 0; i < job_.size(); ++i)
        job_[i] = new wxRadioButton(box, jobIds[i], WxFromUtf8(jobLabels[i]), wxDefaultPosition,
                                    wxDefaultSize, i == 0 ? wxRB_GROUP : 0);
    const int codeIds[] = {1033, 1036, 1041, 1044};
    const char* codeLabels[] = {"13,東京都(&0)", "13東京都(&1)", "13 東京都(&2)", "13_東京都(&3)"};
    for (size_t i = 0; i < codeForm_.size(); ++i) {
        codeForm_[i] = new wxRadioButton(box, codeIds[i], WxFromUtf8(codeLabels[i]), wxDefaultPosition,
                                         wxDefaultSize, i == 0 ? wxRB_GROUP : 0);
        // wxWidgets sends this event for a user's click, not for SetValue, so showing the stored
        // form in InitShori does not change the selected job.
        codeForm_[i]->Bind(wxEVT_RADIOBUTTON, &CAddress::OnPrefCodeForm, this);
    }
    nameForm_[0] = new wxRadioButton(box, 1065, WxFromUtf8("宮城県,仙台市(&0)"), wxDefaultPosition,
                                     wxDefaultSize, wxRB_GROUP);
    // Carries no group flag and so joins the pair opened by the button before it.
    nameForm_[1] = new wxRadioButton(box, 1066, WxFromUtf8("宮城県仙台市(&1)"));
    for (wxRadioButton* b : nameForm_) b->Bind(wxEVT_RADIOBUTTON, &CAddress::OnPrefNameForm, this);
    addPostNo_ = new wxCheckBox(box, 1024, WxFromUtf8("郵便番号を付ける(&P)"));
    underOoaza_ = new wxCheckBox(box, 1037, WxFromUtf8("大字名以下をひとつにする(&Q)"));
    toZenKata_ = new wxCheckBox(box, 1050, WxFromUtf8("半角カタカナを全角にする(&R)"));
    for (wxCheckBox* c : {addPostNo_, underOoaza_, toZenKata_})
        c->Bind(wxEVT_CHECKBOX, &CAddress::OnSplitOption, this);

    // One grid: each job with what it needs of the address beside it, its options below it.
    auto* grid = new wxGridBagSizer(4, 24);
    // The next free grid row, shared by the lambdas below, so the order of their calls sets the
    // layout: heading 0, job 0 at 1, job 1 at 2 with its forms at 3, job 2 at 4 with its forms at
    // 5, heading 6, job 3 at 7 with its check boxes at 8.
    int row = 0;
    auto heading = [&](const char* label) { grid->Add(text(label), wxGBPosition(row++, 0), wxGBSpan(1, 2)); };
    auto addJob = [&](size_t job, const char* needs, wxSizer* options) {
        // Leaves row as it is, because the text added next goes beside the button; that second
        // call moves on to the following row.
        grid->Add(job_[job], wxGBPosition(row, 0), wxDefaultSpan, wxLEFT | wxALIGN_CENTER_VERTICAL, 8);
        grid->Add(text(needs), wxGBPosition(row++, 1), wxDefaultSpan, wxALIGN_CENTER_VERTICAL);
        if (options) grid->Add(options, wxGBPosition(row++, 0), wxGBSpan(1, 2), wxLEFT, 32);
    };
    // Takes the buttons as auto& because the two form arrays differ in length and are therefore
    // different types.
    auto formRow = [&](const char* lead, auto& buttons) {
        auto* line = new wxBoxSizer(wxHORIZONTAL);
        line->Add(text(lead), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 6);
        for (size_t i = 0; i < buttons.size(); ++i) {
            line->Add(buttons[i], 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 4);
            // The first form is the one whose sample has a comma, so the note about a separate
            // field follows that button alone.
            if (i == 0) line->Add(text("[別フィールド]"), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 12);
        }
        return line;
    };
    auto* split = new wxBoxSizer(wxHORIZONTAL);
    for (wxCheckBox* c : {addPostNo_, underOoaza_, toZenKata_}) split->Add(c, 0, wxRIGHT, 12);

    heading("(1) 付加");
    addJob(0, "(都道府県名)【市町村名】【大字名】", nullptr);
    addJob(1, "【都道府県名】(市町村名)(大字名)", formRow("東京都 →", codeForm_));
    addJob(2, "【市町村名】(大字名)", formRow("仙台市 →", nameForm_));
    heading("(2) 分割");
    addJob(3, "(都道府県名)【市町村名】【大字名】", split);
    g3->Add(grid, 0, wxALL, 6);
    g3->Add(text("※【　】必須項目"), 0, wxALL, 4);
}

// Needed because the option controls lie outside the radio group of the jobs, so a click on them
// does not move the job selection by itself. The index must be 0 to 3; it is used without a check.
void CAddress::SelectAddressJob(int index) {
    if (job_[static_cast<size_t>(index)]->GetValue()) return;
    for (wxRadioButton* b : job_) b->SetValue(false);
    job_[static_cast<size_t>(index)]->SetValue(true);
}

// The stored numbers index the button arrays directly, so Job and PrefCodeForm must lie within 0
// to 3 when Load returns.
bool CAddress::InitShori() {
    AddressOptions o;
    o.Load(App().GetProfile());
    job_[static_cast<size_t>(o.Job)]->SetValue(true);
    codeForm_[static_cast<size_t>(o.PrefCodeForm)]->SetValue(true);
    // Value and position run opposite ways: SeparatePrefName 1 is button 0, the form with a comma,
    // and other values select button 1. OnStart maps them back the same way.
    nameForm_[o.SeparatePrefName == 1 ? 0 : 1]->SetValue(true);
    addPostNo_->SetValue(o.AddPostNo != 0);
    underOoaza_->SetValue(o.UnderOoaza != 0);
    toZenKata_->SetValue(o.ToZenKata != 0);
    return true;
}

// Sets the options from the controls alone, without loading the profile first, so an option added
// to the dialog must be read here as well or its default is saved.
void CAddress::OnStart() {
    AddressOptions o;
    o.Job = GetCheckedRadioIndex(job_.data(), static_cast<int>(job_.size()));
    o.PrefCodeForm = GetCheckedRadioIndex(codeForm_.data(), static_cast<int>(codeForm_.size()));
    o.SeparatePrefName =
        GetCheckedRadioIndex(nameForm_.data(), static_cast<int>(nameForm_.size())) == 0 ? 1 : 0;
    o.AddPostNo = addPostNo_->GetValue() ? 1 : 0;
    o.UnderOoaza = underOoaza_->GetValue() ? 1 : 0;
    o.ToZenKata = toZenKata_->GetValue() ? 1 : 0;
    // Saved before the run starts, so the choices are kept even when processing fails.
    o.Save(App().GetProfile());
    WorkStore& store = *MainStore();
    // The worker's result is compared with 1, so any other value is passed on as false.
    RunShori([&] { return ProcessAddresses(store, this, o) == 1; });
}

} // namespace dv
