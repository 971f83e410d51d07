// The two file joins: files one after another (byte for byte, optionally each after a
// line with its name) and comma-separated files side by side (line n of the result is
// line n of every file, each filled up to its own largest field count).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/Ui.h"

namespace dv {

class Profile;
template <class S> class SettingList;

// The file join's settings (processing 32), profile section "FileUnion".
struct FileJoinSettings {
    int AddName = 0; // 0 none, 1 the file's name, 2 its path, as each file's first field

    static const SettingList<FileJoinSettings>& Settings();
    void Load(Profile& profile);
    void Save(Profile& profile) const;
};

// The output beside the first input: folder + base + `first` for the first candidate,
// then with the numbers 2 … 999 put in by `numbered` ("%d" stands for the number). The
// first candidate that does not exist; when all exist the last one, with `taken` set.
// Empty when the first path has no folder.
std::string JoinOutputPath(const std::string& firstInput, const std::string& first,
                           const std::string& numbered, bool& taken);
// ".ALL", ".ALL2" … ".ALL999".
std::string UnionOutputPath(const std::string& firstInput, bool& taken);
// "(ALL).csv", "(ALL2).csv" … "(ALL999).csv".
std::string UnionExtOutputPath(const std::string& firstInput, bool& taken);

// What goes before each file's bytes: 0 nothing, 1 its name, 2 its full path (a line).
// A new output never replaces a file; replace: the output exists and may be replaced.
// Nothing is left behind when the run fails. False after a message.
bool RunFileUnion(UiOwner owner, const std::vector<std::string>& paths, int addName,
                  const std::string& output, bool replace);

struct UnionExtInput {
    std::string Path;
    int MaxFields = 0; // the file's largest field count, taken when it was listed
};
// recordCount lines, each the inputs' lines side by side. All inputs are read at once,
// one line each; when more are listed than can be open at once, the result is built in
// memory. False after a message; nothing is left behind then.
bool RunFileUnionExt(UiOwner owner, const std::vector<UnionExtInput>& inputs, int64_t recordCount,
                     const std::string& output, bool replace);

} // namespace dv
