#include "document/RecordSpanWriter.h"

#include <algorithm>

#include "document/RecordReader.h"
#include "document/TextStream.h"

namespace dv {

RecordSpanWriter::RecordSpanWriter(TextStream& data, RecordReader& reader, TextStream& out,
                                   int64_t pieceBytes)
    : data_(data), reader_(reader), out_(out), pieceBytes_(std::max<int64_t>(1, pieceBytes)) {}

bool RecordSpanWriter::Add(int64_t offset, int64_t length) {
    if (end_ >= 0 && offset == end_ + 2) {
        end_ = offset + length;
        return true;
    }
    if (!Finish()) return false;
    start_ = offset;
    end_ = offset + length;
    return true;
}

bool RecordSpanWriter::AddText(std::string_view record) {
    if (!Finish()) return false;
    out_.WriteLine(record);
    return true;
}

bool RecordSpanWriter::Finish() {
    if (end_ < 0) return true;
    const int64_t start = start_, n = end_ - start_;
    end_ = -1;
    // Until a copy has lost the output's index, only a span of half the data or more is
    // worth its loss.
    const int64_t copyFrom = copied_ > 0 ? pieceBytes_ : std::max(pieceBytes_, data_.Size() / 2);
    if (n >= copyFrom) {
        if (!data_.Seek(start)) return false;
        // A failed copy fails the output (its commit refuses it, as after any failed
        // write of it), or the data when they ended short.
        if (!out_.CopyFrom(data_, n)) return !data_.Failed();
        copied_ += n;
    } else {
        std::string_view piece;
        for (int64_t at = start; at < start + n; at += static_cast<int64_t>(piece.size())) {
            if (!reader_.Read(at, std::min(pieceBytes_, start + n - at), piece)) return false;
            out_.Write(piece);
        }
    }
    out_.Write(std::string_view("\r\n", 2));
    return true;
}

} // namespace dv
