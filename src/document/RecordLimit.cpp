#include "document/RecordLimit.h"

#include "common/SjisChar.h"
#include "document/WorkStore.h"

namespace dv {

const char* RecordLimitExceeded(std::string_view record, char delimiter) {
    if (record.size() > static_cast<size_t>(MaxRecordBytes)) return "レコード長が";
    // A record of fewer bytes than MaxFields cannot have more fields than that.
    if (record.size() < static_cast<size_t>(MaxFields)) return nullptr;
    if (CountDelimiters(record, delimiter) > MaxFields) return "フィールド数が";
    return nullptr;
}

} // namespace dv
