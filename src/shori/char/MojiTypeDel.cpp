/*
 * Removes the characters of the ticked classes from each target field, or puts a string in their
 * place. The constructor turns the options into lookup tables, Removed measures and tests one
 * character, and DeleteCharacterTypes walks the field with it. The run hands every field to one
 * shared deleter.
 */
#include "shori/char/MojiTypeDel.h"

#include <string>

#include "common/SettingList.h"
#include "common/SjisChar.h"
#include "platform/Profile.h"

namespace dv {

namespace {
constexpr const char* kSection = "MojiTypeDel";
constexpr unsigned char kSmallA = 0x9F; // ぁ counts as hiragana here
} // namespace

const SettingList<MojiTypeDelOptions>& MojiTypeDelOptions::Settings() {
    using O = MojiTypeDelOptions;
    // clang-format off
    static const SettingList<O> list{
        Flags("Check", &O::Check),
        Flag("SetMoji", &O::SetMoji),
        Text("Moji", &O::Moji).SavedWhen([](const O& o) { return o.SetMoji != 0; }),
    };
    // clang-format on
    return list;
}

void MojiTypeDelOptions::Load(Profile& p) {
    Settings().Load(p, kSection, *this);
}

void MojiTypeDelOptions::Save(Profile& p) const {
    Settings().Save(p, kSection, *this);
}

// put_ is empty when SetMoji is off, so the deletion loop appends it without asking which mode is
// on.
CharacterTypeDeleter::CharacterTypeDeleter(const MojiTypeDelOptions& o) : put_(o.SetMoji ? o.Moji : "") {
    for (size_t i = 0; i < check_.size(); ++i) check_[i] = o.Check[i] != 0;
    for (int c = 0; c < 256; ++c)
        single_[static_cast<size_t>(c)] = check_[ClassifySingleByte(static_cast<unsigned char>(c))];
}

bool CharacterTypeDeleter::Removed(std::string_view t, size_t i, size_t& length) const {
    const auto c = static_cast<unsigned char>(t[i]);
    if (!IsCp932Lead(c)) {
        length = 1;
        return single_[c];
    }
    if (i + 1 == t.size()) { // a lead byte that ends the field is a character by itself
        length = 1;
        return check_[c >= 0x88 ? Kanji : FullOther];
    }
    length = 2;
    return check_[ClassifyDoubleByte(c, static_cast<unsigned char>(t[i + 1]), kSmallA)];
}

// The first loop only searches, so a field without a match is never copied. After that, kept
// characters are copied in whole runs, while put_ is added once per removed character: with
// half-width digits ticked and "-" as the string, "a12b" becomes "a--b".
bool CharacterTypeDeleter::DeleteCharacterTypes(std::string_view t, std::string& out) const {
    size_t i = 0, len = 0;
    while (i < t.size() && !Removed(t, i, len)) i += len;
    if (i >= t.size()) return false;
    out.assign(t.substr(0, i));
    size_t kept = i; // start of the run of kept characters not yet copied
    while (i < t.size()) {
        if (Removed(t, i, len)) {
            out.append(t.substr(kept, i - kept)).append(put_);
            kept = i + len;
        }
        i += len;
    }
    out.append(t.substr(kept));
    return true;
}

int RunCharacterTypeDeletion(WorkStore& store, UiOwner owner, RecordRange range,
                             const MojiTypeDelOptions& options) {
    const CharacterTypeDeleter deleter(options);
    return FieldLoop(store, owner, range).RunFields([&](int, std::string_view text, std::string& out) {
        return deleter.DeleteCharacterTypes(text, out);
    });
}

} // namespace dv
