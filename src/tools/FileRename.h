// The batch rename: a list of files with a provisional name each, rules that change
// the provisional names (with one step of undo and redo), and the renaming on disk.
// Rules work on the CP932 form of a name; a name without an exact CP932 form is left
// unchanged by every rule.
#pragma once

#include <string>
#include <vector>

#include "platform/Ui.h"

namespace dv {

class Profile;
template <class S> class SettingList;

// The batch rename's settings (processing 36), profile section "FileRename". The texts
// are CP932 as the rules take them. Each rule saves its values as they pass its checks,
// the two scope boxes as they change.
struct FileRenameSettings {
    // The serial numbers: the texts before and after the number, its digits.
    std::string MojiMae, MojiAto;
    int NoKeta = 1; // 1 to 100
    // Adding a text: 1 in front, 2 at the end, 3 at AddPos (1 to 100).
    std::string AddMoji;
    int AddType = 1;
    int AddPos = 1;
    // Replacing MojiA by MojiB: RepPos 0 everywhere, 1 the first, 2 the last, 3 in the
    // RepRange characters from RepStart (both 1 to 100).
    std::string MojiA, MojiB;
    int RepPos = 0;
    int RepStart = 1, RepRange = 1;
    // Deleting: DelPos 0 the text DelMoji, 1 from the front, 2 from the end, 3 from
    // DelStart; DelRange characters (both 1 to 100).
    std::string DelMoji;
    int DelPos = 0;
    int DelStart = 1, DelRange = 1;
    int SelOnly = 0; // the rules change the selected rows only
    int ExtToo = 0;  // the rules change the extension too

    // The moments the dialog saves at, each saving its own values.
    enum Group {
        SelOnlyBox = 1,
        ExtTooBox,
        SerialBefore,
        SerialAfter,
        SerialDigits,
        Add,
        Replace,
        DeletePlace,
        Delete
    };

    static const SettingList<FileRenameSettings>& Settings();
    void Load(Profile& profile);
    void SaveGroup(Profile& profile, Group group) const;
};

// One file of the list; names are native (UTF-8), the folder has no closing separator.
struct RenameRow {
    std::string Original;    // the name on disk
    std::string Provisional; // the name the file is to get
    std::string Folder;
    std::string UndoName, RedoName;
    bool Selected = false;
};

// How a rule applies: to the whole name or the name without its extension, and to all
// rows or the selected ones.
struct RenameScope {
    bool ExtToo = false;
    bool SelOnly = false;
};

struct RenameList {
    std::vector<RenameRow> Rows;

    // Adds the file unless a row holds it (compared without case); false when it does.
    bool AddFile(const std::string& folder, const std::string& name);
    bool IsFileInRenameList(const std::string& path) const;
    void RestoreOriginalNames();
    void Undo();
    void Redo();
};

// Digits the serial numbers of `rows` rows need at least.
int SerialDigitsNeeded(size_t rows);

// The rules; the replace and delete rules return the number of rows they changed.
// Each first keeps every provisional name as the undo name.
void ApplySerialRule(RenameList& list, RenameScope scope, const std::string& before, const std::string& after,
                     int digits);
// type 1 head, 2 tail, 3 after the first pos characters.
void ApplyAddRule(RenameList& list, RenameScope scope, const std::string& add, int type, int pos);
// repPos 0 whole, 1 the first range characters, 2 the last ones, 3 range characters
// after the first start ones.
int ApplyReplaceRule(RenameList& list, RenameScope scope, const std::string& from, const std::string& to,
                     int repPos, int start, int range);
// delPos 0 the string, 1 len characters at the head, 2 at the tail, 3 from character start.
int ApplyDeleteRule(RenameList& list, RenameScope scope, const std::string& what, int delPos, int start,
                    int len);
void ChangeNameCase(RenameList& list, RenameScope scope, bool upper);

// Renames every row whose provisional name differs, never over an existing file.
// A failure asks whether to go on. Returns the number of files renamed.
int ApplyRenames(UiOwner owner, const RenameList& list);

} // namespace dv
