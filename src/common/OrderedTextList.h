// The texts of a TextList seen through an order of their own: entry i is the text
// with index Order()[i]. Sorting, shuffling and blanking the entries move 32-bit
// indexes, never a text; an entry given a new text has it appended to the list
// (a run of equal new texts, such as blank entries, shares one copy).
#pragma once

#include <cstdint>
#include <numeric>
#include <stdexcept>
#include <string_view>
#include <utility>
#include <vector>

#include "common/TextList.h"

namespace dv {

class OrderedTextList {
public:
    OrderedTextList() = default;
    // The list's texts in the order they were appended.
    explicit OrderedTextList(TextList texts) : texts_(std::move(texts)) { ResetOrder(); }

    // The texts themselves: writers append to them, then call ResetOrder.
    TextList& Texts() { return texts_; }
    const TextList& Texts() const { return texts_; }
    // Entry i becomes text i, for every text appended so far.
    void ResetOrder() {
        if (texts_.Size() > UINT32_MAX) throw std::length_error("OrderedTextList: too many texts");
        order_.resize(texts_.Size());
        std::iota(order_.begin(), order_.end(), uint32_t{0});
    }

    size_t Size() const { return order_.size(); }
    bool Empty() const { return order_.empty(); }
    std::string_view operator[](size_t i) const { return texts_[order_[i]]; }

    // Entry i becomes `text`: the last appended text when equal, else a new one.
    void Set(size_t i, std::string_view text) {
        const size_t n = texts_.Size();
        if (n == 0 || texts_[n - 1] != text) {
            if (n >= UINT32_MAX) throw std::length_error("OrderedTextList: too many texts");
            texts_.Append(text);
        }
        order_[i] = static_cast<uint32_t>(texts_.Size() - 1);
    }
    void Swap(size_t i, size_t j) { std::swap(order_[i], order_[j]); }

    // The order, for a sort that compares Text(index).
    std::vector<uint32_t>& Order() { return order_; }
    std::string_view Text(uint32_t index) const { return texts_[index]; }

private:
    TextList texts_;
    std::vector<uint32_t> order_;
};

} // namespace dv
