/*
 * Adds fields from another file to the loaded records by matching keys. ReadOtherFileKeys first
 * reads the whole other file into two parallel tables, a key index and the text to add for each
 * key. AddFieldsFromOtherFile then streams the data once, looks up each record's key and has
 * InsertAfterFields put the found text, or a filler, at the chosen position. Because the lookup
 * table is held in memory, the two files need not be sorted alike.
 */
#include "shori/otherfile/TailAdd.h"

#include <algorithm>

#include "common/AppState.h"
#include "common/Message.h"
#include "common/SettingList.h"
#include "common/SjisChar.h"
#include "document/WorkStore.h"
#include "platform/Profile.h"
#include "shori/common/FieldLoop.h"
#include "shori/otherfile/CompositeKey.h"
#include "shori/otherfile/KeyIndex.h"

namespace dv {

// The groups allow partial use: LoadOtherFields loads only the settings that depend on the other
// file, and SaveOptions writes only the three options.
const SettingList<TailAddParams>& TailAddParams::Settings() {
    using O = TailAddParams;
    // clang-format off
    static const SettingList<O> list = SettingList<O>{
        Ints("AddField", &O::AddField, 0, FieldCountPlus(0)).LoadedIn(OtherFileGroup),
        Int("AddPos", &O::AddPos, 0, FieldCountPlus(0)).SavedIn(OptionsGroup),
        Flag("AddBlunk", &O::AddBlunk).SavedIn(OptionsGroup),
        Flag("AllRecord", &O::AllRecord).SavedIn(OptionsGroup),
    }.Add(OfBase<O>(OtherFileKeys::Settings()));
    // clang-format on
    return list;
}

void TailAddParams::Load(Profile& profile, int fieldCount) {
    Settings().Load(profile, Section, *this, SettingContext{fieldCount});
}

// The context carries the other file's field count, because AddField numbers that file's fields
// and its upper bound follows from it.
void TailAddParams::LoadOtherFields(Profile& profile, int otherFieldCount) {
    Settings().LoadGroup(profile, Section, *this, OtherFileGroup, SettingContext{otherFieldCount});
}

void TailAddParams::SaveFields(Profile& profile) const {
    Settings().Save(profile, Section, *this);
}

void TailAddParams::SaveOptions(Profile& profile) const {
    Settings().SaveGroup(profile, Section, *this, OptionsGroup);
}

namespace {

// The record with `text` inserted after its first k fields (k = fieldCount: at the
// end; k = 0: in front); in between, the record is padded to fieldCount fields.
void InsertAfterFields(std::string_view record, std::string_view text, int k, int fieldCount, char d,
                       std::string& out) {
    // In the middle case, the record "a,b" with text "x", k = 2 and fieldCount = 4 gives
    // "a,b,x,,": the missing third and fourth fields stay as empty ones behind the text.
    out.clear();
    if (k >= fieldCount) {
        out.append(record).push_back(d);
        out.append(text);
        return;
    }
    if (k <= 0) {
        out.append(text).push_back(d);
        out.append(record);
        return;
    }
    size_t pos = 0;
    bool rest = true; // the record still has fields to take
    for (int f = 0; f < fieldCount; ++f) {
        if (f == k) out.append(text).push_back(d);
        if (rest) {
            const size_t e = FindDelimiterByte(record, d, pos);
            out.append(record.substr(pos, e == std::string_view::npos ? std::string_view::npos : e - pos));
            if (e == std::string_view::npos)
                rest = false;
            else
                pos = e + 1;
        }
        if (f + 1 < fieldCount) out.push_back(d);
    }
}

} // namespace

// The id of a key in `keys` is used as the row number in `values`, so exactly one row must be
// added for each new key and none for a repeated one.
int ReadOtherFileKeys(UiOwner owner, const TailAddParams& p, char d, KeyIndex& keys, TextTable& values) {
    OtherFileReader reader;
    if (!OpenOtherFile(owner, p.Another, reader)) return 0;
    AppState& app = App();
    CompositeKeyBuilder otherKey(app, KeyForm::Plain, p.AnotherPos, ',', p.Opt, p.OtherFieldCount);
    std::string_view line;
    while (reader.Next(line)) {
        bool isNew = false;
        keys.Insert(otherKey.Build(line), &isNew);
        // For a key that occurs several times, the first line wins.
        if (!isNew) continue;
        if (p.AllRecord) {
            values.Add(line);
            continue;
        }
        // Starts an empty row that the loop extends. Fields follow the order of AddField, not of
        // the file: {3, 0, 1} on "p,q,r" gives "r" and "p" joined by d.
        values.Add("");
        bool first = true;
        for (int f : p.AddField) {
            // Zero marks an unused place; numbers past the file's fields are skipped too.
            // AddFieldsFromOtherFile counts with the same test, so the filler has matching width.
            if (f < 1 || f > p.OtherFieldCount) continue;
            if (!first) values.Extend(d);
            values.Extend(TokenView(line, f, ','));
            first = false;
        }
    }
    return CheckReadToEnd(owner, p.Another + "\n", reader) ? 1 : 0;
}

int AddFieldsFromOtherFile(WorkStore& store, UiOwner owner, const TailAddParams& p) {
    AppState& app = App();
    Ui& ui = app.GetUi();
    const char d = DataDelimiter();
    const int otherCount = p.OtherFieldCount;

    ui.SetStatusInfo("テーブル作成中...");
    KeyIndex keys;
    TextTable values;
    if (!ReadOtherFileKeys(owner, p, d, keys, values)) {
        ui.SetStatusInfo("");
        return 0;
    }
    int added = 0; // fields inserted without the whole-line switch
    for (int f : p.AddField)
        if (f >= 1 && f <= otherCount) ++added;

    // Without a partner: as many empty fields as would have been added, or nothing.
    const int width = p.AllRecord ? otherCount : added;
    // An empty run of 3 fields needs 2 delimiters, as InsertAfterFields supplies the one next to
    // the record. The max keeps a width of 0 from turning into a huge size.
    const std::string filler = p.AddBlunk ? std::string(static_cast<size_t>(std::max(width - 1, 0)), d) : "";

    ui.SetStatusInfo("対照中...");
    // Built with the same form and options as the other file's keys, since otherwise equal values
    // would not match; only the positions, delimiter and field count differ.
    CompositeKeyBuilder dataKey(app, KeyForm::Plain, p.NowPos, d, p.Opt, store.FieldCount);
    const RecordRange range{p.FirstRecord, p.LastRecord};
    const int ok =
        StreamRecordsFromStart(store, owner, [&](int r, std::string_view record, std::string& out) {
            // A view into filler or values, both of which stay unchanged while the records stream.
            std::string_view text = filler;
            if (range.Contains(r)) {
                const uint32_t id = keys.Find(dataKey.Build(record));
                if (id != KeyIndex::None)
                    text = values[id];
                else if (!p.AddBlunk)
                    return RecordAction::Keep;
            }
            InsertAfterFields(record, text, p.AddPos, store.FieldCount, d, out);
            // Added text can push a record over the limit; the run then stops instead of writing
            // it.
            return CheckRecordLimit(owner, out, d) ? RecordAction::Write : RecordAction::Stop;
        });
    ui.SetStatusInfo("");
    app.StatusInfoText.clear();
    return ok ? 1 : 0;
}

} // namespace dv
