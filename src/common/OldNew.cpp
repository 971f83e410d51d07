/*
 * Cuts one stored text of old and new character forms into parallel arrays, the application
 * object's or a caller's. Both paths read the profile again through ReadOldNewText, which stores
 * the default when it finds no text, so a read can also write. FillPairs then does the cutting.
 */
#include "common/OldNew.h"

#include <algorithm>

#include "common/AppState.h"
#include "common/CompareKey.h"
#include "common/StringTable.h"
#include "platform/Cp932.h"

namespace dv {
namespace {

constexpr int FirstDefaultEntry = 10001;
constexpr int LastDefaultEntry = 10011;

// Splits the stored text into pairs: pair i is bytes 4i..4i+1 (old) and 4i+2..4i+3 (new).
int FillPairs(const std::string& text, std::span<std::string> oldForms, std::span<std::string> newForms) {
    size_t limit = std::min(oldForms.size(), newForms.size());
    // An incomplete last pair is dropped: 10 bytes give 2 pairs. Elements from n on keep their old
    // contents, so callers must go by the returned count.
    size_t n = std::min(text.size() / 4, limit);
    for (size_t i = 0; i < n; ++i) {
        oldForms[i] = text.substr(4 * i, 2);
        newForms[i] = text.substr(4 * i + 2, 2);
    }
    return static_cast<int>(n);
}

} // namespace

const std::string& DefaultOldNewText() {
    static const std::string text = [] {
        std::string utf8;
        for (int id = FirstDefaultEntry; id <= LastDefaultEntry; ++id)
            if (const char* s = LoadStringById(id)) utf8 += s;
        // Converted before any cutting, because pair offsets count CP932 bytes, not UTF-8 bytes.
        return Utf8ToCp932(utf8);
    }();
    return text;
}

int ReadOldNewText(std::string& text) {
    Profile& profile = App().GetProfile();
    text = profile.GetString("Last", "OldNew", "");
    if (text.empty()) {
        text = DefaultOldNewText();
        profile.WriteString("Last", "OldNew", text);
    }
    // Counts the whole text, so it can exceed what FillPairs fits into the arrays.
    return static_cast<int>(text.size() / 4);
}

void LoadOldNewTable(AppState& app) {
    std::string text;
    ReadOldNewText(text);
    size_t room =
        std::min<size_t>(MaxOldNewPairs, std::min(app.OldKanjiForms.size(), app.NewKanjiForms.size()));
    app.OldNewPairCount =
        FillPairs(text, std::span(app.OldKanjiForms.data(), room), std::span(app.NewKanjiForms.data(), room));
    // Comes last so that the lookup follows the new pairs.
    RebuildOldNewLookup(app);
}

int GetOldNewPairsToArrays(std::vector<std::string>& oldForms, std::vector<std::string>& newForms) {
    return GetOldNewPairs(oldForms, newForms);
}

int GetOldNewPairs(std::span<std::string> oldForms, std::span<std::string> newForms) {
    std::string text;
    ReadOldNewText(text);
    return FillPairs(text, oldForms, newForms);
}

} // namespace dv
