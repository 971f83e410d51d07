// Field length (processing 15): every target field becomes L bytes long, cut or
// padded with a one-byte fill character at its end or at its head. Cuts keep whole
// characters: a double-byte character that straddles the cut goes, and its freed
// byte is filled too, so the field still has L bytes.
#pragma once

#include <string>
#include <string_view>

#include "platform/Ui.h"
#include "shori/common/FieldLoop.h"

namespace dv {

class Profile;
template <class S> class SettingList;
class WorkStore;

struct FieldLenOptions {
    int NewLen = 1;         // the length in bytes, 1 .. 100
    int Houhou = 0;         // 0 cut and pad at the end, 1 at the head
    std::string YohakuMoji; // the fill character (CP932)
    int YohakuCheck = 1;    // pad with YohakuMoji, else with " "

    // Every setting: its key, member, default and range.
    static const SettingList<FieldLenOptions>& Settings();
    void Load(Profile& p);
    // The length, the side and whether to fill before the fill character's check
    // (SaveChoices), then the character (Save).
    void SaveChoices(Profile& p) const;
    void Save(Profile& p) const;
    // 0 when the fill text can be used, else the message: 30008 empty, 30032 not
    // exactly one byte, 30031 the delimiter. Only checked with YohakuCheck on.
    int CheckFill(std::string_view delimiter) const;
    char FillChar() const { return YohakuCheck && YohakuMoji.size() == 1 ? YohakuMoji[0] : ' '; }
};

// One field brought to `length` bytes; side 0 end, 1 head.
void FitLength(std::string_view field, int length, int side, char fill, std::string& out);

int FitFieldLength(WorkStore& store, UiOwner owner, RecordRange range, int length, int side, char fill);

} // namespace dv
