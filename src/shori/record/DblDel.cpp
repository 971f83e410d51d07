#include "shori/record/DblDel.h"

#include <algorithm>
#include <memory>
#include <string>

#include "common/AppState.h"
#include "common/Message.h"
#include "common/SettingList.h"
#include "common/ToolFiles.h"
#include "document/RecordReader.h"
#include "document/RecordSpanWriter.h"
#include "document/WorkStore.h"
#include "platform/Profile.h"

namespace dv {

namespace {
constexpr int kChoicesGroup = 1; // saved before the sort keys are checked
} // namespace

const SettingList<DblDelParams>& DblDelParams::Settings() {
    using O = DblDelParams;
    // clang-format off
    static const SettingList<O> list{
        Int("DelType", &O::DelType, 0, 3).OrElse(0).SavedIn(kChoicesGroup),
        Int("DblDataJun", &O::DblDataJun, 0, 1).OrElse(0).SavedIn(kChoicesGroup),
        Ints("Opt", &O::Opt),
    };
    // clang-format on
    return list;
}

void DblDelParams::Load(Profile& profile) {
    Settings().Load(profile, Section, *this);
}

void DblDelParams::Save(Profile& profile) const {
    Settings().Save(profile, Section, *this);
}

void DblDelParams::SaveChoices(Profile& profile) const {
    Settings().SaveGroup(profile, Section, *this, kChoicesGroup);
}

namespace {

KeySort::Options TableOptions(WorkStore& store, const DblDelParams& p) {
    KeySort::Options o = p.Sort;
    o.OffsetDescending = false;
    o.RecordBytes = store.WorkingFile ? store.WorkingFile->Size() : 0;
    o.ExpectedEntries = store.RecordCount;
    o.ReadOnce = true; // one walk
    // KeepOnePerKey wants the first entry of each group alone: the table drops the
    // others as it writes and merges its runs.
    o.FirstOfGroupOnly = p.DelType == KeepOnePerKey;
    return o;
}

} // namespace

DblDelRun::DblDelRun(WorkStore& store, UiOwner owner, AppState& app, const DblDelParams& params)
    : store_(store), owner_(owner), app_(app), params_(params), table_(TableOptions(store, params)) {}

DblDelRun::~DblDelRun() = default;

bool DblDelRun::BuildKeyTable() {
    const int step = InitProgress(store_.RecordCount);
    app_.GetUi().SetStatusInfo("準備作業中...");
    const char delimiter = app_.FieldDelimiter.empty() ? ',' : app_.FieldDelimiter[0];
    const bool normalise = std::any_of(params_.Opt.begin(), params_.Opt.end(), [](int o) { return o != 0; });
    const bool withSortKeys = params_.DelType != KeepUniqueOnly && params_.DblDataJun == 1;
    const std::vector<SortKeySpec>& keys = params_.SortKeys;
    std::vector<int> marked;
    for (int j = 0; j < store_.FieldCount; ++j)
        if (store_.FieldMarks[j]) marked.push_back(j);

    TextStream& in = *store_.WorkingFile;
    if (!in.Seek(0)) return false;
    SortKeyEncoder encoder;
    std::string key;
    std::string_view line;
    int64_t length = 0;
    for (int r = 0; r < store_.RecordCount; ++r) {
        const int64_t offset = in.Tell();
        if (!in.ReadLineView(line, length)) break;
        key.clear();
        for (int j : marked) {
            const std::string_view token = FieldOfLine(line, j, delimiter);
            if (normalise)
                key += NormalizeForMatch(app_, std::string(token), params_.Opt);
            else
                key.append(token);
        }
        encoder.Clear();
        encoder.AppendText(key, false);
        if (withSortKeys) AppendSortValues(app_, encoder, line, delimiter, keys);
        if (!table_.Add(offset, static_cast<int32_t>(line.size()), encoder.Key(), {}, line))
            return WalkFailed();
        if ((r + 1) % step == 0) app_.GetUi().SetProgressPos((r + 1) / step);
    }
    if (in.Failed()) {
        store_.ShowDataReadFailure(owner_);
        return false;
    }
    if (!table_.Finish()) return WalkFailed();
    return true;
}

bool DblDelRun::WalkFailed() {
    if (table_.Failed())
        ShowWriteFailure(owner_, table_.FailedPath(), table_.FailedReason());
    else if (reader_ && !reader_->LastError().empty())
        store_.ShowDataReadFailure(owner_, reader_->LastError());
    else
        store_.ShowDataReadFailure(owner_);
    return false;
}

// The bar follows the table's reading, which also counts the entries one per key drops.
void DblDelRun::Step() {
    const int64_t shown = table_.Passed() / step_;
    if (shown != shown_) app_.GetUi().SetProgressPos(static_cast<int>(shown));
    shown_ = shown;
}

bool DblDelRun::Write(int64_t offset, int32_t length, bool carried, std::string_view record) {
    ++written_;
    return carried ? spans_->AddText(record) : spans_->Add(offset, length);
}

// Each walk keeps the previous entry (its offset, length, key and carried record) while
// it reads the next.
struct PreviousEntry {
    int64_t Offset = 0;
    int32_t Length = 0;
    bool Carried = false;
    std::string Key;
    std::string Record;
    void Take(const KeyEntry& e) {
        Offset = e.Offset;
        Length = e.Length;
        Carried = e.Carried;
        Key.assign(e.Key);
        Record.assign(e.Record);
    }
};

// One walk over the key table's groups (runs of equal keys): KeepOnePerKey keeps the first
// entry of each group, which is all the table hands out; KeepUniqueOnly the groups of one
// entry, KeepFirstOfDuplicates the first entry of each duplicated group, KeepDuplicatesOnly
// every entry of the duplicated groups.
bool DblDelRun::WalkGroups(DblDelMode mode) {
    KeyEntry e;
    if (mode == KeepOnePerKey) {
        while (table_.Next(e)) {
            Step();
            if (!Write(e.Offset, e.Length, e.Carried, e.Record)) return false;
        }
        Step();
        return !table_.Failed() && spans_->Finish();
    }
    PreviousEntry prev;
    if (!table_.Next(e)) return !table_.Failed();
    Step();
    prev.Take(e);
    int run = 0; // entries after the first in prev's group
    auto writePrev = [&] { return Write(prev.Offset, prev.Length, prev.Carried, prev.Record); };
    // prev is the last entry of its group here.
    auto endGroup = [&] { return !(mode == KeepUniqueOnly && run == 0) || writePrev(); };
    while (table_.Next(e)) {
        Step();
        if (SameLeadingText(prev.Key, e.Key)) {
            if (run == 0 && mode >= KeepFirstOfDuplicates && !writePrev()) return false;
            if (mode == KeepDuplicatesOnly && !Write(e.Offset, e.Length, e.Carried, e.Record)) return false;
            ++run;
        } else {
            if (!endGroup()) return false;
            run = 0;
        }
        prev.Take(e);
    }
    return !table_.Failed() && endGroup() && spans_->Finish();
}

bool DblDelRun::Run() {
    if (!store_.WorkingFile || !store_.OutputFile) return false;
    if (!BuildKeyTable()) return false;
    app_.GetUi().SetStatusInfo("処理中...");
    // A table that carries records leaves behind only records it hands out front to back.
    reader_ = std::make_unique<RecordReader>(*store_.WorkingFile, table_.CarriesRecords());
    // Records kept one after another in the data go out as spans (all of them, where
    // every record is kept in the data's order).
    spans_ = std::make_unique<RecordSpanWriter>(*store_.WorkingFile, *reader_, *store_.OutputFile);
    step_ = InitProgress(store_.RecordCount);
    const bool ok = WalkGroups(params_.DelType >= KeepUniqueOnly && params_.DelType <= KeepDuplicatesOnly
                                   ? static_cast<DblDelMode>(params_.DelType)
                                   : KeepOnePerKey);
    app_.GetUi().SetProgressPos(0);
    if (!ok) return WalkFailed();
    if (written_ == 0) {
        MessageBoxById(owner_, "", 30327, mb::Ok | mb::IconError);
        return false;
    }
    return true;
}

bool DeleteDuplicateRecords(WorkStore& store, UiOwner owner, const DblDelParams& params) {
    DblDelRun run(store, owner, App(), params);
    return run.Run();
}

} // namespace dv
