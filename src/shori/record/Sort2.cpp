#include "shori/record/Sort2.h"

#include <algorithm>

#include "common/AppState.h"
#include "common/Message.h"
#include "document/RecordReader.h"
#include "document/WorkStore.h"

namespace dv {

namespace {

// Copies the working file's bytes [from, to) to the output.
bool CopyBytes(RecordReader& reader, TextStream& out, int64_t from, int64_t to) {
    constexpr int64_t piece = int64_t(1) << 20;
    for (int64_t pos = from; pos < to; pos += piece) {
        std::string_view bytes;
        if (!reader.Read(pos, std::min(piece, to - pos), bytes)) return false;
        out.Write(bytes);
    }
    return true;
}

bool Failed(UiOwner owner, const std::string& path, int id) {
    MessageBoxById(owner, path + "\n", id, mb::Ok | mb::IconError);
    return false;
}

} // namespace

int CompareSortEntries(const KeyEntry& a, const KeyEntry& b) {
    const int c = a.Key.compare(b.Key);
    if (c != 0) return c < 0 ? -1 : 1;
    return a.Offset < b.Offset ? -1 : a.Offset > b.Offset ? 1 : 0;
}

bool SortRange(WorkStore& store, UiOwner owner, AppState& app, const Sort2Params& params) {
    if (!store.WorkingFile || !store.OutputFile) return false;
    const int first = std::clamp(params.First, 0, std::max(store.RecordCount - 1, 0));
    const int last = std::clamp(params.Last, first, std::max(store.RecordCount - 1, 0));
    const int count = last - first + 1;
    const char delimiter = app.FieldDelimiter.empty() ? ',' : app.FieldDelimiter[0];
    KeySort::Options options = params.Sort;
    options.OffsetDescending = false;
    KeySort table(options);

    // The range's entries.
    int step = InitProgress(store.RecordCount);
    TextStream& in = *store.WorkingFile;
    const int64_t rangeStart = store.GetRecordOffset(first);
    if (rangeStart < 0 || !in.Seek(rangeStart)) return Failed(owner, store.WorkingPath, 30003);
    SortKeyEncoder encoder;
    std::string_view line;
    int64_t length = 0;
    for (int r = 0; r < count; ++r) {
        const int64_t offset = in.Tell();
        if (!in.ReadLineView(line, length)) return Failed(owner, store.WorkingPath, 30003);
        encoder.Clear();
        AppendSortValues(app, encoder, line, delimiter, params.Keys, true);
        if (!table.Add(offset, static_cast<int32_t>(line.size()), encoder.Key()))
            return Failed(owner, table.FailedPath(), 30039);
        if ((first + r + 1) % step == 0) app.GetUi().SetProgressPos((first + r + 1) / step);
    }
    const int64_t rangeEnd = in.Tell();
    if (!table.Finish()) return Failed(owner, table.FailedPath(), 30039);

    // Records before the range, the sorted range, the records after it.
    RecordReader reader(store.WorkingPath);
    TextStream& out = *store.OutputFile;
    if (!CopyBytes(reader, out, 0, rangeStart)) return Failed(owner, store.WorkingPath, 30003);
    step = InitProgress(count);
    KeyEntry e;
    int64_t written = 0;
    while (table.Next(e)) {
        std::string_view record;
        if (!reader.Read(e.Offset, e.Length, record)) return Failed(owner, store.WorkingPath, 30003);
        out.WriteLine(record);
        if (++written % step == 0) app.GetUi().SetProgressPos(static_cast<int>(written / step));
    }
    if (table.Failed()) return Failed(owner, table.FailedPath(), 30003);
    app.GetUi().SetProgressPos(0);
    const int64_t size = in.Size();
    if (!CopyBytes(reader, out, rangeEnd, size)) return Failed(owner, store.WorkingPath, 30003);
    return true;
}

} // namespace dv
