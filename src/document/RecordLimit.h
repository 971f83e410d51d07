// The store's record limit applied to a record about to be written: a record of more
// than MaxFields fields or MaxRecordBytes bytes would not load again, so a processing
// that makes one stops with 30136 before it commits.
#pragma once

#include <string_view>

namespace dv {

// nullptr when the store would load the record, else the text that leads message
// 30136 ("フィールド数が" or "レコード長が").
const char* RecordLimitExceeded(std::string_view record, char delimiter);

} // namespace dv
