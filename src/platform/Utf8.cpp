#include "platform/Utf8.h"

namespace dv {

size_t Utf8Prefix(std::string_view text) {
    Utf8Reader reader;
    size_t whole = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const Utf8Reader::Step step = reader.Take(static_cast<unsigned char>(text[i]));
        if (step == Utf8Reader::Bad) break;
        if (step == Utf8Reader::Char) whole = i + 1;
    }
    return whole;
}

bool IsValidUtf8(std::string_view text) {
    return Utf8Prefix(text) == text.size();
}

size_t Utf8CharAt(std::string_view text) {
    Utf8Reader reader;
    for (size_t i = 0; i < text.size() && i < 4; ++i) {
        const Utf8Reader::Step step = reader.Take(static_cast<unsigned char>(text[i]));
        if (step == Utf8Reader::Bad) return 0;
        if (step == Utf8Reader::Char) return i + 1;
    }
    return 0;
}

} // namespace dv
