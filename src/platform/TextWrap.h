// Breaking a user-interface text (UTF-8) into lines that fit a width, at the points
// where a Japanese text may be broken.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace dv {

// Measures a piece of text in the caller's unit (pixels, or characters in tests).
using TextWidthFn = std::function<int(std::string_view)>;

// The lines of `text`: each of its own lines ("\n") as it is when it fits `maxWidth`,
// else broken into pieces that fit. A piece ends at its best point in its second half
// (in its first half only when the second has none): after a blank, a Japanese comma
// or full stop, a closing bracket or a path separator, or before an opening bracket;
// else after a particle (を, が, は; に, の, で … before kanji, katakana or Latin text);
// else where kana meet kanji, katakana or Latin text; else between two characters that
// may be parted, never inside a run of letters or digits nor before a small kana, ん,
// a prolonged sound mark or a punctuation mark; failing all, at the last character
// that fits. Blanks at the break are dropped.
std::vector<std::string> WrapText(std::string_view text, int maxWidth, const TextWidthFn& width);

} // namespace dv
