/*
 * Finds bracketed strings in fields of CP932 text and either rewrites them or copies them to a
 * file. The rewriting actions run each target field through ProcessEnclosuresInto, driven by
 * FieldLoop; extraction reads the working file itself and leaves the data alone. Both rest on
 * FindEnclosure, which matches at character starts, so a bracket byte that is the second half of a
 * double-byte character is not taken for a bracket. Both bracket strings must be non-empty.
 */
#include "shori/char/BoxDel.h"

#include <algorithm>

#include "common/AppState.h"
#include "common/Message.h"
#include "common/SettingList.h"
#include "common/SjisChar.h"
#include "common/ToolFiles.h"
#include "document/WorkStore.h"
#include "platform/AtomicOutputFile.h"
#include "platform/Cp932.h"
#include "platform/Profile.h"

namespace dv {

namespace {

constexpr const char* kSection = "BoxDel";

bool AllDigits(std::string_view s) {
    return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The first enclosure at or after `from` (a character start): where O begins, where the
// enclosed string begins and ends (C begins at `end`). False when there is none.
bool FindEnclosure(std::string_view text, std::string_view open, std::string_view close, size_t from,
                   size_t& at, size_t& begin, size_t& end) {
    // The three positions mean something only when the result is true.
    at = FindAtCharStart(text, open, from);
    if (at == std::string_view::npos) return false;
    begin = at + open.size();
    // Starting behind the opening bracket matters for the pairs whose two strings are equal: in
    // "a" with its quotes, at is 0, begin 1 and end 2. If no closing string follows, none can
    // follow a later opening either, so the caller may stop.
    end = FindAtCharStart(text, close, begin);
    return end != std::string_view::npos;
}

} // namespace

// The list is built on first use and shared. The dialog uses BoxMoji and Shori as indexes into its
// radio buttons without a check, so the ranges here must fit those 9 and 4 buttons.
const SettingList<BoxDelOptions>& BoxDelOptions::Settings() {
    using O = BoxDelOptions;
    // clang-format off
    auto doing = [](int shori) { return [shori](const O& o) { return o.Shori == shori; }; };
    static const SettingList<O> list{
        Int("BoxMoji", &O::BoxMoji, 0, 8).SavedIn(BracketsGroup),
        Text("BoxMojiL", &O::BoxMojiL).SavedIn(BracketsGroup),
        Text("BoxMojiR", &O::BoxMojiR).SavedIn(BracketsGroup),
        Int("Shori", &O::Shori, 0, 3),
        // each action keeps its own texts; the others keep what they held
        Text("RepMoji", &O::RepMoji).SavedIn(ReplacementGroup).SavedWhen(doing(1)),
        Text("BoxL", &O::BoxL).SavedIn(OpeningGroup).SavedWhen(doing(3)),
        Text("BoxR", &O::BoxR).SavedIn(ClosingGroup).SavedWhen(doing(3)),
        Flag("OnlyNum", &O::OnlyNum),
        Flag("TargetOwn", &O::TargetOwn),
    };
    // clang-format on
    return list;
}

void BoxDelOptions::Load(Profile& p) {
    Settings().Load(p, kSection, *this);
}

void BoxDelOptions::SaveGroup(Profile& p, int group) const {
    Settings().SaveGroup(p, kSection, *this, group);
}

void BoxDelOptions::Save(Profile& p) const {
    Settings().Save(p, kSection, *this);
}

std::pair<std::string, std::string> BuiltInBrackets(int boxMoji) {
    switch (boxMoji) {
    case 1:
        return {Sjis(u8"（"), Sjis(u8"）")};
    case 2:
        return {Sjis(u8"｢"), Sjis(u8"｣")}; // half-width corner brackets, one byte each
    case 3:
        return {Sjis(u8"「"), Sjis(u8"」")};
    case 4:
        return {Sjis(u8"【"), Sjis(u8"】")};
    case 5:
        return {Sjis(u8"『"), Sjis(u8"』")};
    case 6:
        return {"\"", "\""};
    case 7:
        return {Sjis(u8"”"), Sjis(u8"”")};
    default:
        return {"(", ")"};
    }
}

// The enclosures of one field written into `out` as the field is read: a pass puts its
// text in place of the enclosure and the search goes on in the field after it. False
// (and `out` unspecified) when no enclosure was processed.
bool ProcessEnclosuresInto(std::string_view field, const BoxDelOptions& o, std::string& out,
                           long long& count) {
    const std::string_view open = o.BoxMojiL, close = o.BoxMojiR;
    if (open.empty() || close.empty()) return false;
    out.clear();
    size_t from = 0; // in the field: everything before it is in `out`
    long long done = 0;
    // An enclosure takes at least two bytes, one for each bracket, so this limit is never reached
    // with work left. A field of one byte gets no pass.
    for (size_t pass = 0; pass < field.size() / 2; ++pass) {
        size_t at, begin, end;
        if (!FindEnclosure(field, open, close, from, at, begin, end)) break;
        const std::string_view enclosed = field.substr(begin, end - begin);
        // The first enclosure that is not all digits ends the work on the field: in (12)(a)(34)
        // just (12) is processed. An empty enclosure does not count as digits.
        if (o.OnlyNum && o.Shori != 2 && !AllDigits(enclosed)) break;
        out.append(field.substr(from, at - from));
        switch (o.Shori) {
        case 1:
            if (o.TargetOwn)
                out += o.RepMoji;
            else
                out.append(open).append(o.RepMoji).append(close);
            break;
        case 3:
            // TargetOwn has no effect here, since the brackets themselves are what changes. Empty
            // new brackets simply remove the old ones: (x) becomes x.
            out.append(o.BoxL).append(enclosed).append(o.BoxR);
            break;
        default:
            // Deleting from a(b)c leaves a()c, or ac when the brackets belong to the target. An
            // enclosure that was already empty still counts as processed.
            if (!o.TargetOwn) out.append(open).append(close);
            break;
        }
        // The search goes on in the original field, not in `out`, so a replacement that itself
        // contains brackets is not processed again.
        from = end + close.size();
        ++done;
    }
    if (!done) return false;
    out.append(field.substr(from));
    count += done;
    return true;
}

std::string ProcessEnclosuresInField(std::string_view field, const BoxDelOptions& o, long long& count) {
    std::string out;
    return ProcessEnclosuresInto(field, o, out, count) ? out : std::string(field);
}

int ProcessEnclosedStrings(WorkStore& store, UiOwner owner, RecordRange range, const BoxDelOptions& options,
                           long long& count) {
    // Without brackets there is nothing to find, yet the loop still runs, so the caller gets its
    // usual result.
    if (options.BoxMojiL.empty() || options.BoxMojiR.empty())
        return FieldLoop(store, owner, range).RunFields([](int, std::string_view, std::string&) {
            return false;
        });
    return FieldLoop(store, owner, range)
        .RunFields([&](int, std::string_view text,
                       std::string& out) { return ProcessEnclosuresInto(text, options, out, count); },
                   [&](std::string_view line) {
                       // A line without the opening bracket cannot hold an enclosure in any of its
                       // fields, so this one search answers for the whole line.
                       return FindAtCharStart(line, options.BoxMojiL) != std::string_view::npos;
                   });
}

int ExtractEnclosedStrings(WorkStore& store, UiOwner owner, RecordRange range, const BoxDelOptions& o,
                           const std::string& path) {
    if (!store.WorkingFile || !store.WorkingFile->Seek(0)) return 0;
    AtomicOutputFile file;
    bool ok = file.Create(path);
    const std::string& d = App().FieldDelimiter;
    const char delimiter = d.empty() ? ',' : d[0];
    const int slots = std::clamp(store.FieldCount, 1, MaxFields);
    Ui& ui = App().GetUi();
    const int every = InitProgress(store.RecordCount);
    int pos = 0, record = 0;
    std::vector<std::string_view> fields;
    std::string out;
    std::string_view line;
    int64_t length = 0;
    while (ok && store.WorkingFile->ReadLineView(line, length)) {
        if (range.Contains(record)) {
            // The fields are views into `line`, so they must be used up before the next line is
            // read.
            SplitFieldViews(line, delimiter, slots, fields);
            out.clear();
            for (size_t j = 0; j < fields.size(); ++j) {
                if (!store.FieldMarks[j]) continue;
                size_t at, begin, end;
                if (!FindEnclosure(fields[j], o.BoxMojiL, o.BoxMojiR, 0, at, begin, end)) continue;
                // For x(ab)y the positions are 1, 2 and 4: with brackets 4 bytes from 1, (ab), and
                // without them 2 bytes from 2, ab.
                if (o.TargetOwn)
                    out.append(fields[j].substr(at, end + o.BoxMojiR.size() - at));
                else
                    out.append(fields[j].substr(begin, end - begin));
                out += "\r\n";
            }
            if (!out.empty()) ok = file.Write(out);
        }
        ++record;
        if (record % every == 0) ui.SetProgressPos(++pos);
    }
    ui.SetProgressPos(0);
    // A failed read also ends the loop, so it is checked before Commit; otherwise a file cut short
    // would replace the old one.
    if (store.WorkingFile->Failed()) {
        store.ShowDataReadFailure(owner);
        return 0;
    }
    // A failed Create comes here too: `ok` is then false from the start and the loop reads
    // nothing.
    if (!ok || !file.Commit(true)) {
        ShowWriteFailure(owner, path, file.LastError());
        return 0;
    }
    return 1;
}

} // namespace dv
