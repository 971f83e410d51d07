/*
 * Tests byte strings in one switch, leaving questions of character boundaries to the Shift_JIS
 * helpers.
 */
#include "shori/common/TextMatch.h"

#include "common/SjisChar.h"

namespace dv {

bool TextMatch(std::string_view text, std::string_view what, MatchKind kind) {
    switch (kind) {
    case MatchKind::Equal:
        return text == what;
    case MatchKind::Contains:
        return FindAtCharStart(text, what) != std::string_view::npos;
    case MatchKind::StartsWith:
        return !what.empty() && text.starts_with(what);
    case MatchKind::EndsWith:
        // ends_with comes first, so the subtraction cannot wrap below zero.
        return !what.empty() && text.ends_with(what) && StartsCharFrom(text, 0, text.size() - what.size());
    }
    return false;
}

} // namespace dv
