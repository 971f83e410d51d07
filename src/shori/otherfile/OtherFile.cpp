#include "shori/otherfile/OtherFile.h"

#include <algorithm>
#include <cstring>

#include "common/AppState.h"
#include "common/Message.h"
#include "common/SjisChar.h"
#include "common/Tokens.h"
#include "common/ToolFiles.h"
#include "document/WorkStore.h"
#include "platform/Profile.h"
#include "shori/common/FieldLoop.h"

namespace dv {

void OtherFileKeys::Load(Profile& profile, const std::string& section, int fieldCount) {
    Another = profile.GetString(section, "Another", "");
    for (int i = 0; i < KeyPairCount; ++i) {
        NowPos[i] =
            std::clamp(profile.GetInt(section, "NowPos" + std::to_string(i), 0), 0, std::max(fieldCount, 0));
        Opt[i] = profile.GetInt(section, "Opt" + std::to_string(i), 0) != 0 ? 1 : 0;
    }
}

void OtherFileKeys::LoadOtherPositions(Profile& profile, const std::string& section, int otherFieldCount) {
    for (int i = 0; i < KeyPairCount; ++i)
        AnotherPos[i] = std::clamp(profile.GetInt(section, "AnotherPos" + std::to_string(i), 0), 0,
                                   std::max(otherFieldCount, 0));
}

void OtherFileKeys::SaveFields(Profile& profile, const std::string& section) const {
    for (int i = 0; i < KeyPairCount; ++i) {
        profile.WriteInt(section, "NowPos" + std::to_string(i), NowPos[i]);
        profile.WriteInt(section, "AnotherPos" + std::to_string(i), AnotherPos[i]);
    }
}

void OtherFileKeys::SaveOptions(Profile& profile, const std::string& section) const {
    for (int i = 0; i < KeyPairCount; ++i) profile.WriteInt(section, "Opt" + std::to_string(i), Opt[i]);
}

std::string_view TokenView(std::string_view line, int n, char delimiter) {
    const int start = FindTokenStart(line, n, delimiter);
    if (start < 0) return {};
    const size_t s = static_cast<size_t>(start);
    const size_t e = FindDelimiterByte(line, delimiter, s);
    return line.substr(s, e == std::string_view::npos ? std::string_view::npos : e - s);
}

char DataDelimiter() {
    const std::string& d = App().FieldDelimiter;
    return d.empty() ? ',' : d[0];
}

bool OpenOtherFileLines(const std::string& path, OtherFileReader& reader) {
    if (!reader.Open(path)) return false;
    reader.LimitLineLength(MaxRecordBytes);
    return true;
}

bool OpenOtherFile(UiOwner owner, const std::string& path, OtherFileReader& reader) {
    if (OpenOtherFileLines(path, reader)) return true;
    ShowOpenFailure(owner, path, reader.LastError());
    return false;
}

int StreamRecordsFromStart(
    WorkStore& store, UiOwner owner,
    const std::function<RecordAction(int record, std::string_view line, std::string& out)>& step) {
    if (!store.WorkingFile || !store.WorkingFile->Seek(0)) return 0;
    return StreamAllRecords(store, owner, step);
}

bool CheckRecordLimit(UiOwner owner, std::string_view record, char delimiter) {
    const char* what = RecordLimitExceeded(record, delimiter);
    if (!what) return true;
    MessageBoxById(owner, what, 30136, mb::Ok | mb::IconError);
    return false;
}

} // namespace dv
