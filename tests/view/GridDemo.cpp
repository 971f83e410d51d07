// dravelton-grid-demo [FILE...]: the grid view alone in a frame with a status bar,
// for trying the view by hand before it sits in the main window.
#include <wx/app.h>
#include <wx/frame.h>
#include <wx/gauge.h>
#include <wx/statusbr.h>

#include "common/AppState.h"
#include "platform/WxProfile.h"
#include "platform/WxUi.h"
#include "view/ChildView.h"

// Hosts the grid view in a bare wxWidgets frame. On start the app loads the era table and
// settings, builds the frame, status bar, gauge and view, and then opens the files named on the
// command line.
struct DemoServices {
    dv::WxUi UiImpl;
    dv::WxProfile ProfileImpl;
};

class GridDemoApp : public wxApp, private DemoServices, public dv::AppState {
public:
    // AppState receives references to the two services, so DemoServices must stay ahead of it in
    // the base list to be constructed first and destroyed last.
    GridDemoApp() : dv::AppState(UiImpl, ProfileImpl) {}
    bool OnInit() override {
        SetAppName(wxString::FromUTF8(AppName()));
        LoadEraTable();
        LoadSettings();
        auto* frame = new wxFrame(nullptr, wxID_ANY, wxString::FromUTF8(AppName()), wxDefaultPosition,
                                  wxSize(1024, 720));
        wxStatusBar* bar = frame->CreateStatusBar(1 + static_cast<int>(dv::StatusPane::Count) + 1);
        auto* gauge = new wxGauge(bar, wxID_ANY, 100);
        UiImpl.AttachFrame(frame, gauge);
        auto* view = new CChildView(frame);
        frame->Show();
        SetTopWindow(frame);
        std::vector<std::string> files;
        for (int i = 1; i < argc; ++i) files.push_back(argv[i].utf8_string());
        // One file is opened directly in the store; several take the path of dropped files.
        if (files.size() == 1)
            view->Store.OpenWorkingFile(frame, files[0], 1, "");
        else if (!files.empty())
            view->OnDropFiles(files);
        view->SetFocus();
        return true;
    }
};

wxIMPLEMENT_APP_NO_MAIN(GridDemoApp);

int main(int argc, char** argv) {
    return wxEntry(argc, argv);
}
