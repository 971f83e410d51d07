#include "shori/record/RecSepExt.h"

#include <algorithm>

#include "common/Message.h"
#include "common/SettingList.h"
#include "common/SjisChar.h"
#include "document/WorkStore.h"
#include "shori/common/FieldLoop.h"
#include "view/FieldRewrite.h"

namespace dv {

namespace {
constexpr const char* Section = "RecSepExt";
}

const SettingList<RecSepExtParams>& RecSepExtParams::Settings() {
    using O = RecSepExtParams;
    // clang-format off
    static const SettingList<O> list{
        Int("RecLen", &O::RecLen, 1, MaxRecordBytes),
        Flag("Kuten", &O::Kuten),
        Flag("Period", &O::Period),
        Flag("MinNG", &O::MinNG),
        Flag("WordNG", &O::WordNG),
        Int("MinLen", &O::MinLen, 1, 10),
    };
    // clang-format on
    return list;
}

void RecSepExtParams::Load(Profile& p) {
    Settings().Load(p, Section, *this);
}

void RecSepExtParams::Save(Profile& p) const {
    Settings().Save(p, Section, *this);
}

bool SplitByLength(std::string_view record, const RecSepExtParams& params, std::vector<Segment>& segments) {
    const size_t n = static_cast<size_t>(std::clamp(params.RecLen, 1, MaxRecordBytes));
    const size_t size = record.size();
    segments.clear();
    if (!params.Kuten && !params.Period && !params.WordNG) {
        // Only the length cuts: each segment ends N bytes on, or one byte short of that
        // when a double-byte character straddles the cut.
        for (size_t b = 0; b < size;) {
            size_t e = CodePageCutAtOrBefore(record, b, b + n);
            if (e == b) e = b + 2; // N = 1 and a double-byte character: it goes whole
            segments.push_back({b, e});
            b = e;
        }
        return segments.size() > 1;
    }
    // One walk with a running byte position; a character is one byte or a lead/trail
    // pair. The open segment is record[b, i).
    size_t b = 0;
    for (size_t i = 0; i < size;) {
        const unsigned char c = static_cast<unsigned char>(record[i]);
        const size_t j = IsCp932Lead(c) && i + 1 < size && record[i + 1] != '\0' ? 2 : 1;
        if (i + j - b > n) {
            const bool blankHere = c == ' ' || (i > 0 && record[i - 1] == ' ');
            size_t s = i;
            if (params.WordNG && !blankHere)
                while (s > b && record[s - 1] != ' ') --s; // a blank is never a trail byte
            if (params.WordNG && !blankHere && s > b) {
                // The word that did not fit moves to the next segment; the blank goes.
                segments.push_back({b, s - 1});
                b = s;
            } else {
                segments.push_back({b, i});
                b = i;
            }
        }
        // After a word move the character is taken without a further length test (N + 1 at most).
        i += j;
        if ((params.Kuten && j == 2 && c == 0x81 && record[i - 1] == 0x42) || // "。"
            (params.Period && c == '.')) {
            segments.push_back({b, i});
            b = i;
        }
    }
    segments.push_back({b, size});
    return segments.size() > 1;
}

void SegmentsToRecords(std::string_view record, const std::vector<Segment>& segments,
                       const RecSepExtParams& params, std::string& joined,
                       std::vector<std::string_view>& records) {
    records.clear();
    auto text = [&](const Segment& p) { return record.substr(p.Begin, p.End - p.Begin); };
    if (!params.MinNG) {
        for (const Segment& p : segments)
            if (p.End > p.Begin) records.push_back(text(p));
        return;
    }
    // A short segment joins the line before it; the joined lines are built in `joined`
    // (reserved for the whole record, so the views stay valid).
    const size_t m = static_cast<size_t>(std::clamp(params.MinLen, 1, 10));
    joined.clear();
    joined.reserve(record.size());
    size_t lineStart = 0;
    auto emit = [&] {
        if (joined.size() > lineStart) records.push_back(std::string_view(joined).substr(lineStart));
        lineStart = joined.size();
    };
    for (size_t j = 0; j < segments.size(); ++j) {
        if (j > 0 && segments[j].End - segments[j].Begin > m) emit();
        joined.append(text(segments[j]));
    }
    emit();
}

int RecSepExtWorker(WorkStore& store, UiOwner owner, const RecSepExtParams& params) {
    if (!store.WorkingFile || !store.OutputFile || !store.WorkingFile->Seek(0)) return 0;
    const size_t n = static_cast<size_t>(std::clamp(params.RecLen, 1, MaxRecordBytes));
    std::vector<Segment> segments;
    std::vector<std::string_view> records;
    std::string joined;
    bool splitAny = false;
    // The written records are parts of a loaded record, so none can be over the
    // record limit.
    const int done = StreamAllRecords(store, owner, [&](int, std::string_view line, std::string&) {
        if (line.size() < n || !SplitByLength(line, params, segments)) return RecordAction::Keep;
        splitAny = true;
        SegmentsToRecords(line, segments, params, joined, records);
        for (std::string_view r : records) store.OutputFile->WriteLine(r);
        return RecordAction::Drop;
    });
    if (done != 1) return 0;
    if (!splitAny) {
        MessageBoxById(owner, "", 30082, mb::Ok | mb::IconInformation);
        return 0;
    }
    return 1;
}

} // namespace dv
