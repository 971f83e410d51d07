// Duplicate distribution (processing 50): each group of records with the same
// comparison key (the key field, optionally normalised) becomes one record: the
// group's last record with the values of the distribution field of all its records
// side by side in place of that field, padded with empty fields to the size of the
// largest group. A group is a run of neighbouring records, or, with "DoSort", all
// records of one key: the keys are then sorted in a key table (character order,
// groups in data order) and the records read again by offset.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "common/CompareKey.h"
#include "platform/Ui.h"
#include "shori/common/KeySort.h"

namespace dv {

class AppState;
class Profile;
template <class S> class SettingList;
class WorkStore;

struct DblFuriwakeParams {
    static constexpr const char* Section = "DblFuriwake";
    int KeyField = 0;  // 0-based ("SelField1")
    int DistField = 0; // 0-based ("SelField2")
    MatchOptions Opt{};
    int DoSort = 0;
    KeySort::Options Sort; // memory budget and run files of the key table

    // Every setting: its key, member, default and range.
    static const SettingList<DblFuriwakeParams>& Settings();
    // The fields clamped to the data's fields (0 … fieldCount - 1).
    void Load(Profile& profile, int fieldCount);
    // The two fields before they are compared (SaveFields), then the rest (Save).
    void SaveFields(Profile& profile) const;
    void Save(Profile& profile) const;
};

// "「重複対照フィールド」と「振り分けフィールド」を" + 30131 when the two fields are one.
bool CheckDistributionFields(UiOwner owner, const DblFuriwakeParams& params);

// The record `line` with its field `field` replaced by the values of `slots`, each
// followed by the delimiter, the last delimiter left out; a line with fewer fields is
// returned unchanged.
std::string ComposeDistributedRecord(std::string_view line, int field, const std::vector<std::string>& slots,
                                     char delimiter);

class DblFuriwakeRun {
public:
    DblFuriwakeRun(WorkStore& store, UiOwner owner, AppState& app, const DblFuriwakeParams& params);

    // Groups, checks and writes into the output the caller has begun. False (nothing
    // to commit) when there is no group of two (30147), the result would have too many
    // fields (30148) or too long a record (30136), or a file failed (its message shown).
    bool Run();

    // Records in file order, each key taken as it is read.
    void CollectKeys();
    // The key table sorted by key; false when a run could not be written.
    bool CollectSortedKeys();
    // The size of the largest group; -1 when reading failed.
    int CountLargestGroup();
    bool WriteDistributed(int largest);

private:
    // Calls visit(line, key) for every record in group order; false when reading
    // failed or visit returned false.
    template <class Visit> bool Walk(Visit visit);
    std::string KeyOf(std::string_view line) const;
    bool ReadFailed();

    WorkStore& store_;
    UiOwner owner_;
    AppState& app_;
    const DblFuriwakeParams& params_;
    char delimiter_ = ',';
    bool normalise_ = false;
    bool sorted_ = false;
    std::string readError_; // why the records reader failed, when it did
    KeySort table_;
};

bool DistributeDuplicates(WorkStore& store, UiOwner owner, const DblFuriwakeParams& params);

} // namespace dv
