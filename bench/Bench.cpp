/*
 * Times a job of our own against outside commands on the same data and prints how they compare.
 * RunPair drives a measurement: it takes the sides in rotating order, cleaning up and letting the
 * disk settle before a timed run, then compares outputs and reports medians, spreads and resource
 * use. The helpers around it read Linux's /proc and rusage figures, compare files and folders, and
 * build the checks and peers a pair is made of. Differing outputs and failed sides are gathered in
 * two process-wide variables that outlive a single pair.
 */
#include "Bench.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <ctime>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <thread>

namespace bench {

namespace {
// Both gather over all pairs of the process: a later pair that goes well does not clear what an
// earlier one set.
bool outputsDiffered = false;
std::vector<std::string> failedSides;
} // namespace

bool OutputsDiffered() {
    return outputsDiffered;
}

const std::vector<std::string>& FailedSides() {
    return failedSides;
}

double Now() {
    using namespace std::chrono;
    // The steady clock does not jump when the system time is set, so differences of two calls are
    // true durations; a single value means nothing by itself.
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// Takes its argument by value because it sorts it, so the caller's times keep the order of the
// runs. 3, 1, 2 gives 2; 4, 1, 3, 2 gives (2 + 3) / 2 = 2.5; no times give 0.
double Median(std::vector<double> times) {
    if (times.empty()) return 0;
    std::sort(times.begin(), times.end());
    const size_t m = times.size() / 2;
    return times.size() % 2 ? times[m] : (times[m - 1] + times[m]) / 2;
}

Options& GlobalOptions() {
    // Built on the first call, so code running during static initialisation can use it whatever
    // the order of the source files.
    static Options options;
    return options;
}

int RunsArg(const std::vector<std::string>& args, size_t i) {
    if (GlobalOptions().Runs > 0) return GlobalOptions().Runs;
    // CountArg raises anything below 1 to 1, which RunPair relies on: it reads the first time of
    // each side.
    return static_cast<int>(CountArg(args, i, 5));
}

// Adds the two kB figures and converts them to MiB. When /proc/meminfo cannot be opened the answer
// is 0, and Settle then does not wait.
double DirtyMiB() {
    std::FILE* f = std::fopen("/proc/meminfo", "r");
    if (f == nullptr) return 0;
    char line[256];
    long total = 0;
    while (std::fgets(line, sizeof line, f) != nullptr) {
        long kb = 0;
        // The colon in the pattern matters: it keeps the WritebackTmp line from being counted as
        // Writeback.
        if (std::sscanf(line, "Dirty: %ld", &kb) == 1 || std::sscanf(line, "Writeback: %ld", &kb) == 1)
            total += kb;
    }
    std::fclose(f);
    return static_cast<double>(total) / 1024.0;
}

// The returned figure can still be above the limit when the timeout ended the wait; RunPair prints
// it beside the run's time so that such a run can be recognised.
double Settle() {
    const Options& o = GlobalOptions();
    ::sync();
    const double start = Now();
    double dirty = DirtyMiB();
    // Other programs may go on writing: the wait ends at the limit or after the timeout.
    while (dirty > o.DirtyLimitMiB && Now() - start < o.SettleTimeout) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        // After five seconds the first sync no longer covers what others have written meanwhile,
        // so each further turn syncs again before reading the figure.
        if (Now() - start > 5) ::sync(); // writes of others since
        dirty = DirtyMiB();
    }
    return dirty;
}

bool DropFromCache(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    // The order counts: the advice does not drop dirty pages, so the file is written out first.
    // Offset 0 with length 0 means the whole file.
    const bool ok = ::fdatasync(fd) == 0 && ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED) == 0;
    ::close(fd);
    return ok;
}

double CachedShare(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return -1;
    struct stat st {};
    double share = -1;
    // An empty file cannot be mapped and has no pages to take a share of, so it keeps the answer
    // -1.
    if (::fstat(fd, &st) == 0 && st.st_size > 0) {
        const size_t size = static_cast<size_t>(st.st_size);
        void* map = ::mmap(nullptr, size, PROT_READ, MAP_SHARED, fd, 0);
        if (map != MAP_FAILED) {
            const size_t page = static_cast<size_t>(::sysconf(_SC_PAGESIZE));
            // One byte for each page, rounded up: with pages of 4096 bytes, a file of 4097 bytes
            // needs 2. mincore sets the lowest bit of a byte when its page is resident; the other
            // bits are not to be relied on.
            std::vector<unsigned char> held((size + page - 1) / page);
            if (::mincore(map, size, held.data()) == 0)
                share = static_cast<double>(
                            std::count_if(held.begin(), held.end(), [](unsigned char c) { return c & 1; })) /
                        static_cast<double>(held.size());
            ::munmap(map, size);
        }
    }
    ::close(fd);
    return share;
}

std::string ShellQuote(const std::string& s) {
    std::string q = "'";
    // A quote cannot be escaped inside single quotes, so each one closes the string, adds an
    // escaped quote and opens it again: it's becomes 'it'\''s'.
    for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

std::string SelfPath() {
    char self[4096];
    // readlink does not end the text with a zero, so one byte is held back for the terminator
    // written below. A failure gives an empty path.
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0) return {};
    self[n] = 0;
    return self;
}

double PeakRssMiB() {
    rusage ru{};
    getrusage(RUSAGE_SELF, &ru);
    // Linux gives ru_maxrss in KiB. It covers the whole life of the process, so it cannot tell one
    // run from another as MemorySampler does.
    return static_cast<double>(ru.ru_maxrss) / 1024.0;
}

// Each figure is read from its own line of the status file; one whose line is absent stays 0, as
// do all three when the file cannot be opened.
Resident ResidentNow() {
    Resident r;
    std::FILE* f = std::fopen("/proc/self/status", "r");
    if (f == nullptr) return r;
    char line[256];
    while (std::fgets(line, sizeof line, f) != nullptr) {
        long kb = 0;
        if (std::sscanf(line, "RssAnon: %ld", &kb) == 1) r.AnonMiB = static_cast<double>(kb) / 1024.0;
        if (std::sscanf(line, "RssFile: %ld", &kb) == 1) r.FileMiB = static_cast<double>(kb) / 1024.0;
        if (std::sscanf(line, "VmRSS: %ld", &kb) == 1) r.TotalMiB = static_cast<double>(kb) / 1024.0;
    }
    std::fclose(f);
    return r;
}

namespace {

// The system's high-water mark of this process's resident memory, in MiB (0 when it
// does not say), and its reset to the memory resident now.
double ResidentPeakMiB() {
    std::FILE* f = std::fopen("/proc/self/status", "r");
    if (f == nullptr) return 0;
    char line[256];
    long kb = 0;
    while (std::fgets(line, sizeof line, f) != nullptr)
        if (std::sscanf(line, "VmHWM: %ld", &kb) == 1) break;
    std::fclose(f);
    return static_cast<double>(kb) / 1024.0;
}

void ResetResidentPeak() {
    if (std::FILE* f = std::fopen("/proc/self/clear_refs", "w")) {
        // The text sits in the stream's buffer until fclose hands it to the kernel, so the reset
        // has been asked for by the time this returns.
        std::fputs("5", f);
        std::fclose(f);
    }
}

} // namespace

// What the sampling thread and its owner share. It lives on the heap behind state_, so the address
// the thread holds stays the same for the sampler's whole life.
struct MemorySampler::State {
    std::atomic<bool> Stop{false};
    std::atomic<double> Anon{0}, File{0}, Total{0};
    std::thread Thread;
    // Raises each maximum on its own. Only the total also takes the system's high-water mark, so a
    // short spike between two samples shows in Total but may be missing from Anon and File.
    void Sample() {
        const Resident r = ResidentNow();
        Anon.store(std::max(Anon.load(), r.AnonMiB));
        File.store(std::max(File.load(), r.FileMiB));
        Total.store(std::max({Total.load(), r.TotalMiB, ResidentPeakMiB()}));
    }
};

MemorySampler::MemorySampler() : state_(std::make_unique<State>()) {
    // The reset comes before the first sample; otherwise the high-water mark of earlier work would
    // enter Total and stay there. The sample taken here gives Peak figures even if the thread has
    // not yet run.
    ResetResidentPeak();
    state_->Sample();
    state_->Thread = std::thread([s = state_.get()] {
        while (!s->Stop.load()) {
            s->Sample();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    });
}

MemorySampler::~MemorySampler() {
    state_->Stop.store(true);
    // The join must come before state_ is released, since the thread works through a raw pointer
    // to it; destroying a thread that is still joinable would also end the program. It waits about
    // one sampling interval at most.
    state_->Thread.join();
}

Resident MemorySampler::Peak() const {
    // One more sample on the caller's thread, so that memory held at the moment of asking counts
    // even if the thread last looked some milliseconds ago.
    state_->Sample();
    return {state_->Anon.load(), state_->File.load(), state_->Total.load()};
}

long long CountArg(const std::vector<std::string>& args, size_t i, long long fallback) {
    // Zero and negative numbers become 1; text that does not start with a number makes stoll
    // throw.
    return i < args.size() ? std::max(1LL, std::stoll(args[i])) : fallback;
}

std::string TempPath(const std::string& name) {
    return (std::filesystem::temp_directory_path() / name).string();
}

std::string DataArg(const std::vector<std::string>& args, size_t i, long long records) {
    // A path given by the user is passed on unchecked; only the generated file is known to have
    // been written.
    if (i < args.size()) return args[i];
    const std::string path = TempPath("gen-" + std::to_string(records) + ".csv");
    // The name holds the record count, so files of different sizes stand side by side, while a
    // second call with the same count writes the same path again.
    if (WriteGenCsv(records, path) != 0) {
        std::fprintf(stderr, "cannot write %s\n", path.c_str());
        return {};
    }
    return path;
}

bool HaveTools(std::initializer_list<const char*> tools) {
    for (const std::string tool : tools) {
        // mawk is asked in its own way for its version; the other tools are taken to know
        // --version. Only the exit status is used, as the output is thrown away.
        const std::string check = tool == "mawk" ? "mawk -W version" : tool + " --version";
        if (std::system((check + " > /dev/null 2>&1").c_str()) != 0) {
            std::fprintf(stderr, "%s is needed for a peer (apt-get install %s)\n", tool.c_str(),
                         tool.c_str());
            return false;
        }
    }
    return true;
}

bool HaveMawk() {
    return HaveTools({"mawk"});
}

bool Shell(const std::string& command) {
    // The status is that of the shell, so for a pipeline it is normally the last command's: a
    // failure earlier in the pipe does not show here.
    if (std::system(command.c_str()) == 0) return true;
    std::fprintf(stderr, "failed: %s\n", command.c_str());
    return false;
}

void WriteAndRemove(int64_t bytes) {
    if (bytes <= 0) return;
    const std::string path = TempPath("first-run-pages.tmp");
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd < 0) return;
    const std::vector<char> block(size_t(1) << 20, 'x');
    // Writes blocks of 1 MiB and counts what write really took, so short writes are carried on:
    // 2.5 MiB goes out as 1, 1 and 0.5 when each write is complete. A failing write, as on a full
    // disk, ends the loop early and the file is removed all the same.
    for (int64_t left = bytes; left > 0;) {
        const ssize_t w =
            ::write(fd, block.data(), static_cast<size_t>(std::min<int64_t>(left, block.size())));
        if (w <= 0) break;
        left -= w;
    }
    ::close(fd);
    ::unlink(path.c_str()); // its pages are dropped unwritten
}

int64_t FileBytes(const std::string& path) {
    std::error_code error;
    // The overload with an error code does not throw, so a missing file simply counts as 0 bytes.
    const auto size = std::filesystem::file_size(path, error);
    return error ? 0 : static_cast<int64_t>(size);
}

bool SameFiles(const std::string& a, const std::string& b) {
    std::ifstream x(a, std::ios::binary), y(b, std::ios::binary);
    if (!x || !y) return false;
    // Both ends are given, so a file that is only the beginning of the other is unequal. Two empty
    // files are equal, but a file that cannot be opened never matches.
    return std::equal(std::istreambuf_iterator<char>(x), std::istreambuf_iterator<char>(),
                      std::istreambuf_iterator<char>(y), std::istreambuf_iterator<char>());
}

namespace {

// Removes the line end, LF or CR LF, and at most one CR. A last line without a line end reads the
// same as one with it, so the comparisons built on this do not see that difference.
bool NextLine(std::ifstream& in, std::string& line) {
    if (!std::getline(in, line)) return false;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return true;
}

// The lines of a file as a multiset, without holding them: their count and two sums of
// a 64-bit mix of each line's FNV-1a digest (a sum does not depend on the order).
struct LineMultiset {
    // The sums wrap at 64 bits, which keeps them independent of order. Adding, unlike XOR, also
    // keeps repeats: a, a, b and a, b, b both count 3 lines but add up to 2A + B and A + 2B. Equal
    // multisets always compare equal; different ones could agree only by a collision in both sums.
    uint64_t Count = 0, SumA = 0, SumB = 0;
    bool operator==(const LineMultiset&) const = default;
};

// Each step can be undone (a shift folded in by XOR, a multiplication by an odd number), so
// different digests stay different while their bits are spread before they are added up.
uint64_t Mix(uint64_t x) {
    x ^= x >> 31;
    x *= 0x7fb5d329728ea185ull;
    x ^= x >> 27;
    x *= 0x81dadef4bc2dd44dull;
    return x ^ (x >> 33);
}

// Not to be confused with the public LinesOf of two paths, which builds a Check. A file that
// cannot be opened gives the empty multiset, so the caller tests for that first.
LineMultiset LinesOf(const std::string& path) {
    LineMultiset set;
    std::ifstream in(path, std::ios::binary);
    for (std::string l; NextLine(in, l);) {
        uint64_t h = 14695981039346656037ull;
        for (char c : l) h = (h ^ static_cast<unsigned char>(c)) * 1099511628211ull;
        ++set.Count;
        set.SumA += Mix(h);
        // The second sum mixes a changed digest, so that two files whose first sums happen to
        // agree still have to agree in an unrelated one.
        set.SumB += Mix(h ^ 0x9e3779b97f4a7c15ull);
    }
    return set;
}

// Size and FNV-1a digest of each file of a folder, sorted.
std::vector<std::pair<uintmax_t, uint64_t>> Contents(const std::string& dir) {
    // Names are left out on purpose: sorting by size and digest lines up equal files whatever they
    // are called. Subfolders are not entered, and a folder that does not exist makes the iterator
    // throw.
    std::vector<std::pair<uintmax_t, uint64_t>> out;
    std::vector<char> buf(size_t(1) << 20);
    for (const auto& e : std::filesystem::directory_iterator(dir)) {
        if (!e.is_regular_file()) continue;
        std::ifstream in(e.path(), std::ios::binary);
        uint64_t h = 14695981039346656037ull;
        // The last block is usually short, and read then reports failure although bytes arrived;
        // gcount keeps that block in the digest. The read after it delivers nothing and ends the
        // loop.
        while (in.read(buf.data(), static_cast<std::streamsize>(buf.size())) || in.gcount() > 0) {
            for (std::streamsize i = 0; i < in.gcount(); ++i)
                h = (h ^ static_cast<unsigned char>(buf[static_cast<size_t>(i)])) * 1099511628211ull;
        }
        out.emplace_back(e.file_size(), h);
    }
    std::sort(out.begin(), out.end());
    return out;
}

} // namespace

bool SameLines(const std::string& a, const std::string& b) {
    std::ifstream x(a, std::ios::binary), y(b, std::ios::binary);
    if (!x || !y) return false;
    std::string l, m;
    while (NextLine(x, l))
        if (!NextLine(y, m) || l != m) return false;
    // Reached when the first file is used up: a line left in the second one means that it is
    // longer, so the files differ.
    return !NextLine(y, m);
}

bool SameLinesAnyOrder(const std::string& a, const std::string& b) {
    return std::ifstream(a).good() && std::ifstream(b).good() && LinesOf(a) == LinesOf(b);
}

bool SameFolderContents(const std::string& a, const std::string& b) {
    const auto x = Contents(a);
    // Two empty folders do not count as the same, so sides that wrote nothing are not reported as
    // agreeing.
    return !x.empty() && x == Contents(b);
}

bool SameFolderLines(const std::string& a, const std::string& b) {
    auto files = [](const std::string& dir) {
        std::vector<std::string> out;
        for (const auto& e : std::filesystem::directory_iterator(dir))
            if (e.is_regular_file()) out.push_back(e.path().string());
        // directory_iterator gives no fixed order. Within one folder the paths share their
        // beginning, so sorting them sorts by name; the names only decide the pairs and are not
        // compared.
        std::sort(out.begin(), out.end());
        return out;
    };
    const auto x = files(a), y = files(b);
    if (x.empty() || x.size() != y.size()) return false;
    for (size_t i = 0; i < x.size(); ++i)
        if (!SameLines(x[i], y[i])) return false;
    return true;
}

int64_t CountLines(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // Counts line feeds, so a last line without one is left out: two lines with a single LF
    // between them give 1. A file that cannot be opened gives 0.
    return std::count(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>(), '\n');
}

std::string ReadFile(const std::string& path) {
    // A file that cannot be opened reads as an empty string, just like an empty file.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out << bytes;
    // The flush comes before the state is read, so an error in writing the buffered bytes is
    // reported too and not only a failed opening.
    return static_cast<bool>(out.flush());
}

Check NotCompared(std::string why) {
    // A pair left uncompared says why; a blank reason is a benchmark's mistake.
    if (why.find_first_not_of(" \t") == std::string::npos)
        throw std::invalid_argument(
            "bench::NotCompared: the reason why the outputs are not compared is empty");
    // The empty function is the mark RunPair goes by: without Same it makes no comparison and
    // prints How as the reason.
    return {std::move(why), {}};
}

Check BytesOf(std::string ours, std::string peer) {
    // The closure owns the two paths and opens the files only when called, so a check can be set
    // up before either output exists.
    return {"byte for byte",
            [ours = std::move(ours), peer = std::move(peer)] { return SameFiles(ours, peer); }};
}

Check LinesOf(std::string ours, std::string peer) {
    return {"line by line, CR LF as LF",
            [ours = std::move(ours), peer = std::move(peer)] { return SameLines(ours, peer); }};
}

Check CheckBy(std::string how, std::function<bool()> same) {
    return {std::move(how), std::move(same)};
}

Peer FloorPeer(std::string name, std::string does, std::string what, std::function<bool()> run) {
    // The text passes through NotCompared, so a blank one throws here as well. With no run given,
    // RunPair hands Does to the shell.
    Peer p(std::move(name), std::move(does), NotCompared(std::move(what)), std::move(run));
    p.Floor = true;
    return p;
}

namespace {

// "min 1.234, median 1.300, max 1.500" of the times.
std::string Spread(const std::vector<double>& t) {
    // Needs at least one time, since the smallest and largest elements are read directly.
    char text[96];
    std::snprintf(text, sizeof text, "min %.3f, median %.3f, max %.3f", *std::min_element(t.begin(), t.end()),
                  Median(t), *std::max_element(t.begin(), t.end()));
    return text;
}

// How a run left the file a side writes.
enum class Wrote { Unknown, New, Over };

// Every run's seconds, each with the dirty pages at its start in brackets and, where
// known, whether its output was a new file.
std::string EachRun(const std::vector<double>& t, const std::vector<double>& dirty,
                    const std::vector<Wrote>& wrote) {
    // The three vectors run in parallel, with one entry a round. A run of 1.234 s that started
    // with 57 MiB dirty and made its file anew prints as 1.234 [57, new].
    std::string text;
    char one[64];
    for (size_t i = 0; i < t.size(); ++i) {
        const char* how = wrote[i] == Wrote::New ? ", new" : wrote[i] == Wrote::Over ? ", over" : "";
        std::snprintf(one, sizeof one, " %.3f [%.0f%s]", t[i], dirty[i], how);
        text += one;
    }
    return text;
}

// What a run cost the process and the commands it ran (those waited for): processor
// time, waits for a processor it was taken off (involuntary switches), bytes read from
// the disk and page faults that read it. Told beside the times, so that a run that
// swings is seen to swing by the waits, not by more work.
struct Work {
    double Cpu = 0;
    double Waits = 0;
    double DiskMB = 0;
    double MajorFaults = 0;
};

Work WorkNow() {
    Work w;
    // Commands run through the shell are counted under the children, and only once they have been
    // waited for, which std::system has done when it returns. A query that fails adds nothing.
    for (const int who : {RUSAGE_SELF, RUSAGE_CHILDREN}) {
        rusage u{};
        if (::getrusage(who, &u) != 0) continue;
        w.Cpu += static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
                 static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
        w.Waits += static_cast<double>(u.ru_nivcsw);
        // ru_inblock counts units of 512 bytes: 2048 of them give 1.05 MB, in millions of bytes
        // and not MiB.
        w.DiskMB += static_cast<double>(u.ru_inblock) * 512 / 1e6;
        w.MajorFaults += static_cast<double>(u.ru_majflt);
    }
    return w;
}

// a - b + c, each count divided by `by`.
Work Between(const Work& a, const Work& b, const Work& c = {}, double by = 1) {
    // Serves two uses: adding a run to a running total (now 9, before 7, so far 3 gives 5) and,
    // with empty b and c, turning a total into a mean (12 over 4 turns gives 3).
    return {(a.Cpu - b.Cpu + c.Cpu) / by, (a.Waits - b.Waits + c.Waits) / by,
            (a.DiskMB - b.DiskMB + c.DiskMB) / by, (a.MajorFaults - b.MajorFaults + c.MajorFaults) / by};
}

// The medians of each count over the runs of a side.
std::string WorkMedians(const std::vector<Work>& w) {
    // Each count gets its own median, so the figures on one printed line may come from different
    // runs.
    const auto median = [&](double Work::*field) {
        std::vector<double> v;
        for (const Work& one : w) v.push_back(one.*field);
        return Median(v);
    };
    char text[200];
    std::snprintf(
        text, sizeof text,
        "processor %.3f s, %.1f waits for a processor, %.1f MB read from the disk, %.1f page faults "
        "that read it",
        median(&Work::Cpu), median(&Work::Waits), median(&Work::DiskMB), median(&Work::MajorFaults));
    return text;
}

// The system's coarse clock, which stamps the files' times.
timespec CoarseNow() {
    timespec t{};
    // A finer clock could already be ahead of the stamp given to a file created right after it was
    // read, and that new file would then look older than the run.
    clock_gettime(CLOCK_REALTIME_COARSE, &t);
    return t;
}

// Whether the file at `path` was made at or after `start` (a new file) or before it
// (written over), by its birth time; Unknown when the system does not give one.
Wrote WroteSince(const std::string& path, const timespec& start) {
    struct statx st {};
    // The mask is tested because statx can succeed on a file system that keeps no birth time; the
    // field then holds nothing usable.
    if (path.empty() || statx(AT_FDCWD, path.c_str(), 0, STATX_BTIME, &st) != 0 ||
        !(st.stx_mask & STATX_BTIME))
        return Wrote::Unknown;
    // Writing over or truncating a file leaves its birth time alone, so it shows as Over, while a
    // file deleted and made again shows as New. Equal times count as New, since the coarse clock
    // may not have moved on between the start and the creation.
    const bool before = st.stx_btime.tv_sec < start.tv_sec ||
                        (st.stx_btime.tv_sec == start.tv_sec && st.stx_btime.tv_nsec < start.tv_nsec);
    return before ? Wrote::Over : Wrote::New;
}

} // namespace

// Works in four steps: untimed warm-up runs if asked for, the timed rounds, the output checks
// after the first round, and the printed report. In the per-side vectors index 0 is ours and k is
// Peers[k - 1]; each gains one entry a round, so they stay aligned. runs must be at least 1, as
// the report reads the first and smallest time. A failing side returns early with Ok false and
// without medians.
PairResult RunPair(const Pair& pair, int runs) {
    const size_t n = pair.Peers.size();
    std::vector<std::vector<double>> times(n + 1), dirty(n + 1); // 0: ours
    std::vector<std::vector<Wrote>> wrote(n + 1);
    std::vector<std::vector<Work>> work(n + 1);
    // The runs each timed run repeats: set by ours' first timed run (see RepeatToSeconds).
    int repeats = 0;
    // Each side's very first run alone, the first of its first timed run's repeats.
    std::vector<double> firstAlone(n + 1);
    std::vector<const char*> verdicts(n, "");
    PairResult result;
    auto run = [&](size_t k) {
        return k == 0                  ? pair.Run()
               : pair.Peers[k - 1].Run ? pair.Peers[k - 1].Run()
                                       : Shell(pair.Peers[k - 1].Does);
    };
    // Whether ours ran to its end since its last AfterOurs: a pair that stops then undoes
    // it first, so that the next pair starts from the data this one began with (a run of
    // ours that failed left the store as it was).
    bool oursToUndo = false;
    // The flag is cleared even when the pair has no AfterOurs, and a second call in a row does
    // nothing, so one finished run is never undone twice.
    auto afterOurs = [&] {
        if (pair.AfterOurs && oursToUndo) pair.AfterOurs();
        oursToUndo = false;
    };
    // A side that fails ends the pair unmeasured, and the subcommand's exit names it.
    auto failed = [&](size_t k) {
        // Undoing comes first because returning from here skips the normal end of the round. The
        // result is returned as a copy with Ok still false.
        afterOurs();
        const std::string side = pair.Name + ": " + (k == 0 ? "ours" : pair.Peers[k - 1].Name) + " (" +
                                 (k == 0 ? pair.Does : pair.Peers[k - 1].Does) + ")";
        failedSides.push_back(side);
        std::printf("%s failed; the pair is not measured\n", side.c_str());
        std::fflush(stdout);
        return result;
    };
    if (pair.AsRepeated) {
        // The undo follows each of the two runs, so both start from the same data. The peers come
        // after them, and none of these runs enters the times or the work figures.
        for (int w = 0; w < 2; ++w) {
            if (pair.Clean) pair.Clean(0);
            if (!run(0)) return failed(0);
            oursToUndo = true;
            afterOurs();
        }
        for (size_t k = 1; k <= n; ++k) {
            if (pair.Clean) pair.Clean(k);
            if (!run(k)) return failed(k);
        }
    }
    // Read after the warm-up, so memory that those runs left resident belongs to the start and not
    // to the growth.
    if (pair.SampleMemory) result.Before = ResidentNow();
    // One timed run of each side: with RepeatToSeconds, turns in which every side runs
    // once in the round's order, each run after its Clean, so that every side's runs meet
    // the same moments of the machine's load; a side's time is the mean of its runs.
    std::vector<double> took(n + 1);
    // took and spent are sums over the turns of one round and are emptied at its start; started
    // holds the clock reading of a side's first turn in the round.
    std::vector<Work> spent(n + 1);
    std::vector<timespec> started(n + 1);
    auto once = [&](size_t k, int turn) {
        // Clean comes before Settle, so that the writes it causes are settled as well and do not
        // fall into the timed run.
        if (pair.Clean) pair.Clean(k);
        // Only the first turn of a round settles the disk; waiting before every repeat of a run of
        // milliseconds would take far longer than the runs.
        if (turn == 0) {
            dirty[k].push_back(Settle());
            // No time stored yet means the first round. The spare pages are made after settling,
            // right before the side's first run, so that they are still free when it starts.
            if (times[k].empty()) WriteAndRemove(pair.FirstRunBytes);
            started[k] = CoarseNow();
        }
        std::unique_ptr<MemorySampler> sampler;
        if (k == 0 && pair.SampleMemory) sampler = std::make_unique<MemorySampler>();
        // The clock readings enclose only the run itself; the work counters and the sampler are
        // read outside them.
        const Work before = WorkNow();
        const double a = Now();
        const bool ok = run(k);
        const double t = Now() - a;
        if (sampler) {
            const Resident peak = sampler->Peak();
            result.Peak.AnonMiB = std::max(result.Peak.AnonMiB, peak.AnonMiB);
            result.Peak.FileMiB = std::max(result.Peak.FileMiB, peak.FileMiB);
            result.Peak.TotalMiB = std::max(result.Peak.TotalMiB, peak.TotalMiB);
        }
        spent[k] = Between(WorkNow(), before, spent[k]);
        if (times[k].empty() && turn == 0) firstAlone[k] = t;
        took[k] += t;
        // Set only by a run of ours that succeeded; a peer's turn leaves it alone, so a failure of
        // a peer later in the round still undoes ours.
        if (k == 0) oursToUndo = ok;
        return ok;
    };
    for (int r = 0; r < runs; ++r) {
        std::fill(took.begin(), took.end(), 0.0);
        std::fill(spent.begin(), spent.end(), Work{});
        int turns = 0;
        // In the first round the turns go on until ours' own time reaches the target: with 1 s and
        // runs of 0.03 s that is 34 turns (1.02 s), and later rounds take exactly 34. With a
        // target of 0 the condition fails after one turn.
        while (turns == 0 || (repeats > 0 ? turns < repeats : took[0] < pair.RepeatToSeconds)) {
            for (size_t i = 0; i <= n; ++i) {
                // With two peers the orders are 0 1 2, then 1 2 0, then 2 0 1, so over the rounds
                // no side keeps the place after the same wait or at the same point.
                const size_t k = (static_cast<size_t>(r) + i) % (n + 1); // rotated: ours first in round 0
                if (!once(k, turns)) return failed(k);
            }
            ++turns;
        }
        if (repeats == 0) repeats = turns;
        for (size_t k = 0; k <= n; ++k) {
            // Divided by the turns, so the stored time is that of one run and stays comparable
            // whatever the number of repeats.
            times[k].push_back(took[k] / turns);
            work[k].push_back(Between(spent[k], {}, {}, turns));
            // Ours is asked for its path after the round because the file it writes may change
            // from run to run; a peer's is fixed. An empty path yields Unknown.
            const std::string written =
                k == 0 ? (pair.OursWrites ? pair.OursWrites() : std::string()) : pair.Peers[k - 1].Writes;
            wrote[k].push_back(WroteSince(written, started[k]));
        }
        // Every side wrote an output of its own: each peer's is compared with ours.
        if (r == 0)
            for (size_t p = 0; p < n; ++p) {
                const Check& c = pair.Peers[p].Output;
                if (!c.Same) continue;
                // The comparison has to happen before the undo below, which may take ours' output
                // away. Later rounds are not compared.
                const bool same = c.Same();
                verdicts[p] = same ? "same" : "DIFFERS";
                outputsDiffered = outputsDiffered || !same;
            }
        afterOurs();
    }
    // One more Clean for ours after the last round, with no run following it.
    if (pair.Clean) pair.Clean(0);
    result.Ok = true;
    result.Ours = Median(times[0]);
    result.OursFirst = times[0].front();
    std::printf("%s\n  ours  %9.3f s   %s\n", pair.Name.c_str(), result.Ours, pair.Does.c_str());
    for (size_t p = 0; p < n; ++p) {
        const Peer& peer = pair.Peers[p];
        const double t = Median(times[p + 1]);
        result.Peers.push_back(t);
        result.PeersFirst.push_back(times[p + 1].front());
        std::printf("  %-5s %9.3f s   %s\n", peer.Name.c_str(), t, peer.Does.c_str());
        // Floor is asked first because a floor peer has no Same either and would otherwise be
        // reported as merely not compared.
        if (peer.Floor)
            std::printf("        ours / %s = %.2f; no tool does this job: %s is the nearest pass over the "
                        "same bytes, a floor (%s)\n",
                        peer.Name.c_str(), result.Ours / t, peer.Name.c_str(), peer.Output.How.c_str());
        else if (peer.Output.Same)
            std::printf("        ours / %s = %.2f; output %s (%s)\n", peer.Name.c_str(), result.Ours / t,
                        verdicts[p], peer.Output.How.c_str());
        else
            std::printf("        ours / %s = %.2f; output not compared: %s\n", peer.Name.c_str(),
                        result.Ours / t, peer.Output.How.c_str());
    }
    if (n == 0) std::printf("        no peer and no floor\n");
    if (pair.SampleMemory) {
        // What the opened data hold before ours runs (its working copy's buffers and
        // mappings) is the start; the growth above it is ours' own part.
        std::printf("  ours' resident memory: anonymous %.0f MiB at the start, %.0f MiB at the peak (+%.0f); "
                    "file-backed %.0f MiB at the start, %.0f MiB at the peak (+%.0f)\n",
                    result.Before.AnonMiB, result.Peak.AnonMiB, result.Peak.AnonMiB - result.Before.AnonMiB,
                    result.Before.FileMiB, result.Peak.FileMiB, result.Peak.FileMiB - result.Before.FileMiB);
        std::printf("        all of it %.0f MiB at the start, %.0f MiB at the peak (+%.0f; the system's "
                    "high-water mark, exact; the split above is sampled every 5 ms)\n",
                    result.Before.TotalMiB, result.Peak.TotalMiB,
                    result.Peak.TotalMiB - result.Before.TotalMiB);
    }
    if (repeats > 1)
        std::printf(
            "  each timed run is %d runs of every side, taking turns in the round's order, as many as "
            "ours' first timed run needed to last %.1f s (before each run, untimed, what comes before "
            "a run); every time here is the mean of one\n",
            repeats, pair.RepeatToSeconds);
    std::printf("  the work of one run, medians (this process and the commands it ran):\n");
    for (size_t k = 0; k <= n; ++k)
        std::printf("    %-5s %s\n", k == 0 ? "ours" : pair.Peers[k - 1].Name.c_str(),
                    WorkMedians(work[k]).c_str());
    // Every run, in the order each side ran them.
    std::printf("  runs, s [dirty + write-back MiB at the start; the limit waited for %.0f; new: the output "
                "was a new file, over: written over an existing one]:\n",
                GlobalOptions().DirtyLimitMiB);
    for (size_t k = 0; k <= n; ++k)
        std::printf("    %-5s%s   (%s)\n", k == 0 ? "ours" : pair.Peers[k - 1].Name.c_str(),
                    EachRun(times[k], dirty[k], wrote[k]).c_str(), Spread(times[k]).c_str());
    const char* first = pair.AsRepeated ? "first timed run" : "first run";
    std::printf("  first runs: ours ran first, then %s",
                n ? (repeats > 1 ? "each peer, in turns" : "each peer in turn") : "no peer");
    if (pair.FirstRunBytes > 0)
        std::printf("; before each side's first run, untimed, a file of %.0f MiB was written and removed "
                    "(the pages the system hands out anew are paid for before either side)\n",
                    static_cast<double>(pair.FirstRunBytes) / (1 << 20));
    else
        std::printf("; no pages handed out before them\n");
    if (runs > 1)
        for (size_t p = 0; p < n; ++p) {
            // Leaves out the first round on both sides, so the cost of a first run shows apart
            // from the steady state. This needs at least two rounds: the median of no times is 0
            // and would make the ratio meaningless.
            const std::vector<double> later(times[0].begin() + 1, times[0].end()),
                peerLater(times[p + 1].begin() + 1, times[p + 1].end());
            std::printf("  %s: ours / %s = %.2f (%.3f s / %.3f s); later runs' medians: %.2f\n", first,
                        pair.Peers[p].Name.c_str(), result.OursFirst / result.PeersFirst[p], result.OursFirst,
                        result.PeersFirst[p], Median(later) / Median(peerLater));
            if (repeats > 1)
                std::printf("    the very first run alone: ours / %s = %.2f (%.3f s / %.3f s)\n",
                            pair.Peers[p].Name.c_str(), firstAlone[0] / firstAlone[p + 1], firstAlone[0],
                            firstAlone[p + 1]);
        }
    if (pair.AsRepeated)
        std::printf("  before the timed runs, untimed: ours twice (from its second commit its store keeps a "
                    "spare that the next output overwrites, as a user's third and later processings find "
                    "it), each peer once (its output exists; > truncates it)\n");
    if (!pair.OutputState.empty()) std::printf("  outputs at a run's start: %s\n", pair.OutputState.c_str());
    std::printf("  (%s of %d runs, rotated, ours first; sync and the dirty pages' settling before each, "
                "untimed)\n",
                n ? "medians" : "no peer; median", runs);
    std::fflush(stdout);
    return result;
}

} // namespace bench
