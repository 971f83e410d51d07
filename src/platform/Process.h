// Runs another program from an argument vector (never through a shell), with a time
// limit after which it and every process it started are killed.
#pragma once

#include <string>
#include <vector>

namespace dv {

struct ProcessResult {
    enum class Status {
        NotStarted, // the program could not be started (missing, not executable)
        Exited,     // ended by itself; ExitCode holds its code
        Killed,     // ended by a signal it did not send itself
        TimedOut,   // still running at the time limit: killed with its process group
    };
    Status State = Status::NotStarted;
    int ExitCode = -1;
    // Standard output and standard error together, at most the first 64 KiB.
    std::string Output;
    bool Ok() const { return State == Status::Exited && ExitCode == 0; }
};

// Runs args[0] (a path, or a name looked up in PATH) with args[1..], standard input
// from the null device, in a process group of its own. Waits at most timeoutMs
// milliseconds; then, and also after a normal end, whatever is left of its process
// group is killed, so no helper process outlives the call.
ProcessResult RunProcess(const std::vector<std::string>& args, int timeoutMs);

// The full path of an executable program found in PATH (or the name itself when it
// contains a separator and is executable); empty when there is none.
std::string FindProgram(const std::string& name);

} // namespace dv
