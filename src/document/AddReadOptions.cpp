#include "document/AddReadOptions.h"

#include "common/SettingList.h"
#include "platform/Profile.h"

namespace dv {

namespace {
constexpr int kFirstRecGroup = 1; // also written alone
} // namespace

const SettingList<AddReadOptions>& AddReadOptions::Settings() {
    using O = AddReadOptions;
    // clang-format off
    static const SettingList<O> list{
        Int("FirstRec", &O::FirstRec).SavedIn(kFirstRecGroup), // checked as the dialog starts
        Int("AddJun", &O::AddJun, 0, 2).OrElse(0), // any other value: the order passed
        Int("AddPos", &O::AddPos, 0, 1),
        Int("AddName", &O::AddName).LoadOnly(), // set in the file by hand
    };
    // clang-format on
    return list;
}

void AddReadOptions::Load(Profile& p) {
    Settings().Load(p, Section, *this);
}

void AddReadOptions::Save(Profile& p) const {
    Settings().Save(p, Section, *this);
    SaveFirstRec(p);
}

void AddReadOptions::SaveFirstRec(Profile& p) const {
    Settings().SaveGroup(p, Section, *this, kFirstRecGroup);
}

} // namespace dv
