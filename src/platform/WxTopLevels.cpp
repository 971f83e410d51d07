// Two things a window manager does in moments of its own, after the program's request:
// - It tells the size of the frame it draws around a window (border and title bar) in a
//   property of the window, and clears it to nothing when the window closes. The toolkit
//   takes each such change for the frame of every window of that kind, so after a dialog
//   closes the next one is sized as if it had no frame: the manager then sets it at the
//   screen's corner, cut short. (The toolkit's reckoning of where the closed window stood
//   relies on that cleared frame, so it is left as it is.) So the frame each kind of
//   window had on the screen is remembered, and a window sized before it is first shown
//   with no frame, where its kind has one, is given that frame at its own size.
// - It places a window shown, passing it through other places first: until the window's
//   first paint its position may be one of those. A message shown over it meanwhile
//   would be centred there, so it waits for that paint.
#include "platform/WxTopLevels.h"

#include <map>
#include <set>

#include <wx/evtloop.h>
#include <wx/toplevel.h>
#include <wx/utils.h>

#include "platform/WxCommandGate.h"
#include "platform/WxKeepAnswering.h"
#include "platform/XWindows.h"

namespace dv {

namespace {

TopLevelWatch* live = nullptr;

#ifdef __WXGTK__

using Frame = wxTopLevelWindowGTK::DecorSize;

bool NoFrame(const Frame& f) {
    return f.left == 0 && f.right == 0 && f.top == 0 && f.bottom == 0;
}

// The toolkit's kinds of frame: with a title bar or its buttons, with a border, of a
// tool window. The decoration bits are the desktop toolkit's own.
int Kind(const wxTopLevelWindow& w) {
    constexpr int Border = 1 << 1, Title = 1 << 3, Menu = 1 << 4, Minimise = 1 << 5, Maximise = 1 << 6;
    return ((w.m_gdkDecor & (Title | Menu | Minimise | Maximise)) ? 1 : 0) |
           ((w.m_gdkDecor & Border) ? 2 : 0) | (w.HasFlag(wxFRAME_TOOL_WINDOW) ? 4 : 0);
}

struct Frames {
    std::map<int, Frame> Known;    // the frame each kind had on the screen
    std::set<wxWindow*> EverShown; // windows the manager has framed, until destroyed

    void Learn(const wxTopLevelWindow& w) {
        if (!NoFrame(w.m_decorSize) && !w.IsMaximized() && !w.IsFullScreen()) Known[Kind(w)] = w.m_decorSize;
    }

    void Shown(wxTopLevelWindow* top, bool shown) {
        if (shown)
            EverShown.insert(top);
        else
            Learn(*top);
    }

    // A window sized before it was ever shown, with no frame where its kind has one.
    void Sized(wxTopLevelWindow* top) {
        if (top->IsShown() || EverShown.count(top) || !NoFrame(top->m_decorSize)) return;
        // The frame of the last window of the kind that closed, else of one on the screen.
        const int kind = Kind(*top);
        for (wxWindow* w : wxTopLevelWindows)
            if (auto* other = dynamic_cast<wxTopLevelWindow*>(w);
                !Known.count(kind) && other && other->IsShown() && Kind(*other) == kind)
                Learn(*other);
        const auto it = Known.find(kind);
        if (it == Known.end()) return;
        const wxSize client = top->GetClientSize();
        top->m_decorSize = it->second;
        top->SetClientSize(client);
    }

    void Destroyed(wxWindow* w) { EverShown.erase(w); }
};

#else // the other platforms tell the toolkit each window's own frame

struct Frames {
    void Shown(wxTopLevelWindow*, bool) {}
    void Sized(wxTopLevelWindow*) {}
    void Destroyed(wxWindow*) {}
};

#endif

} // namespace

struct TopLevelWatch::Watched {
    Frames Framed;
    std::set<wxWindow*> Unpainted; // shown, not painted since
};

TopLevelWatch::TopLevelWatch() : watched_(std::make_unique<Watched>()) {
    wxEvtHandler::AddFilter(this);
    live = this;
}

TopLevelWatch::~TopLevelWatch() {
    wxEvtHandler::RemoveFilter(this);
    if (live == this) live = nullptr;
}

int TopLevelWatch::FilterEvent(wxEvent& event) {
    const wxEventType type = event.GetEventType();
    if (type == wxEVT_SHOW) {
        if (auto* top = wxDynamicCast(event.GetEventObject(), wxTopLevelWindow)) {
            const bool shown = static_cast<wxShowEvent&>(event).IsShown();
            watched_->Framed.Shown(top, shown);
            if (shown)
                watched_->Unpainted.insert(top);
            else
                watched_->Unpainted.erase(top);
        }
    } else if (type == wxEVT_SIZE || type == wxEVT_MOVE) {
        // Before the window's own handler lays it out; a window given its size as it was
        // made has its first event as it is placed (centred over its parent).
        if (auto* top = wxDynamicCast(event.GetEventObject(), wxTopLevelWindow)) watched_->Framed.Sized(top);
    } else if (type == wxEVT_PAINT) {
        if (auto* window = wxDynamicCast(event.GetEventObject(), wxWindow);
            window && !watched_->Unpainted.empty())
            watched_->Unpainted.erase(wxGetTopLevelParent(window));
    } else if (type == wxEVT_DESTROY) {
        if (auto* window = wxDynamicCast(event.GetEventObject(), wxWindow)) {
            watched_->Unpainted.erase(window);
            watched_->Framed.Destroyed(window);
        }
    }
    return Event_Skip;
}

void TopLevelWatch::WaitUntilPlaced(wxWindow* window) {
    // Only a last guard against a window manager that never answers.
    constexpr int GuardMs = 10000;
    wxWindow* top = window ? wxGetTopLevelParent(window) : nullptr;
    wxEventLoopBase* loop = wxEventLoopBase::GetActive();
    if (!live || !top || !loop) return;
    // Under a command the windows are served without a handler of input or a close run
    // (one would run inside the command); else the toolkit takes what the server told.
    const auto take = [loop] {
        if (CommandRunning())
            ServeWindows();
        else
            loop->YieldFor(wxEVT_CATEGORY_UI);
    };
    // On X the server tells when the window stands on the screen (its manager's frame
    // mapped where it was placed); elsewhere its first paint tells.
    const unsigned long xid = xwin::WindowOf(top->GetHandle());
    const auto placed = [&] {
        return !live || !top->IsShown() ||
               (xid ? xwin::Viewable(xid) : !live->watched_->Unpainted.count(top));
    };
    if (!live->watched_->Unpainted.count(top)) return; // painted: placed long since
    for (const wxLongLong start = wxGetLocalTimeMillis();
         !placed() && wxGetLocalTimeMillis() - start < GuardMs;) {
        take();
        xwin::WaitForServer(10);
    }
    // What the server told until then (where the window stands) is taken.
    xwin::Sync();
    take();
}

} // namespace dv
