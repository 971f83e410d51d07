/*
 * Changes the provisional names of a list of files by rules and then gives the files those names
 * on disk. Each rule is a small change to one name, passed to ForEachName, which picks the rows,
 * converts to CP932 and back and keeps the previous name. Undo and Redo pass names between the
 * fields of a row, so Undo relies on a rule having run before it and Redo on an Undo. Nothing on
 * disk changes until ApplyRenames goes from Original to Provisional row by row. The rule settings
 * are tied to their profile keys here too.
 */
#include "tools/FileRename.h"

#include <cerrno>
#include <cstring>
#include <functional>

#include "common/CharConv.h"
#include "common/Message.h"
#include "common/Paths.h"
#include "common/SettingList.h"
#include "common/SjisPos.h"
#include "common/ToolFiles.h"
#include "platform/Ascii.h"
#include "platform/AtomicOutputFile.h"
#include "platform/Cp932.h"
#include "platform/FileStatus.h"
#include "platform/PathNames.h"
#include "platform/Profile.h"
#include "platform/TempFiles.h"

namespace dv {

namespace {
constexpr const char* kRenameSection = "FileRename";
} // namespace

// The list is built once, on the first call. The two SavedWhen conditions match the dialog, which
// fills DelMoji only for DelPos 0 and DelStart only for DelPos 3; for the other places the fields
// hold defaults that must not replace the saved values.
const SettingList<FileRenameSettings>& FileRenameSettings::Settings() {
    using O = FileRenameSettings;
    // clang-format off
    static const SettingList<O> list{
        Text("MojiMae", &O::MojiMae).Cp932().SavedIn(O::SerialBefore),
        Text("MojiAto", &O::MojiAto).Cp932().SavedIn(O::SerialAfter),
        Int("NoKeta", &O::NoKeta, 1, 100).SavedIn(O::SerialDigits),
        Text("AddMoji", &O::AddMoji).Cp932().SavedIn(O::Add),
        Int("AddType", &O::AddType, 1, 3).OrElse(1).SavedIn(O::Add),
        Int("AddPos", &O::AddPos, 1, 100).SavedIn(O::Add),
        Text("MojiA", &O::MojiA).Cp932().SavedIn(O::Replace),
        Text("MojiB", &O::MojiB).Cp932().SavedIn(O::Replace),
        Int("RepPos", &O::RepPos, 0, 3).OrElse(0).SavedIn(O::Replace),
        Int("RepStart", &O::RepStart, 1, 100).SavedIn(O::Replace),
        Int("RepRange", &O::RepRange, 1, 100).SavedIn(O::Replace),
        Int("DelPos", &O::DelPos, 0, 3).OrElse(0).SavedIn(O::DeletePlace),
        Text("DelMoji", &O::DelMoji).Cp932().SavedIn(O::Delete).SavedWhen([](const O& o) { return o.DelPos == 0; }),
        Int("DelStart", &O::DelStart, 1, 100).SavedIn(O::Delete).SavedWhen([](const O& o) { return o.DelPos == 3; }),
        Int("DelRange", &O::DelRange, 1, 100).SavedIn(O::Delete),
        Flag("SelOnly", &O::SelOnly).SavedIn(O::SelOnlyBox),
        Flag("ExtToo", &O::ExtToo).SavedIn(O::ExtTooBox),
    };
    // clang-format on
    return list;
}

void FileRenameSettings::Load(Profile& profile) {
    Settings().Load(profile, kRenameSection, *this);
}

void FileRenameSettings::SaveGroup(Profile& profile, Group group) const {
    Settings().SaveGroup(profile, kRenameSection, *this, group);
}

namespace {

// Counts characters, not bytes: a double-byte CP932 character counts as one, as the positions and
// lengths of the rules expect.
int CharCount(const std::string& text) {
    return CountCharsInByteRange(text, 0, static_cast<int>(text.size()));
}

// The common frame of the rules: undo names kept, the rows in scope changed by `rule`
// (on the CP932 base or whole name), the number of rows whose name changed returned.
int ForEachName(RenameList& list, RenameScope scope, const std::function<void(std::string&)>& rule) {
    int changed = 0;
    for (RenameRow& row : list.Rows) {
        // Kept before any row is skipped, so that Undo takes the whole list back to one moment,
        // rows out of scope included.
        row.UndoName = row.Provisional;
        if (scope.SelOnly && !row.Selected) continue;
        bool exact = false;
        const std::string name = Utf8ToCp932(row.Provisional, "?", &exact);
        // Characters without a CP932 form would be lost on the way back to UTF-8, so such a row is
        // passed over.
        if (!exact) continue;
        std::string base = name, extension;
        // With the extension split off, the rule sees the base alone and cannot touch the rest;
        // with ExtToo the extension stays empty and the base is the whole name.
        if (!scope.ExtToo) SplitExtension(name, base, extension, PathCode::Cp932);
        rule(base);
        const std::string result = base + extension;
        if (result == name) continue;
        row.Provisional = Cp932ToUtf8(result);
        ++changed;
    }
    return changed;
}

// Replaces in the stretch [first, first + count) characters of text.
int ReplaceInStretch(std::string& text, int first, int count, const std::string& from,
                     const std::string& to) {
    std::string head, stretch, tail;
    SplitAtCharCount(text, first, head, stretch);
    if (count >= 0) {
        // A copy is split because stretch is also an output of this call. For "abcde" with first 1
        // and count 2 the parts are "a", "bc" and "de"; a negative count leaves the tail empty and
        // the stretch runs to the end.
        std::string rest = stretch;
        SplitAtCharCount(rest, count, stretch, tail);
    }
    const int n = ReplaceAtCharStarts(stretch, from, to);
    text = head + stretch + tail;
    return n;
}

} // namespace

// Compares the names on disk, so changing a provisional name neither hides a file from this test
// nor makes another one match.
bool RenameList::IsFileInRenameList(const std::string& path) const {
    for (const RenameRow& row : Rows)
        if (SamePathText(row.Folder + PathSeparator() + row.Original, path)) return true;
    return false;
}

bool RenameList::AddFile(const std::string& folder, const std::string& name) {
    if (IsFileInRenameList(folder + PathSeparator() + name)) return false;
    RenameRow row;
    row.Original = row.Provisional = name;
    row.Folder = folder;
    Rows.push_back(std::move(row));
    return true;
}

void RenameList::RestoreOriginalNames() {
    for (RenameRow& row : Rows) row.Provisional = row.Original;
}

// UndoName is left as it is, and the name given up goes to RedoName, from which Redo can fetch it.
void RenameList::Undo() {
    for (RenameRow& row : Rows) {
        row.RedoName = row.Provisional;
        row.Provisional = row.UndoName;
    }
}

void RenameList::Redo() {
    for (RenameRow& row : Rows) {
        row.UndoName = row.Provisional;
        row.Provisional = row.RedoName;
    }
}

// One digit for 0 to 9 rows, then one more for each division by ten: 120 rows go 120, 12, 1 and
// need 3.
int SerialDigitsNeeded(size_t rows) {
    int digits = 1;
    for (size_t n = rows; n >= 10; n /= 10) ++digits;
    return digits;
}

void ApplySerialRule(RenameList& list, RenameScope scope, const std::string& before, const std::string& after,
                     int digits) {
    int serial = 0;
    ForEachName(list, scope, [&](std::string& name) {
        // Only rows that reach the rule take a number, so skipped rows leave no gap. With 3 digits
        // the seventh name gets "007"; a number already longer than digits is kept whole.
        std::string number = std::to_string(++serial);
        if (static_cast<int>(number.size()) < digits)
            number.insert(0, static_cast<size_t>(digits) - number.size(), '0');
        name = before + number + after;
    });
}

void ApplyAddRule(RenameList& list, RenameScope scope, const std::string& add, int type, int pos) {
    ForEachName(list, scope, [&](std::string& name) {
        if (type == 2)
            name += add;
        else if (type == 3)
            name = InsertAtCharPos(name, add, pos);
        else
            name = add + name;
    });
}

int ApplyReplaceRule(RenameList& list, RenameScope scope, const std::string& from, const std::string& to,
                     int repPos, int start, int range) {
    int rows = 0;
    ForEachName(list, scope, [&](std::string& name) {
        const int n = CharCount(name);
        int replaced = 0;
        // A name shorter than the range is searched whole, which also keeps n - range below from
        // going negative. With 8 characters and a range of 3, the last-characters case starts
        // after the first 5.
        if (repPos == 0 || ((repPos == 1 || repPos == 2) && n < range))
            replaced = ReplaceAtCharStarts(name, from, to);
        else if (repPos == 1)
            replaced = ReplaceInStretch(name, 0, range, from, to);
        else if (repPos == 2)
            replaced = ReplaceInStretch(name, n - range, -1, from, to);
        else if (n >= start)
            replaced = ReplaceInStretch(name, start, range, from, to);
        if (replaced > 0) ++rows;
    });
    return rows;
}

int ApplyDeleteRule(RenameList& list, RenameScope scope, const std::string& what, int delPos, int start,
                    int len) {
    return ForEachName(list, scope, [&](std::string& name) {
        const int n = CharCount(name);
        if (delPos == 0)
            RemoveAtCharStarts(name, what);
        else if (delPos == 1 && len < n)
            name = MidFromChar(name, len);
        else if (delPos == 2 && len < n)
            name = LeftChars(name, n - len);
        else if (delPos == 3 && n >= start && n - (start - 1) > len)
            name = LeftChars(name, start - 1) + MidFromChar(name, start - 1 + len);
    });
}

void ChangeNameCase(RenameList& list, RenameScope scope, bool upper) {
    ForEachName(list, scope, [&](std::string& name) {
        if (upper)
            UpperCaseCp932(name);
        else
            LowerCaseCp932(name);
    });
}

// Rows are renamed in list order, so a name still held by a later row counts as taken: "a" to "b"
// fails while "b" waits to become "c", but succeeds if that row comes first.
int ApplyRenames(UiOwner owner, const RenameList& list) {
    ToolProgress progress(static_cast<int>(list.Rows.size()));
    int done = 0;
    for (size_t i = 0; i < list.Rows.size(); ++i) {
        const RenameRow& row = list.Rows[i];
        if (row.Provisional == row.Original) continue;
        const std::string from = row.Folder + PathSeparator() + row.Original;
        const std::string to = row.Folder + PathSeparator() + row.Provisional;
        std::string error;
        const std::string& p = row.Provisional;
        // A separator in the name would move the file to another folder, and an empty name or a
        // dot name is no file name, so these fail before the disk is touched.
        if (p.empty() || p == "." || p == ".." || LastPathSeparator(p) != std::string::npos) {
            error = std::strerror(EINVAL);
        } else {
            // A file already at the new name is never replaced, unless it is this very
            // file under another case on a file system that ignores case.
            const bool caseOnly = EqualNoCase(row.Original, p) && IsSameFile(from, to);
            // RenameNoReplace would meet the file itself at the new name when only the case
            // differs, so that one case goes through ReplaceFile.
            const bool renamed = caseOnly ? ReplaceFile(from, to) : RenameNoReplace(from, to);
            if (!renamed) error = LastSystemError();
        }
        if (error.empty()) {
            ++done;
            progress.ui.SetProgressPos(static_cast<int>(i + 1));
            continue;
        }
        if (MessageBoxById(owner, error + "\n", 30904, mb::YesNo | mb::IconQuestion) != mb::IdYes) break;
    }
    return done;
}

} // namespace dv
