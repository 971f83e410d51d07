#include "shori/field/FieldConne.h"

#include <algorithm>

#include "common/AppState.h"
#include "common/Tokens.h"
#include "platform/Profile.h"

namespace dv {

namespace {
constexpr const char* kSection = "FieldConne";
}

void FieldConneOptions::Load(Profile& p) {
    KMojiA = p.GetString(kSection, "KMojiA", "");
    KMojiB = p.GetString(kSection, "KMojiB", "");
    RMojiA = p.GetString(kSection, "RMojiA", "");
    RMojiB = p.GetString(kSection, "RMojiB", "");
    AtoShori = std::clamp(p.GetInt(kSection, "AtoShori", 0), 0, 2);
}

void FieldConneOptions::Save(Profile& p) const {
    p.WriteString(kSection, "KMojiA", KMojiA);
    p.WriteString(kSection, "KMojiB", KMojiB);
    p.WriteInt(kSection, "AtoShori", AtoShori);
    p.WriteString(kSection, "RMojiA", RMojiA);
    p.WriteString(kSection, "RMojiB", RMojiB);
}

int RejoinEnclosedFields(WorkStore& store, UiOwner owner, RecordRange range, const FieldConneOptions& o) {
    const std::string delimiter = App().FieldDelimiter;
    return FieldLoop(store, owner, range).RunLines([&](const FieldRecord& r, std::string& out) {
        if (r.Line.find(o.KMojiA) == std::string_view::npos) return false;
        out = JoinEnclosedFields(r.Line, o.KMojiA, o.KMojiB, delimiter, o.AtoShori == 1 ? 1 : 0,
                                 o.AtoShori == 2 ? 1 : 0, o.RMojiA, o.RMojiB);
        return true;
    });
}

} // namespace dv
