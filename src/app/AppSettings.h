// The start-up and exit ends of the application's settings record, and the small
// parts of start-up and shut-down that need no window: printer defaults, window
// placement, search-term histories and command-line files.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "common/AppState.h"

namespace dv {

// Start-up and write-back ends of the settings record (AppState::LoadSettings and
// AppState::SaveSettings, where each setting is read, clamped and written). The record is
// written back whenever the program waits for input and at exit, but a member goes to the
// profile only when it differs from what the record last read or wrote for it: a run that
// did not change a setting never writes its old value over another run's change.
class SettingsWriteBack {
public:
    // Start-up: reads the record; what it read is what Write compares with.
    void Load(AppState& app);
    // Writes the members that changed since they were last read or written.
    void Write(AppState& app);

private:
    std::vector<std::string> last_; // in the order of AppState::SaveSettings
};

// The thirteen colour commands of the ribbon, each tied to one grid colour of the
// settings record, in the order of the ribbon's colour buttons.
struct ColourCommand {
    int Id;
    Colour AppState::*Member;
};
const std::vector<ColourCommand>& ColourCommands();
const ColourCommand* FindColourCommand(int id);
// Stores `chosen` (the colour of the command's button, -1 for automatic) in the
// settings record and in "Last", with the fixed replacements of the delimiter, line
// end and ruler colours, and derives the selection colours again. True when the grid
// is redrawn (the ruler colour only while the ruler shows); false for other ids.
bool ApplyColourCommand(AppState& app, int id, Colour chosen);

// Paper size and orientation applied to the default printer ("Insatu").
struct PrinterDefaults {
    int PaperSize = 9;   // A4
    int Orientation = 1; // 1 portrait, 2 landscape
};
PrinterDefaults ReadPrinterDefaults(Profile& profile);

// The main window's placement, stored when the window is destroyed.
struct WindowRect {
    int Left = 0, Top = 0, Right = 0, Bottom = 0;
};
// `rect` is the restored rectangle when zoomed, else the current one.
void SaveWindowPlacement(Profile& profile, bool zoomed, const WindowRect& rect);
struct WindowPlacement {
    bool Zoomed = false;
    bool HasRect = false;
    WindowRect Rect;
};
WindowPlacement ReadWindowPlacement(Profile& profile);

// Search-term histories "SGoku1"/"SGoku2" (box 0 or 1), up to 100 terms, most recent first.
inline constexpr int SearchHistoryMax = 100;
// The 100 stored values in order ("" where missing).
std::vector<std::string> ReadSearchHistory(Profile& profile, int box);
// The items of the box's drop-down list: the stored values without repeats.
std::vector<std::string> SearchHistoryItems(Profile& profile, int box);
// Makes `term` the most recent entry: it moves to the top, an earlier occurrence
// disappears, the others move down and the 100th falls off.
void AddSearchHistory(Profile& profile, int box, const std::string& term);
// Empties every non-empty stored term of both histories (the values stay, empty).
void ClearSearchHistory(Profile& profile);

// The command line reaches the toolkit as ASCII only: the toolkit drops an argument it
// cannot convert in the locale (a name copied from Windows), so every argument that is
// not ASCII goes to it as a stand-in ("\x1B" and its index) and comes back as the bytes
// it was, after the toolkit has taken its own options out (ToolkitArguments, then
// ArgumentsBack over what the toolkit left of argv[1...]).
std::vector<std::string> ToolkitArguments(const std::vector<std::string>& given);
std::vector<std::string> ArgumentsBack(const std::vector<std::string>& given,
                                       const std::vector<std::string>& left);

// Files named on the command line: each argument is one path, kept whole and made
// absolute; directories are skipped; at most 1,000 paths (30112 once when more).
inline constexpr int CommandLineFileMax = 1000;
std::vector<std::string> CollectCommandLineFiles(UiOwner owner, const std::vector<std::string>& args,
                                                 const std::function<bool(const std::string&)>& isDirectory);

// Recent-file list: 16 paths in "Recent File List"/"File1".."File16", most recent first.
inline constexpr int RecentFileMax = 16;
std::vector<std::string> ReadRecentFiles(Profile& profile);
// An opened file goes to the top of the list (the 17th falls off); the recent-file
// manager removes one.
void AddRecentFile(Profile& profile, const std::string& path);
void RemoveRecentFile(Profile& profile, const std::string& path);
// Text of recent entry `index` (0-based) in the menu: "&%d " and the file name, its "&"
// doubled so that the menu shows it rather than taking it for a mnemonic.
std::string RecentFileMenuText(int index, const std::string& path);

} // namespace dv
