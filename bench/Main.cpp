// dravelton-bench: benchmarks and data generators, one subcommand each.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <system_error>

#include "Bench.h"
#include "platform/TempFiles.h"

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

} // namespace bench

namespace {

int RunBench(int argc, char** argv);

} // namespace

// A folder or file the bench cannot make or use (a temporary folder that is a file, a
// full disk) ends it with the place and the system's reason, as the program tells them.
int main(int argc, char** argv) {
    try {
        return RunBench(argc, argv);
    } catch (const std::filesystem::filesystem_error& e) {
        const std::string place = e.path1().empty() ? std::string() : e.path1().string() + "\n";
        std::fprintf(stderr, "dravelton-bench: %s%s\n", place.c_str(), e.code().message().c_str());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "dravelton-bench: %s\n", e.what());
    }
    return 1;
}

namespace {

// The system's temporary folder as the program takes it ($TMPDIR, …); one that is no
// folder is thrown as the place with the system's reason.
std::filesystem::path TempFolder() {
    const std::string base = dv::UserTempBase();
    std::error_code ec;
    const auto status = std::filesystem::status(base, ec);
    if (!ec && !std::filesystem::is_directory(status)) ec = std::make_error_code(std::errc::not_a_directory);
    if (ec) throw std::filesystem::filesystem_error("temporary folder", base, ec);
    return base;
}

int RunBench(int argc, char** argv) {
    dv::RaiseOpenFileLimit();
    auto& cmds = bench::Commands();
    // The shared options, before the command.
    bench::Options& options = bench::GlobalOptions();
    int first = 1;
    for (; first + 1 < argc; first += 2) {
        const std::string option = argv[first];
        if (option == "--runs")
            options.Runs = std::max(1, std::atoi(argv[first + 1]));
        else if (option == "--dirty-limit")
            options.DirtyLimitMiB = std::max(1.0, std::atof(argv[first + 1]));
        else
            break;
    }
    if (first >= argc || !cmds.count(argv[first])) {
        std::fprintf(stderr, "usage: dravelton-bench [--runs N] [--dirty-limit MiB] COMMAND [ARGS]\n"
                             "  --runs N          timed runs of each side (default: the command's RUNS, "
                             "else 5)\n"
                             "  --dirty-limit M   before each run, sync and wait until the dirty and "
                             "write-back pages are below M MiB (default 128)\n");
        for (const auto& [name, e] : cmds) std::fprintf(stderr, "  %s %s\n", name.c_str(), e.Usage.c_str());
        return 2;
    }
    // A work folder of its own: a store's destruction sweeps the "*.tmp" files of the
    // work folder, which must not be those of a running program. It lies in the system
    // temporary folder, beside the data the benchmarks usually read.
    std::random_device rd;
    const auto work = TempFolder() / ("dravelton-bench-" + std::to_string(rd()) + std::to_string(rd()));
    std::filesystem::create_directory(work);
    // Removed however the subcommand ends.
    struct RemoveWork {
        std::filesystem::path Path;
        ~RemoveWork() {
            std::error_code ec;
            std::filesystem::remove_all(Path, ec);
        }
    } removeWork{work};
    std::filesystem::permissions(work, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::replace);
    setenv("TMPDIR", work.c_str(), 1);
    std::vector<std::string> args(argv + first + 1, argv + argc);
    const int rc = cmds[argv[first]].Run(args);
    // A failed side fails the run whatever the subcommand made of it.
    const auto& failed = bench::FailedSides();
    for (const std::string& side : failed) std::fprintf(stderr, "failed: %s\n", side.c_str());
    if (!failed.empty()) return 4;
    return rc == 0 && bench::OutputsDiffered() ? 3 : rc;
}

} // namespace
