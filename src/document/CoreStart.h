// A start of the core, with the window or without (a benchmark, a tool).
#pragma once

#include "platform/InstanceLock.h"

namespace dv {

// Takes the work folder's lock for `lock` and, when this start holds it, removes what
// earlier runs left there (ClearWorkFolder: the checked copies of workbooks among it). A
// start that does not hold the lock removes nothing.
InstanceLock::Result StartCore(InstanceLock& lock);

} // namespace dv
