// For writers of many files: while a NewFileModeOnce lives, NewFileMode() on its thread
// gives the mode read when it was made, instead of reading the umask again for every file.
#pragma once

namespace dv {

class NewFileModeOnce {
public:
    NewFileModeOnce();
    ~NewFileModeOnce();
    NewFileModeOnce(const NewFileModeOnce&) = delete;
    NewFileModeOnce& operator=(const NewFileModeOnce&) = delete;

private:
    int outer_; // the mode held by an enclosing one, -1 when none
};

} // namespace dv
