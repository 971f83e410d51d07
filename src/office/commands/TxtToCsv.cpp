/*
 * Cuts fixed-width records into comma-joined segments and keeps the cut positions and the blank
 * option in the profile. One settings list describes the keys, and the load and save methods go
 * through it, whole or by group. SplitFixedWidthRecords hands a per-record lambda to
 * RewriteRecordsChecked; its scan moves forward only, so the positions are sorted first.
 */
#include "office/commands/TxtToCsv.h"

#include <algorithm>

#include "common/Message.h"
#include "common/SettingList.h"
#include "common/SjisChar.h"
#include "common/Tokens.h"
#include "document/CheckedRewrite.h"
#include "document/WorkStore.h"
#include "platform/Profile.h"

namespace dv {

bool AskMultiSplitMode(UiOwner owner) {
    return MessageBoxById(owner, "", 30016, mb::YesNo | mb::IconQuestion) == mb::IdYes;
}

namespace {
constexpr int kPositionsGroup = 1;
} // namespace

const SettingList<TxtToCsvSettings>& TxtToCsvSettings::Settings() {
    using O = TxtToCsvSettings;
    // SetCnt and Pos share a group so that the position buttons can store and read them apart from
    // SpaceCut.
    static const SettingList<O> list{
        Flag("SpaceCut", &O::SpaceCut),
        Int("SetCnt", &O::SetCnt, 0, MaxFields).In(kPositionsGroup),
        Ints("Pos", &O::Pos).UpTo([](const O& o) { return o.SetCnt; }).In(kPositionsGroup),
    };
    return list;
}

void TxtToCsvSettings::Load(Profile& p) {
    Settings().Load(p, TxtToCsvSection, *this);
}

void TxtToCsvSettings::Save(Profile& p) const {
    Settings().Save(p, TxtToCsvSection, *this);
}

void TxtToCsvSettings::LoadPositions(Profile& p) {
    Settings().LoadGroup(p, TxtToCsvSection, *this, kPositionsGroup);
}

void TxtToCsvSettings::SavePositions(Profile& p) const {
    Settings().SaveGroup(p, TxtToCsvSection, *this, kPositionsGroup);
}

std::string SplitSegmentsText(int positionCount) {
    return positionCount <= 0 ? std::string("なし") : std::to_string(positionCount + 1);
}

int SaveSplitPositions(UiOwner owner, Profile& p, const std::vector<int>& positions) {
    if (positions.empty()) {
        MessageBoxById(owner, "", 30422, mb::Ok | mb::IconInformation);
        return 0;
    }
    TxtToCsvSettings s;
    // Positions beyond the capacity of Pos are dropped, which keeps copy_n inside the array.
    s.SetCnt = static_cast<int>(std::min(positions.size(), s.Pos.size()));
    std::copy_n(positions.begin(), s.SetCnt, s.Pos.begin());
    s.SavePositions(p);
    MessageBoxById(owner, "位置データを", 30011, mb::Ok | mb::IconInformation);
    return 1;
}

int LoadSplitPositions(UiOwner owner, Profile& p, std::vector<int>& positions) {
    TxtToCsvSettings s;
    s.LoadPositions(p);
    if (s.SetCnt <= 0) {
        MessageBoxById(owner, "", 30423, mb::Ok | mb::IconError);
        return 0;
    }
    // An empty list is replaced without a question; a refusal leaves the caller's positions as
    // they were.
    if (!positions.empty() && MessageBoxById(owner, "", 30013, mb::YesNo | mb::IconQuestion) != mb::IdYes)
        return 0;
    positions.assign(s.Pos.begin(), s.Pos.begin() + s.SetCnt);
    return 1;
}

namespace {

// Appends one segment, its trailing blanks removed when asked. Only a segment ending in a
// blank or in the second byte of a full-width blank can lose anything.
void AppendSegment(std::string& out, std::string_view segment, int spaceCut) {
    // An "@" also has the value 0x40, so this test merely picks candidates;
    // TrimmedTrailingBlanksLength decides how much stays.
    if (spaceCut == 1 && !segment.empty() && (segment.back() == ' ' || segment.back() == '\x40'))
        segment = segment.substr(0, TrimmedTrailingBlanksLength(segment));
    out.append(segment);
}

} // namespace

int SplitFixedWidthRecords(WorkStore& store, UiOwner owner, std::vector<int>& positions, int spaceCut) {
    std::sort(positions.begin(), positions.end());
    return RewriteRecordsChecked(store, owner, ',', [&](std::string_view line, std::string& out) {
        const size_t n = line.size();
        size_t cur = 0;   // a character start at or before the next position
        size_t start = 0; // start of the current segment
        for (const int p : positions) {
            // Clipping makes every record yield one field more than there are positions: "ABC" cut
            // at 2 and 5 becomes "AB,C,".
            const size_t at = std::min(static_cast<size_t>(std::max(p, 0)), n);
            while (cur < at) cur += IsLeadByte(static_cast<unsigned char>(line[cur])) && cur + 1 < n ? 2 : 1;
            // cur == at: the position starts a character; cur == at + 1: it falls on
            // the trail byte of the character that began at at - 1.
            const size_t end = cur == at ? at : at - 1;
            // With a double-byte character in bytes 1 and 2 and positions 2 and 2, the first cut
            // ends at 1 and moves start to 3. The second again has end 1, and the start < end test
            // gives an empty segment instead of letting end - start wrap around.
            AppendSegment(out, start < end ? line.substr(start, end - start) : std::string_view(), spaceCut);
            out += ',';
            start = std::max(start, cur);
        }
        AppendSegment(out, start < n ? line.substr(start) : std::string_view(), spaceCut);
    });
}

} // namespace dv
