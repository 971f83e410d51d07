// Message boxes by string-table number, the status-bar progress of a processing and
// the display of its elapsed time.
#pragma once

#include <string>

#include "platform/AtomicOutputFile.h"
#include "platform/Ui.h"

namespace dv {

class AppState;

// Shows prefix + the text of string `id` (no separator added) with the application
// name as caption. Returns the button, or 0 without showing anything when the table
// has no such string. The prefix is UTF-8.
int MessageBoxById(UiOwner owner, const std::string& prefix, int id, unsigned flags);

// The questions and notices about the other names (hard links) of the user's file
// `path` while it is rewritten in place (AtomicOutputFile::SetKeepIdentity), as message
// boxes that name the file: 30390 asks before only this name gets the new text, 30391
// tells which others hold a half-written text, 30392 that every name does and where the
// whole text is, 30394 which copy of the whole text could not be removed.
LinkQuestion AskAboutLinks(UiOwner owner, const std::string& path);

// Resets the status-bar progress to position 0 and returns the step: the number of
// records after which the position advances by one (count / 100, at least 1). The range
// ends where a pass over `count` records leaves the position, count / step (about 100),
// so the bar is full at the pass's end; 0..100 for no count (a bar kept in percent).
int InitProgress(int count);

// Shows the time since app.ProcessingStartTicks (the monotonic tick counter) in the elapsed-time
// pane as "HH:MM:SS.mmm" (hours of the day; whole days are not shown) and clears the
// status bar's information text.
void ShowProcessingTime(AppState& app);

} // namespace dv
