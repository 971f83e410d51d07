#include "common/StringTable.h"

#include <unordered_map>

namespace dv {
namespace {

const StringEntry kTable[] = {
#define S(id, text) {id, text},
#include "strings/app.inc"
#include "strings/common.inc"
#include "strings/dates.inc"
#include "strings/store.inc"
#include "strings/view.inc"
#include "strings/viewcmds.inc"
#include "strings/dlg.inc"
#include "strings/quickops.inc"
#undef S
};

} // namespace

const char* LoadStringById(int id) {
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
