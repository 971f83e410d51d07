#include "platform/WxPopupMenu.h"

#include <wx/eventfilter.h>
#include <wx/menu.h>
#include <wx/weakref.h>
#include <wx/window.h>

#include <memory>

namespace dv {

namespace {

// Keeps the first command of `menu` or of one of its submenus and stops it there.
class MenuChoice : public wxEventFilter {
public:
    explicit MenuChoice(wxMenu& menu) : menu_(menu) { wxEvtHandler::AddFilter(this); }
    ~MenuChoice() override { Stop(); }
    MenuChoice(const MenuChoice&) = delete;
    MenuChoice& operator=(const MenuChoice&) = delete;

    int FilterEvent(wxEvent& event) override {
        if (chosen_ || event.GetEventType() != wxEVT_MENU) return Event_Skip;
        auto* from = dynamic_cast<wxMenu*>(event.GetEventObject());
        wxMenu* top = from;
        while (top && top->GetParent()) top = top->GetParent();
        if (top != &menu_) return Event_Skip;
        chosen_.reset(static_cast<wxCommandEvent*>(event.Clone()));
        // The window is the menu's only while the popup call runs.
        window_ = from->GetWindow();
        return Event_Processed;
    }

    // The command kept, sent as the menu sends it: to the menu it came from, then to the
    // window that opened the menu.
    void Run() {
        Stop();
        if (!chosen_) return;
        auto* from = static_cast<wxMenu*>(chosen_->GetEventObject());
        if (window_) chosen_->SetWillBeProcessedAgain();
        if (from->ProcessEvent(*chosen_) || !window_) return;
        window_->HandleWindowEvent(*chosen_);
    }

private:
    void Stop() {
        if (filtering_) wxEvtHandler::RemoveFilter(this);
        filtering_ = false;
    }
    wxMenu& menu_;
    std::unique_ptr<wxCommandEvent> chosen_;
    wxWeakRef<wxWindow> window_;
    bool filtering_ = true;
};

} // namespace

void PopupMenuThenRun(wxMenu& menu, const std::function<void()>& popup) {
    MenuChoice choice(menu);
    popup();
    choice.Run();
}

} // namespace dv
