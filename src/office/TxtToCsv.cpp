#include "office/TxtToCsv.h"

#include <algorithm>

#include "common/Message.h"
#include "common/SjisChar.h"
#include "common/Tokens.h"
#include "document/CheckedRewrite.h"
#include "document/WorkStore.h"
#include "platform/Profile.h"

namespace dv {

bool AskMultiSplitMode(UiOwner owner) {
    return MessageBoxById(owner, "", 30016, mb::YesNo | mb::IconQuestion) == mb::IdYes;
}

int LoadSpaceCut(Profile& p) {
    return p.GetInt(TxtToCsvSection, "SpaceCut", 1) != 0 ? 1 : 0;
}

std::string SplitSegmentsText(int positionCount) {
    return positionCount <= 0 ? std::string("なし") : std::to_string(positionCount + 1);
}

int SaveSplitPositions(UiOwner owner, Profile& p, const std::vector<int>& positions) {
    if (positions.empty()) {
        MessageBoxById(owner, "", 30422, mb::Ok | mb::IconInformation);
        return 0;
    }
    p.WriteInt(TxtToCsvSection, "SetCnt", static_cast<int>(positions.size()));
    for (size_t i = 0; i < positions.size(); ++i)
        p.WriteInt(TxtToCsvSection, "Pos" + std::to_string(i), positions[i]);
    MessageBoxById(owner, "位置データを", 30011, mb::Ok | mb::IconInformation);
    return 1;
}

int LoadSplitPositions(UiOwner owner, Profile& p, std::vector<int>& positions) {
    const int count = std::min(p.GetInt(TxtToCsvSection, "SetCnt", 0), MaxFields);
    if (count <= 0) {
        MessageBoxById(owner, "", 30423, mb::Ok | mb::IconError);
        return 0;
    }
    if (!positions.empty() && MessageBoxById(owner, "", 30013, mb::YesNo | mb::IconQuestion) != mb::IdYes)
        return 0;
    positions.clear();
    for (int i = 0; i < count; ++i)
        positions.push_back(p.GetInt(TxtToCsvSection, "Pos" + std::to_string(i), i * 2 + 2));
    return 1;
}

namespace {

// Appends one segment, its trailing blanks removed when asked. Only a segment ending in a
// blank or in the second byte of a full-width blank can lose anything.
void AppendSegment(std::string& out, std::string_view segment, int spaceCut) {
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
            const size_t at = std::min(static_cast<size_t>(std::max(p, 0)), n);
            while (cur < at) cur += IsLeadByte(static_cast<unsigned char>(line[cur])) && cur + 1 < n ? 2 : 1;
            // cur == at: the position starts a character; cur == at + 1: it falls on
            // the trail byte of the character that began at at - 1.
            const size_t end = cur == at ? at : at - 1;
            AppendSegment(out, start < end ? line.substr(start, end - start) : std::string_view(), spaceCut);
            out += ',';
            start = std::max(start, cur);
        }
        AppendSegment(out, start < n ? line.substr(start) : std::string_view(), spaceCut);
    });
}

} // namespace dv
