// record-deletes FILE [RUNS]: the five record deletes on the data of "gen-csv", each
// run through the processing protocol (begin, the pass, commit with its re-index),
// against LC_ALL=C mawk doing the same filter into a file in the same run, the kept
// records compared byte for byte. Prints the medians and the peak memory.
//
//   conditional delete: condition (5) on field 9 and condition (1) on field 5;
//   narrowing delete: 3,000 exact postal codes on field 4; filter delete: two filters
//   on fields 10 and 12; multi-condition delete: condition (1) on field 6 over the
//   first half of the records; blank-record delete: AND on field 12.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "Bench.h"
#include "HeadlessUi.h"
#include "common/AppState.h"
#include "document/WorkStore.h"
#include "platform/Cp932.h"
#include "platform/Profile.h"
#include "shori/record/DelBlankRec.h"
#include "shori/record/FilterDel.h"
#include "shori/record/LineDel.h"
#include "shori/record/LineDelGrep.h"
#include "shori/record/LineDelMlt.h"
#include "view/FieldRewrite.h"

namespace {

struct Peer {
    std::string Name;
    std::string AwkProgram;                      // CP932 bytes
    std::function<void(dv::WorkStore&)> Prepare; // selection and marks of the run
    std::function<int(dv::WorkStore&)> Worker;
};

int Run(const std::vector<std::string>& args) {
    bench::BenchApp session;
    if (const int rc = session.OpenArgs(args, "record-deletes FILE [RUNS]")) return rc;
    const std::string& path = args[0];
    const int runs = bench::RunsArg(args, 1);
    dv::WorkStore& store = session.Store;
    const int half = store.RecordCount / 2;

    // 3,000 postal codes that occur in the data: field 4 of the first records.
    std::vector<std::string> codes;
    for (int r = 0; codes.size() < 3000 && r < store.RecordCount; ++r) {
        std::string c = store.GetFieldOfRecord(r, 3);
        if (std::find(codes.begin(), codes.end(), c) == codes.end()) codes.push_back(c);
    }
    std::string codeList;
    for (const auto& c : codes) codeList += (codeList.empty() ? "" : ",") + c;

    const std::string tokyo = dv::Sjis(u8"東京");
    const std::string gold = dv::Sjis(u8"ゴールド"), platinum = dv::Sjis(u8"プラチナ");
    const std::string check = dv::Sjis(u8"要確認");
    auto selectAll = [](dv::WorkStore& s) {
        s.SelFirstRecord = 0;
        s.SelLastRecord = s.RecordCount - 1;
    };
    auto mark = [](dv::WorkStore& s, std::vector<int> fields) {
        s.FieldMarks.fill(0);
        for (int f : fields) s.FieldMarks[static_cast<size_t>(f - 1)] = 1;
        s.CurrentField = fields[0] - 1;
    };
    dv::KeepCounts counts;
    std::vector<Peer> peers;

    dv::LineDelRun range;
    range.Condition = dv::NumberInRange;
    range.Numbers = {100000, 300000};
    range.DeleteMode = 0;
    peers.push_back({"conditional (5) field 9", "!($9 >= 100000 && $9 <= 300000)",
                     [&](dv::WorkStore& s) { selectAll(s), mark(s, {9}); },
                     [&](dv::WorkStore& s) { return dv::LineDelWorker(s, nullptr, range, counts); }});

    dv::LineDelRun contains;
    contains.Condition = dv::ContainsStrings;
    contains.String1 = tokyo;
    contains.DeleteMode = 0;
    peers.push_back({"conditional (1) field 5", "index($5, \"" + tokyo + "\") == 0",
                     [&](dv::WorkStore& s) { selectAll(s), mark(s, {5}); },
                     [&](dv::WorkStore& s) { return dv::LineDelWorker(s, nullptr, contains, counts); }});

    dv::LineDelGrepRun grep;
    dv::LineDelGrepParams gp;
    gp.Slots[0].Field = 4;
    gp.Slots[0].Goku = codeList;
    dv::GrepFocus focus;
    if (!dv::PrepareLineDelGrep(nullptr, gp, 0, dv::GrepPanelOfSlot(gp.Slots[0]), store.FieldCount, grep,
                                focus))
        return 1;
    grep.Range = dv::AllRecordsRange();
    const std::string codeFile = bench::TempPath("record-delete-codes.txt");
    {
        std::ofstream out(codeFile, std::ios::binary);
        for (const auto& c : codes) out << c << "\r\n";
    }
    peers.push_back({"narrowing, 3,000 items field 4",
                     "BEGIN { while ((getline c < \"" + codeFile + "\") > 0) s[c] = 1 } !($4 in s)",
                     [&](dv::WorkStore&) {},
                     [&](dv::WorkStore& s) { return dv::LineDelGrepWorker(s, nullptr, grep, counts); }});

    dv::FilterDelRun filter;
    filter.Filters[0].Field = 9;
    filter.Filters[0].Values = {gold, platinum};
    filter.Filters[1].Field = 11;
    filter.Filters[1].Values = {"", check};
    for (auto& f : filter.Filters)
        for (const auto& v : f.Values) f.Set.insert(v);
    filter.Range = dv::AllRecordsRange();
    peers.push_back({"filters fields 10, 12",
                     "BEGIN { f1[\"" + gold + "\"]; f1[\"" + platinum + "\"]; f2[\"\"]; f2[\"" + check +
                         "\"] } !(($10 in f1) && ($12 in f2))",
                     [&](dv::WorkStore&) {},
                     [&](dv::WorkStore& s) { return dv::FilterDelWorker(s, nullptr, filter, counts); }});

    dv::LineDelMltParams mlt;
    mlt.KeyField = 5;
    mlt.BetweenNum = 1;
    mlt.DelOrLeave = 0;
    peers.push_back({"multi-condition (1) field 6, half",
                     "NR > " + std::to_string(half + 1) + " || $6 !~ /[0-9][^0-9]+[0-9]/",
                     [&](dv::WorkStore& s) { s.SelFirstRecord = 0, s.SelLastRecord = half; },
                     [&](dv::WorkStore& s) { return dv::LineDelMltWorker(s, nullptr, mlt, counts); }});

    dv::DelBlankRecParams blank;
    peers.push_back({"blank records, AND field 12", "$12 != \"\"",
                     [&](dv::WorkStore& s) { selectAll(s), mark(s, {12}); },
                     [&](dv::WorkStore& s) { return dv::DelBlankRecWorker(s, nullptr, blank, counts); }});

    const std::string prog = bench::TempPath("record-delete.awk");
    const std::string awkOut = bench::TempPath("record-delete-awk.csv");
    for (const Peer& p : peers) {
        bench::WriteFile(prog, p.AwkProgram + "\n");
        bench::Pair pair(
            p.Name, p.Name + ": the whole processing (pass, commit, re-index)",
            [&] {
                p.Prepare(store);
                return dv::RunFieldsProcessing(store, nullptr, [&] { return p.Worker(store); }) != 0;
            },
            {{"mawk",
              "LC_ALL=C mawk -F, -v 'RS=\\r\\n' -v 'ORS=\\r\\n' -f " + prog + " " + path + " > " + awkOut,
              session.SameAsWorking(awkOut)}});
        pair.AfterOurs = [&] { session.Undo(); }; // back to the loaded data for the next run
        bench::RunPair(pair, runs);
    }
    std::printf("peak resident memory of the engine process: %.1f MiB\n", bench::PeakRssMiB());
    return 0;
}

bench::Registration reg("record-deletes", "FILE [RUNS]  the five record deletes against mawk", Run);

} // namespace
