/*
 * Fills or thins out one field across neighbouring records with equal keys. FillSameKeys walks the
 * working file, gathers each run in a SameKeyRun and hands it to Filler when the key changes or
 * the target range ends; Filler then reads the run's records again from their offset and writes
 * them. The second reading is needed because the text for a run's first record may come from a
 * later one. Records outside the range are copied unchanged, and the output keeps the input's
 * order.
 */
#include "shori/record/AddSameMoji.h"

#include <algorithm>

#include "common/AppState.h"
#include "common/Message.h"
#include "common/SettingList.h"
#include "common/SjisChar.h"
#include "document/RecordReader.h"
#include "document/WorkStore.h"
#include "platform/Profile.h"
#include "shori/common/KeySort.h"

namespace dv {

namespace {
constexpr int kFieldsGroup = 1; // saved before the fields' check
} // namespace

// The list is built on the first call and shared afterwards. FieldCountPlus(-1) ties the upper
// bound to the count given to Load: with 5 fields the highest index is 4.
const SettingList<AddSameMojiParams>& AddSameMojiParams::Settings() {
    using O = AddSameMojiParams;
    // clang-format off
    static const SettingList<O> list{
        Int("KeyField", &O::KeyField, 0, FieldCountPlus(-1)).SavedIn(kFieldsGroup),
        Int("ShoriField", &O::ShoriField, 0, FieldCountPlus(-1)).SavedIn(kFieldsGroup),
        Int("Kubun", &O::Kubun, 0, 1).OrElse(0),
        Int("Shori", &O::Shori, 0, 3),
        Text("AddMoji", &O::AddMoji),
    };
    // clang-format on
    return list;
}

void AddSameMojiParams::Load(Profile& profile, int fieldCount) {
    Settings().Load(profile, Section, *this, {fieldCount});
}

void AddSameMojiParams::Save(Profile& profile) const {
    Settings().Save(profile, Section, *this);
}

void AddSameMojiParams::SaveFields(Profile& profile) const {
    Settings().SaveGroup(profile, Section, *this, kFieldsGroup);
}

// With one field in both roles, each value in a run would equal its key: fill mode 0 would change
// nothing, and mode 1 would blank the key in all records of the run but the first.
bool CheckSameKeyFields(UiOwner owner, const AddSameMojiParams& params) {
    if (params.KeyField != params.ShoriField) return true;
    MessageBoxById(owner, "「キーフィールド」と「処理フィールド」を", 30131, mb::Ok | mb::IconError);
    return false;
}

namespace {

// Byte range [start, end) of field `field` of the line; false when the line has fewer fields.
bool FieldBounds(std::string_view line, int field, char delimiter, size_t& start, size_t& end) {
    // For "a,bb,c" and field 1 the loop passes the comma at 1, so start is 2 and end is 4. Field 3
    // fails, as only two delimiters are there to pass.
    start = 0;
    for (int f = 0; f < field; ++f) {
        const size_t d = FindDelimiterByte(line, delimiter, start);
        if (d == std::string_view::npos) return false;
        start = d + 1;
    }
    end = FindDelimiterByte(line, delimiter, start);
    // The last field has no delimiter behind it and runs to the end of the line.
    if (end == std::string_view::npos) end = line.size();
    return true;
}

struct SameKeyRun {
    int64_t Start = 0; // offset of the run's first record
    int Count = 0;
    std::string Key;
    std::string Value; // the first non-empty value met
    int Texts = 0;     // 1 + the number of values that differ from Value (0 when none)

    // Key and value are copied into strings, so the run does not depend on the line view lasting
    // past the next read.
    void Begin(int64_t offset, std::string_view key, std::string_view value) {
        Start = offset;
        Count = 1;
        Key.assign(key);
        Value.assign(value);
        Texts = value.empty() ? 0 : 1;
    }
    // The values "", "A", "A", "B" end with Value "A" and Texts 2. An empty value adds to Count
    // but is never a conflict.
    void Take(std::string_view value) {
        ++Count;
        if (value.empty()) return;
        if (Value.empty()) {
            Value.assign(value);
            Texts = 1;
        } else if (value != Value) {
            ++Texts;
        }
    }
};

class Filler {
public:
    Filler(WorkStore& store, AppState& app, const AddSameMojiParams& p)
        : store_(store), p_(p), reader_(*store.WorkingFile, true) {
        // Only the first byte of the setting is used, and a comma stands in when it is empty.
        delimiter_ = app.FieldDelimiter.empty() ? ',' : app.FieldDelimiter[0];
    }

    // Writes the run's records, each with its processing field rebuilt. The runs come in
    // data order, so the reader goes front to back (a cut copy fails a read, never the
    // program, as a mapped page past the file's end would).
    bool Write(const SameKeyRun& run) {
        int64_t at = run.Start;
        std::string_view line;
        for (int i = 0; i < run.Count; ++i) {
            int64_t next = 0;
            if (!reader_.ReadLineAt(at, line, next)) return false;
            at = next;
            // A line that holds no delimiter is written unchanged, whatever its field.
            size_t start = 0, end = 0;
            // A run of one record has no neighbour to share a text with, so neither the fill mode
            // nor the conflict rule touches it.
            if (run.Count == 1 || FindDelimiterByte(line, delimiter_, 0) == std::string_view::npos ||
                !FieldBounds(line, p_.ShoriField, delimiter_, start, end)) {
                store_.OutputFile->WriteLine(line);
                continue;
            }
            // Only the bytes of the processing field are replaced: "k1,,x" with field 1 has start
            // and end at 3, and the new text "A" gives "k1,A,x".
            out_.assign(line.substr(0, start));
            out_ += NewText(run, i, line.substr(start, end - start));
            out_.append(line.substr(end));
            store_.OutputFile->WriteLine(out_);
        }
        return true;
    }

    char Delimiter() const { return delimiter_; }
    // Why a record could not be read again, when the reader knows.
    const std::string& ReadError() const { return reader_.LastError(); }

private:
    std::string NewText(const SameKeyRun& run, int index, std::string_view text) const {
        // Without a conflict, the values "", "A", "" become "A", "A", "A" in mode 0 and "A", "",
        // "" in mode 1. If no record had a text, Value is empty and so are the results.
        if (run.Texts < 2) return p_.Kubun == 0 || index == 0 ? run.Value : std::string();
        switch (p_.Shori) {
        case 1:
            return {};
        case 2:
        case 3: {
            std::string out;
            // An empty field stays empty, without bare brackets or a lone prefix.
            if (text.empty()) return out;
            out.assign(p_.Shori == 2 ? "(" : p_.AddMoji);
            out.append(text);
            if (p_.Shori == 2) out += ')';
            return out;
        }
        default:
            return std::string(text);
        }
    }

    WorkStore& store_;
    const AddSameMojiParams& p_;
    RecordReader reader_;
    char delimiter_ = ',';
    std::string out_;
};

} // namespace

bool FillSameKeys(WorkStore& store, UiOwner owner, AppState& app, const AddSameMojiParams& params) {
    if (!store.WorkingFile || !store.OutputFile) return false;
    const int step = InitProgress(store.RecordCount);
    TextStream& in = *store.WorkingFile;
    Filler filler(store, app, params);
    // Shows the message, with the reader's own reason if it has one, and returns false so that
    // callers can return it directly.
    auto failed = [&] {
        if (filler.ReadError().empty())
            store.ShowDataReadFailure(owner);
        else
            store.ShowDataReadFailure(owner, filler.ReadError());
        return false;
    };
    if (!in.Seek(0)) return failed();
    const char d = filler.Delimiter();
    SameKeyRun run;
    std::string_view line;
    int64_t length = 0;
    for (int r = 0; r < store.RecordCount; ++r) {
        // Taken before the read, so that it is the start of this record, where Write begins if a
        // run opens here.
        const int64_t offset = in.Tell();
        if (!in.ReadLineView(line, length)) break;
        if (r < params.First || r > params.Last) {
            store.OutputFile->WriteLine(line);
        } else {
            const std::string_view key = FieldOfLine(line, params.KeyField, d);
            const std::string_view value = FieldOfLine(line, params.ShoriField, d);
            // The first target record opens a run even if the record before the range has the same
            // key.
            if (r == params.First) {
                run.Begin(offset, key, value);
            } else if (key == run.Key) {
                run.Take(value);
            } else {
                if (!filler.Write(run)) return failed();
                run.Begin(offset, key, value);
            }
            // No key change follows to close the run that is open at the last target record, so it
            // is written here.
            if (r == params.Last && !filler.Write(run)) return failed();
        }
        if ((r + 1) % step == 0) app.GetUi().SetProgressPos((r + 1) / step);
    }
    app.GetUi().SetProgressPos(0);
    return !in.Failed() || failed();
}

} // namespace dv
