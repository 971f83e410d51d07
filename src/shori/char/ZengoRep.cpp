/*
 * Checks the options of a conditioned replacement, then applies them field by field, either
 * writing the result or just listing the hits. Both runs use the same matcher, which finds the
 * term from left to right, tests the text on either side and builds the new field while counting
 * hits. The count grows across fields, so one matcher serves one run. The survey reads the working
 * file from its start, tracks byte offsets by hand and throws the built text away. The options
 * must outlive the matcher, which keeps a reference to them.
 */
#include "shori/char/ZengoRep.h"

#include <algorithm>

#include "common/AppState.h"
#include "common/Message.h"
#include "common/SettingList.h"
#include "common/SjisChar.h"
#include "document/StoreDetail.h"
#include "document/WorkStore.h"
#include "platform/Profile.h"

namespace dv {

namespace {
constexpr const char* kSection = "ZengoRep";
constexpr unsigned char kHiraganaFrom = 0xA0; // the small ぁ (0x82 0x9F) is other here
} // namespace

namespace {
// Each written once its check passed; the sides' values one side at a time.
constexpr int kReplacementGroup = 1, kSideKindGroup = 2, kSideGroup = 3;
} // namespace

const SettingList<ZengoRepOptions>& ZengoRepOptions::Settings() {
    using O = ZengoRepOptions;
    // clang-format off
    static const SettingList<O> list{
        Text("Goku1", &O::Goku1),
        Text("Goku2", &O::Goku2).SavedIn(kReplacementGroup),
        Ints("Joken", &O::Joken, Equals, Classes).OrElse(NoCondition).SavedIn(kSideKindGroup),
        Texts("SideMoji", &O::SideMoji).SavedIn(kSideGroup),
        FlagGrid("Type", &O::Type).SavedIn(kSideGroup), // Type<side>_<class>
    };
    // clang-format on
    return list;
}

void ZengoRepOptions::Load(Profile& p) {
    Settings().Load(p, kSection, *this);
}

void ZengoRepOptions::SaveTerm(Profile& p) const {
    Settings().Save(p, kSection, *this);
}

void ZengoRepOptions::SaveReplacement(Profile& p) const {
    Settings().SaveGroup(p, kSection, *this, kReplacementGroup);
}

void ZengoRepOptions::SaveSideKind(Profile& p, size_t side) const {
    Settings().SaveGroup(p, kSection, *this, kSideKindGroup, static_cast<int>(side));
}

void ZengoRepOptions::SaveSide(Profile& p, size_t side) const {
    Settings().SaveGroup(p, kSection, *this, kSideGroup, static_cast<int>(side));
}

int ReadConditionSettings(const ZengoRepOptions& o, Profile& p, UiOwner owner, char delimiter, int fieldCount,
                          ZengoBox& box) {
    box = ZengoBox::Term;
    if (o.Goku1.empty()) {
        MessageBoxById(owner, "", 30008, mb::Ok | mb::IconError);
        return 0;
    }
    o.SaveTerm(p);
    // Set before the question, so a No below returns with the replacement edit to focus.
    box = ZengoBox::Replacement;
    if (fieldCount > 1 &&
        FindAtCharStart(o.Goku2, std::string_view(&delimiter, 1)) != std::string_view::npos &&
        MessageBoxById(owner, "", 30342, mb::YesNo | mb::IconQuestion) != mb::IdYes)
        return 0;
    o.SaveReplacement(p);
    for (size_t s = 0; s < 2; ++s) {
        box = s == 0 ? ZengoBox::Before : ZengoBox::After;
        o.SaveSideKind(p, s);
        const bool needsString =
            o.Joken[s] == ZengoRepOptions::Equals || o.Joken[s] == ZengoRepOptions::Differs;
        if (needsString && o.SideMoji[s].empty()) {
            MessageBoxById(owner, "「下記文字列」の", 30008, mb::Ok | mb::IconError);
            return 0;
        }
        // Stored before the class check: a side refused for having no class ticked has already
        // saved its kind, string and flags.
        o.SaveSide(p, s);
        bool any = false;
        for (size_t c = 0; c < CharTypeCount; ++c) any = any || o.Type[s][c];
        if (o.Joken[s] == ZengoRepOptions::Classes && !any) {
            box = ZengoBox::None;
            MessageBoxById(owner, "", 30881, mb::Ok | mb::IconError);
            return 0;
        }
    }
    box = ZengoBox::None;
    return 1;
}

ZengoMatcher::ZengoMatcher(const ZengoRepOptions& options) : o_(options) {}

// Whether side `side` holds for the occurrence at `at` (the term's start for the side
// before, its end for the side after); `before` is where the character before `at`
// starts (meaningful when at > 0). The examined text goes to `context`.
bool ZengoMatcher::Side(int side, std::string_view f, size_t at, size_t before, std::string& context) const {
    const auto s = static_cast<size_t>(side);
    context.clear();
    switch (o_.Joken[s]) {
    case ZengoRepOptions::Equals:
    case ZengoRepOptions::Differs: {
        // Near the field's start fewer bytes than wanted are left: with "ab" wanted and at = 1,
        // one byte is compared, so Equals fails and Differs holds. The same goes for the field's
        // end, where the piece may be empty.
        const std::string_view want = o_.SideMoji[s];
        // Cut by bytes: the text may begin on a trail byte.
        const std::string_view got = side == 0
                                         ? f.substr(at - std::min(at, want.size()), std::min(at, want.size()))
                                         : f.substr(at, want.size());
        context.assign(got);
        return (got == want) == (o_.Joken[s] == ZengoRepOptions::Equals);
    }
    case ZengoRepOptions::Classes: {
        std::string_view ch;
        if (side == 0) {
            // A term at the field's edge has no neighbour, so no set of checked classes can accept
            // it.
            if (at == 0) return false;
            ch = f.substr(before, at - before);
        } else {
            if (at >= f.size()) return false;
            ch = f.substr(at, CodePageCharLen(f, at));
        }
        context.assign(ch);
        const int cls = ClassifyCharacter(ch, kHiraganaFrom);
        return cls >= 0 && o_.Type[s][static_cast<size_t>(cls)] != 0;
    }
    default:
        return true;
    }
}

bool ZengoMatcher::ReplaceWithConditions(std::string_view f, std::string& out, std::vector<SurveyHit>* rows,
                                         int64_t base) {
    const std::string_view term = o_.Goku1;
    if (term.empty() || f.empty()) return false;
    const int64_t hitsBefore = Hits;
    out.clear();
    size_t q = 0;
    // Character starts walked so far, for the character right before each occurrence.
    size_t walk = 0, lastStart = 0;
    std::string before, after;
    for (size_t h = FindAtCharStart(f, term); h != std::string_view::npos; h = FindAtCharStart(f, term, q)) {
        // The walk continues from the last occurrence instead of restarting, and runs forwards
        // because a trail byte does not reliably show where its character starts. In "xabcab" with
        // the term "ab", the hit at 1 gives lastStart 0 ("x"); for the hit at 4 the walk goes 1,
        // 2, 3, 4 and leaves lastStart at 3 ("c").
        while (walk < h) {
            lastStart = walk;
            walk += CodePageCharLen(f, walk);
        }
        const size_t e = h + term.size();
        out.append(f.substr(q, h - q));
        // Both sides are judged on the field as read, never on the text built.
        if (Side(0, f, h, lastStart, before) && Side(1, f, e, 0, after)) {
            out.append(o_.Goku2);
            // Kind 0 and a missing neighbour examine nothing: their context is empty.
            if (rows && rows->size() < MaxSurveyRows)
                rows->push_back({before + std::string(term) + after, base + static_cast<int64_t>(h)});
            ++Hits;
        } else {
            // A refused occurrence is copied and passed over whole. For the term "aa" in "aaa", a
            // refusal at 0 resumes at 2, so the overlapping one at 1 is not tried.
            out.append(term);
        }
        q = e;
    }
    // Compared with the count at entry because Hits runs on over fields. On false, out lacks the
    // field's tail and is not a usable field.
    if (Hits == hitsBefore) return false;
    out.append(f.substr(q));
    return true;
}

int ReplaceInTargetRange(WorkStore& store, UiOwner owner, RecordRange range, const ZengoRepOptions& options,
                         int64_t& hits) {
    ZengoMatcher matcher(options);
    const std::string_view term = options.Goku1;
    const int done =
        FieldLoop(store, owner, range)
            .RunFields(
                [&](int, std::string_view text, std::string& out) {
                    return matcher.ReplaceWithConditions(text, out);
                },
                [&](std::string_view line) { return FindBytes(line, term) != std::string_view::npos; });
    hits = matcher.Hits;
    return done;
}

int SurveyTargetRange(WorkStore& store, UiOwner owner, RecordRange range, const ZengoRepOptions& options,
                      std::vector<SurveyHit>& rows, int64_t& hits) {
    rows.clear();
    hits = 0;
    // Without a working file, or when the rewind fails, the survey ends with empty rows and no
    // message from here.
    if (!store.WorkingFile || !store.WorkingFile->Seek(0)) return 0;
    ZengoMatcher matcher(options);
    const std::string_view term = options.Goku1;
    const std::string& d = App().FieldDelimiter;
    const char delimiter = d.empty() ? ',' : d[0];
    const int slots = std::clamp(store.FieldCount, 1, MaxFields);
    std::vector<std::string_view> fields;
    fields.reserve(static_cast<size_t>(slots));
    std::string unused;
    store::Progress progress(store.RecordCount);
    std::string_view line;
    int64_t length = 0, offset = 0;
    bool ended = false;
    for (int i = 0; store.WorkingFile->ReadLineView(line, length, &ended); ++i) {
        const int64_t recordStart = offset;
        // Counted before the range test, so skipped records still move the offset. The 2 stands
        // for the line end: lines of 10 and 7 bytes put the third record at 12 + 9 = 21.
        offset += length + (ended ? 2 : 0);
        progress.Advance(i + 1);
        if (!range.Contains(i) || FindBytes(line, term) == std::string_view::npos) continue;
        SplitFieldViews(line, delimiter, slots, fields);
        int64_t fieldStart = recordStart;
        for (size_t j = 0; j < fields.size(); ++j) {
            if (store.FieldMarks[j] && !fields[j].empty())
                matcher.ReplaceWithConditions(fields[j], unused, &rows, fieldStart);
            // Unmarked and empty fields advance too; the 1 is the delimiter. In "ab,cde" starting
            // at 100, the second field starts at 103.
            fieldStart += static_cast<int64_t>(fields[j].size()) + 1;
        }
    }
    if (store.WorkingFile->Failed()) {
        // Hits of part of the data are no survey of it.
        rows.clear();
        store.ShowDataReadFailure(owner);
        return 0;
    }
    hits = matcher.Hits;
    return 1;
}

} // namespace dv
