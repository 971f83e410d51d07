// The session bus asked before the toolkit starts: a bus that takes the connection and
// never answers is told from one that answers and from none at all, and only the silent
// one leaves the accessibility bridge out.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <memory>
#include <string>
#include <thread>

#include "platform/SessionBus.h"
#include "support/ScopedEnv.h"
#include "support/UnixSocket.h"

namespace dv::test {
namespace {

constexpr int LimitMs = 300;

TEST(SessionBus, TellsASilentBusFromOneThatAnswersAndFromNone) {
    struct Case {
        const char* Name;
        const char* Answer; // nullptr: the bus takes no connection (it never answers)
        bool Escaped;       // the path written with %XX escapes
        BusAnswer Expected;
    } const cases[] = {
        {"silent", nullptr, false, BusAnswer::Silent},
        {"silent, escaped path", nullptr, true, BusAnswer::Silent},
        {"answers OK", "OK 0123456789abcdef0123456789abcdef\r\n", false, BusAnswer::Answers},
        {"answers REJECTED", "REJECTED EXTERNAL\r\n", false, BusAnswer::Answers},
        {"hangs up", "", false, BusAnswer::NotReached},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        FakeBus bus;
        ASSERT_TRUE(bus.Bound());
        if (c.Answer) bus.Serve(c.Answer);
        std::string path = bus.Path();
        if (c.Escaped) {
            std::string escaped;
            for (const char ch : path) escaped += ch == '/' ? std::string("%2f") : std::string(1, ch);
            path = escaped;
        }
        // Entries the probe cannot use or reach come first: the first reachable one counts.
        const std::string address =
            "tcp:host=localhost,port=1;unix:path=" + bus.Dir() + "/none;unix:path=" + path + ",guid=00ff";
        EXPECT_EQ(AskSessionBus(address, LimitMs), c.Expected);
    }
    FakeBus none;
    EXPECT_EQ(AskSessionBus("unix:path=" + none.Dir() + "/none", LimitMs), BusAnswer::NotReached);
    EXPECT_EQ(AskSessionBus("tcp:host=localhost,port=1", LimitMs), BusAnswer::NotReached);
    EXPECT_EQ(AskSessionBus("unix:path=" + none.Path() + "%2", LimitMs), BusAnswer::NotReached)
        << "broken escape";
    EXPECT_EQ(AskSessionBus("", LimitMs), BusAnswer::NotReached);
}

// The bridge is left out (NO_AT_BRIDGE=1) only for a silent bus, also one found in the
// user's session folder when no address is given, and never where it already is.
TEST(SessionBus, LeavesTheBridgeOutOnlyForASilentBus) {
    const ScopedEnv address("DBUS_SESSION_BUS_ADDRESS"), runtime("XDG_RUNTIME_DIR"), bridge("NO_AT_BRIDGE");
    struct Case {
        const char* Name;
        bool Silent, ByAddress;
        const char* BridgeBefore;
        bool LeftOut;
    } const cases[] = {
        {"silent bus by address", true, true, "", true},
        {"silent bus of the session folder", true, false, "", true},
        {"answering bus", false, true, "", false},
        {"bridge already left out", true, true, "1", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        FakeBus bus;
        ASSERT_TRUE(bus.Bound());
        if (!c.Silent) bus.Serve("OK 0123456789abcdef0123456789abcdef\r\n");
        address.Set(c.ByAddress ? "unix:path=" + bus.Path() : "");
        runtime.Set(bus.Dir());
        bridge.Set(c.BridgeBefore);
        EXPECT_EQ(LeaveOutBridgeOnSilentBus(LimitMs), c.LeftOut);
        const char* now = std::getenv("NO_AT_BRIDGE");
        EXPECT_EQ(std::string(now ? now : ""), c.LeftOut ? "1" : c.BridgeBefore);
    }
}

// A bus whose program never connects (or connects and never asks) ends with its test: its
// serving thread stops wherever it waits, so the test fails where a regression leaves it
// waiting, in place of hanging until the test runner's limit.
TEST(FakeBusEnd, StopsServingWhenNobodyConnectsOrAsks) {
    for (const bool connects : {false, true}) {
        SCOPED_TRACE(connects ? "connected, never asked" : "never connected");
        auto ended = std::make_shared<std::promise<bool>>();
        std::future<bool> done = ended->get_future();
        std::thread([ended, connects] {
            bool served = true;
            {
                FakeBus bus;
                bus.Serve("OK\r\n");
                const int c = connects ? ::socket(AF_UNIX, SOCK_STREAM, 0) : -1;
                if (c >= 0) {
                    sockaddr_un a{};
                    a.sun_family = AF_UNIX;
                    std::snprintf(a.sun_path, sizeof a.sun_path, "%s", bus.Path().c_str());
                    (void)::connect(c, reinterpret_cast<const sockaddr*>(&a), sizeof a);
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(LimitMs));
                served = bus.Served();
                if (c >= 0) ::close(c);
            }
            ended->set_value(served);
        }).detach();
        ASSERT_EQ(done.wait_for(std::chrono::seconds(10)), std::future_status::ready)
            << "the bus's end waits for its serving thread";
        EXPECT_FALSE(done.get()) << "nothing was asked, so nothing was answered";
    }
}

} // namespace
} // namespace dv::test
