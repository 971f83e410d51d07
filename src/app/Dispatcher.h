// The processing dispatcher: every ribbon command, the processing list, the
// processing menu and the repeat command end here. It records the number, checks
// the number's precondition and runs what is attached to the number.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>

#include "app/ProcessingTable.h"
#include "platform/Ui.h"
#include "view/CommandRegistry.h"

namespace dv {

class ProcessingDispatcher {
public:
    enum class Outcome {
        Ignored,  // -1, or a field is being edited in place
        Refused,  // the precondition failed; its message was shown
        NoRunner, // nothing is attached to the number yet
        Ran,
    };

    // Attaches (or with an empty runner detaches) what runs for `number`.
    void Attach(int number, ProcessingRunner runner);
    bool HasRunner(int number) const;
    void DetachAll() { runners_.clear(); }

    // Runs processing `number` against the state of the loaded data.
    Outcome RunProcessing(int number, const DataState& state, UiOwner owner = nullptr);

    // Enabled state of a processing command's ribbon button: its rule, and only
    // while something is attached, so that no button silently does nothing.
    bool IsCommandEnabled(const ProcessingEntry& e, const DataState& state) const;

private:
    std::map<int, ProcessingRunner> runners_;
};

// The one dispatcher of the process, to which each command attaches its runner.
ProcessingDispatcher& Dispatcher();

// Insert line breaks and open (1), step 1: the title of the file chooser.
extern const char* const InsertBreaksTitle;

// Remove line breaks and save (2): copies the working file to `outPath` without
// any CR or LF byte. Reports 30039 (with the path) when the file cannot be made.
// `progress` receives 0..100 during the copy and 0 at the end.
bool RemoveLineBreaksToFile(UiOwner owner, const std::string& workingPath, const std::string& outPath);
extern const char* const RemoveBreaksTitle;

} // namespace dv
