// Word-processor documents to text and PDF files (processing 83). The dialog
// (CDocToTxt) keeps the list of documents; the conversion of the listed rows, their
// status texts and the count of files made are here. All documents of a run go to
// the suite in one batch per kind of output.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/Profile.h"

namespace dv {

template <class S> class SettingList;

// Profile section "DocToTxt".
struct DocToTxtSettings {
    int MakeTXT = 1;
    int MakePDF = 0;
    int Folder = 1; // 0 beside the documents, 1 a new desktop folder, 2 the folder at the right
    std::string FolderPath;
    int NoChange = 1; // outputs whose time stamp equals the document's are not made again

    // The dialog saves the values as it reads them: what is made (before its check), the
    // output place and the time stamp rule (before the folder's check), then the folder.
    enum SaveGroups { MakeGroup = 1, PlaceGroup };
    // Every setting: its key, member, default and range.
    static const SettingList<DocToTxtSettings>& Settings();
    void Load(Profile& profile);
    void Save(Profile& profile) const;
    void SaveGroup(Profile& profile, int group) const;
};

// Status texts of a row.
namespace docstatus {
inline constexpr const char* Waiting = "処理待ち";
inline constexpr const char* Running = "処理中";
inline constexpr const char* Done = "変換完了";
inline constexpr const char* Failed = "変換失敗";
inline constexpr const char* NotDocument = "対象外";
inline constexpr const char* BadPath = "パス異常";
} // namespace docstatus

// The size column of a row: kilobytes rounded up, with thousands separators; empty when
// the file's size cannot be read.
std::string DocumentSizeText(const std::string& path);

class DocToTxtJob {
public:
    explicit DocToTxtJob(const DocToTxtSettings& settings, std::string outputFolder)
        : Settings(settings), OutputFolder(std::move(outputFolder)) {}

    // Converts the listed documents (full paths); `status` receives each row's status
    // text (UTF-8) as it changes. Returns 1.
    int ConvertListedFiles(const std::vector<std::string>& paths,
                           const std::function<void(size_t row, const char* status)>& status);

    DocToTxtSettings Settings;
    // Without a trailing separator; empty (documents' own folder) until the first
    // document sets it.
    std::string OutputFolder;
    int Count = 0; // files made
    // Outputs of listed documents that were not made: a failed or stopped conversion, or
    // a name an earlier document of the run took.
    int NotMade = 0;
};

} // namespace dv
