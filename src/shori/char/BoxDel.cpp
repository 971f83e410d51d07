#include "shori/char/BoxDel.h"

#include <algorithm>

#include "common/AppState.h"
#include "common/Message.h"
#include "common/SjisChar.h"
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
    at = FindAtCharStart(text, open, from);
    if (at == std::string_view::npos) return false;
    begin = at + open.size();
    end = FindAtCharStart(text, close, begin);
    return end != std::string_view::npos;
}

} // namespace

void BoxDelOptions::Load(Profile& p) {
    BoxMoji = std::clamp(p.GetInt(kSection, "BoxMoji", 0), 0, 8);
    BoxMojiL = p.GetString(kSection, "BoxMojiL", "");
    BoxMojiR = p.GetString(kSection, "BoxMojiR", "");
    Shori = std::clamp(p.GetInt(kSection, "Shori", 0), 0, 3);
    RepMoji = p.GetString(kSection, "RepMoji", "");
    BoxL = p.GetString(kSection, "BoxL", "");
    BoxR = p.GetString(kSection, "BoxR", "");
    OnlyNum = p.GetInt(kSection, "OnlyNum", 0) != 0 ? 1 : 0;
    TargetOwn = p.GetInt(kSection, "TargetOwn", 0) != 0 ? 1 : 0;
}

void BoxDelOptions::Save(Profile& p) const {
    p.WriteInt(kSection, "BoxMoji", BoxMoji);
    p.WriteString(kSection, "BoxMojiL", BoxMojiL);
    p.WriteString(kSection, "BoxMojiR", BoxMojiR);
    p.WriteString(kSection, "RepMoji", RepMoji);
    p.WriteString(kSection, "BoxL", BoxL);
    p.WriteString(kSection, "BoxR", BoxR);
    p.WriteInt(kSection, "Shori", Shori);
    p.WriteInt(kSection, "OnlyNum", OnlyNum);
    p.WriteInt(kSection, "TargetOwn", TargetOwn);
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

std::string ProcessEnclosuresInField(std::string_view field, const BoxDelOptions& o, long long& count) {
    const std::string_view open = o.BoxMojiL, close = o.BoxMojiR;
    std::string text(field);
    if (open.empty() || close.empty()) return text;
    size_t from = 0;
    for (size_t pass = 0; pass < field.size() / 2; ++pass) {
        size_t at, begin, end;
        if (!FindEnclosure(text, open, close, from, at, begin, end)) break;
        if (o.OnlyNum && o.Shori != 2 && !AllDigits(std::string_view(text).substr(begin, end - begin))) break;
        const size_t after = end + close.size();
        std::string put; // what stands in place of [at, after)
        switch (o.Shori) {
        case 1:
            if (o.TargetOwn)
                put = o.RepMoji;
            else
                put.assign(open).append(o.RepMoji).append(close);
            break;
        case 3:
            put.assign(o.BoxL).append(text, begin, end - begin).append(o.BoxR);
            break;
        default:
            if (!o.TargetOwn) put.assign(open).append(close);
            break;
        }
        text.replace(at, after - at, put);
        from = at + put.size();
        ++count;
    }
    return text;
}

int ProcessEnclosedStrings(WorkStore& store, UiOwner owner, RecordRange range, const BoxDelOptions& options,
                           long long& count) {
    return FieldLoop(store, owner, range).RunFields([&](int, std::string_view text, std::string& out) {
        if (options.BoxMojiL.empty() || FindAtCharStart(text, options.BoxMojiL) == std::string_view::npos)
            return false; // the common case: nothing to copy
        const long long before = count;
        out = ProcessEnclosuresInField(text, options, count);
        return count != before;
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
            SplitFieldViews(line, delimiter, slots, fields);
            out.clear();
            for (size_t j = 0; j < fields.size(); ++j) {
                if (!store.FieldMarks[j]) continue;
                size_t at, begin, end;
                if (!FindEnclosure(fields[j], o.BoxMojiL, o.BoxMojiR, 0, at, begin, end)) continue;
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
    if (store.WorkingFile->Failed()) return 0;
    if (!ok || !file.Commit(true)) {
        MessageBoxById(owner, path + "\n", 30039, mb::Ok | mb::IconError);
        return 0;
    }
    return 1;
}

} // namespace dv
