// Records to files (processing 28) and CSV to XML (1028): groups of consecutive
// records written to individual files in one folder, named by a rule (front and back
// parts, one of them a serial number) or from texts of each group's first record;
// or, in XML, one record per file with one element per field, named after the texts
// of the data's first record. The loaded data are not changed.
//
// Every name lands directly in the chosen folder: texts from the records are cleaned
// of the characters file names do not allow and of control bytes, and a name that is
// empty, "." or ".." is a file that cannot be created.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "common/Paths.h"
#include "common/ToolFiles.h"
#include "platform/Ui.h"

namespace dv {

class AppState;
class Profile;
template <class S> class SettingList;
class WorkStore;

inline constexpr int MaxOutputPathBytes = 260;

struct RecToFileParams {
    static constexpr const char* Section = "RecToFile";
    int FirstRec = 1; // 1-based, 1..10
    int RecCnt = 10;  // 1..9,999
    int Folder = 1;   // 1 = new desktop folder, 2 = FolderPath
    std::string FolderPath;
    int FileName = 1;    // 1 = by rule, 2 = from the group's first record
    int NameMae = 1;     // 1 = MojiMae, 2 = serial
    std::string MojiMae; // CP932; kept, and not used, when the front part is the serial
    int NameAto = 1;
    std::string MojiAto;
    std::string Conect1, Conect2; // CP932
    int Ext = 1;                  // 1 none, 2 ".csv", 3 ".txt", 4 ".xml"
    int RecTail = 1;              // 1 CR LF, 2 nothing, 3 the delimiter
    int SameName = 1;             // 1 another name, 2 overwrite, 3 skip the group
    // Name slots (0-based fields, -1 none); not stored.
    int NameField1 = -1, NameField2 = -1, NameField3 = -1;

    // Every setting: its key, member, default and range.
    static const SettingList<RecToFileParams>& Settings();
    void Load(Profile& profile);
    // A start saves its values group by group, each before the check that follows it:
    // the records and the place (before the folder's check); the folder, the name mode
    // and the front part (before the front text's); the front text and the back part
    // (before the back text's); the back text (before the parts' and the first joining
    // text's); each joining text (JoinGroup + 0 or 1, before the next check); then the
    // rest (Save).
    enum SaveGroups { PlaceGroup = 1, FrontGroup, BackGroup, BackTextGroup, JoinGroup };
    void SaveGroup(Profile& profile, int group) const;
    void Save(Profile& profile) const;
    // ".csv", ".txt", ".xml" or nothing.
    const char* ExtensionText() const;
};

// The element name made of a text of the header record (CP932).
std::string MakeXmlElementName(std::string_view text);

// The XML file's text: declaration, "Root", one TAB-indented element per value
// (names beyond `names` are "項目"), every line ending in CR LF. "&", "<" and ">" in
// the values are written as entities, so that no value can end or add an element.
std::string XmlDocumentText(const std::vector<std::string>& names,
                            const std::vector<std::string_view>& values);

// Asked when a file of the name exists and "SameName" is 1: the replacement name
// (native, with its extension) whose byte length must stay below maxLength; false
// when the user cancels.
using AskFileName = std::function<bool(std::string& name, int maxLength)>;

class CRecToFileRun {
public:
    CRecToFileRun(WorkStore& store, UiOwner owner, AppState& app, const RecToFileParams& params,
                  AskFileName askName);

    // 1 when the run was carried out and wrote some file (also when the user ended it
    // early); 0 when it did not start, wrote no file (30118 shown unless the user ended
    // it), or a file could not be written (its path and 30039 shown; the file is left as
    // it was, a new one not made).
    // `folder`: the own folder, or, for Folder 1, the desktop folder made here.
    // `written`: the files written and the groups that got no file.
    int RunRecordsToFiles(std::string& folder, FilesWritten* written = nullptr);

    // File name (native, extension included) of a group; one that names no file
    // (NamesNoFile: empty, "." or "..") cannot be created.
    std::string MakeOutputName(std::string_view record, int fileCount, int filesWritten) const;
    // -1 try again with `name` (replaced), 1 overwrite, 2 skip the group, 9 stop (the
    // user's answer).
    int ResolveSameName(std::string& name, const std::string& folder);

private:
    bool ReadFirstRecordFields(std::vector<std::string>& names);
    // Reads and drops up to n records; false when the data ended first.
    bool DropRecords(int n);
    // 1 written, 2 not made (not created, or not put in place) and skipped after Yes,
    // 0 stop (No). replace: the path exists and is overwritten.
    int WriteTextFile(const std::string& path, std::string_view record, bool replace);
    // As WriteTextFile, for the one record of an XML file.
    int WriteXmlFile(const std::vector<std::string>& names, const std::string& path, std::string_view record);
    void WriteRecordTail(std::string& out, std::string_view record) const;
    void Advance();

    WorkStore& store_;
    UiOwner owner_;
    AppState& app_;
    const RecToFileParams& p_;
    AskFileName askName_;
    char delimiter_ = ',';
    int step_ = 1;
    int read_ = 0;
    // The text of the file being written, one buffer for the whole run: a buffer made
    // anew for each file is handed back to the system at the file's end and taken again
    // for the next, fresh pages that cost more than the writing.
    std::string text_;
};

// Writes the XML sample from record 1 (names) and record 2 (values) into a file of its
// own in the work folder, removed when the returned object goes; none made when there is
// nothing to show (a message was shown where the reading failed).
RunTempFile WriteXmlSample(WorkStore& store, UiOwner owner, AppState& app);

} // namespace dv
