// The record-length figures the user is shown (status bar, its tips, the properties).
#pragma once

#include <algorithm>

#include "document/WorkStore.h"

namespace dv {

// The longest and shortest record in bytes without the line end: measured, whatever
// width the aligned display gives the lines (LongestLine); 0 without records.
inline int LongestRecordBytes(const WorkStore& store) {
    return store.RecordCount > 0 ? std::max(0, store.MeasuredLongestLine - 2) : 0;
}
inline int ShortestRecordBytes(const WorkStore& store) {
    return store.RecordCount > 0 ? std::max(0, store.ShortestLine - 2) : 0;
}

} // namespace dv
