/*
 * Rewrites one record at a time by splitting it at the delimiter, rearranging its fields and
 * joining them again. Deleting, pasting and joining work on views into the record's line and build
 * the new line in the caller's string; the click-cut changes field texts, so it works on copies
 * and returns its result. The views are valid only while the line's bytes are, so `out` must not
 * be the buffer that holds the line.
 */
#include "view/FieldRewrite.h"

#include "common/SjisChar.h"
#include "common/SjisPos.h"
#include "common/Tokens.h"

namespace dv {

// Even an empty line gives one field, an empty one. The views own nothing.
void SplitLineFields(std::string_view line, char delimiter, std::vector<std::string_view>& fields) {
    fields.clear();
    ForEachLineField(line, delimiter, [&](std::string_view f) {
        fields.push_back(f);
        return true;
    });
}

void JoinLineFields(const std::vector<std::string_view>& fields, char delimiter, std::string& out) {
    out.clear();
    for (size_t i = 0; i < fields.size(); ++i) {
        if (i) out += delimiter;
        out += fields[i];
    }
}

namespace {

bool Marked(const int* marks, int markCount, size_t i) {
    // The index is checked before the read, so fields beyond the flags count as unmarked.
    return static_cast<int>(i) < markCount && marks[i] != 0;
}

// Fields of the line, padded with empty fields so that `target` exists.
void SplitPadded(std::string_view line, char delimiter, int target, std::vector<std::string_view>& fields) {
    SplitLineFields(line, delimiter, fields);
    // A line of two fields with target 4 grows to five, the last three empty. A negative target
    // pads nothing.
    if (target >= 0 && static_cast<size_t>(target) >= fields.size())
        fields.resize(static_cast<size_t>(target) + 1);
}

} // namespace

void RecordWithoutFields(std::string_view line, char delimiter, const int* marks, int markCount, int mode,
                         std::string& out) {
    // The vectors keep their memory from record to record; each is cleared before use, so no view
    // of an earlier line is read.
    thread_local std::vector<std::string_view> fields, kept;
    SplitLineFields(line, delimiter, fields);
    kept.clear();
    for (size_t i = 0; i < fields.size(); ++i) {
        const bool marked = Marked(marks, markCount, i);
        if (mode == 2 ? marked : !marked) kept.push_back(fields[i]);
    }
    JoinLineFields(kept, delimiter, out);
}

void RecordWithPastedFields(std::string_view line, char delimiter, const int* list, int moved, int target,
                            int side, std::string& out) {
    thread_local std::vector<std::string_view> fields, inserted, result;
    thread_local std::vector<char> isMoved;
    SplitPadded(line, delimiter, target, fields);
    const size_t n = fields.size();
    inserted.clear();
    isMoved.assign(n, 0);
    // As many list entries as the record has fields.
    for (size_t j = 0; j < n && list[j] >= 0; ++j) {
        const size_t k = static_cast<size_t>(list[j]);
        // A listed field the record lacks is inserted as an empty one, which keeps the columns of
        // short records aligned.
        inserted.push_back(k < n ? fields[k] : std::string_view{});
        if (moved && k < n) isMoved[k] = 1;
    }
    result.clear();
    for (size_t i = 0; i < n; ++i) {
        // For a,b,c,d with list 0,2, target 3 and side 1, moving gives b,d,a,c and copying gives
        // a,b,c,d,a,c.
        if (static_cast<int>(i) != target) {
            if (!isMoved[i]) result.push_back(fields[i]);
        } else if (isMoved[i]) {
            // A target that is itself moved is already in the inserted block, so the block takes
            // its place and the target is not added again.
            result.insert(result.end(), inserted.begin(), inserted.end());
        } else if (side > 0) {
            result.push_back(fields[i]);
            result.insert(result.end(), inserted.begin(), inserted.end());
        } else {
            result.insert(result.end(), inserted.begin(), inserted.end());
            result.push_back(fields[i]);
        }
    }
    JoinLineFields(result, delimiter, out);
}

void RecordWithJoinedFields(std::string_view line, char delimiter, const int* marks, int markCount,
                            int target, int before, int keepSources, std::string& out) {
    thread_local std::vector<std::string_view> fields, result;
    thread_local std::string joined;
    SplitPadded(line, delimiter, target, fields);
    const size_t n = fields.size();
    joined.clear();
    // The target is never its own source: its text enters once, and it always stays.
    if (!before) joined += fields[static_cast<size_t>(target)];
    for (size_t i = 0; i < n; ++i)
        if (static_cast<int>(i) != target && Marked(marks, markCount, i)) joined += fields[i];
    if (before) joined += fields[static_cast<size_t>(target)];
    result.clear();
    for (size_t i = 0; i < n; ++i) {
        if (static_cast<int>(i) == target)
            result.push_back(joined);
        else if (keepSources || !Marked(marks, markCount, i))
            result.push_back(fields[i]);
    }
    JoinLineFields(result, delimiter, out);
}

std::string RecordWithClickCut(const AppState& app, std::string_view line, char delimiter, int field,
                               int column, int mode) {
    std::vector<std::string_view> views;
    SplitLineFields(line, delimiter, views);
    if (field < 0 || static_cast<size_t>(field) >= views.size()) return std::string(line);
    std::vector<std::string> fields(views.begin(), views.end());
    const size_t f = static_cast<size_t>(field);
    const std::string cell = fields[f];
    if (mode == 1) {
        std::string left = LeftByByteLength(column, cell);
        // The rest starts where `left` really ended, not at `column`, so a character that did not
        // fit whole moves over with it.
        std::string rest = TrimBlanks(app, std::string_view(cell).substr(left.size()));
        fields[f] = std::move(left);
        if (f + 1 < fields.size())
            fields[f + 1].insert(0, rest);
        else if (!rest.empty())
            fields.push_back(std::move(rest)); // the last field's cut part becomes a field of its own
    } else {
        // The clicked character belongs to the left part, hence column + 1: abcdef at column 2
        // gives abc to the previous field and leaves def.
        std::string head = LeftByByteLength(column + 1, cell);
        // The cell is cut by the untrimmed length of `head`; trimming first would leave the blanks
        // at the start of the cell.
        fields[f] = cell.substr(head.size());
        head = TrimTrailingBlanks(head);
        if (f > 0)
            fields[f - 1] += head;
        else if (!head.empty())
            fields.insert(fields.begin(), std::move(head)); // likewise for the first field
    }
    std::string out;
    for (size_t i = 0; i < fields.size(); ++i) {
        if (i) out += delimiter;
        out += fields[i];
    }
    return out;
}

} // namespace dv
