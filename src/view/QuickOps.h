// The table of the quick operations: which type numbers exist, how each is
// classified (whole-file, field, ribbon) and the texts shown for it. Texts are UTF-8.
#pragma once

#include <string>

namespace dv::quick {

// A type that the engine carries out (the listed numbers; other numbers inside a band
// are refused, since no command passes them).
bool IsKnownType(int type);
// Types that always work on every record whatever the record selection.
bool IsWholeFileType(int type);
// Types that change or compare the selected fields and need a field selection.
bool IsFieldType(int type);
// Pad operations (two passes) and data checks (no output).
inline bool IsPadType(int type) {
    return type == 9 || type == 151 || type == 152;
}
inline bool IsCheckType(int type) {
    return type >= 901 && type <= 999;
}
// Processing number that a ribbon type records in "Last"/"ShoriNo"; -1 for other types.
int RibbonShoriNo(int type);

// The confirmation name of the type: "『...』", for the banded types followed by the
// sample in parentheses and a line break. Empty for types without one.
std::string ConfirmationName(int type);
// The status text shown while the type runs, without the closing "中...".
std::string StatusText(int type);

} // namespace dv::quick
