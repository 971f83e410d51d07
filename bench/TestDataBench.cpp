// test-data [FILE] [RUNS]: the test-data processings on a gen-csv file (made with 10^6
// records when FILE is not given), each against its peer in the same run (TestData.h).
// Runs alternate, the peer first, so that a busy spell of the machine falls on both;
// medians of RUNS runs (3 when not given) and the ratio peer / ours.
#include "TestData.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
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
#include "view/FieldRewrite.h"

namespace bench {

namespace {

struct Registered {
    TestDataPart Part;
    TestDataSource Source;
};

std::vector<Registered>& Parts() {
    static std::vector<Registered> parts;
    return parts;
}

bool SameFiles(const std::string& a, const std::string& b) {
    std::ifstream x(a, std::ios::binary), y(b, std::ios::binary);
    return std::equal(std::istreambuf_iterator<char>(x), std::istreambuf_iterator<char>(),
                      std::istreambuf_iterator<char>(y), std::istreambuf_iterator<char>());
}

int Run(const std::vector<std::string>& args) {
    namespace fs = std::filesystem;
    const fs::path tmp = fs::temp_directory_path();
    std::string path = !args.empty() ? args[0] : "";
    const int runs = args.size() > 1 ? std::max(1, std::stoi(args[1])) : 3;
    bool made = false;
    if (path.empty()) {
        path = (tmp / "dravelton-test-data.csv").string();
        if (WriteGenCsv(1000000, path) != 0) return 1;
        made = true;
    }
    std::vector<Registered> parts = Parts();
    std::stable_sort(parts.begin(), parts.end(),
                     [](const auto& a, const auto& b) { return a.Part.Order < b.Part.Order; });
    for (const auto& [p, source] : parts) {
        const std::string check = p.PeerName == "mawk" ? "mawk -W version" : p.PeerName + " --version";
        if (std::system((check + " > /dev/null 2>&1").c_str()) != 0) {
            std::fprintf(stderr, "%s is needed for the peer of \"%s\"\n", p.PeerName.c_str(), p.Name.c_str());
            return 1;
        }
    }
    bench::BenchApp session;
    if (!session.Open(path)) return 1;
    dv::AppState& app = session.App;
    dv::WorkStore& store = session.Store;
    app.FieldDelimiter = ",";
    std::printf("%d records of %d fields, %.1f MB, %d runs each\n", store.RecordCount, store.FieldCount,
                static_cast<double>(fs::file_size(path)) / 1e6, runs);

    const std::string peerOut = (tmp / "dravelton-test-data.peer.out").string();
    // The files and stores of the parts with data of their own, by DataName.
    std::map<std::string, std::pair<std::string, std::unique_ptr<dv::WorkStore>>> own;
    for (const auto& [p, source] : parts) {
        std::string in = path;
        dv::WorkStore* data = &store;
        if (!source.Name.empty()) {
            auto& [file, ownStore] = own[source.Name];
            if (!ownStore) {
                file = (tmp / ("dravelton-test-data-" + source.Name + ".csv")).string();
                ownStore = std::make_unique<dv::WorkStore>();
                app.MainView = ownStore.get();
                if (source.Write(app, file) != 1 || !ownStore->OpenWorkingFile(nullptr, file, 1, "")) {
                    std::printf("%-40s no data\n", p.Name.c_str());
                    ownStore.reset();
                    continue;
                }
            }
            in = file;
            data = ownStore.get();
        }
        app.MainView = data;
        std::vector<double> ours, theirs;
        const char* same = "";
        bool failed = false;
        for (int i = 0; i < runs && !failed; ++i) {
            double a = Now();
            failed = std::system(p.Peer(in, peerOut).c_str()) != 0;
            theirs.push_back(Now() - a);
            a = Now();
            failed = p.Ours(app, *data) != 1 || failed;
            ours.push_back(Now() - a);
            if (failed) break;
            if (i == 0 && p.SameOutput) {
                if (data->WorkingFile) data->WorkingFile->Flush();
                same = SameFiles(data->WorkingPath, peerOut) ? "  same output" : "  OUTPUT DIFFERS";
            }
            data->UndoRedo(nullptr, 1);
        }
        if (failed) {
            std::printf("%-40s failed\n", p.Name.c_str());
            continue;
        }
        const double mine = Median(ours), base = Median(theirs);
        std::printf("%-40s %8.3f s   %-7s %8.3f s   %6.2f x as fast%s\n", p.Name.c_str(), mine,
                    p.PeerName.c_str(), base, base / mine, same);
        std::fflush(stdout);
    }
    std::error_code ec;
    fs::remove(peerOut, ec);
    for (auto& [name, entry] : own) {
        entry.second.reset();
        fs::remove(entry.first, ec);
    }
    if (made) fs::remove(path, ec);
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
    o.EndDate = dv::MakeDateValue(9999, 12, 31);
    o.DateForm.YMD_PER = 2;
    o.DateForm.YMD_YOU = 2;
    dv::TextList values;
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
        return dv::CalcElapsedDays(store, nullptr, dv::RecordRange{0, store.RecordCount - 1}, o);
    });
}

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

std::string PythonPeer(const std::string& script, const std::string& in, const std::string& out) {
    return "python3 " + ShellQuote(std::string(DRAVELTON_BENCH_DIR) + "/test-data/" + script) + " " +
           ShellQuote(in) + " " + ShellQuote(out);
}

} // namespace bench
