// One pass over the bytes of a data file that finds its records and fields: the
// index entries, the counts and lengths, the field widths, and whether every line
// ends in CR LF.
//
// Rules (the store's delimiter model): lines end at CR LF, LF or CR; inside a line a
// byte 0x81-0x9F or 0xE0-0xFE is a lead byte and takes the next byte whatever its
// value, so a delimiter that follows a lead byte is not a delimiter. The lead-byte
// pairing is found 64 bytes at a time with bit masks: a byte is consumed as a trail
// byte exactly when it follows an odd-length run of lead-range bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "platform/PageMemory.h"

namespace dv {

class TextStream;

class LineScanner {
public:
    enum class Error { None, RecordTooLong, TooManyFields, TooLarge };

    // widths: MaxFields counters to raise (may be null); index: where the 11-byte
    // entries go (may be null).
    LineScanner(char delimiter, int* widths, TextStream* index);

    // The next bytes of the file, in order.
    void Feed(const char* data, size_t n);
    // Ends the scan. With addLineEnd the caller ends the file in CR LF: a last line
    // without line end counts as if CR LF followed it, and a CR as the last byte as if
    // its LF followed. False when an index write failed.
    bool Finish(bool addLineEnd);

    bool Failed() const { return error_ != Error::None; }
    Error GetError() const { return error_; }
    // The record's length as the index counts it, for RecordTooLong.
    int64_t ErrorLength() const { return errorLength_; }
    // True while every line end seen was CR LF.
    bool Clean() const { return clean_; }

    int Records = 0;
    int FieldCount = 0;
    int MostFieldsRecord = 0;
    int FewestFields = 0x7FFFFFFF;
    int FewestFieldsRecord = 0;
    int LongestLine = 0;
    int LongestLineRecord = 0;
    int ShortestLine = 0x7FFFFFFF;
    int ShortestLineRecord = 0;

private:
    void Block(const char* p, int64_t base, size_t valid);
    void Events(const char* p, int64_t base, uint64_t delims, uint64_t eol, size_t valid);
    void Delimiters(uint64_t d, int64_t base);
    void LineEnd(int64_t end, int64_t next, int64_t counted);
    void FlushEntries();

    char delimiter_;
    int* widths_;
    TextStream* index_;
    PageMemory entries_; // whole pages, given back to the system with the scanner
    size_t entriesSize_ = 0;
    size_t used_ = 0;

    int64_t total_ = 0;    // bytes fed
    uint64_t prevOdd_ = 0; // the last block ended inside an odd run of lead-range bytes

    int64_t lineStart_ = 0;
    int64_t fieldStart_ = 0;
    int fields_ = 1;
    int64_t pendingCr_ = -1;
    bool clean_ = true;
    bool indexFailed_ = false;
    Error error_ = Error::None;
    int64_t errorLength_ = 0;
};

} // namespace dv
