/*
 * Brings fields to a fixed length in bytes by cutting or padding them. FitFieldLength runs over
 * the fields and leaves the work on each text to FitLength, while FieldLenOptions stores the
 * settings and checks the fill character.
 */
#include "shori/field/FieldLen.h"

#include <algorithm>

#include "common/SettingList.h"
#include "common/SjisPos.h"
#include "platform/Profile.h"

namespace dv {

namespace {
constexpr const char* kSection = "FieldLen";
constexpr int kChoicesGroup = 1; // saved before the fill character's check
} // namespace

const SettingList<FieldLenOptions>& FieldLenOptions::Settings() {
    using O = FieldLenOptions;
    // clang-format off
    static const SettingList<O> list{
        Int("NewLen", &O::NewLen, 1, 100).SavedIn(kChoicesGroup),
        Flag("Houhou", &O::Houhou).SavedIn(kChoicesGroup),
        Text("YohakuMoji", &O::YohakuMoji),
        Flag("YohakuCheck", &O::YohakuCheck).SavedIn(kChoicesGroup),
    };
    // clang-format on
    return list;
}

void FieldLenOptions::Load(Profile& p) {
    Settings().Load(p, kSection, *this);
}

void FieldLenOptions::Save(Profile& p) const {
    Settings().Save(p, kSection, *this);
}

// The fill character is outside the group, so its stored value stays until Save.
void FieldLenOptions::SaveChoices(Profile& p) const {
    Settings().SaveGroup(p, kSection, *this, kChoicesGroup);
}

// Returns 0 when the fill can be used, else a message number. The fill must be exactly one byte,
// so a double-byte character is refused with 30032.
int FieldLenOptions::CheckFill(std::string_view delimiter) const {
    if (!YohakuCheck) return 0;
    if (YohakuMoji.empty()) return 30008;
    if (YohakuMoji.size() != 1) return 30032;
    if (!delimiter.empty() && YohakuMoji.find(delimiter) != std::string::npos) return 30031;
    return 0;
}

// Side 0 keeps the start and pads on the right; any other side keeps the end and pads on the left.
// A cut never splits a double-byte character, and the fill makes up the missing byte: "Aア" (3
// bytes) cut to 2 on side 0 gives "A" and one fill, and "アB" on the other side gives one fill and
// "B".
void FitLength(std::string_view field, int length, int side, char fill, std::string& out) {
    const size_t l = static_cast<size_t>(std::max(0, length));
    out.clear();
    if (side == 0) {
        const std::string_view kept = field.substr(0, CharBoundary(field, l, CharSide::Before));
        out.assign(kept);
        out.append(l - kept.size(), fill);
    } else {
        const size_t from = field.size() > l ? CharBoundary(field, field.size() - l, CharSide::After) : 0;
        const std::string_view kept = field.substr(from);
        out.append(l - kept.size(), fill);
        out.append(kept);
    }
}

int FitFieldLength(WorkStore& store, UiOwner owner, RecordRange range, int length, int side, char fill) {
    const size_t l = static_cast<size_t>(std::max(0, length));
    return FieldLoop(store, owner, range).RunFields([&](int, std::string_view text, std::string& out) {
        // A text that already has the length needs no rewriting.
        if (text.size() == l) return false;
        FitLength(text, length, side, fill, out);
        return true;
    });
}

} // namespace dv
