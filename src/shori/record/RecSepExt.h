// Record split by length (processing 38): every record of at least N bytes is cut
// into segments of at most N bytes (never inside a double-byte character), optionally
// after "。" or ".", at the last blank before the limit, and with a short remainder
// kept on the line before it. The whole file is processed.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/Profile.h"
#include "platform/Ui.h"

namespace dv {

class Profile;
template <class S> class SettingList;

class WorkStore;

struct RecSepExtParams {
    int RecLen = 100; // N, 1..30000
    int Kuten = 1;    // break after "。"
    int Period = 1;   // break after "."
    int MinNG = 0;    // keep a remainder of at most MinLen bytes on the line before
    int WordNG = 0;   // do not break inside a word
    int MinLen = 4;   // M, 1..10

    // Every setting: its key, member, default and range.
    static const SettingList<RecSepExtParams>& Settings();
    void Load(Profile& p);
    void Save(Profile& p) const;
};

// One segment of a record: the bytes [Begin, End) of it.
struct Segment {
    size_t Begin = 0, End = 0;
};
// The segments of one record, in order (the list grows as needed, so no text is lost;
// a blank at a word move belongs to no segment). False when the record stays whole (no
// second segment).
bool SplitByLength(std::string_view record, const RecSepExtParams& params, std::vector<Segment>& segments);
// The records the segments are written as, by the remainder rule: views into `record`,
// or into `joined` where short segments were joined to the segment before them.
void SegmentsToRecords(std::string_view record, const std::vector<Segment>& segments,
                       const RecSepExtParams& params, std::string& joined,
                       std::vector<std::string_view>& records);

// 0 with 30082 when no record was split, or after a failure; the data stay.
int RecSepExtWorker(WorkStore& store, UiOwner owner, const RecSepExtParams& params);

} // namespace dv
