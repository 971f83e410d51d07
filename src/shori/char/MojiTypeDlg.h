// The character-type extraction dialog (processing 40): stays open with its results.
#pragma once

#include <array>
#include <vector>

#include "shori/char/MojiType.h"
#include "view/ShoriDlgFrame.h"

class wxChoice;
class wxPropertyGrid;
class wxSpinCtrl;

namespace dv {

class CMojiType : public CShoriDlgFrame {
public:
    explicit CMojiType(wxWindow* parent);

    const std::vector<CountedString>& Results() const { return strings_; }

protected:
    bool InitShori() override;
    void OnStart() override;

private:
    void FillExtractionGrid();
    void OnSort(bool byCount);
    void OnSortByString(wxCommandEvent&);
    void OnSortByCount(wxCommandEvent&);
    void OnDeleteSelectedString(wxCommandEvent&);
    void OnCopySelectedString(wxCommandEvent&);
    void OnSaveExtractionCsv(wxCommandEvent&);
    void OnCopyAllResults(wxCommandEvent&);
    void OnAlpNumClicked(wxCommandEvent&);
    void OnMaxChanged(wxCommandEvent&);
    // Drops the entry at `index` with its count; later entries move up one place.
    void RemoveExtractedString(size_t index);

    std::array<wxCheckBox*, 5> types_{};   // 1024, 1037, 1050, 1058, 1066
    std::array<wxCheckBox*, 4> options_{}; // 1077, 1075, 1076, 1078
    wxSpinCtrl* minLen_ = nullptr;         // 1046 with 1001
    wxSpinCtrl* maxLen_ = nullptr;         // 1047 with 1002
    wxChoice* maxChar_ = nullptr;          // 1067
    wxPropertyGrid* grid_ = nullptr;
    std::vector<CountedString> strings_;
    bool ascending_[2] = {true, true}; // string sort, count sort
};

} // namespace dv
