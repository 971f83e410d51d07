// char-replace [FILE] [RUNS]: the character commands on a gen-csv file (made with 10^7
// records when FILE is not given), each as the whole processing (rewrite, commit and
// re-index, then undone), against sed and mawk doing the same rewrite into a file in the
// same run. Medians of RUNS runs.
//
// Many pairs: every occurrence of each pair in list order (the method that sed's s///g
// lines give), with 100 and with 5,000 literal pairs of which the data's own words are a
// few dozen. sed tries every pair on every line, so the 5,000-pair peer is timed on the
// first 10^5 records, and ours is timed on that same prefix beside its full-file time.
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
#include "platform/Cp932.h"
#include "shori/char/BoxDel.h"
#include "shori/char/CharCng.h"
#include "shori/char/CharOne.h"
#include "shori/char/FieldMoji.h"
#include "shori/char/FieldMojiDel.h"
#include "view/FieldRewrite.h"

namespace {

namespace fs = std::filesystem;

using bench::Median;

using bench::ShellQuote;

// Pairs whose bytes sed reads literally (no regex or command characters, none as a trail byte).
bool SedSafe(const std::string& s) {
    return s.find_first_of("\\/.[]*^$&") == std::string::npos;
}

std::string Tag(const char* lead, size_t n) {
    std::string t(lead);
    t += std::to_string(n);
    t += '>';
    return t;
}

// `count` pairs: the words of the generated data first (each to a short tag), then words
// that look alike but do not occur.
dv::ReplacementPairs MakePairs(int count) {
    const char8_t* words[] = {
        u8"佐藤",     u8"鈴木",     u8"高橋",   u8"田中",         u8"伊藤",       u8"渡辺",
        u8"山本",     u8"中村",     u8"小林",   u8"加藤",         u8"吉田",       u8"山田",
        u8"佐々木",   u8"山口",     u8"松本",   u8"井上",         u8"太郎",       u8"花子",
        u8"一郎",     u8"美咲",     u8"翔太",   u8"陽菜",         u8"大輔",       u8"結衣",
        u8"健太",     u8"さくら",   u8"東京都", u8"大阪府",       u8"北海道",     u8"愛知県",
        u8"福岡県",   u8"神奈川県", u8"京都府", u8"兵庫県",       u8"宮城県",     u8"広島県",
        u8"中央区",   u8"港町",     u8"緑ヶ丘", u8"桜台",         u8"本町",       u8"栄町",
        u8"一丁目",   u8"二丁目",   u8"三丁目", u8"コーポ青葉",   u8"サンハイツ", u8"シルバー",
        u8"ゴールド", u8"プラチナ", u8"要確認", u8"ポイント移行", u8"タナカ",     u8"ヤマダ",
        u8"ササキ",   u8"イノウエ", u8"ハナコ", u8"サクラ"};
    dv::ReplacementPairs p;
    for (const char8_t* w : words) {
        if (static_cast<int>(p.BeforeStrings.size()) >= count) break;
        const std::string b = dv::Sjis(w);
        if (!SedSafe(b)) continue;
        p.BeforeStrings.push_back(b);
        p.AfterStrings.push_back(Tag("<", p.BeforeStrings.size()));
    }
    const std::string town = dv::Sjis(u8"大字"), street = dv::Sjis(u8"番地");
    for (int k = 0; static_cast<int>(p.BeforeStrings.size()) < count; ++k) {
        p.BeforeStrings.push_back(town + std::to_string(10000 + k) + street);
        p.AfterStrings.push_back(Tag("<x", static_cast<size_t>(k)));
    }
    return p;
}

std::string SedScript(const dv::ReplacementPairs& p) {
    std::string s;
    for (int k = 0; k < p.PairCount(); ++k)
        s += "s/" + p.BeforeStrings[static_cast<size_t>(k)] + "/" + p.AfterStrings[static_cast<size_t>(k)] +
             "/g\n";
    return s;
}

int Run(const std::vector<std::string>& args) {
    const fs::path tmp = fs::temp_directory_path();
    std::string path = !args.empty() ? args[0] : "";
    const int runs = args.size() > 1 ? std::max(1, std::stoi(args[1])) : 3;
    bool made = false;
    if (path.empty()) {
        path = (tmp / "dravelton-char-replace.csv").string();
        if (bench::WriteGenCsv(10000000, path) != 0) return 1;
        made = true;
    }
    if (std::system("mawk -W version > /dev/null 2>&1") != 0 ||
        std::system("sed --version > /dev/null 2>&1") != 0) {
        std::fprintf(stderr, "mawk and sed are needed for the baselines\n");
        return 1;
    }
    // The first 10^5 records for the 5,000-pair peer.
    const std::string prefix = (tmp / "dravelton-char-replace-head.csv").string();
    if (std::system(("head -n 100000 " + ShellQuote(path) + " > " + ShellQuote(prefix)).c_str()) != 0)
        return 1;

    bench::HeadlessUi ui;
    dv::MemoryProfile profile;
    dv::AppState app(ui, profile);
    app.FieldDelimiter = std::string(1, ',');
    dv::WorkStore store;
    app.MainView = &store;
    auto open = [&](const std::string& file) {
        if (!store.OpenWorkingFile(nullptr, file, 1, "")) return false;
        app.FieldDelimiter = std::string(1, ',');
        return true;
    };
    if (!open(path)) return 1;
    std::printf("%d records of %d fields, %.1f MB, %d runs each\n", store.RecordCount, store.FieldCount,
                static_cast<double>(fs::file_size(path)) / 1e6, runs);

    const std::string peerOut = (tmp / "dravelton-char-replace.peer.out").string();
    auto peer = [&](const std::string& command, const std::string& file, int times) {
        const std::string cmd = "LC_ALL=C " + command + " " + ShellQuote(file) + " > " + ShellQuote(peerOut);
        std::vector<double> t;
        for (int i = 0; i < times; ++i) {
            const double a = bench::Now();
            if (std::system(cmd.c_str()) != 0) return -1.0;
            t.push_back(bench::Now() - a);
        }
        return Median(t);
    };
    auto awk = [&](const char* program) {
        return "mawk -F, -v OFS=, -f " +
               ShellQuote(std::string(DRAVELTON_BENCH_DIR) + "/char-replace/" + program);
    };
    // Each run on all records with the given fields (1-based; empty: all) marked.
    auto ours = [&](const std::vector<int>& marks, const std::function<int()>& worker) {
        std::vector<double> t;
        for (int i = 0; i < runs; ++i) {
            store.FieldMarks.fill(0);
            if (marks.empty())
                std::fill(store.FieldMarks.begin(), store.FieldMarks.begin() + store.FieldCount, 1);
            for (int m : marks) store.FieldMarks[static_cast<size_t>(m - 1)] = 1;
            store.SelFirstRecord = 0;
            store.SelLastRecord = store.RecordCount - 1;
            const double a = bench::Now();
            const int done = dv::RunFieldsProcessing(store, nullptr, worker);
            t.push_back(bench::Now() - a);
            if (!done) return -1.0;
            store.UndoRedo(nullptr, 1);
        }
        return Median(t);
    };
    auto row = [&](const char* name, double mine, const char* peerName, double theirs) {
        std::printf("%-42s %8.3f s   %-5s %8.3f s   %5.2f x %s\n", name, mine, peerName, theirs,
                    theirs > 0 ? mine / theirs : 0.0, peerName);
        std::fflush(stdout);
    };
    auto all = [&] { return dv::RecordRange{0, store.RecordCount - 1}; };

    dv::CharCngOptions every;
    every.Houhou = 2;
    every.OnlyOne = 0;
    const dv::ReplacementPairs p100 = MakePairs(100), p5000 = MakePairs(5000);
    const std::string sed100 = (tmp / "dravelton-char-replace-100.sed").string();
    const std::string sed5000 = (tmp / "dravelton-char-replace-5000.sed").string();
    std::ofstream(sed100, std::ios::binary) << SedScript(p100);
    std::ofstream(sed5000, std::ios::binary) << SedScript(p5000);

    row("many pairs: 100, every occurrence",
        ours({}, [&] { return dv::ReplaceFieldsByPairs(store, nullptr, all(), p100, every); }), "sed",
        peer("sed -f " + ShellQuote(sed100), path, runs));
    row("many pairs: 5,000, every occurrence",
        ours({}, [&] { return dv::ReplaceFieldsByPairs(store, nullptr, all(), p5000, every); }), "sed", -1);

    dv::CharOneOptions one;
    one.Goku1 = dv::Sjis(u8"東京都");
    one.Goku2 = dv::Sjis(u8"東京");
    long long count = 0;
    row("one string, whole field",
        ours({}, [&] { return dv::ReplaceSingleString(store, nullptr, all(), one, nullptr, count); }), "sed",
        peer("sed " + ShellQuote("s/" + one.Goku1 + "/" + one.Goku2 + "/g"), path, runs));

    dv::FieldMojiOptions add;
    add.Houhou = 1;
    add.AddMoji = "#";
    row("adding characters: a string in front",
        ours({}, [&] { return dv::AddCharactersToFields(store, nullptr, all(), add); }), "mawk",
        peer(awk("addfront.awk"), path, runs));

    dv::FieldMojiDelOptions del;
    del.DelMoji = "0";
    row("deleting runs: leading zeros of field 1",
        ours({1}, [&] { return dv::DeleteConsecutiveChars(store, nullptr, all(), del); }), "mawk",
        peer(awk("leadingzeros.awk"), path, runs));

    // The address field wrapped in parentheses (committed once), then the enclosures deleted.
    dv::FieldMojiOptions wrap;
    wrap.Houhou = 2;
    if (ours({5}, [&] { return dv::AddCharactersToFields(store, nullptr, all(), wrap); }) < 0) return 1;
    store.UndoRedo(nullptr, 0); // the wrapped data stay for the runs below
    const std::string wrapped = (tmp / "dravelton-char-replace-wrapped.csv").string();
    if (!store.WorkingFile) return 1;
    store.WorkingFile->Flush();
    fs::copy_file(store.WorkingPath, wrapped, fs::copy_options::overwrite_existing);
    dv::BoxDelOptions box;
    std::tie(box.BoxMojiL, box.BoxMojiR) = dv::BuiltInBrackets(0);
    row("enclosed strings deleted (address in parentheses)",
        ours({}, [&] { return dv::ProcessEnclosedStrings(store, nullptr, all(), box, count); }), "sed",
        peer("sed " + ShellQuote("s/([^)]*)/()/g"), wrapped, runs));

    // The 5,000 pairs against sed on the same first 10^5 records.
    if (!open(prefix)) return 1;
    row("many pairs: 5,000, first 10^5 records",
        ours({}, [&] { return dv::ReplaceFieldsByPairs(store, nullptr, all(), p5000, every); }), "sed",
        peer("sed -f " + ShellQuote(sed5000), prefix, 1));

    std::error_code ec;
    for (const std::string& f : {peerOut, prefix, sed100, sed5000, wrapped}) fs::remove(f, ec);
    if (made) fs::remove(path, ec);
    return 0;
}

bench::Registration reg("char-replace", "[FILE] [RUNS]  character replacement commands against sed and mawk",
                        Run);

} // namespace
