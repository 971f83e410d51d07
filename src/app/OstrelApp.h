// The application object: wxApp plus the headless settings record.
#pragma once

#include <wx/app.h>

#include "common/AppState.h"
#include "platform/WxProfile.h"
#include "platform/WxUi.h"

class CMainFrame;

// Holds the Ui and Profile so that they exist before AppState is constructed.
struct AppServices {
    dv::WxUi UiImpl;
    dv::WxProfile ProfileImpl;
};

class COstrelApp : public wxApp, private AppServices, public dv::AppState {
public:
    COstrelApp();
    bool OnInit() override;
    int OnExit() override;

    dv::WxUi& WxUiImpl() { return UiImpl; }

    CMainFrame* MainFrame = nullptr;
};

wxDECLARE_APP(COstrelApp);
