/*
 * Lets the user fill five condition slots through one shared panel and runs the delete. The slots
 * live in params_; the panel's controls show the slot at current_, so its contents are stored into
 * that slot before another is shown and again at each start. A refused check leaves the slot
 * selected and focuses the control at fault. A start has PrepareLineDelGrep save and compile the
 * conditions, then LineDelGrepWorker runs over targetFirst_ to targetLast_. A successful run
 * clears that range, which makes the next start take all remaining records unless a range was
 * chosen in between.
 */
#include "shori/record/LineDelGrepDlg.h"

#include <algorithm>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/datectrl.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/timectrl.h>

#include "common/AppState.h"
#include "common/Clipboard.h"
#include "document/WorkStore.h"
#include "platform/Cp932.h"
#include "platform/WxText.h"
#include "shori/record/LineDelDlg.h"
#include "view/BoundPickersWx.h"
#include "view/MainStore.h"

namespace dv {

namespace {

// MainStore() is dereferenced without a test, so the dialog can be built and started only while a
// main store exists.
WorkStore& Store() {
    return *MainStore();
}

// Tool tip of the 記号 button. Its twelve codes are the ones the buttons in BuildPanel append to the
// type list, so the two places have to stay in step.
const char* const CodeTip =
    "【文字種記号】\nHN - 半角数字\nHB - 半角英大文字\nHS - 半角英小文字\nHT - 半角カタカナ\nHE - "
    "半角その他\n----------\nFN - 全角数字\nFB - 全角英大文字\nFS - 全角英小文字\nFT - 全角カタカナ\nFH "
    "- ひらがな\nFK - 漢字\nFE - 全角その他";

} // namespace

CLineDelGrep::CLineDelGrep(wxWindow* parent)
    : CShoriDlgFrame(parent, WxFromUtf8("絞込みレコード削除"),
                     {.Section = "LineDelGrep",
                      .Features = FontButton | ViewScroll | RecordRange | UndoRedo,
                      // The scroll pair off the ids of the dialog's own controls (1020 is one of them).
                      .ScrollLeftId = 1298,
                      .ScrollRightId = 1299,
                      .PreTranslate = PreTranslateKind::FilterFirst}) {
    // Read once; it limits the field spins, SlotField and the loading and preparing of the
    // parameters. With no fields the spins allow 0 alone, which leaves all slots unused.
    fieldCount_ = std::max(0, Store().FieldCount);

    wxStaticBoxSizer* g2 = AddGroup("2 対照フィールド");
    wxWindow* b2 = g2->GetStaticBox();
    auto* rows = new wxBoxSizer(wxHORIZONTAL);
    for (int i = 0; i < GrepSlotCount; ++i) {
        // The slot buttons first, one after the other, so that they form one group.
        slots_[static_cast<size_t>(i)] =
            new wxRadioButton(b2, 1000 + i, "", wxDefaultPosition, wxDefaultSize, i == 0 ? wxRB_GROUP : 0);
    }
    for (int i = 0; i < GrepSlotCount; ++i) {
        auto* col = new wxBoxSizer(wxVERTICAL);
        // The value is 1-based, with 0 for an unused slot: with 12 fields the spin runs from 0 to
        // 12, and 12 is the last field.
        wxSpinCtrl* spin = MakeSpin(b2, 1010 + i, 0, fieldCount_, 0);
        fields_[static_cast<size_t>(i)] = spin;
        col->Add(slots_[static_cast<size_t>(i)], 0, wxBOTTOM, 2);
        col->Add(spin);
        rows->Add(col, 0, wxRIGHT, 8);
        slots_[static_cast<size_t>(i)]->Bind(wxEVT_RADIOBUTTON,
                                             [this, i](wxCommandEvent&) { OnSlotRadio(i); });
        // A step made while the up or down arrow key is held does not call OnSelectFieldSpin; a
        // step with the mouse does. Taking the focus passes on the current value as well.
        spin->Bind(wxEVT_SPINCTRL, [this](wxSpinEvent& e) {
            if (!wxGetKeyState(WXK_UP) && !wxGetKeyState(WXK_DOWN)) OnSelectFieldSpin(e.GetPosition());
        });
        spin->Bind(wxEVT_SET_FOCUS, [this, spin](wxFocusEvent& e) {
            OnSelectFieldSpin(spin->GetValue());
            e.Skip();
        });
    }
    auto* zero =
        new wxButton(b2, 1020, WxFromUtf8("all &0"), wxDefaultPosition, wxDefaultSize, wxBU_EXACTFIT);
    // Frees all slots at once but touches the spins alone: the conditions in params_ stay, so a
    // slot that gets a field again still has its old condition.
    zero->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        for (wxSpinCtrl* s : fields_) s->SetValue(0);
    });
    rows->Add(zero, 0, wxALIGN_BOTTOM);
    g2->Add(rows, 0, wxALL, 3);

    auto* panelBox = new wxStaticBoxSizer(wxVERTICAL, this, "");
    Body()->Add(panelBox, 0, wxEXPAND | wxTOP | wxBOTTOM, 4);
    BuildPanel(panelBox);

    auto* andOr = new wxBoxSizer(wxHORIZONTAL);
    and_ = new wxRadioButton(this, 1080, "AND", wxDefaultPosition, wxDefaultSize, wxRB_GROUP);
    or_ = new wxRadioButton(this, 1081, "OR");
    and_->SetToolTip(
        WxFromUtf8("【複数の対照フィールド指定時】\nすべての対照フィールドが条件に合致したときに、そのレ"
                   "コードが条件に合致したこととします"));
    or_->SetToolTip(
        WxFromUtf8("【複数の対照フィールド指定時】\nいずれかの対照フィールドが条件に合致したときに、その"
                   "レコードが条件に合致したこととします"));
    andOr->Add(and_, 0, wxRIGHT, 12);
    andOr->Add(or_);
    Body()->Add(andOr, 0, wxALL, 4);

    wxStaticBoxSizer* g3 = AddGroup("3 対照時のオプション");
    options_ = AddMatchOptionBoxes(g3->GetStaticBox(), g3, 1090);
    wxStaticBoxSizer* g4 = AddGroup("4 削除方法");
    mode_ = AddDeleteModeButtons(g4->GetStaticBox(), g4, 1100);
}

// Builds the one panel that the slots share. The position of a button in kinds_ is its GrepKind
// value, which CheckKind and ReadPanel rely on, so the labels must keep the order of the enum. The
// handlers run long after this method has returned; they therefore capture this and copies, no
// references to locals.
void CLineDelGrep::BuildPanel(wxStaticBoxSizer* box) {
    wxWindow* p = box->GetStaticBox();
    const char* kindLabels[] = {"右の文字列(&1)", "右の文字種(&2)", "右の範囲（数値として比較）(&3)",
                                "右の範囲（日付として比較）(&4)", "右の範囲（時刻として比較）(&5)"};
    for (size_t k = 0; k < kinds_.size(); ++k)
        kinds_[k] = new wxRadioButton(p, static_cast<int>(1030 + k), WxFromUtf8(kindLabels[k]),
                                      wxDefaultPosition, wxDefaultSize, k == 0 ? wxRB_GROUP : 0);
    auto label = [p](const char* text) { return new wxStaticText(p, wxID_ANY, WxFromUtf8(text)); };
    auto small = [p](int id, const char* text) {
        return new wxButton(p, id, WxFromUtf8(text), wxDefaultPosition, wxDefaultSize, wxBU_EXACTFIT);
    };
    heading_ = label("[ 対照フィールド【1】内の条件 ]");
    box->Add(heading_, 0, wxALL, 3);
    auto* grid = new wxFlexGridSizer(2, wxSize(8, 4));

    // Strings.
    goku_ = new wxTextCtrl(p, 1040, "", wxDefaultPosition, wxSize(420, -1));
    counter_ = label("(0 / 3,000)");
    auto* stringRow = new wxBoxSizer(wxVERTICAL);
    auto* line = new wxBoxSizer(wxHORIZONTAL);
    line->Add(goku_, 1, wxALIGN_CENTER_VERTICAL);
    line->Add(counter_, 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 4);
    wxButton* pasteGoku = small(1041, "貼付け");
    line->Add(pasteGoku, 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 4);
    stringRow->Add(line, 0, wxEXPAND);
    stringRow->Add(
        label(
            "【例】完全一致：ABC　前方一致：ABC*　後方一致：*ABC　部分一致：*ABC*（カンマ区切りで複数指定）"),
        0, wxTOP, 2);
    grid->Add(kinds_[0], 0, wxALIGN_TOP | wxTOP, 4);
    grid->Add(stringRow, 0, wxEXPAND);

    // Character types.
    type_ = new wxTextCtrl(p, 1042, "", wxDefaultPosition, wxSize(300, -1));
    auto* typeCol = new wxBoxSizer(wxVERTICAL);
    auto* typeLine = new wxBoxSizer(wxHORIZONTAL);
    typeLine->Add(type_, 0, wxALIGN_CENTER_VERTICAL);
    wxButton* pasteType = small(1043, "貼付け");
    typeLine->Add(pasteType, 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 4);
    wxButton* tip = small(1044, "記号");
    tip->SetToolTip(WxFromUtf8(CodeTip));
    typeLine->Add(tip, 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 4);
    typeCol->Add(typeLine);
    struct Code {
        const char* Label;
        const char* Code;
    };
    const Code half[] = {{"半角数字", "HN"}, {"英大", "HB"}, {"英小", "HS"}, {"カタ", "HT"}, {"他", "HE"}};
    const Code full[] = {{"全角数字", "FN"}, {"英大", "FB"}, {"英小", "FS"}, {"カタ", "FT"},
                         {"ひら", "FH"},     {"漢字", "FK"}, {"他", "FE"}};
    // Ids are given out in creation order across both rows: the half-width codes take 1050 to
    // 1054, the full-width ones 1055 to 1061, and the four tools 1062 to 1065. The next fixed id
    // is 1070, so four more buttons fit before the ids collide.
    int id = 1050;
    auto codeRow = [&](const Code* codes, size_t n, bool tools) {
        auto* row = new wxBoxSizer(wxHORIZONTAL);
        for (size_t i = 0; i < n; ++i) {
            wxButton* b = small(id++, codes[i].Label);
            // The handler copies this pointer. The arrays half and full vanish with BuildPanel,
            // but the string literals they point to stay valid.
            const char* code = codes[i].Code;
            b->SetToolTip(code);
            b->Bind(wxEVT_BUTTON, [this, code](wxCommandEvent&) { AppendType(code); });
            row->Add(b, 0, wxRIGHT, 2);
        }
        if (tools) {
            row->AddSpacer(8);
            for (const char* t : {"*", ","}) {
                wxButton* b = small(id++, t);
                b->Bind(wxEVT_BUTTON, [this, t](wxCommandEvent&) { AppendType(t); });
                row->Add(b, 0, wxRIGHT, 2);
            }
            wxButton* back = small(id++, "←");
            // Removes one character, not one code: "HN,FK" becomes "HN,F", and a second press is
            // needed to drop the whole code.
            back->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
                wxString v = type_->GetValue();
                if (!v.empty()) v.RemoveLast();
                type_->ChangeValue(v);
                CheckKind(GrepTypes);
            });
            wxButton* clear = small(id++, "クリア");
            clear->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
                type_->ChangeValue("");
                CheckKind(GrepTypes);
            });
            row->Add(back, 0, wxRIGHT, 2);
            row->Add(clear);
        }
        typeCol->Add(row, 0, wxTOP, 2);
    };
    codeRow(half, std::size(half), false);
    codeRow(full, std::size(full), true);
    typeCol->Add(
        label("【漢字の場合の例】すべて漢字：FK　先頭が漢字：FK*　末尾が漢字：*FK　漢字を含む：*FK*"), 0,
        wxTOP, 2);
    grid->Add(kinds_[1], 0, wxALIGN_TOP | wxTOP, 4);
    grid->Add(typeCol);

    // Numbers.
    val1_ = new wxTextCtrl(p, 1070, "", wxDefaultPosition, wxSize(140, -1));
    val2_ = new wxTextCtrl(p, 1071, "", wxDefaultPosition, wxSize(140, -1));
    auto* numbers = new wxBoxSizer(wxHORIZONTAL);
    numbers->Add(val1_, 0, wxALIGN_CENTER_VERTICAL);
    numbers->Add(label("≦α≦"), 0, wxALIGN_CENTER_VERTICAL | wxLEFT | wxRIGHT, 4);
    numbers->Add(val2_, 0, wxALIGN_CENTER_VERTICAL);
    grid->Add(kinds_[2], 0, wxALIGN_CENTER_VERTICAL);
    grid->Add(numbers);

    // Dates and times: the lower and upper pickers and a button copying the lower to the upper.
    auto pickers = [&](wxWindow* lower, wxWindow* upper, int copyId, auto copy) {
        auto* row = new wxBoxSizer(wxHORIZONTAL);
        row->Add(lower, 0, wxALIGN_CENTER_VERTICAL);
        row->Add(label("～"), 0, wxALIGN_CENTER_VERTICAL | wxLEFT | wxRIGHT, 4);
        row->Add(upper, 0, wxALIGN_CENTER_VERTICAL);
        wxButton* b = small(copyId, "→");
        b->SetToolTip(WxFromUtf8("左の値を右にコピーします"));
        // The copy action is held by value and captures this alone, so it can run after BuildPanel
        // has returned. An empty lower picker is copied too and leaves the upper bound open.
        b->Bind(wxEVT_BUTTON, [copy](wxCommandEvent&) { copy(); });
        row->Add(b, 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 6);
        return row;
    };
    date1_ = new OptionalDatePicker(p, 1072);
    date2_ = new OptionalDatePicker(p, 1073);
    grid->Add(kinds_[3], 0, wxALIGN_CENTER_VERTICAL);
    grid->Add(pickers(date1_, date2_, 1074, [this] { date2_->SetValue(date1_->Value()); }));
    time1_ = new OptionalTimePicker(p, 1075);
    time2_ = new OptionalTimePicker(p, 1076);
    grid->Add(kinds_[4], 0, wxALIGN_CENTER_VERTICAL);
    grid->Add(pickers(time1_, time2_, 1077, [this] { time2_->SetValue(time1_->Value()); }));
    box->Add(grid, 0, wxALL, 3);
    reverse_ = new wxCheckBox(p, 1078, WxFromUtf8("合致しない場合を「合致」とする。"));
    box->Add(reverse_, 0, wxALL, 3);

    // Using a control checks its kind.
    auto kindOnFocus = [this](wxWindow* w, int kind) {
        // Skipping the event lets the control do its own focus handling as well. Each picker and
        // its check box are bound separately because either can take the focus.
        w->Bind(wxEVT_SET_FOCUS, [this, kind](wxFocusEvent& e) {
            CheckKind(kind);
            e.Skip();
        });
    };
    kindOnFocus(goku_, GrepStrings);
    kindOnFocus(type_, GrepTypes);
    kindOnFocus(val1_, GrepNumbers);
    kindOnFocus(val2_, GrepNumbers);
    for (OptionalDatePicker* d : {date1_, date2_}) {
        kindOnFocus(d->Picker(), GrepDates);
        kindOnFocus(d->Box(), GrepDates);
    }
    for (OptionalTimePicker* t : {time1_, time2_}) {
        kindOnFocus(t->Picker(), GrepTimes);
        kindOnFocus(t->Box(), GrepTimes);
    }
    // The counter follows each edit; "A,B*,C" has two commas and counts as 3 items.
    goku_->Bind(wxEVT_TEXT, [this](wxCommandEvent&) {
        counter_->SetLabel(WxFromUtf8(GrepCounterText(DataText(goku_))));
    });
    pasteGoku->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        // Pasting replaces the whole list. An empty clipboard text changes neither the list nor
        // the checked kind.
        const std::string text = GetClipboardText();
        if (text.empty()) return;
        SetDataText(goku_, text);
        counter_->SetLabel(WxFromUtf8(GrepCounterText(text)));
        CheckKind(GrepStrings);
    });
    pasteType->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        const std::string text = GetClipboardText();
        if (text.empty()) return;
        SetDataText(type_, text);
        CheckKind(GrepTypes);
    });
}

// Adds to the end of the list, wherever the caret is, and puts in no comma: HN followed by FK
// gives "HNFK" unless the comma button is pressed between them.
void CLineDelGrep::AppendType(const char* code) {
    type_->AppendText(code);
    CheckKind(GrepTypes);
}

// The clamp keeps a kind outside the enum from indexing past kinds_; 7 would check the last
// button. Checking one button clears the others, as they form one group.
void CLineDelGrep::CheckKind(int kind) {
    kinds_[static_cast<size_t>(std::clamp(kind, 0, 4))]->SetValue(true);
}

// Limits the spin's value once more, so that params_ gets no field number beyond the data.
int CLineDelGrep::SlotField(int slot) const {
    return std::clamp(fields_[static_cast<size_t>(slot)]->GetValue(), 0, fieldCount_);
}

// Marks the slot at current_, so current_ has to be set before the call. With current_ at 1 the
// second button reads "【2】―" and the others show their plain numbers. The new captions differ in
// width, hence the layout at the end.
void CLineDelGrep::ShowSlotCaptions() {
    for (int i = 0; i < GrepSlotCount; ++i)
        slots_[static_cast<size_t>(i)]->SetLabel(
            i == current_ ? wxString::Format(WxFromUtf8("【%d】―"), i + 1) : wxString::Format(" %d", i + 1));
    heading_->SetLabel("[ " + wxString::Format(WxFromUtf8("対照フィールド【%d】内の条件"), current_ + 1) +
                       " ]");
    slots_[static_cast<size_t>(current_)]->SetValue(true);
    Layout();
}

// Fills the panel from a slot and overwrites what it held, so an edited panel must be stored
// first. The slot's field is not shown here: the five spins are visible together and InitShori
// fills them.
void CLineDelGrep::ShowSlot(int slot) {
    const GrepPanel p = GrepPanelOfSlot(params_.Slots[static_cast<size_t>(slot)]);
    CheckKind(p.Kind);
    SetDataText(goku_, p.Goku);
    counter_->SetLabel(WxFromUtf8(GrepCounterText(p.Goku)));
    SetDataText(type_, p.Type);
    val1_->ChangeValue(WxFromUtf8(p.Val1));
    val2_->ChangeValue(WxFromUtf8(p.Val2));
    date1_->SetValue(p.Date1);
    date2_->SetValue(p.Date2);
    time1_->SetValue(p.Time1);
    time2_->SetValue(p.Time2);
    reverse_->SetValue(p.Reverse != 0);
}

// Reads every control, not just those of the checked kind; which values count is left to
// StoreGrepPanel. Should no kind button be checked, the kind stays GrepStrings.
GrepPanel CLineDelGrep::ReadPanel() const {
    GrepPanel p;
    for (size_t k = 0; k < kinds_.size(); ++k)
        if (kinds_[k]->GetValue()) p.Kind = static_cast<int>(k);
    p.Goku = DataText(goku_);
    p.Type = DataText(type_);
    p.Val1 = DataText(val1_);
    p.Val2 = DataText(val2_);
    p.Date1 = date1_->Value();
    p.Date2 = date2_->Value();
    p.Time1 = time1_->Value();
    p.Time2 = time2_->Value();
    p.Reverse = reverse_->GetValue() ? 1 : 0;
    return p;
}

void CLineDelGrep::FocusControl(GrepFocus focus) {
    switch (focus) {
    case GrepFocus::StringList:
        goku_->SetFocus();
        break;
    case GrepFocus::TypeList:
        type_->SetFocus();
        break;
    case GrepFocus::LowerNumber:
        val1_->SetFocus();
        break;
    case GrepFocus::LowerDate:
        date1_->Picker()->SetFocus();
        break;
    case GrepFocus::LowerTime:
        time1_->Picker()->SetFocus();
        break;
    case GrepFocus::None:
        break;
    }
}

// Stores the slot's field and then the panel. The field is written before the checks, so it is
// kept even when they refuse the panel; false means the focus has moved to the control at fault
// and the caller must stay on this slot.
bool CLineDelGrep::StorePanel(int slot) {
    GrepSlot& s = params_.Slots[static_cast<size_t>(slot)];
    s.Field = SlotField(slot);
    GrepFocus focus = GrepFocus::None;
    if (StoreGrepPanel(static_cast<wxWindow*>(this), ReadPanel(), s, focus)) return true;
    FocusControl(focus);
    return false;
}

void CLineDelGrep::OnSlotRadio(int slot) {
    if (slot == current_) return;
    // The panel still holds the old slot's condition here. Going from slot 1 to slot 3, it is
    // stored under index 0 before current_ becomes 2; changing current_ first would put it into
    // the wrong slot.
    if (!StorePanel(current_)) {
        // The click has already moved the mark to the new button, so a refusal has to move it back
        // to the slot that the panel still shows.
        slots_[static_cast<size_t>(current_)]->SetValue(true);
        return;
    }
    current_ = slot;
    ShowSlot(slot);
    ShowSlotCaptions();
}

// Copies the view's selected records into the dialog's own range, which the worker gets. It also
// ends the -1 state left by a run.
void CLineDelGrep::TakeViewRange() {
    targetFirst_ = FrameLink().SelFirstRecord();
    targetLast_ = FrameLink().SelLastRecord();
}

// A range chosen after a run replaces the -1 state, so the next start uses that range and not all
// records.
void CLineDelGrep::RecordRangeChanged() {
    TakeViewRange();
}

bool CLineDelGrep::InitShori() {
    ShowOwnTargetRecords();
    TakeViewRange();
    params_.Load(App().GetProfile(), fieldCount_);
    // The spins are filled from all slots here, because ShowSlot covers the panel only.
    for (int i = 0; i < GrepSlotCount; ++i)
        fields_[static_cast<size_t>(i)]->SetValue(params_.Slots[static_cast<size_t>(i)].Field);
    current_ = 0;
    ShowSlot(0);
    ShowSlotCaptions();
    (params_.And == 1 ? and_ : or_)->SetValue(true);
    for (size_t i = 0; i < options_.size(); ++i) options_[i]->SetValue(params_.Opt[i] != 0);
    // DelOrLeave 1 deletes the matching records and belongs to the first button; OnStart maps it
    // back the same way.
    mode_[params_.DelOrLeave == 1 ? 0 : 1]->SetValue(true);
    if (auto* w = FindWindow(fid::UndoButton)) w->Enable(false);
    if (auto* w = FindWindow(fid::RedoButton)) w->Enable(false);
    return true;
}

void CLineDelGrep::OnStart() {
    // After a run the next start takes every record.
    if (targetFirst_ < 0) {
        // The old record numbers no longer fit after a delete. If 1,000 records were narrowed to
        // 400, the selection becomes 0 to 399; the view is redrawn only when its selection differs
        // from that.
        const int count = FrameLink().RecordCount();
        if (FrameLink().SelFirstRecord() != 0 || FrameLink().SelLastRecord() != count - 1) {
            FrameLink().SetSelRecords(0, count - 1);
            FrameLink().RedrawGrid();
        }
        ShowOwnTargetRecords();
        TakeViewRange();
    }
    // All fields are read again, because a spin can change without a slot switch and StorePanel
    // takes only the current slot's field.
    for (int i = 0; i < GrepSlotCount; ++i) params_.Slots[static_cast<size_t>(i)].Field = SlotField(i);
    params_.And = and_->GetValue() ? 1 : 0;
    for (size_t i = 0; i < options_.size(); ++i) params_.Opt[i] = options_[i]->GetValue() ? 1 : 0;
    params_.DelOrLeave = mode_[0]->GetValue() ? 1 : 0;

    WorkStore& store = Store();
    LineDelGrepRun run;
    GrepFocus focus = GrepFocus::None;
    // Stores the panel into the current slot itself; the other slots were stored when they were
    // left. On a refusal nothing has been deleted and the dialog stays as it is.
    if (!PrepareLineDelGrep(static_cast<wxWindow*>(this), params_, current_, ReadPanel(), fieldCount_, run,
                            focus)) {
        FocusControl(focus);
        return;
    }
    // The range is the dialog's own and is added once the conditions have been compiled.
    run.Range = {targetFirst_, targetLast_};
    KeepCounts counts;
    RunOptions options;
    options.StayOpen = true;
    if (RunShori(
            [&] {
                return LineDelGrepWorker(store, this, run, counts) ? WorkerOutcome::Done
                                                                   : WorkerOutcome::Failed;
            },
            options)) {
        // Reached after a successful run only. A failed run keeps the range, so another start
        // works on the same records.
        targetFirst_ = targetLast_ = -1;
        ShowDeletedCount(static_cast<wxWindow*>(this), counts.Deleted);
    }
}

} // namespace dv
