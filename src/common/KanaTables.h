// The two half-width -> full-width katakana tables. Each row is the half-width
// form followed by its full-width form (CP932 bytes). Rows are applied in order,
// the voiced table before the plain one, so that a kana with its voicing mark
// becomes one voiced character rather than a kana and a stray mark.
#pragma once

#include <array>
#include <string_view>

namespace dv {

inline constexpr int HankakuKanaRows = 61;
inline constexpr int HankakuDakuonRows = 25;

// Half-width kana or punctuation byte (1 byte), then the full-width form (2 bytes).
extern const std::array<std::string_view, HankakuKanaRows> HankakuKanaTable;
// Half-width kana byte and voiced or semi-voiced mark (2 bytes), then the full-width form.
extern const std::array<std::string_view, HankakuDakuonRows> HankakuDakuonTable;

} // namespace dv
