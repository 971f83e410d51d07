#include "app/MainFrame.h"

#include <wx/gauge.h>
#include <wx/statusbr.h>

#include "common/AppState.h"
#include "platform/Ui.h"

namespace {
// Information text, then the data panes, then the progress gauge.
constexpr int kFieldCount = 1 + static_cast<int>(dv::StatusPane::Count) + 1;
} // namespace

CMainFrame::CMainFrame()
    : wxFrame(nullptr, wxID_ANY, wxString::FromUTF8(dv::AppState::AppName()), wxDefaultPosition,
              wxSize(1024, 720)) {
    wxStatusBar* bar = CreateStatusBar(kFieldCount);
    int widths[kFieldCount];
    widths[0] = -1;
    for (int i = 1; i < kFieldCount - 1; ++i) widths[i] = 70;
    widths[kFieldCount - 1] = 120;
    bar->SetStatusWidths(kFieldCount, widths);
    gauge_ = new wxGauge(bar, wxID_ANY, 100, wxDefaultPosition, wxDefaultSize, wxGA_HORIZONTAL | wxGA_SMOOTH);
    Bind(wxEVT_SIZE, &CMainFrame::OnSize, this);
    PlaceGauge();
}

void CMainFrame::OnSize(wxSizeEvent& event) {
    PlaceGauge();
    event.Skip();
}

void CMainFrame::PlaceGauge() {
    wxStatusBar* bar = GetStatusBar();
    if (!bar || !gauge_) return;
    wxRect r;
    if (bar->GetFieldRect(kFieldCount - 1, r)) gauge_->SetSize(r.Deflate(2));
}
