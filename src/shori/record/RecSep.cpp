#include "shori/record/RecSep.h"

#include <algorithm>
#include <string>
#include <vector>

#include "common/AppState.h"
#include "common/Message.h"
#include "document/WorkStore.h"
#include "view/FieldRewrite.h"

namespace dv {

namespace {
char CurrentDelimiter() {
    const std::string& d = App().FieldDelimiter;
    return d.empty() ? ',' : d[0];
}
} // namespace

void RecSepParams::Load(Profile& p) {
    InsPos = p.GetInt("RecSep", "InsPos", 1) == 1 ? 1 : 2;
}

void RecSepParams::Save(Profile& p) const {
    p.WriteInt("RecSep", "SelField", SplitField);
    p.WriteInt("RecSep", "InsPos", InsPos == 1 ? 1 : 2);
}

int RecSepWorker(WorkStore& store, UiOwner owner, const RecSepParams& params, RecordRange range) {
    if (!store.WorkingFile || !store.OutputFile || !store.WorkingFile->Seek(0)) return 0;
    const char delimiter = CurrentDelimiter();
    const int slots = std::clamp(store.FieldCount, 1, MaxFields);
    const int split = std::clamp(params.SplitField, 1, MaxFields - 1);
    std::vector<std::string_view> fields;
    std::string first;
    return StreamAllRecords(store, owner, [&](int i, std::string_view line, std::string&) {
        if (!range.Contains(i)) return RecordAction::Keep;
        SplitFieldViews(line, delimiter, slots, fields);
        const int n = static_cast<int>(fields.size());
        first.clear();
        for (int j = 0; j < split; ++j) {
            if (j > 0) first += delimiter;
            if (j < n) first += fields[static_cast<size_t>(j)];
        }
        std::string_view second;
        if (split < n)
            second =
                line.substr(static_cast<size_t>(fields[static_cast<size_t>(split)].data() - line.data()));
        for (std::string_view part : {std::string_view(first), second})
            if (const char* what = RecordLimitExceeded(part, delimiter)) {
                MessageBoxById(owner, what, 30136, mb::Ok | mb::IconError);
                return RecordAction::Stop;
            }
        std::string_view a = first, b = second;
        if (params.InsPos != 1) std::swap(a, b);
        if (!a.empty()) store.OutputFile->WriteLine(a);
        if (!b.empty()) store.OutputFile->WriteLine(b);
        return RecordAction::Drop;
    });
}

void RecUnionParams::Load(Profile& p) {
    RecCnt = p.GetInt("RecUnion", "RecCnt", 2);
    if (RecCnt < 2 || RecCnt > 999) RecCnt = 2;
    RecTail = p.GetInt("RecUnion", "RecTail", 1) == 2 ? 2 : 1;
}

void RecUnionParams::Save(Profile& p) const {
    p.WriteInt("RecUnion", "RecCnt", RecCnt);
    p.WriteInt("RecUnion", "RecTail", RecTail == 2 ? 2 : 1);
}

bool RecUnionCheck(const WorkStore& store, UiOwner owner, const RecUnionParams& params, RecordRange range) {
    const int last = std::min(range.Last, store.RecordCount - 1);
    if (range.First < 0 || last - range.First < 1) {
        MessageBoxById(owner, "レコードが", 30334, mb::Ok | mb::IconError);
        return false;
    }
    const long long n = std::clamp(params.RecCnt, 2, 999);
    if (n * store.FieldCount > MaxFields) {
        MessageBoxById(owner, "", 30110, mb::Ok | mb::IconError);
        return false;
    }
    return true;
}

int RecUnionWorker(WorkStore& store, UiOwner owner, const RecUnionParams& params, RecordRange range) {
    if (!store.WorkingFile || !store.OutputFile || !store.WorkingFile->Seek(0)) return 0;
    const int n = std::clamp(params.RecCnt, 2, 999);
    const char delimiter = CurrentDelimiter();
    std::string group;
    int members = 0;
    // Writes the open group; false (after the message) when it is over the limit.
    auto flush = [&] {
        const int had = members;
        members = 0;
        if (had == 0 || group.empty()) return true;
        if (group.size() > static_cast<size_t>(MaxRecordBytes - 1)) {
            App().GetUi().SetStatusInfo("");
            App().GetUi().SetProgressPos(0);
            MessageBoxById(owner, "結合の結果、レコード長が", 30136, mb::Ok | mb::IconError);
            return false;
        }
        store.OutputFile->WriteLine(group);
        return true;
    };
    const int done = StreamAllRecords(store, owner, [&](int i, std::string_view line, std::string&) {
        if (i < range.First || range.First < 0) return RecordAction::Keep;
        if (!range.Contains(i)) return flush() ? RecordAction::Keep : RecordAction::Stop;
        if (members == 0) {
            group.assign(line);
        } else {
            if (params.RecTail == 2) group += delimiter;
            group += line;
        }
        if (++members == n && !flush()) return RecordAction::Stop;
        return RecordAction::Drop;
    });
    return done == 1 && flush() ? 1 : 0;
}

} // namespace dv
