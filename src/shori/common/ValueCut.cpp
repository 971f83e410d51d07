/*
 * Cuts values by bytes or characters; the sample display uses the same cut and converts the part
 * to UTF-8 only afterwards.
 */
#include "shori/common/ValueCut.h"

#include <algorithm>

#include "common/Message.h"
#include "common/SjisPos.h"
#include "document/WorkStore.h"
#include "platform/Cp932.h"

namespace dv {

std::string CutValue(std::string_view value, int bytes, int start, int length) {
    if (start < 0 || length <= 0) return {};
    if (bytes) {
        // substr throws for a start past the end, but shortens an overlong length: "abcde" from 3
        // for 10 gives "de".
        if (static_cast<size_t>(start) >= value.size()) return {};
        return std::string(value.substr(static_cast<size_t>(start), static_cast<size_t>(length)));
    }
    return MidChars(value, start, length);
}

int CutUnitLength(std::string_view text, int bytes) {
    const int n = static_cast<int>(text.size());
    return bytes ? n : CountCharsInByteRange(text, 0, n);
}

void ShowKeyPartSample(UiOwner owner, WorkStore& store, int field, int bytes, int start, int length) {
    const std::string value = store.GetFieldOfRecord(store.TopRecord, field);
    // The lower bounds 0 and 1 keep CutValue from returning early with an empty part.
    const std::string part =
        CutValue(value, bytes, std::clamp(start, 0, MaxCutPos), std::clamp(length, 1, MaxCutLen));
    MessageBoxById(owner, Cp932ToUtf8(part) + "\n", 30355, mb::Ok | mb::IconInformation);
}

} // namespace dv
