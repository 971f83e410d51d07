// One running instance of the program per work folder, and per user where the user has
// a runtime folder. The lock goes with the process (a kill included), so nothing stale
// is ever left to clear.
//
// The lock that counts is the work folder's own: a start takes it whatever its
// environment, and only a start that holds it may remove anything in the work folder
// (ClearWorkFolder takes the lock as its proof). The user's runtime folder
// ($XDG_RUNTIME_DIR) holds a second lock beside it, so that starts with different
// temporary folders are one user's starts too; where that lock cannot be taken (a lock
// file another user left, a folder that may not be written) the work folder's lock
// stands alone. Nothing is locked in the home folder, which may be read-only.
#pragma once

#include <string>

#include "platform/FileStamp.h" // FileIdentity

namespace dv {

class InstanceLock {
public:
    enum class Result {
        Held,    // this process holds the lock
        Running, // another process holds it
        Failed,  // the work folder's lock could not be made: Where and Reason tell
    };

    InstanceLock() = default;
    // Gives the lock back.
    ~InstanceLock();
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    // Takes the locks of `appName` for this user; the work folder
    // (UserWorkFolder(appName)) is made when missing.
    Result Acquire(const std::string& appName);
    // The place of a failure: the work folder.
    const std::string& Where() const { return where_; }
    // The system's reason of Result::Failed.
    const std::string& Reason() const { return reason_; }
    // True while this object holds the lock of `folder`, and `folder` is still the very
    // folder that was locked (not one put in its place since).
    bool Guards(const std::string& folder) const;
    // True while a lock of this process guards `folder`: what a run removes from the
    // work folder without knowing whose its files are waits for this proof.
    static bool HeldFor(const std::string& folder);
    // The identity of the folder a lock of this process holds, while HeldFor(folder);
    // unknown otherwise.
    static FileIdentity HeldIdentity(const std::string& folder);
    // The work folder a lock of this process (or of the process it was forked from) holds;
    // empty when it holds none.
    static std::string HeldFolder();
    // A descriptor of its own on the folder that lock holds (the very folder locked,
    // whatever holds its name now), for HeldFolder's process alike; -1 when none is held.
    // The caller closes it.
    static int HeldFolderHandle();

private:
    Result Fail();
    Result Hold();
    void Release();
    int folderFd_ = -1;
    int runtimeFd_ = -1;
    std::string where_, reason_;
};

} // namespace dv
