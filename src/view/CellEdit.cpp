/*
 * Holds the parts of cell editing that need no window: cleaning typed text, hit testing the grip
 * and writing the byte count.
 */
#include "view/CellEdit.h"

#include "common/Numbers.h"

namespace dv {

std::string CellTextFromEditor(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\t') {
            out += ' ';
        } else if (c == '\r' || c == '\n') {
            out += ' ';
            // The LF of a CR LF pair is passed over, so the pair gives one blank, not two.
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        } else {
            out += c;
        }
    }
    return out;
}

int IsNearEditGrip(int left, int top, int right, int bottom, int x, int y) {
    (void)left;
    const int cx = right + 3;
    // For right 100, top 20 and bottom 36 the centre is (103, 27), and x from 98 to 107 with y
    // from 22 to 31 hits.
    const int cy = top + (bottom - top + 4) / 2 - 3;
    return x >= cx - 5 && x < cx + 5 && y >= cy - 5 && y < cy + 5 ? 1 : 0;
}

std::string ByteCountLabel(size_t bytes) {
    std::string label = "(";
    label += InsertThousandsSeparators(std::to_string(bytes));
    label += ')';
    return label;
}

} // namespace dv
