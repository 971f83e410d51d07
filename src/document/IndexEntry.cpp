/*
 * Finds where a record starts by reading its fixed-width index entry, and words the reason when
 * that fails. The ReadIndexEntry overloads differ in how they fetch the bytes; ReadEntry deals
 * with the record number and position for them, and ParseIndexEntry judges the text.
 * SeekRecordStart asks the store for the offset instead and moves the working stream there.
 */
#include "document/IndexEntry.h"

#include "document/RecordReader.h"
#include "document/TextStream.h"
#include "document/WorkStore.h"
#include "platform/TempFiles.h"

namespace dv {
namespace {

// The one way an entry is read: `read(position, entry)` gives the entry's bytes, or
// false when they cannot be read whole.
template <class Read> bool ReadEntry(int record, int64_t& offset, Read read) {
    offset = 0;
    // Record 1 has the first entry, at position 0; record 3 has its entry at (3 - 1) * 11 = 22.
    if (record <= 0) return record == 0;
    std::string_view entry;
    return read(IndexEntryPosition(record), entry) && ParseIndexEntry(entry, offset);
}

} // namespace

bool ParseIndexEntry(std::string_view entry, int64_t& offset) {
    offset = 0;
    if (entry.size() != static_cast<size_t>(IndexEntryBytes)) return false;
    size_t i = 0;
    while (i < entry.size() && entry[i] == ' ') ++i;
    if (i == entry.size()) return false;
    int64_t v = 0;
    for (; i < entry.size(); ++i) {
        // A sign, or a blank after the first digit, makes the entry invalid; `offset` is still 0
        // then.
        if (entry[i] < '0' || entry[i] > '9') return false;
        // Eleven digits reach at most 99999999999, so the sum cannot overflow 64 bits.
        v = v * 10 + (entry[i] - '0');
    }
    offset = v;
    return true;
}

std::string IndexEntryFailure(int record, std::string why, int64_t indexSize) {
    // Example: record 3 needs bytes 22 to 32. An index of 30 bytes is told as cut short; with 33
    // or more the entry is there but holds no number.
    if (why.empty() && indexSize >= 0)
        why = indexSize < IndexEntryPosition(record) + IndexEntryBytes
                  ? "索引が " + std::to_string(indexSize) + " バイトで終わっています"
                  : std::string("索引の項目が位置の数字ではありません");
    if (why.empty()) why = "索引がありません";
    return "レコード " + std::to_string(record + 1) + " の位置を索引から読めません（" + why + "）";
}

std::string IndexEntryFailure(TextStream* index, int record) {
    if (!index) return IndexEntryFailure(record, {}, -1);
    // A stream that has not failed passes an empty reason, so its size decides the wording.
    return IndexEntryFailure(record, index->Failed() ? index->LastError() : std::string(), index->Size());
}

bool SeekRecordStart(WorkStore& store, int record, std::string& failure) {
    failure.clear();
    // Without a working file the result is false and `failure` stays empty.
    if (!store.WorkingFile) return false;
    const int64_t start = store.GetRecordOffset(record);
    if (start < 0) {
        failure = IndexEntryFailure(store.IndexFile.get(), record);
        return false;
    }
    if (store.WorkingFile->Seek(start)) return true;
    failure = store.WorkingFile->LastError();
    return false;
}

bool ReadIndexEntry(TextStream& index, int record, int64_t& offset) {
    // Declared outside the lambda because ParseIndexEntry reads the view after the lambda has
    // returned.
    char bytes[IndexEntryBytes];
    return ReadEntry(record, offset, [&](int64_t at, std::string_view& entry) {
        if (!index.Seek(at) || index.Read(bytes, sizeof bytes) != sizeof bytes) return false;
        entry = std::string_view(bytes, sizeof bytes);
        return true;
    });
}

bool ReadIndexEntry(NativeFile& index, int record, int64_t& offset) {
    char bytes[IndexEntryBytes];
    return ReadEntry(record, offset, [&](int64_t at, std::string_view& entry) {
        if (index.ReadAt(at, bytes, sizeof bytes) != static_cast<int64_t>(sizeof bytes)) return false;
        entry = std::string_view(bytes, sizeof bytes);
        return true;
    });
}

bool ReadIndexEntry(RecordReader& index, int record, int64_t& offset) {
    return ReadEntry(record, offset, [&](int64_t at, std::string_view& entry) {
        return index.Read(at, IndexEntryBytes, entry);
    });
}

} // namespace dv
