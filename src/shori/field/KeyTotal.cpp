/*
 * Totals records by one or two key fields and writes a comma-separated line for each key: distinct
 * sub keys, records, total and average. RunKeyTotals creates the output file and commits it. In
 * between, WriteKeyTotals loads the records into a TotalsTable and passes its sorted entries to
 * KeyTotalWriter, which closes a line when the key changes and so depends on equal keys being
 * adjacent. The remaining functions keep the parameters in the profile and in settings files,
 * whose values are identified by line position alone.
 */
#include "shori/field/KeyTotal.h"

#include <algorithm>
#include <new>

#include "common/AppState.h"
#include "common/LetterCase.h"
#include "common/LineFile.h"
#include "common/Message.h"
#include "common/Numbers.h"
#include "common/SettingList.h"
#include "common/SjisChar.h"
#include "common/Tokens.h"
#include "common/ToolFiles.h"
#include "document/WorkStore.h"
#include "platform/AtomicOutputFile.h"
#include "platform/Cp932.h"
#include "platform/Profile.h"
#include "shori/common/TotalsTable.h"
#include "shori/common/ValueCut.h"

namespace dv {

namespace {

int ClampField(long long v, int fieldCount) {
    // The inner max keeps the bounds in order when there are no fields; the result is then 1.
    return static_cast<int>(std::clamp<long long>(v, 1, std::max(fieldCount, 1)));
}

int ClampLength(long long v) {
    return static_cast<int>(std::clamp<long long>(v, 1, MaxCutLen));
}

} // namespace

namespace {
constexpr int kRestGroup = 1;   // the decimals and order, written after the titles' checks
constexpr int kTitlesGroup = 2; // each title once it has passed its check
} // namespace

const SettingList<KeyTotalParams>& KeyTotalParams::Settings() {
    using O = KeyTotalParams;
    // clang-format off
    static const SettingList<O> list{
        Int("KeyField1", &O::KeyField1).SaveOnly(), // the dialog reads it without a current field
        Int("KeyField2", &O::KeyField2, 0, FieldCountPlus(0)),
        Int("CntField", &O::CntField, 1, FieldCountPlus(0)),
        Int("SubKeyField", &O::SubKeyField, 1, FieldCountPlus(0)),
        Int("SubTextType", &O::SubTextType, 0, 2).OrElse(0),
        Int("KeyPos", &O::KeyPos, 0, MaxCutPos),
        Int("KeyLen", &O::KeyLen, 1, MaxCutLen),
        Texts("Title", &O::Titles).SavedIn(kTitlesGroup),
        Int("Shosu", &O::Shosu, 0, 5).SavedIn(kRestGroup),
        Int("Shoujun", &O::Shoujun, 0, 1).OrElse(0).SavedIn(kRestGroup),
    };
    // clang-format on
    return list;
}

void KeyTotalParams::Load(Profile& p, int fieldCount) {
    Settings().Load(p, Section, *this, SettingContext{fieldCount});
}

void KeyTotalParams::SaveFields(Profile& p) const {
    Settings().Save(p, Section, *this);
}

void KeyTotalParams::SaveTitle(Profile& p, size_t i) const {
    Settings().SaveGroup(p, Section, *this, kTitlesGroup, static_cast<int>(i));
}

void KeyTotalParams::SaveRest(Profile& p) const {
    Settings().SaveGroup(p, Section, *this, kRestGroup);
}

const std::array<std::string, 6>& DefaultKeyTotalTitles() {
    static const std::array<std::string, 6> titles = {
        "キー項目1", "キー項目2", "サブキー項目の出現回数", "キー項目の出現回数", "件数合計", "平均件数"};
    return titles;
}

// Returns -1 when a comes first in the chosen order, 1 when b does, and 0 when the compared texts
// are equal. With texts 2 only the keys count, with 3 the sub key too. "A" against "B" gives -1
// ascending and 1 descending.
int CompareKeyTotalEntries(const KeyTotalEntry& a, const KeyTotalEntry& b, bool ascending, int texts) {
    const std::string_view x[3] = {a.Key1, a.Key2, a.SubKey};
    const std::string_view y[3] = {b.Key1, b.Key2, b.SubKey};
    for (int i = 0; i < std::min(texts, 3); ++i) {
        // string_view compares its bytes as unsigned char, a prefix first.
        const int c = x[i].compare(y[i]);
        if (c != 0) return (c < 0) == ascending ? -1 : 1;
    }
    return 0;
}

std::string SubKeyText(std::string_view field, const KeyTotalParams& params) {
    switch (params.SubTextType) {
    case 1:
        return GetFirstWord(field);
    case 2:
        // Position and length are limited again here, so parameters that did not pass through Load
        // also stay in range.
        return CutValue(field, params.ByteMoji, std::clamp(params.KeyPos, 0, MaxCutPos),
                        ClampLength(params.KeyLen));
    default:
        return std::string(field);
    }
}

namespace {

// The file's lines, from the table's records in order.
class KeyTotalWriter {
public:
    KeyTotalWriter(AtomicOutputFile& out, const KeyTotalParams& p) : out_(out), p_(p) {}

    void Title() {
        line_ = Sjis(u8"№");
        // Title 1 belongs to the second key field. It is left out without one, just as Flush
        // leaves out that column, so titles and values stay aligned.
        for (size_t i = 0; i < p_.Titles.size(); ++i)
            if (i != 1 || p_.KeyField2 > 0) line_.append(",").append(p_.Titles[i]);
        line_ += "\r\n";
        out_.Write(line_);
    }

    // One record of the sorted table.
    void Add(const KeyTotalEntry& e, double count, bool ascending) {
        if (!started_ || CompareKeyTotalEntries(current_, e, ascending, 2) != 0) {
            // Writes the previous key's line, so it must run before the key texts and sums below
            // are replaced.
            Flush();
            key1_.assign(e.Key1);
            key2_.assign(e.Key2);
            current_ = {key1_, key2_, {}};
            subKey_.clear();
            subKeys_ = records_ = total_ = 0;
            started_ = true;
        }
        records_ += 1;
        total_ += count;
        // Equal sub keys are adjacent in the sorted table, so comparing with the last one counts
        // distinct values: a, a, b gives 2. Empty sub keys are not counted, but their records
        // still enter the record count and the total.
        if (!e.SubKey.empty() && e.SubKey != subKey_) {
            subKeys_ += 1;
            subKey_.assign(e.SubKey);
        }
    }

    // The line of the current key; a key text that is empty is never written.
    void Flush() {
        if (!started_) return;
        std::string key = key1_;
        if (p_.KeyField2 > 0) key.append(",").append(key2_);
        // This drops a line only when there is one key field; with two, the comma alone makes the
        // text non-empty, so a pair of empty keys is written.
        if (key.empty()) return;
        // The number rises only here, so skipped keys leave no gap in the numbering.
        line_ = std::to_string(++lines_);
        line_.append(",").append(key);
        for (double n : {subKeys_, records_, total_}) line_.append(",").append(FormatFixed(n, 0, false));
        // The average is the total per distinct sub key, not per record: a total of 10 over 4 sub
        // keys gives 2.5. Without sub keys "-" takes its place and avoids a division by zero.
        line_.append(",").append(subKeys_ == 0 ? "-" : FormatFixed(total_ / subKeys_, p_.Shosu, false));
        line_ += "\r\n";
        out_.Write(line_);
    }

private:
    AtomicOutputFile& out_;
    const KeyTotalParams& p_;
    std::string line_, key1_, key2_, subKey_;
    KeyTotalEntry current_;
    bool started_ = false;
    double subKeys_ = 0, records_ = 0, total_ = 0;
    long long lines_ = 0;
};

bool WriteKeyTotals(WorkStore& store, UiOwner owner, RecordRange range, const KeyTotalParams& p,
                    AtomicOutputFile& out, KeySort::Options sort) {
    AppState& app = App();
    // Used for reading the records only; the output is separated by commas whatever the delimiter
    // is.
    const char delimiter = app.FieldDelimiter.empty() ? ',' : app.FieldDelimiter[0];
    const bool ascending = p.Shoujun == 1;
    KeyTotalWriter writer(out, p);
    writer.Title();

    TotalsTable table(3, 1, !ascending, std::move(sort));
    // Declared outside the callback because texts[2] may be a view into it, which must stay valid
    // after the callback returns. The next record overwrites it.
    std::string subKey;
    const bool read =
        table.AddRecords(store, range, [&](std::string_view line, std::string_view* texts, double* numbers) {
            // The parameters count fields from 1 and FieldOfLine from 0.
            texts[0] = FieldOfLine(line, p.KeyField1 - 1, delimiter);
            if (p.KeyField2 > 0) texts[1] = FieldOfLine(line, p.KeyField2 - 1, delimiter);
            const std::string_view sub = FieldOfLine(line, p.SubKeyField - 1, delimiter);
            if (p.SubTextType == 0) {
                texts[2] = sub;
            } else {
                subKey = SubKeyText(sub, p);
                texts[2] = subKey;
            }
            // The count is read whole (a double, like the total), from the field's
            // first 99 bytes.
            numbers[0] = WholeNumberValue(FieldOfLine(line, p.CntField - 1, delimiter).substr(0, 99));
        });
    if (!read || !table.Finish()) return table.ReportFailure(owner, store);

    Ui& ui = app.GetUi();
    const int64_t n = table.Count();
    // The count is limited to the largest int before the cast, and InitProgress returns how many
    // entries make up one step of the bar.
    const int step = InitProgress(static_cast<int>(std::min<int64_t>(n, 2147483647)));
    TotalsEntry e;
    for (int64_t i = 1; table.Next(e); ++i) {
        writer.Add({e.Texts[0], e.Texts[1], e.Texts[2]}, e.Numbers[0], ascending);
        if (i % step == 0) ui.SetProgressPos(static_cast<int>(i / step));
    }
    // Add writes a line only when the next key arrives, so the last key needs this call.
    writer.Flush();
    ui.SetProgressPos(0);
    // The loop can also end through a failure, so its end alone does not prove that all entries
    // were read.
    return !table.Failed() || table.ReportFailure(owner, store);
}

} // namespace

int RunKeyTotals(WorkStore& store, UiOwner owner, RecordRange range, const KeyTotalParams& params,
                 const std::string& path, KeySort::Options sort) {
    AtomicOutputFile out;
    if (!out.Create(path)) {
        ShowOpenFailure(owner, path, out.LastError());
        return 0;
    }
    out.SetSyncOnlyWhenReplacing(true);
    try {
        if (!WriteKeyTotals(store, owner, range, params, out, std::move(sort))) return 0;
    } catch (const std::bad_alloc&) {
        // An exception skips the reset at the end of WriteKeyTotals, so the progress bar is
        // cleared here.
        App().GetUi().SetProgressPos(0);
        MessageBoxById(owner, "", 30001, mb::Ok | mb::IconError);
        return 0;
    }
    // The writer does not check its single writes; Failed catches them here, before Commit.
    if (out.Failed() || !out.Commit(true)) {
        ShowWriteFailure(owner, path, out.LastError());
        return 0;
    }
    return 1;
}

// ---- Settings files ---------------------------------------------------------------

std::string KeyTotalSettingsText(const KeyTotalSettings& s) {
    const KeyTotalParams& p = s.Params;
    std::string text;
    // The order of lines is the file format: two selection bounds, nine numbers and six titles, 17
    // lines in all. LoadKeyTotalSettingsFile reads them by position, so both must change together.
    for (long long v : {s.SelFirst, s.SelLast}) text.append(std::to_string(v)).append("\r\n");
    for (int v : {p.KeyField1, p.KeyField2, p.CntField, p.SubKeyField, p.SubTextType, p.KeyPos, p.KeyLen,
                  p.Shosu, p.Shoujun})
        text.append(std::to_string(v)).append("\r\n");
    for (const std::string& t : p.Titles) text.append(t).append("\r\n");
    return text;
}

int SaveKeyTotalSettingsFile(UiOwner owner, const std::string& path, const KeyTotalSettings& settings) {
    AtomicOutputFile out;
    if (!out.Create(path) || !out.Write(KeyTotalSettingsText(settings)) || !out.Commit(true)) {
        ShowWriteFailure(owner, path, out.LastError());
        return 0;
    }
    MessageBoxById(owner, "", 30057, mb::Ok | mb::IconInformation);
    return 1;
}

int LoadKeyTotalSettingsFile(UiOwner owner, const std::string& path, int fieldCount, KeyTotalSettings& s) {
    // The size is tested first, because size() - 4 would wrap around for a shorter path.
    if (path.size() < 4 || !EqualIgnoringLetterCase(std::string_view(path).substr(path.size() - 4), ".kts")) {
        MessageBoxById(owner, "キー項目集計用設定", 30028, mb::Ok | mb::IconError);
        return -1;
    }
    LineFileReader in;
    if (!in.Open(path)) {
        ShowOpenFailure(owner, path, in.LastError());
        return -1;
    }
    // No value of the file is longer than a record.
    in.LimitLineLength(MaxRecordBytes);
    // Values go into a copy, so a failed load leaves the caller's settings untouched. If the file
    // is short, the settings it does not reach keep their present values.
    KeyTotalSettings read = s;
    KeyTotalParams& p = read.Params;
    std::string_view line;
    int n = 0;
    for (; n < 17 && in.Next(line); ++n) {
        const int v = NumberValue(line);
        switch (n) {
        case 0:
            read.SelFirst = v;
            break;
        case 1:
            read.SelLast = v;
            break;
        case 2:
            p.KeyField1 = ClampField(v, fieldCount);
            break;
        case 3:
            // Unlike the other field numbers this one may be 0, which means no second key field.
            p.KeyField2 = std::clamp(v, 0, std::max(fieldCount, 0));
            break;
        case 4:
            p.CntField = ClampField(v, fieldCount);
            break;
        case 5:
            p.SubKeyField = ClampField(v, fieldCount);
            break;
        case 6:
            p.SubTextType = v == 1 || v == 2 ? v : 0;
            break;
        case 7:
            p.KeyPos = std::clamp(v, 0, MaxCutPos);
            break;
        case 8:
            p.KeyLen = ClampLength(v);
            break;
        case 9:
            p.Shosu = std::clamp(v, 0, 5);
            break;
        case 10:
            p.Shoujun = v == 1 ? 1 : 0;
            break;
        default:
            p.Titles[static_cast<size_t>(n - 11)] = line;
            break;
        }
    }
    // Next ends the loop for the end of the file and for errors alike, so both error states are
    // checked before the copy is accepted.
    if (in.Failed()) {
        ShowOpenFailure(owner, path, in.LastError());
        return -1;
    }
    if (in.TooLong()) {
        MessageBoxById(owner, path + "\nファイルの", 30050, mb::Ok | mb::IconError);
        return -1;
    }
    s = std::move(read);
    // The number of lines read, 17 for a complete file, lets the caller recognise a short one.
    return n;
}

} // namespace dv
