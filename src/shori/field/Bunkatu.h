// Field split (processing 12): every target field of the target records becomes two
// or more fields in place, the fields behind it moving right. Seven methods: at every
// occurrence of a split string, at a position from the left, at the first run of
// blanks, at the first boundary between two character kinds.
#pragma once

#include <string>
#include <string_view>

#include "platform/Ui.h"
#include "shori/common/FieldLoop.h"

namespace dv {

class Profile;
template <class S> class SettingList;
class WorkStore;

struct BunkatuOptions {
    int ByteMoji = 0;        // method 1: 1 bytes, 0 characters
    int Houhou = 0;          // method 0..6
    int ShoriJun = 0;        // methods 3..6: 0 forward, 1 reverse, 2 automatic
    int ZenNumNG = 1;        // method 3: full-width digits are not digits
    int ZenAlphNumNG = 1;    // method 4: full-width letters and digits are not members
    int ZenAlphNumSymNG = 1; // method 5: full-width letters, digits, symbols are not members
    std::string BunkatuMoji; // method 0's split string (CP932)
    int Offset = 1;          // method 1's position, 1..99

    // Every setting: its key, member, default and range.
    static const SettingList<BunkatuOptions>& Settings();
    void Load(Profile& p);
    // The method, order and option keys (written on start).
    void SaveChoices(Profile& p) const;
    // The split string and position (written after the checks passed).
    void SaveText(Profile& p) const;
    // 0, or the message refusing method 0's split string: 30008 empty, 30031 it holds
    // the delimiter. Other methods never refuse.
    int CheckSplitText(std::string_view delimiter) const;
};

// The transforms of methods 2..6: the field with exactly one delimiter inserted.
// `order` is ShoriJun; `fullWidthNG` the method's option.
std::string SplitFieldAtBlank(std::string_view field, std::string_view delimiter);
std::string SplitFieldByDigits(std::string_view field, std::string_view delimiter, int order,
                               int fullWidthNG);
std::string SplitFieldByAlphanumerics(std::string_view field, std::string_view delimiter, int order,
                                      int fullWidthNG);
std::string SplitFieldByAlphanumericSymbols(std::string_view field, std::string_view delimiter, int order,
                                            int fullWidthNG);
std::string SplitFieldByWidth(std::string_view field, std::string_view delimiter, int order);

// One field by the options' method (0..6).
std::string SplitField(std::string_view field, std::string_view delimiter, const BunkatuOptions& o);

// The worker: 1 when the output was written, 0 after a reported failure.
int SplitSelectedFields(WorkStore& store, UiOwner owner, RecordRange range, const BunkatuOptions& o);

} // namespace dv
