/*
 * Splits one field into several by inserting the delimiter, using one of seven methods.
 * SplitSelectedFields runs over the target fields and passes them to SplitField, which picks the
 * transform from the options. The four character-kind methods share SplitByKind and differ only in
 * the membership test and in how the automatic order treats uniform fields. Text is CP932 and is
 * walked character by character, so that the second byte of a double-byte character is not taken
 * for a character of its own. The options load together but are saved in two steps, because the
 * split text has to be checked first.
 */
#include "shori/field/Bunkatu.h"

#include <algorithm>

#include "common/AppState.h"
#include "common/CharConv.h"
#include "common/SettingList.h"
#include "common/SjisChar.h"
#include "common/SjisPos.h"
#include "common/UnitChoice.h"
#include "platform/Profile.h"

namespace dv {

namespace {

constexpr const char* kSection = "Bunkatu";
constexpr std::string_view kFullBlank = "\x81\x40"; // "　"

std::string Joined(std::string_view first, std::string_view delimiter, std::string_view second) {
    std::string out;
    out.reserve(first.size() + delimiter.size() + second.size());
    out.append(first).append(delimiter).append(second);
    return out;
}

bool IsHalfDigit(char c) {
    return c >= '0' && c <= '9';
}
bool IsHalfLetter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// The character kinds of methods 3..6 (a character: one byte, or two when the first
// is a lead byte).
enum class Kind { Digits, Alphanumerics, AlphanumericSymbols, HalfWidth };

// ch is exactly one character, and its length decides the branch. The full-width option matters
// only for two-byte characters: with it set, a full-width digit is no member for Digits, while "5"
// still is. A half-width katakana byte is a member for HalfWidth but not for Digits or
// Alphanumerics.
bool IsMember(std::string_view ch, Kind kind, bool fullWidthNG) {
    if (ch.size() == 1) {
        const char c = ch[0];
        switch (kind) {
        case Kind::Digits:
            return IsHalfDigit(c);
        case Kind::Alphanumerics:
            return IsHalfDigit(c) || IsHalfLetter(c);
        case Kind::AlphanumericSymbols:
            return IsHalfDigit(c) || IsHalfLetter(c) || IsSymbolChar(ch, 0);
        case Kind::HalfWidth:
            return true;
        }
        return false;
    }
    // Two-byte characters are by definition not half-width, whatever the option says.
    if (kind == Kind::HalfWidth || fullWidthNG) return false;
    const bool alnum = IsFullWidthDigit(ch) || IsFullWidthLetter(ch);
    switch (kind) {
    case Kind::Digits:
        return IsFullWidthDigit(ch) != 0;
    case Kind::Alphanumerics:
        return alnum;
    case Kind::AlphanumericSymbols:
        return alnum || IsSymbolChar(ch, 1);
    case Kind::HalfWidth:
        break;
    }
    return false;
}

// Cuts before the first character that ends the leading run. A uniform field goes
// whole to one side; the automatic order then follows the reverse order for methods
// 3..5 and the forward order for method 6.
std::string SplitByKind(std::string_view field, std::string_view delimiter, int order, Kind kind,
                        bool fullWidthNG) {
    // cut is the first character whose membership differs from leadMember. For digits, "123ABC"
    // becomes "123" and "ABC" in forward order, but an empty part and "123ABC" in reverse order.
    bool anyMember = false, allMembers = true;
    size_t cut = std::string_view::npos; // the first character not of the leading run
    bool leadMember = false;
    for (size_t i = 0; i < field.size();) {
        // The min keeps the step inside the field when its last byte is a lead byte without a
        // partner; that byte is then tested as a one-byte character.
        const size_t n = std::min(ByteTestCharLen(field, i), field.size() - i);
        const bool member = IsMember(field.substr(i, n), kind, fullWidthNG);
        // Forward order expects members first, reverse order expects non-members first, and
        // automatic takes the kind of the first character. In the first two a mismatch at once
        // gives cut 0 and an empty first part.
        if (i == 0) leadMember = order == 0 ? true : order == 1 ? false : member;
        if (cut == std::string_view::npos && member != leadMember) cut = i;
        anyMember = anyMember || member;
        allMembers = allMembers && member;
        i += n;
    }
    const bool width = kind == Kind::HalfWidth;
    // Applies to uniform fields only. With digits and automatic order, "123" becomes an empty part
    // and "123", while "ABC" becomes "ABC" and an empty part; for half-width the sides are
    // swapped.
    const int effective = order == 2 ? (width ? 0 : 1) : order;
    if (allMembers && (width || !field.empty()))
        return effective == 0 ? Joined(field, delimiter, {}) : Joined({}, delimiter, field);
    // An empty field counts as having no member and yields the delimiter alone.
    if (!anyMember) return effective == 0 ? Joined({}, delimiter, field) : Joined(field, delimiter, {});
    // Reached only when members and non-members both occur, so some character differed from
    // leadMember and cut is set. The uniform cases have to return earlier, since substr throws for
    // a cut left at npos.
    return Joined(field.substr(0, cut), delimiter, field.substr(cut));
}

bool IsBlankAt(std::string_view text, size_t i) {
    // i must be inside the text. Near the end substr returns a single byte, which cannot equal the
    // two-byte blank.
    return text[i] == ' ' || text.substr(i, 2) == kFullBlank;
}

} // namespace

namespace {
constexpr int kTextGroup = 1; // written once the split text passed its check
} // namespace

// The list is built on the first call and shared by loading and both ways of saving, so keys and
// ranges stand in one place. The ranges matter elsewhere: Houhou and ShoriJun are used as button
// indices by the dialog, and Offset is cast to size_t.
const SettingList<BunkatuOptions>& BunkatuOptions::Settings() {
    using O = BunkatuOptions;
    // clang-format off
    static const SettingList<O> list{
        UnitChoiceSetting(&O::ByteMoji).LoadOnly(), // written by the unit button
        Int("Houhou", &O::Houhou, 0, 6),
        Int("ShoriJun", &O::ShoriJun, 0, 2),
        Flag("ZenNumNG", &O::ZenNumNG),
        Flag("ZenAlphNumNG", &O::ZenAlphNumNG),
        Flag("ZenAlphNumSymNG", &O::ZenAlphNumSymNG),
        Text("BunkatuMoji", &O::BunkatuMoji).SavedIn(kTextGroup),
        Int("Offset", &O::Offset, 1, 99).SavedIn(kTextGroup),
    };
    // clang-format on
    return list;
}

void BunkatuOptions::Load(Profile& p) {
    Settings().Load(p, kSection, *this);
}

void BunkatuOptions::SaveChoices(Profile& p) const {
    Settings().Save(p, kSection, *this);
}

void BunkatuOptions::SaveText(Profile& p) const {
    Settings().SaveGroup(p, kSection, *this, kTextGroup);
}

// The delimiter is sought at character starts, so with "|" (0x7C) a double-byte character whose
// second byte is 0x7C is not refused. The emptiness test comes first, and an empty delimiter skips
// the second test.
int BunkatuOptions::CheckSplitText(std::string_view delimiter) const {
    if (Houhou != 0) return 0;
    if (BunkatuMoji.empty()) return 30008;
    if (!delimiter.empty() && FindAtCharStart(BunkatuMoji, delimiter) != std::string_view::npos) return 30031;
    return 0;
}

std::string SplitFieldAtBlank(std::string_view field, std::string_view delimiter) {
    size_t i = 0;
    // Moves by whole characters; a bytewise search could take a second byte 0x81 followed by "@"
    // (0x40) for a full-width blank.
    while (i < field.size() && !IsBlankAt(field, i))
        i += std::min(ByteTestCharLen(field, i), field.size() - i);
    // Taken before i moves on, so the run of blanks ends up in neither part. "ab  cd ef" gives
    // "ab" and "cd ef", leading blanks give an empty first part, and a field without blanks gets
    // an empty second part.
    const std::string_view first = field.substr(0, i);
    while (i < field.size() && IsBlankAt(field, i)) i += field[i] == ' ' ? 1 : 2;
    return Joined(first, delimiter, field.substr(i));
}

std::string SplitFieldByDigits(std::string_view field, std::string_view delimiter, int order,
                               int fullWidthNG) {
    return SplitByKind(field, delimiter, order, Kind::Digits, fullWidthNG != 0);
}

std::string SplitFieldByAlphanumerics(std::string_view field, std::string_view delimiter, int order,
                                      int fullWidthNG) {
    return SplitByKind(field, delimiter, order, Kind::Alphanumerics, fullWidthNG != 0);
}

std::string SplitFieldByAlphanumericSymbols(std::string_view field, std::string_view delimiter, int order,
                                            int fullWidthNG) {
    return SplitByKind(field, delimiter, order, Kind::AlphanumericSymbols, fullWidthNG != 0);
}

std::string SplitFieldByWidth(std::string_view field, std::string_view delimiter, int order) {
    // The option is passed as false but has no effect, because two-byte characters are rejected
    // for HalfWidth before it counts.
    return SplitByKind(field, delimiter, order, Kind::HalfWidth, false);
}

std::string SplitField(std::string_view field, std::string_view delimiter, const BunkatuOptions& o) {
    switch (o.Houhou) {
    case 0: {
        std::string out(field);
        // The one method that can insert several delimiters: "a-b-c" split at "-" becomes three
        // fields.
        ReplaceAtCharStarts(out, o.BunkatuMoji, delimiter);
        return out;
    }
    case 1: {
        if (o.ByteMoji) {
            // Whole characters up to P bytes: a double-byte character across P goes
            // to the second part, so no character is cut in two.
            const size_t at = CharBoundary(field, static_cast<size_t>(o.Offset), CharSide::Before);
            // For two double-byte characters and Offset 3, the boundary is at 2: the first
            // character goes left and the second goes right.
            return Joined(field.substr(0, at), delimiter, field.substr(at));
        }
        // Here Offset counts characters, so a double-byte character counts as one.
        return Joined(LeftChars(field, o.Offset), delimiter, MidFromChar(field, o.Offset));
    }
    case 2:
        return SplitFieldAtBlank(field, delimiter);
    case 3:
        return SplitFieldByDigits(field, delimiter, o.ShoriJun, o.ZenNumNG);
    case 4:
        return SplitFieldByAlphanumerics(field, delimiter, o.ShoriJun, o.ZenAlphNumNG);
    case 5:
        return SplitFieldByAlphanumericSymbols(field, delimiter, o.ShoriJun, o.ZenAlphNumSymNG);
    // Takes method 6, the remaining value in the range that the settings allow.
    default:
        return SplitFieldByWidth(field, delimiter, o.ShoriJun);
    }
}

int SplitSelectedFields(WorkStore& store, UiOwner owner, RecordRange range, const BunkatuOptions& o) {
    // Only the first byte of the configured delimiter is used, with a comma when none is
    // configured.
    const std::string delimiter(1, App().FieldDelimiter.empty() ? ',' : App().FieldDelimiter[0]);
    return FieldLoop(store, owner, range).RunFields([&](int, std::string_view text, std::string& out) {
        // For method 0 a field without the split string is declined by returning false. The other
        // methods accept every field, so even one without a boundary gains a delimiter and with it
        // an extra, empty field.
        if (o.Houhou == 0 && FindAtCharStart(text, o.BunkatuMoji) == std::string_view::npos) return false;
        out = SplitField(text, delimiter, o);
        return true;
    });
}

} // namespace dv
