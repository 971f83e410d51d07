/*
 * Holds the settings and file helpers that the key-matching commands share. One setting list
 * describes each key together with its load and save groups, and the Load and Save methods pick
 * groups from it. So the other file's positions can be read later than the rest, once that file's
 * field count is known, and the options or the path can be saved apart. The free functions cut
 * fields out of lines, open the other file and stream the working file.
 */
#include "shori/otherfile/OtherFile.h"

#include <algorithm>
#include <cstring>

#include "common/AppState.h"
#include "common/Message.h"
#include "common/SettingList.h"
#include "common/SjisChar.h"
#include "common/Tokens.h"
#include "common/ToolFiles.h"
#include "document/WorkStore.h"
#include "platform/Profile.h"
#include "shori/common/FieldLoop.h"

namespace dv {

// Load and save groups are numbered separately: OptionsGroup and OtherFileGroup are both 1, yet
// Opt only saves apart and AnotherPos only loads apart.
const SettingList<OtherFileKeys>& OtherFileKeys::Settings() {
    using O = OtherFileKeys;
    // clang-format off
    static const SettingList<O> list{
        Text("Another", &O::Another).SavedIn(AnotherGroup),
        Ints("NowPos", &O::NowPos, 0, FieldCountPlus(0)),
        Ints("AnotherPos", &O::AnotherPos, 0, FieldCountPlus(0)).LoadedIn(OtherFileGroup),
        Flags("Opt", &O::Opt).SavedIn(OptionsGroup),
    };
    // clang-format on
    return list;
}

void OtherFileKeys::Load(Profile& profile, const std::string& section, int fieldCount) {
    Settings().Load(profile, section, *this, SettingContext{fieldCount});
}

void OtherFileKeys::LoadOtherPositions(Profile& profile, const std::string& section, int otherFieldCount) {
    Settings().LoadGroup(profile, section, *this, OtherFileGroup, SettingContext{otherFieldCount});
}

void OtherFileKeys::SaveFields(Profile& profile, const std::string& section) const {
    Settings().Save(profile, section, *this);
}

void OtherFileKeys::SaveOptions(Profile& profile, const std::string& section) const {
    Settings().SaveGroup(profile, section, *this, OptionsGroup);
}

void OtherFileKeys::SaveAnother(Profile& profile, const std::string& section) const {
    Settings().SaveGroup(profile, section, *this, AnotherGroup);
}

std::string_view TokenView(std::string_view line, int n, char delimiter) {
    const int start = FindTokenStart(line, n, delimiter);
    if (start < 0) return {};
    const size_t s = static_cast<size_t>(start);
    // Field 2 of "a,bc,d" starts at 2 and its delimiter is at 4, so 2 bytes come back; the last
    // field has no delimiter and runs to the line's end. The view points into the caller's line
    // and must not outlive it.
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
    // Without a working file, or when the rewind fails, the result is 0 and step is not called.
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
