#include "shori/field/FieldLen.h"

#include <algorithm>

#include "common/SjisPos.h"
#include "platform/Profile.h"

namespace dv {

namespace {
constexpr const char* kSection = "FieldLen";
}

void FieldLenOptions::Load(Profile& p) {
    NewLen = std::clamp(p.GetInt(kSection, "NewLen", 1), 1, 100);
    Houhou = p.GetInt(kSection, "Houhou", 0) != 0 ? 1 : 0;
    YohakuMoji = p.GetString(kSection, "YohakuMoji", "");
    YohakuCheck = p.GetInt(kSection, "YohakuCheck", 1) != 0 ? 1 : 0;
}

void FieldLenOptions::Save(Profile& p) const {
    p.WriteInt(kSection, "NewLen", NewLen);
    p.WriteInt(kSection, "Houhou", Houhou);
    p.WriteInt(kSection, "YohakuCheck", YohakuCheck);
    p.WriteString(kSection, "YohakuMoji", YohakuMoji);
}

int FieldLenOptions::CheckFill(std::string_view delimiter) const {
    if (!YohakuCheck) return 0;
    if (YohakuMoji.empty()) return 30008;
    if (YohakuMoji.size() != 1) return 30032;
    if (!delimiter.empty() && YohakuMoji.find(delimiter) != std::string::npos) return 30031;
    return 0;
}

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
        if (text.size() == l) return false;
        FitLength(text, length, side, fill, out);
        return true;
    });
}

} // namespace dv
