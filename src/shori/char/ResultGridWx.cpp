/*
 * Shows counted strings as read-only rows of a property grid, under one category. A row's label is
 * the string converted to UTF-8, its value is the count, and its name is "r" plus the position in
 * the given vector. That name is the link back: the selected row's name is parsed into an index,
 * which is valid just for the vector last used to fill the grid. Column widths are fitted after a
 * fill and again after a resize.
 */
#include "shori/char/ResultGridWx.h"

#include <wx/settings.h>

#include "platform/Cp932.h"
#include "platform/WxText.h"

namespace dv {

namespace {
wxColour Rgb(unsigned char r, unsigned char g, unsigned char b) {
    return wxColour(r, g, b);
}
} // namespace

wxPropertyGrid* CreateResultGrid(wxWindow* parent, int id) {
    auto* grid =
        new wxPropertyGrid(parent, id, wxDefaultPosition, wxSize(260, 240),
                           wxPG_DEFAULT_STYLE | wxPG_BOLD_MODIFIED | wxBORDER_SUNKEN | wxTAB_TRAVERSAL);
    grid->Bind(wxEVT_SIZE, [grid](wxSizeEvent& e) {
        e.Skip();
        // Deferred so that the fit runs on the finished layout. The call is queued on the grid
        // itself and is dropped if the grid is destroyed first.
        grid->CallAfter([grid] { FitResultGridColumns(*grid); });
    });
    return grid;
}

void SetResultGridFont(wxPropertyGrid& grid) {
    // The toolkit has no menu font of its own: the regular interface font stands for both.
    grid.SetFont(wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT));
}

void FillResultGrid(wxPropertyGrid& grid, const char* group, const std::vector<CountedString>& rows) {
    SetResultGridFont(grid);
    grid.Clear();
    grid.SetCellBackgroundColour(Rgb(255, 254, 227));
    grid.SetCellTextColour(Rgb(35, 53, 17));
    grid.SetCaptionBackgroundColour(Rgb(182, 200, 243));
    grid.SetCaptionTextColour(Rgb(33, 102, 49));
    grid.SetLineColour(Rgb(192, 207, 226));
    wxPGProperty* category = grid.Append(new wxPropertyCategory(WxFromUtf8(group)));
    wxPGProperty* first = nullptr;
    for (size_t i = 0; i < rows.size(); ++i) {
        auto* row = new wxStringProperty(WxFromUtf8(Cp932ToUtf8(rows[i].Text)), wxString::Format("r%zu", i),
                                         wxString::Format("%lld", static_cast<long long>(rows[i].Count)));
        grid.AppendIn(category, row);
        grid.SetPropertyReadOnly(row, true);
        if (!first) first = row;
    }
    if (first) grid.SelectProperty(first);
    FitResultGridColumns(grid);
}

void FitResultGridColumns(wxPropertyGrid& grid) {
    if (!grid.GetRoot() || grid.GetRoot()->GetChildCount() == 0) return;
    // The strings' column as wide as its longest string, while the counts keep room.
    grid.SetSplitterLeft();
    // With a client width of 260 and 80 for the widest count, room is 164: a splitter at 200 moves
    // back to 164, one at 120 stays.
    const int room = grid.GetClientSize().x - grid.GetTextExtent("9,999,999,999").x - 16;
    if (room > 40 && grid.GetSplitterPosition() > room) grid.SetSplitterPosition(room);
}

int GetSelectedEntryIndex(const wxPropertyGrid& grid) {
    const wxPGProperty* p = grid.GetSelection();
    if (!p || p->IsCategory()) return -1;
    const wxString name = p->GetName();
    long index = -1;
    return name.StartsWith("r") && name.Mid(1).ToLong(&index) ? static_cast<int>(index) : -1;
}

} // namespace dv
