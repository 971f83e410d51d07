// The five sort-key slots of the duplicate-record and sort dialogs: a field, a
// direction and a data type each. The slots are read and written under the dialog's
// profile section ("KeyField", "ToUp", "DataType" + slot index), checked for holes
// and for a field used twice before a run, saved to and loaded from ".skey" files,
// and changed by the commands of the sample list's header menu.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Ui.h"

namespace dv {

class AppState;
class Profile;
template <class S> class SettingList;

// Data types of a sort key (the codes of the profile, the ".skey" file and the menu).
enum SortDataType {
    SortAsNumber = 0,
    SortAsText = 1,
    SortAsTextIgnoreCase = 2,
    SortAsDate = 3,
    SortAsTime = 4,
};

struct SortKeySlot {
    int Field = -1;    // 0-based field, -1 = none
    int Ascending = 1; // non-zero = ascending
    int DataType = SortAsText;
};

// One key in force, as the engines use it.
struct SortKeySpec {
    int Field = 0;
    bool Descending = false;
    int DataType = SortAsText;
};

// Commands of the header menu.
namespace sortmenu {
inline constexpr int None = 834;
inline constexpr int Key1 = 835; // .. 839 for keys 1 to 5
inline constexpr int Ascending = 840;
inline constexpr int Descending = 841;
inline constexpr int Type0 = 842; // .. 846 for data types 0 to 4
} // namespace sortmenu

class SortKeySet {
public:
    static constexpr int SlotCount = 5;
    std::array<SortKeySlot, SlotCount> Slots{};

    // Every setting: its key, member, default and range.
    static const SettingList<SortKeySet>& Settings();
    // Every slot none, ascending, text.
    void Reset();
    // Reads the slots up to the first "KeyField" value that is 0 (or less) or larger
    // than fieldCount; the slots from there on are none. The type is clamped to 0..4.
    void Load(Profile& profile, const std::string& section, int fieldCount);
    // Writes all five slots ("KeyField" = field + 1, 0 for none).
    void Save(Profile& profile, const std::string& section) const;

    // The checks before a run or a save: a hole ("第n" + 30362) or a field used by two
    // keys ("第nソートキー" + 30361) fails with its message. On success the settings
    // record's SortKeyCount, SortKeyAscending (inverted with invertDirections) and
    // SortKeyDataType are set and the slots written to the profile.
    bool Store(UiOwner owner, AppState& app, const std::string& section, bool invertDirections) const;

    // The keys in force (the slots up to the first none), directions as the slots hold them.
    std::vector<SortKeySpec> Keys() const;
    // 1-based key number of a field, 0 when it is no key.
    int KeyNumberOf(int field) const;
    // Header image of a field: 0 for no key, 2k-1 for key k ascending, 2k descending.
    int ImageOf(int field) const;

    // What a header-menu command did.
    struct MenuResult {
        bool Redraw = false;         // header images changed
        bool SelectKeyOrder = false; // the duplicate dialog switches to the sort-key order
    };
    MenuResult ApplyMenuCommand(int command, int column);
    // "クリア(&K)": every slot none; directions and types stay.
    void Clear();

    // The ".skey" file: 15 lines, field (0-based, -1 none), direction, type per slot.
    // False when the file cannot be written (the system's reason in *error when given).
    bool WriteFile(const std::string& path, std::string* error = nullptr) const;
    // Reads a ".skey" file line by line with atol: the field clamped to
    // -1 .. fieldCount - 1, the direction as read, the type clamped to 0..4; slots
    // and values the file has no lines for keep theirs. False when it cannot be opened
    // or read (the system's reason, when there is one, in *reason).
    bool ReadFile(const std::string& path, int fieldCount, std::string* reason = nullptr);
};

// The sort value of a field text for a key of type 1 to 4: the text itself, or the
// converted date ("%04d%02d%02d") or time ("%02d:%02d:%02d"); a text that is no date
// or time stays as it is.
std::string SortTextOf(AppState& app, std::string_view text, int dataType);

class SortKeyEncoder;
// Appends the sort values of the keys for one record line (fields cut at `delimiter`;
// a missing field is the empty text, number 0): numbers as the data's number reader
// reads them (DecimalValue: never NaN), texts as bytes (type 2 with "A"-"Z" folded),
// dates and times converted first.
void AppendSortValues(AppState& app, SortKeyEncoder& encoder, std::string_view line, char delimiter,
                      const std::vector<SortKeySpec>& keys);

} // namespace dv
