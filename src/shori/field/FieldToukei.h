// Field statistics (processing 78): maximum, minimum, mean, variance and standard
// deviation of one field of the target records read as numbers, and a new field after
// it with the difference from the mean, the deviation score or a logarithm.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "platform/Ui.h"
#include "shori/common/FieldLoop.h"

namespace dv {

class Profile;
template <class S> class SettingList;
class WorkStore;

struct FieldStatistics {
    int Count = 0; // target records; 0: nothing was computed
    double Maximum = 0, Minimum = 0, Mean = 0, Variance = 0, Deviation = 0;
    int MaximumRecord = -1, MinimumRecord = -1; // 0-based; the first with the extreme value
};

struct FieldToukeiOptions {
    int SelField = 0; // 0-based
    int Shosu = 0;    // 0..7
    int NonZero = 0;
    int Job = 0; // 0 difference from the mean, 1 deviation score, 2 natural, 3 common logarithm

    // Every setting: its key, member, default and range.
    static const SettingList<FieldToukeiOptions>& Settings();
    void Load(Profile& p, int fieldCount);
    // Every value (a start), or NonZero alone (its check box as it changes).
    void Save(Profile& p) const;
    void SaveNonZero(Profile& p) const;
};

// Reads field `field` of the target records (a missing or non-numeric field counts as
// 0). False after a reported failure (memory, a failed read); `stats` then has Count 0.
bool ComputeFieldStatistics(WorkStore& store, UiOwner owner, RecordRange range, int field,
                            FieldStatistics& stats);

// The list's rows: "No", the title (UTF-8) and the value with `shosu` decimals; a
// value that is not finite shows as an empty cell. No rows when Count is 0.
std::vector<std::array<std::string, 3>> StatisticsRows(const FieldStatistics& stats, int shosu, int nonZero);

// The value inserted for x; not finite for a logarithm of 0 or less, or a deviation
// score when the standard deviation is 0.
double StatisticValue(double x, int job, const FieldStatistics& stats);

// The worker: the statistics of the field over the range are computed afresh (into
// `stats`), then every target record that has the field gets the value after it (an
// empty field for a value that is not finite). 1 when written.
int InsertStatisticField(WorkStore& store, UiOwner owner, RecordRange range, const FieldToukeiOptions& o,
                         FieldStatistics& stats);

} // namespace dv
