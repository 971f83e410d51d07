// Key totals (processing 62): the target records summarised by a key (key field 1,
// optionally with key field 2) into "Total.csv": per key the number of different
// sub-key values, the number of records, the total of a count field and the average
// count per sub-key value. The data are only read: no output, no undo level.
//
// Keys and sub-keys are kept whole, so different keys never share a line and no
// double-byte character is cut. The file is written under a temporary name and put in
// place only when every byte of it was written.
//
// The settings can be kept in a ".kts" file of 17 lines: the target range (0-based
// first and last record), the six numbers of the fields and the sub-key, decimals,
// order, and the six column titles.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "platform/Ui.h"
#include "shori/common/FieldLoop.h"
#include "shori/common/KeySort.h"

namespace dv {

class Profile;
template <class S> class SettingList;
class WorkStore;

// The dialog's settings, fields as the spins show them (1-based).
struct KeyTotalParams {
    static constexpr const char* Section = "KeyTotal";
    int KeyField1 = 1;
    int KeyField2 = 0; // 0 = not used
    int CntField = 1;
    int SubKeyField = 1;
    int SubTextType = 0; // 0 the whole field, 1 up to the first half-width blank, 2 position and length
    int KeyPos = 0;      // 0..99
    int KeyLen = 1;      // 1..99
    int ByteMoji = 0;    // position and length in bytes (1) or characters (0)
    std::array<std::string, 6> Titles; // CP932
    int Shosu = 2;                     // decimals of the average, 0..5
    int Shoujun = 1;                   // 1 ascending, 0 descending

    // Every setting: its key, member, default and range.
    static const SettingList<KeyTotalParams>& Settings();
    // Everything but "KeyField1" (read only when the view has no current field) and
    // "ByteMoji" (the unit switch keeps it), read and clamped as the dialog opens.
    void Load(Profile& profile, int fieldCount);
    // "KeyField1" .. "KeyPos", "KeyLen" at the start; each title i once it has passed its
    // check (SaveTitle); the decimals and the order after every title has.
    void SaveFields(Profile& profile) const;
    void SaveTitle(Profile& profile, size_t i) const;
    void SaveRest(Profile& profile) const;
};

// "キー項目1", "キー項目2", "サブキー項目の出現回数", "キー項目の出現回数", "件数合計", "平均件数" (UTF-8).
const std::array<std::string, 6>& DefaultKeyTotalTitles();

// One record's texts as the key totals order them.
struct KeyTotalEntry {
    std::string_view Key1, Key2, SubKey;
};

// The order of two entries: key 1, then key 2, then the sub-key (the first `texts` of
// them), each as unsigned bytes with a text that is a prefix of the other first; the
// first differing text decides, and a descending order reverses every text. -1, 0 or 1.
int CompareKeyTotalEntries(const KeyTotalEntry& a, const KeyTotalEntry& b, bool ascending, int texts = 3);

// The sub-key of a sub-key field's text by the text type.
std::string SubKeyText(std::string_view field, const KeyTotalParams& params);

// Writes the summary of the target records to `path` (an existing file is replaced).
// 1 when written; 0 after a message: the path and 30003 when it cannot be created,
// the path and 30039 when writing or closing it fails (no file is left then), 30001
// when memory runs out, the working file's path and 30003 when it cannot be read.
int RunKeyTotals(WorkStore& store, UiOwner owner, RecordRange range, const KeyTotalParams& params,
                 const std::string& path, KeySort::Options sort = {});

// ---- Settings files -------------------------------------------------------------

// What a ".kts" file holds: the target range and the settings (fields 1-based).
struct KeyTotalSettings {
    long long SelFirst = 0, SelLast = 0;
    KeyTotalParams Params;
};

// The 17 lines, each ending in CR LF.
std::string KeyTotalSettingsText(const KeyTotalSettings& settings);
// Writes the file; 30057 on success, the path and 30039 when it cannot be written
// (no file is left then). 1 when written.
int SaveKeyTotalSettingsFile(UiOwner owner, const std::string& path, const KeyTotalSettings& settings);
// Reads a file into `settings` line by line, each value clamped as the dialog takes it
// (fields to 1..fieldCount, key field 2 to 0..fieldCount, position 0..99, length
// 1..99, decimals 0..5); lines the file does not have leave their values. Returns the
// number of lines applied (0..17), or -1 after "キー項目集計用設定" + 30028 (not ".kts"),
// 30003 (not a regular file, cannot be read) or the path + "ファイルの" + 30050 (a line
// longer than a record); `settings` is then unchanged.
int LoadKeyTotalSettingsFile(UiOwner owner, const std::string& path, int fieldCount,
                             KeyTotalSettings& settings);

} // namespace dv
