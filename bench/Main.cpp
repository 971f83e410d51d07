// dravelton-bench: benchmarks and data generators, one subcommand each.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <random>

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

int main(int argc, char** argv) {
    dv::RaiseOpenFileLimit();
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
    return rc == 0 && bench::OutputsDiffered() ? 3 : rc;
}
