/*
 * Splits records in two at a field and joins groups of records into one. Both workers stream the
 * working file through a callback that decides per record: Keep outside the range, Drop after
 * writing its own result, Stop to abandon the run. The split handles each record on its own, while
 * the union carries an open group from call to call. RecUnionCheck belongs before RecUnionWorker,
 * which does not repeat its checks.
 */
#include "shori/record/RecSep.h"

#include <algorithm>
#include <string>
#include <vector>

#include "common/AppState.h"
#include "common/Message.h"
#include "common/SettingList.h"
#include "document/WorkStore.h"
#include "view/FieldRewrite.h"

namespace dv {

namespace {
// Only the first byte of the setting counts, and an empty setting means a comma.
char CurrentDelimiter() {
    const std::string& d = App().FieldDelimiter;
    return d.empty() ? ',' : d[0];
}
} // namespace

const SettingList<RecSepParams>& RecSepParams::Settings() {
    using O = RecSepParams;
    // clang-format off
    static const SettingList<O> list{
        // read by the dialog, which takes the view's current field first
        Int("SelField", &O::SplitField).SaveOnly(),
        Int("InsPos", &O::InsPos, 1, 2)
            .OrElse(2)
            .StoredAs([](int v) { return v; }, [](int m) { return m == 1 ? 1 : 2; }),
    };
    // clang-format on
    return list;
}

void RecSepParams::Load(Profile& p) {
    Settings().Load(p, "RecSep", *this);
}

void RecSepParams::Save(Profile& p) const {
    Settings().Save(p, "RecSep", *this);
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
        // Rebuilds the first part field by field, adding empty fields up to the split. With split
        // = 2 and a comma, "a,b,c,d" gives "a,b", while "a" gives "a," and no second part.
        for (int j = 0; j < split; ++j) {
            if (j > 0) first += delimiter;
            if (j < n) first += fields[static_cast<size_t>(j)];
        }
        std::string_view second;
        // The rest is one slice from the start of field `split` to the end of the line, so its
        // delimiters stay as read. The subtraction relies on the field views pointing into `line`.
        if (split < n)
            second =
                line.substr(static_cast<size_t>(fields[static_cast<size_t>(split)].data() - line.data()));
        for (std::string_view part : {std::string_view(first), second})
            if (const char* what = RecordLimitExceeded(part, delimiter)) {
                MessageBoxById(owner, what, 30136, mb::Ok | mb::IconError);
                return RecordAction::Stop;
            }
        // For the parts "a,b" and "c,d", InsPos 1 writes them in this order and 2 writes "c,d"
        // first.
        std::string_view a = first, b = second;
        if (params.InsPos != 1) std::swap(a, b);
        if (!a.empty()) store.OutputFile->WriteLine(a);
        if (!b.empty()) store.OutputFile->WriteLine(b);
        return RecordAction::Drop;
    });
}

const SettingList<RecUnionParams>& RecUnionParams::Settings() {
    using O = RecUnionParams;
    // clang-format off
    static const SettingList<O> list{
        Int("RecCnt", &O::RecCnt, 2, 999).OrElse(2),
        Int("RecTail", &O::RecTail, 1, 2)
            .OrElse(1)
            .StoredAs([](int v) { return v; }, [](int m) { return m == 2 ? 2 : 1; }),
    };
    // clang-format on
    return list;
}

void RecUnionParams::Load(Profile& p) {
    Settings().Load(p, "RecUnion", *this);
}

void RecUnionParams::Save(Profile& p) const {
    Settings().Save(p, "RecUnion", *this);
}

bool RecUnionCheck(const WorkStore& store, UiOwner owner, const RecUnionParams& params, RecordRange range) {
    // The range may reach past the data, so its end is cut to the last record. First 4 and Last 4
    // differ by 0, which means one record, and are refused.
    const int last = std::min(range.Last, store.RecordCount - 1);
    if (range.First < 0 || last - range.First < 1) {
        MessageBoxById(owner, "レコードが", 30334, mb::Ok | mb::IconError);
        return false;
    }
    // Held as long long so the product with the field count cannot overflow an int.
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
    TextStream& output = *store.OutputFile;
    // The members of the open group go straight to the output; a group over the limit
    // stops the run, and the output of a stopped run is dropped.
    size_t groupBytes = 0;
    int members = 0;
    // Appends a record to the open group and returns false once the group exceeds the limit.
    // Delimiters count towards the size, but the line end does not.
    auto add = [&](std::string_view line) {
        if (members > 0 && params.RecTail == 2) {
            output.Write(std::string_view(&delimiter, 1));
            ++groupBytes;
        }
        output.Write(line);
        groupBytes += line.size();
        ++members;
        if (groupBytes <= static_cast<size_t>(MaxRecordBytes - 1)) return true;
        App().GetUi().SetStatusInfo("");
        App().GetUi().SetProgressPos(0);
        MessageBoxById(owner, "結合の結果、レコード長が", 30136, mb::Ok | mb::IconError);
        return false;
    };
    // Ends the open group with its line end; a group of no bytes is no record.
    auto close = [&] {
        if (members > 0 && groupBytes > 0) output.Write("\r\n");
        members = 0;
        groupBytes = 0;
    };
    const int done = StreamAllRecords(store, owner, [&](int i, std::string_view line, std::string&) {
        if (i < range.First || range.First < 0) return RecordAction::Keep;
        if (!range.Contains(i)) {
            // The open group needs its line end before this record is copied, or the two would run
            // together. For later records no group is open and the call does nothing.
            close();
            return RecordAction::Keep;
        }
        if (!add(line)) return RecordAction::Stop;
        if (members == n) close();
        return RecordAction::Drop;
    });
    if (done != 1) return 0;
    // A range that reaches the last record can leave a short group open: 7 records at n = 3 give
    // groups of 3, 3 and 1, and the last one is ended here.
    close();
    return 1;
}

} // namespace dv
