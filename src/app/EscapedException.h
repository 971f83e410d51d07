// An exception that escapes an event handler ends neither the program nor the data:
// the application's event loop hands it here and goes on running.
#pragma once

#include <exception>

#include "platform/Ui.h"

namespace dv {

// Drops the output a processing left open (the loaded data stay as they were), empties
// the progress bar and the status text and shows the message: the path and 30003 for a
// file that could not be opened, 30001 for anything else (memory above all).
void ReportEscapedException(std::exception_ptr error, UiOwner owner);

} // namespace dv
