/*
 * Corrects look-alike characters in two stages: a survey lists the hits, then a start replaces the
 * ones left checked. The chosen character type, type_, picks the look-alike table that fills the
 * upper list. OnSurvey hands the checked table rows and the position options to SurveyLookalikes
 * and shows the hits it gets back in the preview. Preview row k stands for hits_[k], so the two
 * are filled and cleared together. OnStart passes the checked hits to ReplaceLookalikes, so it
 * needs a survey made since the type last changed.
 */
#include "shori/char/GoNinsikiDlg.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/listctrl.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/utils.h>

#include "common/AppState.h"
#include "common/Clipboard.h"
#include "common/Message.h"
#include "common/Numbers.h"
#include "document/WorkStore.h"
#include "platform/Cp932.h"
#include "platform/Profile.h"
#include "platform/WxText.h"
#include "view/MainStore.h"

namespace dv {

namespace {
// Table and document strings arrive in CP932 and need this double conversion, while the UTF-8
// literals of the dialog go straight through WxFromUtf8.
wxString FromData(const std::string& cp932) {
    return WxFromUtf8(Cp932ToUtf8(cp932));
}
} // namespace

CGoNinsiki::CGoNinsiki(wxWindow* parent)
    : CShoriDlgFrame(parent, WxFromUtf8("誤認識文字置換"),
                     {.Section = "GoNinsiki",
                      .Features = FontButton | ViewScroll | RecordRange | FieldRange | AllFieldsButton,
                      .TargetMode = Target::Setup}) {
    auto* top = new wxBoxSizer(wxHORIZONTAL);
    Body()->Add(top, 0, wxEXPAND);
    auto* left = new wxBoxSizer(wxVERTICAL);
    top->Add(left, 0, wxEXPAND | wxRIGHT, 8);

    auto* g3 = new wxStaticBoxSizer(wxVERTICAL, this, WxFromUtf8("3 対象文字種："));
    const char* labels[] = {"半角数字(&1)", "半角英字(&2)", "全角カタカナ(&3)"};
    const int ids[] = {1003, 1005, 1013};
    // The position in types_ is the type number itself: button 1003 is type 0, 1005 is 1 and 1013
    // is 2. Only the first carries wxRB_GROUP, which makes the three exclude one another. The
    // handler captures t by value, since the loop variable is gone when an event arrives.
    for (size_t t = 0; t < types_.size(); ++t) {
        types_[t] = new wxRadioButton(g3->GetStaticBox(), ids[t], WxFromUtf8(labels[t]), wxDefaultPosition,
                                      wxDefaultSize, t == 0 ? wxRB_GROUP : 0);
        g3->Add(types_[t], 0, wxALL, 2);
        types_[t]->Bind(wxEVT_RADIOBUTTON, [this, t](wxCommandEvent&) { OnTypeChosen(static_cast<int>(t)); });
    }
    left->Add(g3, 0, wxEXPAND | wxBOTTOM, 4);

    auto* g4 = new wxStaticBoxSizer(wxVERTICAL, this, WxFromUtf8("4 置換対象文字の位置："));
    check1_ = new wxCheckBox(g4->GetStaticBox(), 1024,
                             WxFromUtf8("置換対象文字が対象文字種の文字列の先頭にあるときは無視する(&H)"));
    check2_ = new wxCheckBox(g4->GetStaticBox(), 1037,
                             WxFromUtf8("置換対象文字が対象文字種の文字列の末尾にあるときは無視する(&T)"));
    g4->Add(check1_, 0, wxALL, 2);
    g4->Add(check2_, 0, wxALL, 2);
    left->Add(g4, 0, wxEXPAND | wxBOTTOM, 4);

    auto* g5 = new wxBoxSizer(wxVERTICAL);
    g5->Add(new wxStaticText(this, wxID_ANY, WxFromUtf8("5 置換対象文字：")));
    lookalikes_ = new wxListCtrl(this, 1069, wxDefaultPosition, wxSize(250, 200),
                                 wxLC_REPORT | wxLC_HRULES | wxLC_VRULES);
    lookalikes_->EnableCheckBoxes(true);
    lookalikes_->AppendColumn(WxFromUtf8("置換対象文字"), wxLIST_FORMAT_LEFT, 115);
    lookalikes_->AppendColumn(WxFromUtf8("置換後の文字"), wxLIST_FORMAT_LEFT, 105);
    g5->Add(lookalikes_, 1, wxEXPAND | wxTOP, 2);
    g5->Add(new wxStaticText(this, wxID_ANY,
                             WxFromUtf8("※ 置換対象文字としないときは、\n　　チェックを外してください。")),
            0, wxTOP, 2);
    top->Add(g5, 0, wxEXPAND);

    auto* head = new wxBoxSizer(wxHORIZONTAL);
    head->Add(new wxStaticText(this, wxID_ANY, WxFromUtf8("6 置換対象プレビュー：")), 0,
              wxALIGN_CENTER_VERTICAL);
    count_ = new wxStaticText(this, 1000, "(0)");
    head->Add(count_, 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 4);
    head->AddStretchSpacer();
    auto* survey = new wxButton(this, 1017, WxFromUtf8("予備調査(&P)"));
    head->Add(survey, 0, wxALIGN_CENTER_VERTICAL);
    Body()->Add(head, 0, wxEXPAND | wxTOP, 6);
    preview_ = new wxListCtrl(this, 1070, wxDefaultPosition, wxSize(500, 220),
                              wxLC_REPORT | wxLC_HRULES | wxLC_VRULES);
    preview_->EnableCheckBoxes(true);
    preview_->AppendColumn(WxFromUtf8("置換前文字列"), wxLIST_FORMAT_LEFT, 250);
    preview_->AppendColumn(WxFromUtf8("置換対象文字"), wxLIST_FORMAT_LEFT, 105);
    // Width 0 keeps this column out of sight; OnSurvey still writes each hit's offset into it.
    preview_->AppendColumn(WxFromUtf8("置換位置"), wxLIST_FORMAT_LEFT, 0);
    Body()->Add(preview_, 1, wxEXPAND | wxTOP, 2);

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    auto* all = new wxButton(this, 1021, WxFromUtf8("全てチェック"));
    auto* none = new wxButton(this, 1022, WxFromUtf8("全て解除"));
    auto* jump = new wxButton(this, 1027, WxFromUtf8("表示"));
    auto* copy = new wxButton(this, 1026, WxFromUtf8("コピー"));
    auto* home = new wxButton(this, 670, WxFromUtf8("|◀"), wxDefaultPosition, wxSize(36, -1));
    jump->SetToolTip(WxFromUtf8("選択した行の置換対象文字をデータ上に表示します"));
    copy->SetToolTip(WxFromUtf8("選択した行の置換前文字列をクリップボードにコピーします"));
    home->SetToolTip(WxFromUtf8("データの表示を先頭列に戻します"));
    for (wxButton* b : {all, none, jump, copy}) buttons->Add(b, 0, wxRIGHT, 4);
    buttons->AddStretchSpacer();
    buttons->Add(home, 0);
    Body()->Add(buttons, 0, wxEXPAND | wxTOP, 2);
    Body()->Add(
        new wxStaticText(this, wxID_ANY,
                         WxFromUtf8("※ 「開始」時、対象としないとき\n　　は、チェックを外してください。")),
        0, wxTOP, 2);

    survey->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnSurvey(); });
    all->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { CheckAllPreviewRows(true); });
    none->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { CheckAllPreviewRows(false); });
    // FirstSelectedRow gives -1 when nothing is selected, and the button then does nothing.
    jump->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        if (const long row = FirstSelectedRow(); row >= 0) JumpToPreviewHit(row);
    });
    copy->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        // The row can index hits_ directly because it comes from the preview, which has one row
        // per hit.
        if (const long row = FirstSelectedRow(); row >= 0)
            SetClipboardText(this, hits_[static_cast<size_t>(row)].Run, 0);
    });
    home->Bind(wxEVT_BUTTON, &CShoriDlgFrame::OnScrollViewHome, static_cast<CShoriDlgFrame*>(this));
    // Activating a row (double click or Enter) jumps to that row, whatever else is selected.
    preview_->Bind(wxEVT_LIST_ITEM_ACTIVATED, [this](wxListEvent& e) { JumpToPreviewHit(e.GetIndex()); });
}

// Puts the saved options into the controls. Setting a radio button from code sends no
// wxEVT_RADIOBUTTON, so OnTypeChosen does not run and the look-alike list has to be filled here.
bool CGoNinsiki::InitShori() {
    GoNinsikiOptions o;
    o.Load(App().GetProfile());
    type_ = o.Type;
    types_[static_cast<size_t>(type_)]->SetValue(true);
    check1_->SetValue(o.Check1 != 0);
    check2_->SetValue(o.Check2 != 0);
    FillLookalikeList();
    return true;
}

// Refills the list from the table of type_, with every row checked again. List row r must stay
// table row r, because OnSurvey passes the check marks on by position alone.
void CGoNinsiki::FillLookalikeList() {
    lookalikes_->DeleteAllItems();
    const auto table = LookalikeTable(type_);
    for (size_t r = 0; r < LookalikeRowCount(type_); ++r) {
        const long item =
            lookalikes_->InsertItem(static_cast<long>(r), FromData(LookalikeListText(table[r])));
        lookalikes_->SetItem(item, 1, FromData(table[r].Correct));
        lookalikes_->CheckItem(item, true);
    }
}

// Rows and hits_ go together: a row left without its hit would make the copy button and OnStart
// index past the end of hits_.
void CGoNinsiki::ClearPreview() {
    preview_->DeleteAllItems();
    hits_.clear();
    count_->SetLabel("(0)");
}

void CGoNinsiki::OnTypeChosen(int type) {
    // Choosing the current type again must not refill the list, which would lose the user's check
    // marks, nor drop the survey.
    if (type == type_) return;
    type_ = type;
    // Only the type is filled in here; the check boxes are not read, so this object is good for
    // SaveType but not for saving all the options.
    GoNinsikiOptions o;
    o.Type = type_;
    o.SaveType(App().GetProfile());
    FillLookalikeList();
    // The old hits belong to the previous type, and OnStart would otherwise send them to
    // ReplaceLookalikes together with the new one.
    ClearPreview();
}

// Runs the survey with what the dialog shows now, and saves those options first, so they are kept
// whatever the survey returns.
void CGoNinsiki::OnSurvey() {
    Profile& p = App().GetProfile();
    LookalikeSurvey survey;
    survey.Options.Type = type_;
    survey.Options.Check1 = check1_->GetValue() ? 1 : 0;
    survey.Options.Check2 = check2_->GetValue() ? 1 : 0;
    survey.Options.Save(p);
    for (long r = 0; r < lookalikes_->GetItemCount(); ++r)
        survey.RowChecked.push_back(lookalikes_->IsItemChecked(r));
    // Emptied before the survey starts, so that no earlier result or count stays on show while it
    // runs.
    ClearPreview();
    WorkStore& store = *MainStore();
    int done = 0;
    {
        // The block ends the busy cursor as soon as the survey returns, before the preview is
        // filled.
        wxBusyCursor wait;
        done = SurveyLookalikes(store, this, ViewRecordRange(store), survey);
    }
    // survey.Hits is moved from here on; everything below reads hits_.
    hits_ = std::move(survey.Hits);
    const auto table = LookalikeTable(type_);
    // Freeze holds back repainting while the rows go in one by one; each Freeze needs its Thaw.
    preview_->Freeze();
    for (size_t k = 0; k < hits_.size(); ++k) {
        const LookalikeHit& h = hits_[k];
        const long item = preview_->InsertItem(static_cast<long>(k), FromData(h.Run));
        // h.Row is a row number in the look-alike table, so the table must be that of the type
        // just surveyed.
        preview_->SetItem(item, 1, FromData(LookalikeListText(table[h.Row])));
        preview_->SetItem(item, 2, std::to_string(h.Offset));
        preview_->CheckItem(item, true);
    }
    preview_->Thaw();
    // When the survey returns 0, the label keeps the "(0)" that ClearPreview set.
    if (done) {
        std::string label = FormatGroupedNumber(static_cast<int>(hits_.size()));
        label.insert(label.begin(), '(');
        label.push_back(')');
        count_->SetLabel(WxFromUtf8(label));
    }
}

void CGoNinsiki::CheckAllPreviewRows(bool check) {
    for (long r = 0; r < preview_->GetItemCount(); ++r) preview_->CheckItem(r, check);
}

// The search starts after -1, that is at the top row, and gives -1 again when no row is selected.
long CGoNinsiki::FirstSelectedRow() const {
    if (preview_->GetItemCount() == 0) return -1;
    return preview_->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED);
}

void CGoNinsiki::JumpToPreviewHit(long row) {
    // Row numbers come from list events as well as from the buttons, so both ends are checked
    // before hits_ is indexed.
    if (row < 0 || static_cast<size_t>(row) >= hits_.size()) return;
    ShoriFrameLink& link = FrameLink();
    AppState& app = App();
    // FieldAlign is switched off and the layout recalculated before the hit is shown, since the
    // view is to be positioned in the new layout.
    if (app.FieldAlign) {
        app.FieldAlign = 0;
        link.RecalcLayout();
    }
    const LookalikeHit& h = hits_[static_cast<size_t>(row)];
    // The second argument is half the byte length of the run: a run of 6 bytes passes 3.
    link.ShowRecordAtOffset(h.Offset, static_cast<int>(h.Run.size() / 2));
}

// Copies the checked hits, so the replacement works on its own list and hits_ stays as it is. With
// no survey made the preview is empty, which ends in the same refusal as having every row
// unchecked.
void CGoNinsiki::OnStart() {
    std::vector<LookalikeHit> checked;
    for (long r = 0; r < preview_->GetItemCount(); ++r)
        if (preview_->IsItemChecked(r)) checked.push_back(hits_[static_cast<size_t>(r)]);
    if (checked.empty()) return Refuse(30344, preview_);
    WorkStore& store = *MainStore();
    const int type = type_;
    RunOptions recalc;
    recalc.Recalc = true;
    // The lambda captures the locals by reference, so it has to run before RunShori returns. Only
    // a result of 1 counts as done.
    RunShori(
        [&] {
            return ReplaceLookalikes(store, this, type, checked) == 1 ? WorkerOutcome::Done
                                                                      : WorkerOutcome::Failed;
        },
        recalc);
}

} // namespace dv
