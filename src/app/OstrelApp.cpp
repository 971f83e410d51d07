#include "app/OstrelApp.h"

#include "app/MainFrame.h"

COstrelApp::COstrelApp() : dv::AppState(UiImpl, ProfileImpl) {}

bool COstrelApp::OnInit() {
    SetAppName(wxString::FromUTF8(AppName()));
    LoadSettings();
    MainFrame = new CMainFrame();
    UiImpl.AttachFrame(MainFrame, MainFrame->Gauge());
    MainFrame->Show();
    SetTopWindow(MainFrame);
    return true;
}

int COstrelApp::OnExit() {
    SaveSettings();
    ProfileImpl.Flush();
    return wxApp::OnExit();
}
