// The index of the working copy: for every record after the first, the offset where it
// starts, as IndexEntryBytes bytes of decimal digits right-aligned behind blanks (the
// first record starts at 0 and has no entry). One reader of an entry, whatever the index
// is read through: the store's stream, a file read by position, or a record reader.
#pragma once

#include <cstdint>
#include <string_view>

namespace dv {

class NativeFile;
class RecordReader;
class TextStream;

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

} // namespace dv
