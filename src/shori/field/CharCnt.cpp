/*
 * Writes the length of a field behind the field itself, as one more field. The limit check is a
 * separate step for the caller to run first: AppendCharacterCounts does not repeat it, and hands
 * FieldLoop a callback that builds the text and its count as one string.
 */
#include "shori/field/CharCnt.h"

#include <algorithm>
#include <string>

#include "common/AppState.h"
#include "common/Numbers.h"
#include "common/SettingList.h"
#include "common/SjisPos.h"
#include "document/WorkStore.h"
#include "platform/Profile.h"
#include "shori/common/FieldLoop.h"

namespace dv {

namespace {
constexpr const char* kSection = "CharCnt";
}

const SettingList<CharCntOptions>& CharCntOptions::Settings() {
    using O = CharCntOptions;
    // clang-format off
    static const SettingList<O> list{
        Int("Type", &O::Type, 0, 1).OrElse(0),
    };
    // clang-format on
    return list;
}

void CharCntOptions::Load(Profile& p) {
    Settings().Load(p, kSection, *this);
}

void CharCntOptions::Save(Profile& p) const {
    Settings().Save(p, kSection, *this);
}

int CheckCharCntFieldLimit(const WorkStore& store) {
    const int limit = std::clamp(store.FieldCount, 0, MaxFields);
    // Marks past the existing fields are left out by stopping at limit. With 10 fields and 3 marks
    // the result would have 13 fields.
    const int marked =
        static_cast<int>(std::count(store.FieldMarks.begin(), store.FieldMarks.begin() + limit, 1));
    return store.FieldCount + marked > MaxFields ? 30110 : 0;
}

int AppendCharacterCounts(WorkStore& store, UiOwner owner, int type) {
    const bool grouped = App().FieldDelimiter != ",";
    const char d = App().FieldDelimiter.empty() ? ',' : App().FieldDelimiter[0];
    return FieldLoop(store, owner, AllRecordsRange())
        .RunFields([&](int, std::string_view text, std::string& out) {
            // Any type other than 1 counts characters.
            const int count = type == 1 ? static_cast<int>(text.size()) : CountCharsInByteRange(text, 0, -1);
            const std::string digits = std::to_string(count);
            (out = text) += d;
            // With a tab as delimiter, "abc" becomes "abc", a tab and "3".
            out += grouped ? InsertThousandsSeparators(digits) : digits;
            return true;
        });
}

} // namespace dv
