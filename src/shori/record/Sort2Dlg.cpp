/*
 * Lets the user set up sort keys on a clickable header above sample rows, and starts the sort over
 * the selected records. The keys live in keys_, which the header, the three buttons and the start
 * all work with. InitShori loads them from the profile, and OnStart has them confirmed before
 * passing them to SortRange.
 */
#include "shori/record/Sort2Dlg.h"

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>

#include "common/AppState.h"
#include "document/WorkStore.h"
#include "platform/WxText.h"
#include "shori/common/SortKeyHeaderWx.h"
#include "shori/record/Sort2.h"
#include "view/MainStore.h"

namespace dv {

namespace {
// Each number is given to a button and again to Bind, which is how a click finds its handler.
constexpr int SaveButton = 1101;
constexpr int LoadButton = 1102;
constexpr int ClearButton = 1103;
} // namespace

CSort2Dlg::CSort2Dlg(wxWindow* parent)
    : CShoriDlgFrame(parent, WxFromUtf8("ソート"),
                     {.Section = Sort2Params::Section,
                      .Features = FontButton | ViewScroll | RecordRange,
                      .TargetMode = Target::Setup}) {
    auto* box = new wxStaticBoxSizer(wxVERTICAL, this, WxFromUtf8("2 ソート設定"));
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(new wxStaticText(
                 box->GetStaticBox(), wxID_ANY,
                 WxFromUtf8("見出しをクリックしてメニューを表示し、ソート順などを指定してください。")),
             1, wxALIGN_CENTER_VERTICAL | wxALL, 4);
    row->Add(new wxButton(box->GetStaticBox(), SaveButton, WxFromUtf8("設定保存")), 0, wxALL, 2);
    row->Add(new wxButton(box->GetStaticBox(), LoadButton, WxFromUtf8("設定読込")), 0, wxALL, 2);
    row->Add(new wxButton(box->GetStaticBox(), ClearButton, WxFromUtf8("クリア(&K)")), 0, wxALL, 2);
    box->Add(row, 0, wxEXPAND);
    sample_ = new SortKeyHeader(box->GetStaticBox(), 1040, keys_);
    box->Add(sample_, 1, wxEXPAND | wxALL, 4);
    Body()->Add(box, 1, wxEXPAND);

    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { SaveSortKeyFile(this, App(), keys_); }, SaveButton);
    Bind(
        wxEVT_BUTTON,
        [this](wxCommandEvent&) {
            WorkStore* store = MainStore();
            // The header is redrawn only when a file was really loaded; after a cancel or a failed
            // read it stays as it is. Without open data the field count passed is 0.
            if (LoadSortKeyFile(this, App(), keys_, store ? store->FieldCount : 0)) sample_->RedrawImages();
        },
        LoadButton);
    Bind(
        wxEVT_BUTTON,
        [this](wxCommandEvent&) {
            // Empties the keys in the dialog only; the profile is not written here.
            keys_.Clear();
            sample_->RedrawImages();
        },
        ClearButton);
}

bool CSort2Dlg::InitShori() {
    InitSortKeyList2();
    return true;
}

void CSort2Dlg::InitSortKeyList2() {
    WorkStore* store = MainStore();
    // The keys are loaded before the sample rows are filled. The field count of the open data goes
    // along, or 0 when there is none.
    keys_.Load(App().GetProfile(), Sort2Params::Section, store ? store->FieldCount : 0);
    sample_->FillSampleRows(store);
}

void CSort2Dlg::OnStart() {
    AppState& app = App();
    ShoriFrameLink& link = FrameLink();
    // The range is read once, so the records the user confirms are the ones sorted, even if the
    // selection were to change later.
    const int first = link.SelFirstRecord(), last = link.SelLastRecord();
    if (!ConfirmSort(this, app, keys_, first, last, link.RecordCount())) return;
    // Filled only after ConfirmSort has accepted the keys. The table options are left at their
    // defaults.
    Sort2Params p;
    p.Keys = keys_.Keys();
    p.First = first;
    p.Last = last;
    WorkStore& store = *MainStore();
    RunShori([&] { return SortRange(store, this, app, p); });
}

} // namespace dv
