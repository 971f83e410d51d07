// Opening a file or folder with the desktop's default application, with the reason when
// the desktop cannot.
#pragma once

#include <atomic>
#include <string>

#include "platform/Ui.h"

namespace dv {

// The kind (MIME type) of the workbooks the program writes (.xlsx).
inline constexpr const char* WorkbookKind =
    "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet";

// The office suite's spreadsheet as the desktop registers it. A workbook the program hands
// over as one (its kind given) opens in it wherever it is registered for the kind, whichever
// application the desktop takes as the kind's default: another spreadsheet installed later
// may take that.
inline constexpr const char* SuiteSpreadsheetApplication = "libreoffice-calc.desktop";

// Implemented beside Ui by a Ui that can tell why the desktop did not open a file.
class DesktopOpener {
public:
    virtual ~DesktopOpener() = default;
    // Starts the desktop's default application for `path` (a file or a folder) and returns
    // once it has started, never waiting for it to end: empty then, else why it was not
    // started or ended as it started (UTF-8, lines of their own in the caller's message).
    // `kind`, when given, is the file's MIME type as the program knows it (a file it
    // wrote): the application is the one registered for that kind, whatever the
    // desktop's file-type database makes of the file.
    virtual std::string OpenWithDesktopOrWhyNot(const std::string& path, const std::string& kind = {}) = 0;
};

// The reason given when the Ui cannot tell one.
inline const char* const DesktopOpenFailedReason = "既定のアプリケーションを起動できませんでした";

// Opens `path` (of `kind`, when the program knows it) with the desktop through `ui`:
// empty when the application was started, else the reason it was not.
inline std::string OpenWithDesktopOrWhyNot(Ui& ui, const std::string& path, const std::string& kind = {}) {
    if (auto* opener = dynamic_cast<DesktopOpener*>(&ui)) return opener->OpenWithDesktopOrWhyNot(path, kind);
    return ui.OpenWithDesktop(path) ? std::string() : std::string(DesktopOpenFailedReason);
}

// How long the user waits for the desktop to start an application before the open is
// told as failed (a session bus that takes the connection and never answers).
inline constexpr int DesktopAnswerLimitMs = 5000;
// How long a started application is watched for an exit at its start (an application
// that aborts as it starts, told as a failure).
inline constexpr int StartWatchMs = 1500;

// Where a launch on another thread stands, and whether the thread that waits for it
// has given it up.
struct LaunchProgress {
    enum Stage { LookingUp, Launching, Started };
    std::atomic<Stage> Now{LookingUp};
    // Set by the waiter: a process made after it ends before it runs the application.
    std::atomic<bool> GivenUp{false};
};

// The desktop's own launcher (GIO on this system), on the calling thread, which it may
// hold for as long as the desktop does not answer: the default application registered
// for the file's kind (`kind`, or else what the desktop's file-type database names; for a
// workbook's `kind` the suite's spreadsheet where it is registered) is started and
// watched for StartWatchMs, or the reason none was started (with what to install for a
// kind the program hands to the desktop), or why it ended at its start. A process still
// running after the watch is reaped when it ends, on a thread of its own.
std::string LaunchDefaultApplication(const std::string& path, LaunchProgress& progress,
                                     const std::string& kind = {});

// LaunchDefaultApplication on a thread of its own while the user waits through
// ui.WaitFor, which keeps the windows alive and may stop the wait: empty once the
// application has started, else why it was not. When the desktop has not started the
// application within DesktopAnswerLimitMs, or the user stopped the wait before it did,
// the open is given up and told as failed; the thread's late answer is dropped (the
// application it would start does not run), and while it has not come every later open
// fails at once, saying so.
std::string OpenWithDesktopWhileWaiting(Ui& ui, UiOwner owner, const std::string& path,
                                        const std::string& kind = {});

} // namespace dv
