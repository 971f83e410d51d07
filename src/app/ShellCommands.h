// The main frame's file commands over the loaded data, kept free of windows.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "app/ShellDocument.h"

namespace dv {

// The recent-file list as the commands see it (the frame backs it with wxFileHistory).
class RecentFileList {
public:
    virtual ~RecentFileList() = default;
    virtual std::string Entry(int index) = 0; // "" beyond the list
    virtual void Add(const std::string& path) = 0;
    virtual void Remove(int index) = 0;
};

inline constexpr int RecentFileFirstId = 57616; // entries 1-16: 57616-57631

// Open: chooser, open, title, panes and the recent list.
void FileOpen(UiOwner owner, ShellDocument& doc, RecentFileList& recent);
// Save: data without a file of their own ("Untitled.csv") ask for a name first.
void FileSave(UiOwner owner, ShellDocument& doc, RecentFileList& recent);
void FileSaveAs(UiOwner owner, ShellDocument& doc, RecentFileList& recent);
// Opens recent entry `commandId` (57616-57631). True when a file was opened.
bool OpenRecentFile(UiOwner owner, ShellDocument& doc, RecentFileList& recent, int commandId);
// Insert line breaks and open (1): `makeLines` runs the line-length dialog over the
// owner on the chosen file and returns its output path ("" when cancelled).
void InsertLineBreaksAndOpen(UiOwner owner, ShellDocument& doc, RecentFileList& recent,
                             const std::function<std::string(UiOwner, const std::string&)>& makeLines);
// Remove line breaks and save (2).
void RemoveLineBreaksAndSave(UiOwner owner, ShellDocument& doc);
// The TXT to CSV step (4): outside the multi-split mode offers to switch it on;
// inside it runs `runDialog` over the owner.
void TxtToCsvStep(UiOwner owner, ShellDocument& doc, const std::function<void(UiOwner)>& runDialog);

} // namespace dv
