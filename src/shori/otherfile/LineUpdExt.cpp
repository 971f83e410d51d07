/*
 * Loads the other file's non-empty lines into memory with an id for each line's key, then makes up
 * to two passes over the store's records. The pass for new lines marks which of those ids occur in
 * the data and afterwards writes the lines whose id stayed unmarked. The pass for updates writes
 * the records, replacing those whose key is known. Each pass streams from the start of the store,
 * and both write to the same output, so their order sets the order of the result.
 */
#include "shori/otherfile/LineUpdExt.h"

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

// Both flags go into OptionsGroup, so that SaveOptions writes them without touching the key
// fields.
const SettingList<LineUpdExtParams>& LineUpdExtParams::Settings() {
    using O = LineUpdExtParams;
    // The key fields are written by SaveFields.
    // clang-format off
    static const SettingList<O> list = SettingList<O>{
        Flag("NewAdd", &O::NewAdd).SavedIn(OptionsGroup),
        Flag("UpdAdd", &O::UpdAdd).SavedIn(OptionsGroup),
    }.Add(OfBase<O>(OtherFileKeys::Settings()));
    // clang-format on
    return list;
}

void LineUpdExtParams::Load(Profile& profile, int fieldCount) {
    Settings().Load(profile, Section, *this, SettingContext{fieldCount});
}

void LineUpdExtParams::SaveOptions(Profile& profile) const {
    Settings().SaveGroup(profile, Section, *this, OptionsGroup);
}

namespace {

// The non-empty lines of the other file in file order, each with the id of its key.
struct OtherLines {
    TextTable Lines;
    // Runs parallel to Lines. For lines with keys K, L, K it holds 0, 1, 0, while FirstLine holds
    // 0, 1.
    std::vector<uint32_t> KeyOf;
    std::vector<uint32_t> FirstLine; // by key id: its first line
    KeyIndex Keys;
};

} // namespace

// At least one of NewAdd and UpdAdd must be set, since with neither no pass runs and no record is
// written.
int UpdateRecordsFromOtherFile(WorkStore& store, UiOwner owner, const LineUpdExtParams& p, int& added,
                               int& updated) {
    AppState& app = App();
    added = updated = 0;

    OtherFileReader reader;
    if (!OpenOtherFile(owner, p.Another, reader)) return 0;
    OtherLines b;
    // The lines never take more room than the file, though a file may be far larger than
    // its lines (a sparse one).
    if (const int64_t size = reader.FileSize(); size > 0) b.Lines.ReserveHint(0, static_cast<uint64_t>(size));
    CompositeKeyBuilder otherKey(app, KeyForm::Marked, p.AnotherPos, ',', p.Opt);
    std::string_view line;
    while (reader.Next(line)) {
        if (line.empty()) continue;
        bool isNew = false;
        const uint32_t id = b.Keys.Insert(otherKey.Build(line), &isNew);
        // Lines.Size() is the index this line is about to get, so it must be read before
        // Lines.Add. Ids are dense and handed out in order, so push_back puts the value at
        // FirstLine[id].
        if (isNew) b.FirstLine.push_back(static_cast<uint32_t>(b.Lines.Size()));
        b.KeyOf.push_back(id);
        b.Lines.Add(line);
    }
    // A file that was not read to its end must not be used: its missing keys would leave records
    // without their update.
    if (!CheckReadToEnd(owner, p.Another + "\n", reader)) return 0;
    if (b.Lines.Size() == 0) {
        MessageBoxById(owner, "有効フィールドなし\n", 30451, mb::Ok | mb::IconError);
        return 0;
    }

    const char d = DataDelimiter();
    CompositeKeyBuilder dataKey(app, KeyForm::Marked, p.NowPos, d, p.Opt);
    TextStream& out = *store.OutputFile;
    const RecordRange range = ViewRecordRange(store);
    // Records that are empty or out of range take no part in the matching. A key that occurs only
    // in such a record still counts as new.
    auto inTarget = [&](int r, std::string_view record) { return !record.empty() && range.Contains(r); };

    // Which of B's keys some target record of A has: one pass over A, which with "新規"
    // alone is also the copy of A.
    std::vector<char> inA;
    if (p.NewAdd) {
        inA.assign(b.Keys.Size(), 0);
        const bool copy = !p.UpdAdd;
        const int ok =
            StreamRecordsFromStart(store, owner, [&](int r, std::string_view record, std::string&) {
                if (inTarget(r, record)) {
                    // One byte per key id is enough, as it matters only that the key occurs, not
                    // how often.
                    const uint32_t id = b.Keys.Find(dataKey.Build(record));
                    if (id != KeyIndex::None) inA[id] = 1;
                }
                // When updates are wanted too, this pass only marks keys. Keeping the records here
                // would write them twice, as the update pass writes them again.
                return copy ? RecordAction::Keep : RecordAction::Drop;
            });
        if (!ok) return 0;
        // Goes by line, not by key: two lines of the other file with the same new key are both
        // added, in file order. With NewAdd alone they follow the copied records.
        for (size_t j = 0; j < b.Lines.Size(); ++j) {
            if (inA[b.KeyOf[j]]) continue;
            if (!CheckRecordLimit(owner, b.Lines[j], d)) return 0;
            out.WriteLine(b.Lines[j]);
            ++added;
        }
    }

    if (p.UpdAdd) {
        const int ok =
            StreamRecordsFromStart(store, owner, [&](int r, std::string_view record, std::string& line) {
                if (!inTarget(r, record)) return RecordAction::Keep;
                const uint32_t id = b.Keys.Find(dataKey.Build(record));
                if (id == KeyIndex::None) return RecordAction::Keep;
                line.assign(b.Lines[b.FirstLine[id]]);
                if (!CheckRecordLimit(owner, line, d)) return RecordAction::Stop;
                ++updated;
                return RecordAction::Write;
            });
        if (!ok) return 0;
    }

    // added and updated are reported together only when both modes ran. A single mode with a count
    // of 0 takes its text from the string table instead.
    if (p.NewAdd && p.UpdAdd)
        app.ResultMessage = "新規 " + std::to_string(added) + " 件, 更新 " + std::to_string(updated) +
                            " 件のレコードを更新しました";
    else if (p.UpdAdd)
        app.ResultMessage =
            updated > 0 ? std::to_string(updated) + " 件のレコードを更新しました" : LoadStringById(30082);
    else
        app.ResultMessage =
            added > 0 ? std::to_string(added) + " 件のレコードを新規に追加しました" : LoadStringById(30082);
    return 1;
}

} // namespace dv
