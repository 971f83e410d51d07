// The block queue between a producing thread and its readers: every reader takes every
// block once and in order (or, shared, each block goes to one reader), the producer
// never runs more than the slots ahead of the slowest reader, a producer's failure
// reaches the readers after the blocks before it, a stop from either side ends the
// waits on both, and a wait on the window's thread serves the window meanwhile.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <random>
#include <stdexcept>
#include <thread>
#include <vector>

#include "platform/BlockQueue.h"
#include "platform/KeepAnswering.h"

namespace dv::test {
namespace {

using namespace std::chrono_literals;

// Waits up to 10 s for `done`; false when it never came.
template <typename F> bool WaitFor(F done) {
    for (auto until = std::chrono::steady_clock::now() + 10s; std::chrono::steady_clock::now() < until;) {
        if (done()) return true;
        std::this_thread::sleep_for(1ms);
    }
    return done();
}

// Stops the queue and joins its thread however the test leaves (a failed check included).
template <typename T> struct StopAndJoin {
    BlockQueue<T>& Queue;
    std::thread& Thread;
    ~StopAndJoin() {
        Queue.Stop();
        if (Thread.joinable()) Thread.join();
    }
};

TEST(BlockQueue, TheProducerWaitsForTheSlowestReaderOnceEverySlotIsHeld) {
    for (const int readers : {1, 2}) {
        SCOPED_TRACE(readers);
        BlockQueue<int> queue(3, readers);
        std::atomic<int> published{0};
        std::thread producer([&] {
            for (int i = 0; i < 5; ++i) {
                int* slot = queue.Fill();
                if (!slot) return;
                *slot = i;
                queue.Publish();
                ++published;
            }
            queue.Close();
        });
        StopAndJoin<int> end{queue, producer};
        ASSERT_TRUE(WaitFor([&] { return published == 3; }));
        std::this_thread::sleep_for(50ms);
        EXPECT_EQ(published, 3) << "ran past the slots";
        // Reader 0 frees a slot; with a second reader still holding it nothing moves.
        ASSERT_NE(queue.Take(0), nullptr);
        EXPECT_EQ(*queue.Take(0), 0);
        queue.Release(0);
        if (readers == 2) {
            std::this_thread::sleep_for(50ms);
            EXPECT_EQ(published, 3) << "filled a slot the slower reader still holds";
            queue.Release(1);
        }
        EXPECT_TRUE(WaitFor([&] { return published == 4; }));
    }
}

std::atomic<int> served{0};
void CountServe() {
    ++served;
}

// The window's thread waiting for a reader that holds every slot (a write going to a slow
// disk) keeps the window answering; a reader waiting on its own thread does not serve it.
TEST(BlockQueue, AWaitOnTheWindowsThreadServesTheWindow) {
    const AnsweringService before = SetAnsweringService(&CountServe);
    served = 0;
    BlockQueue<int> queue(1);
    *queue.Fill() = 1;
    queue.Publish();
    std::thread reader([&] {
        if (queue.Take()) {
            std::this_thread::sleep_for(400ms);
            queue.Release();
        }
        queue.Take(); // waits off the window's thread for the next block
    });
    StopAndJoin<int> end{queue, reader};
    const auto start = std::chrono::steady_clock::now();
    EXPECT_NE(queue.Fill(), nullptr);
    const auto waited = std::chrono::steady_clock::now() - start;
    const int during = served;
    // At least every 60 ms of the wait but its first and last.
    EXPECT_GE(during, static_cast<int>(waited / 60ms) - 1) << "over " << waited / 1ms << " ms";
    EXPECT_GE(during, 3);
    std::this_thread::sleep_for(100ms); // the reader waits for the next block meanwhile
    EXPECT_EQ(served, during) << "a wait off the window's thread served it";
    queue.Publish();
    SetAnsweringService(before);
}

TEST(BlockQueue, ReadersMeetTheEndOrTheFailureAfterTheBlocksBeforeIt) {
    for (const bool fails : {false, true}) {
        SCOPED_TRACE(fails);
        BlockQueue<int> queue(4, 2);
        for (int i = 0; i < 3; ++i) {
            *queue.Fill() = i;
            queue.Publish();
        }
        queue.Close(fails ? std::make_exception_ptr(std::runtime_error("read failed")) : nullptr);
        for (int r = 0; r < 2; ++r) {
            for (int i = 0; i < 3; ++i) {
                const int* block = queue.Take(r);
                ASSERT_NE(block, nullptr);
                EXPECT_EQ(*block, i);
                queue.Release(r);
            }
            EXPECT_EQ(queue.Take(r), nullptr);
        }
        EXPECT_EQ(queue.Failure() != nullptr, fails);
        if (fails && queue.Failure()) {
            EXPECT_THROW(std::rethrow_exception(queue.Failure()), std::runtime_error);
        }
        EXPECT_TRUE(queue.WaitDrained());
    }
}

TEST(BlockQueue, AStopFromEitherSideEndsTheWaitsOfBoth) {
    const struct {
        const char* Name;
        bool ReaderStops; // else the producer stops
        int Published;    // 2: the queue is full
    } cases[] = {
        {"reader stops a producer waiting for a slot", true, 2},
        {"reader stops a producer waiting for the blocks to be read", true, 1},
        {"producer stops a reader waiting for a block", false, 0},
        {"producer stops with blocks not taken", false, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        BlockQueue<int> queue(2);
        for (int i = 0; i < c.Published; ++i) {
            *queue.Fill() = i;
            queue.Publish();
        }
        std::atomic<bool> producerEnded{false}, readerEnded{false};
        std::thread producer([&] {
            if (!c.ReaderStops) {
                std::this_thread::sleep_for(20ms);
                queue.Stop();
            }
            if (c.Published == 2) {
                EXPECT_EQ(queue.Fill(), nullptr);
            }
            EXPECT_FALSE(queue.WaitDrained());
            producerEnded = true;
        });
        std::thread reader([&] {
            if (c.ReaderStops) {
                std::this_thread::sleep_for(20ms);
                queue.Stop();
            } else if (c.Published > 0) {
                WaitFor([&] { return queue.Stopped(); });
            }
            // Blocks published before the stop are dropped, not handed out.
            EXPECT_EQ(queue.Take(), nullptr);
            readerEnded = true;
        });
        EXPECT_TRUE(WaitFor([&] { return producerEnded && readerEnded; }));
        if (!producerEnded || !readerEnded) queue.Stop();
        producer.join();
        reader.join();
        EXPECT_TRUE(queue.Stopped());

        // Reset opens it for a new run: only the new run's blocks come out.
        queue.Reset();
        int* slot = queue.Fill();
        ASSERT_NE(slot, nullptr);
        *slot = 7;
        queue.Publish();
        queue.Close();
        const int* block = queue.Take();
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(*block, 7);
        queue.Release();
        EXPECT_EQ(queue.Take(), nullptr);
    }
}

// Blocks shared out among readers: each goes to one reader, whatever order they give
// them back in, and a slot waits for the release of its own block (not of any block):
// a slow reader's block is never written over while quicker readers free the others.
// WaitReleased waits for one block: in a shared queue its reader's release, else every
// reader's.
TEST(BlockQueue, SharedBlocksGoToOneReaderAndTheirSlotsWaitForTheirOwnRelease) {
    BlockQueue<int> queue(2, 2, Readers::Share);
    for (int i = 0; i < 2; ++i) {
        *queue.Fill() = i;
        EXPECT_EQ(queue.Publish(), static_cast<uint64_t>(i));
    }
    const int* first = queue.Take(0);
    const int* second = queue.Take(1);
    ASSERT_TRUE(first && second);
    EXPECT_EQ(*first, 0);
    EXPECT_EQ(*second, 1);
    queue.Release(1); // out of order: block 0 is still held
    EXPECT_TRUE(queue.WaitReleased(1));
    std::atomic<bool> filled{false}, zeroReleased{false};
    std::thread producer([&] {
        int* slot = queue.Fill(); // block 0's slot
        if (!slot) return;
        EXPECT_EQ(*slot, 0) << "filled while its block was held";
        filled = true;
        *slot = 2;
        queue.Publish();
        queue.Close();
    });
    std::thread waiter([&] {
        EXPECT_TRUE(queue.WaitReleased(0));
        zeroReleased = true;
    });
    StopAndJoin<int> end{queue, producer};
    std::this_thread::sleep_for(50ms);
    EXPECT_FALSE(filled);
    EXPECT_FALSE(zeroReleased);
    queue.Release(0);
    EXPECT_TRUE(WaitFor([&] { return filled && zeroReleased; }));
    waiter.join();
    const int* third = queue.Take(1);
    ASSERT_NE(third, nullptr);
    EXPECT_EQ(*third, 2);
    EXPECT_EQ(queue.Take(0), nullptr) << "a block taken twice";
    queue.Release(1);
    EXPECT_TRUE(queue.WaitDrained());

    // Every reader's release, when each takes every block.
    BlockQueue<int> each(2, 2);
    *each.Fill() = 0;
    const uint64_t number = each.Publish();
    each.Take(0);
    each.Release(0);
    std::atomic<bool> released{false};
    std::thread eachWaiter([&] {
        EXPECT_TRUE(each.WaitReleased(number));
        released = true;
    });
    std::this_thread::sleep_for(50ms);
    EXPECT_FALSE(released) << "released before the second reader";
    each.Take(1);
    each.Release(1);
    EXPECT_TRUE(WaitFor([&] { return released.load(); }));
    if (!released) each.Stop();
    eachWaiter.join();
}

// Many blocks through few slots at random speeds, every reader taking every block or the
// readers sharing them: a block reaches each reader (or one reader) once, in order and
// unchanged while it is held (the producer never writes a held slot); a stop at a random
// point ends every thread with no block seen twice.
TEST(BlockQueue, NoBlockIsLostDuplicatedOrOverwrittenUnderRandomTiming) {
    struct Block {
        uint64_t Seq = 0;
        std::vector<uint64_t> Payload;
    };
    for (const Readers how : {Readers::EachAll, Readers::Share}) {
        const bool share = how == Readers::Share;
        for (unsigned seed = 1; seed <= 12; ++seed) {
            SCOPED_TRACE(testing::Message() << (share ? "shared, seed " : "each reader all, seed ") << seed);
            std::mt19937 pick(seed);
            const size_t slots = 1 + pick() % 4;
            const int readers = 1 + static_cast<int>(pick() % 3);
            const uint64_t count = 3000;
            // Half the runs are stopped at block `stopAt`: by the producer, or by a reader
            // (when shared, the reader that takes it).
            const bool stops = seed % 2 == 0;
            const int stopper =
                static_cast<int>(pick() % static_cast<unsigned>(readers + 1)) - 1; // -1: producer
            const uint64_t stopAt = pick() % count;
            BlockQueue<Block> queue(slots, readers, how);

            auto pause = [](std::mt19937& r) {
                const unsigned p = r() % 16;
                if (p == 0)
                    std::this_thread::sleep_for(std::chrono::microseconds(r() % 200));
                else if (p < 4)
                    std::this_thread::yield();
            };
            std::thread producer([&] {
                std::mt19937 r(seed * 7919);
                for (uint64_t i = 0; i < count; ++i) {
                    if (stops && stopper < 0 && i == stopAt) {
                        queue.Stop();
                        return;
                    }
                    Block* b = queue.Fill();
                    if (!b) return;
                    b->Seq = i;
                    b->Payload.assign(1 + r() % 8, i * 31 + 5);
                    pause(r);
                    queue.Publish();
                }
                queue.Close();
            });
            std::vector<std::vector<uint64_t>> seen(static_cast<size_t>(readers));
            std::vector<std::thread> threads;
            for (int k = 0; k < readers; ++k) {
                threads.emplace_back([&, k] {
                    std::mt19937 r(seed * 104729 + static_cast<unsigned>(k));
                    std::vector<uint64_t>& got = seen[static_cast<size_t>(k)];
                    for (;;) {
                        if (stops && !share && stopper == k && got.size() == stopAt) {
                            queue.Stop();
                            return;
                        }
                        const Block* b = queue.Take(k);
                        if (!b) return;
                        const uint64_t seq = b->Seq;
                        if (stops && share && stopper >= 0 && seq == stopAt) {
                            queue.Stop();
                            return;
                        }
                        // In order: every block when each reader takes all, else increasing.
                        const bool inOrder = share ? got.empty() || seq > got.back() : seq == got.size();
                        EXPECT_TRUE(inOrder) << seq;
                        pause(r);
                        EXPECT_EQ(b->Seq, seq) << "overwritten while held";
                        for (uint64_t v : b->Payload) EXPECT_EQ(v, seq * 31 + 5);
                        if (!inOrder) {
                            queue.Stop();
                            return;
                        }
                        got.push_back(seq);
                        queue.Release(k);
                    }
                });
            }
            producer.join();
            for (auto& t : threads) t.join();
            if (share) {
                std::vector<uint64_t> all;
                for (const auto& got : seen) all.insert(all.end(), got.begin(), got.end());
                std::sort(all.begin(), all.end());
                EXPECT_EQ(std::adjacent_find(all.begin(), all.end()), all.end()) << "a block taken twice";
                if (!stops) {
                    EXPECT_EQ(all.size(), count);
                }
            } else {
                for (int k = 0; k < readers; ++k) {
                    SCOPED_TRACE(k);
                    const uint64_t n = seen[static_cast<size_t>(k)].size();
                    if (stops)
                        EXPECT_LE(n, count);
                    else
                        EXPECT_EQ(n, count);
                    if (stops && stopper == k) {
                        EXPECT_EQ(n, stopAt);
                    }
                }
            }
            EXPECT_EQ(queue.Stopped(), stops);
            EXPECT_EQ(queue.Failure(), nullptr);
        }
    }
}

} // namespace
} // namespace dv::test
