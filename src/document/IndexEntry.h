// The index of the working copy: for every record after the first, the offset where it
// starts, as IndexEntryBytes bytes of decimal digits right-aligned behind blanks (the
// first record starts at 0 and has no entry). One reader of an entry, whatever the index
// is read through: the store's stream, a file read by position, or a record reader.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace dv {

class NativeFile;
class RecordReader;
class TextStream;
class WorkStore;

inline constexpr int IndexEntryBytes = 11; // one index entry: right-aligned decimal offset

// Where the entry of `record` (from 1) begins in the index file.
inline int64_t IndexEntryPosition(int record) {
    return static_cast<int64_t>(record - 1) * IndexEntryBytes;
}
// The offset an entry holds; false when the bytes are no entry (blanks, then digits).
bool ParseIndexEntry(std::string_view entry, int64_t& offset);

// The offset of `record` from its entry in `index`: 0 for record 0, with nothing read.
// False, with `offset` 0, for a negative record and for an entry that cannot be read
// whole or is no entry.
bool ReadIndexEntry(TextStream& index, int record, int64_t& offset);
bool ReadIndexEntry(NativeFile& index, int record, int64_t& offset);
bool ReadIndexEntry(RecordReader& index, int record, int64_t& offset);

// Why the entry of `record` (from 0) could not be read, naming the record: `why` is the
// read's own reason when it has one; without it an index of `indexSize` bytes (-1:
// unknown) tells an index cut short from an entry that holds no offset.
std::string IndexEntryFailure(int record, std::string why, int64_t indexSize);
// The same for an entry of the store's index stream (null: no index).
std::string IndexEntryFailure(TextStream* index, int record);
// Seeks the store's working stream to where `record` starts; false, with `failure` naming
// the record's entry or the stream's reason, when it cannot.
bool SeekRecordStart(WorkStore& store, int record, std::string& failure);

} // namespace dv
