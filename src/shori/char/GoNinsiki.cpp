/*
 * Finds characters that look like a digit, letter or katakana inside text of that type, and later
 * overwrites the ones chosen. SurveyLookalikes walks the working file and passes marked fields to
 * ScanFieldForLookalikes, which adds hits with their file offsets. ReplaceLookalikes then copies
 * the file and patches at those offsets. The working file and the type must therefore be the same
 * in both steps, since a hit holds a byte position and a row number of that type's table.
 */
#include "shori/char/GoNinsiki.h"

#include <algorithm>
#include <new>

#include "common/AppState.h"
#include "common/Message.h"
#include "common/SettingList.h"
#include "common/SjisChar.h"
#include "document/WorkStore.h"
#include "platform/Profile.h"

namespace dv {
namespace {

constexpr const char* kSection = "GoNinsiki";
constexpr int kTypeGroup = 1; // saved as the type is chosen

// len is the byte length of the character at i and must lie within the text, since type 2 reads a
// second byte. The bytes 0x83 0x41 give 0x8341, which is in the katakana range.
bool OfType(int type, std::string_view text, size_t i, size_t len) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (type == 0) return len == 1 && c >= '0' && c <= '9';
    if (type == 1) return len == 1 && ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'));
    if (len != 2) return false;
    const unsigned code = c << 8 | static_cast<unsigned char>(text[i + 1]);
    return code == 0x815B || (code >= 0x8340 && code <= 0x8396); // ー and the katakana
}

} // namespace

const SettingList<GoNinsikiOptions>& GoNinsikiOptions::Settings() {
    using O = GoNinsikiOptions;
    // clang-format off
    static const SettingList<O> list{
        Int("Type", &O::Type, 0, 2).OrElse(0).SavedIn(kTypeGroup),
        Flag("Check1", &O::Check1),
        Flag("Check2", &O::Check2),
    };
    // clang-format on
    return list;
}

void GoNinsikiOptions::Load(Profile& p) {
    Settings().Load(p, kSection, *this);
}

void GoNinsikiOptions::SaveType(Profile& p) const {
    Settings().SaveGroup(p, kSection, *this, kTypeGroup);
}

void GoNinsikiOptions::Save(Profile& p) const {
    Settings().Save(p, kSection, *this);
}

std::span<const LookalikeRow> LookalikeTable(int type) {
    return type == 1   ? OcrLetterLookalikeTable()
           : type == 2 ? OcrKanaLookalikeTable()
                       : OcrDigitLookalikeTable();
}

// Counting stops at the first empty look-alike. The scan relies on this, because an empty search
// string would never move it forward.
size_t LookalikeRowCount(int type) {
    const auto table = LookalikeTable(type);
    size_t n = 0;
    while (n < table.size() && n < MaxLookalikeRows && !table[n].Lookalike.empty()) ++n;
    return n;
}

// The first row that matches decides when a look-alike stands in several rows.
std::string FindLookalikeReplacement(int type, std::string_view lookalike) {
    const auto table = LookalikeTable(type);
    for (size_t r = 0; r < LookalikeRowCount(type); ++r)
        if (table[r].Lookalike == lookalike) return table[r].Correct;
    return {};
}

std::string LookalikeListText(const LookalikeRow& row) {
    return row.Lookalike + "(" + row.Label + ")";
}

// Walks from the start of the field, since a double-byte character cannot be recognised reliably
// backwards. start holds the beginning of the run still open when the walk reaches the hit. For
// digits in "A12O34" with the hit at 3, 'A' clears it, '1' sets it to 1, and the end moves from 4
// to 6: "12O34". Another look-alike ends the run, as it is not of the type itself.
std::string ExtractTypeRun(int type, std::string_view field, size_t hit, size_t len) {
    size_t start = std::string_view::npos;
    size_t i = 0;
    while (i < field.size() && i < hit) {
        const size_t l = CodePageCharLen(field, i);
        if (OfType(type, field, i, l)) {
            if (start == std::string_view::npos) start = i;
        } else {
            start = std::string_view::npos;
        }
        i += l;
    }
    if (start == std::string_view::npos) start = hit;
    size_t end = std::min(field.size(), hit + len);
    while (end < field.size()) {
        const size_t l = CodePageCharLen(field, end);
        if (!OfType(type, field, end, l)) break;
        end += l;
    }
    return std::string(field.substr(start, end - start));
}

// Hits are appended row by row of the table, so within a field they follow the table order first
// and the position second.
bool ScanFieldForLookalikes(LookalikeSurvey& survey, std::string_view field, int64_t offset, UiOwner owner) {
    const GoNinsikiOptions& o = survey.Options;
    const auto table = LookalikeTable(o.Type);
    const size_t rows = LookalikeRowCount(o.Type);
    for (size_t r = 0; r < rows; ++r) {
        if (!survey.RowOn(r)) continue;
        const std::string& look = table[r].Lookalike;
        for (size_t p = FindAtCharStart(field, look); p != std::string_view::npos;
             p = FindAtCharStart(field, look, p + look.size())) {
            // The characters just before and after the occurrence, whole.
            bool before = false;
            if (p > 0) {
                size_t prev = 0;
                // Steps through whole characters to find where the last one before p begins.
                for (size_t i = 0; i < p; i += CodePageCharLen(field, i)) prev = i;
                before = OfType(o.Type, field, prev, p - prev);
            }
            const size_t next = p + look.size();
            const bool after =
                next < field.size() && OfType(o.Type, field, next, CodePageCharLen(field, next));
            // With no check on, one neighbour of the type is enough; each check makes its own side
            // compulsory. For digits, the 'O' in "O12" has only an after neighbour, so it is a hit
            // until Check1 is on.
            const bool hit =
                (!o.Check1 || before) && (!o.Check2 || after) && (o.Check1 || o.Check2 || before || after);
            if (!hit) continue;
            survey.Hits.push_back(
                {ExtractTypeRun(o.Type, field, p, look.size()), r, offset + static_cast<int64_t>(p)});
            // The test follows the push, so the hit that reaches the limit is kept and the scan
            // stops there.
            if (survey.Hits.size() >= static_cast<size_t>(MaxLookalikeHits)) {
                MessageBoxById(owner, "", 30343, mb::Ok | mb::IconInformation);
                return false;
            }
        }
    }
    return true;
}

int SurveyLookalikes(WorkStore& store, UiOwner owner, RecordRange range, LookalikeSurvey& survey) {
    if (!store.WorkingFile || !store.WorkingFile->Seek(0)) return 0;
    const std::string& d = App().FieldDelimiter;
    const char delimiter = d.empty() ? ',' : d[0];
    std::vector<std::string_view> fields;
    try {
        fields.reserve(static_cast<size_t>(std::clamp(store.FieldCount, 1, MaxFields)));
    } catch (const std::bad_alloc&) {
        MessageBoxById(owner, "", 30001, mb::Ok | mb::IconError);
        return 0;
    }
    Ui& ui = App().GetUi();
    const int step = InitProgress(store.RecordCount);
    std::string_view line;
    int64_t length = 0;
    for (int i = 0;; ++i) {
        // The position must be taken before the read, which moves it on to the next line.
        const int64_t at = store.WorkingFile->Tell();
        if (!store.WorkingFile->ReadLineView(line, length)) break;
        if ((i + 1) % step == 0) ui.SetProgressPos((i + 1) / step);
        // Records outside the range are still read, so that i stays the record number.
        if (!range.Contains(i)) continue;
        SplitFieldViews(line, delimiter, std::clamp(store.FieldCount, 1, MaxFields), fields);
        for (size_t j = 0; j < fields.size(); ++j) {
            if (!store.FieldMarks[j] || fields[j].empty()) continue;
            // The distance between the two views is the field's place in the line. A line at 100
            // with a field at byte 6 and a look-alike at byte 2 of it gives offset 108.
            if (!ScanFieldForLookalikes(survey, fields[j], at + (fields[j].data() - line.data()), owner)) {
                ui.SetProgressPos(0);
                return 1;
            }
        }
    }
    ui.SetProgressPos(0);
    // The read loop ends in the same way at the end of the data and on an error, so the two are
    // told apart here.
    if (store.WorkingFile->Failed()) {
        // Hits of part of the data are no survey of it.
        survey.Hits.clear();
        store.ShowDataReadFailure(owner);
        return 0;
    }
    return 1;
}

int ReplaceLookalikes(WorkStore& store, UiOwner, int type, std::span<const LookalikeHit> checked) {
    TextStream* in = store.WorkingFile.get();
    TextStream* out = store.OutputFile.get();
    if (!in || !out || !in->Seek(0)) return 0;
    Ui& ui = App().GetUi();
    // The copy: the working copy's records end in CR LF, so its bytes are the records
    // each written with its line end.
    // A failed copy leaves the output marked failed: the commit reports it and keeps the data.
    if (!out->CopyFrom(*in, in->Size())) return 1;
    // The maximum keeps the progress range from being empty when no hit is checked.
    ui.SetProgressRange(0, std::max<int>(1, static_cast<int>(checked.size())));
    const auto table = LookalikeTable(type);
    for (size_t k = 0; k < checked.size(); ++k) {
        const LookalikeHit& h = checked[k];
        // A row number outside this type's table is skipped rather than used as an index.
        if (h.Row >= table.size()) continue;
        const std::string correct = FindLookalikeReplacement(type, table[h.Row].Lookalike);
        // Equal lengths keep the bytes behind the hit in place, so the surveyed offsets stay valid
        // and the hits can be patched in any order.
        if (correct.empty() || correct.size() != table[h.Row].Lookalike.size()) continue;
        if (!out->Seek(h.Offset)) return 0;
        out->Write(correct);
        ui.SetProgressPos(static_cast<int>(k + 1));
    }
    ui.SetProgressPos(0);
    // A failed write is reported by the commit in the same way.
    return 1;
}

} // namespace dv
