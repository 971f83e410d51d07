// The application object: wxApp plus the headless settings record. Start-up
// guards the single instance (InstanceLock), loads the profile, the era table, the printer
// defaults and the settings, shows the main window and opens the command line.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <wx/app.h>
#include <wx/cmndata.h>
#include <wx/weakref.h>

#include "app/AppSettings.h"
#include "app/MainFrame.h"
#include "app/ShellUi.h"
#include "common/AppState.h"
#include "platform/InstanceLock.h"
#include "platform/WxProfile.h"
#include "view/SearchBoxes.h"

class wxLocale;

// Holds the Ui and Profile so that they exist before AppState is constructed.
struct AppServices {
    ShellUi UiImpl;
    dv::WxProfile ProfileImpl;
};

class COstrelApp : public wxApp, private AppServices, public dv::AppState, public dv::SearchBoxes {
public:
    COstrelApp();
    ~COstrelApp() override;
    bool OnInit() override;
    int OnExit() override;
    // An exception that escaped an event handler: reported, and the program goes on
    // with the loaded data (KeepRunningAfterException).
    bool OnExceptionInMainLoop() override;
    // One that escaped the start or the end of the program: reported before it ends.
    void OnUnhandledException() override;
    // Shut-down after the message loop: the settings are written back; a save that could
    // not write them is told.
    int ExitInstance();

    // Start-up, in order; false ends the program before the message loop.
    bool InitInstance();
    // The files named on the command line (`args`), or the most recent file when the
    // settings ask for it, opened in the main window.
    void OpenStartupFiles(const std::vector<std::string>& args);
    // The default printer's settings with the saved paper size and orientation.
    bool ReadPrinterDefaults();
    // The grid colours from the profile (with `reset` the defaults first), shown on
    // the ribbon's colour buttons.
    void LoadColours(bool reset) override;

    // Services of the shell that the core calls.
    void AddRecentFile(const std::string& path) override;
    // The ribbon's search boxes, for the search commands.
    void ShowSearchBoxes() override;
    void AddSearchHistory(int box, const std::string& term) override;
    void LoadSearchHistory() override;
    std::string GetSearchTerm(int box) override;
    void SetSearchTerm(int box, const std::string& term) override;

    ShellUi& WxUiImpl() { return UiImpl; }
    // The program's arguments (argv[1...]) as the system gave them, kept by main before
    // the toolkit converts them.
    static void KeepArguments(std::vector<std::string> given);

    // The main window, once it exists and until it is destroyed.
    wxWeakRef<CMainFrame> MainFrame;
    wxPrintData DefaultPrinterSetup;
    // List colours of the system, taken at construction.
    dv::Colour ListBkColor = 0xFFFFFF;

private:
    // The toolkit's own dialogs (file choosers, colour and font dialogs) in Japanese
    // where the system has the Japanese locale, else in the user's language.
    void SetUpUiLocale();
    // A settings file that exists but could not be read, or whose folder could not be
    // made: the user is told, once, that the changes of this run are not kept.
    void TellSettingsRefused();
    std::unique_ptr<dv::InstanceLock> instance_;
    std::unique_ptr<wxLocale> locale_;
    dv::SettingsWriteBack writeBack_;
};

// The handling of an exception escaped from an event handler, inside the catch that
// caught it: busy cursors ended, the output dropped, the message shown. True: the
// event loop goes on.
bool KeepRunningAfterException();

wxDECLARE_APP(COstrelApp);
