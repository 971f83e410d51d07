/*
 * Adds characters to fields by one of five methods: padding to the column width, inserting a text
 * at a place, enclosing, and inserting between a letter and a digit in either order. The options
 * are loaded from the profile, checked by CheckFieldMojiOptions, and saved group by group
 * according to which box was refused. AddCharactersToFields then passes each field with its column
 * width to AddCharactersToField, which builds the new text or returns false when the field is to
 * stay as it is. The steps rely on the checks having passed, for example on a one-byte padding
 * character.
 */
#include "shori/char/FieldMoji.h"

#include <algorithm>
#include <utility>

#include "common/SettingList.h"
#include "common/SjisChar.h"
#include "common/SjisPos.h"
#include "common/UnitChoice.h"
#include "document/WorkStore.h"
#include "platform/Cp932.h"
#include "platform/Profile.h"

namespace dv {

namespace {

constexpr const char* kSection = "FieldMoji";

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}
bool IsLetter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}
// An empty text counts as not contained, so an empty delimiter never causes a refusal.
bool Contains(std::string_view text, std::string_view what) {
    return !what.empty() && FindAtCharStart(text, what) != std::string_view::npos;
}

// Byte units: a position inside a double-byte character moves past it.
size_t BytePlace(std::string_view field, size_t pos) {
    return CharBoundary(field, pos, CharSide::After);
}

// Place 3: the pattern walked over the field.
void AddByPattern(std::string_view field, const FieldMojiOptions& o, std::string& out) {
    // Each "*" inserts the text and each other pattern character copies one unit of the field;
    // what the pattern does not reach is appended at the end. With the pattern A*A* and the text
    // "-", xyz becomes x-y-z.
    size_t read = 0;
    for (char p : o.Asterisk) {
        if (p == '*') {
            if (o.ByteMoji) {
                // In byte units the preceding A may have copied only the first half of a
                // double-byte character. The remaining byte is copied before the insertion, so the
                // character is not split.
                const size_t place = BytePlace(field, read);
                out.append(field.substr(read, place - read));
                read = place;
            }
            out += o.AddMoji;
        } else if (read < field.size()) {
            const size_t len = o.ByteMoji ? 1 : ByteTestCharLen(field, read);
            out.append(field.substr(read, len));
            read += len;
        }
        // The pattern ends with the field, so a "*" that follows the last character adds nothing:
        // AA* leaves ab unchanged. An empty field still receives the text when the pattern starts
        // with "*".
        if (read >= field.size()) break;
    }
    // substr throws when its start lies beyond the end, so read is limited to the field's size.
    out.append(field.substr(std::min(read, field.size())));
}

} // namespace

// For AddPos and MojiType the value 0 lies outside the listed range and is the fallback; the
// default branches of the switches handle it as insertion in front and as round brackets. The
// pattern is saved only while place 3 is chosen.
const SettingList<FieldMojiOptions>& FieldMojiOptions::Settings() {
    using O = FieldMojiOptions;
    // clang-format off
    static const SettingList<O> list{
        // written by the dialog frame's unit switch as it changes
        UnitChoiceSetting(&O::ByteMoji).LoadOnly(),
        Int("Houhou", &O::Houhou, 0, 4).SavedIn(ChoicesGroup),
        Int("UmeruPos", &O::UmeruPos, 0, 1).OrElse(0).SavedIn(ChoicesGroup),
        Text("UmeruMoji", &O::UmeruMoji).SavedIn(PadGroup),
        Int("AddPos", &O::AddPos, 1, 3).OrElse(0).SavedIn(PatternGroup),
        Text("AddMoji", &O::AddMoji).SavedIn(AddGroup),
        Text("Asterisk", &O::Asterisk).SavedIn(PatternGroup).SavedWhen([](const O& o) { return o.AddPos == 3; }),
        Int("Offset", &O::Offset, 1, 100).SavedIn(AddGroup),
        Int("MojiType", &O::MojiType, 1, 5).OrElse(0).SavedIn(PatternGroup),
        Text("KakomiMae", &O::KakomiMae).SavedIn(EnclosureGroup),
        Text("KakomiAto", &O::KakomiAto).SavedIn(EnclosureGroup),
        Text("MaMoji", &O::MaMoji),
        Flag("OnlyNum", &O::OnlyNum),
    };
    // clang-format on
    return list;
}

void FieldMojiOptions::Load(Profile& p) {
    Settings().Load(p, kSection, *this);
}

void FieldMojiOptions::SaveGroup(Profile& p, int group) const {
    Settings().SaveGroup(p, kSection, *this, group);
}

// A group is written only if the refused box comes after the box it follows, which means its own
// check had passed. This compares enumerator values, so FieldMojiBox must be declared in the order
// of the checks. ChoicesGroup is not written here.
void FieldMojiOptions::SaveChecked(Profile& p, FieldMojiBox refused) const {
    // Each group with the box whose check it follows, in the order of the checks.
    static constexpr std::pair<int, FieldMojiBox> kFollows[] = {{PatternGroup, FieldMojiBox::Pattern},
                                                                {PadGroup, FieldMojiBox::Pad},
                                                                {AddGroup, FieldMojiBox::AddMoji},
                                                                {EnclosureGroup, FieldMojiBox::KakomiAto}};
    for (const auto& [group, follows] : kFollows)
        if (refused == FieldMojiBox::None || refused > follows) SaveGroup(p, group);
}

void FieldMojiOptions::Save(Profile& p) const {
    Settings().Save(p, kSection, *this);
}

// The double-byte brackets are converted to CP932 because they are joined directly to field bytes.
// Type 4 turns 001 into ="001".
std::pair<std::string, std::string> FieldMojiOptions::Enclosure() const {
    switch (MojiType) {
    case 1:
        return {"[", "]"};
    case 2:
        return {Sjis(u8"【"), Sjis(u8"】")};
    case 3:
        return {"<", ">"};
    case 4:
        return {"=\"", "\""};
    case 5:
        return {KakomiMae, KakomiAto};
    default:
        return {"(", ")"};
    }
}

// Returns 0 when the options can be used, otherwise the message number of the first refusal, with
// box naming the control concerned. Only the texts that the chosen method uses are checked, but
// the pattern is checked whenever patternSelected is set, whatever the method.
int CheckFieldMojiOptions(const FieldMojiOptions& o, bool patternSelected, std::string_view delimiter,
                          FieldMojiBox& box) {
    box = FieldMojiBox::None;
    auto refuse = [&box](int id, FieldMojiBox where) {
        box = where;
        return id;
    };
    if (patternSelected) {
        if (o.Asterisk.find('*') == std::string::npos) return refuse(30348, FieldMojiBox::Pattern);
        if (o.Asterisk.find_first_not_of("*A") != std::string::npos)
            return refuse(30349, FieldMojiBox::Pattern);
    }
    // A required text: not empty and without the delimiter.
    auto text = [&](const std::string& s, FieldMojiBox where) {
        if (s.empty()) return refuse(30008, where);
        if (Contains(s, delimiter)) return refuse(30031, where);
        return 0;
    };
    switch (o.Houhou) {
    case 0:
        if (o.UmeruMoji.empty()) return refuse(30008, FieldMojiBox::Pad);
        // The size is in bytes, so a double-byte character is refused. Padding fills a byte count
        // by repeating one byte and could not do that with half a character.
        if (o.UmeruMoji.size() != 1) return refuse(30046, FieldMojiBox::Pad);
        if (Contains(o.UmeruMoji, delimiter)) return refuse(30031, FieldMojiBox::Pad);
        return 0;
    case 1:
        return text(o.AddMoji, FieldMojiBox::AddMoji);
    case 2:
        if (o.MojiType != 5) return 0;
        if (const int id = text(o.KakomiMae, FieldMojiBox::KakomiMae)) return id;
        return text(o.KakomiAto, FieldMojiBox::KakomiAto);
    default:
        return text(o.MaMoji, FieldMojiBox::MaMoji);
    }
}

// Method 3 looks for a letter followed by a digit, any other value for a digit followed by a
// letter, and only the first such place is used. With "-" inserted, AB12C3 becomes AB-12C3 for
// method 3 and AB12-C3 otherwise.
std::string InsertBetweenLetterAndDigit(std::string_view field, int houhou, std::string_view insert) {
    const bool letterFirst = houhou == 3;
    for (size_t i = 0; i < field.size();) {
        const size_t len = CodePageCharLen(field, i);
        const size_t next = i + len;
        // Both neighbours must be single-byte characters. The second byte of a double-byte
        // character can have the value of an ASCII letter and must not be taken for one.
        if (len == 1 && next < field.size() && CodePageCharLen(field, next) == 1) {
            const char a = field[i], b = field[next];
            if (letterFirst ? IsLetter(a) && IsDigit(b) : IsDigit(a) && IsLetter(b)) {
                std::string out(field.substr(0, next));
                out += insert;
                out += field.substr(next);
                return out;
            }
        }
        i = next;
    }
    return std::string(field);
}

bool AddCharactersToField(std::string_view field, int longest, const FieldMojiOptions& o, std::string& out) {
    // An empty field is refused explicitly, because all_of would accept it as all digits.
    if (o.OnlyNum && (field.empty() || !std::all_of(field.begin(), field.end(), IsDigit))) return false;
    out.clear();
    switch (o.Houhou) {
    case 0: {
        // The size is converted to int before the subtraction, so a field longer than longest
        // gives a negative count instead of a huge unsigned one. With longest 5 and the pad 0, the
        // field 42 becomes 00042, or 42000 when UmeruPos is set.
        const int n = longest - static_cast<int>(field.size());
        if (n <= 0 || o.UmeruMoji.empty()) return false;
        const std::string pad(static_cast<size_t>(n), o.UmeruMoji[0]);
        if (o.UmeruPos)
            out.assign(field).append(pad);
        else
            out.assign(pad).append(field);
        return true;
    }
    case 1:
        switch (o.AddPos) {
        case 1:
            out.assign(field).append(o.AddMoji);
            break;
        case 2:
            if (o.ByteMoji) {
                const size_t at = BytePlace(field, static_cast<size_t>(o.Offset));
                out.assign(field.substr(0, at)).append(o.AddMoji).append(field.substr(at));
            } else {
                out = InsertAtCharPos(field, o.AddMoji, o.Offset);
            }
            break;
        case 3:
            AddByPattern(field, o, out);
            break;
        default:
            out.assign(o.AddMoji).append(field);
            break;
        }
        return true;
    case 2: {
        const auto [open, close] = o.Enclosure();
        out.assign(open).append(field).append(close);
        return true;
    }
    default:
        out = InsertBetweenLetterAndDigit(field, o.Houhou, o.MaMoji);
        // Any insertion makes the text longer, so an equal size means that no place was found.
        return out.size() != field.size();
    }
}

int AddCharactersToFields(WorkStore& store, UiOwner owner, RecordRange range,
                          const FieldMojiOptions& options) {
    // The widths are indexed by field number without a bounds test, so the store must hold one for
    // every field visited. Method 0 pads to this width.
    const auto& widths = store.FieldWidths;
    return FieldLoop(store, owner, range).RunFields([&](int j, std::string_view text, std::string& out) {
        return AddCharactersToField(text, widths[static_cast<size_t>(j)], options, out);
    });
}

} // namespace dv
