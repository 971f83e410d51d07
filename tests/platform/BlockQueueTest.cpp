// The block queue between a producing thread and its readers: every reader takes every
// block once and in order, the producer never runs more than the slots ahead of the
// slowest reader, a producer's failure reaches the readers after the blocks before it,
// and a stop from either side ends the waits on both.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <random>
#include <stdexcept>
#include <thread>
#include <vector>

#include "platform/BlockQueue.h"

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

// Many blocks through few slots at random speeds: each reader sees each block once, in
// order and unchanged while it holds it (the producer never writes a held slot); a stop
// at a random point ends every thread with a prefix of the blocks seen.
TEST(BlockQueue, NoBlockIsLostDuplicatedOrOverwrittenUnderRandomTiming) {
    struct Block {
        uint64_t Seq = 0;
        std::vector<uint64_t> Payload;
    };
    for (unsigned seed = 1; seed <= 12; ++seed) {
        SCOPED_TRACE(seed);
        std::mt19937 pick(seed);
        const size_t slots = 1 + pick() % 4;
        const int readers = 1 + static_cast<int>(pick() % 3);
        const uint64_t count = 3000;
        // Half the runs are stopped, by the producer or by a reader, after `stopAt` blocks.
        const bool stops = seed % 2 == 0;
        const int stopper = static_cast<int>(pick() % static_cast<unsigned>(readers + 1)) - 1; // -1: producer
        const uint64_t stopAt = pick() % count;
        BlockQueue<Block> queue(slots, readers);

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
        std::vector<uint64_t> seen(static_cast<size_t>(readers), 0);
        std::vector<std::thread> threads;
        for (int k = 0; k < readers; ++k) {
            threads.emplace_back([&, k] {
                std::mt19937 r(seed * 104729 + static_cast<unsigned>(k));
                uint64_t& next = seen[static_cast<size_t>(k)];
                for (;;) {
                    if (stops && stopper == k && next == stopAt) {
                        queue.Stop();
                        return;
                    }
                    const Block* b = queue.Take(k);
                    if (!b) return;
                    const uint64_t seq = b->Seq;
                    EXPECT_EQ(seq, next);
                    pause(r);
                    EXPECT_EQ(b->Seq, seq) << "overwritten while held";
                    for (uint64_t v : b->Payload) EXPECT_EQ(v, seq * 31 + 5);
                    if (seq != next) {
                        queue.Stop();
                        return;
                    }
                    ++next;
                    queue.Release(k);
                }
            });
        }
        producer.join();
        for (auto& t : threads) t.join();
        for (int k = 0; k < readers; ++k) {
            SCOPED_TRACE(k);
            const uint64_t n = seen[static_cast<size_t>(k)];
            if (stops)
                EXPECT_LE(n, count);
            else
                EXPECT_EQ(n, count);
            if (stops && stopper == k) {
                EXPECT_EQ(n, stopAt);
            }
        }
        EXPECT_EQ(queue.Stopped(), stops);
        EXPECT_EQ(queue.Failure(), nullptr);
    }
}

} // namespace
} // namespace dv::test
