// Field totals (processing 76): the target records grouped by up to five key fields,
// each group's record count and the totals of up to five number fields, as the rows of
// the dialog's list. The data are only read: no output, no undo level.
//
// Keys are kept whole, so records whose keys differ anywhere never share a group.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Ui.h"
#include "shori/common/FieldLoop.h"
#include "shori/common/KeySort.h"

namespace dv {

class Profile;
template <class S> class SettingList;
class WorkStore;

struct FieldTotalParams {
    static constexpr const char* Section = "FieldTotal";
    std::array<int, 5> KeyPos{}; // 1-based fields, 0 = not used
    std::array<int, 5> SumPos{}; // 1-based fields, 0 = not used

    // Every setting: its key, member, default and range.
    static const SettingList<FieldTotalParams>& Settings();
    // "KeyPos0".."KeyPos4", "SumPos0".."SumPos4", clamped to 0..fieldCount.
    void Load(Profile& profile, int fieldCount);
    void Save(Profile& profile) const;
    int KeyCount() const;
};

// One group: its key texts (the used key fields in order, the rest empty), its
// record count and sum m of sum field m (0 without one).
struct TotalRow {
    std::array<std::string, 5> Keys;
    int64_t Count = 0;
    std::array<double, 5> Sums{};
};

// The twelve column titles of the list (UTF-8): "No", "キー1".."キー5", "出現数",
// "集計1".."集計5".
const std::vector<std::string>& TotalListTitles();
inline constexpr int TotalListColumns = 12;

// The order of two records by their first keyCount key texts: each compared as unsigned
// bytes (a text that is a prefix of the other first), the first differing one deciding;
// -1, 0 or 1. The totals table sorts in this order.
int CompareTotalEntries(const std::array<std::string_view, 5>& a, const std::array<std::string_view, 5>& b,
                        int keyCount);

// The number a sum field adds: its half-width digits, points and a leading minus, read
// as a decimal number (0 without digits).
double TotalFieldValue(std::string_view text);
// A sum as the list shows it: integral sums without decimals, others with up to six and
// their trailing zeros removed; the part before the point grouped by thousands.
std::string FormatTotalSum(double sum);
// Cell `column` (0..11) of the list row with 1-based number `number` (CP932).
std::string TotalRowText(const TotalRow& row, int64_t number, int column);

// 0 when a key and a sum field are given; else message 30337 with "キー" (1) or "集計"
// (2) in front.
int CheckFieldTotalParams(UiOwner owner, const FieldTotalParams& params);

// Groups the target records of `range` (rows replaced, in key order). False after a
// reported failure (memory, the working file or a run file of the table unreadable);
// `rows` then are empty.
bool RunFieldTotals(WorkStore& store, UiOwner owner, RecordRange range, const FieldTotalParams& params,
                    std::vector<TotalRow>& rows, KeySort::Options sort = {});

} // namespace dv
