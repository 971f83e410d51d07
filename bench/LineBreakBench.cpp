// Removal of line breaks from the working file (processing 2) against a plain copy
// of the same file through the same buffer size.
#include <algorithm>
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

using QuietUi = bench::HeadlessUi;

bool PlainCopy(const std::string& from, const std::string& to) {
    std::FILE* in = std::fopen(from.c_str(), "rb");
    std::FILE* out = std::fopen(to.c_str(), "wb");
    std::vector<char> buf(1 << 20);
    size_t n;
    while ((n = std::fread(buf.data(), 1, buf.size(), in)) > 0) std::fwrite(buf.data(), 1, n, out);
    std::fclose(in);
    return std::fclose(out) == 0;
}

using bench::Median;

int Run(const std::vector<std::string>& args) {
    const long records = args.empty() ? 2000000 : std::stol(args[0]);
    QuietUi ui;
    dv::MemoryProfile profile;
    dv::AppState app(ui, profile);
    const auto dir = std::filesystem::temp_directory_path();
    const std::string work = (dir / "dv_bench_work.csv").string();
    const std::string out = (dir / "dv_bench_out.csv").string();
    {
        std::FILE* f = std::fopen(work.c_str(), "wb");
        char line[128];
        for (long i = 0; i < records; ++i) {
            int n =
                std::snprintf(line, sizeof line, "%ld,name%ld,2024/01/%02ld,some text of the record,%ld\r\n",
                              i, i * 7, i % 28 + 1, i * 13);
            std::fwrite(line, 1, static_cast<size_t>(n), f);
        }
        std::fclose(f);
    }
    std::vector<double> removal, copy;
    for (int r = 0; r < 5; ++r) {
        double t0 = bench::Now();
        dv::RemoveLineBreaksToFile(nullptr, work, out);
        double t1 = bench::Now();
        PlainCopy(work, out);
        double t2 = bench::Now();
        removal.push_back(t1 - t0);
        copy.push_back(t2 - t1);
    }
    const double mb = static_cast<double>(std::filesystem::file_size(work)) / (1 << 20);
    std::printf("remove-line-breaks: %ld records, %.1f MiB: median %.3f s (%.0f MiB/s); plain copy %.3f s; "
                "ratio %.2f\n",
                records, mb, Median(removal), mb / Median(removal), Median(copy),
                Median(removal) / Median(copy));
    std::filesystem::remove(work);
    std::filesystem::remove(out);
    return 0;
}

bench::Registration reg("remove-line-breaks", "[records]", Run);

} // namespace
