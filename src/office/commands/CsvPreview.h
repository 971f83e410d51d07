// The CSV preview (processing 71): the first lines of a CSV file split into columns,
// without loading it. The dialog (CCsvPreview) lists a folder's files; this part reads
// and splits the chosen file and remembers which one it shows.
#pragma once

#include <string>
#include <vector>

#include "platform/Ui.h"

namespace dv {

class Profile;
template <class S> class SettingList;

// The folder shown last, profile section "CsvPreview"; written as a folder is shown.
struct CsvPreviewSettings {
    std::string Path; // UTF-8

    static const SettingList<CsvPreviewSettings>& Settings();
    void Load(Profile& profile);
    void Save(Profile& profile) const;
};

inline constexpr int PreviewLines = 16;    // lines shown
inline constexpr int PreviewColumns = 100; // columns of the preview list

// True for a name ending in ".csv", compared without regard to case.
bool IsCsvFileName(const std::string& name);

class CsvPreviewer {
public:
    // The file shown (empty at first) and whether the file list is changing folder.
    std::string Previewed;
    bool Busy = false;
    // The rows shown: at most 16 lines of at most 30,002 bytes each, split at every ","
    // (quotes get no special treatment), at most 100 fields. A longer line is shown up to
    // there and is the last row: neither the rest of it nor the lines after it are read,
    // so the preview reads only what it shows.
    std::vector<std::vector<std::string>> Rows;

    // The same path as the one shown: nothing, false. While Busy: nothing, true. A file
    // that cannot be opened or read: its path, the system's reason and 30003, false, and
    // the rows stay.
    // Else the rows are read anew and the path becomes the one shown: true.
    bool PreviewCsvFile(UiOwner owner, const std::string& path);
};

} // namespace dv
