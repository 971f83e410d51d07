// The sheets, rows and columns of workbooks to read: the range group that the workbook
// conversion and the batch open keep in their profile sections and show in the same boxes
// (WorkbookRangeBoxes).
#pragma once

namespace dv {

template <class S> class SettingList;

struct WorkbookRange {
    // The last value of each box, meaning "to the end" as a range's end.
    static constexpr int LastSheet = 999;
    static constexpr int LastLine = 9999;

    int SheetS = 1, SheetE = LastSheet;
    int LineS = 1, LineE = LastLine;
    int ColumnS = 1, ColumnE = LastLine;

    // The keys SheetS … ColumnE, each held to its box's range; a stored value outside it
    // reads as the value's default, but the last sheet as `sheetEOutside` (the batch open
    // restores 1 there). The dialogs save a row of boxes as they read it: sheets in group
    // `firstGroup`, rows in the next, columns in the one after.
    static SettingList<WorkbookRange> Settings(int firstGroup, int sheetEOutside);

    // The ends as the bridge takes them: the last value of a box as xls::ToEnd.
    int SheetEnd() const;
    int LineEnd() const;
    int ColumnEnd() const;
};

} // namespace dv
