// Character deletion (processing 66): in the target fields, a range by start position
// and length from the start or the end (deleted, or kept and the rest deleted), the
// text between strings A and B (deleted or kept), everything after or before A, the
// positions marked "*" in a mask, or the zeros that pad numbers. Positions count bytes
// or characters (a lead byte 0x81-0x9F, 0xE0-0xFE takes the next byte with it); the
// string methods always cut at byte offsets of their matches.
#pragma once

#include <string>
#include <string_view>

#include "platform/Ui.h"
#include "shori/common/FieldLoop.h"

namespace dv {

class Profile;
template <class S> class SettingList;
class WorkStore;

struct MojiDelOptions {
    enum Method {
        DeleteRange,       // (1)
        KeepRange,         // (2)
        DeleteFromEnd,     // (3)
        KeepFromEnd,       // (4)
        DeleteBetween,     // (5)
        KeepBetween,       // (6)
        DeleteAfter,       // (7)
        DeleteBefore,      // (8)
        DeleteMasked,      // (9)
        StripLeadingZeros, // (10)
    };
    int ByteMoji = 0; // 1 bytes, 0 characters
    int Houhou = DeleteRange;
    int StartPos = 0; // units before the range
    int DelLen = 2;   // 0 = to the end
    std::string MojiA, MojiB;
    int OwnDel = 0; // A and B go too
    std::string Asterisk;

    // Every setting: its key, member, default and range.
    static const SettingList<MojiDelOptions>& Settings();
    void Load(Profile& p);
    // The values written before the checks (method, start, length), then the rest.
    void SaveMethod(Profile& p) const;
    void SaveStrings(Profile& p) const;
    // The mask of method (9), once the checks pass.
    void SaveMask(Profile& p) const;
};

// Which edit a refused start puts the focus on.
enum class MojiDelBox { None, Length, MojiA, Mask };
// The start's checks in their order: 0, or the message number and its edit.
int CheckMojiDelOptions(const MojiDelOptions& options, MojiDelBox& box);

// One field: the new text.
std::string DeleteCharactersInField(std::string_view field, const MojiDelOptions& options);

// The run over the target records and fields (RunCharacterDeletion).
int RunCharacterDeletion(WorkStore& store, UiOwner owner, RecordRange range, const MojiDelOptions& options);

} // namespace dv
