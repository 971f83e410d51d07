// The field arithmetic dialog (processing 65): the formula is built in a preview of
// the data, its column order the order of the terms and its column labels the marks.
#pragma once

#include <vector>

#include "view/ShoriDlgFrame.h"

class wxCheckBox;
class wxGrid;
class wxGridEvent;
class wxRadioButton;
class wxSpinCtrl;
class wxTextCtrl;

namespace dv {

struct FieldEnzanOptions;
struct FormulaTerm;

class CFieldEnzan : public CShoriDlgFrame {
public:
    explicit CFieldEnzan(wxWindow* parent);
    wxGrid* FormulaList() const { return grid_; }
    // The terms as the columns show them now (display order, marks).
    std::vector<FormulaTerm> CurrentTerms() const;

protected:
    bool InitShori() override;
    void OnStart() override;

private:
    void SetupFormulaList();
    void FillFormulaPreview();
    void OnFormulaHeaderClick(wxGridEvent& e);
    void OnClearFormulaMarks();
    void ShowMark(int column);
    bool ConfirmFormula(FieldEnzanOptions& o, std::vector<FormulaTerm>& terms);

    wxGrid* grid_ = nullptr; // 1069, a read-only grid whose columns the user drags
    std::vector<int> marks_; // per column (= field): 0 "□" .. 5 "÷"
    wxTextCtrl* last_ = nullptr;
    wxRadioButton* precedence_ = nullptr;  // 1003
    wxRadioButton* leftToRight_ = nullptr; // 1005
    wxSpinCtrl* maeField_ = nullptr;       // 1026 with its spin 1047
    wxSpinCtrl* shosu_ = nullptr;          // 1027 with its spin 1048
    wxCheckBox* nonZero_ = nullptr;        // 1037
    wxCheckBox* nonNum_ = nullptr;         // 1024
    wxTextCtrl* mojiNG_ = nullptr;         // 1001
};

} // namespace dv
