// A list of texts kept back to back in one buffer with their start offsets: the values
// of a run (one per record) without a string object per record.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace dv {

class TextList {
public:
    size_t Size() const { return starts_.size(); }
    bool Empty() const { return starts_.empty(); }
    // Total bytes of all texts.
    size_t Bytes() const { return buffer_.size(); }

    std::string_view operator[](size_t i) const {
        const auto begin = static_cast<size_t>(starts_[i]);
        const size_t end = i + 1 < starts_.size() ? static_cast<size_t>(starts_[i + 1]) : buffer_.size();
        return std::string_view(buffer_).substr(begin, end - begin);
    }

    void Append(std::string_view text) {
        starts_.push_back(static_cast<int64_t>(buffer_.size()));
        buffer_.append(text);
    }
    // Appends an entry whose text the caller writes at the end of the returned buffer
    // (for writers that append in segments).
    std::string& AppendOpen() {
        starts_.push_back(static_cast<int64_t>(buffer_.size()));
        return buffer_;
    }

    void Reserve(size_t count, size_t bytes) {
        starts_.reserve(count);
        buffer_.reserve(bytes);
    }
    void Clear() {
        starts_.clear();
        buffer_.clear();
    }
    void Swap(TextList& other) noexcept {
        starts_.swap(other.starts_);
        buffer_.swap(other.buffer_);
    }

private:
    std::vector<int64_t> starts_;
    std::string buffer_;
};

} // namespace dv
