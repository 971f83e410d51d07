// sort FILE [REPEATS]: the multi-key sort of every record by field 10 (text) and field
// 9 (number) through the processing protocol (begin, sort, commit and re-index),
// against `LC_ALL=C sort -s -t, -k10,10 -k9,9n FILE` writing to a file, alternating
// in the same run. dedupe FILE FIELD [REPEATS]: duplicate records, mode 0 in data
// order keyed by FIELD, against `LC_ALL=C sort -u -t, -kFIELD,FIELD`.
//
// distribute FILE and fill FILE: duplicate distribution (key field 4, sorted first) and
// same-key fill (key field 10, field 12) against the two-key sort alone.
//
// Each run's output is compared byte for byte with the peer's; a last run with an
// eighth of the memory the table took takes the external merge and must give the same bytes.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "Bench.h"
#include "HeadlessUi.h"
#include "common/AppState.h"
#include "document/WorkStore.h"
#include "shori/common/KeySort.h"
#include "shori/record/AddSameMoji.h"
#include "shori/record/DblDel.h"
#include "shori/record/DblFuriwake.h"
#include "shori/record/Sort2.h"
#include "view/FieldRewrite.h"

namespace {

using Processing = std::function<int(dv::WorkStore&, int64_t budget)>;

// Times `ours` (one whole processing, undone after each run) against the shell command
// `peer` writing to a file, alternating, with ours' resident memory sampled; then one
// run with an eighth of the memory the key table took, which takes the external merge
// and must give the same bytes. `why` empty: the outputs are compared byte for byte.
int Compare(const std::string& name, const std::string& file, int repeats, const std::string& peer,
            const Processing& ours, int64_t budget = 0, const std::string& why = "") {
    bench::BenchApp session;
    if (!session.Open(file)) return 1;
    dv::WorkStore& store = session.Store;
    std::printf("%d records, %.1f MB, memory budget %s\n", store.RecordCount,
                static_cast<double>(std::filesystem::file_size(file)) / 1e6,
                budget > 0 ? (std::to_string(budget >> 20) + " MiB (sort -S alike)").c_str()
                           : "the setting's");
    const std::string peerOut = bench::TempPath("sort.peer.out");
    bench::Pair pair{name,
                     name + ": the whole processing (sort, write, commit, re-index), undone after each run",
                     [&] { return ours(store, budget) != 0; },
                     {{"sort", peer + " > " + bench::ShellQuote(peerOut),
                       why.empty() ? session.SameAsWorking(peerOut) : bench::NotCompared(why)}}};
    pair.AfterOurs = [&] { session.Undo(); };
    pair.Peers[0].Floor = !why.empty(); // sort(1) alone: the nearest pass, not the same job
    pair.SampleMemory = true;
    // The output and the key table (or sort's buffer), each about the data's size.
    pair.FirstRunBytes = 2 * bench::FileBytes(file);
    const bench::PairResult result = bench::RunPair(pair, repeats);
    if (!result.Ok) return 1;
    std::printf("  the key table's own peak: %.1f MiB; runs through the system's cache: %.1f MiB\n",
                static_cast<double>(dv::KeySort::LastPeakMemory()) / (1 << 20),
                static_cast<double>(dv::KeySort::LastCachedRunBytes()) / (1 << 20));
    if (!why.empty()) {
        std::filesystem::remove(peerOut);
        return 0;
    }
    const int64_t small = std::max<int64_t>(int64_t(1) << 20, dv::KeySort::LastPeakMemory() / 8);
    if (!ours(store, small)) return 1;
    const bool mergedSame = bench::SameFiles(session.Working(), peerOut);
    std::printf("  %.1f MiB budget (external merge): output %s; key table peak %.1f MiB\n",
                static_cast<double>(small) / (1 << 20), mergedSame ? "same" : "DIFFERS",
                static_cast<double>(dv::KeySort::LastPeakMemory()) / (1 << 20));
    session.Undo();
    std::filesystem::remove(peerOut);
    return mergedSame ? 0 : 3;
}

// The optional BUDGET_MB argument gives both sides the same memory: the key table's
// budget and sort's -S.
int64_t BudgetArg(const std::vector<std::string>& args, size_t i, std::string& peerOption) {
    if (args.size() <= i) return 0;
    const int mb = std::max(1, std::stoi(args[i]));
    peerOption = " -S " + std::to_string(mb) + "M";
    return int64_t(mb) << 20;
}

int RunSort(const std::vector<std::string>& args) {
    if (args.empty()) return 2;
    const int repeats = bench::RunsArg(args, 1);
    std::string peerOption;
    const int64_t budget = BudgetArg(args, 2, peerOption);
    return Compare(
        "sort by field 10 (text) and 9 (number)", args[0], repeats,
        "LC_ALL=C sort -s" + peerOption + " -t, -k10,10 -k9,9n '" + args[0] + "'",
        [](dv::WorkStore& store, int64_t budget) {
            dv::Sort2Params p;
            p.Keys = {{9, false, dv::SortAsText}, {8, false, dv::SortAsNumber}};
            p.First = 0;
            p.Last = store.RecordCount - 1;
            p.Sort.MemoryBudget = budget;
            return dv::RunFieldsProcessing(
                store, nullptr, [&] { return dv::SortRange(store, nullptr, dv::App(), p) ? 1 : 0; });
        },
        budget);
}

int RunDedupe(const std::vector<std::string>& args) {
    if (args.size() < 2) return 2;
    const int field = std::max(1, std::stoi(args[1]));
    const int repeats = bench::RunsArg(args, 2);
    const std::string k = std::to_string(field);
    std::string peerOption;
    const int64_t budget = BudgetArg(args, 3, peerOption);
    return Compare(
        "duplicate records by field " + k + ", the first of each kept", args[0], repeats,
        "LC_ALL=C sort -u" + peerOption + " -t, -k" + k + "," + k + " '" + args[0] + "'",
        [field](dv::WorkStore& store, int64_t budget) {
            store.FieldMarks.fill(0);
            store.FieldMarks[field - 1] = 1;
            dv::DblDelParams p;
            p.Sort.MemoryBudget = budget;
            return dv::RunFieldsProcessing(
                store, nullptr, [&] { return dv::DeleteDuplicateRecords(store, nullptr, p) ? 1 : 0; });
        },
        budget);
}

// The peer of the commands whose output differs from any sort's: the two-key sort.
std::string SortPeer(const std::string& file) {
    return "LC_ALL=C sort -s -t, -k10,10 -k9,9n '" + file + "'";
}

int RunDistribute(const std::vector<std::string>& args) {
    if (args.empty()) return 2;
    const int repeats = bench::RunsArg(args, 1);
    return Compare(
        "duplicate distribution by field 4 (sorted first)", args[0], repeats, SortPeer(args[0]),
        [](dv::WorkStore& store, int64_t budget) {
            dv::DblFuriwakeParams p;
            p.KeyField = 3; // postal code
            p.DistField = 0;
            p.DoSort = 1;
            p.Sort.MemoryBudget = budget;
            return dv::RunFieldsProcessing(
                store, nullptr, [&] { return dv::DistributeDuplicates(store, nullptr, p) ? 1 : 0; });
        },
        0, "the peer only sorts: the floor of a command that sorts first");
}

int RunFill(const std::vector<std::string>& args) {
    if (args.empty()) return 2;
    const int repeats = bench::RunsArg(args, 1);
    return Compare(
        "same-key fill, key field 10, field 12", args[0], repeats, SortPeer(args[0]),
        [](dv::WorkStore& store, int64_t) {
            dv::AddSameMojiParams p;
            p.KeyField = 9; // rank
            p.ShoriField = 11;
            p.Last = store.RecordCount - 1;
            return dv::RunFieldsProcessing(
                store, nullptr, [&] { return dv::FillSameKeys(store, nullptr, dv::App(), p) ? 1 : 0; });
        },
        0, "the peer only sorts: the floor of a command that sorts first");
}

bench::Registration regDistribute("distribute", "FILE [REPEATS]  duplicate distribution (sorted) vs sort(1)",
                                  RunDistribute);
bench::Registration regFill("fill", "FILE [REPEATS]  same-key fill vs sort(1)", RunFill);
bench::Registration regSort("sort", "FILE [REPEATS] [BUDGET_MB]  multi-key sort vs sort(1), byte-identical",
                            RunSort);
bench::Registration regDedupe("dedupe", "FILE FIELD [REPEATS] [BUDGET_MB]  duplicate records vs sort -u",
                              RunDedupe);

} // namespace
