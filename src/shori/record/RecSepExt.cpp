#include "shori/record/RecSepExt.h"

#include <algorithm>

#include "common/AppState.h"
#include "common/Message.h"
#include "common/SjisChar.h"
#include "document/WorkStore.h"
#include "shori/common/FieldLoop.h"
#include "view/FieldRewrite.h"

namespace dv {

namespace {
constexpr const char* Section = "RecSepExt";
}

void RecSepExtParams::Load(Profile& p) {
    RecLen = std::clamp(p.GetInt(Section, "RecLen", 100), 1, MaxRecordBytes);
    Kuten = p.GetInt(Section, "Kuten", 1) != 0;
    Period = p.GetInt(Section, "Period", 1) != 0;
    MinNG = p.GetInt(Section, "MinNG", 0) != 0;
    WordNG = p.GetInt(Section, "WordNG", 0) != 0;
    MinLen = std::clamp(p.GetInt(Section, "MinLen", 4), 1, 10);
}

void RecSepExtParams::Save(Profile& p) const {
    p.WriteInt(Section, "RecLen", RecLen);
    p.WriteInt(Section, "Kuten", Kuten);
    p.WriteInt(Section, "Period", Period);
    p.WriteInt(Section, "MinNG", MinNG);
    p.WriteInt(Section, "WordNG", WordNG);
    p.WriteInt(Section, "MinLen", MinLen);
}

bool SplitByLength(std::string_view record, const RecSepExtParams& params, std::vector<std::string>& pieces) {
    const size_t n = static_cast<size_t>(std::clamp(params.RecLen, 1, MaxRecordBytes));
    pieces.assign(1, std::string());
    size_t k = 0, e = 0;
    auto next = [&] {
        ++k;
        if (pieces.size() <= k) pieces.emplace_back();
    };
    // One walk with a running byte position; a character is one byte or a lead/trail pair.
    for (size_t i = 0; i < record.size();) {
        const size_t j = CodePageCharLen(record, i);
        const std::string_view c = record.substr(i, j);
        if (e + j > n) {
            const bool blankHere = c == " " || (i > 0 && record[i - 1] == ' ');
            const size_t s = params.WordNG && !blankHere ? pieces[k].rfind(' ') : std::string::npos;
            if (s != std::string::npos) {
                // The word that did not fit moves to the next piece; the blank goes.
                std::string moved = pieces[k].substr(s + 1);
                pieces[k].resize(s);
                next();
                pieces[k] = std::move(moved);
                e = pieces[k].size();
            } else {
                next();
                e = 0;
            }
        }
        // After a word move c is appended without a further length test (N + 1 at most).
        pieces[k] += c;
        e += j;
        i += j;
        if ((params.Kuten && c == "\x81\x42") || (params.Period && c == ".")) {
            next();
            e = 0;
        }
    }
    pieces.resize(k + 1);
    return k > 0;
}

void PiecesToRecords(const std::vector<std::string>& pieces, const RecSepExtParams& params,
                     std::vector<std::string>& records) {
    records.clear();
    if (!params.MinNG) {
        for (const std::string& p : pieces)
            if (!p.empty()) records.push_back(p);
        return;
    }
    const size_t m = static_cast<size_t>(std::clamp(params.MinLen, 1, 10));
    std::string line = pieces.empty() ? std::string() : pieces[0];
    for (size_t j = 1; j < pieces.size(); ++j) {
        if (pieces[j].size() > m) {
            if (!line.empty()) records.push_back(std::move(line));
            line = pieces[j];
        } else {
            line += pieces[j];
        }
    }
    if (!line.empty()) records.push_back(std::move(line));
}

int RecSepExtWorker(WorkStore& store, UiOwner owner, const RecSepExtParams& params) {
    if (!store.WorkingFile || !store.OutputFile || !store.WorkingFile->Seek(0)) return 0;
    const size_t n = static_cast<size_t>(std::clamp(params.RecLen, 1, MaxRecordBytes));
    const std::string& d = App().FieldDelimiter;
    const char delimiter = d.empty() ? ',' : d[0];
    std::vector<std::string> pieces, records;
    bool splitAny = false;
    const int done = StreamAllRecords(store, owner, [&](int, std::string_view line, std::string&) {
        if (line.size() < n || !SplitByLength(line, params, pieces)) return RecordAction::Keep;
        splitAny = true;
        PiecesToRecords(pieces, params, records);
        for (const std::string& r : records)
            if (const char* what = RecordLimitExceeded(r, delimiter)) {
                MessageBoxById(owner, what, 30136, mb::Ok | mb::IconError);
                return RecordAction::Stop;
            }
        for (const std::string& r : records) store.OutputFile->WriteLine(r);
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
