/*
 * Computes the shortened text of a field under one of ten deletion methods and applies it over a
 * range of records. The method number selects one of four ways: cutting by position, cutting
 * around found strings, dropping masked positions, or stripping zeros. Position and mask work
 * share a helper that turns unit numbers into byte offsets, so the cutting code is the same for
 * bytes and characters. The options are expected to have passed the check before a run, and they
 * are saved in separate groups because some are written before that check and some after it.
 */
#include "shori/char/MojiDel.h"

#include <algorithm>

#include "common/Numbers.h"
#include "common/SettingList.h"
#include "common/SjisChar.h"
#include "common/SjisPos.h"
#include "common/UnitChoice.h"
#include "platform/Profile.h"

namespace dv {

namespace {
constexpr const char* kSection = "MojiDel";

// Byte offsets of the units of a field: a byte each, or a character each by the byte test.
class Units {
public:
    Units(std::string_view text, bool bytes) : text_(text), bytes_(bytes) {}
    size_t Count() const {
        return bytes_ ? text_.size() : static_cast<size_t>(CountCharsInByteRange(text_, 0, -1));
    }
    // Where unit k starts (the end of the text when there are k units or fewer).
    size_t Offset(size_t k) const {
        // Clamped to the text's length, so a start or length beyond the field yields an empty
        // piece instead of an out-of-range substr.
        if (bytes_) return std::min(k, text_.size());
        size_t i = 0;
        // Walks from the start on each call, because in this encoding a byte in mid-text cannot be
        // told as first or second byte of a character on its own.
        for (; k > 0 && i < text_.size(); --k) i += ByteTestCharLen(text_, i);
        return i;
    }

private:
    std::string_view text_;
    bool bytes_;
};

std::string Cat(std::string_view a, std::string_view b) {
    std::string out;
    out.reserve(a.size() + b.size());
    out.append(a).append(b);
    return out;
}

std::string ByPosition(std::string_view t, const MojiDelOptions& o) {
    const Units u(t, o.ByteMoji != 0);
    // A negative value would turn huge in these casts; the settings list gives both a range of 0
    // to 999.
    const size_t s = static_cast<size_t>(o.StartPos), n = static_cast<size_t>(o.DelLen);
    switch (o.Houhou) {
    case MojiDelOptions::DeleteRange: {
        const size_t a = u.Offset(s);
        // With "ABCDEF", start 1 and length 2, the pieces are "A" and "DEF", giving "ADEF"; length
        // 0 leaves just "A". A start past the end changes nothing.
        return n == 0 ? std::string(t.substr(0, a)) : Cat(t.substr(0, a), t.substr(u.Offset(s + n)));
    }
    case MojiDelOptions::KeepRange: {
        const size_t a = u.Offset(s);
        // The same numbers keep "BC", and length 0 keeps "BCDEF". A start past the end leaves an
        // empty field.
        return std::string(n == 0 ? t.substr(a) : t.substr(a, u.Offset(s + n) - a));
    }
    case MojiDelOptions::DeleteFromEnd: {
        const size_t l = u.Count();
        // The comparison comes first because l - n is unsigned and would wrap. "ABCDE" with length
        // 2 is cut at unit 3, leaving "ABC".
        return n >= l ? std::string() : std::string(t.substr(0, u.Offset(l - n)));
    }
    default: { // KeepFromEnd
        const size_t l = u.Count();
        return n >= l ? std::string(t) : std::string(t.substr(u.Offset(l - n)));
    }
    }
}

std::string ByStrings(std::string_view t, const MojiDelOptions& o) {
    const std::string_view a = o.MojiA, b = o.MojiB;
    const size_t pa = FindAtCharStart(t, a);
    // Without A the field stays as it is; the same holds below when B does not follow A. Only the
    // first A, and the first B after it, count.
    if (pa == std::string_view::npos) return std::string(t);
    const size_t endA = pa + a.size();
    const bool own = o.OwnDel != 0;
    if (o.Houhou == MojiDelOptions::DeleteAfter) return std::string(t.substr(0, own ? pa : endA));
    if (o.Houhou == MojiDelOptions::DeleteBefore) return std::string(t.substr(own ? endA : pa));
    // An empty B is found right after A. The search resumes at a character start: A
    // ends on one, since it began on one and is made of whole characters of the field.
    const size_t pb = b.empty() ? endA : FindAtCharStart(t, b, endA);
    if (pb == std::string_view::npos) return std::string(t);
    const size_t endB = pb + b.size();
    // Take "xx[ab]yy" with A "[" and B "]": pa is 2, endA 3, pb 5 and endB 6. Deleting gives
    // "xxyy" when A and B go too, otherwise "xx[]yy"; keeping gives "ab" or "[ab]".
    if (o.Houhou == MojiDelOptions::DeleteBetween)
        return own ? Cat(t.substr(0, pa), t.substr(endB)) : Cat(t.substr(0, endA), t.substr(pb));
    return std::string(own ? t.substr(endA, pb - endA) : t.substr(pa, endB - pa));
}

std::string ByMask(std::string_view t, const MojiDelOptions& o) {
    const Units u(t, o.ByteMoji != 0);
    std::string out;
    out.reserve(t.size());
    size_t from = 0;
    // Mask position k governs unit k. Mask "A**A" on "12345" keeps "1", drops "2" and "3", keeps
    // "4", and the append after the loop adds the uncovered "5", giving "145". A mask longer than
    // the field stops at the field's end.
    for (size_t k = 0; k < o.Asterisk.size() && from < t.size(); ++k) {
        const size_t to = u.Offset(k + 1);
        if (o.Asterisk[k] != '*') out.append(t.substr(from, to - from));
        from = to;
    }
    out.append(t.substr(from));
    return out;
}

} // namespace

namespace {
constexpr int kStringsGroup = 1; // written after the checks
constexpr int kMaskGroup = 2;    // written once the checks pass
} // namespace

const SettingList<MojiDelOptions>& MojiDelOptions::Settings() {
    using O = MojiDelOptions;
    // clang-format off
    static const SettingList<O> list{
        UnitChoiceSetting(&O::ByteMoji).LoadOnly(), // written by the unit button
        Int("Houhou", &O::Houhou, 0, 9),
        Int("StartPos", &O::StartPos, 0, 999),
        Int("DelLen", &O::DelLen, 0, 999),
        Text("MojiA", &O::MojiA).SavedIn(kStringsGroup),
        Text("MojiB", &O::MojiB).SavedIn(kStringsGroup),
        Int("OwnDel", &O::OwnDel).SavedIn(kStringsGroup),
        Text("Asterisk", &O::Asterisk).SavedIn(kMaskGroup).SavedWhen([](const O& s) {
            // Under any other method the mask is not written, so the one stored earlier remains.
            return s.Houhou == MojiDelOptions::DeleteMasked;
        }),
    };
    // clang-format on
    return list;
}

void MojiDelOptions::Load(Profile& p) {
    Settings().Load(p, kSection, *this);
}

void MojiDelOptions::SaveMethod(Profile& p) const {
    Settings().Save(p, kSection, *this);
}

void MojiDelOptions::SaveStrings(Profile& p) const {
    Settings().SaveGroup(p, kSection, *this, kStringsGroup);
}

void MojiDelOptions::SaveMask(Profile& p) const {
    Settings().SaveGroup(p, kSection, *this, kMaskGroup);
}

int CheckMojiDelOptions(const MojiDelOptions& o, MojiDelBox& box) {
    box = MojiDelBox::None;
    // Length 0 means "to the end" only for the methods that measure from the start, so the two
    // that measure from the end refuse it.
    if ((o.Houhou == MojiDelOptions::DeleteFromEnd || o.Houhou == MojiDelOptions::KeepFromEnd) &&
        o.DelLen == 0) {
        box = MojiDelBox::Length;
        return 30880;
    }
    // Relies on the four string methods being consecutive in the enum. B is not checked, since an
    // empty B has a defined match right after A.
    if (o.Houhou >= MojiDelOptions::DeleteBetween && o.Houhou <= MojiDelOptions::DeleteBefore &&
        o.MojiA.empty()) {
        box = MojiDelBox::MojiA;
        return 30008;
    }
    if (o.Houhou == MojiDelOptions::DeleteMasked) {
        // Set ahead so that each refusal below points at the mask edit, then reset on success.
        // "AA" gives 30348, "A*B" gives 30349, and "A**A" passes.
        box = MojiDelBox::Mask;
        if (o.Asterisk.empty()) return 30008;
        if (o.Asterisk.find('*') == std::string::npos) return 30348;
        if (o.Asterisk.find_first_not_of("*A") != std::string::npos) return 30349;
        box = MojiDelBox::None;
    }
    return 0;
}

std::string DeleteCharactersInField(std::string_view field, const MojiDelOptions& o) {
    if (field.empty()) return {};
    // The comparisons depend on the enum's order: a method added or moved must stay within its
    // group, or it would reach the wrong routine.
    if (o.Houhou <= MojiDelOptions::KeepFromEnd) return ByPosition(field, o);
    if (o.Houhou <= MojiDelOptions::DeleteBefore) return ByStrings(field, o);
    if (o.Houhou == MojiDelOptions::DeleteMasked) return ByMask(field, o);
    return StripNumberLeadingZeros(field);
}

int RunCharacterDeletion(WorkStore& store, UiOwner owner, RecordRange range, const MojiDelOptions& options) {
    return FieldLoop(store, owner, range).RunFields([&](int, std::string_view text, std::string& out) {
        out = DeleteCharactersInField(text, options);
        // True only when the text really differs, so a field the method leaves alone is not
        // reported as changed.
        return out != text;
    });
}

} // namespace dv
