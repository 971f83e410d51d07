// The file list of one folder: every entry with its type, the folders and files below a
// subfolder, the records and largest field count of a text data file, its size, times,
// attributes and digests. The walk never follows a link: a link is listed by its own
// status and never entered. Only regular files are opened for counts and digests.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace dv {

class Profile;
template <class S> class SettingList;

// The file list's settings (processing 46), profile section "FileList".
struct FileListSettings {
    std::string Path; // the folder listed last (UTF-8)

    static const SettingList<FileListSettings>& Settings();
    void Load(Profile& profile);
    void Save(Profile& profile) const;
};

inline constexpr int FileListColumnCount = 13;

// Column numbers of a file-list row.
namespace flcol {
inline constexpr int Name = 0, Type = 1, Folders = 2, Files = 3, Records = 4, MaxFields = 5, Size = 6,
                     Created = 7, Modified = 8, Attributes = 9, Crc = 10, Md5 = 11, Sha256 = 12;
} // namespace flcol

// One row: the cells as shown (UTF-8), columns 2 to 6 padded with leading blanks to
// the longest text of their column in the listing.
struct FileListRow {
    std::array<std::string, FileListColumnCount> Cells;
    bool Folder = false;
};

// Folders, files and bytes at all levels below `folder` (links counted as files, never
// entered), added to the three values. Returns 1.
int GetFolderStats(const std::string& folder, uint64_t& folders, uint64_t& files, uint64_t& bytes);

// The rows of one folder in the order the file system returns its entries.
// `counting` gets the name of each data file while its lines are counted.
std::vector<FileListRow> FillFileList(const std::string& folder,
                                      const std::function<void(const std::string& name)>& counting = {});

// Whole kilobytes, rounded down but at least 1, grouped, with " KB".
std::string FormatKilobytes(uint64_t bytes);

// A folder path joined with an entry name (one separator between them).
std::string JoinFolder(const std::string& folder, const std::string& name);
// The shown folder's own name: the text after its last separator (empty at a root).
std::string FolderNameOf(const std::string& folder);
// The folder above (the root above a top-level folder); empty when there is none.
std::string ParentFolderOf(const std::string& folder);

} // namespace dv
