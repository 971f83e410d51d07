/*
 * Describes the profile keys of a workbook range and turns its ends into the values the bridge
 * takes, where the last value of a box stands for an open end.
 */
#include "office/commands/WorkbookRange.h"

#include "common/SettingList.h"
#include "office/bridge/XlsSub.h"

namespace dv {

namespace {

// A line end of 9999 becomes xls::ToEnd while 9998 stays a real limit, so 9999 cannot be asked for
// as an exact last row.
int OpenEnded(int value, int last) {
    return value >= last ? xls::ToEnd : value;
}

} // namespace

SettingList<WorkbookRange> WorkbookRange::Settings(int firstGroup, int sheetEOutside) {
    using O = WorkbookRange;
    // clang-format off
    return SettingList<O>{
        Int("SheetS", &O::SheetS, 1, LastSheet).OrElse(1).SavedIn(firstGroup),
        Int("SheetE", &O::SheetE, 1, LastSheet).OrElse(sheetEOutside).SavedIn(firstGroup),
        Int("LineS", &O::LineS, 1, LastLine).OrElse(1).SavedIn(firstGroup + 1),
        Int("LineE", &O::LineE, 1, LastLine).OrElse(LastLine).SavedIn(firstGroup + 1),
        Int("ColumnS", &O::ColumnS, 1, LastLine).OrElse(1).SavedIn(firstGroup + 2),
        Int("ColumnE", &O::ColumnE, 1, LastLine).OrElse(LastLine).SavedIn(firstGroup + 2),
    };
    // clang-format on
}

int WorkbookRange::SheetEnd() const {
    return OpenEnded(SheetE, LastSheet);
}

int WorkbookRange::LineEnd() const {
    return OpenEnded(LineE, LastLine);
}

int WorkbookRange::ColumnEnd() const {
    return OpenEnded(ColumnE, LastLine);
}

} // namespace dv
