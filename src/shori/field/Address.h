// Address processing (processing 77): every target field of the target records is read
// as a Japanese address and gets its postal code, its prefecture code or its prefecture
// name in front (in a field of its own or joined to it), or is split into prefecture,
// municipality, oaza and the rest, by the address dictionary (AddressDict.h), which
// every run loads anew, whatever the job.
#pragma once

#include <string>
#include <string_view>

#include "platform/Ui.h"

namespace dv {

class Profile;
template <class S> class SettingList;
class WorkStore;
struct AddressTables;

struct AddressOptions {
    int Job = 0;              // 0 postal code, 1 prefecture code, 2 prefecture name, 3 split
    int PrefCodeForm = 0;     // 0 own field, 1 directly, 2 with " ", 3 with "_" in front
    int SeparatePrefName = 1; // 1: the prefecture name in a field of its own
    int AddPostNo = 0;        // split: a postal-code field first
    int UnderOoaza = 0;       // split: the oaza and the rest in one field
    int ToZenKata = 0;        // split: half-width katakana made full width

    // Every setting: its key, member, default and range.
    static const SettingList<AddressOptions>& Settings();
    // Profile section "Address"; radio indexes clamped into their groups.
    void Load(Profile& p);
    void Save(Profile& p) const;
};

// The prefecture (0-46) of an address that does not begin with a prefecture name, by the
// municipality it begins with; -1 when the dictionary knows none. 府中市 and 伊達市, which
// two prefectures each have, are told apart by what follows them.
int FindPrefectureByMunicipality(const AddressTables& tables, std::string_view text);

// The per-field operations. Each result replaces the field and may hold `delimiter`, so
// stand for several fields.
// Job 0: the postal code ("100-0005") and the field, as two fields; an empty first field
// when the address cannot be resolved to a town.
std::string AddPostalCode(const AddressTables& tables, std::string_view field, std::string_view delimiter);
// Job 2: the name of the prefecture of the field's municipality ("" when none is found)
// in front of the field, as a field of its own when separatePrefName is 1.
std::string AddPrefectureName(const AddressTables& tables, std::string_view field, int separatePrefName,
                              std::string_view delimiter);
// Job 3: [postal code,] prefecture, municipality, then the oaza and the rest, or one
// field with both (UnderOoaza); an address that cannot be resolved keeps its text in the
// last field.
std::string SplitAddress(const AddressTables& tables, std::string_view field, const AddressOptions& o,
                         std::string_view delimiter);

// The worker over the view's target range and marked fields: 1 when every record was
// written; 0 after a reported failure (the dictionary, memory, the record limit).
int ProcessAddresses(WorkStore& store, UiOwner owner, const AddressOptions& o);

} // namespace dv
