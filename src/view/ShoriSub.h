// The quick operations of the grid's context menus and of six ribbon commands: one
// engine object per operation, built on the caller's stack over the main view.
//
// Every operation that changes data reads the working file from its start and writes
// one output through the store's output protocol, so it can be undone one level. The
// pad operations (9, 151, 152) measure the longest field first and write in a second
// pass; the data checks (901-918) write nothing and only move the view to the record
// they find. The engine takes the view's selection by reference (QuickTarget) and the
// grid's window services through QuickViewHooks, so it runs headless in tests.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/DateTime.h"
#include "platform/Ui.h"
#include "view/FieldWorkers.h"
#include "view/GridSelection.h"

namespace dv {

class AppState;
class WorkStore;

// The view's target range and clicked cell, by reference: the engine reads it, may
// restore or widen it, and moves the clicked cell.
struct QuickTarget {
    int& SelFirstRecord;
    int& SelLastRecord;
    int* FieldMarks; // one flag per field (MaxFields entries)
    int& CurrentField;
    int& ClickedRecord;
    int& ClickedField;

    // The selection the store keeps, with the clicked cell held by the caller.
    static QuickTarget Of(WorkStore& store, int& clickedRecord, int& clickedField);
};

// What the operations need of the grid window. The view implements it; without one
// (tests, tools) the defaults below apply.
class QuickViewHooks {
public:
    virtual ~QuickViewHooks() = default;
    virtual UiOwner Owner() { return nullptr; }
    virtual void RecalcLayout() {}
    virtual void RedrawGrid() {}
    // Brings record `record` into view at column `column` without changing the selection.
    virtual void ScrollToCell(int record, int column);
    // Whether the Shift key is down (data checks search upwards then).
    virtual bool ShiftKeyDown() { return false; }
    // Asks the first serial number of type 1 (the number-entry dialog); false on Cancel.
    virtual bool AskFirstSerialNumber(int& first) {
        first = 1;
        return true;
    }
    // Asks the reference date of the age conversion 3209 (the base-date dialog); false on Cancel.
    virtual bool AskBaseDate(DateValue& /*date*/) { return false; }

    WorkStore* Store = nullptr; // set by the engine
};

// Character kind of the first character of a text (data checks 915 and 916).
int CharClassOfFirstChar(std::string_view text);

class CShoriSub {
public:
    CShoriSub(WorkStore& view, QuickTarget target, QuickViewHooks* hooks = nullptr);

    // Date of the age conversion of type 3209 (set by the caller from the base-date dialog).
    DateValue BaseDate{0, false};
    WorkStore& OwnerView;

    // Runs quick operation `type`; argument: extra copies of type 3. 1 committed, 0 not.
    int ExecuteQuickOperation(int type, int argument);
    // Pads the selected fields in front to their longest length (types 9, 151, 152).
    int PadFieldsToLongest(int type);
    // Searches field `field` from the clicked record for the next record that breaks the
    // rule of type 901-918 and moves the view there.
    int FindBreakInColumn(int type, int field);
    // Applies one single-field conversion to each selected field of the row.
    std::string ConvertMarkedFields(FieldRow& row, int mode, int type);
    void SelectFoundRecord(int record);

private:
    QuickTarget target_;
    QuickViewHooks defaultHooks_;
    QuickViewHooks* hooks_;

    bool RefuseEmptyData();
    bool AllFieldsMarked() const;
    // The target fields as kept in "Last"/"SelField" (CP932).
    std::string FieldText();
    SelectionRef Selection();
};

// The view's entry for a quick operation: type 3209 first asks the base date (nothing
// happens on Cancel), types 901-999 check the current field (nothing without one), every
// other type runs ExecuteQuickOperation. 1 when an output was committed or a check ran.
int RunQuickOperation(WorkStore& view, QuickTarget target, QuickViewHooks* hooks, int type, int argument);

} // namespace dv
