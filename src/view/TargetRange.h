// The target range of the processings: the text forms in which the selected
// records and fields are shown in a processing dialog and kept in the profile
// ("Last"/"SelRecord", "Last"/"SelField"), reading a kept text back onto new
// data (clamped, never refused), and the dialog-side steps that fill the range
// when a dialog opens or one of its range buttons is pressed.
//
// Texts here are CP932 (the wave dash between two numbers is one double-byte
// character); the dialog controls get them converted to UTF-8.
#pragma once

#include <string>
#include <string_view>

#include "platform/Profile.h"
#include "platform/Ui.h"
#include "view/GridSelection.h"

namespace dv {

inline constexpr int RecordRangeControl = 633;
inline constexpr int FieldRangeControl = 634;
// The picture buttons beside the range and their pictures.
inline constexpr int AllRecordsButton = 637;
inline constexpr int FromSecondRecordButton = 702;
inline constexpr int AllFieldsButton = 638;
enum TargetRangePicture { IDB_ALLREC32, IDB_ALLSEL32, IDB_ALL2REC };

// The range controls of a processing dialog, as the target range fills them.
class TargetRangeDialog {
public:
    virtual ~TargetRangeDialog() = default;
    // Owner window of the questions.
    virtual UiOwner RangeOwner() = 0;
    // Text of control 633 or 634 (UTF-8).
    virtual void SetRangeText(int control, const std::string& utf8) = 0;
    // The dialog's own copy of the record range (dialogs whose worker keeps it).
    virtual void SetDialogRecordRange(int /*first*/, int /*last*/) {}
};

// n with thousands separators: 1,250.
std::string GroupDigits(long long n);
// " ～ " in CP932.
const std::string& RangeDash();

// Record text of 0-based first..last: "a ～ b", or b alone for one record.
std::string RecordRangeText(int first, int last);
// "1 ～ " and the grouped count: the text for all records or all fields.
std::string AllRangeText(int count);
// 1-based numbers of the marked fields among the first fieldCount, joined by ", ".
std::string MarkedFieldsText(const SelectionRef& s);

// Reads a kept record text: first and last (0-based, clamped and ordered).
// False when the text is empty or its range starts beyond the data.
bool ParseRecordRangeText(std::string_view text, int recordCount, int& first, int& last);
// A kept range of 0-based records a..b brought into the data: both ends clamped to the
// records, a reversed pair swapped. False when there are no records.
bool ClampRecordRange(long long a, long long b, int recordCount, int& first, int& last);
// Adds the marks of a kept field text to the selection (nothing is cleared);
// the smaller end of a range, or the first listed field, becomes current.
// False for an empty text.
bool ApplyFieldRangeText(std::string_view text, SelectionRef s);

// The selection operations of the target range; `redraw` is set when the grid
// must be redrawn.
struct TargetRange {
    SelectionRef Sel;
    Profile& Prof;
    bool Redraw = false;

    // Restores the kept record and field texts that were asked for. A part kept empty
    // takes all records (all fields) when `emptyTakesAll`, else it leaves the part unset.
    // 0 when both parts were asked and neither was restored, else 1.
    int ApplySavedSelection(int records, int fields, bool emptyTakesAll = true);
    int SetupTargetRange(TargetRangeDialog& dlg);
    int ShowTargetRecords(TargetRangeDialog& dlg);
    int ShowTargetFields(TargetRangeDialog& dlg, int forbidAll);
    void SelectAllFieldsForDialog(TargetRangeDialog& dlg);
    void SelectSingleField(int field);
    // The dialogs with one target field: the current field becomes the only marked one;
    // without a current field the saved field (0-based, clamped) becomes the marked and
    // current field. Returns the current field.
    int EstablishSingleTargetField(int savedField);
    void MarkField(int field);
    void OnTargetAllRecords(TargetRangeDialog& dlg);
    void OnTargetFromSecondRecord(TargetRangeDialog& dlg);
    void OnTargetAllRecordsKeep(TargetRangeDialog& dlg);
    void OnTargetFromSecondRecordKeep(TargetRangeDialog& dlg);
    void OnTargetAllFields(TargetRangeDialog& dlg) { SelectAllFieldsForDialog(dlg); }
    // Field spins: the new 1-based value, clamped to 1..FieldCount, becomes the single field.
    int OnFieldSpinDelta(int position, int delta);
    // Key-field spin: the current field loses its mark; field `field` (0-based, clamped
    // to the fields) becomes the current field and is marked.
    void OnCurrentFieldSpin(int field);

private:
    void PutRecordText(TargetRangeDialog& dlg, const std::string& text);
    void PutFieldText(TargetRangeDialog& dlg, const std::string& text);
    bool AskAllRecords(TargetRangeDialog& dlg, const std::string& prefix);
};

} // namespace dv
