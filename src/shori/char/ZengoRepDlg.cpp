/*
 * Lays out the conditions for the text before and after a term, moves them between controls and
 * options, and starts either the replacement or a read-only survey. Both sides are built by one
 * loop, and index 0 (before) or 1 (after) picks the same side in the id tables, the controls and
 * the options. Starting and surveying both read the controls first, which checks and stores the
 * settings, and stop if that is refused. Survey hits are kept beside the list in the same order,
 * so a row number leads to its text and file offset.
 */
#include "shori/char/ZengoRepDlg.h"

#include <wx/artprov.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/listctrl.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "common/AppState.h"
#include "common/Clipboard.h"
#include "common/Message.h"
#include "common/Numbers.h"
#include "document/WorkStore.h"
#include "platform/Cp932.h"
#include "platform/WxText.h"
#include "view/MainStore.h"

namespace dv {

namespace {
// The second index is the condition kind, in the order of ZengoRepOptions::Kind, because loading
// uses the stored kind to pick the radio button.
constexpr int kKindIds[2][4] = {{1003, 1005, 1013, 1008}, {1068, 1010, 1012, 1015}};
constexpr const char* kKindLabels[2][4] = {
    {"指定しない(&Q)", "下記文字列に合致(&T)", "下記文字列に不合致(&U)", "下記チェック文字種 (&V)"},
    {"指定しない(&W)", "下記文字列に合致(&X)", "下記文字列に不合致(&Y)", "下記チェック文字種 (&Z)"}};
// Ids and labels follow the character class index, which also selects the saved flag; reordering
// one table alone would tie a box to the wrong class.
constexpr int kClassIds[2][CharTypeCount] = {
    {1024, 1037, 1050, 1058, 1066, 1081, 1083, 1088, 1089, 1073, 1075, 1076},
    {1074, 1077, 1078, 1059, 1025, 1040, 1051, 1067, 1082, 1084, 1090, 1091}};
constexpr const char* kClassLabels[2][CharTypeCount] = {
    {"数字(&1)", "英大文字(&2)", "英小文字(&3)", "カタカナ(&4)", "その他(&5)", "数字(&A)", "英大文字(&B)",
     "英小文字(&D)", "カタカナ(&E)", "ひらがな(&F)", "漢字(&G)", "その他(&H)"},
    {"数字(&6)", "英大文字(&7)", "英小文字(&8)", "カタカナ(&9)", "その他(&0)", "数字(&I)", "英大文字(&J)",
     "英小文字(&K)", "カタカナ(&L)", "ひらがな(&M)", "漢字(&N)", "その他(&O)"}};
constexpr int kCheckAllIds[2] = {1017, 1021};
constexpr int kClearAllIds[2] = {1018, 1022};
constexpr int kSideTextIds[2] = {1054, 1056};

// The buttons' pictures under the names of the program's picture resources, drawn with
// the toolkit's stock art.
const wxArtID IDB_OK32 = wxART_TICK_MARK;
const wxArtID IDB_BATU32 = wxART_CROSS_MARK;
const wxArtID IDB_SEARCH32 = wxART_FIND;
const wxArtID IDB_COPY32 = wxART_COPY;
const wxArtID IDB_TEXT32 = wxART_NORMAL_FILE;
const wxArtID IDB_TOP32 = wxART_GOTO_FIRST;

void SetPicture(wxButton* button, const wxArtID& picture) {
    button->SetBitmap(wxArtProvider::GetBitmapBundle(picture, wxART_BUTTON));
}
} // namespace

CZengoRep::CZengoRep(wxWindow* parent)
    : CShoriDlgFrame(parent, WxFromUtf8("前後指定検索置換"),
                     {.Section = "ZengoRep",
                      .Features = FontButton | ViewScroll | RecordRange | FieldRange | AllFieldsButton,
                      .TargetMode = Target::Setup}) {
    wxStaticBoxSizer* g3 = AddGroup("3 処理設定：");
    wxWindow* b = g3->GetStaticBox();
    auto label = [](wxWindow* p, const char* s) { return new wxStaticText(p, wxID_ANY, WxFromUtf8(s)); };

    term_ = new wxTextCtrl(b, 1001, "", wxDefaultPosition, wxSize(180, -1));
    put_ = new wxTextCtrl(b, 1007, "", wxDefaultPosition, wxSize(180, -1));
    auto* terms = new wxFlexGridSizer(3, 2, 6);
    terms->Add(term_);
    terms->Add(label(b, "→"), 0, wxALIGN_CENTER_VERTICAL);
    terms->Add(put_);
    terms->Add(label(b, "(置換対象文字列)"));
    terms->AddSpacer(0);
    terms->Add(label(b, "(置換後の文字列)"));
    g3->Add(terms, 0, wxALL, 4);

    auto* sides = new wxBoxSizer(wxHORIZONTAL);
    const char* sideTitles[2] = {"前", "後"};
    const char* sideNotes[2] = {"(直前の文字の条件)", "(直後の文字の条件)"};
    for (size_t s = 0; s < 2; ++s) {
        auto* box = new wxStaticBoxSizer(wxVERTICAL, b, WxFromUtf8(sideTitles[s]));
        wxWindow* sb = box->GetStaticBox();
        box->Add(label(sb, sideNotes[s]), 0, wxALL, 2);
        for (size_t k = 0; k < 4; ++k) {
            // The group style on the first button separates the two sides; without it, choosing a
            // condition after the term would clear the one before it.
            kinds_[s][k] = new wxRadioButton(sb, kKindIds[s][k], WxFromUtf8(kKindLabels[s][k]),
                                             wxDefaultPosition, wxDefaultSize, k == 0 ? wxRB_GROUP : 0);
            box->Add(kinds_[s][k], 0, wxALL, 2);
            if (k == 2) {
                sideText_[s] = new wxTextCtrl(sb, kSideTextIds[s], "", wxDefaultPosition, wxSize(160, -1));
                box->Add(sideText_[s], 0, wxLEFT, 20);
            }
        }
        wxFlexGridSizer* grid = nullptr;
        for (size_t c = 0; c < CharTypeCount; ++c) {
            // The two digit classes each open a heading and a new grid. The class loop must begin
            // with one of them, as there is no grid to add boxes to before that.
            if (c == HalfDigit || c == FullDigit) {
                if (grid) box->Add(grid, 0, wxLEFT, 20);
                box->Add(label(sb, c == HalfDigit ? "半角" : "全角"), 0, wxLEFT | wxTOP, 4);
                grid = new wxFlexGridSizer(4, 2, 8);
            }
            classes_[s][c] = new wxCheckBox(sb, kClassIds[s][c], WxFromUtf8(kClassLabels[s][c]));
            grid->Add(classes_[s][c]);
            // A click on a class box selects the Classes condition, even when it unticks the box.
            // SetValue sends no such event, so loading the settings leaves the stored condition
            // alone.
            classes_[s][c]->Bind(wxEVT_CHECKBOX,
                                 [this, s](wxCommandEvent&) { kinds_[s][3]->SetValue(true); });
        }
        // The loop adds a grid when the next heading arrives, so the last one is added here.
        box->Add(grid, 0, wxLEFT, 20);
        auto* buttons = new wxBoxSizer(wxHORIZONTAL);
        auto* all = new wxButton(sb, kCheckAllIds[s], WxFromUtf8("すべてチェック"));
        auto* none = new wxButton(sb, kClearAllIds[s], WxFromUtf8("すべて解除"));
        all->SetToolTip(WxFromUtf8("すべてにチェックします"));
        none->SetToolTip(WxFromUtf8("すべてのチェックを外します"));
        SetPicture(all, IDB_OK32);
        SetPicture(none, IDB_BATU32);
        all->Bind(wxEVT_BUTTON, [this, s](wxCommandEvent&) { SetSideClasses(s, true); });
        none->Bind(wxEVT_BUTTON, [this, s](wxCommandEvent&) { SetSideClasses(s, false); });
        buttons->Add(all, 0, wxRIGHT, 4);
        buttons->Add(none);
        box->Add(buttons, 0, wxALL, 4);
        // Entering the edit picks Equals unless a condition that uses the string is already
        // chosen, so Differs is kept. Skipping the event lets the native edit do its own focus
        // handling.
        sideText_[s]->Bind(wxEVT_SET_FOCUS, [this, s](wxFocusEvent& e) {
            if (!kinds_[s][1]->GetValue() && !kinds_[s][2]->GetValue()) kinds_[s][1]->SetValue(true);
            e.Skip();
        });
        sides->Add(box, 0, wxEXPAND | wxRIGHT, 6);
    }

    auto* survey = new wxBoxSizer(wxVERTICAL);
    auto* surveyButton = new wxButton(b, 1023, WxFromUtf8("予備調査(&P)"));
    surveyButton->SetToolTip(WxFromUtf8("置換対象となる文字を調査してリストにセットします"));
    SetPicture(surveyButton, IDB_SEARCH32);
    list_ = new wxListCtrl(b, 1069, wxDefaultPosition, wxSize(200, 260),
                           wxLC_REPORT | wxLC_SINGLE_SEL | wxLC_HRULES | wxLC_VRULES);
    list_->InsertColumn(0, WxFromUtf8("置換対象文字列"), wxLIST_FORMAT_LEFT, 170);
    // A column of zero width for the offset; showing a row takes the offset from hits_, not from
    // this text.
    list_->InsertColumn(1, "", wxLIST_FORMAT_LEFT, 0);
    auto* copy = new wxButton(b, 1026, WxFromUtf8("コピー"));
    copy->SetToolTip(WxFromUtf8("リストで選択されている調査文字列をクリップボードへコピーします"));
    auto* show = new wxButton(b, 1027, WxFromUtf8("表示"));
    show->SetToolTip(WxFromUtf8("リストで選択されている調査文字列をビューの中央に表示します(WClick)"));
    auto* home = new wxButton(b, 670, WxFromUtf8("最左端"));
    home->SetToolTip(WxFromUtf8("ビューを最左端へスクロールします"));
    SetPicture(copy, IDB_COPY32);
    SetPicture(show, IDB_TEXT32);
    SetPicture(home, IDB_TOP32);
    survey->Add(surveyButton, 0, wxBOTTOM, 4);
    survey->Add(list_, 1, wxEXPAND);
    auto* listButtons = new wxBoxSizer(wxHORIZONTAL);
    listButtons->Add(copy, 0, wxRIGHT, 4);
    listButtons->Add(show, 0, wxRIGHT, 4);
    listButtons->Add(home);
    survey->Add(listButtons, 0, wxTOP, 4);
    sides->Add(survey, 1, wxEXPAND);
    g3->Add(sides, 0, wxALL, 4);

    surveyButton->Bind(wxEVT_BUTTON, &CZengoRep::OnSurvey, this);
    copy->Bind(wxEVT_BUTTON, &CZengoRep::OnCopySurveyRow, this);
    show->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        if (const long row = SelectedRow(); row >= 0) ShowSurveyRow(row);
    });
    home->Bind(wxEVT_BUTTON, &CZengoRep::OnScrollViewHome, this);
    list_->Bind(wxEVT_LIST_ITEM_ACTIVATED, [this](wxListEvent& e) {
        if (e.GetIndex() >= 0) ShowSurveyRow(e.GetIndex());
    });
}

void CZengoRep::SetSideClasses(size_t side, bool value) {
    // Setting a box from code raises no click event, so the Classes condition has to be chosen
    // separately below.
    for (wxCheckBox* c : classes_[side]) c->SetValue(value);
    kinds_[side][3]->SetValue(true);
}

long CZengoRep::SelectedRow() const {
    return list_->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED);
}

bool CZengoRep::InitShori() {
    ZengoRepOptions o;
    o.Load(App().GetProfile());
    SetDataText(term_, o.Goku1);
    SetDataText(put_, o.Goku2);
    for (size_t s = 0; s < 2; ++s) {
        // The kind is used as an index and must lie within 0 to 3; a value outside would read past
        // the four buttons.
        kinds_[s][static_cast<size_t>(o.Joken[s])]->SetValue(true);
        SetDataText(sideText_[s], o.SideMoji[s]);
        for (size_t c = 0; c < CharTypeCount; ++c) classes_[s][c]->SetValue(o.Type[s][c] != 0);
    }
    return true;
}

bool CZengoRep::ReadSettings(ZengoRepOptions& o) {
    o.Goku1 = DataText(term_);
    o.Goku2 = DataText(put_);
    for (size_t s = 0; s < 2; ++s) {
        // Equals, Differs and Classes are tested in turn; a side with none of them set counts as
        // NoCondition.
        o.Joken[s] = kinds_[s][1]->GetValue()   ? ZengoRepOptions::Equals
                     : kinds_[s][2]->GetValue() ? ZengoRepOptions::Differs
                     : kinds_[s][3]->GetValue() ? ZengoRepOptions::Classes
                                                : ZengoRepOptions::NoCondition;
        // The string and the flags are passed on whatever the condition, so a string typed for
        // Equals is still stored when the side is set to Classes.
        o.SideMoji[s] = DataText(sideText_[s]);
        for (size_t c = 0; c < CharTypeCount; ++c) o.Type[s][c] = classes_[s][c]->GetValue() ? 1 : 0;
    }
    AppState& app = App();
    const char delimiter = app.FieldDelimiter.empty() ? ',' : app.FieldDelimiter[0];
    ZengoBox box = ZengoBox::None;
    if (ReadConditionSettings(o, app.GetProfile(), this, delimiter, FrameLink().FieldCount(), box))
        return true;
    // In the order of ZengoBox. None maps to null, so the focus stays where it is when no single
    // edit is concerned.
    wxWindow* focus[] = {nullptr, term_, put_, sideText_[0], sideText_[1]};
    if (wxWindow* w = focus[static_cast<size_t>(box)]) w->SetFocus();
    return false;
}

void CZengoRep::OnStart() {
    ZengoRepOptions o;
    if (!ReadSettings(o)) return;
    WorkStore& store = *MainStore();
    int64_t hits = 0;
    RunOptions options;
    options.Recalc = true;
    const bool done = RunShori(
        [&] {
            // The matcher refers to o and the count lands in hits, so both locals have to last
            // until the run is over.
            if (ReplaceInTargetRange(store, this, ViewRecordRange(store), o, hits) != 1)
                return WorkerOutcome::Failed;
            // A run without hits reports that itself and returns its own outcome, distinct from a
            // failure.
            if (hits > 0) return WorkerOutcome::Done;
            MessageBoxById(this, "", 30067, mb::Ok | mb::IconInformation);
            return WorkerOutcome::NothingToChange;
        },
        options);
    if (done)
        MessageBoxById(this, InsertThousandsSeparators(std::to_string(hits)), 30066,
                       mb::Ok | mb::IconInformation);
}

void CZengoRep::OnSurvey(wxCommandEvent&) {
    ZengoRepOptions o;
    if (!ReadSettings(o)) return;
    WorkStore& store = *MainStore();
    list_->DeleteAllItems();
    int64_t count = 0;
    RunReadOnly([&] { return SurveyTargetRange(store, this, ViewRecordRange(store), o, hits_, count) == 1; });
    // Rows go in at their index in hits_, which later lookups rely on; sorting the list alone
    // would break that. At most MaxSurveyRows hits are listed, while count holds them all.
    for (size_t i = 0; i < hits_.size(); ++i) {
        const long row = list_->InsertItem(static_cast<long>(i), WxFromUtf8(Cp932ToUtf8(hits_[i].Text)));
        list_->SetItem(row, 1, wxString::Format("%lld", static_cast<long long>(hits_[i].Offset)));
    }
    if (count == 0) MessageBoxById(this, "", 30067, mb::Ok | mb::IconInformation);
}

void CZengoRep::ShowSurveyRow(long row) {
    if (row < 0 || static_cast<size_t>(row) >= hits_.size()) return;
    const SurveyHit& hit = hits_[static_cast<size_t>(row)];
    // The offset is that of the term, while Text also holds the context around it. Half its byte
    // length goes along, rounded down: 7 bytes give 3.
    FrameLink().ShowRecordAtOffset(hit.Offset, static_cast<int>(hit.Text.size() / 2));
}

void CZengoRep::OnCopySurveyRow(wxCommandEvent&) {
    const long row = SelectedRow();
    if (row < 0 || static_cast<size_t>(row) >= hits_.size()) return;
    // Taken from hits_ rather than the list, so the clipboard call gets the CP932 bytes and not
    // the converted text.
    SetClipboardText(this, hits_[static_cast<size_t>(row)].Text, 0);
}

} // namespace dv
