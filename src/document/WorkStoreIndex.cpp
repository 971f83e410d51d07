// Working-file store: building the record index and measuring the fields, for an open,
// a processing's commit and an append in place.
#include <algorithm>

#include "common/AppState.h"
#include "common/Message.h"
#include "common/Paths.h"
#include "common/ToolFiles.h"
#include "document/LineScan.h"
#include "document/StoreDetail.h"
#include "document/WorkStore.h"

namespace dv {

void WorkStore::SumFieldWidths() {
    TotalFieldWidth = 0;
    for (int i = 0; i < FieldCount; ++i) TotalFieldWidth += FieldWidths[static_cast<size_t>(i)] + 1;
    MeasuredLongestLine = LongestLine;
    if (App().FieldAlign) LongestLine = TotalFieldWidth;
}

int WorkStore::CreateIndexFile(UiOwner owner) {
    IndexFile.reset();
    std::string path = MakeTempFileName();
    if (path.empty()) {
        ShowTempFileFailure(owner, WorkFolderPath(), LastSystemError());
        return 0;
    }
    std::string previous = IndexPath;
    IndexPath = path;
    DiscardFile(previous);
    std::string error;
    IndexFile = TextStream::Open(IndexPath, TextStream::Mode::OpenOrCreate, &error);
    if (!IndexFile) {
        store::ShowWorkWriteFailure(owner, error);
        return 0;
    }
    return 1;
}

int WorkStore::BuildRecordIndex(UiOwner owner) {
    return IndexAndMeasure(owner, false);
}

bool WorkStore::ShowScanRefusal(UiOwner owner, const LineScanner& scan) {
    switch (scan.GetError()) {
    case LineScanner::Error::RecordTooLong:
        MessageBoxById(owner, store::FormatLengthPrefix(scan.ErrorLength()), 30005, mb::Ok | mb::IconError);
        return true;
    case LineScanner::Error::TooManyFields:
        MessageBoxById(owner, "", 30010, mb::Ok | mb::IconError);
        return true;
    case LineScanner::Error::TooLarge:
        // Beyond what the 11-character index and the record numbers can hold.
        MessageBoxById(owner, "", 30001, mb::Ok | mb::IconError);
        return true;
    case LineScanner::Error::None:
        break;
    }
    return false;
}

int WorkStore::ApplyScan(UiOwner owner, const LineScanner& scan, bool written) {
    if (!ShowScanRefusal(owner, scan)) {
        if (written) {
            RecordCount = scan.Records;
            FieldCount = scan.FieldCount;
            MostFieldsRecord = scan.MostFieldsRecord;
            FewestFields = scan.FewestFields;
            FewestFieldsRecord = scan.FewestFieldsRecord;
            LongestLine = scan.LongestLine;
            LongestLineRecord = scan.LongestLineRecord;
            ShortestLine = scan.ShortestLine;
            ShortestLineRecord = scan.ShortestLineRecord;
            KeepToIndexedData();
            return 1;
        }
        store::ShowWorkWriteFailure(owner, IndexFile ? IndexFile->LastError() : std::string());
    }
    ResetCounts();
    return 0;
}

namespace {
// Feeds a whole stream to a scanner from its start, advancing the progress, and tallies
// what it read into `found` (the proof of the bytes costs no read of its own).
bool ScanStream(TextStream& wf, LineScanner& scan, store::Tally* found = nullptr) {
    const int64_t size = wf.Size();
    wf.Seek(0);
    store::Progress progress(size);
    ByteBuffer buf(4 * TextStream::BufferSize);
    int64_t done = 0;
    while (!scan.Failed()) {
        const size_t n = wf.Read(buf.data(), buf.size());
        if (n == 0) break;
        scan.Feed(buf.data(), n);
        if (found) found->Add(buf.data(), n);
        done += static_cast<int64_t>(n);
        progress.Advance(done);
    }
    wf.Seek(0);
    return !wf.Failed();
}
} // namespace

int WorkStore::AdoptIndex(UiOwner owner, store::PendingIndex& pending, bool written) {
    std::string previous = IndexPath;
    IndexPath = std::move(pending.IndexPath);
    pending.IndexPath.clear();
    IndexFile = std::move(pending.Index);
    DiscardFile(previous);
    std::copy(pending.Widths.begin(), pending.Widths.end(), FieldWidths.begin());
    return ApplyScan(owner, *pending.Scan, written);
}

int WorkStore::IndexAndMeasure(UiOwner owner, bool measure) {
    ResetCounts();
    if (measure) FieldWidths.fill(0);
    if (!WorkingFile || !IndexFile) return 0;
    TextStream& ix = *IndexFile;
    ix.Seek(0);
    // (A fresh index is empty already: cutting it would make the file system flush it.)
    if (ix.Size() != 0) ix.Truncate(0);
    LineScanner scan(store::DelimiterByte(), measure ? FieldWidths.data() : nullptr, &ix);
    store::Tally found;
    const bool read = ScanStream(*WorkingFile, scan, &found);
    const bool written = scan.Finish(false) && read;
    // Data that lost bytes are named as such, not refused for a record they do not have.
    // (A read that failed proves the file's length alone.)
    if (!ProveWorkingCopy(owner, read ? &found : nullptr, !scan.Failed())) {
        ResetCounts();
        return 0;
    }
    return ApplyScan(owner, scan, written);
}

std::unique_ptr<store::PendingIndex> WorkStore::IndexBeside(UiOwner owner) {
    TextStream& wf = *WorkingFile;
    const char delimiter = store::DelimiterByte();
    // Data opened empty whose every byte since went through the working stream in order,
    // read with the delimiter they were scanned with, were indexed as they were written.
    std::unique_ptr<store::PendingIndex> index = std::move(appendIndex_);
    if (index) {
        const int64_t seen = wf.WatchedBytes();
        wf.WatchWrites(nullptr);
        if (seen != wf.Size() || index->Delimiter != delimiter) index.reset();
    }
    bool written = false;
    std::string reason;
    store::Tally found;
    bool complete = true;
    if (index) {
        written = index->Scan->Finish(false);
        // Indexed as written: the file is read once for the proof.
        if (!wf.Flush() || !store::TallyFile(WorkingPath, wf.Written().Bytes, found, reason)) written = false;
    } else {
        index = store::MakePendingIndex(delimiter, false);
        if (!index) {
            store::ShowWorkWriteFailure(owner, LastSystemError());
            return nullptr;
        }
        const bool read = ScanStream(wf, *index->Scan, &found);
        written = index->Scan->Finish(false);
        complete = !index->Scan->Failed();
        if (!read) {
            written = false;
            reason = wf.LastError();
        }
    }
    // What the working copy lost is named first: its bytes were written through its
    // stream, the data before the append included. (A read that failed proves the
    // file's length alone.)
    if (!ProveWorkingCopy(owner, reason.empty() ? &found : nullptr, complete)) {
        index->Index.reset();
        store::ForgetWorkFile(index->IndexPath);
        return nullptr;
    }
    if (written && !index->Scan->Failed()) return index;
    if (!ShowScanRefusal(owner, *index->Scan))
        store::ShowWorkWriteFailure(owner, reason.empty() ? index->Index->LastError() : reason);
    // The new index goes at once, with the room it took.
    index->Index.reset();
    store::ForgetWorkFile(index->IndexPath);
    return nullptr;
}

int WorkStore::MeasureFieldWidths() {
    FieldWidths.fill(0);
    if (!WorkingFile) return 1;
    LineScanner scan(store::DelimiterByte(), FieldWidths.data(), nullptr);
    ScanStream(*WorkingFile, scan);
    scan.Finish(false);
    return 1;
}

} // namespace dv
