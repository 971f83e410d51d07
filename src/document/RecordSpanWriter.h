// Writes records of the working copy into an output in any order, each followed by CR LF,
// for the commands that walk a table of offsets. Records that lie one after another in
// the data (the next one starting right after the other's CR LF) go out as one span: read
// and written a piece at a time instead of record by record, and a large span copied in
// the kernel, file to file, without passing through the program.
//
// A kernel copy ends the index the output's stream builds as it is written (the commit
// then reads the output whole to index it), so the first one is made only for a span of
// at least half the data, whose copy saves more than that read costs; once the index is
// lost, every span of a piece or more is copied.
//
// The output's bytes are those of writing each record with WriteLine: the gap between two
// records of a span is the first one's line end, CR LF in the working copy.
#pragma once

#include <cstdint>
#include <string_view>

namespace dv {

class RecordReader;
class TextStream;

class RecordSpanWriter {
public:
    // The bytes of a span read and written at a time, and the smallest span copied in
    // the kernel once the output's index is lost.
    static constexpr int64_t PieceBytes = int64_t(1) << 20;

    // `reader` reads `data`'s file; both stay open while the writer lives. The kernel
    // copies move `data`'s position.
    RecordSpanWriter(TextStream& data, RecordReader& reader, TextStream& out,
                     int64_t pieceBytes = PieceBytes);

    // The record of `length` bytes (without its line end) at `offset` of the data. Its
    // bytes may be written only by a later call. False when data written before it could
    // not be read (the reader's LastError, or the data stream's failure, tells why); a
    // write or copy into `out` that failed fails `out`, as any of its writes does.
    bool Add(int64_t offset, int64_t length);
    // A record given as text (carried by a table): what was added before it goes first.
    bool AddText(std::string_view record);
    // Writes what is still held; false as Add.
    bool Finish();
    // Bytes copied in the kernel so far.
    int64_t CopiedBytes() const { return copied_; }

private:
    TextStream& data_;
    RecordReader& reader_;
    TextStream& out_;
    int64_t pieceBytes_;
    int64_t start_ = 0, end_ = -1; // the span held: [start_, end_) of the data, none when end_ < 0
    int64_t copied_ = 0;
};

} // namespace dv
