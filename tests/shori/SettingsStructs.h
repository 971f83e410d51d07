// The option structs of the processings that were there before a struct got a file of its
// own: their headers, the steps of those saved in steps, and their lists for the files
// that register them (tests/shori/settings/OptionStructs*.cpp). A struct added later is
// registered in a file of its own, with its steps there, so that this header and the
// files that include it stay as they are.
#pragma once

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "platform/Profile.h"

#include "shori/SettingChecks.h"

#include "common/UnitChoice.h"
#include "office/commands/AddRead.h"
#include "office/commands/BatchOpen.h"
#include "office/commands/CsvPreview.h"
#include "office/commands/CsvToTxt.h"
#include "office/commands/CsvToXls.h"
#include "office/commands/DocToTxt.h"
#include "office/commands/TxtToCsv.h"
#include "office/commands/XlsToCsv.h"
#include "shori/char/BoxDel.h"
#include "shori/char/ChangeType.h"
#include "shori/char/CharCng.h"
#include "shori/char/CharOne.h"
#include "shori/char/CheckDigit.h"
#include "shori/char/FieldMoji.h"
#include "shori/char/FieldMojiDel.h"
#include "shori/char/GoNinsiki.h"
#include "shori/char/KanSuji.h"
#include "shori/char/MojiCnt.h"
#include "shori/char/MojiDel.h"
#include "shori/char/MojiType.h"
#include "shori/char/MojiTypeDel.h"
#include "shori/char/ZengoRep.h"
#include "shori/common/SortKeySet.h"
#include "shori/field/Address.h"
#include "shori/field/Bunkatu.h"
#include "shori/field/CharCnt.h"
#include "shori/field/DateTimeBat.h"
#include "shori/field/DateTimeForm.h"
#include "shori/field/FieldBlank.h"
#include "shori/field/FieldConne.h"
#include "shori/field/FieldDel.h"
#include "shori/field/FieldEnzan.h"
#include "shori/field/FieldFuriwake.h"
#include "shori/field/FieldLeft.h"
#include "shori/field/FieldLen.h"
#include "shori/field/FieldMove.h"
#include "shori/field/FieldRep.h"
#include "shori/field/FieldTotal.h"
#include "shori/field/FieldToukei.h"
#include "shori/field/FieldUnion.h"
#include "shori/field/KeikaDays.h"
#include "shori/field/KeyTotal.h"
#include "shori/field/MakeRand.h"
#include "shori/otherfile/CodeCng.h"
#include "shori/otherfile/LineDelExt.h"
#include "shori/otherfile/LineUpdExt.h"
#include "shori/otherfile/Matching.h"
#include "shori/otherfile/OtherFile.h"
#include "shori/otherfile/PickRec.h"
#include "shori/otherfile/RecJoin.h"
#include "shori/otherfile/TailAdd.h"
#include "shori/record/AddSameMoji.h"
#include "shori/record/Counting.h"
#include "shori/record/DblCount.h"
#include "shori/record/DblDel.h"
#include "shori/record/DblFuriwake.h"
#include "shori/record/DelBlankRec.h"
#include "shori/record/FileSepaTate.h"
#include "shori/record/FilterDel.h"
#include "shori/record/FootNote.h"
#include "shori/record/Furiwake.h"
#include "shori/record/LineDel.h"
#include "shori/record/LineDelGrep.h"
#include "shori/record/LineDelMlt.h"
#include "shori/record/LineLength.h"
#include "shori/record/RecSep.h"
#include "shori/record/RecSepExt.h"
#include "shori/record/RecToFile.h"
#include "tools/CharFile.h"
#include "tools/ColumnReorder.h"
#include "tools/FileHash.h"
#include "tools/FileJoin.h"
#include "tools/FileList.h"
#include "tools/FileRename.h"
#include "tools/FileSplit.h"
#include "tools/SearchFile.h"
#include "tools/TextCompare.h"

namespace dv::settings_test {

// ---- Structs read or written in steps ----------------------------------------------

template <> struct Steps<DateTimeBatOptions> {
    // SettingsGoldenTest loads a struct that uses the field count with 0, 3 and 12 fields and puts
    // the count in the probe's name, as in all7/f12. With its 11 probes that makes 68 records: 11
    // x 3 x 2, one by steps and one together, and 2 for the default instance. Turning the flag off
    // renames the probes, so the old records would no longer be found.
    static constexpr bool UsesFieldCount = true;
    static void Load(DateTimeBatOptions& s, Profile& p, int fields) { s.Load(p, fields); }
    static std::vector<SaveStep<DateTimeBatOptions>> Saves() {
        // The step's name goes into the record in brackets, here [choices], before what the step
        // writes. A new name therefore changes the by-steps record even when the writes stay the
        // same.
        return {Step("choices", &DateTimeBatOptions::SaveChoices)};
    }
    // The two forms hold values of their own and write them through their own Save, both into the
    // section handed in. They are not in the list that Saves returns, so they add no step name.
    static void Others(const DateTimeBatOptions& s, Profile& p) {
        s.DateForm.Save(p, DateTimeSection);
        s.TimeForm.Save(p, DateTimeSection);
    }
};

// Both forms take their loading and their steps from RangeAndForm, so a change there reaches both
// of them.
template <> struct Steps<DateFormOptions> : RangeAndForm<DateFormOptions> {};
template <> struct Steps<TimeFormOptions> : RangeAndForm<TimeFormOptions> {};

template <> struct Steps<BunkatuOptions> {
    // Without the field count the golden test loads the struct with 3 fields only and the probe
    // names have no /f part: 11 x 2 + 2, so 24 records.
    static constexpr bool UsesFieldCount = false;
    // The count is taken and ignored, so that Load is called the same way for structs with and
    // without a field count.
    static void Load(BunkatuOptions& s, Profile& p, int) { s.Load(p); }
    static std::vector<SaveStep<BunkatuOptions>> Saves() {
        // The order of this list is the order in the record: [choices] ... || [text] ....
        // Exchanging the two changes that text but not the together record, whose lines lie sorted
        // in one set.
        return {Step("choices", &BunkatuOptions::SaveChoices), Step("text", &BunkatuOptions::SaveText)};
    }
    static void Others(const BunkatuOptions& s, Profile& p) { p.WriteInt("Bunkatu", "ByteMoji", s.ByteMoji); }
};

// Nothing is declared here: loading and steps come from BeforeChecks, and only the member named as
// its second argument differs. A change to BeforeChecks reaches every struct in this header that
// derives from it.
template <>
struct Steps<AddSameMojiParams> : BeforeChecks<AddSameMojiParams, &AddSameMojiParams::SaveFields> {};
template <> struct Steps<DblCountParams> : BeforeChecks<DblCountParams, &DblCountParams::SaveChoices> {};
template <> struct Steps<FootNoteParams> : BeforeChecks<FootNoteParams, &FootNoteParams::SaveChoices> {};
template <> struct Steps<CharFileSettings> : BeforeChecks<CharFileSettings, &CharFileSettings::SaveMode> {};
// BeforeChecks takes a single member, while this struct is saved in four steps, so it lists them
// itself.
template <> struct Steps<PickRecParams> {
    static constexpr bool UsesFieldCount = false;
    static void Load(PickRecParams& s, Profile& p, int) { s.Load(p); }
    static std::vector<SaveStep<PickRecParams>> Saves() {
        // A space in a step's name, as in "last path", does no harm: a record line is cut at its
        // first two spaces only, after the struct and the probe, and the rest is the text. A line
        // break in a name would split the record.
        return {Step("sampling", &PickRecParams::SaveSampling), Step("and", &PickRecParams::SaveAnd),
                Step("rest", &PickRecParams::Save), Step("last path", &PickRecParams::SaveLastPath)};
    }
};

// Eight steps in all: fields, title0 to title5, and rest.
template <> struct Steps<KeyTotalParams> {
    static constexpr bool UsesFieldCount = true;
    static void Load(KeyTotalParams& s, Profile& p, int fields) { s.Load(p, fields); }
    static std::vector<SaveStep<KeyTotalParams>> Saves() {
        std::vector<SaveStep<KeyTotalParams>> steps = {Step("fields", &KeyTotalParams::SaveFields)};
        // SaveTitle needs an index besides the profile, so it is wrapped in a lambda instead of
        // being given to Step as a plain member. The index is captured by value because the steps
        // run after the loop has ended; a reference would point to a variable that is gone.
        for (size_t i = 0; i < 6; ++i)
            steps.push_back({"title" + std::to_string(i),
                             [i](const KeyTotalParams& s, Profile& p) { s.SaveTitle(p, i); }});
        // Added after the loop so that the record has it behind [title5]; put into the first list
        // it would come before the titles.
        steps.push_back(Step("rest", &KeyTotalParams::SaveRest));
        return steps;
    }
};

// For this and the next four structs only the member differs: SaveOpening for FieldConneOptions,
// SaveChoice for FieldUnionOptions, SaveChoices for the other three. As it is a template argument,
// a member that is renamed stops the build and cannot drop out of the check unnoticed.
template <>
struct Steps<FieldBlankOptions> : BeforeChecks<FieldBlankOptions, &FieldBlankOptions::SaveChoices> {};
template <>
struct Steps<FieldConneOptions> : BeforeChecks<FieldConneOptions, &FieldConneOptions::SaveOpening> {};
template <>
struct Steps<FieldLeftOptions> : BeforeChecks<FieldLeftOptions, &FieldLeftOptions::SaveChoices> {};
template <> struct Steps<FieldLenOptions> : BeforeChecks<FieldLenOptions, &FieldLenOptions::SaveChoices> {};
template <>
struct Steps<FieldUnionOptions> : BeforeChecks<FieldUnionOptions, &FieldUnionOptions::SaveChoice> {};
template <> struct Steps<FieldRepOptions> {
    static constexpr bool UsesFieldCount = false;
    static void Load(FieldRepOptions& s, Profile& p, int) { s.Load(p); }
    static std::vector<SaveStep<FieldRepOptions>> Saves() {
        return {Step("condition", &FieldRepOptions::SaveCondition),
                Step("text", &FieldRepOptions::SaveConditionText), Step("rest", &FieldRepOptions::Save)};
    }
};
// The formula's text is saved once it is confirmed, after the rest.
template <> struct Steps<FieldEnzanOptions> {
    static constexpr bool UsesFieldCount = true;
    // The count can be 0, since the golden test also loads the struct with no fields, so Load
    // cannot count on a first field being there.
    static void Load(FieldEnzanOptions& s, Profile& p, int fields) { s.Load(p, fields); }
    static std::vector<SaveStep<FieldEnzanOptions>> Saves() {
        return {Step("start", &FieldEnzanOptions::Save), Step("confirmed", &FieldEnzanOptions::SaveLast)};
    }
};
template <> struct Steps<FieldMoveOptions> {
    static constexpr bool UsesFieldCount = true;
    static void Load(FieldMoveOptions& s, Profile& p, int fields) { s.Load(p, fields); }
    static std::vector<SaveStep<FieldMoveOptions>> Saves() {
        // A step that writes nothing still leaves its bracketed name in the record. Taking a step
        // out of this list is therefore not the same as a step without writes, and changes the
        // record.
        return {Step("fields", &FieldMoveOptions::SaveFields), Step("text", &FieldMoveOptions::SaveText),
                Step("bounds", &FieldMoveOptions::SaveBounds), Step("rest", &FieldMoveOptions::Save)};
    }
};
// The trimming check box saves its value as it changes; a start saves every value.
template <> struct Steps<FieldToukeiOptions> {
    static constexpr bool UsesFieldCount = true;
    static void Load(FieldToukeiOptions& s, Profile& p, int fields) { s.Load(p, fields); }
    static std::vector<SaveStep<FieldToukeiOptions>> Saves() {
        // In the by-steps record each step gets a log of its own, so a key that both steps write
        // shows under both names. In the together record equal lines fall into one, because the
        // log is a set.
        return {Step("trim toggle", &FieldToukeiOptions::SaveNonZero),
                Step("start", &FieldToukeiOptions::Save)};
    }
};

// RandKindCount + 4 steps: general, one for each kind, order, number0 and number1.
template <> struct Steps<MakeRandOptions> {
    static constexpr bool UsesFieldCount = true;
    static void Load(MakeRandOptions& s, Profile& p, int fields) { s.Load(p, fields); }
    static std::vector<SaveStep<MakeRandOptions>> Saves() {
        std::vector<SaveStep<MakeRandOptions>> steps = {Step("general", &MakeRandOptions::SaveGeneral)};
        // The loop follows RandKindCount, so a further kind gets its step without a change here.
        // Its name is new in the record all the same, which then has to be written anew.
        for (int kind = 0; kind < RandKindCount; ++kind)
            steps.push_back({"kind" + std::to_string(kind),
                             [kind](const MakeRandOptions& s, Profile& p) { s.SaveKind(p, kind); }});
        steps.push_back(Step("order", &MakeRandOptions::SaveOrder));
        // Two range texts, 0 and 1, each a step of its own; a failing record thus names the one
        // whose write changed.
        for (int k = 0; k < 2; ++k)
            steps.push_back({"number" + std::to_string(k),
                             [k](const MakeRandOptions& s, Profile& p) { s.SaveRangeText(p, k); }});
        return steps;
    }
    // A form's Save takes the section as an argument, so the forms' values go to MakeRand here,
    // while DateTimeBatOptions sends those of its forms to DateTimeSection.
    static void Others(const MakeRandOptions& s, Profile& p) {
        s.DateForm.Save(p, "MakeRand");
        s.TimeForm.Save(p, "MakeRand");
    }
};

template <> struct Steps<FilterDelParams> {
    static constexpr bool UsesFieldCount = false;
    static void Load(FilterDelParams& s, Profile& p, int) { s.Load(p); }
    // The list holds no struct: a step is a name and a function that gets the struct and the
    // profile when it is run. That is why Saves can be static and build its list anew at each
    // call.
    static std::vector<SaveStep<FilterDelParams>> Saves() {
        return {Step("filters", &FilterDelParams::SaveFilters),
                Step("choices", &FilterDelParams::SaveChoices)};
    }
};

template <> struct Steps<LineDelGrepParams> {
    static constexpr bool UsesFieldCount = true;
    static void Load(LineDelGrepParams& s, Profile& p, int fields) { s.Load(p, fields); }
    // Each step gets the struct as const and writes what it finds there. A step cannot prepare a
    // value for the one after it, so none may depend on an earlier one having run.
    static std::vector<SaveStep<LineDelGrepParams>> Saves() {
        return {Step("fields", &LineDelGrepParams::SaveFields), Step("and", &LineDelGrepParams::SaveAnd),
                Step("all", &LineDelGrepParams::SaveAll)};
    }
};

template <> struct Steps<LineDelMltParams> {
    static constexpr bool UsesFieldCount = false;
    static void Load(LineDelMltParams& s, Profile& p, int) { s.Load(p); }
    static std::vector<SaveStep<LineDelMltParams>> Saves() {
        // A write moved from one of these steps to the other changes the by-steps record but
        // leaves the together one equal. A write that is lost from both changes the two records,
        // which tells the cases apart.
        return {Step("conditions", &LineDelMltParams::SaveConditions),
                Step("run", &LineDelMltParams::SaveRun)};
    }
};

template <> struct Steps<LineDelParams> {
    static constexpr bool UsesFieldCount = false;
    static void Load(LineDelParams& s, Profile& p, int) { s.Load(p); }
    static std::vector<SaveStep<LineDelParams>> Saves() {
        // If two of these steps wrote the same key with different values, the together record
        // would hold both lines: the log drops only equal lines and does not let the later write
        // replace the earlier one.
        return {Step("condition", &LineDelParams::SaveCondition), Step("dates", &LineDelParams::SaveDates),
                Step("times", &LineDelParams::SaveTimes), Step("options", &LineDelParams::SaveOptions)};
    }
};

// The key fields of another file: its path is saved by the setup panel as it is set; the
// other file's fields are read once it is set (here with as many fields as the data).

template <> struct Steps<OtherFileKeys> {
    static constexpr bool UsesFieldCount = true;
    static void Load(OtherFileKeys& s, Profile& p, int fields) {
        // The struct gets its section from the caller, so the load and the saves below have to
        // name the same one; otherwise the keys read and the keys written would belong to
        // different sections.
        s.Load(p, kGivenSection, fields);
        // Without this call the positions it reads would be saved as Load left them, and the
        // probes' values for them would not reach the record.
        s.LoadOtherPositions(p, kGivenSection, fields);
    }
    static std::vector<SaveStep<OtherFileKeys>> Saves() {
        // Lambdas instead of Step, because each of the three members wants the section as well as
        // the profile.
        return {{"fields", [](const OtherFileKeys& s, Profile& p) { s.SaveFields(p, kGivenSection); }},
                {"options", [](const OtherFileKeys& s, Profile& p) { s.SaveOptions(p, kGivenSection); }},
                {"another", [](const OtherFileKeys& s, Profile& p) { s.SaveAnother(p, kGivenSection); }}};
    }
};

template <> struct Steps<TailAddParams> {
    static constexpr bool UsesFieldCount = true;
    static void Load(TailAddParams& s, Profile& p, int fields) {
        s.Load(p, fields);
        s.LoadOtherFields(p, fields);
    }
    static std::vector<SaveStep<TailAddParams>> Saves() {
        // SaveAnother is the one step here that needs a section from its caller, so a lambda hands
        // it the struct's own; the other two are plain members.
        return {Step("fields", &TailAddParams::SaveFields),
                Step("options", &TailAddParams::SaveOptions),
                {"another",
                 [](const TailAddParams& s, Profile& p) { s.SaveAnother(p, TailAddParams::Section); }}};
    }
};

// Both structs share the steps of OtherFileSteps, where TailAddParams above lists its own.
template <> struct Steps<LineDelExtParams> : OtherFileSteps<LineDelExtParams> {};
template <> struct Steps<LineUpdExtParams> : OtherFileSteps<LineUpdExtParams> {};

template <> struct Steps<RecJoinParams> {
    static constexpr bool UsesFieldCount = false;
    // The paths of the last run, through the functions the dialog calls: all, and the
    // first three (the others keep what they held).
    static void Load(RecJoinParams& s, Profile& p, int) {
        s.Load(p);
        const std::vector<std::string> paths = RecJoinParams::LoadPaths(p);
        // The smaller of the two sizes keeps the copy inside both lists. If LoadPaths gives two
        // paths, entries 0 and 1 are replaced and the others stay as Load left them; if it gives
        // more than Paths holds, the surplus is dropped.
        std::copy_n(paths.begin(), std::min(paths.size(), s.Paths.size()), s.Paths.begin());
    }
    static std::vector<SaveStep<RecJoinParams>> Saves() {
        return {Step("options", &RecJoinParams::SaveOptions),
                {"paths",
                 [](const RecJoinParams& s, Profile& p) {
                     // SavePaths is called on the class and gets a list of its own, copied from
                     // the struct's paths, so how many are saved is settled by the range given
                     // here.
                     RecJoinParams::SavePaths(p, {s.Paths.begin(), s.Paths.end()});
                 }},
                {"3 paths", [](const RecJoinParams& s, Profile& p) {
                     // The range ends at begin() + 3, so Paths must hold at least three entries.
                     // Lines equal to those of the "paths" step merge in the together record, and
                     // only the by-steps record shows what a shorter list writes.
                     RecJoinParams::SavePaths(p, {s.Paths.begin(), s.Paths.begin() + 3});
                 }}};
    }
};

template <> struct Steps<MatchingParams> {
    static constexpr bool UsesFieldCount = false;
    static void Load(MatchingParams& s, Profile& p, int) { s.Load(p); }
    static std::vector<SaveStep<MatchingParams>> Saves() {
        // The names "folder" and "folderpath" keep the two saves apart in the record, so a changed
        // key can be traced to the one that writes it.
        return {Step("options", &MatchingParams::SaveOptions), Step("folder", &MatchingParams::SaveFolder),
                Step("folderpath", &MatchingParams::SaveFolderPath),
                Step("kekkaext", &MatchingParams::SaveKekkaExt)};
    }
};

template <> struct Steps<DblDelParams> : BeforeChecks<DblDelParams, &DblDelParams::SaveChoices> {};
template <>
struct Steps<FileSepaTateParams> : BeforeChecks<FileSepaTateParams, &FileSepaTateParams::SaveChoices> {};

// The comparison's choices are saved by a comparison, the digests' case as it switches.
template <> struct Steps<TextCompareSettings> {
    static constexpr bool UsesFieldCount = false;
    static void Load(TextCompareSettings& s, Profile& p, int) { s.Load(p); }
    static std::vector<SaveStep<TextCompareSettings>> Saves() {
        return {Step("compare", &TextCompareSettings::Save), Step("case", &TextCompareSettings::SaveCase)};
    }
};

// Each pair of column numbers is saved as its exchange or move passes, the choice to keep
// the originals by a run.
template <> struct Steps<ColumnReorderSettings> {
    static constexpr bool UsesFieldCount = false;
    static void Load(ColumnReorderSettings& s, Profile& p, int) { s.Load(p); }
    static std::vector<SaveStep<ColumnReorderSettings>> Saves() {
        return {Step("exchange", &ColumnReorderSettings::SaveExchange),
                Step("move", &ColumnReorderSettings::SaveMove), Step("run", &ColumnReorderSettings::Save)};
    }
};

// Each rule of the batch rename saves its values as they pass its checks, the scope
// boxes as they change.
template <> struct Steps<FileRenameSettings> {
    using S = FileRenameSettings;
    static constexpr bool UsesFieldCount = false;
    static void Load(S& s, Profile& p, int) { s.Load(p); }
    static std::vector<SaveStep<S>> Saves() {
        std::vector<SaveStep<S>> steps;
        // The step's name is built from the group's number in the enum, not from its name. An
        // enumerator put in before these shifts the numbers and with them the step names, so the
        // by-steps record changes though no write does.
        for (const S::Group g : {S::SelOnlyBox, S::ExtTooBox, S::SerialBefore, S::SerialAfter,
                                 S::SerialDigits, S::Add, S::Replace, S::DeletePlace, S::Delete})
            steps.push_back(
                {"group" + std::to_string(g), [g](const S& s, Profile& p) { s.SaveGroup(p, g); }});
        return steps;
    }
};

// A start of the search saves its list of files, then its choices as they pass its
// checks; the list is read back by its button.
template <> struct Steps<SearchFileKept> {
    using S = SearchFileKept;
    static constexpr bool UsesFieldCount = false;
    static void Load(S& s, Profile& p, int) {
        s.Load(p);
        // The list has a load of its own; without it the FileList group would save the list as
        // Load left it.
        s.LoadFiles(p);
    }
    static std::vector<SaveStep<S>> Saves() {
        std::vector<SaveStep<S>> steps;
        // The steps run in the order of this list, whatever the numbers of the groups are, so a
        // group can be moved here without touching the enum.
        for (const S::Group g : {S::FileList, S::Choices, S::ExcludeA, S::ExcludeB, S::Marking})
            steps.push_back(
                {"group" + std::to_string(g), [g](const S& s, Profile& p) { s.SaveGroup(p, g); }});
        return steps;
    }
};

// The trimming choice is saved by a start, the positions by their button.
template <> struct Steps<TxtToCsvSettings> {
    static constexpr bool UsesFieldCount = false;
    static void Load(TxtToCsvSettings& s, Profile& p, int) {
        s.Load(p);
        // The positions are read and saved by a pair of calls of their own, so both belong here:
        // without this one the "positions" step would write what Load left.
        s.LoadPositions(p);
    }
    static std::vector<SaveStep<TxtToCsvSettings>> Saves() {
        return {Step("start", &TxtToCsvSettings::Save), Step("positions", &TxtToCsvSettings::SavePositions)};
    }
};
template <>
struct Steps<DblFuriwakeParams> : BeforeChecks<DblFuriwakeParams, &DblFuriwakeParams::SaveFields> {};
template <> struct Steps<LineLengthParams> : BeforeChecks<LineLengthParams, &LineLengthParams::SaveMethod> {};

// The item counts' "sort as numbers" box is saved as it is ticked, and again by a start.
template <> struct Steps<CountingParams> {
    static constexpr bool UsesFieldCount = true;
    static void Load(CountingParams& s, Profile& p, int fields) { s.Load(p, fields); }
    static std::vector<SaveStep<CountingParams>> Saves() {
        // The box is written by both steps on purpose. Taking it out of one of them changes that
        // step's text, while the together record, which keeps equal lines once, would not show it.
        return {Step("as number", &CountingParams::SaveAsNumber), Step("rest", &CountingParams::Save)};
    }
};

template <> struct Steps<FuriwakeParams> {
    static constexpr bool UsesFieldCount = true;
    static void Load(FuriwakeParams& s, Profile& p, int fields) { s.Load(p, fields); }
    static std::vector<SaveStep<FuriwakeParams>> Saves() {
        return {Step("field", &FuriwakeParams::SaveField), Step("path", &FuriwakeParams::SavePath),
                Step("rest", &FuriwakeParams::Save)};
    }
};

template <> struct Steps<RecToFileParams> {
    static constexpr bool UsesFieldCount = false;
    static void Load(RecToFileParams& s, Profile& p, int) { s.Load(p); }
    static std::vector<SaveStep<RecToFileParams>> Saves() {
        using S = RecToFileParams;
        // Makes the function for one group. The inner lambda copies g, since the parameter is gone
        // once this call has returned and the step runs later.
        auto group = [](int g) { return [g](const S& s, Profile& p) { s.SaveGroup(p, g); }; };
        // The second join is the group numbered one above JoinGroup, as "join2" shows. A group
        // inserted directly behind JoinGroup would take that number, and "join2" would then save
        // the wrong one.
        return {{"place", group(S::PlaceGroup)}, {"front", group(S::FrontGroup)},
                {"back", group(S::BackGroup)},   {"back text", group(S::BackTextGroup)},
                {"join1", group(S::JoinGroup)},  {"join2", group(S::JoinGroup + 1)},
                Step("rest", &S::Save)};
    }
};

// The file splits save their choices before they ask about the number of files.
template <> struct Steps<SepaMltSettings> : BeforeChecks<SepaMltSettings, &SepaMltSettings::SaveChoices> {};
template <> struct Steps<SepaExtSettings> : BeforeChecks<SepaExtSettings, &SepaExtSettings::SaveChoices> {};

template <> struct Steps<MojiTypeOptions> {
    static constexpr bool UsesFieldCount = false;
    static void Load(MojiTypeOptions& s, Profile& p, int) { s.Load(p); }
    static std::vector<SaveStep<MojiTypeOptions>> Saves() {
        return {Step("types", &MojiTypeOptions::SaveTypes), Step("options", &MojiTypeOptions::SaveOptions),
                Step("maximum", &MojiTypeOptions::SaveMaxChar)};
    }
};

template <> struct Steps<MojiDelOptions> {
    static constexpr bool UsesFieldCount = false;
    static void Load(MojiDelOptions& s, Profile& p, int) { s.Load(p); }
    static std::vector<SaveStep<MojiDelOptions>> Saves() {
        return {Step("method", &MojiDelOptions::SaveMethod), Step("strings", &MojiDelOptions::SaveStrings),
                Step("mask", &MojiDelOptions::SaveMask)};
    }
    // The same key name as for BunkatuOptions, but under the section MojiDel, so the two values do
    // not overwrite each other.
    static void Others(const MojiDelOptions& s, Profile& p) { p.WriteInt("MojiDel", "ByteMoji", s.ByteMoji); }
};

template <> struct Steps<ZengoRepOptions> {
    static constexpr bool UsesFieldCount = false;
    static void Load(ZengoRepOptions& s, Profile& p, int) { s.Load(p); }
    static std::vector<SaveStep<ZengoRepOptions>> Saves() {
        std::vector<SaveStep<ZengoRepOptions>> steps = {
            Step("term", &ZengoRepOptions::SaveTerm), Step("replacement", &ZengoRepOptions::SaveReplacement)};
        // Both steps of a side are added before the next side's, which gives the order term,
        // replacement, kind0, side0, kind1, side1. Two separate loops would put kind1 before side0
        // and change the record.
        for (size_t side = 0; side < 2; ++side) {
            steps.push_back({"kind" + std::to_string(side),
                             [side](const ZengoRepOptions& s, Profile& p) { s.SaveSideKind(p, side); }});
            steps.push_back({"side" + std::to_string(side),
                             [side](const ZengoRepOptions& s, Profile& p) { s.SaveSide(p, side); }});
        }
        return steps;
    }
};

template <> struct Steps<AddReadOptions> {
    static constexpr bool UsesFieldCount = false;
    static void Load(AddReadOptions& s, Profile& p, int) { s.Load(p); }
    static std::vector<SaveStep<AddReadOptions>> Saves() {
        return {Step("all", &AddReadOptions::Save), Step("firstrec", &AddReadOptions::SaveFirstRec)};
    }
};

// Only the steps are declared here; the loading and the field count flag come from SavedByGroups.
template <> struct Steps<XlsToCsvSettings> : SavedByGroups<XlsToCsvSettings> {
    static std::vector<SaveStep<XlsToCsvSettings>> Saves() {
        using S = XlsToCsvSettings;
        // S is spelled out for GroupStep because neither the name nor the group tells it which
        // struct the step belongs to.
        std::vector<SaveStep<S>> steps = {GroupStep<S>("place", S::PlaceGroup),
                                          GroupStep<S>("job", S::JobGroup)};
        // Called at this point so that the steps it appends come after "job" and before "rest".
        AddRangeSteps(steps);
        steps.push_back(Step("rest", &S::Save));
        return steps;
    }
};

template <> struct Steps<CsvToXlsSettings> : SavedByGroups<CsvToXlsSettings> {
    static std::vector<SaveStep<CsvToXlsSettings>> Saves() {
        using S = CsvToXlsSettings;
        // No AddRangeSteps here, unlike XlsToCsvSettings and BatchOptions: the group and the
        // struct's Save are the two steps.
        return {GroupStep<S>("place", S::PlaceGroup), Step("rest", &S::Save)};
    }
};

template <> struct Steps<DocToTxtSettings> : SavedByGroups<DocToTxtSettings> {
    static std::vector<SaveStep<DocToTxtSettings>> Saves() {
        using S = DocToTxtSettings;
        // The struct's Save goes by the name "folder" here, where the neighbouring structs call it
        // "rest". The name is part of the record, so making it the same as theirs means writing
        // the record anew.
        return {GroupStep<S>("make", S::MakeGroup), GroupStep<S>("place", S::PlaceGroup),
                Step("folder", &S::Save)};
    }
};

template <> struct Steps<BatchOptions> : SavedByGroups<BatchOptions> {
    static std::vector<SaveStep<BatchOptions>> Saves() {
        using S = BatchOptions;
        // The three groups come first and Save last, with the range steps between them, as for
        // XlsToCsvSettings.
        std::vector<SaveStep<S>> steps = {GroupStep<S>("set", S::SetGroup),
                                          GroupStep<S>("folder", S::FolderGroup),
                                          GroupStep<S>("order", S::OrderGroup)};
        AddRangeSteps(steps);
        steps.push_back(Step("rest", &S::Save));
        return steps;
    }
};

// The character dialogs: each step is what the dialog saves as its start (or survey)
// reaches it.
template <> struct Steps<CsvToTxtOptions> : BeforeChecks<CsvToTxtOptions, &CsvToTxtOptions::SaveChoices> {};

template <> struct Steps<BoxDelOptions> : SavedByGroups<BoxDelOptions> {
    static std::vector<SaveStep<BoxDelOptions>> Saves() {
        using S = BoxDelOptions;
        return {GroupStep<S>("brackets", S::BracketsGroup), GroupStep<S>("replacement", S::ReplacementGroup),
                GroupStep<S>("opening", S::OpeningGroup), GroupStep<S>("closing", S::ClosingGroup),
                Step("rest", &S::Save)};
    }
};

template <> struct Steps<CharOneOptions> {
    static constexpr bool UsesFieldCount = false;
    static void Load(CharOneOptions& s, Profile& p, int) { s.Load(p); }
    static std::vector<SaveStep<CharOneOptions>> Saves() {
        return {Step("range", &CharOneOptions::SaveRange), Step("before", &CharOneOptions::SaveBefore),
                Step("rest", &CharOneOptions::Save)};
    }
};

template <> struct Steps<FieldMojiOptions> : SavedByGroups<FieldMojiOptions> {
    static std::vector<SaveStep<FieldMojiOptions>> Saves() {
        using S = FieldMojiOptions;
        // The groups are listed by hand. A group added to the struct is not picked up by itself,
        // as a further kind is for MakeRandOptions; it needs a line here to show under its own
        // name.
        return {GroupStep<S>("choices", S::ChoicesGroup),
                GroupStep<S>("pattern", S::PatternGroup),
                GroupStep<S>("pad", S::PadGroup),
                GroupStep<S>("add", S::AddGroup),
                GroupStep<S>("enclosure", S::EnclosureGroup),
                Step("rest", &S::Save)};
    }
};

template <> struct Steps<GoNinsikiOptions> {
    static constexpr bool UsesFieldCount = false;
    static void Load(GoNinsikiOptions& s, Profile& p, int) { s.Load(p); }
    static std::vector<SaveStep<GoNinsikiOptions>> Saves() {
        // The struct's Save is the step "survey", so the record has it under that name and not as
        // "rest".
        return {Step("type", &GoNinsikiOptions::SaveType), Step("survey", &GoNinsikiOptions::Save)};
    }
};

// clang-format off
#define DV_OPTION_STRUCTS_1(X) \
    X(AddReadOptions) \
    X(AddSameMojiParams) \
    X(AddressOptions) \
    X(BatchOptions) \
    X(BoxDelOptions) \
    X(BunkatuOptions) \
    X(ChangeTypeOptions) \
    X(CharCngOptions) \
    X(CharCntOptions) \
    X(CharFileSettings) \
    X(CharOneOptions) \
    X(CheckDigitOptions) \
    X(CodeCngParams) \
    X(ColumnReorderSettings) \
    X(CountingParams) \
    X(CsvPreviewSettings) \
    X(CsvToTxtOptions) \
    X(CsvToXlsSettings) \
    X(DateFormOptions) \
    X(DateTimeBatOptions) \
    X(DblCountParams)

// Plain names only: the file that expands the list supplies X, which is applied to each name in
// turn. A struct with no Steps of its own above, such as FieldDelOptions or FileHashSettings, gets
// the general Steps template.
#define DV_OPTION_STRUCTS_2(X) \
    X(DblDelParams) \
    X(DblFuriwakeParams) \
    X(DelBlankRecParams) \
    X(DocToTxtSettings) \
    X(FieldBlankOptions) \
    X(FieldConneOptions) \
    X(FieldDelOptions) \
    X(FieldEnzanOptions) \
    X(FieldFuriwakeOptions) \
    X(FieldLeftOptions) \
    X(FieldLenOptions) \
    X(FieldMojiOptions) \
    X(FieldMojiDelOptions) \
    X(FieldMoveOptions) \
    X(FieldRepOptions) \
    X(FieldTotalParams) \
    X(FieldToukeiOptions) \
    X(FieldUnionOptions) \
    X(FileHashSettings) \
    X(FileJoinSettings) \
    X(FileListSettings)

// Each line but the last must end in a backslash with nothing behind it. A name added at the end
// needs one on the line before it. A // comment inside the list would swallow the names after it,
// because the lines are joined before comments are removed.
#define DV_OPTION_STRUCTS_3(X) \
    X(FileRenameSettings) \
    X(FileSepaTateParams) \
    X(FilterDelParams) \
    X(FootNoteParams) \
    X(FuriwakeParams) \
    X(GoNinsikiOptions) \
    X(KanSujiOptions) \
    X(KeikaDaysOptions) \
    X(KeyTotalParams) \
    X(LineDelExtParams) \
    X(LineDelGrepParams) \
    X(LineDelMltParams) \
    X(LineDelParams) \
    X(LineLengthParams) \
    X(LineUpdExtParams) \
    X(MakeLineParams) \
    X(MakeRandOptions) \
    X(MatchingParams) \
    X(MojiCntOptions) \
    X(MojiDelOptions) \
    X(MojiTypeDelOptions)

// The golden test fails for a registered struct that its record does not know ("has no record")
// and for one in the record that is no longer registered ("is no longer checked"). The order of
// the names does not matter to it, since CaptureAll gathers the structs in a map sorted by name.
#define DV_OPTION_STRUCTS_4(X) \
    X(MojiTypeOptions) \
    X(OtherFileKeys) \
    X(PickRecParams) \
    X(RecJoinParams) \
    X(RecSepExtParams) \
    X(RecSepParams) \
    X(RecToFileParams) \
    X(RecUnionParams) \
    X(SepaExtSettings) \
    X(SepaMltSettings) \
    X(SearchFileKept) \
    X(SortKeySet) \
    X(TailAddParams) \
    X(TextCompareSettings) \
    X(TimeFormOptions) \
    X(TxtToCsvSettings) \
    X(UnitChoice) \
    X(XlsToCsvSettings) \
    X(ZengoRepOptions)

// clang-format on

} // namespace dv::settings_test
