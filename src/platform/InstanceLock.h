// One running instance of the program per user. The lock goes with the process (a
// kill included), so nothing stale is ever left to clear. It is taken where it can
// always be made: in the user's runtime folder ($XDG_RUNTIME_DIR), else on the work
// folder itself, never in the home folder (which may be read-only).
#pragma once

#include <string>

namespace dv {

class InstanceLock {
public:
    enum class Result {
        Held,    // this process holds the lock
        Running, // another process holds it
        Failed,  // it could not be made: Where and Reason tell
    };

    InstanceLock() = default;
    // Gives the lock back.
    ~InstanceLock();
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    // Takes the lock of `appName` for this user. The work folder
    // (UserWorkFolder(appName)) is made when it is the lock's place.
    Result Acquire(const std::string& appName);
    // The lock's file, or the work folder when it is the lock.
    const std::string& Where() const { return where_; }
    // The lock is the work folder itself (emptying the folder keeps it).
    bool OnWorkFolder() const { return onWorkFolder_; }
    // The system's reason of Result::Failed.
    const std::string& Reason() const { return reason_; }

private:
    Result Fail();
    int fd_ = -1;
    bool onWorkFolder_ = false;
    std::string where_, reason_;
};

} // namespace dv
