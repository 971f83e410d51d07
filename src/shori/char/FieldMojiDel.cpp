/*
 * Cuts a run of one repeated byte out of a field and can put a string where it stood. The dialog
 * fills the options, tests them with Refusal and starts DeleteConsecutiveChars, which passes
 * fields through FieldLoop to DeleteRunInField and reports a field as changed when its text
 * differs. Cheap byte tests ahead of that skip fields that cannot change.
 */
#include "shori/char/FieldMojiDel.h"

#include "common/SettingList.h"
#include "common/SjisChar.h"
#include "platform/Profile.h"

namespace dv {

namespace {
constexpr const char* kSection = "FieldMojiDel";
}

// DelPos accepts 1 and 2 and falls back to 0, so the dialog can index its three radio buttons with
// it. Moji is saved only while SetMoji is on, which keeps the stored string when the switch is
// off.
const SettingList<FieldMojiDelOptions>& FieldMojiDelOptions::Settings() {
    using O = FieldMojiDelOptions;
    // clang-format off
    static const SettingList<O> list{
        Text("DelMoji", &O::DelMoji),
        Int("DelPos", &O::DelPos, 1, 2).OrElse(0),
        Flag("SetMoji", &O::SetMoji),
        Text("Moji", &O::Moji).SavedWhen([](const O& o) { return o.SetMoji != 0; }),
    };
    // clang-format on
    return list;
}

void FieldMojiDelOptions::Load(Profile& p) {
    Settings().Load(p, kSection, *this);
}

void FieldMojiDelOptions::Save(Profile& p) const {
    Settings().Save(p, kSection, *this);
}

int FieldMojiDelOptions::Refusal() const {
    if (DelMoji.empty()) return 30008;
    // The size is in bytes, so a single double-byte character is refused here too.
    if (DelMoji.size() != 1) return 30046;
    return 0;
}

std::string DeleteRunInField(std::string_view field, const FieldMojiDelOptions& o) {
    const size_t n = field.size();
    if (n == 0 || o.DelMoji.size() != 1) return std::string(field);
    const char c = o.DelMoji[0];
    const std::string_view r = o.SetMoji ? std::string_view(o.Moji) : std::string_view();
    std::string out;
    switch (o.DelPos) {
    case 1: {
        // Only bytes that are characters of their own count: the run stops at a
        // byte that is the trail of a double-byte character.
        size_t k = 0;
        while (k < n && field[n - 1 - k] == c && StartsCodePageCharFrom(field, 0, n - 1 - k)) ++k;
        // A field that is nothing but the run is kept: with '0', "000" stays while "1200" becomes
        // "12".
        if (k == n) return std::string(field);
        // k may be 0 here, and the string is still put: "abc" with Moji "X" becomes "abcX".
        out.assign(field.substr(0, n - k)).append(r);
        return out;
    }
    case 2: {
        const size_t p = FindAtCharStart(field, std::string_view(&c, 1));
        if (p == std::string_view::npos) return std::string(field);
        size_t e = p;
        while (e < n && field[e] == c) ++e;
        // A run that reaches the end of the field leaves the field unchanged, whatever stands
        // before it.
        if (e == n) return std::string(field);
        out.assign(field.substr(0, p)).append(r).append(field.substr(e));
        return out;
    }
    default: {
        size_t k = 0;
        while (k < n && field[k] == c) ++k;
        if (k == n) return std::string(field);
        out.assign(r).append(field.substr(k));
        return out;
    }
    }
}

int DeleteConsecutiveChars(WorkStore& store, UiOwner owner, RecordRange range,
                           const FieldMojiDelOptions& options) {
    const bool nothingPut = !options.SetMoji || options.Moji.empty();
    const char c = options.DelMoji.empty() ? '\0' : options.DelMoji[0];
    FieldLoop::LineFilter mayChange;
    // This is a plain byte search, so a trail byte can let a line through; FindAtCharStart settles
    // it later.
    if (nothingPut && options.DelPos == 2) // the character must stand somewhere in the line
        mayChange = [c](std::string_view line) { return line.find(c) != std::string_view::npos; };
    return FieldLoop(store, owner, range)
        .RunFields(
            [&](int, std::string_view text, std::string& out) {
                // Without a string to put, a field without the run stays: no copy for it.
                if (nothingPut && (text.empty() || (options.DelPos == 0 && text.front() != c) ||
                                   (options.DelPos == 1 && text.back() != c) ||
                                   (options.DelPos == 2 && text.find(c) == std::string_view::npos)))
                    return false;
                out = DeleteRunInField(text, options);
                return out != text;
            },
            mayChange);
}

} // namespace dv
