// The string processing of many text files on disk: a string replaced, an enclosed
// string replaced, a header and a footer added, or every line break that does not
// follow "。" removed. Each file is written anew beside itself and put in its place only
// when every byte of it was written; it keeps its times and permissions.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/Ui.h"

namespace dv {

class Profile;
template <class S> class SettingList;
class WorkStore;

// The settings of profile section "CharFile"; texts are CP932 (the profile holds UTF-8).
struct CharFileSettings {
    int Mode = 0; // 0 replace, 1 enclosed replace, 2 header and footer, 3 line breaks
    std::string SearchTerm, Replacement;
    std::string LeftString, EnclosedReplacement, RightString;
    int DeleteEnclosing = 0;
    std::string Header, Footer; // as typed, line breaks included

    // Every setting: its key, member, default and range.
    static const SettingList<CharFileSettings>& Settings();
    void Load(Profile& profile);
    // The mode before its texts are checked (SaveMode), then the texts (Save).
    void SaveMode(Profile& profile) const;
    void Save(Profile& profile) const;
};

// Modes 0 and 1: 1 when the file holds the target (the search term; both enclosing
// strings, in any lines), -1 when not, 0 after an open failure message.
int FileHasTarget(UiOwner owner, const CharFileSettings& settings, const std::string& path);

// What a run did with the listed files: the count (also when it stopped), the files it
// went through (rewritten, or without the target) and those it passed over (one the user
// went on after a failure or chose to leave as it was, and those left by a stop).
struct CharFileRun {
    int64_t Count = 0;
    int Done = 0;
    int PassedOver = 0;
};

// Processes the files in order. Returns the count (replacements, enclosures, or lines
// joined), or -1 when the run stopped; `run` receives what was done.
int64_t ProcessFilesInList(WorkStore& store, UiOwner owner, const CharFileSettings& settings,
                           const std::vector<std::string>& paths, CharFileRun* run = nullptr);

// The end of a run in `mode`: 処理正常終了 (mode 2), the count and 件の置換を実行しました, or
// 該当なし; when files were passed over, the count (not in mode 2), how many files were
// and were not processed, and 30120 instead.
void ShowCharFileEnd(UiOwner owner, int mode, const CharFileRun& run);

} // namespace dv
