// field-worker: the telephone-hyphen worker (quick operation 12) over 10^6 records,
// first on records in memory (split, worker, join), then through the engine on a
// working file (read, split, worker, write, commit).
//
//   dravelton-bench field-worker [FILE.csv [FIELD]] [RUNS]
//
// Without FILE a file of 10^6 records (an id, a telephone number, a name) is written to
// the temporary folder. FIELD (1-based, default 2) is the target field; for the data of
// "gen-csv" the telephone number is field 6.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Bench.h"
#include "HeadlessUi.h"
#include "common/AppState.h"
#include "common/Tokens.h"
#include "document/WorkStore.h"
#include "platform/Profile.h"
#include "view/FieldWorkers.h"
#include "view/ShoriSub.h"

namespace {

constexpr int DefaultRecords = 1000000;

std::string MakeFile(int records) {
    const std::string path = (std::filesystem::temp_directory_path() / "dv-field-worker.csv").string();
    std::ofstream out(path, std::ios::binary);
    unsigned seed = 1;
    auto next = [&seed] {
        seed = seed * 214013u + 2531011u;
        return (seed >> 16) & 0x7FFF;
    };
    char line[96];
    for (int i = 0; i < records; ++i) {
        std::snprintf(line, sizeof line, "%d,0%d%04u%04u,name%u\r\n", i + 1, 3 + static_cast<int>(next() % 7),
                      next() % 10000, next() % 10000, next());
        out << line;
    }
    return path;
}

int Run(const std::vector<std::string>& args) {
    const std::string path = args.empty() ? MakeFile(DefaultRecords) : args[0];
    const int field = args.size() > 1 ? std::clamp(std::stoi(args[1]), 1, 16) - 1 : 1;
    const int runs = bench::RunsArg(args, 2);
    bench::BenchApp session;

    // Records in memory.
    std::vector<std::string> lines;
    {
        std::ifstream in(path, std::ios::binary);
        for (std::string l; std::getline(in, l);) {
            if (!l.empty() && l.back() == '\r') l.pop_back();
            lines.push_back(std::move(l));
        }
    }
    double bytes = 0;
    for (const auto& l : lines) bytes += static_cast<double>(l.size());
    std::vector<std::string> fields(16);
    std::vector<int> marks(16, 0);
    marks[field] = 1;
    size_t check = 0;
    // No tool places telephone hyphens: each step is timed beside the nearest pass over
    // the same bytes.
    std::string copied;
    double m = bench::RunPair({"PhoneHyphensInFields (memory)",
                               "split, worker and join of every record held in memory",
                               [&] {
                                   for (const auto& l : lines) {
                                       const int c = std::min(dv::CountDelimitedFields(l, ','), 16);
                                       dv::SplitFields(l, fields, 16, c, ",");
                                       dv::FieldRow row{fields, c, marks.data(), ","};
                                       check += dv::PhoneHyphensInFields(row, 1).size();
                                   }
                                   return true;
                               },
                               {bench::FloorPeer("copy", "every record held in memory copied into one string",
                                                 "a copy of the same bytes",
                                                 [&] {
                                                     copied.clear();
                                                     for (const auto& l : lines) copied.append(l);
                                                     return true;
                                                 })}},
                              runs)
                   .Ours;
    std::printf("  %zu records: %.0f MB/s, %.0f records/s [%zu]\n", lines.size(), bytes / 1e6 / m,
                static_cast<double>(lines.size()) / m, check);

    // Through the engine: one processing over the working file, committed.
    dv::WorkStore& store = session.Store;
    if (!session.Open(path)) return 1;
    const std::string copyOut = bench::TempPath("field-worker.copy");
    bench::Pair engine(
        "quick operation 12 (engine)", "ExecuteQuickOperation(12): read, split, worker, write, commit",
        [&] {
            int clickedRecord = -1, clickedField = -1;
            dv::CShoriSub eng(store, dv::QuickTarget::Of(store, clickedRecord, clickedField));
            return eng.ExecuteQuickOperation(12, 0) != 0;
        },
        {bench::FloorPeer("cat", "cat " + bench::ShellQuote(path) + " > " + bench::ShellQuote(copyOut),
                          "a copy of the same bytes into a file")});
    engine.Clean = [&](size_t) {
        store.FieldMarks.fill(0);
        store.FieldMarks[field] = 1;
        store.CurrentField = field;
        store.SelFirstRecord = store.SelLastRecord = -1;
    };
    m = bench::RunPair(engine, runs).Ours;
    std::printf("  %d records: %.0f MB/s, %.0f records/s\n", store.RecordCount, bytes / 1e6 / m,
                store.RecordCount / m);
    std::filesystem::remove(copyOut);
    if (args.empty()) std::filesystem::remove(path);
    return 0;
}

bench::Registration reg("field-worker", "[FILE.csv [FIELD]] [RUNS]  telephone hyphens over 10^6 records",
                        Run);

} // namespace
