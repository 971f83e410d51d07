/*
 * Reads a file in consecutive blocks, with a thread filling a ring of buffers ahead of the caller,
 * and gives it out as blocks or as lines. Start sets a file going, NextBlock and NextLine consume
 * it, and Finish ends it. Both threads take their ranges from one claim position under mutex_,
 * which keeps the blocks in file order. A caller that finds no block ready reads it into a buffer
 * of its own, blocks_[Slots], rather than wait.
 */
#include "document/ReadAhead.h"

#include "document/StoreText.h"
#include "platform/KeepAnswering.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>
#include <system_error>

namespace dv {

namespace {
// The first block is small, so that the caller starts soon; the next ones double up to
// BlockSize.
constexpr size_t FirstBlock = size_t(64) << 10;
constexpr size_t BlockSize = size_t(1) << 20;
} // namespace

ReadAhead::ReadAhead() {
    try {
        thread_ = std::thread([this] { ReadAll(); });
    } catch (const std::system_error&) {
        // No thread to be had: every block is read on the caller's thread.
    }
}

ReadAhead::~ReadAhead() {
    if (!thread_.joinable()) return;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Set under the lock, so the thread cannot test its condition, miss the change and then
        // sleep through the notification.
        stop_ = true;
    }
    changed_.notify_all();
    thread_.join();
}

void ReadAhead::Start(ReadFn read) {
    // The thread may still be reading the previous file with read_; that has to end before the
    // state is reset.
    Finish();
    {
        std::lock_guard<std::mutex> lock(mutex_);
        read_ = std::move(read);
        filled_ = head_ = 0;
        taken_ = flight_ = flightDropped_ = end_ = endFailed_ = false;
        endError_.clear();
        claimPos_ = 0;
        claimSize_ = FirstBlock;
        active_ = true;
    }
    changed_.notify_all();
    // ReadAll uses none of the fields from here on, so they need no lock.
    failed_ = false;
    error_.clear();
    block_ = {};
    cur_ = 0;
    blockPos_ = 0;
    line_.clear();
    lineLength_ = lineStart_ = 0;
    inLine_ = lineGiven_ = pendingCr_ = false;
}

void ReadAhead::Finish() {
    std::unique_lock<std::mutex> lock(mutex_);
    // Cleared before the wait: the thread then claims nothing more and discards the block it is
    // reading. ReadBlock calls read_ without the lock, so read_ may be dropped only after flight_
    // is false.
    active_ = false;
    WaitAnswering(changed_, lock, [this] { return !flight_; });
    read_ = nullptr;
}

int64_t ReadAhead::ReadBlock(int b, int64_t pos, size_t n, std::string& error) {
    PageMemory& memory = blocks_[b];
    try {
        // Allocated at full size on first use, so the growing claims fit without a new allocation.
        if (memory.Size() < BlockSize) memory = PageMemory(BlockSize);
    } catch (const std::bad_alloc&) {
        error = std::strerror(ENOMEM);
        return -1;
    }
    // The first argument tells the read function which side calls: 1 the caller's thread, 0 the
    // reading thread.
    return read_(b == Slots ? 1 : 0, pos, memory.Data(), n, error);
}

// Needs mutex_ held. Sizes run 64, 128, 256 and 512 KiB, then stay at 1 MiB.
void ReadAhead::Claim(int64_t& pos, size_t& n) {
    pos = claimPos_;
    n = claimSize_;
    claimPos_ += static_cast<int64_t>(n);
    claimSize_ = std::min(claimSize_ * 2, BlockSize);
}

void ReadAhead::EndAt(int64_t got, const std::string& error) {
    end_ = true;
    // A negative count is a failure; zero or a short count is the plain end of the file.
    endFailed_ = got < 0;
    if (endFailed_) endError_ = error;
}

void ReadAhead::ReadAll() {
    std::string error;
    for (;;) {
        int slot = 0;
        int64_t pos = 0;
        size_t n = 0;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            changed_.wait(
                lock, [this] { return stop_ || (active_ && !end_ && filled_ + (taken_ ? 1 : 0) < Slots); });
            if (stop_) return;
            // The block handed out sits just before head_ and counts as occupied. With three
            // slots, slot 0 handed out and two filled, this would give (1 + 2) % 3 = 0, the
            // caller's block; the wait condition prevents that.
            slot = (head_ + filled_) % Slots;
            Claim(pos, n);
            flight_ = true;
            flightDropped_ = false;
            flightSlot_ = slot;
            flightPos_ = pos;
            flightSize_ = n;
        }
        // The block is neither handed out nor filled: the caller does not look at it.
        const int64_t got = ReadBlock(slot, pos, n, error);
        {
            std::lock_guard<std::mutex> lock(mutex_);
            flight_ = false;
            // A dropped block is read by the caller itself, so storing it here would give the same
            // bytes twice.
            if (!flightDropped_ && active_) {
                if (got > 0) {
                    used_[slot] = static_cast<size_t>(got);
                    ++filled_;
                }
                if (got < static_cast<int64_t>(n)) EndAt(got, error);
            }
        }
        changed_.notify_all();
    }
}

bool ReadAhead::NextBlock(std::string_view& block) {
    blockPos_ += static_cast<int64_t>(block_.size());
    block_ = {};
    cur_ = 0;
    if (failed_) return false;
    int64_t pos = 0;
    size_t n = 0;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        taken_ = false; // the block handed out before goes back to the reading thread
        // Filled blocks go out before end_ is looked at, since the thread may have met the end
        // while they were waiting.
        if (filled_ > 0) {
            block = block_ = std::string_view(blocks_[head_].Data(), used_[head_]);
            head_ = (head_ + 1) % Slots;
            --filled_;
            taken_ = true;
        } else if (end_) {
            failed_ = endFailed_;
            error_ = endError_;
            return false;
        } else if (flight_ && !flightDropped_) {
            // The thread is reading the next block: it is read here instead, at once.
            flightDropped_ = true;
            // The claim position is already past this range, so it is taken from the flight; a new
            // claim would skip it.
            pos = flightPos_;
            n = flightSize_;
        } else {
            Claim(pos, n);
        }
    }
    changed_.notify_all();
    if (!block_.empty()) return true;
    std::string error;
    const int64_t got = ReadBlock(Slots, pos, n, error);
    std::lock_guard<std::mutex> lock(mutex_);
    if (got < static_cast<int64_t>(n)) {
        // The file ends here: what the thread read beyond is no part of it.
        EndAt(got, error);
        filled_ = 0;
        flightDropped_ = flight_;
    }
    // A short but non-empty read is still handed out below; the next call then finds end_.
    if (got <= 0) {
        failed_ = endFailed_;
        error_ = endError_;
        return false;
    }
    block = block_ = std::string_view(blocks_[Slots].Data(), static_cast<size_t>(got));
    return true;
}

void ReadAhead::AddToLine(const char* p, size_t n) {
    if (!inLine_) {
        inLine_ = true;
        // Tell has to be asked before cur_ moves on, so callers advance cur_ after this call.
        lineStart_ = Tell();
    }
    // The text kept stops at LineKept bytes while lineLength_ counts on, so a long line reports
    // more than it holds.
    line_.append(p, std::min(n, LineKept - line_.size()));
    lineLength_ += static_cast<int64_t>(n);
}

bool ReadAhead::NextLine(std::string_view& line, int64_t& start, int64_t& length, bool& crLf,
                         const std::function<void()>& leaving) {
    crLf = false;
    // Cleared one call late because the caller's view pointed into line_ until now.
    if (lineGiven_) {
        line_.clear();
        lineLength_ = 0;
        inLine_ = lineGiven_ = false;
    }
    auto giveLine = [&] {
        line = line_;
        start = lineStart_;
        length = lineLength_;
        lineGiven_ = true;
        return true;
    };
    for (;;) {
        if (cur_ == block_.size()) {
            // NextBlock gives the block back for refilling, so this is the last moment at which
            // views into it hold.
            if (leaving && !block_.empty()) leaving();
            std::string_view next;
            if (!NextBlock(next)) {
                // The last line without a line end, or ended by a CR as the file's last byte.
                pendingCr_ = false;
                // After a failure the partial line is withheld. A file that ends in a line end
                // leaves inLine_ false, so no empty line follows.
                return !failed_ && inLine_ && giveLine();
            }
        }
        if (pendingCr_) {
            // The carried line ended with a CR; an LF just after it belongs to its line end.
            pendingCr_ = false;
            if (block_[cur_] == '\n') ++cur_;
            return giveLine();
        }
        const char* from = block_.data() + cur_;
        const size_t left = block_.size() - cur_;
        size_t n = 0, eol = 0;
        store::FindLineEnd(from, left, n, eol);
        if (eol == 0) {
            AddToLine(from, left);
            cur_ = block_.size();
            continue;
        }
        // Example: one block ends in "ab" CR and the next begins with LF "cd". Giving "ab" at once
        // would turn the LF into an empty line, so the line waits for the next byte.
        if (store::LineEndMayGoOn(from, left, n, eol)) {
            AddToLine(from, n);
            pendingCr_ = true;
            cur_ = block_.size();
            continue;
        }
        // A line that lies whole in one block is given as a view into it, without a copy; crLf is
        // set on this path alone.
        if (!inLine_) {
            line = std::string_view(from, n);
            start = Tell();
            length = static_cast<int64_t>(n);
            crLf = eol == 2;
            cur_ += n + eol;
            return true;
        }
        AddToLine(from, n);
        cur_ += n + eol;
        return giveLine();
    }
}

} // namespace dv
