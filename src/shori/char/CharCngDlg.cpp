/*
 * Lets the user edit before and after strings in two side-by-side lists and runs the replacement
 * over the chosen records. Text leaves the lists as CP932, CheckReplacementPairs turns it into
 * pairs_, and both saving a pair file and running the replacement read pairs_, so that check has
 * to succeed first. Loading goes the other way, from the file through SetListTexts into the lists.
 * Scroll and change events keep the two lists on the same line, hold their lengths under limits_
 * and refresh the line label.
 */
#include "shori/char/CharCngDlg.h"

#include <wx/artprov.h>
#include <wx/bmpbuttn.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/stc/stc.h>

#include "common/AppState.h"
#include "common/FileDialogs.h"
#include "common/Numbers.h"
#include "document/WorkStore.h"
#include "platform/Cp932.h"
#include "platform/WxText.h"
#include "view/ListCtrl.h"
#include "view/MainStore.h"

namespace dv {

namespace {

constexpr const char* kPairFilter = "文字置換設定用ファイル(*.cng)|*.cng||";
constexpr const char* kPairTitle = "ファイル名を指定";

wxStyledTextCtrl* MakeList(wxWindow* parent, int id) {
    auto* list = new wxStyledTextCtrl(parent, id, wxDefaultPosition, wxSize(230, 220));
    list->SetMarginWidth(1, 0); // no symbol margin: a plain list of lines
    list->SetWrapMode(wxSTC_WRAP_NONE);
    list->SetEOLMode(wxSTC_EOL_LF);
    // Tracking widens the horizontal scroll range to the widest line shown. Starting from a width
    // of 1 instead of Scintilla's large default keeps short strings from getting a needless scroll
    // range.
    list->SetScrollWidthTracking(true);
    list->SetScrollWidth(1);
    return list;
}

} // namespace

CCharCng::CCharCng(wxWindow* parent)
    : CShoriDlgFrame(parent, WxFromUtf8("複数文字列の置換"),
                     {.Section = "CharCng",
                      .Features = FontButton | ViewScroll | RecordRange | FieldRange | AllFieldsButton,
                      .TargetMode = Target::Setup}) {
    wxStaticBoxSizer* g3 = AddGroup("3 置換前後の文字列：(max:5,000)");
    wxWindow* b3 = g3->GetStaticBox();
    // The captions in the columns of their lists: 「前」 over the left one, 「後」 and the
    // line count over the right one.
    auto* grid = new wxFlexGridSizer(3, 2, 4);
    grid->AddGrowableCol(1, 1);
    grid->AddGrowableCol(2, 1);
    grid->AddGrowableRow(1, 1);
    // The sizer fills three columns row by row, so this empty cell above the arrow buttons is what
    // puts the captions over the lists.
    grid->AddSpacer(0);
    grid->Add(new wxStaticText(b3, wxID_ANY, WxFromUtf8("前")));
    auto* rightHead = new wxBoxSizer(wxHORIZONTAL);
    rightHead->Add(new wxStaticText(b3, wxID_ANY, WxFromUtf8("後")), 1);
    lineLabel_ = new wxStaticText(b3, 1041, "(0/0)");
    rightHead->Add(lineLabel_, 0, wxLEFT, 8);
    grid->Add(rightHead, 0, wxEXPAND);

    auto* ends = new wxBoxSizer(wxVERTICAL);
    auto* top = new wxBitmapButton(b3, 1042, wxArtProvider::GetBitmap(wxART_GO_UP, wxART_BUTTON));
    auto* bottom = new wxBitmapButton(b3, 1043, wxArtProvider::GetBitmap(wxART_GO_DOWN, wxART_BUTTON));
    ends->Add(top);
    ends->AddStretchSpacer();
    ends->Add(bottom);
    grid->Add(ends, 0, wxEXPAND);
    // Index 0 is the before list and index 1 the after list; OnListScrolled relies on this when it
    // takes 1 - which as the other one.
    lists_[0] = MakeList(b3, 1001);
    lists_[1] = MakeList(b3, 1002);
    grid->Add(lists_[0], 1, wxEXPAND);
    grid->Add(lists_[1], 1, wxEXPAND);
    g3->Add(grid, 1, wxEXPAND | wxALL, 2);

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    auto* load = new wxButton(b3, 1044, WxFromUtf8("呼出(&Y)"));
    auto* save = new wxButton(b3, 1045, WxFromUtf8("登録(&T)"));
    auto* exchange = new wxButton(b3, 1046, WxFromUtf8("前後交換(&W)"));
    buttons->Add(load, 0, wxRIGHT, 4);
    buttons->Add(save, 0, wxRIGHT, 4);
    buttons->Add(exchange);
    g3->Add(buttons, 0, wxALL, 2);

    wxStaticBoxSizer* g4 = AddGroup("4 置換方法");
    wxWindow* b4 = g4->GetStaticBox();
    const char* methods[] = {"先頭で一致したもの(&F)",
                             "最初に合致したもの(&O)",
                             "合致したものすべて(&M)",
                             "末尾で一致したもの(&R)",
                             "先頭で一致したとき、そのフィールドを後の文字列にする(&H)",
                             "中に含むとき、そのフィールドを後の文字列にする(&I)",
                             "末尾で一致したとき、そのフィールドを後の文字列にする(&J)"};
    auto* firstFour = new wxBoxSizer(wxHORIZONTAL);
    for (size_t i = 0; i < method_.size(); ++i) {
        // The index is the value InitShori and OnStart exchange with Houhou, so the captions must
        // keep their order. wxRB_GROUP on the first button alone makes the seven exclude each
        // other.
        method_[i] = new wxRadioButton(b4, 1010 + static_cast<int>(i), WxFromUtf8(methods[i]),
                                       wxDefaultPosition, wxDefaultSize, i == 0 ? wxRB_GROUP : 0);
        if (i < 4)
            firstFour->Add(method_[i], 0, wxALL, 2);
        else
            g4->Add(method_[i], 0, wxALL, 2);
    }
    // The last three buttons are already in g4, so the row of the first four has to be inserted
    // ahead of them.
    g4->Insert(0, firstFour);
    onlyOne_ = new wxCheckBox(this, 1040, WxFromUtf8("5 ひとつのフィールドにつき、１置換のみ実行する。(&A)"));
    Body()->Add(onlyOne_, 0, wxALL, 4);

    // Bound once the label and both lists exist, since the handlers touch all three.
    for (int which = 0; which < 2; ++which) {
        lists_[static_cast<size_t>(which)]->Bind(
            wxEVT_STC_UPDATEUI, [this, which](wxStyledTextEvent& e) { OnListScrolled(which, e); });
        lists_[static_cast<size_t>(which)]->Bind(wxEVT_STC_CHANGE,
                                                 [this, which](wxStyledTextEvent&) { OnListChanged(which); });
    }
    top->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        for (wxStyledTextCtrl* l : lists_) l->SetFirstVisibleLine(0);
        UpdatePairLineLabel();
    });
    bottom->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        for (wxStyledTextCtrl* l : lists_) l->SetFirstVisibleLine(l->GetLineCount() - 1);
        UpdatePairLineLabel();
    });
    exchange->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        const wxString before = lists_[0]->GetText();
        lists_[0]->SetText(lists_[1]->GetText());
        lists_[1]->SetText(before);
    });
    load->Bind(wxEVT_BUTTON, &CCharCng::OnLoadPairFile, this);
    save->Bind(wxEVT_BUTTON, &CCharCng::OnSavePairFile, this);
}

bool CCharCng::InitShori() {
    CharCngOptions o;
    o.Load(App().GetProfile());
    // Houhou indexes method_ directly, so the loaded value has to be 0 to 6.
    method_[static_cast<size_t>(o.Houhou)]->SetValue(true);
    onlyOne_->SetValue(o.OnlyOne != 0);
    limits_ = {InitialPairListLimit, InitialPairListLimit};
    return true;
}

void CCharCng::UpdatePairLineLabel() {
    const wxStyledTextCtrl* before = lists_[0];
    std::string label = "(";
    // Scintilla counts lines from 0 and takes an empty text as one line, so an empty list shows
    // (1/1).
    label += FormatGroupedNumber(before->GetFirstVisibleLine() + 1);
    label += '/';
    label += FormatGroupedNumber(before->GetLineCount());
    label += ')';
    lineLabel_->SetLabel(WxFromUtf8(label));
    // The new text can be wider than the old one, so the row is laid out again to give the label
    // room.
    lineLabel_->GetContainingSizer()->Layout();
}

void CCharCng::OnListScrolled(int which, wxStyledTextEvent& event) {
    // Caret and selection changes raise this event too, so only vertical scrolling passes.
    // syncing_ drops an event raised while the other list is being moved, which would otherwise
    // send the scroll back.
    if (!(event.GetUpdated() & wxSTC_UPDATE_V_SCROLL) || syncing_) return;
    syncing_ = true;
    const wxStyledTextCtrl* from = lists_[static_cast<size_t>(which)];
    wxStyledTextCtrl* other = lists_[static_cast<size_t>(1 - which)];
    if (other->GetFirstVisibleLine() != from->GetFirstVisibleLine())
        other->SetFirstVisibleLine(from->GetFirstVisibleLine());
    syncing_ = false;
    UpdatePairLineLabel();
}

void CCharCng::OnListChanged(int which) {
    wxStyledTextCtrl* list = lists_[static_cast<size_t>(which)];
    int& limit = limits_[static_cast<size_t>(which)];
    const int length = list->GetTextLength();
    // The limit is brought up to date before the comparison. Length and limit are both in UTF-8
    // bytes, the list's own measure, not in CP932 bytes.
    limit = GrownPairListLimit(limit, length, list->GetLineCount());
    // Over the limit (only with 5,000 lines or more): the change is taken back.
    if (length > limit) CallAfter([list] { list->Undo(); });
    UpdatePairLineLabel();
}

// The list holds Unicode, while the check and the replacement work on CP932 bytes, so text is
// converted on the way out here and on the way back in SetListTexts.
std::string CCharCng::BeforeText() const {
    return Utf8ToCp932(lists_[0]->GetText().utf8_string());
}

std::string CCharCng::AfterText() const {
    return Utf8ToCp932(lists_[1]->GetText().utf8_string());
}

void CCharCng::SetListTexts(const std::string& before, const std::string& after) {
    const std::string texts[2] = {Cp932ToUtf8(before), Cp932ToUtf8(after)};
    for (size_t i = 0; i < 2; ++i) {
        const int length = static_cast<int>(texts[i].size());
        // Raised before SetText, because that call fires OnListChanged, which takes back a text
        // longer than the limit. A text of 12,000 bytes over a smaller limit sets it to 12,100.
        if (limits_[i] < length) limits_[i] = length + 100;
        lists_[i]->SetText(WxFromUtf8(texts[i]));
        // Without this, an undo could bring back what the list held before the fill.
        lists_[i]->EmptyUndoBuffer();
    }
    UpdatePairLineLabel();
}

int CCharCng::CheckReplacementPairs() {
    PairListFocus focus = PairListFocus::None;
    // The dv:: prefix is needed: the member function hides the free function of the same name. The
    // free function fills pairs_ and reports through focus which list to return the user to.
    const int ok = dv::CheckReplacementPairs(static_cast<wxWindow*>(this), BeforeText(), AfterText(),
                                             App().FieldDelimiter, pairs_, &focus);
    if (focus != PairListFocus::None) lists_[focus == PairListFocus::Before ? 0 : 1]->SetFocus();
    return ok;
}

int CCharCng::LoadPairFile(const std::string& path) {
    std::string before, after;
    // The file is read into local strings, so a failed read leaves both lists untouched.
    if (!ReadPairFile(static_cast<wxWindow*>(this), path, before, after)) return 0;
    SetListTexts(before, after);
    return 1;
}

void CCharCng::OnLoadPairFile(wxCommandEvent&) {
    const std::string path = SelectFileToOpen(kPairFilter, kPairTitle);
    if (path.empty()) return;
    if (LoadPairFile(path)) UpdatePairLineLabel();
}

void CCharCng::OnSavePairFile(wxCommandEvent&) {
    const std::string path = SelectFileToSave(kPairFilter, kPairTitle, "cng", "無題");
    if (path.empty()) return;
    // Validated before anything is written, so a refused save leaves an existing file as it was.
    if (!CheckReplacementPairs()) return;
    WritePairFile(static_cast<wxWindow*>(this), path, pairs_);
}

void CCharCng::OnStart() {
    CharCngOptions o;
    o.Houhou = GetCheckedRadioIndex(method_.data(), static_cast<int>(method_.size()));
    o.OnlyOne = onlyOne_->GetValue() ? 1 : 0;
    // Saved ahead of the check, so the chosen method is remembered even when the pairs are
    // refused.
    o.Save(App().GetProfile());
    if (!CheckReplacementPairs()) return;
    WorkStore& store = *MainStore();
    RunOptions recalc;
    recalc.Recalc = true; // fields may have grown or shrunk
    // The worker borrows o, store and pairs_ by reference, so it must be finished before this
    // method returns.
    const bool done = RunShori(
        [&] {
            return ReplaceFieldsByPairs(store, this, ViewRecordRange(store), pairs_, o) == 1
                       ? WorkerOutcome::Done
                       : WorkerOutcome::Failed;
        },
        recalc);
    // The pairs are dropped after a finished run; the next start or save fills them again from the
    // lists.
    if (done) pairs_ = {};
}

} // namespace dv
