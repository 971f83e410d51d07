// Runs another program from an argument vector (never through a shell), with a time
// limit and a memory limit past which it and every process it started are killed.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/Ui.h"

namespace dv {

struct ProcessResult {
    enum class Status {
        NotStarted, // the program could not be started (missing, not executable)
        Exited,     // ended by itself; ExitCode holds its code
        Killed,     // ended by a signal it did not send itself
        TimedOut,   // still running at the time limit: killed with its process group
        Cancelled,  // stopped by the user: killed with its process group
        OverMemory, // its process group held more memory than allowed: killed with it
    };
    Status State = Status::NotStarted;
    int ExitCode = -1;
    // Standard output and standard error together, at most the first 64 KiB.
    std::string Output;
    bool Ok() const { return State == Status::Exited && ExitCode == 0; }
};

// One run of a program, step by step: started, polled until it ends, finished. The
// program runs in a process group of its own; finishing (and the destructor) kills
// whatever is left of that group, so no helper process outlives the run. The group also
// ends with this process, whatever ends it: a watcher in the group (a shell reading a
// pipe that only this process holds open) kills it when the pipe ends.
class ChildProcess {
public:
    ChildProcess() = default;
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // Starts args[0] (a path, or a name looked up in PATH) with args[1..], standard
    // input from the null device; false when it could not be started. With a
    // memoryLimit (bytes, 0 for none) the resident memory of its process group is
    // looked at every tenth of a second while it is polled.
    bool Start(const std::vector<std::string>& args, int timeoutMs, int64_t memoryLimit = 0);
    // Collects the program's output, waiting at most maxWaitMs; true once the program
    // has ended or its time is up.
    bool Poll(int maxWaitMs);
    // The user stopped the run: the program and its helpers are killed at once.
    void Cancel();
    // Kills what is left of the group, reaps the program and gives the result.
    ProcessResult Finish();
    // The output collected so far.
    const std::string& Output() const { return result_.Output; }

private:
    int pid_ = -1;
    int pgid_ = -1;    // the run's process group
    int watcher_ = -1; // the group's watcher, or -1
    int life_ = -1;    // the writing end of the watcher's pipe
    int pipe_ = -1;
    long long deadlineMs_ = 0;
    int64_t memoryLimit_ = 0;
    long long nextMemoryCheckMs_ = 0;
    bool ended_ = false, timedOut_ = false, cancelled_ = false, overMemory_ = false;
    ProcessResult result_;
};

// Runs the program to its end and waits at most timeoutMs milliseconds (see ChildProcess).
ProcessResult RunProcess(const std::vector<std::string>& args, int timeoutMs, int64_t memoryLimit = 0);

// The same while the user waits through `ui` (Ui::WaitFor), which keeps the window alive
// and may stop the run (Status::Cancelled). `text` tells, from the output so far, what
// the program is doing now.
ProcessResult RunProcess(const std::vector<std::string>& args, int timeoutMs, int64_t memoryLimit, Ui& ui,
                         UiOwner owner, const std::function<std::string(const std::string& output)>& text);

// The memory the processes of group `pgid` hold: the sum of their resident sizes, or
// with `proportional` of their proportional shares (pages shared among them, as after a
// fork, counted once).
int64_t GroupResidentBytes(int pgid, bool proportional);

// The full path of an executable program found in PATH (or the name itself when it
// contains a separator and is executable); empty when there is none.
std::string FindProgram(const std::string& name);

} // namespace dv
