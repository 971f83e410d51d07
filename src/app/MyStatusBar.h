// The status bar: the information text across its left part, then the progress
// pane with its progress control, then the eleven data panes.
#pragma once

#include <string>

#include <wx/statusbr.h>

#include "platform/Ui.h"

class wxGauge;

class MyStatusBar : public wxStatusBar {
public:
    // Field indexes: the information area, then the twelve panes left to right.
    enum Field {
        InfoField = 0,
        ProgressPane,
        ElapsedTimePane,
        FileTypePane,
        DelimiterPane,
        RecordCountPane,
        SelFirstRecordPane,
        SelLastRecordPane,
        MostFieldsPane,
        FewestFieldsPane,
        LongestLinePane,
        ShortestLinePane,
        ModifiedPane,
        FieldCount
    };
    static constexpr int ProgressId = 419;

    explicit MyStatusBar(wxWindow* parent);

    // The field of a data pane of the Ui.
    static int FieldOf(dv::StatusPane pane) { return ElapsedTimePane + static_cast<int>(pane); }
    // Label of a pane (its name in the status bar's list of panes).
    static const char* PaneLabel(int field);

    void SetInformation(const std::string& textUtf8);
    wxGauge* ProgressHwnd() const { return progress_; }
    const std::string& StatusInfoText() const { return statusInfoText_; }

private:
    void OnSize(wxSizeEvent& event);
    void PlaceProgress();

    wxGauge* progress_ = nullptr;
    std::string statusInfoText_;
};
