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

} // namespace dv::test
