// test-data [FILE] [RUNS]: the test-data processings on a gen-csv file (made with 10^6
// records when FILE is not given), each against its peer in the same run (TestData.h).
// Medians of RUNS runs (5 when not given) through the shared runner.
#include "TestData.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <vector>

#include "Bench.h"
#include "HeadlessUi.h"
#include "common/AppState.h"
#include "common/TextList.h"
#include "document/WorkStore.h"
#include "shori/common/FieldLoop.h"
#include "shori/field/DateTimeBat.h"
#include "shori/field/KeikaDays.h"
#include "support/ProgramFolder.h"
#include "view/FieldRewrite.h"
#include "view/MainStore.h"

namespace bench {

namespace {

// A part together with its source; an empty Source.Name means the part runs on the gen-csv file.
struct Registered {
    TestDataPart Part;
    TestDataSource Source;
};

// The list is a local static, built on the first call, so a registration in another source file
// can add to it during static initialization, whatever order the files are initialized in.
std::vector<Registered>& Parts() {
    static std::vector<Registered> parts;
    return parts;
}

// Returns 1 when a peer program is missing or the data can't be opened. A part whose own data
// fails is skipped, and a pair's result isn't looked at, so later parts still run and the return
// is 0.
int Run(const std::vector<std::string>& args) {
    const std::string path = DataArg(args, 0, 1000000);
    const int runs = RunsArg(args, 1);
    std::vector<Registered> parts = Parts();
    // Registration order across source files isn't fixed, so Order decides; parts with equal Order
    // stay as they were registered.
    std::stable_sort(parts.begin(), parts.end(),
                     [](const auto& a, const auto& b) { return a.Part.Order < b.Part.Order; });
    // Checked for every part before the data is loaded, so a missing peer ends the command before
    // anything is timed.
    for (const auto& [p, source] : parts)
        if (!HaveTools({p.PeerName.c_str()})) return 1;
    BenchApp session;
    if (!session.OpenCsv(path, runs)) return 1;
    dv::AppState& app = session.App;
    dv::WorkStore& store = session.Store;
    const std::string peerOut = TempPath("test-data.peer.out");
    // The files and stores of the parts with data of their own, by DataName.
    std::map<std::string, std::pair<std::string, std::unique_ptr<dv::WorkStore>>> own;
    for (const auto& [p, source] : parts) {
        std::string in = path;
        dv::WorkStore* data = &store;
        if (!source.Name.empty()) {
            // The first part of a Name finds a null store here and writes and opens the file;
            // later parts of that Name reuse both.
            auto& [file, ownStore] = own[source.Name];
            if (!ownStore) {
                file = TempPath("test-data-" + source.Name + ".csv");
                ownStore = std::make_unique<dv::WorkStore>();
                dv::MainStore() = ownStore.get();
                if (source.Write(app, file) != 1 || !ownStore->OpenWorkingFile(nullptr, file, 1, "")) {
                    std::printf("%-40s no data\n", p.Name.c_str());
                    // Back to null, so the next part of the same Name tries again instead of
                    // running on a store that didn't load.
                    ownStore.reset();
                    continue;
                }
            }
            in = file;
            data = ownStore.get();
        }
        // Set for each part, because the part before may have left another store as the main one.
        dv::MainStore() = data;
        Pair pair(
            p.Name, p.Name + ": the whole processing (values, rewrite, commit, re-index)",
            [&] { return p.Ours(app, *data) == 1; },
            {{p.PeerName, p.Peer(in, peerOut),
              p.SameOutput ? CheckBy("byte for byte",
                                     [&] {
                                         // The comparison reads the file on disk, so bytes still
                                         // buffered have to be written out first.
                                         if (data->WorkingFile) data->WorkingFile->Flush();
                                         return SameFiles(data->WorkingPath, peerOut);
                                     })
                           : NotCompared("random values, drawn by another generator than the peer's")}});
        // Takes back the committed level, so every run starts from the same records.
        pair.AfterOurs = [&] { data->UndoRedo(nullptr, 1); };
        RunPair(pair, runs);
    }
    for (auto& [name, entry] : own) entry.second.reset();
    return 0;
}

Registration reg("test-data", "[FILE] [RUNS]  test-data processings against their peers (python3, mawk)",
                 Run);

// ---- the date and time series and the elapsed days ----

// Right of field 2: 2000/01/01,土曜日 onwards, up to 9999-12-31, then empty fields.
int DateSeries(dv::AppState& app, dv::WorkStore& store) {
    dv::DateTimeBatOptions o;
    o.SelField = 1;
    o.MakeField = 2;
    o.StartDate = dv::MakeDateValue(2000, 1, 1);
    // Both ends included, these are 2,921,940 days (20 cycles of 146,097), so at one day per
    // record a file of 1,000,000 records doesn't reach the end date.
    o.EndDate = dv::MakeDateValue(9999, 12, 31);
    o.DateForm.YMD_PER = 2;
    o.DateForm.YMD_YOU = 2;
    dv::TextList values;
    // Built within the processing being timed, so its cost counts in ours.
    dv::BuildDateSeries(app, o, store.RecordCount, values);
    return dv::RunFieldsProcessing(store, nullptr,
                                   [&] { return dv::RunDateTimeSeries(store, nullptr, o, values); });
}

// Days from field 8 to field 11, after field 11.
int ElapsedDays(dv::AppState&, dv::WorkStore& store) {
    dv::KeikaDaysOptions o;
    o.DateFieldNo[0] = 8;
    o.DateFieldNo[1] = 11;
    o.ResultFieldPos = 11;
    return dv::RunFieldsProcessing(store, nullptr, [&] {
        // The last index is included: 1,000,000 records give 0 to 999,999.
        return dv::CalcElapsedDays(store, nullptr, dv::RecordRange{0, store.RecordCount - 1}, o);
    });
}

// Order 10 puts this before the elapsed days at 50; the final true asks for identical bytes.
TestDataRegistration dateSeries({10, "date series with weekday, after field 2", DateSeries, "python3",
                                 [](const std::string& in, const std::string& out) {
                                     return PythonPeer("dateseries.py", in, out);
                                 },
                                 true});
TestDataRegistration elapsedDays(
    {50, "elapsed days from field 8 to 11", ElapsedDays, "python3",
     [](const std::string& in, const std::string& out) { return PythonPeer("elapsed.py", in, out); }, true});

} // namespace

TestDataRegistration::TestDataRegistration(TestDataPart part, TestDataSource source) {
    Parts().push_back({std::move(part), std::move(source)});
}

// The script is looked up from the program's folder, not the current one, and each path is quoted
// for the shell.
std::string PythonPeer(const std::string& script, const std::string& in, const std::string& out) {
    return "python3 " +
           ShellQuote(dv::test::FromProgramFolder(DRAVELTON_BENCH_DIR) + "/test-data/" + script) + " " +
           ShellQuote(in) + " " + ShellQuote(out);
}

} // namespace bench
