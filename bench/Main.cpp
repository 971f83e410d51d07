// dravelton-bench: benchmarks and data generators, one subcommand each.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <random>

#include <unistd.h>

#include "Bench.h"

namespace bench {
namespace {
struct Entry {
    std::string Usage;
    Command Run;
};
std::map<std::string, Entry>& Commands() {
    static std::map<std::string, Entry> m;
    return m;
}
} // namespace

Registration::Registration(const char* name, const char* usage, Command run) {
    Commands()[name] = Entry{usage, std::move(run)};
}

double Now() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

double Median(std::vector<double> times) {
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

std::string ShellQuote(const std::string& s) {
    std::string q = "'";
    for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

bool HaveMawk() {
    if (std::system("mawk -W version > /dev/null 2>&1") == 0) return true;
    std::fprintf(stderr, "mawk is needed for the baseline (apt-get install mawk)\n");
    return false;
}

std::string SelfPath() {
    char self[4096];
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0) return {};
    self[n] = 0;
    return self;
}

} // namespace bench

int main(int argc, char** argv) {
    auto& cmds = bench::Commands();
    if (argc < 2 || !cmds.count(argv[1])) {
        std::fprintf(stderr, "usage: dravelton-bench COMMAND [ARGS]\n");
        for (const auto& [name, e] : cmds) std::fprintf(stderr, "  %s %s\n", name.c_str(), e.Usage.c_str());
        return 2;
    }
    // A work folder of its own: a store's destruction sweeps the "*.tmp" files of the
    // work folder, which must not be those of a running program. It lies in the system
    // temporary folder, beside the data the benchmarks usually read.
    std::random_device rd;
    const auto work = std::filesystem::temp_directory_path() /
                      ("dravelton-bench-" + std::to_string(rd()) + std::to_string(rd()));
    std::filesystem::create_directory(work);
    std::filesystem::permissions(work, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::replace);
    setenv("TMPDIR", work.c_str(), 1);
    std::vector<std::string> args(argv + 2, argv + argc);
    const int rc = cmds[argv[1]].Run(args);
    std::error_code ec;
    std::filesystem::remove_all(work, ec);
    return rc;
}
