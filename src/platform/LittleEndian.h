// Numbers stored little-endian in a file's bytes (the compound file, a binary workbook's
// records), and the cursor every field of such bytes is read through.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string_view>
#include <vector>

namespace dv {

inline unsigned Le16(const unsigned char* p) {
    return unsigned(p[0]) | unsigned(p[1]) << 8;
}
inline uint32_t Le32(const unsigned char* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
// An IEEE double of eight bytes.
inline double Le64Double(const unsigned char* p) {
    uint64_t bits = 0;
    for (int i = 7; i >= 0; --i) bits = bits << 8 | p[i];
    double value = 0;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

using Bytes = std::span<const unsigned char>;

// Bytes read from their front, each read checked against what is left: a read past the
// end gives zeros and fails the cursor, which stays failed (at its end) from then on.
// The bytes may come in parts (a record and the records that continue it, joined, each
// part's end in `ends`): numbers read across parts as one, and PartLeft, NextPart let a
// reader walk the parts one by one, an empty one too.
class ByteCursor {
public:
    ByteCursor() = default;
    explicit ByteCursor(Bytes bytes, const std::vector<size_t>* ends = nullptr)
        : data_(bytes.data()), size_(bytes.size()), ends_(ends && !ends->empty() ? ends : nullptr) {}
    explicit ByteCursor(std::string_view bytes, const std::vector<size_t>* ends = nullptr)
        : ByteCursor(Bytes(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()), ends) {}

    bool Ok() const { return ok_; }
    size_t Size() const { return size_; }
    size_t Place() const { return at_; }
    size_t Left() const { return size_ - at_; }
    bool Has(size_t n) const { return ok_ && n <= size_ - at_; }
    bool Fail() {
        ok_ = false;
        at_ = size_;
        if (ends_) part_ = ends_->size() - 1;
        return false;
    }

    unsigned U8() { return Has(1) ? Advance(1)[0] : (Fail(), 0u); }
    unsigned U16() { return Has(2) ? Le16(Advance(2)) : (Fail(), 0u); }
    uint32_t U32() { return Has(4) ? Le32(Advance(4)) : (Fail(), 0u); }
    double F64() { return Has(8) ? Le64Double(Advance(8)) : (Fail(), 0.0); }
    bool Skip(uint64_t n) {
        return n <= Left() && Has(static_cast<size_t>(n)) ? (Advance(static_cast<size_t>(n)), true) : Fail();
    }
    // The next `n` bytes, passed over; none where fewer are left.
    Bytes Take(size_t n) { return Has(n) ? Bytes(Advance(n), n) : (Fail(), Bytes()); }
    // A cursor of the next `n` bytes alone (of one part), passed over here.
    ByteCursor Sub(size_t n) { return ByteCursor(Take(n)); }
    // The fields at a place of their own, from the front, leaving the cursor where it is.
    ByteCursor From(size_t at) const {
        ByteCursor c = *this;
        c.at_ = 0;
        c.part_ = 0;
        if (!c.Skip(at)) c.Fail();
        return c;
    }

    // Bytes left in the part the cursor stands in (all left, for bytes of one part; none
    // once failed).
    size_t PartLeft() const {
        if (!ends_) return Left();
        return (*ends_)[part_] > at_ ? (*ends_)[part_] - at_ : 0;
    }
    // Whether the cursor stands at the end of a part (or of the bytes).
    bool AtPartEnd() const { return PartLeft() == 0; }
    // Goes on to the next part, from the end of this one; false (failed) where there is
    // none.
    bool NextPart() {
        if (!ok_ || !ends_ || PartLeft() != 0 || part_ + 1 >= ends_->size()) return Fail();
        ++part_;
        return true;
    }

private:
    const unsigned char* Advance(size_t n) {
        const unsigned char* p = data_ + at_;
        at_ += n;
        if (ends_)
            while (part_ + 1 < ends_->size() && (*ends_)[part_] < at_) ++part_;
        return p;
    }

    const unsigned char* data_ = nullptr;
    size_t size_ = 0, at_ = 0, part_ = 0;
    const std::vector<size_t>* ends_ = nullptr;
    bool ok_ = true;
};

} // namespace dv
