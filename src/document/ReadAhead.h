// A file read front to back on a thread of its own, a few blocks ahead of the caller:
// the next block is read while the caller works through this one. The caller takes the
// file as blocks or as lines (line ends as TextStream reads them: CR LF, a lone LF or a
// lone CR).
#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

#include "platform/PageMemory.h"

namespace dv {

// Reads one file after another on a thread of its own, a few blocks ahead of the caller:
// the thread and its blocks last from one file to the next.
class ReadAhead {
public:
    // Reads up to n bytes at pos into buf: the count, 0 at the end of the file, -1 on a
    // failure with its reason in `error`. `side` 0 runs on the reading thread, 1 on the
    // caller's when the block it needs is not read yet (the caller never waits for the
    // thread); the two may run at once, so each side reads through a handle of its own.
    using ReadFn = std::function<int64_t(int side, int64_t pos, char* buf, size_t n, std::string& error)>;

    ReadAhead();
    // Stops the reading thread and waits for it.
    ~ReadAhead();
    ReadAhead(const ReadAhead&) = delete;
    ReadAhead& operator=(const ReadAhead&) = delete;

    // Begins a file: the thread reads it from its start on, through `read`.
    void Start(ReadFn read);
    // Ends the file begun last: `read` is called no more once this returns (a read in
    // progress on the thread is waited for).
    void Finish();

    // The next block, valid until the next call; false at the end of the file or at a
    // failed read (Failed() tells which), once every block read before it was taken.
    bool NextBlock(std::string_view& block);

    // The next line without its line end, valid until the next call; `start` receives its
    // position in the file, `length` its full length. A line longer than LineKept bytes is
    // given cut to them. `crLf` tells that the line lies in the block taken last, followed
    // there by CR LF: the bytes from line.data() on are the line's as read, with its line
    // end. `leaving`, when given, is called before the call gives back the block taken
    // last, while its bytes are still valid. False at the end of the file or at a failed
    // read.
    bool NextLine(std::string_view& line, int64_t& start, int64_t& length, bool& crLf,
                  const std::function<void()>& leaving = {});
    static constexpr size_t LineKept = size_t(1) << 20;
    // Position after the last line or block taken.
    int64_t Tell() const { return blockPos_ + static_cast<int64_t>(cur_); }

    bool Failed() const { return failed_; }
    // The reason of a failed read.
    const std::string& LastError() const { return error_; }

private:
    void ReadAll();
    // Reads [pos, pos + n) into block b: the count, 0 at the end, -1 on a failure.
    int64_t ReadBlock(int b, int64_t pos, size_t n, std::string& error);
    // The next range to read, claimed under the lock.
    void Claim(int64_t& pos, size_t& n);
    // A read that ended the file (a short read or none) or failed: nothing after it is
    // read or handed out. Under the lock.
    void EndAt(int64_t got, const std::string& error);
    void AddToLine(const char* p, size_t n);

    static constexpr int Slots = 4;
    ReadFn read_;
    PageMemory blocks_[Slots + 1]; // the last for the blocks the caller reads itself
    // Under mutex_: blocks read ahead into the ring, in file order from head_ on.
    std::mutex mutex_;
    std::condition_variable changed_;
    size_t used_[Slots] = {}; // bytes read into each block of the ring
    int filled_ = 0;          // blocks read and not yet handed out
    int head_ = 0;            // the next block to hand out
    bool taken_ = false;      // the block before head_ is still the caller's
    int64_t claimPos_ = 0;    // where the next read starts
    size_t claimSize_ = 0;    // and its size
    // The reading thread's read in progress, into block flightSlot_; dropped when the
    // caller read that range itself.
    bool flight_ = false, flightDropped_ = false;
    int flightSlot_ = 0;
    int64_t flightPos_ = 0;
    size_t flightSize_ = 0;
    bool end_ = false; // the end of the file or a failure was met: nothing more is read
    bool endFailed_ = false;
    std::string endError_;
    bool active_ = false; // a file is begun and not finished
    bool stop_ = false;
    std::thread thread_;
    // The caller's state.
    bool failed_ = false;
    std::string error_;
    std::string_view block_;
    size_t cur_ = 0;
    int64_t blockPos_ = 0;
    // A line that runs across blocks: its kept bytes, full length and start.
    std::string line_;
    int64_t lineLength_ = 0;
    int64_t lineStart_ = 0;
    bool inLine_ = false;
    bool lineGiven_ = false; // line_ was handed out: cleared at the next call
    bool pendingCr_ = false; // the carried line ended with a CR at a block's end
};

} // namespace dv
