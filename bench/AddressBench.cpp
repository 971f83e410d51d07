// The address jobs of test-data: postal code, prefecture code, prefecture name and split
// on 10^6 addresses written by the random address kind, against a Python script that
// does the same with dicts over the same dictionary (test-data/address.py).
//
// The data: id, the full address ("東京都千代田区丸の内二丁目54番98号") and the same
// without its prefecture name, drawn from every prefecture in record order shuffled.
#include <algorithm>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "Bench.h"
#include "TestData.h"
#include "common/AppState.h"
#include "common/Tables.h"
#include "document/WorkStore.h"
#include "platform/CrtRand.h"
#include "shori/field/Address.h"
#include "shori/field/RandAddress.h"
#include "support/ProgramFolder.h"
#include "view/FieldRewrite.h"

namespace bench {

namespace {

constexpr size_t kAddresses = 1000000;
constexpr size_t kChunk = 100000; // fewer values than the dictionary has: sampled from all prefectures

int WriteAddresses(dv::AppState& app, const std::string& path) {
    app.ProgramFolder = dv::test::FromProgramFolder(DRAVELTON_RES_DIR) + "/";
    const std::unique_ptr<dv::AddressTables> tables = dv::LoadAddressTables(nullptr);
    if (!tables) return 0;
    const dv::RandomAddressOptions o{.PrefName = 1, .CityName = 1, .CityUnder = 1, .Renketu = 1};
    std::vector<std::string> values;
    values.reserve(kAddresses);
    for (uint32_t seed = 1; values.size() < kAddresses; ++seed) {
        dv::CrtSrand(seed);
        const size_t before = values.size();
        dv::DrawRandomAddresses(*tables, o, std::min(kChunk, kAddresses - values.size()), ",",
                                [&](size_t, std::string_view v) { values.emplace_back(v); });
        if (values.size() == before) return 0;
    }
    std::shuffle(values.begin(), values.end(), std::mt19937(7));
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return 0;
    const auto& prefectures = dv::PrefectureTable();
    std::string line;
    for (size_t i = 0; i < values.size(); ++i) {
        const std::string& v = values[i];
        size_t name = 0;
        for (int p = 0; p < dv::PrefectureCount && name == 0; ++p) {
            const std::string_view n = std::string_view(prefectures[static_cast<size_t>(p)]).substr(2);
            if (v.compare(0, n.size(), n) == 0) name = n.size();
        }
        line = std::to_string(i + 1) + "," + v + "," + v.substr(name) + "\r\n";
        std::fwrite(line.data(), 1, line.size(), f);
    }
    return std::fclose(f) == 0 ? 1 : 0;
}

// Job `job` on field `field` (1-based) of every record.
TestDataRegistration AddressJob(int order, const char* name, int job, int field) {
    auto ours = [job, field](dv::AppState& app, dv::WorkStore& store) {
        app.ProgramFolder = dv::test::FromProgramFolder(DRAVELTON_RES_DIR) + "/";
        store.SelFirstRecord = 0;
        store.SelLastRecord = store.RecordCount - 1;
        store.FieldMarks.fill(0);
        store.FieldMarks[static_cast<size_t>(field - 1)] = 1;
        const dv::AddressOptions o{.Job = job};
        return dv::RunFieldsProcessing(store, nullptr,
                                       [&] { return dv::ProcessAddresses(store, nullptr, o); });
    };
    auto peer = [job, field](const std::string& in, const std::string& out) {
        return "python3 " +
               ShellQuote(dv::test::FromProgramFolder(DRAVELTON_BENCH_DIR) + "/test-data/address.py") + " " +
               std::to_string(job) + " " + std::to_string(field) + " " +
               ShellQuote(dv::test::FromProgramFolder(DRAVELTON_RES_DIR) + "/MakeRand.dll") + " " +
               ShellQuote(in) + " " + ShellQuote(out);
    };
    return TestDataRegistration({order, name, ours, "python3", peer, true}, {"addresses", WriteAddresses});
}

TestDataRegistration postal(AddressJob(60, "address 0: postal code (10^6 addresses)", 0, 2));
TestDataRegistration code(AddressJob(61, "address 1: prefecture code", 1, 2));
TestDataRegistration prefName(AddressJob(62, "address 2: prefecture name", 2, 3));
TestDataRegistration split(AddressJob(63, "address 3: split", 3, 2));

} // namespace

} // namespace bench
