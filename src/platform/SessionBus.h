// Whether the desktop's session bus answers, asked before the toolkit starts: the
// toolkit's accessibility bridge waits on the bus at the toolkit's start with no limit, so
// a bus that takes the connection and never answers would keep the window from coming up.
#pragma once

#include <string>

namespace dv {

// How long the start waits for the session bus before it leaves the bridge out. A bus
// that runs answers within milliseconds.
inline constexpr int SessionBusAnswerLimitMs = 3000;

enum class BusAnswer {
    Answers,    // it answered the first step of a connection
    Silent,     // it took the connection (or kept it waiting) and said nothing in time
    NotReached, // no address the probe can use, nothing listening, or it hung up
};

// Connects to the first reachable address of the D-Bus address list `address` (the
// "unix" transport: by path, abstract name or the session folder's "bus") and asks the first step of a
// connection (its authentication), waiting at most `limitMs` in all.
BusAnswer AskSessionBus(const std::string& address, int limitMs);

// Before the toolkit starts: when the session bus (DBUS_SESSION_BUS_ADDRESS, else the
// one in the user's session folder) is Silent within `limitMs`, the accessibility bridge is left out
// (NO_AT_BRIDGE=1 in the process's environment) so that the window comes up; opens through the desktop still
// go to the bus and are told as failed when it does not answer. Nothing is asked when the bridge is already
// left out. True when this start left it out.
bool LeaveOutBridgeOnSilentBus(int limitMs = SessionBusAnswerLimitMs);

} // namespace dv
