/*
 * Collects the keys of the other file in a KeyIndex, then streams the store's records once and
 * keeps or drops each by whether its key is in that index. Both key builders use the marked form
 * and the same options, but each has its own field positions and delimiter. The settings list
 * serves both loading and saving, with the delete mode in the group that SaveOptions writes.
 */
#include "shori/otherfile/LineDelExt.h"

#include "common/AppState.h"
#include "common/Message.h"
#include "common/SettingList.h"
#include "common/StringTable.h"
#include "document/WorkStore.h"
#include "platform/Profile.h"
#include "shori/common/FieldLoop.h"
#include "shori/otherfile/CompositeKey.h"
#include "shori/otherfile/KeyIndex.h"

namespace dv {

// The list is built on the first call and shared by all later ones.
const SettingList<LineDelExtParams>& LineDelExtParams::Settings() {
    using O = LineDelExtParams;
    // The key fields are written by SaveFields.
    // clang-format off
    static const SettingList<O> list = SettingList<O>{
        Flag("WhenHit", &O::WhenHit).SavedIn(OptionsGroup),
    }.Add(OfBase<O>(OtherFileKeys::Settings()));
    // clang-format on
    return list;
}

void LineDelExtParams::Load(Profile& profile, int fieldCount) {
    Settings().Load(profile, Section, *this, SettingContext{fieldCount});
}

void LineDelExtParams::SaveOptions(Profile& profile) const {
    Settings().SaveGroup(profile, Section, *this, OptionsGroup);
}

int DeleteRecordsByOtherFile(WorkStore& store, UiOwner owner, const LineDelExtParams& p, int& deleted) {
    AppState& app = App();
    deleted = 0;
    const bool deleteWhenFound = p.WhenHit == 0;

    // The other file's keys; only whether a key occurs matters.
    OtherFileReader reader;
    if (!OpenOtherFile(owner, p.Another, reader)) return 0;
    KeyIndex keys;
    CompositeKeyBuilder otherKey(app, KeyForm::Marked, p.AnotherPos, ',', p.Opt);
    std::string_view line;
    while (reader.Next(line))
        if (!line.empty()) keys.Insert(otherKey.Build(line));
    // Tested before the keys are used: with keys missing after a broken read, the "not found" mode
    // would delete records that do have a match.
    if (!CheckReadToEnd(owner, p.Another + "\n", reader)) return 0;
    if (keys.Size() == 0) {
        MessageBoxById(owner, "有効レコードなし\n", 30451, mb::Ok | mb::IconError);
        return 0;
    }

    CompositeKeyBuilder dataKey(app, KeyForm::Marked, p.NowPos, DataDelimiter(), p.Opt);
    const RecordRange range = ViewRecordRange(store);
    const int ok = StreamRecordsFromStart(store, owner, [&](int r, std::string_view record, std::string&) {
        if (record.empty() || !range.Contains(r)) return RecordAction::Keep;
        const bool found = keys.Find(dataKey.Build(record)) != KeyIndex::None;
        // With WhenHit 0 a found record gives true == true and goes on to be dropped, while a
        // missing one is kept. With WhenHit 1 deleteWhenFound is false, so the missing one is
        // dropped.
        if (found != deleteWhenFound) return RecordAction::Keep;
        ++deleted;
        return RecordAction::Drop;
    });
    if (!ok) return 0;
    // A run that would drop every record is refused with a message and returns 0, so the caller
    // does not take it as a success.
    if (deleted == store.RecordCount) {
        MessageBoxById(owner, "", 30327, mb::Ok | mb::IconError);
        return 0;
    }
    app.ResultMessage =
        deleted > 0 ? std::to_string(deleted) + " 件のレコードを削除しました" : LoadStringById(30082);
    return 1;
}

} // namespace dv
