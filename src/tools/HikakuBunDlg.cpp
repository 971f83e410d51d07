/*
 * Compares two texts typed into the dialog and shows shared-word similarity, an optional edit
 * distance and three digests. A comparison first takes both edits over as CP932 into Texts and
 * recounts their characters, because the later steps work on these copies and not on the controls.
 * The word step goes through functions and state inherited by the dialog, and its results fill the
 * counts, the word lists and the similarity label. The settings are stored in two parts: word
 * length and distance choice at a comparison, letter case as soon as it is toggled.
 */
#include "tools/HikakuBunDlg.h"

#include <algorithm>

#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/utils.h>

#include "common/AppState.h"
#include "common/Message.h"
#include "common/Numbers.h"
#include "common/RandomText.h"
#include "common/SjisPos.h"
#include "platform/Cp932.h"
#include "platform/WxText.h"
#include "tools/FileHash.h"

namespace dv {

namespace {

const char* const kSection = "HikakuBun";
// In each pair index 0 belongs to the first text and index 1 to the second, as in the member
// arrays.
constexpr int kEditIds[2] = {1001, 1007};
constexpr int kCountIds[2] = {1002, 1005};
constexpr int kWordCountIds[2] = {1006, 1008};
constexpr int kWordListIds[2] = {1067, 1073};

// A CP932 text for a label.
wxString FromCp932(const std::string& cp932) {
    // The words and the distance text are CP932, so they pass through UTF-8 on their way to a
    // wxString.
    return WxFromUtf8(Cp932ToUtf8(cp932));
}

} // namespace

CHikakuBun::CHikakuBun(wxWindow* parent)
    : CShoriDlgFrame(parent, W("文章比較"),
                     Options{kSection, FontButton, Target::None, 0, fid::ScrollLeft, fid::ScrollRight,
                             W("比較実行(&S)"), W("戻る(&C)")}) {
    wxBoxSizer* body = Body();
    body->Add(
        new wxStaticText(this, 1000,
                         W("比較したい文章を下の「文章1」と「文章2」へ直接入力するか\nクリップボードから"
                           "貼り付けて、セットしてください。")),
        0, wxBOTTOM, 6);

    auto* texts = new wxFlexGridSizer(2, wxSize(8, 2));
    texts->AddGrowableCol(0);
    texts->AddGrowableCol(1);
    texts->AddGrowableRow(1);
    const char* heads[2] = {"1 比較文章      [ 文章1 ]", "[ 文章2 ]"};
    // The grid fills row by row, so both headings must be added before both edits; a single loop
    // would put the first edit beside its own heading.
    for (int k = 0; k < 2; ++k) {
        auto* head = new wxBoxSizer(wxHORIZONTAL);
        head->Add(new wxStaticText(this, wxID_ANY, W(heads[k])), 1, wxALIGN_BOTTOM);
        // The fixed width without automatic resizing keeps the number right-aligned when its label
        // changes.
        charCount_[k] = new wxStaticText(this, kCountIds[k], W("(0文字)"), wxDefaultPosition, wxSize(120, -1),
                                         wxALIGN_RIGHT | wxST_NO_AUTORESIZE);
        head->Add(charCount_[k], 0, wxALIGN_BOTTOM);
        texts->Add(head, 0, wxEXPAND);
    }
    for (int k = 0; k < 2; ++k) {
        edits_[k] = new wxTextCtrl(this, kEditIds[k], "", wxDefaultPosition, wxSize(380, 200),
                                   wxTE_MULTILINE | wxVSCROLL);
        texts->Add(edits_[k], 1, wxEXPAND);
        // k is captured by value, since the handler runs long after the loop variable is gone.
        edits_[k]->Bind(wxEVT_TEXT, [this, k](wxCommandEvent&) { OnTextChanged(k); });
        edits_[k]->Bind(wxEVT_SET_FOCUS, [this, k](wxFocusEvent& e) {
            ShowCharCount(k, edits_[k], charCount_[k]);
            // Lets the control do its own focus handling too; without it the edit may not show its
            // caret properly.
            e.Skip();
        });
    }
    body->Add(texts, 1, wxEXPAND);

    auto* lengthRow = new wxBoxSizer(wxHORIZONTAL);
    lengthRow->Add(new wxStaticText(this, wxID_ANY, W("単語の最短文字列長")), 0, wxALIGN_CENTER_VERTICAL);
    // The same 1 to 20 that Compare clamps to. The start value given here is replaced by the
    // stored one in InitShori.
    minLength_ = MakeSpin(this, 1015, 1, 20, 4);
    lengthRow->Add(minLength_, 0, wxLEFT | wxRIGHT, 4);
    lengthRow->Add(new wxStaticText(this, wxID_ANY, "(1-20)"), 0, wxALIGN_CENTER_VERTICAL);
    body->Add(lengthRow, 0, wxTOP, 6);

    body->Add(new wxStaticText(this, wxID_ANY, W("2 比較結果")), 0, wxTOP, 8);
    auto* results = new wxFlexGridSizer(2, wxSize(10, 4));
    results->AddGrowableCol(1);
    results->Add(new wxStaticText(this, wxID_ANY, W("(1) 単語比較による類似度")), 0, wxALIGN_CENTER_VERTICAL);
    similarity_ = new wxStaticText(this, 1004, "");
    results->Add(similarity_, 0, wxALIGN_CENTER_VERTICAL);
    auto* lists = new wxBoxSizer(wxHORIZONTAL);
    const char* names[2] = {"文章1", "文章2"};
    for (int k = 0; k < 2; ++k) {
        lists->Add(new wxStaticText(this, wxID_ANY, W(names[k])), 0, wxALIGN_CENTER_VERTICAL | wxLEFT,
                   k ? 16 : 0);
        wordCount_[k] = new wxStaticText(this, kWordCountIds[k], "0", wxDefaultPosition, wxSize(90, -1),
                                         wxALIGN_RIGHT | wxST_NO_AUTORESIZE);
        lists->Add(wordCount_[k], 0, wxALIGN_CENTER_VERTICAL | wxLEFT | wxRIGHT, 4);
        wordList_[k] = new wxComboBox(this, kWordListIds[k], "", wxDefaultPosition, wxSize(200, -1), 0,
                                      nullptr, wxCB_READONLY | wxCB_DROPDOWN);
        lists->Add(wordList_[k], 0, wxALIGN_CENTER_VERTICAL);
    }
    // An empty first cell, so that the word lists fall into the second column under the
    // similarity.
    results->AddSpacer(0);
    results->Add(lists, 0);
    distanceBox_ = new wxCheckBox(this, 1024, W("(2) レーベンシュタイン距離"));
    results->Add(distanceBox_, 0, wxALIGN_CENTER_VERTICAL);
    distance_ = new wxStaticText(this, 1003, "");
    results->Add(distance_, 0, wxALIGN_CENTER_VERTICAL);
    const char* digestLabels[3] = {"(3) SHA256 : 文章1\n文章2", "(4) MD5 : 文章1\n文章2",
                                   "(5) CRC : 文章1\n文章2"};
    for (int k = 0; k < 3; ++k) {
        results->Add(new wxStaticText(this, wxID_ANY, W(digestLabels[k]), wxDefaultPosition, wxDefaultSize,
                                      wxALIGN_RIGHT),
                     0, wxALIGN_RIGHT);
        // The line break reserves the height of two lines, one digest for each text, before there
        // is a result. The fixed-width font set next puts the digits of both under one another, so
        // differences can be seen.
        digests_[k] = new wxStaticText(this, 1009 + k, "\n");
        digests_[k]->SetFont(wxFont(wxFontInfo().Family(wxFONTFAMILY_TELETYPE)));
        results->Add(digests_[k], 0, wxEXPAND);
    }
    body->Add(results, 0, wxEXPAND | wxTOP, 4);
    lowerBox_ = new wxCheckBox(this, 1037, W("小文字で表示(&K)"));
    body->Add(lowerBox_, 0, wxTOP, 6);
    lowerBox_->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) { ToggleLowerCase(); });
}

bool CHikakuBun::InitShori() {
    TextCompareSettings saved;
    saved.Load(App().GetProfile());
    MinWordLength = saved.MinLen;
    minLength_->SetValue(MinWordLength);
    ShowDistance = saved.DspLSD;
    // Setting a check box from code sends no event. For the case box below this matters: an event
    // would run ToggleLowerCase and flip the value just loaded.
    distanceBox_->SetValue(ShowDistance != 0);
    LowerCase = saved.Komoji;
    lowerBox_->SetValue(LowerCase != 0);
    Layout();
    Fit();
    return true;
}

void CHikakuBun::OnTextChanged(int index) {
    // The edits hold at most MaxComparedTextBytes bytes of CP932 with CR LF line ends.
    wxTextCtrl* edit = edits_[static_cast<size_t>(index)];
    // The limit is in bytes of the converted text, not in characters on screen: a kanji takes two
    // bytes, and so does a line end.
    const std::string cp = EditTextToCp932(Utf8FromWx(edit->GetValue()));
    if (cp.size() > MaxComparedTextBytes) {
        // ChangeValue sends no text event, whereas SetValue would enter this handler again. The
        // caret is then put at the end because replacing the text loses its place.
        edit->ChangeValue(WxFromUtf8(Cp932ToEditText(CutToByteLimit(cp, MaxComparedTextBytes))));
        edit->SetInsertionPointEnd();
        wxBell();
    }
    // Reads the edit again, so the number shown is that of the text after the cut.
    ShowCharCount(index, edit, charCount_[static_cast<size_t>(index)]);
}

void CHikakuBun::ShowCharCount(int index, wxTextCtrl* edit, wxStaticText* count) {
    const std::string cp = EditTextToCp932(Utf8FromWx(edit->GetValue()));
    // The range 0 to -1 stands for the whole text. Line ends count as two characters, so lines of
    // 3 and 4 characters with one break between them give 9.
    const int n = CountCharsInByteRange(cp, 0, -1);
    CharCounts[static_cast<size_t>(index)] = n;
    count->SetLabel(W("(") + WxFromUtf8(InsertThousandsSeparators(std::to_string(n))) + W("文字)"));
}

void CHikakuBun::Compare() {
    for (int k = 0; k < 2; ++k) {
        Texts[static_cast<size_t>(k)] =
            EditTextToCp932(Utf8FromWx(edits_[static_cast<size_t>(k)]->GetValue()));
        // Also refreshes CharCounts, which the edit distance below takes together with Texts; the
        // two must come from the same contents.
        ShowCharCount(k, edits_[static_cast<size_t>(k)], charCount_[static_cast<size_t>(k)]);
    }
    if (Texts[0].empty() || Texts[1].empty()) {
        MessageBoxById(static_cast<wxWindow*>(this), "", 30008, mb::IconError);
        // The focus goes to the first empty edit. Results of an earlier comparison stay on
        // display, and no setting is saved.
        edits_[Texts[0].empty() ? 0 : 1]->SetFocus();
        return;
    }
    TextCompareSettings chosen;
    // The assignments are chained so that the stored setting and the member used by the comparison
    // get the same clamped value.
    chosen.MinLen = MinWordLength = std::clamp(minLength_->GetValue(), 1, 20);
    chosen.DspLSD = ShowDistance = distanceBox_->IsChecked() ? 1 : 0;
    chosen.Save(App().GetProfile());

    BusyScope busy(App().GetUi());
    // When memory runs out only the similarity becomes "?"; the distance and the digests are still
    // worked out.
    if (!CompareWords()) similarity_->SetLabel("?");
    if (ShowDistance) {
        distance_->SetLabel(W("調査中..."));
        // The calculation keeps the event loop from running, so the notice has to be painted at
        // once or it would not appear before the result.
        distance_->Update();
        const std::string d = EditDistanceText(Texts[0], CharCounts[0], Texts[1], CharCounts[1], 1);
        distance_->SetLabel(FromCp932(DistanceText(d)));
    } else {
        // Replaces the distance of an earlier comparison, which would otherwise seem to belong to
        // the new texts.
        distance_->SetLabel("___");
    }
    const TextDigests d1 = DigestsOfText(Texts[0], LowerCase), d2 = DigestsOfText(Texts[1], LowerCase);
    digests_[0]->SetLabel(WxFromUtf8(d1.Sha256 + "\n" + d2.Sha256));
    digests_[1]->SetLabel(WxFromUtf8(d1.Md5 + "\n" + d2.Md5));
    digests_[2]->SetLabel(WxFromUtf8(d1.Crc + "\n" + d2.Crc));
    // The labels have changed their lengths, so the sizers must place them anew.
    Layout();
}

int CHikakuBun::CompareWords() {
    try {
        std::array<std::vector<std::string>, 2> words;
        // Room for the full number of words is taken first, so a failure here comes before the
        // counts or the controls are touched. A later failure can leave some of the results
        // already replaced.
        for (auto& w : words) w.reserve(MaxComparedWords);
        WordCounts = {0, 0};
        // Inherited state that is read after the cutting for the count labels, so what the last
        // comparison left must go first.
        Overflow = {0, 0};
        for (int k = 0; k < 2; ++k) CutWords(k, Texts[static_cast<size_t>(k)], words[static_cast<size_t>(k)]);
        for (int k = 0; k < 2; ++k) {
            WordCounts[static_cast<size_t>(k)] = static_cast<int>(words[static_cast<size_t>(k)].size());
            FillWordList(k, words[static_cast<size_t>(k)]);
            wordCount_[static_cast<size_t>(k)]->SetLabel(WxFromUtf8(
                WordCountText(WordCounts[static_cast<size_t>(k)], Overflow[static_cast<size_t>(k)])));
        }
        similarity_->SetLabel(WxFromUtf8(
            SimilarityText(WordSimilarityPercent(WordCounts[0], WordCounts[1], words[0], words[1]))));
        return 1;
    } catch (const std::bad_alloc&) {
        MessageBoxById(static_cast<wxWindow*>(this), "", 30001, mb::IconError);
        return 0;
    }
}

void CHikakuBun::FillWordList(int index, const std::vector<std::string>& words) {
    wxComboBox* list = wordList_[static_cast<size_t>(index)];
    list->Clear();
    // The list is already cleared, so a text without words leaves it empty; there would be no
    // entry 0 to select.
    if (words.empty()) return;
    wxArrayString items;
    for (const auto& e : WordListEntries(words)) items.Add(FromCp932(e));
    list->Append(items);
    list->SetSelection(0);
}

void CHikakuBun::ToggleLowerCase() {
    // Flips the member instead of reading the box, then sets the box to match. This holds because
    // InitShori starts both with the same value.
    LowerCase = LowerCase ? 0 : 1;
    TextCompareSettings chosen;
    chosen.Komoji = LowerCase;
    chosen.SaveCase(App().GetProfile());
    lowerBox_->SetValue(LowerCase != 0);
    // Only the letters on display are converted; nothing is hashed again. The digests therefore
    // remain those of the last comparison, even if the edits have changed since.
    for (wxStaticText* d : digests_)
        d->SetLabel(WxFromUtf8(DigestCase(Utf8FromWx(d->GetLabel()), LowerCase)));
}

} // namespace dv
