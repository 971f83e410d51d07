// Field distribution (processing 48): right after one target field of every target
// record, one new field per distribution (up to ten). Each distribution has up to 30
// condition texts and a match kind; when the target field's text meets a
// distribution's conditions it is copied into that distribution's field, else the
// field stays empty. Optionally only the first matching distribution receives the
// text, and the target field is emptied when the text went somewhere.
//
// The target field's text is normalised with the comparison options and written back
// normalised; the conditions are compared as typed (upper-cased when case is ignored).
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "common/CompareKey.h"
#include "platform/Ui.h"
#include "shori/common/FieldLoop.h"

namespace dv {

class Profile;
template <class S> class SettingList;
class WorkStore;

// How a condition is compared with the key ("Handan%d").
enum class DistributionMatch { Exact = 0, Partial = 1, Prefix = 2, Suffix = 3 };

struct FieldFuriwakeOptions {
    static constexpr int MaxDistributions = 10;
    static constexpr int MaxConditions = 30; // lines of a box that count

    int KeyField = 0; // 0-based target field
    // The condition boxes as typed (CP932, lines ending in CR LF or LF): "Moji0" .. "Moji9".
    std::array<std::string, MaxDistributions> Moji;
    // Match kind of each distribution, 0 .. 3 (DistributionMatch): "Handan0" .. "Handan9".
    std::array<int, MaxDistributions> Handan;
    int And = 1;      // partial matches need every condition (else any one)
    int SetBlank = 1; // the target field is emptied when its text was distributed
    int OnlyOne = 1;  // only the first matching distribution receives the text
    MatchBoxes Opt{}; // the comparison check boxes in the dialog's order ("Opt0" .. "Opt4")

    FieldFuriwakeOptions() { Handan.fill(1); }

    // Every setting: its key, member, default and range.
    static const SettingList<FieldFuriwakeOptions>& Settings();
    // Everything, KeyField held to the data's fields (the view's current field, when
    // there is one, comes before it).
    void Load(Profile& p, int fieldCount);
    // Everything; the boxes after the first empty one are stored empty, since the run
    // does not use them.
    void Save(Profile& p) const;
    // The number of distributions: the boxes from the first up to the first empty one.
    int DistributionCount() const;
    MatchOptions Match() const;
};

// The conditions of one box: its lines up to the first empty line, at most MaxConditions.
std::vector<std::string> ConditionLines(std::string_view box);

// 1 when the key meets one condition under the match kind (0 .. 3), else 0. Matches
// begin only where a character begins: a suffix "A" does not end a key ending in "ア"
// (0x83 0x41). The condition is taken as given; a caller ignoring case has upper-cased it.
int MatchDistributionCondition(std::string_view key, std::string_view condition, int kind);

// 1 when every record was written, 0 after a reported failure (memory, a widened
// record over the record limit). A target record that does not reach the target
// field is written unchanged.
int RunFieldDistribution(WorkStore& store, UiOwner owner, RecordRange range,
                         const FieldFuriwakeOptions& options);

} // namespace dv
