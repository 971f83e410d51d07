// Every processing's option struct that loads and saves its own settings, for the tests
// that hold them all to one rule: a table with a row per struct.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/Profile.h"

#include "office/CsvToTxt.h"
#include "shori/char/BoxDel.h"
#include "shori/char/ChangeType.h"
#include "shori/char/CharCng.h"
#include "shori/char/CharOne.h"
#include "shori/char/CheckDigit.h"
#include "shori/char/FieldMoji.h"
#include "shori/char/FieldMojiDel.h"
#include "shori/char/GoNinsiki.h"
#include "shori/char/KanSuji.h"
#include "shori/char/MojiTypeDel.h"
#include "shori/common/SortKeySet.h"
#include "shori/field/Address.h"
#include "shori/field/CharCnt.h"
#include "shori/field/DateTimeForm.h"
#include "shori/field/FieldBlank.h"
#include "shori/field/FieldConne.h"
#include "shori/field/FieldDel.h"
#include "shori/field/FieldEnzan.h"
#include "shori/field/FieldFuriwake.h"
#include "shori/field/FieldLeft.h"
#include "shori/field/FieldLen.h"
#include "shori/field/FieldRep.h"
#include "shori/field/FieldTotal.h"
#include "shori/field/FieldToukei.h"
#include "shori/field/FieldUnion.h"
#include "shori/field/KeikaDays.h"
#include "shori/otherfile/CodeCng.h"
#include "shori/otherfile/PickRec.h"
#include "shori/record/AddSameMoji.h"
#include "shori/record/Counting.h"
#include "shori/record/DblCount.h"
#include "shori/record/DblDel.h"
#include "shori/record/DblFuriwake.h"
#include "shori/record/DelBlankRec.h"
#include "shori/record/FootNote.h"
#include "shori/record/Furiwake.h"
#include "shori/record/LineLength.h"
#include "shori/record/RecSep.h"
#include "shori/record/RecSepExt.h"
#include "shori/record/RecToFile.h"
#include "tools/CharFile.h"

namespace dv::settings_test {

// Structs whose settings live in a section their user names.
inline const std::string kGivenSection = "DateTime";

template <class S> void LoadInto(S& s, Profile& p, int fields) {
    if constexpr (requires { s.Load(p, fields); })
        s.Load(p, fields);
    else if constexpr (requires { s.Load(p, kGivenSection, fields); })
        s.Load(p, kGivenSection, fields);
    else if constexpr (requires { s.Load(p, kGivenSection); })
        s.Load(p, kGivenSection);
    else
        s.Load(p);
}

template <class S> void SaveFrom(const S& s, Profile& p) {
    if constexpr (requires { s.Save(p, kGivenSection); })
        s.Save(p, kGivenSection);
    else
        s.Save(p);
}

template <class S> constexpr bool kUsesFieldCount = requires(S s, Profile& p) {
    s.Load(p, 1);
}
|| requires(S s, Profile& p) {
    s.Load(p, kGivenSection, 1);
};

struct StructEntry {
    std::string Name;
    bool UsesFieldCount = false;
    std::function<void(Profile& out)> SaveDefault;
    std::function<void(Profile& in, int fields, Profile& out)> LoadAndSave;
};

template <class S> StructEntry Entry(const char* name) {
    return {name, kUsesFieldCount<S>, [](Profile& out) { SaveFrom(S{}, out); },
            [](Profile& in, int fields, Profile& out) {
                S s{};
                LoadInto(s, in, fields);
                SaveFrom(s, out);
            }};
}

// clang-format off
#define DV_OPTION_STRUCTS(X) \
    X(AddSameMojiParams) \
    X(AddressOptions) \
    X(BoxDelOptions) \
    X(ChangeTypeOptions) \
    X(CharCngOptions) \
    X(CharCntOptions) \
    X(CharFileSettings) \
    X(CharOneOptions) \
    X(CheckDigitOptions) \
    X(CodeCngParams) \
    X(CountingParams) \
    X(CsvToTxtOptions) \
    X(DateFormOptions) \
    X(DblCountParams) \
    X(DblDelParams) \
    X(DblFuriwakeParams) \
    X(DelBlankRecParams) \
    X(FieldBlankOptions) \
    X(FieldConneOptions) \
    X(FieldDelOptions) \
    X(FieldEnzanOptions) \
    X(FieldFuriwakeOptions) \
    X(FieldLeftOptions) \
    X(FieldLenOptions) \
    X(FieldMojiOptions) \
    X(FieldMojiDelOptions) \
    X(FieldRepOptions) \
    X(FieldTotalParams) \
    X(FieldToukeiOptions) \
    X(FieldUnionOptions) \
    X(FootNoteParams) \
    X(FuriwakeParams) \
    X(GoNinsikiOptions) \
    X(KanSujiOptions) \
    X(KeikaDaysOptions) \
    X(LineLengthParams) \
    X(MakeLineParams) \
    X(MojiTypeDelOptions) \
    X(PickRecParams) \
    X(RecSepExtParams) \
    X(RecSepParams) \
    X(RecToFileParams) \
    X(RecUnionParams) \
    X(SortKeySet) \
    X(TimeFormOptions)
// clang-format on

inline const std::vector<StructEntry>& EveryOptionStruct() {
#define DV_ENTRY(S) Entry<S>(#S),
    static const std::vector<StructEntry> all = {DV_OPTION_STRUCTS(DV_ENTRY)};
#undef DV_ENTRY
    return all;
}

} // namespace dv::settings_test
