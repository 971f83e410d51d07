// A file written under a temporary beside its target and put in place only when every
// byte of it was written, so a failed write never leaves a half-written target.
//
//     AtomicOutputFile file;
//     if (!file.Create(target)) ...;                  // temporary file, private mode
//     file.Write(bytes) ... or write file.TempPath() with a stream of your own and close it
//     if (!file.Commit(replace)) ...;                 // in place; else the target is untouched
//
// Where the file system allows it (Linux), the temporary has no name until the commit
// links it into the folder, so a process killed while writing leaves nothing behind;
// a commit to a name that is free links it there in one step; one that replaces a file
// gives it a temporary name only for the moment before its rename. Elsewhere it is a
// named file from the start, removed unless committed. Either name tells whose it is:
// ".<target's name>.dvw-<hex>.tmp" (TemporaryNamePrefix), so a process killed in
// between leaves a file that the user can tell and that the program can find again:
// every temporary is locked while its writer lives, and the next commit into its folder
// removes those whose writers died (RemoveDeadTemporaries).
//
// The placed file gets the target's mode when it replaces one, else the mode a newly
// created file gets under the umask (or the one given by SetNewFileMode). With SetKeepIdentity a rewrite of a
// user's file also keeps its owner and its hard links (see there).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/FileStamp.h" // FileIdentity
#include "platform/TempFiles.h"

namespace dv {

// What a rewrite that keeps its target's identity asks or tells about a target of
// several names (hard links); see AtomicOutputFile::SetKeepIdentity.
enum class LinkEvent {
    // The new text cannot be written into the target's file: the disk has no room for
    // it (a file the user may not write is refused before: OutputTargetRefusal). The answer: true gives the
    // target's name
    // alone the new text, in a file of its own (its other names keep the old text);
    // false fails the commit and leaves the target as it was.
    CannotWriteIntoTheFile,
    // Writing into the target's file failed part-way: the target's name now has the
    // complete new text in a file of its own, and its other names (LinkNames::Cut) hold
    // a half-written text. The answer does not count.
    OtherNamesHalfWritten,
    // Writing into the target's file failed part-way and its name could not take the
    // complete text either (a folder that refuses the rename): every name of it
    // (LinkNames::Cut) holds a half-written text, the complete one stands beside it
    // (LinkNames::WholeText). The commit fails; the answer does not count.
    NamesCut,
    // The text is in the target's file, but the complete copy beside it
    // (LinkNames::WholeText) could not be removed. The answer does not count.
    CopyLeft,
};
// The names an event tells of.
struct LinkNames {
    std::vector<std::string> Cut; // names that hold a half-written text
    std::string WholeText;        // where the complete new text stands
};
using LinkQuestion = std::function<bool(LinkEvent, const LinkNames&)>;

// The steps of a rewrite into the file of a target of several names, for tests that
// stop or fail it at one of them (AtomicOutputFile::SetWriteBackHook).
enum class WriteBackStep {
    RoomTaken,    // the target's file may be written and has room for the whole text
    Recorded,     // the record of the write-back, with the name the copy is to take, is on
                  // the disk (InstanceLock::HeldFolder); again for each later name tried
    CopyNamed,    // the complete new text has a name of its own beside the target
    BlockWritten, // one more block of it has been written into the target's file
    Written,      // all of it is in the target's file and on the disk
    Finished,     // the record says so
    CopyRemoved,  // the name beside the target is gone
    NameSplit,    // a failed write: the target's name holds the complete text in a file
                  // of its own, its other names a half-written one (LinkEvent::OtherNamesHalfWritten follows)
    RecordRemoved, // the record is gone
};

class AtomicOutputFile {
public:
    AtomicOutputFile() = default;
    // Removes the temporary file unless it was committed.
    ~AtomicOutputFile();
    AtomicOutputFile(const AtomicOutputFile&) = delete;
    AtomicOutputFile& operator=(const AtomicOutputFile&) = delete;

    // Creates an empty temporary file in the target's folder; false when it cannot.
    bool Create(const std::string& target);
    // A path that opens the temporary file (for a file without a name, a path through
    // the process's open files): for writing it with a stream of one's own. It is not
    // a name in the target's folder.
    const std::string& TempPath() const { return temp_; }
    const std::string& Target() const { return target_; }

    // Appends bytes to the temporary file; a failure is remembered and makes Commit fail.
    bool Write(std::string_view bytes);
    // Appends n bytes of `in` from pos (see NativeFile::CopyRangeTo); a failure counts as
    // a failed write.
    bool CopyFrom(NativeFile& in, int64_t pos, int64_t n);
    // Commit flushes the file to the disk before putting it in place (the default), or,
    // with this on, only when it replaces an existing target: a crash then loses only a
    // new file, never old data.
    void SetSyncOnlyWhenReplacing(bool on) { syncOnlyWhenReplacing_ = on; }
    // The permission bits of a file that replaces none (a private file: 0600); without
    // it, what a newly created file gets under the umask.
    void SetNewFileMode(unsigned mode) {
        newMode_ = mode;
        newModeSet_ = true;
    }
    // For rewriting a user's file in place: a commit that replaces the target also gives
    // the new file the target's owner and group where the system permits, and a target
    // with more than one name (hard links) keeps its file, so that every name of it shows
    // the new text: the complete new text is first given a name the user sees beside the
    // target (NewTextCopyPath), then written into the target's file, and that name is
    // removed once the text is on the disk. While the target's file is written, a record
    // of the write-back lies in the work folder this process holds locked
    // (InstanceLock::HeldFolder; a record that cannot be written there fails the commit
    // before the target changes): a process killed meanwhile leaves the old text in the
    // target or the new one beside it, and the next start that holds the folder finds the
    // record (FindUnfinishedWriteBacks). `ask` is asked before a name is split
    // from the others (without it the commit fails there) and told when a failed write
    // split it (LinkEvent). Off by default.
    void SetKeepIdentity(bool keep, LinkQuestion ask = {}) {
        keepIdentity_ = keep;
        linkQuestion_ = std::move(ask);
    }
    bool Failed() const { return failed_; }
    // The failure was one of writing the file's bytes (a full disk), not of making it or
    // of putting it in place.
    bool WriteFailed() const { return writeFailed_; }
    // The last commit failed because the answer to LinkEvent::CannotWriteIntoTheFile was no.
    bool Declined() const { return declined_; }
    // The last commit's failure was told through the LinkQuestion (LinkEvent::NamesCut).
    bool Told() const { return told_; }
    // Bytes written so far.
    int64_t Written() const { return written_; }

    // Flushes the temporary file to the disk and renames it to the target. replace: an
    // existing target is replaced atomically; otherwise an existing target (one made
    // meanwhile) is never replaced and the commit fails. A name that OutputTargetRefusal
    // refuses fails the commit with that reason. Once the name is placed its folder is
    // synced (by the thread's FolderSyncBatch when one lives); a folder that cannot be
    // synced fails the commit with the folder and the reason, the file in its place. On
    // any other failure the temporary file is removed and the target is as it was.
    bool Commit(bool replace);
    // Removes the temporary file.
    void Discard();

    // The system's description of the first failure.
    const std::string& LastError() const { return error_; }

    // Whether Create may make temporaries without a name (the default); tests turn it
    // off to try the named temporaries of file systems that refuse them.
    static void AllowUnnamedTemporaries(bool allow);
    // Called at each step of a rewrite into a target of several names (tests only; an
    // empty function removes it). false at WriteBackStep::RoomTaken makes the disk count
    // as full; at WriteBackStep::BlockWritten it makes that write fail as a failed write
    // to the disk would.
    static void SetWriteBackHook(std::function<bool(WriteBackStep)> hook);
    // Called just before a commit links the finished file to its target's name (tests
    // only, to make a target appear at that moment; an empty function removes it).
    static void SetPlaceHook(std::function<void()> hook);
    // Called when the finished file has its temporary name in the folder, just before it
    // is renamed over its target (tests only, to stop a process there).
    static void SetRenameHook(std::function<void()> hook);

private:
    bool Fail(const std::string& what);
    // A failure to write the file's bytes (WriteFailed).
    bool FailWrite(const std::string& what);
    // direct: a target that is missing is given the file by a link to its name, with no
    // temporary name; off for the second try after a target appeared meanwhile.
    bool Place(bool replace, bool direct = true);
    // Links the unnamed temporary into the target's folder under a fresh temporary name.
    bool NameTemporary();
    // Gives the complete temporary file its name beside the target (NewTextCopyPath);
    // `record` is given each name before it is tried, and false from it fails the commit.
    bool NameNewTextCopy(const std::function<bool(const std::string&)>& record);
    bool WriteBack(int64_t size);
    // Writes the complete text into the target's file `out` (see the .cpp).
    int WriteBackInto(int out, int64_t size, bool& touched);
    // Removes the copy beside the target (while it is the file `copyId`), or names it.
    void RemoveCopy(const FileIdentity& copyId);

    std::string target_, temp_, error_;
    NativeFile file_;
    int anchor_ = -1;    // the temporary's own descriptor, holding its lock until the commit
    bool named_ = false; // temp_ is a name in the folder (to be removed when discarded)
    int64_t written_ = 0;
    bool failed_ = false;
    bool writeFailed_ = false;
    bool syncOnlyWhenReplacing_ = false;
    bool newModeSet_ = false;
    unsigned newMode_ = 0;
    bool keepIdentity_ = false;
    bool declined_ = false;
    bool told_ = false;
    LinkQuestion linkQuestion_;
};

// A rewrite into a target of several names that a kill stopped, as the next start finds
// it: its record in the work folder the lock holds, and the file saved into, found by its
// identity in the target's folder, with the whole text the save left.
struct UnfinishedWriteBack {
    std::string Record; // the record's name in the work folder
    FileIdentity RecordId;
    std::string Target, Copy; // the name saved to, and the copy's name beside it
    std::string Folder;       // the target's folder
    // The record cannot be read (cut, or not this user's to read): it is kept until the
    // user dismisses it. RecordPath names it; Target, Folder and Copy (the copy's first
    // name) are known where the part read gives the target.
    bool Unreadable = false;
    std::string RecordPath;
    // The target's folder cannot be reached (renamed, removed, its drive not mounted):
    // nothing else is known; kept until it is back or the user dismisses it.
    bool FolderAway = false;
    // The names that hold the file saved into now, proven by its identity, birth time
    // and bytes, the target's own first where it is one; empty when none does.
    std::vector<std::string> Names;
    // Names that hold the file's number but not the file saved into (another file made on
    // the freed number, or a text the user wrote into it since): never written.
    std::vector<std::string> OtherNames;
    // Symbolic links in the folder that name the copy: the copy stays for them.
    std::vector<std::string> LinksToCopy;
    // The target's name holds another file now: that file is never written.
    bool TargetReplaced = false;
    // That other file is the whole new text: a failed write gave the name a file of its own.
    bool NewTextAtTarget = false;
    // The file saved into holds the old text (by its bytes): whole. Otherwise (Names not
    // empty) its bytes are the new text's beginning: it is cut.
    bool TargetUntouched = false;
    // No file the save made stands at Copy any more (moved or removed).
    bool CopyGone = false;
    // Where the whole new text lies (Copy, or Target where NewTextAtTarget); empty when
    // nowhere: the copy is gone or changed since.
    std::string Source;
};
// The write-backs whose records lie in the work folder this process holds locked
// (InstanceLock::HeldFolderHandle), read through that folder's handle. Those that ended
// with every name of the file saved into whole, and nothing left to tell, are not given:
// their records, and a copy the file holds already, are removed. A record that cannot be
// read is given (Unreadable), never removed here.
std::vector<UnfinishedWriteBack> FindUnfinishedWriteBacks();
// Writes the whole text (Source) into the file saved into, through a name that still
// holds it (proven again), in place (every name of it gets the text), then removes the
// copy (unless a link names it) and the record. A file the program's own save refuses
// (OutputTargetRefusal) is refused. False with the reason in `error`; the record then
// stays.
bool PutBackWriteBack(const UnfinishedWriteBack& writeBack, std::string& error);
// Removes the record only: the files stay as they are.
void ForgetWriteBack(const UnfinishedWriteBack& writeBack);
// Whether `name` is a write-back record's name in the work folder (the start's clearing
// leaves those).
bool IsWriteBackRecordName(const std::string& name);

// The name beside `target` under which a rewrite of a file of several names keeps its
// complete new text until it is in the file: "(new)" before the extension of the file
// name ("data.csv" gives "data(new).csv"), "(new2)" … for later tries, the part before
// the extension shortened where the name would pass the system's limit of 255 bytes.
std::string NewTextCopyPath(const std::string& target, int attempt = 1);

// The start of the name of every temporary made for `target` in its folder: "." + the
// target's file name + ".dvw-" (the file name shortened where the whole name would pass
// the system's limit of 255 bytes); a random hex number and ".tmp" follow.
std::string TemporaryNamePrefix(const std::string& target);
// Whether the file name `name` is one of the temporaries made for `target`.
bool IsTemporaryOf(const std::string& name, const std::string& target);
// Removes, beside `target`, the temporaries made for it that a process killed before
// its commit left behind; with `earlierNames` also those of the earlier naming
// (".dvw<hex>.tmp", which do not tell their target: only for a folder that holds no
// file of this program but the target). Only when no other process of the program can
// be writing the target. The number removed.
size_t RemoveLeftoverTemporaries(const std::string& target, bool earlierNames);
// Whether the file name is one of the temporaries made for any target.
bool IsTemporaryName(const std::string& name);
// Removes from `folder` the temporaries whose writers died before their commit: files of
// this user named as temporaries (IsTemporaryName) whose lock no living writer holds. One
// another program is writing is left. The number removed.
size_t RemoveDeadTemporaries(const std::string& folder);

// Why no output may be put in place under `target`, as the system's error number; 0 when
// one may. EEXIST: a symbolic link that names nothing holds the name (what it would
// create is not the file the user sees there). EACCES: a file the user may not write: the
// system refuses this process write access to it, or its owner's write permission is off
// (a file its owner protected is refused to a user the system lets write anything too).
// Anything else under the name (a folder) is told by the rename itself.
int OutputTargetRefusal(const std::string& target);

// The folders of one command's outputs, synced once each rather than once per output:
// while one lives, a commit on its thread leaves the sync of its folder to it, and it
// syncs each folder it was given once when it ends (or at Sync). Nested ones hand their
// folders to none: each syncs its own.
class FolderSyncBatch {
public:
    FolderSyncBatch();
    ~FolderSyncBatch();
    FolderSyncBatch(const FolderSyncBatch&) = delete;
    FolderSyncBatch& operator=(const FolderSyncBatch&) = delete;
    // Syncs the folders given since the last Sync, and removes the temporaries that dead
    // writers left in them; false when one could not be synced (LastError).
    bool Sync();
    // The first folder that could not be synced, and the system's reason.
    const std::string& FailedFolder() const { return failedFolder_; }
    const std::string& LastError() const { return error_; }

private:
    friend class AtomicOutputFile;
    void Add(std::string folder);
    std::vector<std::string> folders_;
    std::string failedFolder_, error_;
    FolderSyncBatch* outer_;
};

// Renames `from` to `to` only when `to` does not exist, in one step: a file that appears
// at `to` meanwhile is never replaced. false (errno EEXIST) when `to` exists.
bool RenameNoReplace(const std::string& from, const std::string& to);

// The system's reason why a file of `bytes` cannot be made in `folder`: its disk has
// no room for it, the user's quota would be passed, or this process may not write a
// file that long. Empty when it can, or when that cannot be told. The room is taken
// ahead and given back at once; nothing is left in the folder.
std::string NoRoomReason(const std::string& folder, int64_t bytes);

// Writes `bytes` as the whole file at `path`: an existing file is replaced only by the
// complete new one. False on any failure (the system's description in *error when
// given); the target is then as it was.
bool WriteWholeFile(const std::string& path, std::string_view bytes, std::string* error = nullptr);

// The permission bits a newly created file gets under the current umask (0666 & ~umask).
unsigned NewFileMode();

} // namespace dv
