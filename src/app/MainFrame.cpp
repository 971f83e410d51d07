#include "app/MainFrame.h"

#include <algorithm>
#include <utility>

#include <wx/accel.h>
#include <wx/combobox.h>
#include <wx/display.h>
#include <wx/gauge.h>
#include <wx/menu.h>
#include <wx/panel.h>
#include <wx/ribbon/buttonbar.h>
#include <wx/ribbon/toolbar.h>
#include <wx/sizer.h>
#include <wx/textentry.h>
#include <wx/weakref.h>

#include "app/AppSettings.h"
#include "app/CommandIds.h"
#include "app/Dispatcher.h"
#include "app/MyRibbonBar.h"
#include "app/MyStatusBar.h"
#include "app/ProcessingCombo.h"
#include "common/AppState.h"
#include "platform/WxCommandGate.h"
#include "platform/WxKeepAnswering.h"
#include "platform/WxText.h"
#include "platform/WxTextKeys.h"
#include "platform/WxUi.h"
#include "view/ViewCommands.h"

namespace {

namespace cmd = dv::cmd;

CMainFrame* g_frame = nullptr;
// While the main window lives, long work on its thread keeps it answering (KeepAnswering).
std::unique_ptr<dv::KeepAnsweringScope> g_answering;
// And every way work starts asks one gate whether a command runs.
std::unique_ptr<dv::CommandGateScope> g_gate;

constexpr int kCopyId = 57634;
constexpr int kCutId = 57635;
constexpr int kPasteId = 57637;
constexpr int kRecentLast = dv::RecentFileFirstId + dv::RecentFileMax - 1;

struct LookStyle {
    int Id;
    const char* Caption;
};
// The styles the ribbon offers.
const LookStyle kLooks[] = {
    {206, "Office XP(&P)"},
    {207, "Windows XP(&X)"},
    {215, "Office 2007 (ブルー スタイル)(&B)"},
    {216, "Office 2007 (ブラック スタイル)(&L)"},
    {217, "Office 2007 (シルバー スタイル)(&S)"},
    {218, "Office 2007 (アクア スタイル)(&A)"},
    {219, "Windows 7(&D)"},
};

// Accelerator table of the frame; the view handles the commands marked so.
const wxAcceleratorEntry kAccelerators[] = {
    {wxACCEL_NORMAL, WXK_F9, cmd::ID_CELL_DSP},
    {wxACCEL_NORMAL, WXK_F6, 33793},
    {wxACCEL_NORMAL, WXK_F5, 33792}, // view: record-number column
    {wxACCEL_CTRL, 'Y', cmd::ID_EDIT_REDO},
    {wxACCEL_CTRL, 'Z', cmd::ID_EDIT_UNDO},
    {wxACCEL_NORMAL, WXK_F4, cmd::ID_FIELD_ALIGN},
    {wxACCEL_CTRL, 'P', cmd::ID_FILE_PRINT},
    {wxACCEL_CTRL, 'B', cmd::ID_FONT_BOLD},
    {wxACCEL_NORMAL, WXK_F7, cmd::ID_KETA_BYTE},
    {wxACCEL_NORMAL, WXK_F8, cmd::ID_KETA_FIELD},
    {wxACCEL_NORMAL, WXK_F3, cmd::ID_SEARCH_NEXT},
    {wxACCEL_SHIFT, WXK_F3, cmd::ID_SEARCH_PREV},
    {wxACCEL_CTRL, WXK_F1, cmd::ID_SHOW_MENU},
    {wxACCEL_NORMAL, WXK_F2, cmd::ID_SHOW_NAVI},
    {wxACCEL_NORMAL, WXK_F1, cmd::ID_HELP},
    {wxACCEL_NORMAL, WXK_F11, cmd::ID_VIEW_FULLSCREEN},
    {wxACCEL_CTRL, 'C', kCopyId},  // view: copy
    {wxACCEL_CTRL, 'X', kCutId},   // view: cut
    {wxACCEL_CTRL, 'V', kPasteId}, // view: paste
    {wxACCEL_NORMAL, WXK_TAB, 588},
    {wxACCEL_SHIFT, WXK_TAB, 589},
};

} // namespace

// The recent-file list over wxFileHistory; each change goes to the profile as what it is
// (a file put at the top, one removed), so that another run's entries saved meanwhile
// stay. Its entries are paths as bytes (a name copied from Windows need not be UTF-8):
// they cross into the toolkit and back through WxFromPath/PathFromWx, which give back
// every byte.
class CMainFrame::Recent : public dv::RecentFileList {
public:
    Recent() : history_(dv::RecentFileMax, dv::RecentFileFirstId) {
        auto paths = dv::ReadRecentFiles(dv::App().GetProfile());
        for (auto it = paths.rbegin(); it != paths.rend(); ++it)
            if (dv::WxCarriesPath(*it)) history_.AddFileToHistory(dv::WxFromPath(*it));
    }
    std::string Entry(int index) override {
        if (index < 0 || index >= static_cast<int>(history_.GetCount())) return {};
        return dv::PathFromWx(history_.GetHistoryFile(index));
    }
    void Add(const std::string& path) override {
        // A name the toolkit of this locale cannot carry is opened, but not listed.
        if (!dv::WxCarriesPath(path)) return;
        history_.AddFileToHistory(dv::WxFromPath(path));
        dv::AddRecentFile(dv::App().GetProfile(), path);
    }
    void Remove(int index) override {
        const std::string path = Entry(index);
        if (path.empty()) return;
        history_.RemoveFileFromHistory(index);
        dv::RemoveRecentFile(dv::App().GetProfile(), path);
    }
    int Count() const { return static_cast<int>(history_.GetCount()); }

private:
    wxFileHistory history_;
};

CMainFrame::CMainFrame()
    : wxFrame(nullptr, wxID_ANY, dv::WxFromUtf8(dv::AppState::AppName()), wxDefaultPosition, wxDefaultSize) {
    g_frame = this;
    textKeys_ = std::make_unique<dv::TextEditKeys>();
    if (!g_answering) g_answering = std::make_unique<dv::KeepAnsweringScope>();
    if (!g_gate) g_gate = std::make_unique<dv::CommandGateScope>();
    PlaceInWorkArea();
    dv::Profile& profile = dv::App().GetProfile();
    ApplicationLook = profile.GetInt("Workspace", "ApplicationLook", 215);
    recent_ = std::make_unique<Recent>();
    SetMinSize(wxSize(MinWindowWidth, MinWindowHeight));

    created_ = OnCreate() == 0;
}

int CMainFrame::OnCreate() {
    OnApplicationLook(ApplicationLook);
    // Placeholder of the grid view: the view replaces it with AttachView(view, document).
    view_ = new wxPanel(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxBORDER_SUNKEN);
    view_->SetBackgroundColour(*wxWHITE);

    ribbon_ = new CMyRibbonBar(this);
    ribbon_->LoadDefinition();
    ribbon_->FillDropdownMenu = [this](int id, wxMenu& menu) { FillDropdownMenu(id, menu); };
    if (!ribbon_->SetupRibbonBar()) return -1;

    status_ = new MyStatusBar(this);
    SetStatusBar(status_);

    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(ribbon_, 0, wxEXPAND);
    sizer->Add(view_, 1, wxEXPAND);
    SetSizer(sizer);

    SetAcceleratorTable(wxAcceleratorTable(static_cast<int>(std::size(kAccelerators)), kAccelerators));
    Bind(wxEVT_RIBBONBUTTONBAR_CLICKED, &CMainFrame::OnRibbonClicked, this);
    Bind(wxEVT_MENU, &CMainFrame::OnMenu, this);
    Bind(wxEVT_RIBBONTOOLBAR_CLICKED, [this](wxCommandEvent& e) {
        if (auto* bar = wxDynamicCast(e.GetEventObject(), wxWindow)) bar->UnsetToolTip();
        ExecuteCommand(e.GetId());
    });
    Bind(wxEVT_CLOSE_WINDOW, &CMainFrame::OnClose, this);
    Bind(wxEVT_IDLE, &CMainFrame::OnIdle, this);
    Bind(wxEVT_MOVE, &CMainFrame::OnMove, this);
    Bind(wxEVT_SIZE, &CMainFrame::OnSize, this);
    // The keys go to the view: when the window gets the focus or comes back after a
    // dialog, unless the user is typing in one of the ribbon's boxes.
    Bind(wxEVT_SET_FOCUS, [this](wxFocusEvent&) { FocusView(); });
    Bind(wxEVT_ACTIVATE, [this](wxActivateEvent& e) {
        if (e.GetActive()) CallAfter([this] { FocusViewUnlessTyping(); });
        e.Skip();
    });
    if (CProcessingCombo* combo = ribbon_->ProcessingCombo) {
        combo->OnChosen = [this](int) {
            ExecuteCommand(cmd::ID_MENU_COMBO);
            // The list does not keep the keys once its processing ran.
            FocusView();
        };
        // An entry can be chosen when its command's button could be clicked.
        combo->IsEntryEnabled = [this](int n) {
            const dv::ProcessingEntry* e = dv::FindProcessing(n);
            return e && CommandState(e->CommandId).first;
        };
    }
    AttachBuiltInCommands();
    RefreshCommandStates();
    ApplyLook();
    normalRect_ = GetRect();
    return 0;
}

void CMainFrame::PlaceInWorkArea() {
    // Where the last run left the window (its restored rectangle when it was maximised),
    // on the display that holds that rectangle's middle, fitted into the display's work
    // area; else 1200 x 800 where the screen has room, the frame and title bar included,
    // centred on the display of the mouse.
    const dv::WindowPlacement saved = dv::ReadWindowPlacement(dv::App().GetProfile());
    const wxRect last(saved.Rect.Left, saved.Rect.Top, saved.Rect.Right - saved.Rect.Left,
                      saved.Rect.Bottom - saved.Rect.Top);
    int display =
        saved.HasRect ? wxDisplay::GetFromPoint(last.GetPosition() + last.GetSize() / 2) : wxNOT_FOUND;
    if (display == wxNOT_FOUND) display = wxDisplay::GetFromPoint(wxGetMousePosition());
    const wxRect area = wxDisplay(display == wxNOT_FOUND ? 0 : display).GetClientArea();
    placed_ = saved.HasRect ? SavedWindowRect(last, area)
                            : FirstWindowRect(area.width, area.height, area.x, area.y);
    SetSize(placed_);
    // Some window managers place a new window where they choose, whatever it asked for;
    // once the window is on the screen (at its first paint it has been placed) it is
    // moved where it belongs, unless it was maximised meanwhile.
    placeWatch_ = std::make_unique<dv::PaintWatch>([this](wxWindow& w) {
        if (!placeWatch_ || wxGetTopLevelParent(&w) != this) return;
        CallAfter([this] {
            if (!placeWatch_) return;
            placeWatch_.reset();
            if (!IsMaximized() && !IsFullScreen() && GetPosition() != placed_.GetPosition())
                Move(placed_.GetPosition());
            // The window manager keeps the place it has now for the un-maximise.
            if (std::exchange(maximiseWhenPlaced_, false) && !IsMaximized()) Maximize();
        });
    });
}

void CMainFrame::ShowPlaced(bool maximised) {
    // Maximised before the window manager has placed it, the window would have no place
    // of its own to come back to.
    maximiseWhenPlaced_ = maximised && placeWatch_;
    Show();
    if (maximised && !placeWatch_) Maximize();
}

wxRect CMainFrame::FirstWindowRect(int areaWidth, int areaHeight, int areaLeft, int areaTop) {
    const int w = std::min(1200, areaWidth), h = std::min(800, areaHeight);
    return {areaLeft + (areaWidth - w) / 2, areaTop + (areaHeight - h) / 2, w, h};
}

wxRect CMainFrame::SavedWindowRect(const wxRect& saved, const wxRect& area) {
    // No smaller than the window's least size, no larger than the area; moved only as far
    // as it takes to lie whole inside it.
    const int w = std::clamp(saved.width, std::min(MinWindowWidth, area.width), area.width);
    const int h = std::clamp(saved.height, std::min(MinWindowHeight, area.height), area.height);
    return {std::clamp(saved.x, area.x, area.GetRight() + 1 - w),
            std::clamp(saved.y, area.y, area.GetBottom() + 1 - h), w, h};
}

CMainFrame::~CMainFrame() {
    if (ribbon_) ribbon_->StoreActiveCategory();
    // The frame's own steps must not outlive it.
    for (int n : {1, 2, 4, 39}) dv::Dispatcher().Attach(n, nullptr);
    if (g_frame == this) {
        g_frame = nullptr;
        g_answering.reset();
        g_gate.reset();
    }
}

CMainFrame* CMainFrame::Get() {
    return g_frame;
}

wxGauge* CMainFrame::Gauge() const {
    return status_ ? status_->ProgressHwnd() : nullptr;
}

void CMainFrame::AttachView(wxWindow* view, std::unique_ptr<dv::ShellDocument> doc) {
    AttachView(view, doc.get());
    ownedDocument_ = std::move(doc);
}

void CMainFrame::AttachView(wxWindow* view, dv::ShellDocument* doc) {
    if (view && view != view_) {
        GetSizer()->Replace(view_, view);
        view_->Destroy();
        view_ = view;
        Layout();
    }
    document_ = doc;
    if (status_) {
        status_->ReadPaneData = [this](dv::PaneData& d) {
            if (!document_ || !document_->IsLoaded()) return false;
            d = document_->GetPaneData();
            return true;
        };
        status_->ApplyJump = [this](const dv::PaneJump& j) {
            if (document_) document_->ApplyPaneJump(j);
        };
    }
    AttachBuiltInCommands();
    RefreshCommandStates();
}

dv::DataState CMainFrame::ReadDataState() const {
    // The view reports the loaded data; the shell adds what the settings record holds.
    dv::DataState s = document_ ? document_->GetDataState() : dv::DataState{};
    s.StringCountOpen = dv::App().StringCountOpen != 0;
    s.Delimiter = dv::App().FieldDelimiter;
    return s;
}

void CMainFrame::RunProcessing(int number) {
    if (!dv::MayStartNow([frame = wxWeakRef<CMainFrame>(this), number] {
            if (frame) frame->RunProcessing(number);
        }))
        return;
    dv::CommandScope command;
    dv::Dispatcher().RunProcessing(number, ReadDataState(), this);
    RefreshCommandStates();
}

void CMainFrame::Attach(int number, dv::ProcessingRunner runner) {
    dv::Dispatcher().Attach(number, std::move(runner));
}

void CMainFrame::AttachCommand(int id, std::function<void()> handler) {
    states_.erase(id);
    if (handler)
        commands_[id] = std::move(handler);
    else
        commands_.erase(id);
}

void CMainFrame::AttachFrameCommand(int id, std::function<void(dv::UiOwner owner)> handler) {
    wxWindow* owner = this;
    AttachCommand(id, handler ? std::function<void()>([owner, handler] { handler(owner); }) : nullptr);
}

void CMainFrame::AttachCommand(int id, std::function<void()> handler,
                               std::function<std::pair<bool, bool>()> state) {
    AttachCommand(id, std::move(handler));
    if (HasCommand(id) && state) states_[id] = std::move(state);
}

void CMainFrame::AttachBuiltInCommands() {
    AttachCommand(cmd::ID_MENU_COMBO, [this] {
        CProcessingCombo* combo = ribbon_->ProcessingCombo;
        if (combo && combo->GetSelection() >= 0) RunProcessing(combo->GetSelection());
    });
    AttachCommand(cmd::ID_SHOW_MENU, [this] { ribbon_->ShowPanels(!ribbon_->ArePanelsShown()); });
    AttachCommand(cmd::ID_VIEW_FULLSCREEN, [this] { ToggleFullScreen(); });
    const int documentCommands[] = {
        cmd::ID_FILE_OPEN, cmd::ID_FILE_SAVE,    cmd::ID_FILE_SAVE_AS, cmd::ID_FILE_CLOSE, cmd::ID_EDIT_UNDO,
        cmd::ID_EDIT_REDO, cmd::ID_BUNKATU_MODE, cmd::ID_CELL_DSP,     cmd::ID_KETA_BTN,   33793};
    if (!document_) {
        for (int id : documentCommands) AttachCommand(id, nullptr);
        dv::Dispatcher().Attach(2, nullptr);
        return;
    }
    dv::ShellDocument& doc = *document_;
    AttachCommand(cmd::ID_FILE_OPEN, [this] { OnFileOpen(); });
    AttachCommand(cmd::ID_FILE_SAVE, [this] { OnFileSave(); });
    AttachCommand(cmd::ID_FILE_SAVE_AS, [this] { OnFileSaveAs(); });
    AttachCommand(cmd::ID_FILE_CLOSE, [this, &doc] { doc.CloseWithPrompt(this, false); });
    AttachCommand(cmd::ID_EDIT_UNDO, [this, &doc] {
        if (!ReadDataState().Editing) doc.UndoRedo(this, true);
    });
    AttachCommand(cmd::ID_EDIT_REDO, [this, &doc] {
        if (!ReadDataState().Editing) doc.UndoRedo(this, false);
    });
    AttachCommand(cmd::ID_BUNKATU_MODE,
                  [this, &doc] { doc.SetMultiSplitMode(this, !ReadDataState().MultiSplitMode); });
    AttachCommand(cmd::ID_CELL_DSP, [this, &doc] {
        if (ReadDataState().Editing) return;
        dv::App().CellDsp = dv::App().CellDsp == 0 ? 1 : 0;
        doc.RecalcLayout();
    });
    auto ruler = [this, &doc] {
        if (ReadDataState().Editing) return;
        if (dv::ApplyDisplayCommand(dv::App(), dv::cmd::HideKeta, 0)) doc.RecalcLayout();
    };
    AttachCommand(33793, ruler);
    AttachCommand(cmd::ID_KETA_BTN, ruler);
    dv::Dispatcher().Attach(2, [&doc](dv::UiOwner owner) { dv::RemoveLineBreaksAndSave(owner, doc); });
}

void CMainFrame::AttachInsertLineBreaks(
    std::function<std::string(dv::UiOwner owner, const std::string& input)> makeLines) {
    dv::Dispatcher().Attach(1, [this, makeLines](dv::UiOwner owner) {
        if (document_) dv::InsertLineBreaksAndOpen(owner, *document_, RecentFiles(), makeLines);
    });
}

void CMainFrame::AttachTxtToCsv(dv::ProcessingRunner dialog) {
    dv::Dispatcher().Attach(4, [this, dialog](dv::UiOwner owner) {
        if (document_) dv::TxtToCsvStep(owner, *document_, dialog);
    });
}

void CMainFrame::AttachProcessingMenu(std::function<int()> run) {
    AttachCommand(cmd::ID_SHOW_NAVI, [this, run] {
        if (ReadDataState().Editing) return;
        if (int n = run(); n >= 0) RunProcessing(n);
    });
    AttachCommand(cmd::ID_NAVI_BTN, [this, run] {
        if (int n = run(); n >= 0) RunProcessing(n);
    });
}

void CMainFrame::AttachStringCountWindow(std::function<wxWindow*(wxWindow* parent)> create) {
    createStringCount_ = std::move(create);
    dv::Dispatcher().Attach(39, [this](dv::UiOwner) { ShowStringCountWindow(); });
}

void CMainFrame::ShowStringCountWindow() {
    dv::AppState& app = dv::App();
    if (!stringCountWindow_) {
        if (!createStringCount_) return;
        stringCountWindow_ = createStringCount_(this);
        // Closed before the window system had shown it, the window is still marked shown
        // when its showing arrives: the state decides, and a closed window is hidden again.
        stringCountWindow_->Bind(wxEVT_SHOW, [this](wxShowEvent& event) {
            event.Skip();
            if (event.IsShown() && dv::App().StringCountOpen == 0) stringCountWindow_->Hide();
        });
    }
    app.StringCountOpen = 1;
    ribbon_->ShowAllRibbonCategories(false);
    stringCountWindow_->Show();
    SetFocus();
    app.FieldAlign = 0;
    if (document_) document_->RecalcLayout();
}

void CMainFrame::StringCountWindowClosed() {
    // The window is hidden even when the state already says closed.
    if (stringCountWindow_) stringCountWindow_->Hide();
    if (dv::App().StringCountOpen == 0) return;
    dv::App().StringCountOpen = 0;
    ribbon_->ShowAllRibbonCategories(true);
}

std::pair<bool, bool> CMainFrame::CommandState(int id, const dv::DataState& s) const {
    if (auto it = states_.find(id); it != states_.end()) {
        // Nothing else runs while a field is edited in place.
        auto state = it->second();
        return {state.first && !s.Editing, state.second};
    }
    if (const dv::ProcessingEntry* e = dv::FindProcessingByCommand(id))
        return {dv::Dispatcher().IsCommandEnabled(*e, s), dv::IsChecked(e->Rule, s)};
    if (const dv::FrameCommand* c = dv::FindFrameCommand(id)) {
        bool checked = false;
        if (id == cmd::ID_CELL_DSP) checked = dv::App().CellDsp != 0;
        if (id == cmd::ID_KETA_BTN || id == 33793) checked = dv::App().DspKeta > 1;
        if (id == cmd::ID_BUNKATU_MODE) checked = s.MultiSplitMode;
        return {HasCommand(id) && dv::IsEnabled(c->Rule, s), checked};
    }
    // Group buttons, drop-downs and colour buttons.
    return {true, false};
}

void CMainFrame::RefreshCommandStates() {
    if (!ribbon_) return;
    // The ribbon keeps the query for the goal-phrase menus: it holds the state by value.
    ribbon_->UpdateCommandStates([this, s = ReadDataState()](int id) { return CommandState(id, s); });
}

void CMainFrame::ExecuteCommand(int id) {
    if (!dv::MayStartNow([frame = wxWeakRef<CMainFrame>(this), id] {
            if (frame) frame->ExecuteCommand(id);
        }))
        return;
    dv::CommandScope command;
    if (id >= dv::RecentFileFirstId && id <= kRecentLast) {
        OpenRecentFile(id);
    } else if (id >= 205 && id <= 219) {
        OnApplicationLook(id);
    } else if (const dv::ProcessingEntry* e = dv::FindProcessingByCommand(id)) {
        RunProcessing(e->Number);
    } else if (auto it = commands_.find(id); it != commands_.end()) {
        if (CommandState(id).first) {
            auto run = it->second;
            run();
        }
    }
    RefreshCommandStates();
}

void CMainFrame::OnRibbonClicked(wxRibbonButtonBarEvent& event) {
    // The button's tooltip must not stay over the dialog the command opens.
    if (auto* bar = wxDynamicCast(event.GetEventObject(), wxWindow)) bar->UnsetToolTip();
    ExecuteCommand(event.GetId());
    // A command's dialog has closed: the keys go back to the view.
    FocusViewUnlessTyping();
}

void CMainFrame::WhenOnScreen(std::function<void()> step) {
    // At the first paint of one of the frame's windows, the step waits for that paint to
    // be done; the watch goes then, not while the paint is being filtered.
    firstPaint_ = std::make_unique<dv::PaintWatch>([this, step = std::move(step)](wxWindow& w) mutable {
        if (!step || wxGetTopLevelParent(&w) != this) return;
        CallAfter([this, step = std::exchange(step, nullptr)] {
            firstPaint_.reset();
            step();
        });
    });
}

void CMainFrame::FocusView() {
    if (view_ && view_->IsShownOnScreen()) view_->SetFocus();
}

void CMainFrame::FocusViewUnlessTyping() {
    wxWindow* focus = wxWindow::FindFocus();
    if (focus && focus != this) {
        // A popup (the processing list's open list, a menu) or another window has the keys.
        if (wxGetTopLevelParent(focus) != this) return;
        // The ribbon's search boxes and processing list keep them too.
        if (dynamic_cast<wxTextEntry*>(focus)) return;
    }
    FocusView();
}

void CMainFrame::OnMenu(wxCommandEvent& event) {
    ExecuteCommand(event.GetId());
}

bool CMainFrame::TryBefore(wxEvent& event) {
    const wxEventType type = event.GetEventType();
    // A command that reaches the window while another runs (posted, or from a loop
    // nested in it) is held and given once the running one has ended.
    if ((type == wxEVT_MENU || type == wxEVT_RIBBONBUTTONBAR_CLICKED ||
         type == wxEVT_RIBBONTOOLBAR_CLICKED) &&
        !routingToView_ &&
        !dv::MayStartNow(
            [frame = wxWeakRef<CMainFrame>(this), held = std::shared_ptr<wxEvent>(event.Clone())] {
                if (frame) frame->ProcessWindowEvent(*held);
            }))
        return true;
    // Commands are offered to the view before the frame.
    if (!routingToView_ && view_ && document_ &&
        (type == wxEVT_MENU || type == wxEVT_RIBBONBUTTONBAR_CLICKED) && event.GetEventObject() != view_ &&
        !HasCommand(event.GetId()) && ViewHandlesCommand && ViewHandlesCommand(event.GetId())) {
        routingToView_ = true;
        const bool handled = view_->GetEventHandler()->ProcessEventLocally(event);
        routingToView_ = false;
        if (handled) return true;
    }
    return wxFrame::TryBefore(event);
}

void CMainFrame::OnIdle(wxIdleEvent& event) {
    RefreshCommandStates();
    event.Skip();
}

void CMainFrame::FillDropdownMenu(int id, wxMenu& menu) {
    if (id == CMyRibbonBar::RecentFilesButtonId) {
        UpdateRecentFileMenu(menu);
    } else if (id == CMyRibbonBar::HitLenButtonId) {
        for (int i = 0; i < 5; ++i) {
            const int item = 648 + i;
            menu.AppendCheckItem(item, dv::W(CMyRibbonBar::HitLenCaptions[i]));
            const auto [enabled, checked] = CommandState(item);
            menu.Enable(item, enabled);
            menu.Check(item, checked);
        }
    } else if (id >= cmd::ID_FONT_SMALL && id <= cmd::ID_FONT_BIG) {
        // The sizes of the button's range: 8-14, 15-23, 24-30 points.
        static const int first[] = {8, 15, 24, 31};
        const int range = id - cmd::ID_FONT_SMALL;
        for (int size = first[range]; size < first[range + 1]; ++size) {
            const int item = cmd::ID_FONT_08 + size - 8;
            menu.AppendCheckItem(item, wxString::Format("%d", size));
            const auto [enabled, checked] = CommandState(item);
            menu.Enable(item, enabled);
            menu.Check(item, checked);
        }
    } else if (id == CMyRibbonBar::LookButtonId) {
        for (const auto& look : kLooks) {
            menu.AppendRadioItem(look.Id, dv::WxFromUtf8(look.Caption));
            if (look.Id == ApplicationLook) menu.Check(look.Id, true);
        }
    }
}

void CMainFrame::ToggleFullScreen() {
    // Full screen without the caption; on leaving it the caption comes back and the
    // window is maximised and restored, which brings back its frame.
    const bool on = !IsFullScreen();
    ShowFullScreen(on);
    if (on) {
        SetWindowStyleFlag(GetWindowStyleFlag() & ~wxCAPTION);
    } else {
        SetWindowStyleFlag(GetWindowStyleFlag() | wxCAPTION);
        Maximize(true);
        Maximize(false);
    }
}

void CMainFrame::UpdateRecentFileMenu(wxMenu& menu) {
    for (int i = 0; i < static_cast<Recent&>(RecentFiles()).Count(); ++i) {
        std::string path = RecentFiles().Entry(i);
        menu.Append(ribbon_->MenuItemId(dv::RecentFileFirstId + i),
                    dv::WxFromUtf8(dv::RecentFileMenuText(i, path)), dv::WxFromUtf8(path));
    }
}

void CMainFrame::OnFileOpen() {
    if (document_) dv::FileOpen(this, *document_, RecentFiles());
}

void CMainFrame::OnFileSave() {
    if (document_) dv::FileSave(this, *document_, RecentFiles());
}

void CMainFrame::OnFileSaveAs() {
    if (document_) dv::FileSaveAs(this, *document_, RecentFiles());
}

dv::RecentFileList& CMainFrame::RecentFiles() {
    return *recent_;
}

bool CMainFrame::OpenRecentFile(int commandId) {
    if (!document_) return false;
    return dv::OpenRecentFile(this, *document_, RecentFiles(), commandId);
}

void CMainFrame::AddRecentFile(const std::string& path) {
    RecentFiles().Add(path);
}

CMainFrame::LookColours CMainFrame::LookScheme(int id) {
    // Ribbon colours (main, highlight, text), then the status bar's background and text.
    static const struct {
        int Id;
        LookColours Colours;
    } looks[] = {
        {206, {{222, 221, 214}, {250, 196, 120}, {0, 0, 0}, {236, 233, 216}, {0, 0, 0}}},
        {207, {{158, 190, 235}, {255, 190, 90}, {0, 0, 0}, {214, 223, 247}, {0, 0, 0}}},
        {215, {{194, 216, 241}, {255, 223, 114}, {0, 0, 0}, {191, 219, 255}, {21, 66, 139}}},
        {216, {{83, 83, 83}, {255, 187, 80}, {255, 255, 255}, {58, 58, 58}, {255, 255, 255}}},
        {217, {{208, 212, 221}, {255, 223, 114}, {0, 0, 0}, {221, 225, 232}, {40, 40, 40}}},
        {218, {{176, 220, 226}, {255, 214, 120}, {0, 0, 0}, {200, 235, 238}, {10, 60, 70}}},
        {219, {{233, 238, 245}, {255, 223, 114}, {0, 0, 0}, {240, 240, 240}, {0, 0, 0}}},
    };
    for (const auto& l : looks)
        if (l.Id == id) return l.Colours;
    // The other ids keep the Office 2007 look with its current (blue) colours.
    return LookScheme(215);
}

void CMainFrame::OnApplicationLook(int id) {
    wxBusyCursor wait;
    ApplicationLook = id;
    ApplyLook();
    dv::App().GetProfile().WriteInt("Workspace", "ApplicationLook", id);
}

void CMainFrame::ApplyLook() {
    // The looks the toolkit can give: the colours of the ribbon and the status bar.
    const LookColours c = LookScheme(ApplicationLook);
    if (ribbon_) {
        ribbon_->GetArtProvider()->SetColourScheme(c.RibbonMain, c.RibbonHighlight, c.RibbonText);
        ribbon_->ApplyLabelColours(c.RibbonText);
    }
    if (status_) {
        status_->SetBackgroundColour(c.StatusBack);
        status_->SetForegroundColour(c.StatusText);
    }
    Refresh();
    Update();
}

void CMainFrame::OnClose(wxCloseEvent& event) {
    // A close asked for while a command runs is acted on once, after it: its question
    // then comes on its own, and takes its answer.
    if (event.CanVeto() && (closeHeld_ || !dv::MayStartNow([frame = wxWeakRef<CMainFrame>(this)] {
                                if (!frame) return;
                                frame->closeHeld_ = false;
                                frame->Close();
                            }))) {
        closeHeld_ = true;
        event.Veto();
        return;
    }
    dv::CommandScope command;
    if (dv::App().StringCountOpen == 1 && stringCountWindow_) {
        // As the window's cancel does: hide it and bring the categories back.
        StringCountWindowClosed();
        event.Veto();
        return;
    }
    if (document_) {
        if (!document_->CloseWithPrompt(this, true) && event.CanVeto()) {
            event.Veto();
            return;
        }
        document_->CloseWorkingFile();
    }
    OnDestroy();
    Destroy();
}

void CMainFrame::RememberNormalRect() {
    if (!IsMaximized() && !IsFullScreen() && !IsIconized()) normalRect_ = GetRect();
}

void CMainFrame::OnMove(wxMoveEvent& event) {
    RememberNormalRect();
    event.Skip();
}

void CMainFrame::OnSize(wxSizeEvent& event) {
    RememberNormalRect();
    event.Skip();
}

void CMainFrame::OnDestroy() {
    const bool zoomed = IsMaximized();
    const wxRect r = zoomed ? normalRect_ : GetRect();
    dv::SaveWindowPlacement(dv::App().GetProfile(), zoomed,
                            {r.GetLeft(), r.GetTop(), r.GetRight() + 1, r.GetBottom() + 1});
}
