// The text comparison (processing 63): two typed or pasted texts compared by the words
// they share, optionally by their edit distance, and by their digests.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "tools/TextCompare.h"
#include "view/ShoriDlgFrame.h"

class wxCheckBox;
class wxComboBox;
class wxSpinCtrl;
class wxStaticText;
class wxTextCtrl;

namespace dv {

class CHikakuBun : public CShoriDlgFrame, public TextComparer {
public:
    explicit CHikakuBun(wxWindow* parent);

    // The comparison of "比較実行(&S)"; the dialog stays open.
    void Compare();
    // Runs the word comparison and shows its results; 0 when memory ran out.
    int CompareWords();
    // Counts the characters of one text (CR and LF one each) and shows them.
    void ShowCharCount(int index, wxTextCtrl* edit, wxStaticText* count);
    void FillWordList(int index, const std::vector<std::string>& words);
    void ToggleLowerCase();

    // The texts as read at the last comparison (CP932, CR LF).
    std::array<std::string, 2> Texts;
    std::array<int, 2> CharCounts{};
    std::array<int, 2> WordCounts{};
    int ShowDistance = 0; // "DspLSD"
    int LowerCase = 0;    // "Komoji"

protected:
    bool InitShori() override;
    void OnStart() override { Compare(); }

private:
    void OnTextChanged(int index);

    std::array<wxTextCtrl*, 2> edits_{};
    std::array<wxStaticText*, 2> charCount_{};
    std::array<wxStaticText*, 2> wordCount_{};
    std::array<wxComboBox*, 2> wordList_{};
    wxStaticText* similarity_ = nullptr;
    wxStaticText* distance_ = nullptr;
    std::array<wxStaticText*, 3> digests_{}; // SHA-256, MD5, CRC
    wxCheckBox* distanceBox_ = nullptr;
    wxCheckBox* lowerBox_ = nullptr;
    wxSpinCtrl* minLength_ = nullptr;
};

} // namespace dv
