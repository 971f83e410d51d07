/*
 * Runs the rejoin over a record range: RunLines hands over whole record lines, and
 * JoinEnclosedFields builds the new line from the marks, the delimiter and the treatment. Loading
 * and both ways of saving share one settings list.
 */
#include "shori/field/FieldConne.h"

#include <algorithm>

#include "common/AppState.h"
#include "common/SettingList.h"
#include "common/Tokens.h"
#include "platform/Profile.h"

namespace dv {

namespace {
constexpr const char* kSection = "FieldConne";
constexpr int kOpeningGroup = 1; // saved before the closing text's check
} // namespace

const SettingList<FieldConneOptions>& FieldConneOptions::Settings() {
    using O = FieldConneOptions;
    // clang-format off
    static const SettingList<O> list{
        Text("KMojiA", &O::KMojiA).SavedIn(kOpeningGroup),
        Text("KMojiB", &O::KMojiB),
        Text("RMojiA", &O::RMojiA),
        Text("RMojiB", &O::RMojiB),
        Int("AtoShori", &O::AtoShori, 0, 2),
    };
    // clang-format on
    return list;
}

void FieldConneOptions::Load(Profile& p) {
    Settings().Load(p, kSection, *this);
}

void FieldConneOptions::Save(Profile& p) const {
    Settings().Save(p, kSection, *this);
}

void FieldConneOptions::SaveOpening(Profile& p) const {
    Settings().SaveGroup(p, kSection, *this, kOpeningGroup);
}

int RejoinEnclosedFields(WorkStore& store, UiOwner owner, RecordRange range, const FieldConneOptions& o) {
    const std::string delimiter = App().FieldDelimiter;
    return FieldLoop(store, owner, range).RunLines([&](const FieldRecord& r, std::string& out) {
        // A record without the opening text is passed over before any joining. An empty opening
        // text would be found at position 0 of every line, so the caller must supply one, as the
        // dialog does.
        if (r.Line.find(o.KMojiA) == std::string_view::npos) return false;
        // The treatment becomes two flags, keep and replace: 0 gives 0 and 0, 1 gives 1 and 0, 2
        // gives 0 and 1.
        out = JoinEnclosedFields(r.Line, o.KMojiA, o.KMojiB, delimiter, o.AtoShori == 1 ? 1 : 0,
                                 o.AtoShori == 2 ? 1 : 0, o.RMojiA, o.RMojiB);
        return true;
    });
}

} // namespace dv
