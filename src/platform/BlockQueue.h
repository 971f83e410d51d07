// A bounded queue of blocks between one producing thread and one or more reading
// threads. The queue owns a ring of slots (any default-constructible T: a buffer and its
// fill); the producer fills a free slot in place and publishes it, and every reader takes
// every published block, in order. A slot is filled again only once every reader has
// released it, so at most `slots` blocks are between the producer and the slowest reader.
//
// The producer ends the blocks with Close, optionally with a failure that each reader
// meets after the blocks published before it. Either side may Stop the queue at any
// time: waits on both sides end at once and blocks not yet taken are dropped.
#pragma once

#include <algorithm>
#include <cassert>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <mutex>
#include <vector>

namespace dv {

template <typename T> class BlockQueue {
public:
    explicit BlockQueue(size_t slots, int readers = 1)
        : slots_(std::max<size_t>(slots, 1)), released_(static_cast<size_t>(std::max(readers, 1)), 0) {}
    // Every slot a copy of `each` (buffers made in advance, so that a run takes no memory).
    BlockQueue(size_t slots, int readers, const T& each)
        : slots_(std::max<size_t>(slots, 1), each), released_(static_cast<size_t>(std::max(readers, 1)), 0) {}
    BlockQueue(const BlockQueue&) = delete;
    BlockQueue& operator=(const BlockQueue&) = delete;

    size_t Slots() const { return slots_.size(); }

    // Producer: the slot to fill next, waiting while every slot is held by a reader;
    // nullptr once the queue is stopped. The slot keeps what it held before (a buffer
    // may be made once and reused).
    T* Fill() {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return stopped_ || SlowestLocked() + slots_.size() > published_; });
        if (stopped_) return nullptr;
        return &slots_[static_cast<size_t>(published_ % slots_.size())];
    }
    // Producer: hands the slot of the last Fill to the readers. The producer may still
    // read (not write) the block until its next Fill.
    void Publish() {
        {
            std::lock_guard lock(mutex_);
            assert(!closed_);
            ++published_;
        }
        changed_.notify_all();
    }
    // Producer: no more blocks. A reader takes the blocks published before and then
    // meets the end, with `failure` (null: a clean end).
    void Close(std::exception_ptr failure = nullptr) {
        {
            std::lock_guard lock(mutex_);
            closed_ = true;
            failure_ = std::move(failure);
        }
        changed_.notify_all();
    }
    // Producer: waits until every reader has released every published block; false
    // when the queue was stopped first.
    bool WaitDrained() {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return stopped_ || SlowestLocked() == published_; });
        return !stopped_;
    }

    // Reader `reader` (0 ≤ reader < readers): its next block, waiting until it is
    // published; nullptr at the end (see Failure) or once the queue is stopped.
    const T* Take(int reader = 0) {
        const size_t r = static_cast<size_t>(reader);
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this, r] { return stopped_ || closed_ || released_[r] < published_; });
        if (stopped_ || released_[r] == published_) return nullptr;
        return &slots_[static_cast<size_t>(released_[r] % slots_.size())];
    }
    // Reader: gives back the block of its last Take.
    void Release(int reader = 0) {
        {
            std::lock_guard lock(mutex_);
            ++released_[static_cast<size_t>(reader)];
        }
        changed_.notify_all();
    }

    // Either side: ends every wait at once; Fill and Take give nullptr from now on.
    void Stop() {
        {
            std::lock_guard lock(mutex_);
            stopped_ = true;
        }
        changed_.notify_all();
    }
    bool Stopped() const {
        std::lock_guard lock(mutex_);
        return stopped_;
    }
    // The failure the producer closed the queue with; null before, or at a clean end.
    std::exception_ptr Failure() const {
        std::lock_guard lock(mutex_);
        return failure_;
    }

    // Makes the queue empty and open again for a new run of blocks (the slots keep their
    // contents). Only while neither side is inside a call or holds a block.
    void Reset() {
        std::lock_guard lock(mutex_);
        published_ = 0;
        std::fill(released_.begin(), released_.end(), 0);
        closed_ = stopped_ = false;
        failure_ = nullptr;
    }

private:
    uint64_t SlowestLocked() const { return *std::min_element(released_.begin(), released_.end()); }

    std::vector<T> slots_;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    uint64_t published_ = 0;         // blocks published since the last Reset
    std::vector<uint64_t> released_; // blocks each reader has released
    bool closed_ = false;
    bool stopped_ = false;
    std::exception_ptr failure_;
};

} // namespace dv
