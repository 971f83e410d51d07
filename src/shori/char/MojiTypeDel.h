// Character-type deletion (processing 55): every character of the ticked classes (the
// twelve of CharClass.h) is removed from the target fields, or replaced by a string.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "common/CharClass.h"
#include "platform/Ui.h"
#include "shori/common/FieldLoop.h"

namespace dv {

class Profile;
template <class S> class SettingList;
class WorkStore;

struct MojiTypeDelOptions {
    std::array<int, CharTypeCount> Check{}; // 1 = remove that class
    int SetMoji = 0;
    std::string Moji; // put in place of each removed character when SetMoji is on

    // Every setting: its key, member, default and range.
    static const SettingList<MojiTypeDelOptions>& Settings();
    void Load(Profile& p);
    void Save(Profile& p) const;
};

// Removes the ticked classes of one field, classified and applied by a table built once.
class CharacterTypeDeleter {
public:
    explicit CharacterTypeDeleter(const MojiTypeDelOptions& options);
    // DeleteCharacterTypes: the text without the characters of the ticked classes.
    // False (and `out` untouched) when nothing is removed.
    bool DeleteCharacterTypes(std::string_view text, std::string& out) const;

private:
    bool Removed(std::string_view text, size_t i, size_t& length) const;

    std::array<bool, 256> single_{};
    std::array<bool, CharTypeCount> check_{};
    std::string put_;
};

// The run over the target records and fields (RunCharacterTypeDeletion).
int RunCharacterTypeDeletion(WorkStore& store, UiOwner owner, RecordRange range,
                             const MojiTypeDelOptions& options);

} // namespace dv
