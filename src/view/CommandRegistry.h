// What a command family registers with: the runners of its processing numbers and the
// few services of the main window that its commands need. The shell's main window
// implements it and hands it to each family once at start-up, so that no family knows
// the shell.
#pragma once

#include <functional>
#include <string>

#include "platform/Ui.h"

class wxWindow;

namespace dv {

// What runs for one processing number: a dialog run modally, the string-count
// window or an operation of the view. It gets the owner window of its messages.
using ProcessingRunner = std::function<void(UiOwner owner)>;

class CommandRegistry {
public:
    // Attaches (or with an empty runner detaches) what runs for processing `number`.
    virtual void Attach(int number, ProcessingRunner runner) = 0;
    // Attaches the handler of a command of the main window that is no processing (a
    // ribbon button); it gets the main window as the owner of its messages. A command
    // without one is shown disabled.
    virtual void AttachFrameCommand(int id, std::function<void(UiOwner owner)> handler) = 0;

    // Processing 1: the main window asks for the file; `makeLines` makes the new file
    // from it and returns its path ("" when none was made), which the window opens.
    virtual void
    AttachInsertLineBreaks(std::function<std::string(UiOwner owner, const std::string& input)> makeLines) = 0;
    // Processing 4: in multi-split mode `dialog` runs; outside it the main window only
    // offers to switch the mode on.
    virtual void AttachTxtToCsv(ProcessingRunner dialog) = 0;

    // Processing 39: the modeless string-count window, made once by `create` over the
    // main window and kept.
    virtual void AttachStringCountWindow(std::function<wxWindow*(wxWindow* parent)> create) = 0;
    // The string-count window was closed: it is hidden and the ribbon given back.
    virtual void StringCountWindowClosed() = 0;

protected:
    ~CommandRegistry() = default;
};

} // namespace dv
