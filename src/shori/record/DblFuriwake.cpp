/*
 * Merges each group of records with equal keys into one record that holds all their distribution
 * values side by side. The work takes two passes over the same sequence: CountLargestGroup finds
 * how many slots a record needs, then WriteDistributed fills and writes them. Both go through
 * Walk, which hides whether records come from the file or from the sorted key table; sorted_
 * selects the source, so CollectKeys or CollectSortedKeys must come first. Groups are recognised
 * only by comparing neighbouring keys.
 */
#include "shori/record/DblFuriwake.h"

#include <algorithm>

#include "common/AppState.h"
#include "common/Message.h"
#include "common/SettingList.h"
#include "common/SjisChar.h"
#include "common/ToolFiles.h"
#include "document/RecordReader.h"
#include "document/WorkStore.h"
#include "platform/Profile.h"
#include "shori/common/FieldLoop.h"

namespace dv {

namespace {
constexpr int kFieldsGroup = 1; // saved before the two fields are compared
} // namespace

// The upper bound of both fields depends on the data: with 12 fields, FieldCountPlus(-1) gives 11,
// the last 0-based index. That is why Load has to be given the field count.
const SettingList<DblFuriwakeParams>& DblFuriwakeParams::Settings() {
    using O = DblFuriwakeParams;
    // clang-format off
    static const SettingList<O> list{
        Int("SelField1", &O::KeyField, 0, FieldCountPlus(-1)).SavedIn(kFieldsGroup),
        Int("SelField2", &O::DistField, 0, FieldCountPlus(-1)).SavedIn(kFieldsGroup),
        Ints("Opt", &O::Opt),
        Int("DoSort", &O::DoSort),
    };
    // clang-format on
    return list;
}

void DblFuriwakeParams::Load(Profile& profile, int fieldCount) {
    Settings().Load(profile, Section, *this, {fieldCount});
}

void DblFuriwakeParams::Save(Profile& profile) const {
    Settings().Save(profile, Section, *this);
}

void DblFuriwakeParams::SaveFields(Profile& profile) const {
    Settings().SaveGroup(profile, Section, *this, kFieldsGroup);
}

// With one field in both roles, the values laid side by side would be the very ones that made the
// records equal.
bool CheckDistributionFields(UiOwner owner, const DblFuriwakeParams& params) {
    if (params.KeyField != params.DistField) return true;
    MessageBoxById(owner, "「重複対照フィールド」と「振り分けフィールド」を", 30131, mb::Ok | mb::IconError);
    return false;
}

// Finds the field's start and end by its delimiters and puts the slots between the untouched
// parts. For "a,b,c", field 1 and slots x and y, start is 2 and end is 3, which gives "a," + "x,y"
// + ",c". The record grows by slots.size() - 1 fields.
std::string ComposeDistributedRecord(std::string_view line, int field, const std::vector<std::string>& slots,
                                     char delimiter) {
    size_t start = 0;
    for (int f = 0; f < field; ++f) {
        const size_t d = FindDelimiterByte(line, delimiter, start);
        if (d == std::string_view::npos) return std::string(line);
        start = d + 1;
    }
    const size_t end = FindDelimiterByte(line, delimiter, start);
    std::string out(line.substr(0, start));
    for (size_t i = 0; i < slots.size(); ++i) {
        if (i > 0) out += delimiter;
        out += slots[i];
    }
    // The rest begins with the delimiter that ended the old field, so none is added. The last
    // field has no such delimiter and nothing follows it.
    if (end != std::string_view::npos) out.append(line.substr(end));
    return out;
}

namespace {
// ReadOnce is not set here, unlike in the duplicate deletion, because the table is walked twice:
// once to count and once to write.
KeySort::Options TableOptions(WorkStore& store, const DblFuriwakeParams& params) {
    KeySort::Options o = params.Sort;
    o.RecordBytes = store.WorkingFile ? store.WorkingFile->Size() : 0;
    o.ExpectedEntries = store.RecordCount;
    return o;
}
} // namespace

// Keeps references to the store and the parameters, so both must outlive the run.
DblFuriwakeRun::DblFuriwakeRun(WorkStore& store, UiOwner owner, AppState& app,
                               const DblFuriwakeParams& params)
    : store_(store), owner_(owner), app_(app), params_(params), table_(TableOptions(store, params)) {
    delimiter_ = app.FieldDelimiter.empty() ? ',' : app.FieldDelimiter[0];
    normalise_ = std::any_of(params.Opt.begin(), params.Opt.end(), [](int o) { return o != 0; });
}

// Both record sources take their keys from here, so sorting changes the order of the records but
// not the field or the normalisation they are compared by.
std::string DblFuriwakeRun::KeyOf(std::string_view line) const {
    const std::string_view token = FieldOfLine(line, params_.KeyField, delimiter_);
    return normalise_ ? NormalizeForMatch(app_, std::string(token), params_.Opt) : std::string(token);
}

// Picks the most specific cause: the table's own file failure, then the reason Walk kept from its
// reader, then a general message. It returns false so that callers can return its result directly.
bool DblFuriwakeRun::ReadFailed() {
    if (table_.Failed())
        ShowWriteFailure(owner_, table_.FailedPath(), table_.FailedReason());
    else if (!readError_.empty())
        store_.ShowDataReadFailure(owner_, readError_);
    else
        store_.ShowDataReadFailure(owner_);
    return false;
}

void DblFuriwakeRun::CollectKeys() {
    sorted_ = false;
}

bool DblFuriwakeRun::CollectSortedKeys() {
    sorted_ = true;
    const int step = InitProgress(store_.RecordCount);
    app_.GetUi().SetStatusInfo("テーブル作成中...");
    TextStream& in = *store_.WorkingFile;
    if (!in.Seek(0)) return false;
    SortKeyEncoder encoder;
    std::string_view line;
    int64_t length = 0;
    for (int r = 0; r < store_.RecordCount; ++r) {
        // Taken before the read, which moves the position past the line; Walk needs the line's
        // start to fetch it again.
        const int64_t offset = in.Tell();
        if (!in.ReadLineView(line, length)) break;
        encoder.Clear();
        encoder.AppendCharCodes(KeyOf(line), params_.Opt[MatchIgnoreCase] != 0);
        if (!table_.Add(offset, static_cast<int32_t>(line.size()), encoder.Key(), {}, line)) return false;
        if ((r + 1) % step == 0) app_.GetUi().SetProgressPos((r + 1) / step);
    }
    app_.GetUi().SetStatusInfo("ソート中...");
    // A read that stopped early through an error must not be sorted as if it were complete, so
    // Finish runs only when the stream did not fail.
    const bool ok = !in.Failed() && table_.Finish();
    app_.GetUi().SetStatusInfo("");
    return ok;
}

// The key is the encoded one when sorted and the plain text otherwise, so visitors may only test
// it for equality. Both views are meant for the duration of the call; visitors copy what they need
// later.
template <class Visit> bool DblFuriwakeRun::Walk(Visit visit) {
    const int step = InitProgress(store_.RecordCount);
    int64_t n = 0;
    auto advance = [&] {
        if (++n % step == 0) app_.GetUi().SetProgressPos(static_cast<int>(n / step));
    };
    if (sorted_) {
        // Each pass starts from the first entry again, as Seek(0) does for the unsorted source.
        if (!table_.Rewind()) return false;
        // A table that carries records leaves behind only records it hands out front to back.
        RecordReader reader(*store_.WorkingFile, table_.CarriesRecords());
        KeyEntry e;
        std::string_view line;
        while (table_.Next(e)) {
            line = e.Record;
            // A carried record is used as it is; otherwise the line is fetched from the working
            // file by offset and length.
            if (!e.Carried && !reader.Read(e.Offset, e.Length, line)) {
                // The reader is local to this walk, so its error text is kept for ReadFailed.
                readError_ = reader.LastError();
                return false;
            }
            if (!visit(line, e.Key)) return false;
            advance();
        }
        return !table_.Failed();
    }
    TextStream& in = *store_.WorkingFile;
    if (!in.Seek(0)) return false;
    std::string_view line;
    int64_t length = 0;
    for (int r = 0; r < store_.RecordCount && in.ReadLineView(line, length); ++r) {
        // The temporary string from KeyOf lives until the visit call ends, so the view stays valid
        // inside the visitor.
        if (!visit(line, std::string_view(KeyOf(line)))) return false;
        advance();
    }
    return !in.Failed();
}

// Counts runs of equal neighbours: keys A, A, B, A give 2 unsorted, but 3 once sorting has brought
// the A records together. Without records the result is 0, which differs from the -1 of a failure.
int DblFuriwakeRun::CountLargestGroup() {
    app_.GetUi().SetStatusInfo("最大重複数調査中...");
    std::string previous;
    bool first = true;
    int run = 0, largest = 0;
    const bool ok = Walk([&](std::string_view, std::string_view key) {
        if (first || key != previous) {
            run = 0;
            previous.assign(key);
            first = false;
        }
        largest = std::max(largest, ++run);
        return true;
    });
    app_.GetUi().SetStatusInfo("");
    app_.GetUi().SetProgressPos(0);
    return ok ? largest : -1;
}

// Collects a group's values in slots and writes them when the key changes. With largest 3 and
// field 1, the records "k,x,1" and "k,y,2" become "k,x,y,,2": the third slot stays empty and the
// other fields come from the last line.
bool DblFuriwakeRun::WriteDistributed(int largest) {
    std::vector<std::string> slots(static_cast<size_t>(largest));
    size_t used = 0;
    std::string previousKey, lastLine;
    bool first = true, refused = false;
    auto writeGroup = [&] {
        const std::string record = ComposeDistributedRecord(lastLine, params_.DistField, slots, delimiter_);
        if (const char* what = RecordLimitExceeded(record, delimiter_)) {
            MessageBoxById(owner_, what, 30136, mb::Ok | mb::IconError);
            // Walk returns false for a refusal and for a read error alike; this flag prevents a
            // second message after the one just shown.
            refused = true;
            return false;
        }
        store_.OutputFile->WriteLine(record);
        // Emptied without resizing, so a smaller next group is padded with empty fields rather
        // than with this group's values.
        for (std::string& s : slots) s.clear();
        used = 0;
        return true;
    };
    const bool ok = Walk([&](std::string_view line, std::string_view key) {
        // The finished group must be written before previousKey, slots and lastLine take over the
        // new record. The test of first prevents writing a group before any record has been seen.
        if (!first && key != previousKey && !writeGroup()) return false;
        if (first || key != previousKey) previousKey.assign(key);
        first = false;
        if (used < slots.size()) slots[used++].assign(FieldOfLine(line, params_.DistField, delimiter_));
        lastLine.assign(line);
        return true;
    });
    app_.GetUi().SetProgressPos(0);
    if (refused) return false;
    if (!ok) return ReadFailed();
    // No key change follows the last group, so it is written here.
    return first || writeGroup();
}

bool DblFuriwakeRun::Run() {
    if (!store_.WorkingFile || !store_.OutputFile) return false;
    if (params_.DoSort != 0) {
        if (!CollectSortedKeys()) return ReadFailed();
    } else {
        CollectKeys();
    }
    const int largest = CountLargestGroup();
    if (largest < 0) return ReadFailed();
    if (largest < 2) {
        MessageBoxById(owner_, "重複が", 30147, mb::Ok | mb::IconError);
        return false;
    }
    // Decided from the counts alone, before the first line goes to the output.
    if (largest + store_.FieldCount > MaxFields) {
        MessageBoxById(owner_, "", 30148, mb::Ok | mb::IconError);
        return false;
    }
    return WriteDistributed(largest);
}

bool DistributeDuplicates(WorkStore& store, UiOwner owner, const DblFuriwakeParams& params) {
    DblFuriwakeRun run(store, owner, App(), params);
    return run.Run();
}

} // namespace dv
