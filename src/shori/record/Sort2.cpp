/*
 * Sorts a range of records by several keys and writes the whole data to the output, with the
 * records outside the range unchanged. ConfirmSort checks and stores the keys and asks the user;
 * SortRange then does the work. It reads the range once, putting an encoded key and the offset of
 * each record into a KeySort table, and afterwards writes the leading bytes, the records in table
 * order and the trailing bytes. The remaining functions save and load the key settings as files.
 */
#include "shori/record/Sort2.h"

#include <algorithm>

#include "common/AppState.h"
#include "common/Message.h"
#include "common/Numbers.h"
#include "common/ToolFiles.h"
#include "document/IndexEntry.h"
#include "document/RecordReader.h"
#include "document/WorkStore.h"

namespace dv {

namespace {

// Copies the working file's bytes [from, to) to the output.
bool CopyBytes(RecordReader& reader, TextStream& out, int64_t from, int64_t to) {
    // Copies in pieces of 1 MiB to limit memory: 2.5 MiB takes three reads, the last of half a
    // MiB. When from equals to, nothing is read and the copy succeeds.
    constexpr int64_t segment = int64_t(1) << 20;
    for (int64_t pos = from; pos < to; pos += segment) {
        std::string_view bytes;
        if (!reader.Read(pos, std::min(segment, to - pos), bytes)) return false;
        out.Write(bytes);
    }
    return true;
}

// Always returns false, like the two helpers below, so that a caller can report and leave in one
// return statement.
bool Failed(UiOwner owner, const std::string& path, int id) {
    MessageBoxById(owner, path + "\n", id, mb::Ok | mb::IconError);
    return false;
}

// The data could not be read: their name and the reason.
bool ReadFailed(UiOwner owner, const WorkStore& store, const std::string& reason) {
    store.ShowDataReadFailure(owner, reason);
    return false;
}

// A run of the table that could not be written: its path and the system's reason.
bool WriteFailed(UiOwner owner, const KeySort& table) {
    ShowWriteFailure(owner, table.FailedPath(), table.FailedReason());
    return false;
}

} // namespace

bool StoreSortKeys2(UiOwner owner, AppState& app, const SortKeySet& keys) {
    return keys.Store(owner, app, Sort2Params::Section, false);
}

bool ConfirmSort(UiOwner owner, AppState& app, const SortKeySet& keys, int first, int last, int recordCount) {
    if (first == last) {
        MessageBoxById(owner, "", 30321, mb::Ok | mb::IconError);
        return false;
    }
    // The keys are stored before the question, so they stay stored even if the user answers No.
    if (!StoreSortKeys2(owner, app, keys)) return false;
    std::string text = "対象レコード : ";
    // Indexes are 0-based and shown from 1: first 4 and last 9 of 20 records appear as 5 to 10,
    // while 0 and 19 appear as all records.
    if (first == 0 && last == recordCount - 1)
        text += "全レコード\n";
    else
        text += FormatGroupedNumber(first + 1) + " ～ " + FormatGroupedNumber(last + 1) + "\n";
    text += "ソートキー : " + std::to_string(app.SortKeyCount) + "個\n以上の設定でソート";
    if (MessageBoxById(owner, text, 30363, mb::YesNo | mb::IconQuestion) != mb::IdYes) return false;
    // The comparison takes dates and times as the texts they were converted to.
    for (int& type : app.SortKeyDataType)
        if (type == SortAsDate || type == SortAsTime) type = SortAsText;
    return true;
}

namespace {
const std::vector<FileFilter>& SkeyFilter() {
    static const std::vector<FileFilter> filter = {{"ソートキー設定ファイル(*.skey)", "*.skey"}};
    return filter;
}
} // namespace

bool SaveSortKeyFile(UiOwner owner, AppState& app, const SortKeySet& keys) {
    if (!StoreSortKeys2(owner, app, keys)) return false;
    std::string path = app.GetUi().ChooseSaveFile(owner, "ファイル名を指定", SkeyFilter(), "", "");
    if (path.empty()) return false;
    // Adds the ending when it is missing: "a" becomes "a.skey" and "a.skey" stays. The length test
    // comes first because size() - 5 would wrap around for a shorter path.
    if (path.size() < 5 || path.compare(path.size() - 5, 5, ".skey") != 0) path += ".skey";
    if (std::string reason; !keys.WriteFile(path, &reason)) {
        ShowWriteFailure(owner, path, reason);
        return false;
    }
    MessageBoxById(owner, "現在の設定を", 30011, mb::Ok | mb::IconInformation);
    return true;
}

bool LoadSortKeyFile(UiOwner owner, AppState& app, SortKeySet& keys, int fieldCount) {
    const std::vector<std::string> files =
        app.GetUi().ChooseOpenFiles(owner, "ファイル名を指定", SkeyFilter(), "", false);
    if (files.empty()) return false;
    if (std::string reason; !keys.ReadFile(files[0], fieldCount, &reason)) {
        ShowOpenFailure(owner, files[0], reason);
        return false;
    }
    return true;
}

// Reduces the comparison to -1, 0 or 1. Entries with equal keys are ordered by offset, so the
// record that comes first in the data stays first.
int CompareSortEntries(const KeyEntry& a, const KeyEntry& b) {
    const int c = a.Key.compare(b.Key);
    if (c != 0) return c < 0 ? -1 : 1;
    return a.Offset < b.Offset ? -1 : a.Offset > b.Offset ? 1 : 0;
}

bool SortRange(WorkStore& store, UiOwner owner, AppState& app, const Sort2Params& params) {
    if (!store.WorkingFile || !store.OutputFile) return false;
    // Brings the range inside the data and keeps last from falling below first, so count is at
    // least 1. With 10 records, 3 to 99 becomes 3 to 9 and count is 7.
    const int first = std::clamp(params.First, 0, std::max(store.RecordCount - 1, 0));
    const int last = std::clamp(params.Last, first, std::max(store.RecordCount - 1, 0));
    const int count = last - first + 1;
    const char delimiter = app.FieldDelimiter.empty() ? ',' : app.FieldDelimiter[0];
    TextStream& in = *store.WorkingFile;
    const int64_t rangeStart = store.GetRecordOffset(first);
    // A negative offset means that the index gave no position, so the reason is taken from the
    // index; otherwise the seek failed and the stream has the reason.
    if (rangeStart < 0 || !in.Seek(rangeStart))
        return ReadFailed(owner, store,
                          rangeStart < 0 ? IndexEntryFailure(store.IndexFile.get(), first) : in.LastError());
    // The caller's memory settings are kept, but ascending offsets are forced, so that records
    // with equal keys keep their order.
    KeySort::Options options = params.Sort;
    options.OffsetDescending = false;
    options.ReadOnce = true;
    options.ExpectedEntries = count;
    // Size of the range in bytes, up to the start of the next record or the end of the file. A
    // range from 100 with the next record at 900 gives 800.
    options.RecordBytes =
        (last + 1 < store.RecordCount ? store.GetRecordOffset(last + 1) : in.Size()) - rangeStart;
    KeySort table(options);

    // The range's entries.
    int step = InitProgress(store.RecordCount);
    SortKeyEncoder encoder;
    std::string_view line;
    int64_t length = 0;
    for (int r = 0; r < count; ++r) {
        // Must be taken before the read, which moves the stream on to the next record.
        const int64_t offset = in.Tell();
        if (!in.ReadLineView(line, length)) return ReadFailed(owner, store, in.LastError());
        // The encoder is reused for each record; without clearing, a key would still contain the
        // values of the record before it.
        encoder.Clear();
        AppendSortValues(app, encoder, line, delimiter, params.Keys);
        if (!table.Add(offset, static_cast<int32_t>(line.size()), encoder.Key(), {}, line))
            return WriteFailed(owner, table);
        if ((first + r + 1) % step == 0) app.GetUi().SetProgressPos((first + r + 1) / step);
    }
    // The position after the last record read is where the trailing records begin. It is taken now
    // because the reader below uses the same stream.
    const int64_t rangeEnd = in.Tell();
    if (!table.Finish()) return WriteFailed(owner, table);

    // Records before the range, the sorted range, the records after it.
    // A table that carries records leaves behind only records it hands out front to back.
    RecordReader reader(in, table.CarriesRecords());
    TextStream& out = *store.OutputFile;
    if (!CopyBytes(reader, out, 0, rangeStart)) return ReadFailed(owner, store, reader.LastError());
    // The progress scale starts again, now counting only the records of the range.
    step = InitProgress(count);
    KeyEntry e;
    int64_t written = 0;
    while (table.Next(e)) {
        // A record carried by the table is written as it is; otherwise it is read again from its
        // stored offset and length.
        std::string_view record = e.Record;
        if (!e.Carried && !reader.Read(e.Offset, e.Length, record))
            return ReadFailed(owner, store, reader.LastError());
        out.WriteLine(record);
        if (++written % step == 0) app.GetUi().SetProgressPos(static_cast<int>(written / step));
    }
    // Next also returns false when the table fails, so the end of the loop alone does not prove
    // that all records were written.
    if (table.Failed()) return Failed(owner, table.FailedPath(), 30003);
    app.GetUi().SetProgressPos(0);
    // The records after the range, to the end of the data (never bytes the file gained since).
    if (!CopyBytes(reader, out, rangeEnd, in.Size())) return ReadFailed(owner, store, reader.LastError());
    return true;
}

} // namespace dv
