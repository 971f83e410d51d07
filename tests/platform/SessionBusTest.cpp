// The session bus asked before the toolkit starts: a bus that takes the connection and
// never answers is told from one that answers and from none at all, and only the silent
// one leaves the accessibility bridge out.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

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

} // namespace
} // namespace dv::test
