#include "common/Message.h"
#include "common/ProgressScope.h"

#include <cstdio>

#include "common/AppState.h"
#include "common/StringTable.h"

namespace dv {

int MessageBoxById(UiOwner owner, const std::string& prefix, int id, unsigned flags) {
    const char* text = LoadStringById(id);
    if (!text) return 0;
    return App().GetUi().MessageBox(owner, prefix + text, AppState::AppName(), flags);
}

LinkQuestion AskAboutLinks(UiOwner owner, const std::string& path) {
    return [owner, path](LinkEvent event, const LinkNames& names) {
        if (event == LinkEvent::CannotWriteIntoTheFile)
            return MessageBoxById(owner, path + "\n", 30390, mb::YesNo | mb::IconQuestion | mb::DefButton2) ==
                   mb::IdYes;
        // The names the event tells of follow the table's text.
        const auto text = [](int id) {
            const char* t = LoadStringById(id);
            return std::string(t ? t : "");
        };
        std::string message = path + "\n";
        if (event == LinkEvent::OtherNamesHalfWritten) {
            message += text(30391);
        } else if (event == LinkEvent::NamesCut) {
            message += text(30392);
        } else {
            message += text(30394) + "\n" + names.WholeText;
        }
        for (const std::string& name : names.Cut) message += "\n" + name;
        if (event == LinkEvent::NamesCut) message += "\n" + text(30393) + "\n" + names.WholeText;
        App().GetUi().MessageBox(owner, message, AppState::AppName(), mb::Ok | mb::IconWarning);
        return true;
    };
}

int InitProgress(int count) {
    Ui& ui = App().GetUi();
    const int step = count >= 100 ? count / 100 : 1;
    ui.SetProgressRange(0, count > 0 ? count / step : 100);
    ui.SetProgressPos(0);
    return step;
}

ProgressScope::ProgressScope(const std::string& text) : outer_(innermost_) {
    innermost_ = this;
    InitProgress(0);
    if (!text.empty()) {
        App().GetUi().SetStatusInfo(text);
        App().StatusInfoText = text;
    }
}

ProgressScope::ProgressScope(int upper) : ProgressScope() {
    App().GetUi().SetProgressRange(0, upper);
}

ProgressScope::~ProgressScope() {
    // Scopes end in the reverse order of their start; one that ends out of order
    // takes itself out of the chain wherever it stands.
    for (ProgressScope** p = &innermost_; *p; p = &(*p)->outer_)
        if (*p == this) {
            *p = outer_;
            break;
        }
    if (!HasApp()) return;
    try {
        AppState& app = App();
        Ui& ui = app.GetUi();
        ui.SetProgressRange(0, 100);
        ui.SetProgressPos(0);
        ui.SetStatusInfo(leave_);
        app.StatusInfoText = leave_;
    } catch (...) {
        // Ending while an exception unwinds: the bar is only a display.
    }
}

void ProgressScope::LeaveText(const std::string& text) {
    for (ProgressScope* s = innermost_; s; s = s->outer_) s->leave_ = text;
    App().GetUi().SetStatusInfo(text);
    App().StatusInfoText = text;
}

namespace {

// "HH:MM:SS.mmm": hours of the day, so whole days are not shown.
std::string FormatProcessingTime(int64_t seconds, int milliseconds) {
    if (seconds < 0) seconds = 0;
    const int s = static_cast<int>(seconds % 60);
    const int m = static_cast<int>(seconds / 60 % 60);
    const int h = static_cast<int>(seconds / 3600 % 24);
    char text[32];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d.%03d", h, m, s, milliseconds);
    return text;
}

} // namespace

void ShowProcessingTime(AppState& app) {
    // Seconds and milliseconds from one monotonic interval: taking the seconds from the
    // wall clock would count a second boundary crossed by a short processing as a second.
    const TimerReading now = app.ReadClock();
    const uint32_t elapsed = now.Ticks - app.ProcessingStartTicks; // modulo 2^32: wraps cleanly
    const int64_t seconds = elapsed / 1000u;
    const int ms = static_cast<int>(elapsed % 1000u);
    Ui& ui = app.GetUi();
    ui.SetStatusPane(StatusPane::ElapsedTime, FormatProcessingTime(seconds, ms));
    ui.SetStatusInfo("");
    app.StatusInfoText.clear();
}

} // namespace dv
