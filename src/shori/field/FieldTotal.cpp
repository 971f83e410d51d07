/*
 * Groups records by up to five key fields, counting the records of each group and adding up to
 * five sum fields. RunFieldTotals clears the result and calls GroupRecords, which feeds keys and
 * numbers into a TotalsTable and turns the sorted entries into one TotalRow per run of equal keys.
 * CheckFieldTotalParams is the separate step that reports a missing key or sum field. TotalRowText
 * then turns a row into cell texts in the column order of TotalListTitles.
 */
#include "shori/field/FieldTotal.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "common/AppState.h"
#include "common/Message.h"
#include "common/Numbers.h"
#include "common/SettingList.h"
#include "common/Tokens.h"
#include "document/WorkStore.h"
#include "platform/Profile.h"
#include "shori/common/TotalsTable.h"

namespace dv {

// Positions are 1-based field numbers, with 0 for a slot not used; the upper limit is the field
// count passed to Load.
const SettingList<FieldTotalParams>& FieldTotalParams::Settings() {
    using O = FieldTotalParams;
    // clang-format off
    static const SettingList<O> list{
        Ints("KeyPos", &O::KeyPos, 0, FieldCountPlus(0)),
        Ints("SumPos", &O::SumPos, 0, FieldCountPlus(0)),
    };
    // clang-format on
    return list;
}

void FieldTotalParams::Load(Profile& profile, int fieldCount) {
    Settings().Load(profile, Section, *this, {fieldCount});
}

void FieldTotalParams::Save(Profile& profile) const {
    Settings().Save(profile, Section, *this);
}

int FieldTotalParams::KeyCount() const {
    return static_cast<int>(std::count_if(KeyPos.begin(), KeyPos.end(), [](int p) { return p > 0; }));
}

const std::vector<std::string>& TotalListTitles() {
    static const std::vector<std::string> titles = {"No",     "キー1", "キー2", "キー3", "キー4", "キー5",
                                                    "出現数", "集計1", "集計2", "集計3", "集計4", "集計5"};
    return titles;
}

// The first key that differs decides, so ("a","b") comes before ("a","c"). A keyCount of 0 makes
// any two entries equal.
int CompareTotalEntries(const std::array<std::string_view, 5>& a, const std::array<std::string_view, 5>& b,
                        int keyCount) {
    for (int k = 0; k < std::min(keyCount, 5); ++k) {
        // string_view compares its bytes as unsigned char, a prefix first.
        const int c = a[static_cast<size_t>(k)].compare(b[static_cast<size_t>(k)]);
        if (c != 0) return c < 0 ? -1 : 1;
    }
    return 0;
}

double TotalFieldValue(std::string_view text) {
    return DecimalValue(ExtractNumber(text, 1, 1));
}

// A whole sum is written without decimals, any other with up to six. Separators go into the part
// before the point alone: 1234.5 is split into 1234 and .5 and becomes 1,234.5.
std::string FormatTotalSum(double sum) {
    const std::string text =
        sum == std::floor(sum) ? FormatFixed(sum, 0, false) : TrimTrailingZeros(FormatFixed(sum, 6, false));
    const size_t point = text.find('.');
    if (point == std::string::npos) return InsertThousandsSeparators(text);
    return InsertThousandsSeparators(std::string_view(text).substr(0, point)) + text.substr(point);
}

// Columns 1 .. 5 are keys, 6 is the count and the sums start at 7, so column 9 shows Sums[2]. Past
// the last column the text is empty; column must not be negative.
std::string TotalRowText(const TotalRow& row, int64_t number, int column) {
    if (column == 0) return std::to_string(number);
    if (column <= 5) return row.Keys[static_cast<size_t>(column - 1)];
    if (column == 6) return InsertThousandsSeparators(std::to_string(row.Count));
    if (column < TotalListColumns) return FormatTotalSum(row.Sums[static_cast<size_t>(column - 7)]);
    return {};
}

// Returns 0 when both kinds of field are given, 1 without a key and 2 without a sum field. The key
// is checked first, so one message appears even when both are missing.
int CheckFieldTotalParams(UiOwner owner, const FieldTotalParams& params) {
    if (params.KeyCount() == 0) {
        MessageBoxById(owner, "キー", 30337, mb::Ok | mb::IconError);
        return 1;
    }
    if (std::none_of(params.SumPos.begin(), params.SumPos.end(), [](int p) { return p > 0; })) {
        MessageBoxById(owner, "集計", 30337, mb::Ok | mb::IconError);
        return 2;
    }
    return 0;
}

namespace {

bool GroupRecords(WorkStore& store, UiOwner owner, RecordRange range, const FieldTotalParams& params,
                  std::vector<TotalRow>& rows, KeySort::Options sort) {
    // An empty delimiter setting counts as a comma; of a longer one the first byte is used.
    AppState& app = App();
    const char delimiter = app.FieldDelimiter.empty() ? ',' : app.FieldDelimiter[0];
    std::vector<int> keyFields, sumSlots;
    // Keys close up and sums keep their slots. KeyPos 0,4,0,2,0 gives keyFields 3,1, which fill
    // Keys[0] and Keys[1]; SumPos 0,7,0,0,3 gives sumSlots 1,4, so the totals go to Sums[1] and
    // Sums[4].
    for (int p : params.KeyPos)
        if (p > 0) keyFields.push_back(p - 1);
    for (int m = 0; m < 5; ++m)
        if (params.SumPos[static_cast<size_t>(m)] > 0) sumSlots.push_back(m);
    const int keyCount = static_cast<int>(keyFields.size());
    const int sumCount = static_cast<int>(sumSlots.size());

    TotalsTable table(keyCount, sumCount, false, std::move(sort));
    const bool read =
        table.AddRecords(store, range, [&](std::string_view line, std::string_view* keys, double* sums) {
            for (int k = 0; k < keyCount; ++k)
                keys[k] = FieldOfLine(line, keyFields[static_cast<size_t>(k)], delimiter);
            for (int s = 0; s < sumCount; ++s)
                sums[s] = TotalFieldValue(FieldOfLine(
                    line, params.SumPos[static_cast<size_t>(sumSlots[static_cast<size_t>(s)])] - 1,
                    delimiter));
        });
    if (!read || !table.Finish()) return table.ReportFailure(owner, store);

    // One pass over the sorted records: a group is a run of records with equal keys.
    TotalsEntry e;
    // Views into the keys of the last row, against which the next entry is compared.
    std::array<std::string_view, 5> current{};
    while (table.Next(e)) {
        // The test for no rows is needed because a first record with empty keys would equal the
        // initial current, and rows.back() would have no row to return.
        if (rows.empty() || CompareTotalEntries(current, e.Texts, keyCount) != 0) {
            // Growing the vector may move the key strings and leave current pointing at old
            // storage, so the loop below sets all the views in use again. The keys are copied
            // because rows outlives the table.
            TotalRow& row = rows.emplace_back();
            for (int k = 0; k < keyCount; ++k) {
                row.Keys[static_cast<size_t>(k)].assign(e.Texts[static_cast<size_t>(k)]);
                current[static_cast<size_t>(k)] = row.Keys[static_cast<size_t>(k)];
            }
        }
        TotalRow& row = rows.back();
        ++row.Count;
        for (int s = 0; s < sumCount; ++s)
            row.Sums[static_cast<size_t>(sumSlots[static_cast<size_t>(s)])] +=
                e.Numbers[static_cast<size_t>(s)];
    }
    // Next returns false at the end and may do so after a failure as well, so Failed is asked
    // before the groups count as complete.
    return !table.Failed() || table.ReportFailure(owner, store);
}

} // namespace

// Leaves rows empty whenever it returns false, so a caller does not see half-built groups. Without
// a key field it returns true with no rows and no message. The sort options are moved into the
// table.
bool RunFieldTotals(WorkStore& store, UiOwner owner, RecordRange range, const FieldTotalParams& params,
                    std::vector<TotalRow>& rows, KeySort::Options sort) {
    rows.clear();
    if (params.KeyCount() == 0) return true;
    bool ok = false;
    try {
        // Both the table and the rows grow with the data, so running out of memory is caught here,
        // the progress display is reset and a message is shown.
        ok = GroupRecords(store, owner, range, params, rows, std::move(sort));
    } catch (const std::bad_alloc&) {
        App().GetUi().SetProgressPos(0);
        MessageBoxById(owner, "", 30001, mb::Ok | mb::IconError);
    }
    // Swapping with an empty vector gives the memory back, which clear would not have to do.
    if (!ok) std::vector<TotalRow>().swap(rows);
    return ok;
}

} // namespace dv
