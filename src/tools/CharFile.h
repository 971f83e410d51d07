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
class WorkStore;

// The settings of profile section "CharFile"; texts are CP932 (the profile holds UTF-8).
struct CharFileSettings {
    int Mode = 0; // 0 replace, 1 enclosed replace, 2 header and footer, 3 line breaks
    std::string SearchTerm, Replacement;
    std::string LeftString, EnclosedReplacement, RightString;
    int DeleteEnclosing = 0;
    std::string Header, Footer; // as typed, line breaks included

    void Load(Profile& profile);
    void Save(Profile& profile) const;
};

// Modes 0 and 1: 1 when the file holds the target (the search term; both enclosing
// strings, in any lines), -1 when not, 0 after an open failure message.
int FileHasTarget(UiOwner owner, const CharFileSettings& settings, const std::string& path);

// Processes the files in order. Returns the count (replacements, enclosures, or lines
// joined), or -1 when the run stopped.
int64_t ProcessFilesInList(WorkStore& store, UiOwner owner, const CharFileSettings& settings,
                           const std::vector<std::string>& paths);

} // namespace dv
