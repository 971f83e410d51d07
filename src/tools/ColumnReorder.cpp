/*
 * Reads a file's first line into numbered fields, lets callers change the order of those numbers,
 * and rewrites a whole file in such an order. The texts in a row stay in file order: swapping,
 * moving and applying a remembered order touch just Order, and Cell looks the text up through it.
 * RewriteFile needs no row, only the order, and cuts each line afresh with the same CutFields that
 * ReadReorderRow uses.
 */
#include "tools/ColumnReorder.h"

#include <algorithm>

#include "common/LineFile.h"
#include "common/Message.h"
#include "common/Paths.h"
#include "common/SettingList.h"
#include "common/SjisChar.h"
#include "common/ToolFiles.h"
#include "platform/Profile.h"
#include "platform/TempFiles.h"

namespace dv {

namespace {
constexpr const char* kReorderSection = "FieldEditEx";
// Each pair of column numbers is a save group of its own, so saving an exchange leaves the stored
// pair of the move alone.
constexpr int kExchangeGroup = 1, kMoveGroup = 2;
} // namespace

const SettingList<ColumnReorderSettings>& ColumnReorderSettings::Settings() {
    using O = ColumnReorderSettings;
    static const SettingList<O> list{
        Text("ColA", &O::ColA).SavedIn(kExchangeGroup),
        Text("ColB", &O::ColB).SavedIn(kExchangeGroup),
        Text("ColC", &O::ColC).SavedIn(kMoveGroup),
        Text("ColD", &O::ColD).SavedIn(kMoveGroup),
        // only a stored 1 keeps the originals
        Int("OrgNokosu", &O::OrgNokosu, 0, 1).OrElse(0),
    };
    return list;
}

void ColumnReorderSettings::Load(Profile& profile) {
    Settings().Load(profile, kReorderSection, *this);
}

void ColumnReorderSettings::Save(Profile& profile) const {
    Settings().Save(profile, kReorderSection, *this);
}

void ColumnReorderSettings::SaveExchange(Profile& profile) const {
    Settings().SaveGroup(profile, kReorderSection, *this, kExchangeGroup);
}

void ColumnReorderSettings::SaveMove(Profile& profile) const {
    Settings().SaveGroup(profile, kReorderSection, *this, kMoveGroup);
}

namespace {

// Cuts a line at the delimiter (double-byte characters stepped over) into at most
// `count` fields; rest gets what follows the delimiter after the last of them.
void CutFields(std::string_view line, char delimiter, size_t count, std::vector<std::string_view>& fields,
               std::string_view& rest, bool& hasRest) {
    fields.clear();
    hasRest = false;
    rest = {};
    size_t pos = 0;
    // With a count of 2, "a,b,c,d" gives the fields a and b and the rest "c,d"; "a" gives one
    // field and no rest.
    while (fields.size() < count) {
        const size_t d = FindDelimiterByte(line, delimiter, pos);
        if (d == std::string_view::npos) {
            fields.push_back(line.substr(pos));
            return;
        }
        fields.push_back(line.substr(pos, d - pos));
        pos = d + 1;
    }
    // The flag tells an empty rest from none: "a,b," cut at 2 has an empty rest, and its last
    // delimiter must be written back.
    hasRest = true;
    rest = line.substr(pos);
}

} // namespace

bool ReorderRow::IsRowReordered() const {
    for (size_t p = 0; p < Order.size(); ++p)
        if (Order[p] != static_cast<int>(p) + 1) return true;
    return false;
}

// With Order 3,1,2 position 0 gives "3_" followed by the text of the third field.
std::string ReorderRow::Cell(int p) const {
    const int field = Order[static_cast<size_t>(p)];
    return std::to_string(field) + "_" + Fields[static_cast<size_t>(field - 1)];
}

std::optional<ReorderRow> ReadReorderRow(const std::string& path) {
    OtherFileReader in;
    std::string_view first;
    if (!in.Open(path) || !in.Next(first) || first.empty()) return std::nullopt;
    char delimiter = '\t';
    // The result is used as a number of fields, so 1 means that no TAB was found and the comma is
    // tried.
    int count = CountDelimiters(first, '\t');
    if (count == 1) {
        delimiter = ',';
        count = CountDelimiters(first, ',');
    }
    if (count > MaxReorderFields) return std::nullopt;
    ReorderRow row;
    row.Path = path;
    row.Name = GetFileNameFromPath(path);
    std::vector<std::string_view> fields;
    std::string_view rest;
    bool hasRest;
    if (count == 1)
        fields.push_back(first);
    else
        CutFields(first, delimiter, static_cast<size_t>(count), fields, rest, hasRest);
    for (size_t k = 0; k < fields.size(); ++k) {
        // The row outlives the reader, so the texts are copied out of its line.
        row.Fields.emplace_back(fields[k]);
        row.Order.push_back(static_cast<int>(k) + 1);
    }
    return row;
}

void SwapColumns(ReorderRow& row, int a, int b) {
    std::swap(row.Order[static_cast<size_t>(a - 1)], row.Order[static_cast<size_t>(b - 1)]);
}

// Moving 1 before 3 in 1,2,3,4 inserts at index 1 and gives 2,1,3,4; moving 4 before 2 also
// inserts at index 1 and gives 1,4,2,3.
void MoveColumnBefore(ReorderRow& row, int a, int b) {
    if (a == b) return;
    auto& o = row.Order;
    const int taken = o[static_cast<size_t>(a - 1)];
    o.erase(o.begin() + (a - 1));
    // For a < b the target stood one place further right before the erase.
    const int at = a < b ? b - 2 : b - 1;
    o.insert(o.begin() + at, taken);
}

void ApplyRememberedOrder(ReorderRow& row, const std::vector<int>& remembered) {
    if (row.CountRowFields() != static_cast<int>(remembered.size())) return;
    // The search needs the order as it was. With 1,2 and a remembered 2,1 the first step leaves
    // 2,2, and the 1 would no longer be found.
    const std::vector<int> copy = row.Order;
    for (size_t p = 0; p < remembered.size(); ++p)
        if (std::find(copy.begin(), copy.end(), remembered[p]) != copy.end()) row.Order[p] = remembered[p];
}

int RewriteFile(UiOwner owner, const std::string& path, const std::vector<int>& order, bool keepOriginal) {
    OtherFileReader in;
    if (!in.Open(path)) return 0;
    // A link is rewritten where it points, so the link itself stays a link.
    const std::string target = keepOriginal ? path + "_" : ResolvePath(path);
    // A failure names the file the user sees made: the copy beside the original, or the
    // original itself (a link by its own name).
    const std::string& shown = keepOriginal ? target : path;
    // The target changes at Commit, so the returns before it leave the file as it was.
    ToolOutput out;
    if (!out.Create(target)) {
        ShowWriteFailure(owner, shown, out.LastError());
        return 0;
    }
    // In place, the file stays the user's: same owner, same file for every hard link.
    out.SetKeepIdentity(!keepOriginal, AskAboutLinks(owner, path));
    std::string_view line;
    char delimiter = ',';
    bool first = true;
    const size_t n = order.size();
    std::vector<std::string_view> fields;
    std::string joined;
    std::string_view rest;
    bool hasRest;
    while (in.Next(line)) {
        // The first line settles the delimiter for the whole file, even if a later line holds a
        // TAB.
        if (first && line.find('\t') != std::string_view::npos) delimiter = '\t';
        first = false;
        CutFields(line, delimiter, n, fields, rest, hasRest);
        joined.clear();
        for (size_t p = 0; p < n; ++p) {
            if (p > 0) joined += delimiter;
            const size_t k = static_cast<size_t>(order[p] - 1);
            // A field missing from a short line is written empty, so the others keep their new
            // places: order 3,1,2 turns "a,b" into ",a,b".
            if (k < fields.size()) joined.append(fields[k]);
        }
        if (hasRest) { // fields beyond the reordered ones are kept
            joined += delimiter;
            joined.append(rest);
        }
        out.WriteLine(joined);
    }
    // Tested before Commit, so that a file read only in part is not put in place of the whole one.
    if (in.Failed()) return 0;
    if (!out.Commit(true)) {
        // No message when the user declined the write or has already been told of the failure.
        if (!out.Declined() && !out.Told()) ShowWriteFailure(owner, shown, out.LastError());
        return 0;
    }
    return 1;
}

} // namespace dv
