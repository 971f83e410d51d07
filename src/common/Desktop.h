// The two places on the user's desktop where commands that produce files put them by
// default: a new numbered folder, or one named file with an overwrite question.
#pragma once

#include <string>
#include <string_view>

#include "platform/Ui.h"

namespace dv {

// The user's desktop folder (a native path without a trailing separator), created when
// missing. On Linux: XDG_DESKTOP_DIR of user-dirs.dirs, else $HOME/Desktop. Empty when
// no home folder is known.
std::string DesktopFolder();

// Makes DesktopFolder return `folder` (tests, or a command-line override); an empty
// text restores the lookup.
void SetDesktopFolderOverride(std::string folder);

// The XDG_DESKTOP_DIR value of the text of a user-dirs.dirs file, with "$HOME" expanded
// to `home`; empty when the text does not set it.
std::string ParseUserDirsDesktop(std::string_view userDirs, const std::string& home);

// Creates the first free folder of "新規フォルダ", "新規フォルダ1" … "新規フォルダ99" on the
// desktop and returns its full path; empty when none could be made.
std::string CreateDesktopNewFolder();

// Desktop folder + separator + name. When something of that path exists, asks whether
// to overwrite it (owned by `owner`) and returns empty unless the answer is Yes.
std::string GetDesktopOutputPath(UiOwner owner, const std::string& name);

} // namespace dv
