// The record-limit check of commands whose output records can grow: a record the
// store would not load again after the commit (more than MaxRecordBytes bytes or more
// than MaxFields fields by the current delimiter) stops the run before the commit,
// so that the data stay loaded and unchanged.
#pragma once

#include <string_view>

#include "platform/Ui.h"

namespace dv {

// 0 when the store would load `record`; else 1 or 2 for too long or too many fields.
int RecordLimitExceeded(std::string_view record, char delimiter);

// True when the store would load `record`. Otherwise shows "レコード長が" or
// "フィールド数が" + 30136 (error icon), clears the status text and progress, and
// returns false; the caller then fails its run.
bool CheckRecordLimit(UiOwner owner, std::string_view record, char delimiter);

} // namespace dv
