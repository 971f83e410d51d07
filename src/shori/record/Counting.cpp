/*
 * Counts the target records into a cross table of classes and count values. RunCounting reads the
 * working file once, gives each new class and value an id in order of first appearance, and counts
 * in a grid with a fixed row width. After the read it packs that grid into CountingResult with the
 * columns in the chosen order. CountingResult::Rows then turns the numbers into text rows, and
 * SortCountRows reorders such rows, without the total row, for a header click.
 */
#include "shori/record/Counting.h"

#include <algorithm>
#include <unordered_map>

#include "common/AppState.h"
#include "common/ListSort.h"
#include "common/Message.h"
#include "common/SettingList.h"
#include "common/UnitChoice.h"
#include "document/WorkStore.h"
#include "platform/Cp932.h"
#include "platform/Profile.h"
#include "shori/common/KeySort.h"
#include "shori/common/ValueCut.h"

namespace dv {

namespace {
constexpr int kAsNumberGroup = 1; // saved as its box is ticked, and again at each start
} // namespace

// The upper bounds of the two field indexes follow the field count given to Load, so with 5 fields
// they end at 4. A cut length is at least 1, while a cut position may be 0.
const SettingList<CountingParams>& CountingParams::Settings() {
    using O = CountingParams;
    // clang-format off
    static const SettingList<O> list{
        // written by the dialog frame's unit switch as it changes
        UnitChoiceSetting(&O::ByteMoji).LoadOnly(),
        Int("BunField", &O::BunField, 0, FieldCountPlus(-1)),
        Int("CntField", &O::CntField, 0, FieldCountPlus(-1)),
        Int("DoCut1", &O::DoCut1, 0, 1),
        Int("CutPos1", &O::CutPos1, 0, MaxCutPos),
        Int("CutLen1", &O::CutLen1, 1, MaxCutLen),
        Int("DoCut2", &O::DoCut2, 0, 1),
        Int("CutPos2", &O::CutPos2, 0, MaxCutPos),
        Int("CutLen2", &O::CutLen2, 1, MaxCutLen),
        Int("Houhou", &O::Houhou, 0, 1),
        Int("Sort", &O::Sort, 0, 2),
        Int("Oomoji", &O::Oomoji, 0, 1),
        Int("AsNum", &O::AsNum, 0, 1).SavedIn(kAsNumberGroup),
    };
    // clang-format on
    return list;
}

void CountingParams::Load(Profile& profile, int fieldCount) {
    Settings().Load(profile, Section, *this, {fieldCount});
}

void CountingParams::Save(Profile& profile) const {
    Settings().Save(profile, Section, *this);
}

void CountingParams::SaveAsNumber(Profile& profile) const {
    Settings().SaveGroup(profile, Section, *this, kAsNumberGroup);
}

namespace {

// The transparent hash, together with std::equal_to<>, lets find take a string_view directly, so a
// value already held is looked up without building a string.
struct TextHash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};
using TextIds = std::unordered_map<std::string, int32_t, TextHash, std::equal_to<>>;

// The id of a value, appended while fewer than `limit` are held; -1 when not held.
int32_t Lookup(TextIds& ids, std::vector<std::string>& values, std::string_view value, int limit) {
    auto it = ids.find(value);
    if (it != ids.end()) return it->second;
    // At the limit, values already held are still found above; only new ones are turned away.
    if (static_cast<int>(values.size()) >= limit) return -1;
    // The id is the value's index in the vector, so both containers must grow together.
    const auto id = static_cast<int32_t>(values.size());
    ids.emplace(std::string(value), id);
    values.emplace_back(value);
    return id;
}

const std::string& TotalText() {
    static const std::string text = Sjis(u8"合計");
    return text;
}

} // namespace

bool RunCounting(WorkStore& store, UiOwner owner, AppState& app, const CountingParams& p, RecordRange target,
                 CountingResult& result) {
    result = CountingResult{};
    // Only the first byte of the delimiter setting is used, with a comma when it is empty.
    const char delimiter = app.FieldDelimiter.empty() ? ',' : app.FieldDelimiter[0];
    const bool method2 = p.Houhou == 1;
    Ui& ui = app.GetUi();
    const int step = InitProgress(store.RecordCount);
    ui.SetStatusInfo("件数調査中...");
    TextIds classIds, columnIds;
    std::vector<std::string> columns; // in order of first appearance
    std::vector<int32_t> counts;      // per class, MaxCountColumns counters
    TextStream& in = *store.WorkingFile;
    bool ok = in.Seek(0);
    std::string_view line;
    int64_t length = 0;
    std::string classCut, countCut;
    // Records before the range are read too, because the lines have to be passed to reach the
    // first target; reading stops after the last one.
    for (int r = 0; ok && r <= target.Last && in.ReadLineView(line, length); ++r) {
        if ((r + 1) % step == 0) ui.SetProgressPos((r + 1) / step);
        if (r < target.First) continue;
        std::string_view cls = FieldOfLine(line, p.BunField, delimiter);
        // The cut text is kept in classCut, declared outside the loop, so that the view in cls has
        // a string to point to for the rest of this pass.
        if (p.DoCut1) cls = classCut = CutValue(cls, p.ByteMoji, p.CutPos1, p.CutLen1);
        const size_t before = result.Classes.size();
        const int32_t row = Lookup(classIds, result.Classes, cls, MaxCountClasses);
        // A negative row means the class list is full and this class is not in it. The flag leads
        // to one message after the loop, not one per record.
        if (row < 0) result.ClassesCut = true;
        // A new class gets a full row of MaxCountColumns zeros, whatever the method, so later
        // columns never move counts already made.
        if (result.Classes.size() != before) counts.resize(counts.size() + MaxCountColumns, 0);
        std::string_view value = FieldOfLine(line, p.CntField, delimiter);
        if (p.DoCut2) value = countCut = CutValue(value, p.ByteMoji, p.CutPos2, p.CutLen2);
        int32_t column = 0;
        // Method 1 leaves the column at 0 and counts every non-empty value there.
        if (method2) column = Lookup(columnIds, columns, value, MaxCountColumns);
        // An empty value is not counted, but its class already has a row by now and can show
        // zeros. Values without a row or column are dropped here, before the negative id could be
        // used as an index.
        if (value.empty() || row < 0 || column < 0) continue;
        // Row 2 and column 5 share the counter at 2 * 100 + 5 = 205.
        ++counts[static_cast<size_t>(row) * MaxCountColumns + static_cast<size_t>(column)];
    }
    ok = ok && !in.Failed();
    ui.SetStatusInfo("");
    ui.SetProgressPos(0);
    if (!ok) {
        store.ShowDataReadFailure(owner);
        return false;
    }
    // The value columns in the chosen order: order[i] is the collected column shown i-th.
    std::vector<int64_t> order;
    // Method 1 has collected no values, so its single column gets a fixed caption.
    if (!method2) {
        columns = {Sjis(u8"項目1")};
        order = {0};
    } else if (p.Sort != 0 && !columns.empty()) {
        order = SortIndexByKeys(app, columns, p.Sort == 1 ? 1 : 0, p.Oomoji);
    } else {
        for (size_t i = 0; i < columns.size(); ++i) order.push_back(static_cast<int64_t>(i));
    }
    const size_t width = order.size();
    for (int64_t o : order) result.Columns.push_back(columns[static_cast<size_t>(o)]);
    result.Totals.assign(width, 0);
    result.Counts.resize(result.Classes.size() * width);
    for (size_t c = 0; c < result.Classes.size(); ++c)
        for (size_t i = 0; i < width; ++i) {
            // Moves from the fixed row width to the real one. With three columns in the order 2,
            // 0, 1, the first shown count of class 1 comes from counts[102] and goes to Counts[3].
            const int32_t n = counts[c * MaxCountColumns + static_cast<size_t>(order[i])];
            result.Counts[c * width + i] = n;
            result.Totals[i] += n;
        }
    if (result.ClassesCut) MessageBoxById(owner, "", 30539, mb::IconInformation);
    return true;
}

std::vector<CountRow> CountingResult::Rows() const {
    std::vector<CountRow> rows;
    const size_t width = Columns.size();
    rows.reserve(Classes.size() + 1);
    for (size_t c = 0; c < Classes.size(); ++c) {
        CountRow row{std::to_string(c + 1), Classes[c]};
        for (size_t i = 0; i < width; ++i) row.push_back(std::to_string(Counts[c * width + i]));
        rows.push_back(std::move(row));
    }
    // The total row takes the next number after the classes, so it has the same leading cells as
    // the others.
    CountRow total{std::to_string(Classes.size() + 1), TotalText()};
    for (int64_t t : Totals) total.push_back(std::to_string(t));
    rows.push_back(std::move(total));
    return rows;
}

void SortCountRows(std::vector<CountRow>& rows, int column, int ascending, int asNumber) {
    // Column 0 holds the running number, which is assigned afresh below, so there is nothing to
    // sort by.
    if (column < 1) return;
    const auto col = static_cast<size_t>(column);
    auto key = [&](const CountRow& row) {
        std::string text = col < row.size() ? row[col] : std::string();
        // Padding on the left makes text order match number order: "9" gets nine blanks and "10"
        // eight, so 9 comes first, whereas unpadded "10" would. Texts of 10 bytes or more stay as
        // they are.
        if (asNumber && text.size() < 10) text.insert(0, 10 - text.size(), ' ');
        return text;
    };
    // Each key is built once and carries its row's old index, so the sort moves these pairs and
    // not the rows.
    std::vector<std::pair<std::string, size_t>> keys;
    for (size_t i = 0; i < rows.size(); ++i) keys.emplace_back(key(rows[i]), i);
    std::stable_sort(keys.begin(), keys.end(), [&](const auto& a, const auto& b) {
        const int c = CompareMbText(a.first, b.first, true);
        // Descending order swaps the test instead of reversing the result, so rows with equal keys
        // keep their order in both directions.
        return ascending ? c < 0 : c > 0;
    });
    std::vector<CountRow> sorted;
    sorted.reserve(rows.size());
    // Each index occurs once in keys, so no row is moved from twice.
    for (const auto& k : keys) sorted.push_back(std::move(rows[k.second]));
    rows = std::move(sorted);
    for (size_t i = 0; i < rows.size(); ++i)
        if (!rows[i].empty()) rows[i][0] = std::to_string(i + 1);
}

} // namespace dv
