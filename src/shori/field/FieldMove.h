// Field move (processing 79): the text of a source field is copied into those of up
// to ten destination fields of the same record whose own content meets a condition
// (equal to a text, containing it, a number inside a range, not blank). Optionally
// only the first qualifying destination (the lowest field number) receives it, and
// the source is emptied when it went somewhere.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "platform/Ui.h"
#include "shori/common/FieldLoop.h"

namespace dv {

class Profile;
template <class S> class SettingList;
class WorkStore;

enum class MoveCondition { Equal = 0, Contains = 1, Range = 2, NotBlank = 3 };

struct FieldMoveOptions {
    int Source = 0;                // 0-based source field
    std::array<int, 10> Targets{}; // 0-based destination fields, -1 = not used
    MoveCondition Kind = MoveCondition::Contains;
    std::string Text;                // condition text of Equal and Contains (CP932)
    std::string Min, Max;            // the Range bounds as typed (CP932); empty: none
    double Lower = 0.0, Upper = 0.0; // the Range bounds, both included (ReadMoveBounds)
    bool BlankSource = false;
    bool FirstOnly = true;

    FieldMoveOptions() { Targets.fill(-1); }

    // Every setting: its key, member, default and range.
    static const SettingList<FieldMoveOptions>& Settings();
    // Profile section "FieldMove": the source field and the destinations (held to the
    // data's fields), the condition, its texts and the two choices.
    void Load(Profile& p, int fieldCount);
    // Saved as a start checks them: the fields and the condition (SaveFields), the text
    // once it is given (SaveText), the bounds once one is (SaveBounds), the rest once the
    // bounds are in order (Save).
    void SaveFields(Profile& p) const;
    void SaveText(Profile& p) const;
    void SaveBounds(Profile& p) const;
    void Save(Profile& p) const;
};

// Whether a destination's content meets the condition.
bool MoveConditionMet(std::string_view content, const FieldMoveOptions& options);

// The bounds as typed: an empty text is no bound (the lowest / largest double).
// False when the lower bound lies above the upper one.
bool ReadMoveBounds(std::string_view minText, std::string_view maxText, double& lower, double& upper);

// 1 when every record was written, 0 after a reported failure.
int RunFieldMove(WorkStore& store, UiOwner owner, RecordRange range, const FieldMoveOptions& options);

} // namespace dv
