// Room made in advance from a size or a count that comes from outside the program (a
// file's size, a count read from a file) is only a hint of what will be needed: a sparse
// file or one that states more than it holds can name far more room than its contents
// take. The hint is capped, and when even that much cannot be had the container grows
// as it is filled instead.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <exception>

namespace dv {

// The most bytes a hint makes room for at once; beyond it a container grows as filled.
inline constexpr uint64_t ReserveHintMaxBytes = uint64_t(256) << 20;

// Reserves room for about `count` elements of `c`, at most ReserveHintMaxBytes worth;
// nothing when that cannot be had.
template <typename Container> void ReserveHint(Container& c, uint64_t count) noexcept {
    const uint64_t most = ReserveHintMaxBytes / sizeof(typename Container::value_type);
    try {
        c.reserve(static_cast<size_t>(std::min(count, most)));
    } catch (const std::exception&) {
        // Without the room: the container grows as it is filled.
    }
}

} // namespace dv
