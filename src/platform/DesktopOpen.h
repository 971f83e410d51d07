// Opening a file or folder with the desktop's default application, with the reason when
// the desktop cannot.
#pragma once

#include <string>

#include "platform/Ui.h"

namespace dv {

// Implemented beside Ui by a Ui that can tell why the desktop did not open a file.
class DesktopOpener {
public:
    virtual ~DesktopOpener() = default;
    // Starts the desktop's default application for `path` (a file or a folder) and returns
    // once it has started, never waiting for it: empty then, else why it was not started
    // (UTF-8, a line of its own in the caller's message).
    virtual std::string OpenWithDesktopOrWhyNot(const std::string& path) = 0;
};

// The reason given when the Ui cannot tell one.
inline const char* const DesktopOpenFailedReason = "既定のアプリケーションを起動できませんでした";

// Opens `path` with the desktop through `ui`: empty when the application was started,
// else the reason it was not.
inline std::string OpenWithDesktopOrWhyNot(Ui& ui, const std::string& path) {
    if (auto* opener = dynamic_cast<DesktopOpener*>(&ui)) return opener->OpenWithDesktopOrWhyNot(path);
    return ui.OpenWithDesktop(path) ? std::string() : std::string(DesktopOpenFailedReason);
}

// The desktop's own launcher (GIO on this system): the default application registered for
// the file's kind is started, or the reason none was.
std::string LaunchDefaultApplication(const std::string& path);

} // namespace dv
