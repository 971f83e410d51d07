// The processing dialogs' unit switch (positions and lengths in bytes or in characters),
// kept as "ByteMoji" in each dialog's own section. The dialog frame reads it as the dialog
// opens and writes it as the switch changes; the option structs of the dialogs with the
// switch read it too. Both take it from the one declaration below.
#pragma once

#include <string>

#include "common/SettingList.h"

namespace dv {

// The switch's value for a list: 1 bytes, 0 characters; any stored value but 0 reads as 1.
template <class S, class M> Setting<S> UnitChoiceSetting(M S::*member) {
    return Flag("ByteMoji", member);
}

// The switch alone, in the section of the dialog that shows it.
struct UnitChoice {
    int ByteMoji = 0;

    static const SettingList<UnitChoice>& Settings();
    void Load(Profile& profile, const std::string& section) { Settings().Load(profile, section, *this); }
    void Save(Profile& profile, const std::string& section) const {
        Settings().Save(profile, section, *this);
    }
};

inline const SettingList<UnitChoice>& UnitChoice::Settings() {
    static const SettingList<UnitChoice> list{UnitChoiceSetting(&UnitChoice::ByteMoji)};
    return list;
}

} // namespace dv
