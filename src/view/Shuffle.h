// The three shuffles of the grid's target range: records into a random order, field
// values among the selected records (each field on its own or all target fields
// together), and the characters inside each target field. One object per command; it
// asks its questions, confirms the range and writes one output through the store's
// output protocol, so the result can be undone. Random numbers come from the process's
// run-time generator (CrtRand).
#pragma once

#include <string>
#include <vector>

#include "view/ShoriSub.h"

namespace dv {

class WorkStore;

class CShuffle {
public:
    enum Mode { Records = 0, Fields = 1, Chars = 2 };

    CShuffle(WorkStore& owner, QuickTarget target, int mode, QuickViewHooks* hooks = nullptr);

    WorkStore& owner;
    int mode;
    int keepCombination = 0;
    std::vector<std::string> RecordOrder;
    std::vector<std::vector<std::string>> FieldColumns;

    // Asks, confirms and runs the shuffle of the mode.
    void ConfirmAndShuffle();
    // Writes the output: records before the range, the shuffled range, the records after.
    int ShuffleSelection();
    int ShuffleRecords();
    int ShuffleFields();
    int ShuffleChars();
    // The characters of one text in random order; double-byte characters stay whole.
    std::string ShuffleText(const std::string& text);

private:
    QuickTarget target_;
    QuickViewHooks defaultHooks_;
    QuickViewHooks* hooks_;

    bool IsTargetField(int f) const;
    void CopyRecord(int count);
    // Seeks the working file to `record`; false, with readFailure_ set, when its start
    // cannot be read.
    bool SeekRecord(int record);
    std::string readFailure_; // why a record could not be read; empty: the working stream's
};

} // namespace dv
