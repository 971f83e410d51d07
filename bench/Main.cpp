// dravelton-bench: benchmarks and data generators, one subcommand each.
#include <chrono>
#include <cstdio>
#include <map>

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

} // namespace bench

int main(int argc, char** argv) {
    auto& cmds = bench::Commands();
    if (argc < 2 || !cmds.count(argv[1])) {
        std::fprintf(stderr, "usage: dravelton-bench COMMAND [ARGS]\n");
        for (const auto& [name, e] : cmds) std::fprintf(stderr, "  %s %s\n", name.c_str(), e.Usage.c_str());
        return 2;
    }
    std::vector<std::string> args(argv + 2, argv + argc);
    return cmds[argv[1]].Run(args);
}
