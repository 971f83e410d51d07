// The main window: the ribbon, the data view and the status bar. Every command of
// the ribbon, the accelerators and the processing list comes here; processing
// numbers go on to the dispatcher. The command families register through it.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <wx/docview.h>
#include <wx/frame.h>

#include "app/ProcessingTable.h"
#include "app/ShellCommands.h"
#include "view/CommandRegistry.h"

class wxGauge;
class CMyRibbonBar;
class MyStatusBar;
class wxRibbonButtonBarEvent;
namespace dv {
class PaintWatch;
class TextEditKeys;
} // namespace dv

class CMainFrame : public wxFrame, public dv::CommandRegistry {
public:
    CMainFrame();
    ~CMainFrame() override;

    // False when the ribbon or the status bar could not be set up.
    bool Created() const { return created_; }

    CMyRibbonBar* RibbonBar() const { return ribbon_; }
    MyStatusBar* StatusBar() const { return status_; }
    wxGauge* Gauge() const;
    wxWindow* ViewWindow() const { return view_; }

    // The data view: replaces the placeholder window; `doc` serves the file commands
    // and the data state. Null `doc` leaves the frame without data.
    void AttachView(wxWindow* view, dv::ShellDocument* doc);
    // The same, the frame owning the document adapter.
    void AttachView(wxWindow* view, std::unique_ptr<dv::ShellDocument> doc);
    // Commands the view handles itself when they reach the frame as menu events
    // (the accelerators of copy, cut, paste, the record-number column).
    std::function<bool(int id)> ViewHandlesCommand;
    dv::ShellDocument* Document() const { return document_; }

    // The single adapter from the view to the state that preconditions and enabling
    // rules test.
    dv::DataState ReadDataState() const;

    // The dispatcher, with this window as the owner of its messages.
    void RunProcessing(int number);

    // Attaches a processing number's runner to the dispatcher.
    void Attach(int number, dv::ProcessingRunner runner) override;
    // Attaches the handler of a frame command (print, properties, help, processing
    // menu, ...); a command without one is shown disabled.
    void AttachCommand(int id, std::function<void()> handler);
    // The same for a command of a family, which gets this window as its owner.
    void AttachFrameCommand(int id, std::function<void(dv::UiOwner owner)> handler) override;
    // The same with its own enabled and pressed state in place of the frame's rules.
    void AttachCommand(int id, std::function<void()> handler, std::function<std::pair<bool, bool>()> state);
    bool HasCommand(int id) const { return commands_.count(id) != 0; }
    // Enabled and checked state of any command id, as the ribbon shows it.
    std::pair<bool, bool> CommandState(int id) const { return CommandState(id, ReadDataState()); }
    std::pair<bool, bool> CommandState(int id, const dv::DataState& s) const;
    // Brings the ribbon's enabled states up to date (also done when idle).
    void RefreshCommandStates();
    // Runs a command as a click on its ribbon button or its accelerator would.
    void ExecuteCommand(int id);

    // Processing 1 and 4 run the frame's steps around their dialogs.
    void AttachInsertLineBreaks(
        std::function<std::string(dv::UiOwner owner, const std::string& input)> makeLines) override;
    void AttachTxtToCsv(dv::ProcessingRunner dialog) override;
    // The processing menu dialog (F2 and the "一覧 表示" button): `run` returns the
    // chosen processing number, or a negative number when nothing was chosen.
    void AttachProcessingMenu(std::function<int()> run);
    // Processing 39: the string-count window, created once by `create` and kept.
    void AttachStringCountWindow(std::function<wxWindow*(wxWindow* parent)> create) override;
    void ShowStringCountWindow();
    // Called when the string-count window closes (its cancel): the window is hidden,
    // not destroyed, and shown again by the next call.
    void StringCountWindowClosed() override;

    // Recent files (16 entries, commands 57616-57631).
    dv::RecentFileList& RecentFiles();
    bool OpenRecentFile(int commandId);
    void AddRecentFile(const std::string& path);
    // The entries of the recent-file list as menu items "&n name", the path as their
    // help, both shown as the title shows a name.
    void UpdateRecentFileMenu(wxMenu& menu);

    // Visual style (commands 205-219), stored as "Workspace"/"ApplicationLook".
    int ApplicationLook = 215;
    void OnApplicationLook(int id);
    // The colours of a look: the ribbon's main, highlight and text colours, the status
    // bar's background and text.
    struct LookColours {
        wxColour RibbonMain, RibbonHighlight, RibbonText, StatusBack, StatusText;
    };
    static LookColours LookScheme(int id);

    // The file commands over the attached view.
    void OnFileOpen();
    void OnFileSave();
    void OnFileSaveAs();

    // Stores the window's state: "Last"/"Zoomed", "PX", "PY", "SX", "SY".
    void OnDestroy();

    static CMainFrame* Get();

    // The first window's rectangle in a display's work area: 1200 x 800 at most, centred.
    static wxRect FirstWindowRect(int areaWidth, int areaHeight, int areaLeft, int areaTop);
    // The rectangle a run saved, fitted into a display's work area: its size kept between
    // the window's least size and the area's, moved inside the area as far as it must.
    static wxRect SavedWindowRect(const wxRect& saved, const wxRect& area);
    static constexpr int MinWindowWidth = 640, MinWindowHeight = 480;

    // Runs `step` once, after the window has been shown and painted: under a window
    // manager only then is it mapped and framed, so that a dialog `step` opens over it
    // stands above it (a dialog opened earlier is put under the window mapped after it).
    void WhenOnScreen(std::function<void()> step);
    // Shows the window where PlaceInWorkArea put it; `maximised`: maximised once it stands
    // there, so that un-maximising brings back that place and size.
    void ShowPlaced(bool maximised);

    // Gives the keyboard focus to the data view; the second form leaves it in the
    // ribbon's boxes and list and in popups.
    void FocusView();
    void FocusViewUnlessTyping();

private:
    class Recent;
    // Creates the ribbon, the status bar and the processing list: 0, or -1 on failure.
    int OnCreate();
    void OnClose(wxCloseEvent& event);
    void OnRibbonClicked(wxRibbonButtonBarEvent& event);
    void OnMenu(wxCommandEvent& event);
    void OnIdle(wxIdleEvent& event);
    void OnMove(wxMoveEvent& event);
    void OnSize(wxSizeEvent& event);
    bool TryBefore(wxEvent& event) override;
    void AttachBuiltInCommands();
    void FillDropdownMenu(int id, wxMenu& menu);
    // Full screen on or off (the caption off while it lasts).
    void ToggleFullScreen();
    void RememberNormalRect();
    void PlaceInWorkArea();
    void ApplyLook();

    CMyRibbonBar* ribbon_ = nullptr;
    MyStatusBar* status_ = nullptr;
    wxWindow* view_ = nullptr;
    dv::ShellDocument* document_ = nullptr;
    std::map<int, std::function<void()>> commands_;
    std::map<int, std::function<std::pair<bool, bool>()>> states_;
    std::unique_ptr<dv::ShellDocument> ownedDocument_;
    std::unique_ptr<Recent> recent_;
    std::unique_ptr<dv::PaintWatch> firstPaint_; // while WhenOnScreen waits
    std::unique_ptr<dv::PaintWatch> placeWatch_; // until the window is first on screen
    // The editing keys of a focused text box are the box's, in this window and its dialogs.
    std::unique_ptr<dv::TextEditKeys> textKeys_;
    wxRect placed_; // where PlaceInWorkArea put the window
    bool maximiseWhenPlaced_ = false;
    std::function<wxWindow*(wxWindow*)> createStringCount_;
    wxWindow* stringCountWindow_ = nullptr;
    wxRect normalRect_;
    bool created_ = false;
    bool routingToView_ = false;
    bool closeHeld_ = false; // a close waits for the running command's end
};
