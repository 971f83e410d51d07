/*
 * Collects the message rows of the included lists into one constant array and finds texts in it by
 * number. A repeated number stops the build, so a lookup has at most one candidate row. Lookups go
 * through a hash index made on first use, while StringTableEntries exposes the array itself in
 * include order.
 */
#include "common/StringTable.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <iterator>
#include <unordered_map>

namespace dv {
namespace {

constexpr StringEntry kTable[] = {
#define S(id, text) {id, text},
#include "strings/app.inc"
#include "strings/char.inc"
#include "strings/chartype.inc"
#include "strings/common.inc"
#include "strings/dates.inc"
#include "strings/dlg.inc"
#include "strings/field.inc"
#include "strings/multifile.inc"
#include "strings/office.inc"
#include "strings/otherfile.inc"
#include "strings/quickops.inc"
#include "strings/record.inc"
#include "strings/store.inc"
#include "strings/tools.inc"
#include "strings/view.inc"
#include "strings/viewcmds.inc"
#undef S
};

// The smallest number that stands in the table twice, or 0.
constexpr int FirstRepeatedId() {
    // Works on a copy of the numbers, because sorting brings equal ones side by side while the
    // table must keep its source order.
    std::array<int, std::size(kTable)> ids{};
    for (std::size_t i = 0; i < ids.size(); ++i) ids[i] = kTable[i].Id;
    std::sort(ids.begin(), ids.end());
    auto it = std::adjacent_find(ids.begin(), ids.end());
    return it == ids.end() ? 0 : *it;
}

// Instantiated with the repeated number, so that the compiler's message names it:
// "MessageNumberDefinedOnce<30070>" when 30070 stands in two rows.
template <int Id> struct MessageNumberDefinedOnce {
    static_assert(Id == 0,
                  "res/strings/*.inc: the message number given as the template argument stands in two "
                  "S(number, text) rows; give the new text the next free number");
    // Reading this member from outside forces the template to be instantiated, which triggers the
    // check above.
    static constexpr bool Value = true;
};
static_assert(MessageNumberDefinedOnce<FirstRepeatedId()>::Value);

} // namespace

const char* LoadStringById(int id) {
    // Built once, on the first call; the language makes this initialization thread-safe, and later
    // calls only read the map.
    static const auto index = [] {
        std::unordered_map<int, const char*> m;
        for (const auto& e : kTable) m.emplace(e.Id, e.Text);
        return m;
    }();
    auto it = index.find(id);
    return it == index.end() ? nullptr : it->second;
}

std::span<const StringEntry> StringTableEntries() {
    return kTable;
}

} // namespace dv
