// Single-string replacement (processing 17): one before string replaced by one after
// string in the target fields, in the whole field or only in a byte range of it (the
// first N bytes, the last N bytes, N bytes after the first P). In skip mode a run of
// "?" in the before string stands for that many bytes that stay as they are, so the
// strings around the run are replaced together.
//
// Ranges hold whole characters: a double-byte character across a range end stays
// outside the range. In skip mode the skipped bytes must end where a character ends.
#pragma once

#include <string>
#include <string_view>

#include "platform/Ui.h"
#include "shori/common/FieldLoop.h"

namespace dv {

class Profile;
template <class S> class SettingList;
class WorkStore;

struct CharOneOptions {
    std::string Goku1; // before string (CP932)
    std::string Goku2; // after string (CP932)
    int Pos = 0;       // 0 whole field, 1 first N bytes, 2 last N bytes, 3 N bytes after P
    int PosByte = 10;  // P, 1..5,000
    int HaniByte = 10; // N, 1..5,000
    int Jump = 0;      // skip mode

    // Every setting: its key, member, default and range.
    static const SettingList<CharOneOptions>& Settings();
    void Load(Profile& p);
    // The dialog saves the range first (SaveRange), the before string once checked
    // (SaveBefore), then the after string and the skip mode (Save).
    void SaveRange(Profile& p) const;
    void SaveBefore(Profile& p) const;
    void Save(Profile& p) const;
};

// A typed number box as the start button reads it: "," removed, decimal, clamped to 1..5,000.
int ReadRangeNumber(std::string_view typed);

// The before and after strings split around their "?" runs.
struct SkipPattern {
    std::string BeforeHead, BeforeTail;
    size_t Skip = 0; // n: the run's length
    std::string AfterHead, AfterTail;
    bool AfterHasRun = false;
};

// Validates the runs of both strings (30138 .. 30142) and fills `pattern`. 1 when
// valid; 0 after the message, with *afterBox telling which box it concerns.
int SplitSkipPattern(UiOwner owner, std::string_view before, std::string_view after, SkipPattern& pattern,
                     bool* afterBox);

// One field: the replacements in its range added to `count`. True when it changed.
bool ReplaceInField(std::string_view field, const CharOneOptions& options, const SkipPattern* skip,
                    std::string& out, long long& count);

// The worker: `skip` set in skip mode. Adds the replacements to `count`.
int ReplaceSingleString(WorkStore& store, UiOwner owner, RecordRange range, const CharOneOptions& options,
                        const SkipPattern* skip, long long& count);

} // namespace dv
