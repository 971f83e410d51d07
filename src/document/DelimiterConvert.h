// The two in-place conversions of the loaded data between comma-separated and
// TAB-separated form. Both rewrite the working file byte for byte (the delimiter has
// one byte either way), so the index stays valid and no undo level is made: undo still
// returns to the state before the last processing, and a waiting redo ends.
#pragma once

#include <functional>
#include <string_view>

#include "platform/Ui.h"

namespace dv {

class TextStream;
class WorkStore;

// The same-length rewrite of a stream; ReplaceInFileSameLength unless a test gives
// another.
// Redraws the grid (the view's RedrawGrid).
using Redraw = std::function<void()>;
// Scrolls the grid to show a record (0-based) at its top, as near as the grid allows.
using ShowRecord = std::function<void(int record)>;
using SameLengthRewrite = std::function<int(TextStream*, std::string_view from, std::string_view to)>;

// Replaces `from` by `to`, a character that occurs nowhere in the stream. When the
// rewrite fails part-way, `to` is replaced by `from` again, which restores the data
// exactly. 1 done, 0 failed (the data as before when the reversal went through).
int ReplaceAbsentInPlace(TextStream* stream, std::string_view from, std::string_view to,
                         const SameLengthRewrite& rewrite = {});

// Comma-separated to TAB-separated: the first free candidate delimiter (30302 tells
// which, 30306 when none is free) replaces every comma. 1 converted, 0 not.
int ConvertCsvToTsv(WorkStore& store, UiOwner owner, const Redraw& redraw,
                    const SameLengthRewrite& rewrite = {});
// TAB-separated to comma-separated: refused with 30305 when a line holds a comma, after
// the view has been scrolled to it (`show`) and redrawn. 1 converted, 0 not.
int ConvertTsvToCsv(WorkStore& store, UiOwner owner, const Redraw& redraw, const ShowRecord& show = {},
                    const SameLengthRewrite& rewrite = {});

} // namespace dv
