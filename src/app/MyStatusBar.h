// The status bar: the information text across its left part, then the progress
// pane with its progress control, then the eleven data panes.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include <wx/statusbr.h>

#include "app/StatusTips.h"
#include "platform/Ui.h"

class wxGauge;

class MyStatusBar : public wxStatusBar {
public:
    // Field indexes: the information area, then the twelve panes left to right.
    using enum dv::StatusField;
    static constexpr int FieldCount = dv::StatusFieldCount;
    static constexpr int ProgressId = 419;

    explicit MyStatusBar(wxWindow* parent);

    // Source of the panes' figures: null while no view is attached.
    std::function<bool(dv::PaneData&)> ReadPaneData;
    std::function<void(const dv::PaneJump&)> ApplyJump;

    // The field of a data pane of the Ui.
    static int FieldOf(dv::StatusPane pane) { return ElapsedTimePane + static_cast<int>(pane); }
    // Label of a pane (its name in the status bar's list of panes).
    static const char* PaneLabel(int field);

    // Shows the information text; a text wider than the information area is broken
    // into up to three lines at its blanks and punctuation, and the bar grows to hold
    // them while it is shown.
    void SetInformation(const std::string& textUtf8);
    // The information text as drawn, its lines separated by "\n".
    const wxString& InformationLines() const { return infoLines_; }
    // Draws the information text (in the lines SetInformation broke it into), vertically
    // centred, in the list text colour (the selected-text colour under the black look),
    // and keeps a copy of it in the settings record's StatusInfoText.
    void OnDrawInformation(wxDC& dc, const wxString& text, const wxRect& rect);
    // The information text's colour: the selected-list text colour in the black look,
    // the list text colour in the others.
    wxColour InformationTextColour() const;
    wxGauge* ProgressHwnd() const { return progress_; }
    const std::string& StatusInfoText() const { return statusInfoText_; }

    // The panes' widths for a bar `room` pixels wide: each its sample's width where the
    // bar has room; in a narrower bar the progress pane gives way first, then the figure
    // panes, and the modified mark keeps its width at the right edge. `natural` holds the
    // sample widths (the information area's entry is ignored; it takes what is left).
    static std::vector<int> FitPaneWidths(const std::vector<int>& natural, const std::vector<int>& least,
                                          int room);

protected:
    void DrawField(wxDC& dc, int i, int textHeight) override;
    // The figures stand in the middle of their panes; a figure wider than its pane (the
    // bar narrowed) ends in an ellipsis.
    void DrawFieldText(wxDC& dc, const wxRect& rect, int i, int textHeight) override;
    wxSize DoGetBestSize() const override;

private:
    void OnSize(wxSizeEvent& event);
    void OnMouseMove(wxMouseEvent& event);
    void OnDoubleClick(wxMouseEvent& event);
    int FieldAt(const wxPoint& pt) const;
    void PlaceProgress();
    // Sets the panes' widths to the bar's width (FitPaneWidths).
    void FitPanes();
    // Breaks the information text to the area's width and sizes the bar to its lines.
    void FitInformation();

    wxGauge* progress_ = nullptr;
    std::vector<int> natural_, least_, applied_;
    std::string statusInfoText_;
    wxString infoLines_;
    int infoLineCount_ = 1;
    int lastTipField_ = 0;
};
