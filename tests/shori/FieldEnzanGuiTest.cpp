// The field arithmetic dialog: label clicks and a dragged column give the formula
// the engine gets.
#include <gtest/gtest.h>

#include <wx/grid.h>

#include "shori/field/FieldEnzan.h"
#include "shori/field/FieldEnzanDlg.h"
#include "support/GuiFixtures.h"

namespace dv::test {
namespace {

using FieldEnzanWindow = ViewWindow;

void ClickLabel(wxGrid* grid, int column, bool shift) {
    wxKeyboardState keys;
    keys.SetShiftDown(shift);
    wxGridEvent e(grid->GetId(), wxEVT_GRID_LABEL_LEFT_CLICK, grid, -1, column, -1, -1, false, keys);
    grid->ProcessWindowEvent(e);
}

TEST_F(FieldEnzanWindow, LabelClicksAndColumnOrderMakeTheFormula) {
    Load("1,2,3\r\n4,5,6\r\n");
    auto* dlg = new CFieldEnzan(frame);
    ASSERT_TRUE(dlg->PrepareShow());
    wxGrid* grid = dlg->FormulaList();
    ASSERT_EQ(grid->GetNumberCols(), 3);
    EXPECT_EQ(grid->GetNumberRows(), 2);
    ClickLabel(grid, 1, false); // field 2: "1"
    ClickLabel(grid, 0, false); // field 1: "1"
    ClickLabel(grid, 0, false); // field 1: "＋"
    ClickLabel(grid, 2, true);  // field 3: "□" back to "÷"
    EXPECT_TRUE(grid->GetColLabelValue(2).StartsWith(wxString::FromUTF8("÷")));
    EXPECT_EQ(CheckFormulaTerms(dlg->CurrentTerms()), 30357);
    grid->SetColPos(1, 0); // field 2 dragged to the front
    const auto terms = dlg->CurrentTerms();
    EXPECT_EQ(CheckFormulaTerms(terms), 0);
    EXPECT_EQ(FormulaText(terms, 0), "2 ＋ 1 ÷ 3= 1の前");
    ClickLabel(grid, 2, false); // "÷" on to "□"
    EXPECT_EQ(FormulaText(dlg->CurrentTerms(), 0), "2 ＋ 1= 1の前");
    dlg->Destroy();
}

} // namespace
} // namespace dv::test
