// Vertical file split (processing 70): every record cut before one field, the front
// parts to "A.csv" and the back parts to "B.csv", line for line. The loaded data are
// not changed.
#pragma once

#include <string>

#include "platform/Ui.h"

namespace dv {

class AppState;
class WorkStore;

// Cuts before field keyField + 1 (keyField 0-based). A record with fewer fields goes
// whole to A and as an empty line to B. 1 when both files were written, 0 after a message.
int SplitVertically(WorkStore& store, UiOwner owner, AppState& app, int keyField, const std::string& folder);

} // namespace dv
