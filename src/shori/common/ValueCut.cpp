#include "shori/common/ValueCut.h"

#include "common/SjisPos.h"

namespace dv {

std::string CutValue(std::string_view value, int bytes, int start, int length) {
    if (start < 0 || length <= 0) return {};
    if (bytes) {
        if (static_cast<size_t>(start) >= value.size()) return {};
        return std::string(value.substr(static_cast<size_t>(start), static_cast<size_t>(length)));
    }
    return MidChars(value, start, length);
}

int CutUnitLength(std::string_view text, int bytes) {
    const int n = static_cast<int>(text.size());
    return bytes ? n : CountCharsInByteRange(text, 0, n);
}

} // namespace dv
