// The window shown while the program waits for work outside it (the office suite):
// what is being done, a moving bar and 中止. It runs a modal event loop of its own, so
// every window keeps painting and timers keep firing while the work goes on. Also the
// repaint below every modal dialog that closes.
#include <algorithm>
#include <exception>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include <wx/app.h>
#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/event.h>
#include <wx/evtloop.h>
#include <wx/gauge.h>
#include <wx/modalhook.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/timer.h>
#include <wx/toplevel.h>
#include <wx/utils.h>
#include <wx/weakref.h>

#ifdef __WXGTK__
#include <gtk/gtk.h>
#endif

#include "platform/KeepAnswering.h"
#include "platform/WxCommandGate.h"
#include "platform/WxKeepAnswering.h"
#include "platform/WxText.h"
#include "platform/WxTopLevels.h"
#include "platform/WxUi.h"
#include "platform/WxWait.h"
#include "platform/XWindows.h"

namespace dv {

namespace {

// How often the work is looked at while the window is open.
constexpr int PollEveryMs = 50;
// Work that ends within this time shows no window at all.
constexpr int QuietMs = 300;

// Its name as its role on the screen (WM_WINDOW_ROLE): a script watching the screen
// tells the wait window from a message, which has the same title.
void NameRole(wxDialog& window) {
#ifdef __WXGTK__
    gtk_window_set_role(GTK_WINDOW(window.GetHandle()), WaitWindowName);
#else
    (void)window;
#endif
}

class WaitWindow : public wxDialog {
public:
    WaitWindow(wxWindow* parent, const std::function<bool(int)>& poll,
               const std::function<std::string()>& text)
        : wxDialog(parent, wxID_ANY, wxTheApp ? wxTheApp->GetAppDisplayName() : wxString(), wxDefaultPosition,
                   wxDefaultSize, wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX, WaitWindowName),
          poll_(poll), text_(text), timer_(this) {
        auto* box = new wxBoxSizer(wxVERTICAL);
        label_ = new wxStaticText(this, wxID_ANY, CurrentText(), wxDefaultPosition, wxDefaultSize,
                                  wxST_NO_AUTORESIZE | wxST_ELLIPSIZE_MIDDLE);
        label_->SetMinSize(wxSize(FromDIP(440), -1));
        box->Add(label_, 0, wxEXPAND | wxALL, FromDIP(12));
        gauge_ = new wxGauge(this, wxID_ANY, 100, wxDefaultPosition, wxSize(FromDIP(440), FromDIP(16)),
                             wxGA_HORIZONTAL | wxGA_SMOOTH);
        box->Add(gauge_, 0, wxEXPAND | wxLEFT | wxRIGHT, FromDIP(12));
        auto* stop = new wxButton(this, wxID_CANCEL, W("中止(&C)"));
        box->Add(stop, 0, wxALIGN_CENTER | wxALL, FromDIP(12));
        SetSizerAndFit(box);
        SetEscapeId(wxID_CANCEL);
        NameRole(*this);
        stop->SetDefault();
        stop->SetFocus();
        if (parent)
            CentreOnParent();
        else
            Centre();
        Bind(wxEVT_TIMER, &WaitWindow::OnTimer, this);
        gauge_->Pulse();
        timer_.Start(PollEveryMs);
    }
    ~WaitWindow() override { timer_.Stop(); }

private:
    wxString CurrentText() const { return WxFromUtf8(text_ ? text_() : std::string()); }

    void OnTimer(wxTimerEvent&) {
        if (finished_) return;
        if (poll_(0)) {
            finished_ = true;
            timer_.Stop();
            EndModal(wxID_OK);
            return;
        }
        const wxString now = CurrentText();
        if (now != label_->GetLabel()) label_->SetLabel(now);
        gauge_->Pulse();
    }

    std::function<bool(int)> poll_;
    std::function<std::string()> text_;
    wxTimer timer_;
    wxStaticText* label_ = nullptr;
    wxGauge* gauge_ = nullptr;
    bool finished_ = false;
};

} // namespace

void HideAndRepaintBelow(wxWindow& window) {
    // Only a last guard against a window manager that never answers: the wait ends as
    // soon as the window is gone, however long the machine takes to get there.
    constexpr int GuardMs = 10000;
    const wxRect area = window.GetScreenRect();
    const unsigned long xid = xwin::WindowOf(window.GetHandle());
    std::vector<wxWeakRef<wxWindow>> below; // our windows that its leaving may uncover
    for (wxWindow* w : wxTopLevelWindows)
        if (w != &window && w->IsShown() && w->GetScreenRect().Intersects(area)) below.emplace_back(w);
    window.Hide();
    // Sent now: the work that follows may take no events for a while.
    xwin::Flush();
    if (below.empty() || !xid) return;
    // Gone: unmapped, and a window manager has taken its frame away. The server
    // uncovers what lay below as it goes, and tells the windows so; painting is taken
    // meanwhile, input is not.
    // The windows are served as KeepAnswering serves them: painted, no handler of
    // input, a close or a drop run (a close here would run inside the command after the
    // dialog).
    for (const wxLongLong start = wxGetLocalTimeMillis();
         !xwin::Withdrawn(xid) && wxGetLocalTimeMillis() - start < GuardMs;) {
        ServeWindows();
        xwin::WaitForServer(10);
    }
    // Every exposure its leaving caused is in hand after a round trip; taken, and the
    // windows below painted where it stood before the work after it starts.
    xwin::Sync();
    ServeWindows();
    for (wxWindow* w : below)
        if (w && w->IsShown()) w->Update();
}

namespace {

// Every modal dialog (message boxes, the program's dialogs, the desktop's choosers)
// leaves the screen as its ShowModal returns, the windows below painted again: the
// work an answer starts often takes no events for a while (a run on the UI thread,
// the load after an open's questions), and until they are taken the dialog's picture
// would stay on the screen, its buttons no longer answering.
class RepaintBelowClosedDialogs : public wxModalDialogHook {
protected:
    int Enter(wxDialog* dialog) override {
        // What was typed before the dialog appears is not its answer.
        if (++depth_[dialog] == 1) TakeInputBeforeQuestion();
        return wxID_NONE;
    }
    void Exit(wxDialog* dialog) override {
        // A dialog's ShowModal may call its base's: the outermost return repaints.
        const auto it = depth_.find(dialog);
        if (it == depth_.end() || --it->second > 0) return;
        depth_.erase(it);
        // Leaving by an exception, no event is taken: a handler's throw would end the program.
        if (std::uncaught_exceptions() > 0)
            dialog->Hide();
        else
            HideAndRepaintBelow(*dialog);
    }

private:
    std::map<wxDialog*, int> depth_;
};

// The hook and the watch of the top-level windows, registered while a WxUi lives.
std::unique_ptr<RepaintBelowClosedDialogs> closedDialogs;
std::unique_ptr<TopLevelWatch> topLevels;
int wxUiCount = 0;

} // namespace

PaintWatch::PaintWatch(std::function<void(wxWindow&)> onPaint) : onPaint_(std::move(onPaint)) {
    wxEvtHandler::AddFilter(this);
}

PaintWatch::~PaintWatch() {
    wxEvtHandler::RemoveFilter(this);
}

int PaintWatch::FilterEvent(wxEvent& event) {
    if (event.GetEventType() == wxEVT_PAINT)
        if (auto* w = dynamic_cast<wxWindow*>(event.GetEventObject())) onPaint_(*w);
    return Event_Skip;
}

const char* const WaitWindowName = "dvWaitWindow";

bool WxUi::WaitFor(UiOwner owner, const std::function<bool(int maxWaitMs)>& poll,
                   const std::function<std::string()>& text) {
    // A wait is a command: what is asked meanwhile is done after it (WxCommandGate.h).
    CommandScope command;
    // Short work ends before a window would be worth showing; the windows answer meanwhile.
    for (wxLongLong start = wxGetLocalTimeMillis(); wxGetLocalTimeMillis() - start < QuietMs;) {
        if (poll(KeepAnsweringEveryMs)) return true;
        KeepAnswering();
    }
    wxWindow* parent = OwnerWindow(owner);
    // The wait cursor of the command would hide that 中止 can be pressed.
    wxBusyCursorSuspender notBusy;
    WaitWindow window(parent, poll, text);
    // The input to the program's windows waits for the work's end, even under this
    // window (a Return to the main window would stop the work here).
    WorkOnThisThread working;
    // Off the screen when it returns, the windows below painted again (WxUi's hook): the
    // caller may go on working without taking events (the next file of a run).
    return window.ShowModal() == wxID_OK;
}

WxUi::WxUi() {
    if (wxUiCount++ == 0) {
        closedDialogs = std::make_unique<RepaintBelowClosedDialogs>();
        closedDialogs->Register();
        topLevels = std::make_unique<TopLevelWatch>();
    }
}

WxUi::~WxUi() {
    if (--wxUiCount == 0) {
        closedDialogs.reset();
        topLevels.reset();
    }
}

} // namespace dv
