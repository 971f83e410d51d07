// The other file of the key-matching commands: a CSV file on disk, read line by line
// (LF ends a line, a CR before it is dropped, every other byte kept) and cut at ","
// whatever the delimiter of the loaded data. Also the settings every such command
// keeps in its profile section: the file, the key-field pairs and the comparison options.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "common/CompareKey.h"
#include "common/LineFile.h"
#include "common/ReserveHint.h"
#include "platform/TempFiles.h"
#include "view/FieldRewrite.h"

namespace dv {

class Profile;
template <class S> class SettingList;
class WorkStore;

inline constexpr int KeyPairCount = 5;
using KeyFields = std::array<int, KeyPairCount>; // 1-based field numbers, 0 = not used

// Texts kept end to end in one buffer, by index (0, 1, ...): the other file's lines,
// keys or values without one allocation each.
class TextTable {
public:
    // Adds a text; the next Extend calls lengthen it. Returns its index.
    uint32_t Add(std::string_view text) {
        starts_.push_back(bytes_.size());
        bytes_.append(text);
        return static_cast<uint32_t>(starts_.size() - 1);
    }
    void Extend(std::string_view more) { bytes_.append(more); }
    void Extend(char c) { bytes_.push_back(c); }
    std::string_view operator[](size_t i) const {
        const uint64_t end = i + 1 < starts_.size() ? starts_[i + 1] : bytes_.size();
        return std::string_view(bytes_).substr(starts_[i], end - starts_[i]);
    }
    size_t Size() const { return starts_.size(); }
    // Room for about `texts` texts of `bytes` bytes in all, made at once: a hint (see
    // ReserveHint), which a file's size may overstate by far.
    void ReserveHint(uint64_t texts, uint64_t bytes) noexcept {
        dv::ReserveHint(starts_, texts);
        dv::ReserveHint(bytes_, bytes);
    }

private:
    std::string bytes_;
    std::vector<uint64_t> starts_;
};

// The settings shared by the commands that match by key-field pairs, as their profile
// sections keep them ("Another", "NowPos0".."NowPos4", "AnotherPos0".."AnotherPos4",
// "Opt0".."Opt4").
struct OtherFileKeys {
    std::string Another;    // path of the other file; "" when none is set
    KeyFields NowPos{};     // data key fields
    KeyFields AnotherPos{}; // other-file key fields
    MatchOptions Opt{};

    // The groups of these settings and of the structs built on them: saved with the key
    // fields (group 0) or the options (after the start's checks); read with the data's
    // fields (group 0) or, once the other file is set again, with the other file's.
    static constexpr int OptionsGroup = 1;
    static constexpr int OtherFileGroup = 1;
    static constexpr int AnotherGroup = 2; // saved by the setup panel as the file is set

    // Every setting: its key, member, default and range.
    static const SettingList<OtherFileKeys>& Settings();
    // "NowPos*" clamped to 0..fieldCount; "Opt*"; "Another" as stored.
    void Load(Profile& profile, const std::string& section, int fieldCount);
    // "AnotherPos*" clamped to 0..otherFieldCount (read once the other file is set again).
    void LoadOtherPositions(Profile& profile, const std::string& section, int otherFieldCount);
    void SaveFields(Profile& profile, const std::string& section) const;
    void SaveOptions(Profile& profile, const std::string& section) const;
    // "Another", as the setup panel sets the file.
    void SaveAnother(Profile& profile, const std::string& section) const;
};

// Field `n` (1-based) of the line cut at `delimiter` (double-byte characters stepped
// over whole); empty when the line has fewer fields.
std::string_view TokenView(std::string_view line, int n, char delimiter);

// The first byte of the data's delimiter ("," when none is set).
char DataDelimiter();

// Opens the other file for a run, its lines capped at a record's length: a longer line
// could be no record of the data, so the reading ends there (CheckReadToEnd tells after
// it). False when the file cannot be opened (the reason in reader.LastError()).
bool OpenOtherFileLines(const std::string& path, OtherFileReader& reader);
// OpenOtherFileLines; on failure shows its path + "\n" + 30003 (error icon) and
// returns false.
bool OpenOtherFile(UiOwner owner, const std::string& path, OtherFileReader& reader);

// True when the store would load the written record again; else shows "レコード長が" or
// "フィールド数が" + 30136 (error icon) and returns false, and the run fails.
bool CheckRecordLimit(UiOwner owner, std::string_view record, char delimiter);

// StreamAllRecords over the working file from its start.
int StreamRecordsFromStart(
    WorkStore& store, UiOwner owner,
    const std::function<RecordAction(int record, std::string_view line, std::string& out)>& step);

} // namespace dv
