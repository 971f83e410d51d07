// Check digits (processing 81): the check digit or check character of the codes in the
// target fields is verified for one of seven types; a wrong one is corrected in place
// (mode 0), or the correct code (mode 1) or the correct check (mode 2) is written to a
// new field after the code.
#pragma once

#include <string>
#include <string_view>

#include "platform/Ui.h"
#include "shori/common/FieldLoop.h"

namespace dv {

class Profile;
template <class S> class SettingList;
class WorkStore;

struct CheckDigitOptions {
    int Type = 0;  // 0 JAN/EAN, 1 ISBN-10, 2 individual number, 3 corporate number,
                   // 4 modulus 11 weights 2-7, 5 NW-7 modulus 16, 6 Code 39 modulus 43
    int Shori = 0; // 0 correct in place, 1 correct code to a new field, 2 check to a new field

    // Every setting: its key, member, default and range.
    static const SettingList<CheckDigitOptions>& Settings();
    void Load(Profile& p);
    void Save(Profile& p) const;
};

// The computed check of `code` for `type` ("" when the code does not fit the type) and,
// in `correct`, the whole code as it should be: the code as given when its check is
// right.
std::string ComputeCheckDigit(int type, std::string_view code, std::string& correct);

struct CheckDigitCounts {
    int Wrong = 0;
    int Invalid = 0;
};

// The run over the working file into the begun output; shows the counts message.
// 1 when a wrong check was found (the output is to be committed); 0 when none was
// (the data stay as they were) or the run failed.
int VerifyCheckDigits(WorkStore& store, UiOwner owner, RecordRange range, const CheckDigitOptions& o,
                      CheckDigitCounts* counts = nullptr);

// The test box: the verdict on one typed code, as a message. 30008 for an empty text
// (the caller puts the focus on the edit).
int OnTestCheckDigit(UiOwner owner, int type, std::string_view code);

} // namespace dv
