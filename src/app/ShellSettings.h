// What the system-settings, era and old/new kanji-form dialogs decide without a
// window: the era editor's checks and its write-back, and the old/new pair list.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "platform/Ui.h"

namespace dv {

class AppState;
class Profile;

// ---- Era table -----------------------------------------------------------------
inline constexpr int EraCellCount = 15; // five rows of initial, first day, name

using EraCells = std::array<std::string, EraCellCount>;

// One row as the era editor shows it: the initial, the picker's date as "YYYYMMDD"
// and the name (CP932).
struct EraRowInput {
    std::string Initial;
    std::string FirstDay;
    std::string Name;
};

// The first refusal of the era editor's check: the message and the control (row and
// column 0 initial, 1 first day, 2 name). MessageId 0: accepted.
struct EraRefusal {
    int MessageId = 0;
    int Row = -1;
    int Column = -1;
};

// The rows are checked in order up to the first empty initial; `cells` receives the
// accepted table (the rows from the first empty initial on stay empty). An initial
// must be one half-width letter (a digit would make era dates ambiguous).
EraRefusal ValidateEraRows(const std::array<EraRowInput, 5>& rows, EraCells& cells);

EraCells EraCellsOf(const AppState& app);
// Copies `cells` into the era table and writes all 15 profile values when any cell
// differs; nothing when none does. True when written.
bool ApplyEraCells(AppState& app, const EraCells& cells);

// ---- Old/new kanji forms -------------------------------------------------------
// The rows of the old/new manager. Every refusal shows its message on the way.
class OldNewPairList {
public:
    struct Pair {
        std::string Old, New; // two CP932 bytes each
    };
    // The control that takes the focus after a step.
    enum class Focus { None, OldEdit, NewEdit, LookupEdit, List };
    struct Outcome {
        int Row = -1; // the row made visible and selected, -1 for none
        Focus FocusOn = Focus::None;
    };

    std::vector<Pair> Rows;
    int Changed = 0;

    // Reads the stored table (the default 306 pairs when it is empty).
    void Fill();
    Outcome Register(UiOwner owner, const std::string& oldForm, const std::string& newForm);
    // Asks before deleting; the list counts as changed whatever the answer.
    void Delete(UiOwner owner, int row);
    // Asks; on Yes the stored table is emptied and filled again with the default.
    void Reset(UiOwner owner);
    Outcome Lookup(UiOwner owner, const std::string& text);
    // Column 0, TAB, old, TAB, new and "\n" per row (CP932).
    std::string ClipboardText() const;
    // At close: the pairs are written only after a change and while rows remain.
    void Close(Profile& profile) const;
};

// ---- About ---------------------------------------------------------------------
// The version history (string-table entries from 30200 upward), newest first, each
// followed by "\r\n" (UTF-8).
std::string VersionHistoryText();

} // namespace dv
