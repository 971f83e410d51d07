// A bounded queue of blocks between one producing thread and one or more reading
// threads. The queue owns a ring of slots (any default-constructible T: a buffer and its
// fill, a job); the producer fills a free slot in place and publishes it. Readers take
// the published blocks in order, either every reader every block (Readers::EachAll: a
// block read by several workers) or each block by one reader, the first that asks
// (Readers::Share: blocks shared out among workers, who may give them back in any
// order). A slot is filled again only once its block is released, so at most `slots`
// blocks are between the producer and the slowest reader.
//
// The producer ends the blocks with Close, optionally with a failure that each reader
// meets after the blocks published before it. Either side may Stop the queue at any
// time: waits on both sides end at once and blocks not yet taken are dropped. A wait on
// the window's thread keeps the window answering (WaitAnswering).
#pragma once

#include <algorithm>
#include <cassert>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <mutex>
#include <vector>

#include "platform/KeepAnswering.h"

namespace dv {

// How the readers of a queue take its blocks.
enum class Readers {
    EachAll, // every reader takes every block
    Share,   // each block goes to one reader
};

template <typename T> class BlockQueue {
public:
    explicit BlockQueue(size_t slots, int readers = 1, Readers how = Readers::EachAll)
        : slots_(std::max<size_t>(slots, 1)), released_(static_cast<size_t>(std::max(readers, 1)), 0),
          share_(how == Readers::Share), held_(share_ ? slots_.size() : 0, false) {}
    // Every slot a copy of `each` (buffers made in advance, so that a run takes no memory).
    BlockQueue(size_t slots, int readers, const T& each, Readers how = Readers::EachAll)
        : slots_(std::max<size_t>(slots, 1), each), released_(static_cast<size_t>(std::max(readers, 1)), 0),
          share_(how == Readers::Share), held_(share_ ? slots_.size() : 0, false) {}
    BlockQueue(const BlockQueue&) = delete;
    BlockQueue& operator=(const BlockQueue&) = delete;

    size_t Slots() const { return slots_.size(); }

    // Producer: the slot to fill next, waiting while every slot is held by a reader;
    // nullptr once the queue is stopped. The slot keeps what it held before (a buffer
    // may be made once and reused).
    T* Fill() {
        std::unique_lock lock(mutex_);
        WaitAnswering(changed_, lock, [this] { return stopped_ || SlotFreeLocked(); });
        if (stopped_) return nullptr;
        return &slots_[static_cast<size_t>(published_ % slots_.size())];
    }
    // Producer: hands the slot of the last Fill to the readers; the block's number in
    // the run (0 for the first), for WaitReleased. The producer may still read (not
    // write) the block until its next Fill.
    uint64_t Publish() {
        uint64_t number = 0;
        {
            std::lock_guard lock(mutex_);
            assert(!closed_);
            if (share_) held_[static_cast<size_t>(published_ % slots_.size())] = true;
            number = published_++;
        }
        changed_.notify_all();
        return number;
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
        WaitAnswering(changed_, lock, [this] { return stopped_ || DrainedLocked(); });
        return !stopped_;
    }
    // Producer: waits until the block `number` (Publish's) is released by every reader
    // that takes it; false when the queue was stopped first.
    bool WaitReleased(uint64_t number) {
        std::unique_lock lock(mutex_);
        WaitAnswering(changed_, lock, [this, number] { return stopped_ || ReleasedLocked(number); });
        return !stopped_;
    }

    // Reader `reader` (0 ≤ reader < readers): its next block, waiting until it is
    // published; nullptr at the end (see Failure) or once the queue is stopped. A reader
    // holds one block at a time: it releases the block before it takes the next.
    const T* Take(int reader = 0) {
        const size_t r = static_cast<size_t>(reader);
        std::unique_lock lock(mutex_);
        uint64_t& next = share_ ? taken_ : released_[r];
        WaitAnswering(changed_, lock, [this, &next] { return stopped_ || closed_ || next < published_; });
        if (stopped_ || next == published_) return nullptr;
        if (share_) released_[r] = taken_++; // the block this reader holds
        return &slots_[static_cast<size_t>((share_ ? released_[r] : next) % slots_.size())];
    }
    // Reader: gives back the block of its last Take.
    void Release(int reader = 0) {
        {
            std::lock_guard lock(mutex_);
            const size_t r = static_cast<size_t>(reader);
            if (share_) {
                held_[static_cast<size_t>(released_[r] % slots_.size())] = false;
                ++releasedShared_;
            } else {
                ++released_[r];
            }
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
        published_ = taken_ = releasedShared_ = 0;
        std::fill(released_.begin(), released_.end(), 0);
        std::fill(held_.begin(), held_.end(), false);
        closed_ = stopped_ = false;
        failure_ = nullptr;
    }

private:
    uint64_t SlowestLocked() const { return *std::min_element(released_.begin(), released_.end()); }
    // The slot of the next block is free: its block before is released by all that take it.
    bool SlotFreeLocked() const {
        if (share_) return !held_[static_cast<size_t>(published_ % slots_.size())];
        return SlowestLocked() + slots_.size() > published_;
    }
    bool DrainedLocked() const { return (share_ ? releasedShared_ : SlowestLocked()) == published_; }
    bool ReleasedLocked(uint64_t number) const {
        if (number >= published_) return false;
        if (!share_) return SlowestLocked() > number;
        // A later block in its slot means this one was released before it was filled.
        return number + slots_.size() < published_ || !held_[static_cast<size_t>(number % slots_.size())];
    }

    std::vector<T> slots_;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    uint64_t published_ = 0; // blocks published since the last Reset
    // Readers::EachAll: the blocks each reader has released. Readers::Share: the block
    // each reader took last.
    std::vector<uint64_t> released_;
    const bool share_;
    std::vector<bool> held_;      // Readers::Share: the slot's block is published, not yet released
    uint64_t taken_ = 0;          // Readers::Share: blocks taken by any reader
    uint64_t releasedShared_ = 0; // Readers::Share: blocks released
    bool closed_ = false;
    bool stopped_ = false;
    std::exception_ptr failure_;
};

} // namespace dv
