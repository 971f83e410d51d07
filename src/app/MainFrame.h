// The main window: hosts the grid view, the ribbon and the status bar.
#pragma once

#include <wx/frame.h>

class wxGauge;

class CMainFrame : public wxFrame {
public:
    CMainFrame();
    wxGauge* Gauge() { return gauge_; }

private:
    void OnSize(wxSizeEvent& event);
    void PlaceGauge();

    wxGauge* gauge_ = nullptr;
};
