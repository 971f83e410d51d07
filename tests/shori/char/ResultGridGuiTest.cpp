// The result list of the string counts: the strings' column shows the longest string.
#include <gtest/gtest.h>

#include <wx/frame.h>
#include <wx/sizer.h>

#include "platform/Cp932.h"
#include "shori/char/ResultGridWx.h"
#include "support/GuiFixtures.h"

namespace dv::test {
namespace {

// Fills the grid in a shown frame and checks that the splitter leaves room for the longest string
// on its left and for the count on its right. Events are pumped after showing and after filling,
// so layout has run before positions are read.
TEST(ResultGrid, StringsColumnFitsTheLongestString) {
    auto* frame = new wxFrame(nullptr, wxID_ANY, "grid", wxDefaultPosition, wxSize(600, 400));
    wxPropertyGrid* grid = CreateResultGrid(frame, 1031);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(grid, 1, wxEXPAND);
    frame->SetSizer(sizer);
    frame->Show();
    Pump();
    const std::string longest = "東京都千代田区丸の内一丁目";
    FillResultGrid(*grid, "調査文字列と出現回数", {{Utf8ToCp932("東京"), 3}, {Utf8ToCp932(longest), 12}});
    Pump();
    // Measured by the grid itself, so the width is in the font it uses and can be compared with
    // the splitter position.
    const int text = grid->GetTextExtent(wxString::FromUTF8(longest)).x;
    EXPECT_GE(grid->GetSplitterPosition(), text);
    EXPECT_LT(grid->GetSplitterPosition(), grid->GetClientSize().x - grid->GetTextExtent("12").x);
    frame->Destroy();
    Pump();
}

} // namespace
} // namespace dv::test
