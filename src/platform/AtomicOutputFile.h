// A file written under a temporary name beside its target and put in place only when
// every byte of it was written, so a failed write never leaves a half-written target.
//
//     AtomicOutputFile file;
//     if (!file.Create(target)) ...;                  // temporary file, private mode
//     file.Write(bytes) ... or write file.TempPath() with a stream of your own and close it
//     if (!file.Commit(replace)) ...;                 // in place; else the target is untouched
//
// The temporary name is short (".<3 letters><hex>.tmp"), so a target whose name is
// near the file system's limit can still be written. The placed file gets the target's
// mode when it replaces one, else the mode a newly created file gets under the umask.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/TempFiles.h"

namespace dv {

class AtomicOutputFile {
public:
    AtomicOutputFile() = default;
    // Removes the temporary file unless it was committed.
    ~AtomicOutputFile();
    AtomicOutputFile(const AtomicOutputFile&) = delete;
    AtomicOutputFile& operator=(const AtomicOutputFile&) = delete;

    // Creates an empty temporary file in the target's folder; false when it cannot.
    bool Create(const std::string& target);
    const std::string& TempPath() const { return temp_; }
    const std::string& Target() const { return target_; }

    // Appends bytes to the temporary file; a failure is remembered and makes Commit fail.
    bool Write(std::string_view bytes);
    // Appends n bytes of `in` from pos (see NativeFile::CopyRangeTo); a failure counts as
    // a failed write.
    bool CopyFrom(NativeFile& in, int64_t pos, int64_t n);
    // Whether Commit first flushes the file to the disk (the default). A new file that
    // replaces nothing may skip it: a crash then loses only the new file, never old data.
    void SetSyncOnCommit(bool sync) { sync_ = sync; }
    bool Failed() const { return failed_; }
    // Bytes written so far.
    int64_t Written() const { return written_; }

    // Flushes the temporary file to the disk and renames it to the target. replace: an
    // existing target is replaced atomically; otherwise an existing target (one made
    // meanwhile) is never replaced and the commit fails. On failure the temporary file
    // is removed and the target is as it was.
    bool Commit(bool replace);
    // Removes the temporary file.
    void Discard();

    // The system's description of the first failure.
    const std::string& LastError() const { return error_; }

private:
    bool Fail(const std::string& what);

    std::string target_, temp_, error_;
    NativeFile file_;
    int64_t written_ = 0;
    bool failed_ = false;
    bool sync_ = true;
};

// Renames `from` to `to` only when `to` does not exist, in one step: a file that appears
// at `to` meanwhile is never replaced. false (errno EEXIST) when `to` exists.
bool RenameNoReplace(const std::string& from, const std::string& to);

// The permission bits a newly created file gets under the current umask (0666 & ~umask).
unsigned NewFileMode();

} // namespace dv
