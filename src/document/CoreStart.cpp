#include "document/CoreStart.h"

#include "common/AppState.h"
#include "document/WorkStore.h"

namespace dv {

InstanceLock::Result StartCore(InstanceLock& lock) {
    const InstanceLock::Result r = lock.Acquire(AppState::AppName());
    if (r == InstanceLock::Result::Held) ClearWorkFolder(lock);
    return r;
}

} // namespace dv
