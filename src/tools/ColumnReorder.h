// The batch column reordering of files on disk: per file its first line's fields and
// the order the user gives them, and the rewrite of a file in that order.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/Ui.h"

namespace dv {

class Profile;
template <class S> class SettingList;

// The column reordering's settings (processing 87), profile section "FieldEditEx": the
// column numbers as typed, each pair saved as its exchange or move passes its checks.
struct ColumnReorderSettings {
    std::string ColA, ColB; // the columns exchanged
    std::string ColC, ColD; // the column moved and the one it goes before
    int OrgNokosu = 1;      // the original files are kept

    static const SettingList<ColumnReorderSettings>& Settings();
    void Load(Profile& profile);
    // OrgNokosu, as a run starts.
    void Save(Profile& profile) const;
    void SaveExchange(Profile& profile) const; // ColA, ColB
    void SaveMove(Profile& profile) const;     // ColC, ColD
};

inline constexpr int MaxReorderFields = 2000;

// One listed file. Order[p] is the field number (1-based, in the file) that stands at
// position p + 1; Fields are the first line's fields (CP932) in file order.
struct ReorderRow {
    std::string Path;
    std::string Name;
    std::vector<std::string> Fields;
    std::vector<int> Order;
    bool Checked = false;

    int CountRowFields() const { return static_cast<int>(Order.size()); }
    // Some position holds another field than its own.
    bool IsRowReordered() const;
    // The cell at position p (0-based): "%d_" of its field number + the field's text.
    std::string Cell(int p) const;
};

// The row of a file: its first line cut at TAB when it has one, else at ",". None when
// the file cannot be read, its first line is empty or it has more than 2,000 fields.
std::optional<ReorderRow> ReadReorderRow(const std::string& path);

// Positions are 1-based and valid for the row.
void SwapColumns(ReorderRow& row, int a, int b);
// The field at position a goes immediately before the one at position b.
void MoveColumnBefore(ReorderRow& row, int a, int b);
// For each position p the field numbered remembered[p] takes that place; a number the
// row does not hold leaves the position as it is. Rows of another field count are left.
void ApplyRememberedOrder(ReorderRow& row, const std::vector<int>& remembered);

// Writes the file with its fields in `order` (field numbers from 1); a line's fields
// beyond the order's count follow the reordered ones unchanged. keepOriginal: the
// result goes to path + "_", else it replaces the file (its mode kept; a symbolic link
// is rewritten at its target). Returns 1 when written; 0 silently when the file cannot
// be read; 0 after path + "\n" + 30039 when the result cannot be written (the file is
// then unchanged).
int RewriteFile(UiOwner owner, const std::string& path, const std::vector<int>& order, bool keepOriginal);

} // namespace dv
