/*
 * Builds the footnote dialog and passes its choices to FootNoteWorker. The constructor lays out
 * three radio groups, two of them with a pair of edits for the user's own marks. InitShori fills
 * the controls from the saved FootNoteParams, and OnStart reads them back, checks the marks in
 * use, saves them and starts the run. A button's index in its array is the value kept in the
 * parameters, so labels, ids and arrays must stay in the same order.
 */
#include "shori/record/FootNoteDlg.h"

#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "common/AppState.h"
#include "document/WorkStore.h"
#include "platform/WxText.h"
#include "shori/record/FootNote.h"
#include "view/ListCtrl.h"
#include "view/MainStore.h"

namespace dv {

namespace {
const char* const RecognitionLabels[] = {"(　)　半角丸括弧(&1)", "[　]　半角角括弧(&2)",
                                         "((　))　半角二重丸括弧(&3)", "[[　]]　半角二重角括弧(&4)",
                                         "右の囲み文字(&5)    (左囲み文字)"};
const int RecognitionIds[] = {1033, 1036, 1041, 1044, 1045};
const char* const MarkerLabels[] = {"そのまま(&G)", "右の囲み文字(&H)    (左囲み文字)", "削除(&Z)"};
const int MarkerIds[] = {1003, 1005, 1006};
const char* const NumberingLabels[] = {"1 2 3 … (&A)", "1. 2. 3. … (&B)", "(1) (2) (3) … (&D)"};
const int NumberingIds[] = {1065, 1066, 1067};

// Radio buttons of a group; the one of index `withEdits` is followed by two edits.
template <size_t N>
void AddRadios(wxStaticBoxSizer* g, std::array<wxRadioButton*, N>& radios, const char* const* labels,
               const int* ids, int withEdits, wxTextCtrl*& open, wxTextCtrl*& close, int openId,
               int closeId) {
    // N comes from the radio array alone; `labels` and `ids` are bare pointers and must hold at
    // least N entries. With withEdits = -1 no row gets edits, and `open` and `close` are left as
    // they were.
    wxWindow* box = g->GetStaticBox();
    for (size_t i = 0; i < N; ++i) {
        // wxRB_GROUP on the first button starts a new group, so choosing in one group leaves the
        // others alone.
        radios[i] = new wxRadioButton(box, ids[i], WxFromUtf8(labels[i]), wxDefaultPosition, wxDefaultSize,
                                      i == 0 ? wxRB_GROUP : 0);
        if (static_cast<int>(i) != withEdits) {
            g->Add(radios[i], 0, wxALL, 3);
            continue;
        }
        auto* row = new wxBoxSizer(wxHORIZONTAL);
        row->Add(radios[i], 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 6);
        open = new wxTextCtrl(box, openId, "", wxDefaultPosition, wxSize(60, -1));
        close = new wxTextCtrl(box, closeId, "", wxDefaultPosition, wxSize(60, -1));
        row->Add(open, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 6);
        row->Add(close, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 6);
        row->Add(new wxStaticText(box, wxID_ANY, WxFromUtf8("(右囲み文字)")), 0, wxALIGN_CENTER_VERTICAL);
        g->Add(row, 0, wxALL, 3);
    }
}
} // namespace

CFootNote::CFootNote(wxWindow* parent)
    : CShoriDlgFrame(parent, WxFromUtf8("脚注作成"),
                     {.Section = "FootNote",
                      .Features = FontButton | ViewScroll | RecordRange,
                      .TargetMode = Target::RecordsOnly}) {
    // Index 4 gets the edits because BeforeBox 4 is the value that makes RecognitionPair use BoxA1
    // and BoxA2; for the markers it is index 1, as AfterBox 1 uses BoxB1 and BoxB2.
    AddRadios(AddGroup("2 本文【注】認識囲み文字"), recognition_, RecognitionLabels, RecognitionIds, 4,
              boxA1_, boxA2_, 1001, 1007);
    AddRadios(AddGroup("3 処理後の本文【注】の囲み文字"), marker_, MarkerLabels, MarkerIds, 1, boxB1_, boxB2_,
              1009, 1025);
    wxTextCtrl* none1 = nullptr;
    wxTextCtrl* none2 = nullptr;
    wxStaticBoxSizer* numbering = AddGroup("4 脚注付番方法");
    AddRadios(numbering, numbering_, NumberingLabels, NumberingIds, -1, none1, none2, 0, 0);
    // Typing a user pair chooses it.
    for (wxTextCtrl* e : {boxA1_, boxA2_})
        e->Bind(wxEVT_TEXT, [this](wxCommandEvent&) {
            if (!recognition_[4]->GetValue()) recognition_[4]->SetValue(true);
        });
    for (wxTextCtrl* e : {boxB1_, boxB2_})
        e->Bind(wxEVT_TEXT, [this](wxCommandEvent&) {
            if (!marker_[1]->GetValue()) marker_[1]->SetValue(true);
        });
}

bool CFootNote::InitShori() {
    FootNoteParams p;
    p.Load(App().GetProfile());
    SetDataText(boxA1_, p.BoxA1);
    SetDataText(boxA2_, p.BoxA2);
    SetDataText(boxB1_, p.BoxB1);
    SetDataText(boxB2_, p.BoxB2);
    // Set after the edits are filled: a text event from them selects the user's pair, and the
    // saved choice has to win. The values index the arrays directly, so the ranges in
    // FootNoteParams::Settings must match the numbers of buttons.
    recognition_[static_cast<size_t>(p.BeforeBox)]->SetValue(true);
    marker_[static_cast<size_t>(p.AfterBox)]->SetValue(true);
    numbering_[static_cast<size_t>(p.NoType)]->SetValue(true);
    return true;
}

void CFootNote::OnStart() {
    FootNoteParams p;
    p.BeforeBox = GetCheckedRadioIndex(recognition_.data(), 5);
    p.AfterBox = GetCheckedRadioIndex(marker_.data(), 3);
    p.NoType = GetCheckedRadioIndex(numbering_.data(), 3);
    Profile& profile = App().GetProfile();
    // Saved ahead of the check below, so the three choices are kept even when an empty mark ends
    // the start.
    p.SaveChoices(profile);
    p.BoxA1 = DataText(boxA1_);
    p.BoxA2 = DataText(boxA2_);
    p.BoxB1 = DataText(boxB1_);
    p.BoxB2 = DataText(boxB2_);
    // Edits of a pair that is not chosen become nullptr and are skipped, so they may stay empty.
    // The first empty edit in use stops the start before the marks are saved.
    for (wxTextCtrl* e : {p.BeforeBox == 4 ? boxA1_ : nullptr, p.BeforeBox == 4 ? boxA2_ : nullptr,
                          p.AfterBox == 1 ? boxB1_ : nullptr, p.AfterBox == 1 ? boxB2_ : nullptr})
        if (e && e->GetValue().empty()) {
            Refuse(30008, e);
            return;
        }
    p.Save(profile);
    WorkStore& store = *MainStore();
    // The lambda holds the local `p` by reference, so it must have finished by the time OnStart
    // returns. Only a worker result of 1 counts as success.
    RunShori([&] { return FootNoteWorker(store, this, p, ViewRecordRange(store)) == 1; });
}

} // namespace dv
