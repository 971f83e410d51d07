#include "document/IndexEntry.h"

#include "document/RecordReader.h"
#include "document/TextStream.h"
#include "platform/TempFiles.h"

namespace dv {
namespace {

// The one way an entry is read: `read(position, entry)` gives the entry's bytes, or
// false when they cannot be read whole.
template <class Read> bool ReadEntry(int record, int64_t& offset, Read read) {
    offset = 0;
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
        if (entry[i] < '0' || entry[i] > '9') return false;
        v = v * 10 + (entry[i] - '0');
    }
    offset = v;
    return true;
}

bool ReadIndexEntry(TextStream& index, int record, int64_t& offset) {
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
