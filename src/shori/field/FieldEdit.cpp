/*
 * Cuts sample lines into cells for a preview, tells whether a column order moves anything, and
 * rewrites the target records in a given order through FieldLoop. An order is indexed by output
 * position and holds 0-based source fields.
 */
#include "shori/field/FieldEdit.h"

#include <algorithm>

#include "common/AppState.h"
#include "common/Tokens.h"
#include "document/WorkStore.h"

namespace dv {

std::vector<std::vector<std::string>> ReadSampleRows(WorkStore& store, int first, int count) {
    std::vector<std::vector<std::string>> rows;
    if (!store.WorkingFile || first < 0 || first >= store.RecordCount) return rows;
    if (!store.WorkingFile->Seek(store.GetRecordOffset(first))) return rows;
    const std::string& d = App().FieldDelimiter;
    const char delimiter = d.empty() ? ',' : d[0];
    std::string line;
    for (int i = 0; i < count && store.WorkingFile->ReadLine(line); ++i) {
        std::vector<std::string>& row = rows.emplace_back();
        // GetToken counts from 1, hence k + 1.
        for (int k = 0; k < store.FieldCount; ++k) row.push_back(GetToken(line, k + 1, delimiter));
    }
    return rows;
}

bool IsUnchangedOrder(const std::vector<int>& order) {
    for (size_t p = 0; p < order.size(); ++p)
        if (order[p] != static_cast<int>(p)) return false;
    return true;
}

int ReorderFields(WorkStore& store, UiOwner owner, RecordRange range, const std::vector<int>& order) {
    return FieldLoop(store, owner, range).RunRecords([&](const FieldRecord& r, std::string& out) {
        const int n = r.Count();
        for (size_t p = 0; p < order.size(); ++p) {
            if (p) out += r.Delimiter;
            const int k = order[p];
            // The delimiter is written even when the field is missing: with order {2, 0, 1} the
            // record "a,b" becomes ",a,b".
            if (k >= 0 && k < n) out += r.Fields[static_cast<size_t>(k)];
        }
        return true;
    });
}

} // namespace dv
