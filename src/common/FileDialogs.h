// The open, save and multi-open file choosers, through the application's Ui.
// Filters use the form "description|pattern|description|pattern||"; texts are UTF-8
// and paths native.
#pragma once

#include <string>
#include <vector>

#include "platform/Ui.h"

namespace dv {

// At most this many files are taken from one multi-file choice.
inline constexpr int MaxFilesAtOnce = 1000;

// "すべてのファイル|*.*||" and its parsed form.
const std::string& DefaultFileFilter();
std::vector<FileFilter> ParseFileFilter(const std::string& filter);

// The chosen path, or empty when the user cancelled. An empty filter or title takes
// the default ("ファイルを指定").
std::string SelectFileToOpen(const std::string& filter, const std::string& title);

// The chosen path, or empty on cancel. An empty filter or title takes the default
// ("保存するファイルを指定"); a name chosen without extension gets defaultExtension
// (given with or without its dot). Does not ask before overwriting.
std::string SelectFileToSave(const std::string& filter, const std::string& title,
                             const std::string& defaultExtension, const std::string& defaultName);

// Multiple choice: returns the number of chosen files (0 on cancel), their folder
// without a trailing separator and their names. Type 2 offers the DOC filter, any
// other type no filter. More than MaxFilesAtOnce files: message 30112, the first
// MaxFilesAtOnce are kept.
int SelectFilesToOpen(std::string& folder, std::vector<std::string>& names, int type);

} // namespace dv
