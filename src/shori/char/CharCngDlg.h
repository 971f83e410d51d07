// The multi-string replacement dialog (processing 16): two side-by-side lists of
// before and after strings that scroll together, pair files, seven methods.
#pragma once

#include <array>
#include <string>

#include "shori/char/CharCng.h"
#include "view/ShoriDlgFrame.h"

class wxRadioButton;
class wxStyledTextCtrl;
class wxStyledTextEvent;

namespace dv {

class CCharCng : public CShoriDlgFrame {
public:
    explicit CCharCng(wxWindow* parent);

    // The line label: "(" first visible line of the before list "/" its line count ")".
    void UpdatePairLineLabel();
    // Fills both lists from a pair file; 1 when filled, 0 after a message.
    int LoadPairFile(const std::string& path);
    // The lists' texts (CP932).
    std::string BeforeText() const;
    std::string AfterText() const;
    void SetListTexts(const std::string& before, const std::string& after);
    // Validates the lists into PairCount / BeforeStrings / AfterStrings.
    int CheckReplacementPairs();

    wxStyledTextCtrl* BeforeList() const { return lists_[0]; }
    wxStyledTextCtrl* AfterList() const { return lists_[1]; }
    wxStaticText* LineLabel() const { return lineLabel_; }

protected:
    bool InitShori() override;
    void OnStart() override;

private:
    void OnSavePairFile(wxCommandEvent&);
    void OnLoadPairFile(wxCommandEvent&);
    void OnListScrolled(int which, wxStyledTextEvent& event);
    void OnListChanged(int which);

    std::array<wxStyledTextCtrl*, 2> lists_{};
    std::array<int, 2> limits_{InitialPairListLimit, InitialPairListLimit};
    wxStaticText* lineLabel_ = nullptr;
    std::array<wxRadioButton*, 7> method_{};
    wxCheckBox* onlyOne_ = nullptr;
    ReplacementPairs pairs_; // BeforeStrings / AfterStrings of the last check
    bool syncing_ = false;
};

} // namespace dv
