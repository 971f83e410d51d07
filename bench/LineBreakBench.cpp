// Removal of line breaks from the working file (processing 2) against `tr -d '\r\n'`,
// the same job, and a plain copy of the file through the same buffer size (the floor).
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "Bench.h"
#include "HeadlessUi.h"
#include "app/Dispatcher.h"
#include "common/AppState.h"
#include "platform/Profile.h"

namespace {

bool PlainCopy(const std::string& from, const std::string& to) {
    std::FILE* in = std::fopen(from.c_str(), "rb");
    std::FILE* out = std::fopen(to.c_str(), "wb");
    if (in == nullptr || out == nullptr) {
        if (in) std::fclose(in);
        if (out) std::fclose(out);
        return false;
    }
    std::vector<char> buf(1 << 20);
    size_t n;
    while ((n = std::fread(buf.data(), 1, buf.size(), in)) > 0) std::fwrite(buf.data(), 1, n, out);
    std::fclose(in);
    return std::fclose(out) == 0;
}

int Run(const std::vector<std::string>& args) {
    const long records = args.empty() ? 2000000 : std::stol(args[0]);
    const int runs = bench::RunsArg(args, 1);
    bench::HeadlessUi ui;
    dv::MemoryProfile profile;
    dv::AppState app(ui, profile);
    const std::string work = bench::TempPath("line-breaks.csv");
    const std::string out = bench::TempPath("line-breaks.out"), trOut = bench::TempPath("line-breaks.tr"),
                      copyOut = bench::TempPath("line-breaks.copy");
    {
        std::FILE* f = std::fopen(work.c_str(), "wb");
        if (f == nullptr) return 1;
        char line[128];
        for (long i = 0; i < records; ++i) {
            int n =
                std::snprintf(line, sizeof line, "%ld,name%ld,2024/01/%02ld,some text of the record,%ld\r\n",
                              i, i * 7, i % 28 + 1, i * 13);
            std::fwrite(line, 1, static_cast<size_t>(n), f);
        }
        std::fclose(f);
    }
    std::printf("remove-line-breaks: %ld records, %.1f MiB\n", records,
                static_cast<double>(std::filesystem::file_size(work)) / (1 << 20));
    bench::Pair pair("line breaks removed",
                     "RemoveLineBreaksToFile: every CR and LF byte dropped, into a new file",
                     [&] { return dv::RemoveLineBreaksToFile(nullptr, work, out); },
                     {{"tr", "tr -d '\\r\\n' < " + bench::ShellQuote(work) + " > " + bench::ShellQuote(trOut),
                       bench::BytesOf(out, trOut)},
                      bench::FloorPeer("copy", "the file copied whole through a 1 MiB buffer", "a copy",
                                       [&] { return PlainCopy(work, copyOut); })});
    // Each side writes a new file, as the command's user names one.
    pair.Clean = [&](size_t side) { std::filesystem::remove(side == 0 ? out : side == 1 ? trOut : copyOut); };
    // Every side writes about the input's bytes: the pages of a first output are paid for
    // before either side's first run.
    pair.FirstRunBytes = bench::FileBytes(work);
    bench::RunPair(pair, runs);
    for (const auto& p : {work, out, trOut, copyOut}) std::filesystem::remove(p);
    return 0;
}

bench::Registration reg("remove-line-breaks",
                        "[RECORDS] [RUNS]  line breaks removed vs tr -d and a plain copy", Run);

} // namespace
