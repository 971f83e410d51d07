// Adding characters (processing 13): each target field is padded with one character up
// to the longest byte length of its column, gets a string in front, at the back, after
// a position or at the places a pattern marks, is enclosed in a pair of strings, or gets
// a string where a half-width letter first meets a half-width digit (or the reverse).
//
// In byte units a position inside a double-byte character moves to the end of that
// character, so the added text never splits one.
#pragma once

#include <string>
#include <string_view>

#include "platform/Ui.h"
#include "shori/common/FieldLoop.h"

namespace dv {

class Profile;
template <class S> class SettingList;
class WorkStore;

// Where a refused start puts the focus.
enum class FieldMojiBox { None, Pattern, Pad, AddMoji, KakomiMae, KakomiAto, MaMoji };

struct FieldMojiOptions {
    int ByteMoji = 0; // 1 byte units, 0 character units (places 2 and 3)
    int Houhou = 0;   // 0 pad, 1 add a string, 2 enclose, 3 letter|digit, 4 digit|letter
    int UmeruPos = 0; // pad: 1 at the back, 0 in front
    std::string UmeruMoji;
    int AddPos = 0; // 0 front, 1 back, 2 after Offset units, 3 by the pattern
    std::string AddMoji;
    std::string Asterisk; // pattern of "*" and "A"
    int Offset = 1;       // 1..100
    int MojiType = 0;     // enclosing pair 0..5 (5: KakomiMae / KakomiAto)
    std::string KakomiMae;
    std::string KakomiAto;
    std::string MaMoji;
    int OnlyNum = 0;

    // Every setting: its key, member, default and range.
    static const SettingList<FieldMojiOptions>& Settings();
    void Load(Profile& p);
    // The dialog saves the two choices before its checks, the values of the checks that
    // passed (after a refusal, those before the refused box; after none, all), then the
    // rest (Save).
    enum SaveGroups { ChoicesGroup = 1, PatternGroup, PadGroup, AddGroup, EnclosureGroup };
    void SaveGroup(Profile& p, int group) const;
    void SaveChecked(Profile& p, FieldMojiBox refused) const;
    void Save(Profile& p) const;
    // The opening and closing strings of the enclosing pair.
    std::pair<std::string, std::string> Enclosure() const;
};

// The start button's checks in their order: 0 when the options can run, else the
// message number, with `box` the box concerned. `patternSelected`: "*の位置" is chosen.
int CheckFieldMojiOptions(const FieldMojiOptions& o, bool patternSelected, std::string_view delimiter,
                          FieldMojiBox& box);

// Modes 3 and 4: `insert` after the first half-width letter followed by a half-width
// digit (mode 3) or digit followed by letter (mode 4).
std::string InsertBetweenLetterAndDigit(std::string_view field, int houhou, std::string_view insert);

// One field of column j (`longest`: that column's longest byte length, mode 0). True
// when the field is written as `out`.
bool AddCharactersToField(std::string_view field, int longest, const FieldMojiOptions& o, std::string& out);

// The worker; mode 0 reads the store's FieldWidths.
int AddCharactersToFields(WorkStore& store, UiOwner owner, RecordRange range,
                          const FieldMojiOptions& options);

} // namespace dv
