// The syncs to disk of the test program, watched: fsync is defined over the system's one
// (SyncWatch.cpp, linked into the test program) and notes the path of each file synced.
#pragma once

#include <cstddef>
#include <string>

namespace dv::test {

// How many syncs so far were of files in `folder` or below it.
size_t SyncsUnder(const std::string& folder);
// How many syncs so far were of `path` itself (a folder's own sync makes its names last).
size_t SyncsOf(const std::string& path);
// While it lives, every sync of `path` itself fails with `error`, as a disk that fails to
// write a folder's names makes it fail.
class FailedSyncs {
public:
    FailedSyncs(const std::string& path, int error);
    ~FailedSyncs();
    FailedSyncs(const FailedSyncs&) = delete;
    FailedSyncs& operator=(const FailedSyncs&) = delete;
};

} // namespace dv::test
