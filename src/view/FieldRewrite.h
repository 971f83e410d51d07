// Field rewrites of the grid: deleting or keeping the marked fields, pasting copied
// or cut fields at another field, joining the marked fields into one, and cutting a
// cell at a clicked character. Each record is split at the current delimiter (the
// trail byte of a double-byte character is never a delimiter) and joined again; no
// text is quoted or unquoted.
//
// The record functions are pure; the workers run them over every record of the
// working file into the output of the processing protocol.
//
// Text is never dropped: a record shorter than the target field is padded with empty
// fields up to the target, a click-cut in the first or last field keeps the cut part
// as a field of its own, and removed fields leave no empty field behind.
#pragma once

#include <algorithm>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "common/SjisChar.h"
#include "platform/Ui.h"

namespace dv {

class AppState;
class WorkStore;
struct GridState;

// Calls onField(field) for each field of a line, in order, until it returns false.
// Delimiters are found character-wise: the trail byte of a double-byte character
// never ends a field (found by a byte search, as CountDelimiters finds them).
template <class OnField> void ForEachLineField(std::string_view line, char delimiter, OnField onField) {
    size_t start = 0;
    for (size_t f = FindDelimiterByte(line, delimiter, 0); f != std::string_view::npos;
         f = FindDelimiterByte(line, delimiter, start)) {
        if (!onField(line.substr(start, f - start))) return;
        start = f + 1;
    }
    onField(line.substr(start));
}

// The fields of a line as views into it.
void SplitLineFields(std::string_view line, char delimiter, std::vector<std::string_view>& fields);
void JoinLineFields(const std::vector<std::string_view>& fields, char delimiter, std::string& out);

// ---- One record --------------------------------------------------------------------

// mode 1: the marked fields removed; mode 2: only the marked fields kept.
// marks: one flag per field (at least as many as the line has fields, else unmarked).
void RecordWithoutFields(std::string_view line, char delimiter, const int* marks, int markCount, int mode,
                         std::string& out);

// Inserts the fields of `list` (field numbers ended by -1) before (side -1) or after
// (side 1) field `target`; moved = 1 takes them out of their places.
void RecordWithPastedFields(std::string_view line, char delimiter, const int* list, int moved, int target,
                            int side, std::string& out);

// The marked fields' texts joined onto field `target` (in front of it with before = 1);
// the marked fields stay with keepSources = 1, else they are removed.
void RecordWithJoinedFields(std::string_view line, char delimiter, const int* marks, int markCount,
                            int target, int before, int keepSources, std::string& out);

// Cuts field `field` at `column` bytes (never inside a character). mode 1 (right cut):
// the part after the column goes, blanks trimmed by the settings, in front of the next
// field; mode 0 (left cut): the part up to and including the column goes, trailing
// blanks trimmed, to the end of the previous field.
std::string RecordWithClickCut(const AppState& app, std::string_view line, char delimiter, int field,
                               int column, int mode);

// ---- Workers over the working file ---------------------------------------------------

// What a record's step asks of the stream: write the record as read, write the
// step's `out` in its place, leave the record out of the output, or stop the run
// (the step has reported why).
enum class RecordAction { Keep, Write, Drop, Stop };

// Streams every record through `step` into the output file, with progress.
// 1 done; 0 when the step stopped the run, memory ran out (message 30001) or a read failed
// (the data's name and the reason with 30003).
int StreamAllRecords(
    WorkStore& store, UiOwner owner,
    const std::function<RecordAction(int record, std::string_view line, std::string& out)>& step);

// Streams every record through `rewrite` into the output file, with progress.
// 1 done; 0 when memory ran out (message 30001) or a read failed.
int RewriteAllRecords(
    WorkStore& store, UiOwner owner,
    const std::function<void(int record, std::string_view line, std::string& out)>& rewrite);

// The caller has begun the output and positioned the working file at its start.
int WriteWithoutFields(WorkStore& store, UiOwner owner, int mode);
// 0 when both field lists are empty.
int PasteFields(WorkStore& store, const GridState& grid, UiOwner owner, int target, int side);

// Begin output, seek to the start, run the worker, commit without re-detection;
// on success the processing time is shown, the progress reset and the data marked
// modified. 1 when committed. A worker's 1 is its output written; any other result
// (0 failed, 2 nothing to change) drops the output, as a dialog's run does, and gives 0.
int RunFieldsProcessing(WorkStore& store, UiOwner owner, const std::function<int()>& worker);

// Each its own processing. 1 after a successful commit.
int JoinFields(WorkStore& store, UiOwner owner, int target, int before, int keepSources);
// The view's top record and its offset are kept.
int ClickCut(WorkStore& store, UiOwner owner, int record, int field, int column, int clickCutMode);

} // namespace dv
