// The toolkit-neutral user interface through which the core talks to the user.
// The GUI implements it with wxWidgets; tests use a scripted fake.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace dv {

// Opaque owner window of a message box or chooser; null means none named: the window
// the user works in (the modal dialog in front, else the main window) owns it.
using UiOwner = void*;

// Message-box flags and answers. The numeric values follow the classic
// message-box convention so that flags read as the program's messages describe them.
namespace mb {
inline constexpr unsigned Ok = 0x0;
inline constexpr unsigned OkCancel = 0x1;
inline constexpr unsigned YesNoCancel = 0x3;
inline constexpr unsigned YesNo = 0x4;
inline constexpr unsigned ButtonMask = 0xF;

inline constexpr unsigned IconError = 0x10;
inline constexpr unsigned IconQuestion = 0x20;
inline constexpr unsigned IconWarning = 0x30;
inline constexpr unsigned IconInformation = 0x40;
inline constexpr unsigned IconMask = 0xF0;

inline constexpr unsigned DefButton2 = 0x100;

inline constexpr int IdOk = 1;
inline constexpr int IdCancel = 2;
inline constexpr int IdYes = 6;
inline constexpr int IdNo = 7;
} // namespace mb

// The eleven data panes of the status bar, in their order after the information text.
enum class StatusPane {
    ElapsedTime = 0, // "処理時間"
    FileType,
    Delimiter,
    RecordCount,
    SelFirstRecord,
    SelLastRecord,
    MostFields,
    FewestFields,
    LongestRecord,
    ShortestRecord,
    Modified,
    Count
};

// A filter of a file chooser: label and patterns separated by ';' ("*.csv;*.txt").
struct FileFilter {
    std::string Label;
    std::string Patterns;
};

class Ui {
public:
    virtual ~Ui() = default;

    // Shows a modal message box; text and caption are UTF-8. Returns the button (mb::Id*).
    virtual int MessageBox(UiOwner owner, const std::string& text, const std::string& caption,
                           unsigned flags) = 0;

    // Status-bar progress control.
    virtual void SetProgressRange(int lower, int upper) = 0;
    virtual void SetProgressPos(int pos) = 0;

    // Status-bar information text (UTF-8) across the bar; empty clears it.
    virtual void SetStatusInfo(const std::string& text) = 0;
    // One data pane of the status bar (UTF-8).
    virtual void SetStatusPane(StatusPane pane, const std::string& text) = 0;
    // Caption of the main window (UTF-8).
    virtual void SetFrameTitle(const std::string& title) = 0;

    // Shows a wait cursor while a command runs.
    virtual void BeginBusy() {}
    virtual void EndBusy() {}

    // File and folder choosers; paths are native (UTF-8 on Linux). Empty result: cancelled.
    virtual std::vector<std::string> ChooseOpenFiles(UiOwner owner, const std::string& title,
                                                     const std::vector<FileFilter>& filters,
                                                     const std::string& initialDir, bool multiple) = 0;
    virtual std::string ChooseSaveFile(UiOwner owner, const std::string& title,
                                       const std::vector<FileFilter>& filters, const std::string& initialDir,
                                       const std::string& defaultName) = 0;
    virtual std::string ChooseFolder(UiOwner owner, const std::string& title,
                                     const std::string& initialDir) = 0;

    // Clipboard text (UTF-8). GetClipboardText returns false when the clipboard holds no text.
    virtual bool GetClipboardText(std::string& text) = 0;
    virtual bool SetClipboardText(const std::string& text) = 0;

    // Opens a folder or document with the desktop's default application.
    virtual bool OpenWithDesktop(const std::string& path) = 0;

    // Waits for work that runs outside the program (another process) and may take long.
    // `poll` waits at most the given milliseconds and is true once the work has ended;
    // `text` tells what the work is doing now (UTF-8). The GUI keeps its windows alive
    // meanwhile and shows a modal progress window with a button that stops the wait.
    // False when the user stopped it (the caller then ends the work).
    virtual bool WaitFor(UiOwner owner, const std::function<bool(int maxWaitMs)>& poll,
                         const std::function<std::string()>& text) {
        (void)owner;
        (void)text;
        while (!poll(200)) {
        }
        return true;
    }
};

// RAII wait cursor.
class BusyScope {
public:
    explicit BusyScope(Ui& ui) : ui_(ui) { ui_.BeginBusy(); }
    ~BusyScope() { ui_.EndBusy(); }
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;

private:
    Ui& ui_;
};

} // namespace dv
