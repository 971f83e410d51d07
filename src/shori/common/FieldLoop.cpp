/*
 * Runs a command's callback over the records of the working file and decides for each whether it
 * is kept, rewritten or ends the run. Run holds the shared steps, and the public variants differ
 * in who splits the line and when. RunFields builds on Run by wrapping the per-field callback in a
 * record callback that patches the line. InsertFieldAt stands apart and only joins fields that are
 * already split.
 */
#include "shori/common/FieldLoop.h"

#include <algorithm>
#include <climits>
#include <new>

#include "common/AppState.h"
#include "common/Message.h"
#include "common/SjisChar.h"
#include "document/WorkStore.h"
#include "view/FieldRewrite.h"

namespace dv {

RecordRange ViewRecordRange(const WorkStore& store) {
    return {store.SelFirstRecord, store.SelLastRecord};
}

RecordRange AllRecordsRange() {
    return {0, INT_MAX};
}

void SplitFieldViews(std::string_view line, char delimiter, int maxFields,
                     std::vector<std::string_view>& fields) {
    fields.clear();
    size_t start = 0;
    // The + 1 holds back the last slot for the rest of the line: "a,b,c,d" with maxFields 3 gives
    // "a", "b" and "c,d". An empty line still gives one empty field.
    while (static_cast<int>(fields.size()) + 1 < maxFields) {
        const size_t f = FindDelimiterByte(line, delimiter, start);
        if (f == std::string_view::npos) break;
        fields.push_back(line.substr(start, f - start));
        start = f + 1;
    }
    fields.push_back(line.substr(start));
}

FieldLoop::FieldLoop(WorkStore& store, UiOwner owner, RecordRange range)
    : store_(store), owner_(owner), range_(range) {
    const std::string& d = App().FieldDelimiter;
    // Read once here, so a run keeps one delimiter from its first record to its last.
    delimiter_ = d.empty() ? ',' : d[0];
}

int FieldLoop::Run(const RecordStep& rebuild, bool split) {
    if (!store_.WorkingFile || !store_.OutputFile || !store_.WorkingFile->Seek(0)) return 0;
    // The field slots, once per run: a record has at most FieldCount fields.
    const int slots = std::clamp(store_.FieldCount, 1, MaxFields);
    std::vector<std::string_view> fields;
    try {
        fields.reserve(static_cast<size_t>(slots));
    } catch (const std::bad_alloc&) {
        MessageBoxById(owner_, "", 30001, mb::Ok | mb::IconError);
        return 0;
    }
    FieldRecord rec;
    rec.Delimiter = delimiter_;
    rec.Marks = store_.FieldMarks.data();
    return StreamAllRecords(store_, owner_, [&](int i, std::string_view line, std::string& out) {
        // Tested before the split, so records outside the range cost no field search.
        if (!range_.Contains(i)) return RecordAction::Keep;
        if (split) SplitFieldViews(line, delimiter_, slots, fields);
        rec.Index = i;
        rec.Line = line;
        // Set again for each record, because the span takes the vector's current size. Without a
        // split the vector stays empty, and so does Fields.
        rec.Fields = fields;
        out.clear();
        if (!rebuild(rec, out)) return RecordAction::Keep;
        // Checked on the finished text, since a callback may add delimiters or lengthen fields.
        if (const char* what = RecordLimitExceeded(out, delimiter_)) {
            MessageBoxById(owner_, what, 30136, mb::Ok | mb::IconError);
            return RecordAction::Stop;
        }
        return RecordAction::Write;
    });
}

int FieldLoop::RunRecords(const RecordStep& rebuild) {
    return Run(rebuild, true);
}

int FieldLoop::RunLines(const RecordStep& rebuild) {
    return Run(rebuild, false);
}

int FieldLoop::RunFields(const FieldStep& transform) {
    return RunFields(transform, nullptr);
}

// Passes split = false to Run and splits here instead, after mayChange, so that a record the
// filter rules out is never searched for delimiters.
int FieldLoop::RunFields(const FieldStep& transform, const LineFilter& mayChange) {
    std::string segment;
    std::vector<std::string_view> fields;
    const int slots = std::clamp(store_.FieldCount, 1, MaxFields);
    fields.reserve(static_cast<size_t>(slots));
    return Run(
        [&](const FieldRecord& whole, std::string& out) {
            if (mayChange && !mayChange(whole.Line)) return false;
            FieldRecord r = whole;
            SplitFieldViews(r.Line, delimiter_, slots, fields);
            r.Fields = fields;
            // The line is copied up to each changed field; unchanged stretches stay as read.
            size_t copied = 0;
            bool changed = false;
            for (int j = 0; j < r.Count(); ++j) {
                if (!r.Marked(j)) continue;
                // One buffer serves all fields, so text left from the previous field must go
                // before transform appends.
                segment.clear();
                const std::string_view field = r.Fields[static_cast<size_t>(j)];
                if (!transform(j, field, segment)) continue;
                // The subtraction is valid only because each field is a view into this same line.
                // For "a,bb,c" with field 1 becoming "X", start is 2: "a," is copied, then "X",
                // copied moves to 4, and the tail ",c" completes "a,X,c".
                const size_t start = static_cast<size_t>(field.data() - r.Line.data());
                out.append(r.Line.substr(copied, start - copied));
                out += segment;
                copied = start + field.size();
                changed = true;
            }
            if (changed) out.append(r.Line.substr(copied));
            return changed;
        },
        false);
}

// With fields a, b, c and k = 1, Left and AfterPosition give a,v,b,c, Over gives a,v,c and Right
// gives a,b,v,c. The fields and the value must not be views into `out`, which is cleared before
// they are read.
bool InsertFieldAt(std::span<const std::string_view> fields, char delimiter, int k, InsertSide side,
                   std::string_view value, std::string& out) {
    const int n = static_cast<int>(fields.size());
    int at = k; // the value goes before field `at` (over it for Over); at = n: at the end
    switch (side) {
    case InsertSide::Left:
    case InsertSide::Over:
        if (k < 0 || k >= n) return false;
        break;
    case InsertSide::Right:
        if (k < 0 || k >= n) return false;
        at = k + 1;
        break;
    case InsertSide::AfterPosition:
        // k = n is allowed here, unlike above, since the value may follow the last field.
        if (k < 0 || k > n) return false;
        break;
    }
    out.clear();
    // A flag rather than a test for empty `out`: after an empty first field, that test would drop
    // the delimiter and shift the fields.
    bool first = true;
    auto put = [&](std::string_view text) {
        if (!first) out += delimiter;
        out += text;
        first = false;
    };
    for (int j = 0; j < n; ++j) {
        if (j == at) {
            put(value);
            if (side == InsertSide::Over) continue;
        }
        put(fields[static_cast<size_t>(j)]);
    }
    // The loop ends at n - 1, so a value for the end is still to be written.
    if (at == n) put(value);
    return true;
}

} // namespace dv
