// The record loop of the field commands: one pass over the working file into the
// output of the processing protocol (the caller has begun it), on the streaming of
// StreamAllRecords. Records outside the target range are copied as read; inside it
// each record is split at the current delimiter into field slots (views into the
// line, allocated once per run) and handed to the command, either field by field
// (RunFields: only the target fields, FieldMarks = 1) or whole (RunRecords). A record
// the command leaves alone is written byte for byte.
//
// Every rewritten record passes the record-limit check: a record the store would not
// load again (more than MaxFields fields or MaxRecordBytes bytes) stops the run with
// "フィールド数が"/"レコード長が" and 30136 before anything is committed, so the data
// stay as they were instead of the commit's re-open refusing the output.
//
// Beside the loop, InsertFieldAt: a new field placed left of, over or right of a
// field of a split record, or after a 1-based position.
#pragma once

#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "document/RecordLimit.h"
#include "platform/Ui.h"

namespace dv {

class WorkStore;

// A range of records, 0-based and inclusive; First = -1 selects none.
struct RecordRange {
    int First = -1;
    int Last = -1;
    bool Contains(int record) const { return First >= 0 && First <= record && record <= Last; }
};
// The view's selected records (SelFirstRecord .. SelLastRecord).
RecordRange ViewRecordRange(const WorkStore& store);
// Every record of the file.
RecordRange AllRecordsRange();

// One target record as the loop hands it to the command.
struct FieldRecord {
    int Index = 0;                            // 0-based record number
    std::string_view Line;                    // as read, without its line end
    std::span<const std::string_view> Fields; // its n fields, views into Line
    char Delimiter = ',';
    const int* Marks = nullptr; // the view's FieldMarks (MaxFields entries)

    int Count() const { return static_cast<int>(Fields.size()); }
    bool Marked(int j) const { return Marks[j] != 0; }
};

class FieldLoop {
public:
    // transform(j, text, out): true when target field j is written as `out`.
    using FieldStep = std::function<bool(int field, std::string_view text, std::string& out)>;
    // rebuild(record, out): true when the record is written as `out`, false to keep it.
    using RecordStep = std::function<bool(const FieldRecord& record, std::string& out)>;

    FieldLoop(WorkStore& store, UiOwner owner, RecordRange range);

    // 1 when every record was written; 0 after a reported failure (memory, the
    // record limit) or a failed read. The working file is read from its start.
    int RunFields(const FieldStep& transform);
    // The same for a command that can tell from the whole line that no field changes
    // (`mayChange` false): such a record is written as read without being split.
    using LineFilter = std::function<bool(std::string_view line)>;
    int RunFields(const FieldStep& transform, const LineFilter& mayChange);
    int RunRecords(const RecordStep& rebuild);
    // As RunRecords for commands that work on the whole line: Fields stays empty.
    int RunLines(const RecordStep& rebuild);

private:
    int Run(const RecordStep& rebuild, bool split);

    WorkStore& store_;
    UiOwner owner_;
    RecordRange range_;
    char delimiter_;
};

// The fields of a line as views into it: at most `maxFields` fields, the last of
// them taking the rest of the line (the store's split of a record).
void SplitFieldViews(std::string_view line, char delimiter, int maxFields,
                     std::vector<std::string_view>& fields);

// Where InsertFieldAt puts its value, relative to field k (0-based): a new field left
// of it, the value over it, a new field right of it; or AfterPosition: a new field
// after the first k fields (k = 0: in front).
enum class InsertSide { Left, Over, Right, AfterPosition };
// Writes the record's fields joined by the delimiter with `value` placed as `side`
// says. A record that does not reach the place (fewer than k + 1 fields; for
// AfterPosition fewer than k) gets nothing: false, and `out` is not touched.
bool InsertFieldAt(std::span<const std::string_view> fields, char delimiter, int k, InsertSide side,
                   std::string_view value, std::string& out);

} // namespace dv
