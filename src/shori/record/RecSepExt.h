// Record split by length (processing 38): every record of at least N bytes is cut
// into pieces of at most N bytes (never inside a double-byte character), optionally
// after "。" or ".", at the last blank before the limit, and with a short remainder
// kept on the line before it. The whole file is processed.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/Profile.h"
#include "platform/Ui.h"

namespace dv {

class WorkStore;

struct RecSepExtParams {
    int RecLen = 100; // N, 1..30000
    int Kuten = 1;    // break after "。"
    int Period = 1;   // break after "."
    int MinNG = 0;    // keep a remainder of at most MinLen bytes on the line before
    int WordNG = 0;   // do not break inside a word
    int MinLen = 4;   // M, 1..10

    void Load(Profile& p);
    void Save(Profile& p) const;
};

// The pieces of one record (pieces[0..] as the walk fills them; the list grows as
// needed, so no text is lost). False when the record stays whole (no second piece).
bool SplitByLength(std::string_view record, const RecSepExtParams& params, std::vector<std::string>& pieces);
// The records the pieces are written as, by the remainder rule.
void PiecesToRecords(const std::vector<std::string>& pieces, const RecSepExtParams& params,
                     std::vector<std::string>& records);

// 0 with 30082 when no record was split, or after a failure; the data stay.
int RecSepExtWorker(WorkStore& store, UiOwner owner, const RecSepExtParams& params);

} // namespace dv
