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

    // Shows the information text on the bar's one line; a text wider than the
    // information area ends in an ellipsis, and its tip holds the whole text.
    void SetInformation(const std::string& textUtf8);
    // The information text as last drawn (cut to the area's width).
    const wxString& InformationShown() const { return infoShown_; }
    // Draws the information text, cut to the area's width, vertically centred, in the
    // list text colour (the selected-text colour under the black look), and keeps a copy
    // of the whole text in the settings record's StatusInfoText.
    void OnDrawInformation(wxDC& dc, const wxString& text, const wxRect& rect);
    // The information text's colour: the selected-list text colour in the black look,
    // the list text colour in the others.
    wxColour InformationTextColour() const;
    wxGauge* ProgressHwnd() const { return progress_; }
    const std::string& StatusInfoText() const { return statusInfoText_; }

    // The panes' widths for a bar `room` pixels wide: each its sample's width where the
    // bar has room; in a narrower bar the progress pane gives way first, then the figure
    // panes: empty ones and the room beyond each text first (`needed`: the width each
    // pane's text takes, 0 when empty), then the others' texts, the record count's last.
    // The elapsed time and the modified mark at the right edge keep their widths.
    // `natural` holds the sample widths; the information area takes what is left, at
    // least its entry of `least`.
    static std::vector<int> FitPaneWidths(const std::vector<int>& natural, const std::vector<int>& least,
                                          const std::vector<int>& needed, int room);

protected:
    void DrawField(wxDC& dc, int i, int textHeight) override;
    // The figures stand in the middle of their panes; a figure wider than its pane (the
    // bar narrowed) ends in an ellipsis.
    void DrawFieldText(wxDC& dc, const wxRect& rect, int i, int textHeight) override;
    void DoUpdateStatusText(int field) override;

private:
    void OnSize(wxSizeEvent& event);
    void OnMouseMove(wxMouseEvent& event);
    void OnDoubleClick(wxMouseEvent& event);
    int FieldAt(const wxPoint& pt) const;
    void PlaceProgress();
    // Sets the panes' widths to the bar's width (FitPaneWidths), the last pane wide
    // enough for the modified mark beside the size grip.
    void FitPanes();

    wxGauge* progress_ = nullptr;
    std::vector<int> natural_, least_;
    int markWidth_ = 0; // the modified mark's pane without the size grip
    std::string statusInfoText_;
    wxString infoShown_;
    int lastTipField_ = 0;
};
