#include "app/OstrelApp.h"

#include <wx/combobox.h>
#include <wx/filename.h>
#include <wx/intl.h>
#include <wx/log.h>
#include <wx/paper.h>
#include <wx/settings.h>
#include <wx/stdpaths.h>
#include <wx/utils.h>

#include "app/AppSettings.h"
#include "app/EscapedException.h"
#include "app/InsatuDlg.h"
#include "app/MainFrame.h"
#include "app/MainView.h"
#include "app/MyRibbonBar.h"
#include "app/MyStatusBar.h"
#include "common/Message.h"
#include "common/OldNew.h"
#include "common/ToolFiles.h"
#include "document/CoreStart.h"
#include "document/WorkStore.h"
#include "platform/Cp932.h"
#include "platform/TempFiles.h"
#include "platform/WxCommandGate.h"
#include "platform/WxText.h"

namespace {

std::vector<std::string>& GivenArguments() {
    static std::vector<std::string> given;
    return given;
}

wxComboBox* SearchBox(int box) {
    CMainFrame* frame = CMainFrame::Get();
    if (!frame || !frame->RibbonBar()) return nullptr;
    return box == 0 ? frame->RibbonBar()->SearchTermCombo1 : frame->RibbonBar()->SearchTermCombo2;
}

} // namespace

void COstrelApp::KeepArguments(std::vector<std::string> given) {
    GivenArguments() = std::move(given);
}

COstrelApp::COstrelApp() : dv::AppState(UiImpl, ProfileImpl) {}

COstrelApp::~COstrelApp() = default;

bool KeepRunningAfterException() {
    while (wxIsBusy()) wxEndBusyCursor();
    CMainFrame* frame = CMainFrame::Get();
    dv::ReportEscapedException(std::current_exception(), static_cast<wxWindow*>(frame));
    return true;
}

bool COstrelApp::OnExceptionInMainLoop() {
    return KeepRunningAfterException();
}

void COstrelApp::OnUnhandledException() {
    KeepRunningAfterException();
}

bool COstrelApp::OnInit() {
    dv::RaiseOpenFileLimit();
    SetAppName(dv::WxFromUtf8(AppName()));
    SetVendorName("Vantoriel");
    SetUpUiLocale();
    return InitInstance();
}

void COstrelApp::SetUpUiLocale() {
    wxLogNull quiet; // a missing locale or catalogue is not the user's concern
    locale_ = std::make_unique<wxLocale>();
    if (wxLocale::IsAvailable(wxLANGUAGE_JAPANESE) && locale_->Init(wxLANGUAGE_JAPANESE)) return;
    locale_ = std::make_unique<wxLocale>();
    if (!locale_->Init(wxLANGUAGE_DEFAULT)) locale_.reset();
}

bool COstrelApp::InitInstance() {
    // One instance per work folder (and per user where there is a runtime folder). A lock
    // that cannot be made says why: it is no other start.
    instance_ = std::make_unique<dv::InstanceLock>();
    // A start that holds the work folder removes whatever is in it: it was left by runs
    // that ended without cleaning up.
    switch (dv::StartCore(*instance_)) {
    case dv::InstanceLock::Result::Held:
        break;
    case dv::InstanceLock::Result::Running:
        dv::MessageBoxById(nullptr, "", 30042, dv::mb::IconError);
        return false;
    case dv::InstanceLock::Result::Failed:
        dv::MessageBoxById(nullptr, dv::WithReason(instance_->Where(), instance_->Reason()), 30098,
                           dv::mb::IconError);
        return false;
    }
    // So are the temporaries of the settings beside their file.
    ProfileImpl.RemoveLeftovers();
    ListTextColor = dv::ToRef(wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOWTEXT));
    ListBkColor = dv::ToRef(wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOW));
    ListSelectedTextColor = dv::ToRef(wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHTTEXT));

    // The era table, before anything reads dates.
    LoadEraTable();
    ProgramFolder = wxFileName(wxStandardPaths::Get().GetExecutablePath()).GetPathWithSep().utf8_string();

    if (!ReadPrinterDefaults()) return false;

    MainFrame = new CMainFrame();
    if (!MainFrame->Created()) {
        MainFrame->Destroy();
        MainFrame = nullptr;
        return false;
    }
    SetTopWindow(MainFrame);
    // The grid view with its commands and drop target.
    dv::CreateMainView(*MainFrame);
    UiImpl.AttachFrame(MainFrame, MainFrame->Gauge());
    UiImpl.AttachStatusBar(MainFrame->StatusBar());
    MainFrame->ShowPlaced(GetProfile().GetInt("Last", "Zoomed", 0) == 1);
    MainFrame->Update();
    MainFrame->FocusView();

    writeBack_.Load(*this);
    // The settings record goes back to the profile whenever the program waits for
    // input, and the profile writes what changed to its file: a choice made in the
    // session outlives a run that does not end normally.
    Bind(wxEVT_IDLE, [this](wxIdleEvent& event) {
        writeBack_.Write(*this);
        event.Skip();
    });
    // The old/new kanji forms, once for the whole run.
    dv::LoadOldNewTable(*this);

    // Files named on the command line, else the most recent file when asked for, once
    // the main window stands on the screen: their questions are its dialogs and must
    // come above it. The open's clock starts with the open, after that wait.
    std::vector<std::string> left;
    for (int i = 1; i < argc; ++i) left.push_back(argv[i].utf8_string());
    std::vector<std::string> args = dv::ArgumentsBack(GivenArguments(), left);
    MainFrame->WhenOnScreen([this, args = std::move(args)] {
        // The start-up's questions and open are a command like any other.
        dv::CommandScope command;
        TellSettingsRefused();
        OpenStartupFiles(args);
    });
    return true;
}

void COstrelApp::TellSettingsRefused() {
    if (!ProfileImpl.FileRefused()) return;
    const char* what = ProfileImpl.FolderRefused()
                           ? "設定ファイルを保存できません\n"
                             "今回の設定の変更は保存されません"
                           : "設定ファイルを読み込めませんでした\n"
                             "このファイルを上書きしないよう、今回の設定の変更は保存されません";
    UiImpl.MessageBox(static_cast<wxWindow*>(MainFrame),
                      dv::WithReason(ProfileImpl.FilePath(), ProfileImpl.ReadFailure()) + what, AppName(),
                      dv::mb::Ok | dv::mb::IconWarning);
}

void COstrelApp::OpenStartupFiles(const std::vector<std::string>& args) {
    if (!MainFrame) return;
    if (!args.empty()) {
        auto files = dv::CollectCommandLineFiles(
            MainFrame, args, [](const std::string& p) { return dv::GetPathStatus(p).IsDirectory; });
        if (!files.empty() && MainFrame->Document()) MainFrame->Document()->OpenFiles(MainFrame, files);
    } else if (GetProfile().GetInt("SYS", "FirstOpen", 0) == 1) {
        MainFrame->OpenRecentFile(dv::RecentFileFirstId);
    }
}

bool COstrelApp::ReadPrinterDefaults() {
    // The wx printing framework (print to file) stands in for the default printer.
    DefaultPrinterSetup = wxPrintData();
    if (!DefaultPrinterSetup.IsOk()) {
        dv::MessageBoxById(MainFrame, "", 30074, dv::mb::IconError);
        return false;
    }
    const dv::PrinterDefaults d = dv::ReadPrinterDefaults(GetProfile());
    DefaultPrinterSetup.SetPaperId(WxPaperOfCode(d.PaperSize));
    DefaultPrinterSetup.SetOrientation(d.Orientation == 2 ? wxLANDSCAPE : wxPORTRAIT);
    return true;
}

void COstrelApp::LoadColours(bool reset) {
    AppState::LoadColours(reset);
    if (!MainFrame || !MainFrame->RibbonBar()) return;
    CMyRibbonBar* ribbon = MainFrame->RibbonBar();
    const auto& slots = dv::ColourSlots();
    for (size_t k = 0; k < slots.size(); ++k)
        ribbon->SetColourButton(static_cast<int>(k), this->*slots[k].Member);
    ribbon->Refresh();
    ribbon->Update();
}

int COstrelApp::OnExit() {
    ExitInstance();
    return wxApp::OnExit();
}

int COstrelApp::ExitInstance() {
    writeBack_.Write(*this);
    // The last save waits a while for another program's (the saves of the run never
    // wait). A settings file refused at the start was told then. The main window is gone:
    // the message stands alone.
    if (!ProfileImpl.Flush() && !ProfileImpl.FileRefused())
        UiImpl.MessageBox(nullptr,
                          dv::WithReason(ProfileImpl.FilePath(), ProfileImpl.SaveFailure()) +
                              "今回の設定の変更は保存されませんでした",
                          AppName(), dv::mb::Ok | dv::mb::IconWarning);
    // What the user was told is not saved is not saved later either.
    ProfileImpl.DropChanges();
    return 0;
}

void COstrelApp::AddRecentFile(const std::string& path) {
    if (CMainFrame* frame = CMainFrame::Get()) frame->AddRecentFile(path);
}

void COstrelApp::ShowSearchBoxes() {
    // The home page of the ribbon holds the boxes.
    if (CMainFrame* frame = CMainFrame::Get(); frame && frame->RibbonBar())
        frame->RibbonBar()->ActivateRibbonCategory("ホー");
}

void COstrelApp::AddSearchHistory(int box, const std::string& term) {
    dv::AddSearchHistory(GetProfile(), box, term);
}

void COstrelApp::LoadSearchHistory() {
    if (CMainFrame* frame = CMainFrame::Get(); frame && frame->RibbonBar())
        frame->RibbonBar()->LoadSearchHistory();
}

std::string COstrelApp::GetSearchTerm(int box) {
    wxComboBox* combo = SearchBox(box);
    return combo ? dv::Utf8ToCp932(combo->GetValue().utf8_string()) : std::string();
}

void COstrelApp::SetSearchTerm(int box, const std::string& term) {
    if (wxComboBox* combo = SearchBox(box)) combo->SetValue(dv::WxFromUtf8(dv::Cp932ToUtf8(term)));
}
