#include "shori/field/FieldRep.h"

#include <algorithm>

#include "platform/Profile.h"
#include "shori/common/TextMatch.h"

namespace dv {

namespace {
constexpr const char* kSection = "FieldRep";
}

void FieldRepOptions::Load(Profile& p) {
    Joken = std::clamp(p.GetInt(kSection, "Joken", 0), 0, 4);
    MojiA = p.GetString(kSection, "MojiA", "");
    Shori = std::clamp(p.GetInt(kSection, "Shori", 0), 0, 2);
    MojiB = p.GetString(kSection, "MojiB", "");
    BoxOrg = p.GetInt(kSection, "BoxOrg", 0) != 0 ? 1 : 0;
    BoxAdd = p.GetInt(kSection, "BoxAdd", 0) != 0 ? 1 : 0;
}

void FieldRepOptions::Save(Profile& p) const {
    p.WriteInt(kSection, "Joken", Joken);
    p.WriteString(kSection, "MojiA", MojiA);
    p.WriteString(kSection, "MojiB", MojiB);
    p.WriteInt(kSection, "Shori", Shori);
    p.WriteInt(kSection, "BoxOrg", BoxOrg);
    p.WriteInt(kSection, "BoxAdd", BoxAdd);
}

bool MeetsFieldRepCondition(std::string_view text, const FieldRepOptions& o) {
    switch (o.Joken) {
    case 1:
        return !TextMatch(text, o.MojiA, MatchKind::Contains);
    case 2:
        return TextMatch(text, o.MojiA, MatchKind::Contains);
    case 3:
        return TextMatch(text, o.MojiA, MatchKind::StartsWith);
    case 4:
        return TextMatch(text, o.MojiA, MatchKind::EndsWith);
    default:
        return TextMatch(text, o.MojiA, MatchKind::Equal);
    }
}

void ReplacedFieldText(std::string_view old, const FieldRepOptions& o, std::string& out) {
    out.clear();
    auto put = [&out](std::string_view text, bool parenthesised) {
        if (parenthesised) out += '(';
        out += text;
        if (parenthesised) out += ')';
    };
    switch (o.Shori) {
    case 1:
        put(o.MojiB, o.BoxAdd);
        put(old, o.BoxOrg);
        break;
    case 2:
        put(old, o.BoxOrg);
        put(o.MojiB, o.BoxAdd);
        break;
    default:
        out = o.MojiB;
        break;
    }
}

int ReplaceMatchingFields(WorkStore& store, UiOwner owner, RecordRange range, const FieldRepOptions& o) {
    return FieldLoop(store, owner, range).RunFields([&](int, std::string_view text, std::string& out) {
        if (!MeetsFieldRepCondition(text, o)) return false;
        ReplacedFieldText(text, o, out);
        return true;
    });
}

} // namespace dv
