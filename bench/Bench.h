// The shared runner of dravelton-bench: subcommands register themselves here, and every
// measurement of ours beside a peer goes through RunPair, which alternates the sides,
// takes medians, compares the outputs and prints what each side did.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

namespace bench {

using Command = std::function<int(const std::vector<std::string>& args)>;

struct Registration {
    Registration(const char* name, const char* usage, Command run);
};

// Seconds of the steady clock since an arbitrary start.
double Now();
// The median of the times (the middle one after sorting, the mean of the two middle ones
// for an even count).
double Median(std::vector<double> times);
// `s` in single quotes for the shell.
std::string ShellQuote(const std::string& s);
// The path of this executable (to run its own subcommands).
std::string SelfPath();
// Peak resident memory of this process so far, in MiB.
double PeakRssMiB();

// Resident memory of this process in MiB: anonymous (its own heap and stacks) and
// file-backed (mapped files and the program's code), as /proc/self/status gives them,
// and all of it together.
struct Resident {
    double AnonMiB = 0;
    double FileMiB = 0;
    double TotalMiB = 0;
};
Resident ResidentNow();

// Samples ResidentNow() every few milliseconds from a thread while it lives and keeps
// the highest of each (they need not peak at the same moment). The total's peak is
// exact: the system's high-water mark, reset when the sampler starts (a peak shorter
// than the sampling interval still counts there).
class MemorySampler {
public:
    MemorySampler();
    ~MemorySampler();
    MemorySampler(const MemorySampler&) = delete;
    MemorySampler& operator=(const MemorySampler&) = delete;
    Resident Peak() const;

private:
    struct State;
    std::unique_ptr<State> state_;
};

// ---- arguments and data ----

// args[i] as a whole number of at least 1, or `fallback` when not given.
long long CountArg(const std::vector<std::string>& args, size_t i, long long fallback);
// A path in the benchmark's own temporary folder (removed with it when the run ends).
std::string TempPath(const std::string& name);
// Writes n records of the gen-csv member list to `path`; 0 on success.
int WriteGenCsv(long long n, const std::string& path);
// args[i] as the data file, or a gen-csv file of `records` records made in the
// temporary folder; "" after a message when it cannot be written.
std::string DataArg(const std::vector<std::string>& args, size_t i, long long records);
// Whether each peer tool runs here; names the missing one (and its package) when not.
bool HaveTools(std::initializer_list<const char*> tools);
bool HaveMawk();

// ---- running ----

// ---- the disk's state ----

// The options every subcommand shares, taken from the command line before its own
// arguments: --runs N (the timed runs of each side) and --dirty-limit MiB (the dirty and
// write-back pages the settling waits for).
struct Options {
    int Runs = 0;               // 0: the subcommand's argument, else 5
    double DirtyLimitMiB = 128; // the system's dirty + write-back pages to wait for
    double SettleTimeout = 180; // seconds; then the run starts anyway (its start says so)
};
Options& GlobalOptions();
// The number of runs: --runs when given, else args[i], else 5.
int RunsArg(const std::vector<std::string>& args, size_t i);

// The system's pages waiting to be written and being written (/proc/meminfo Dirty +
// Writeback), in MiB.
double DirtyMiB();
// Untimed: writes the system's dirty pages out (sync) and waits until the dirty and
// write-back pages are below the limit, so that no run pays for the writes of those
// before it or of the data's setup. The dirty pages then, in MiB.
double Settle();

// Untimed: has the system forget the pages of the file it holds in its cache (written
// out first), so that the next read of it comes from the disk, as after a restart. False
// when the file cannot be opened or the system refuses.
bool DropFromCache(const std::string& path);
// The share of the file's pages the system holds in its cache now, 0 to 1 (-1 when it
// cannot tell).
double CachedShare(const std::string& path);

// Runs a shell command; false, after a line on stderr, when it fails.
bool Shell(const std::string& command);
// Untimed: writes a file of `bytes` in the temporary folder and removes it, so that the
// pages it took are the system's free pages when the next run asks for memory.
void WriteAndRemove(int64_t bytes);
// The size of a file, 0 when it has none.
int64_t FileBytes(const std::string& path);

// ---- outputs ----

bool SameFiles(const std::string& a, const std::string& b);
// The same lines, CR LF and LF line ends taken as one.
bool SameLines(const std::string& a, const std::string& b);
// The same lines in any order (for peers that print groups in hash order).
bool SameLinesAnyOrder(const std::string& a, const std::string& b);
// The files of two folders hold the same contents (names aside, in any order).
bool SameFolderContents(const std::string& a, const std::string& b);
// The files of two folders taken in name order hold the same lines, pair by pair.
bool SameFolderLines(const std::string& a, const std::string& b);
int64_t CountLines(const std::string& path);
std::string ReadFile(const std::string& path);
bool WriteFile(const std::string& path, const std::string& bytes);

// How the outputs of the two sides are compared after their first runs.
struct Check {
    std::string How;            // "byte for byte", "line by line", …
    std::function<bool()> Same; // empty: not compared, and How says why
};
// Outputs not compared, and why (the peer cannot do the same job, random values, …).
Check NotCompared(std::string why);
Check BytesOf(std::string ours, std::string peer); // SameFiles
Check LinesOf(std::string ours, std::string peer); // SameLines
Check CheckBy(std::string how, std::function<bool()> same);

struct Peer {
    Peer(std::string name, std::string does, Check output, std::function<bool()> run = {})
        : Name(std::move(name)), Does(std::move(does)), Run(std::move(run)), Output(std::move(output)) {}
    std::string Name;          // "mawk", "grep", …
    std::string Does;          // what it runs: its command line
    std::function<bool()> Run; // one timed run; empty: Does through the shell
    Check Output;
    // The file it writes, when one: every run then says whether it was a new file.
    std::string Writes;
    // No tool does ours' job: this is the nearest pass over the same bytes (a copy, a
    // count of lines), a floor under ours, not compared; the results say so.
    bool Floor = false;
};

// The nearest pass over the same bytes as a peer where no tool does ours' job: `does`
// through the shell, or `run` when given; `what` says which pass it is.
Peer FloorPeer(std::string name, std::string does, std::string what, std::function<bool()> run = {});

// One measurement: ours against one or more peers on the same data, alternating.
struct Pair {
    Pair(std::string name, std::string does, std::function<bool()> run, std::vector<Peer> peers = {})
        : Name(std::move(name)), Does(std::move(does)), Run(std::move(run)), Peers(std::move(peers)) {}
    std::string Name;
    std::string Does;          // what ours does
    std::function<bool()> Run; // one timed run of ours; false when it failed
    std::vector<Peer> Peers;
    std::function<void(size_t side)> Clean; // untimed, before each run of a side (0 ours, k peer k)
    // How the outputs of the sides stand when a run begins where they differ (ours writes
    // over a file it keeps, the peer into a new one, …); printed with the results.
    std::string OutputState;
    std::function<void()> AfterOurs; // untimed, after each run of ours and its checks (an undo)
    // Whether ours' resident memory is sampled during its runs and printed, split into
    // anonymous and file-backed.
    bool SampleMemory = false;
    // The file ours wrote in its last run, when one: every run then says whether it was
    // a new file.
    std::function<std::string()> OursWrites;
    // Each side starts as a user's repeated run finds it: before the timed runs, untimed,
    // ours runs twice (its store keeps a spare file from the second commit on, which the
    // third and later processings write over) and every peer once (its output exists,
    // and `>` truncates it).
    bool AsRepeated = false;
    // Bytes of a file written and removed, untimed, before each side's first run, so
    // that no side's first run pays alone for pages the system hands out anew (this
    // host takes freed memory back): about what the larger side writes and holds.
    // 0: none.
    int64_t FirstRunBytes = 0;
    // For runs of milliseconds, which a moment's wait for a processor would swing: every
    // timed run of each side repeats the side's run (with Clean before each, untimed) as
    // many times as ours' first timed run needed to last this many seconds, and counts
    // the mean of one. Only for runs that leave the data as they found them. 0: one.
    double RepeatToSeconds = 0;
};

struct PairResult {
    bool Ok = false;
    double Ours = 0;
    std::vector<double> Peers;      // medians, in the order of Pair::Peers
    double OursFirst = 0;           // ours' first run
    std::vector<double> PeersFirst; // each peer's first run
    Resident Before;                // with SampleMemory: before ours' first run
    Resident Peak;                  // and the highest during its runs
};

// Runs ours and every peer `runs` times in turns, the order rotated every round (ours
// first in the first round), each run after Clean and Settle, both untimed; compares the
// outputs after the first round and prints every run's time with the dirty pages at its
// start, the minimum, median and maximum of each side, the medians' ratios ours / peer,
// and the first run apart from the later ones (a user runs a command once; the first run
// of a subcommand of one pair is the process's first). A difference of the outputs makes
// the subcommand exit with 3; a side that fails a run (a peer out of room, a missing
// tool) ends the pair unmeasured and makes it exit with 4, naming the side.
PairResult RunPair(const Pair& pair, int runs);
// Whether any pair's outputs differed in this run.
bool OutputsDiffered();
// Every side that failed a run in this run, each named with its pair and what it ran:
// the subcommand then fails, whatever it returns.
const std::vector<std::string>& FailedSides();

} // namespace bench
