// multi-search [FILES] [RUNS] [TERM] and multi-replace [FILES] [RUNS]: a tree of FILES (default
// 1,000) gen-csv files of 10^4 records each (about 1 GB), half of them holding the term
// "東京都" and half not. multi-search searches them all against `grep -rFo` of the term;
// multi-replace replaces the term (mode 0) in one copy of the tree against `sed -i` in
// another, both copies made afresh before each run. Medians of RUNS runs.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "Bench.h"
#include "HeadlessUi.h"
#include "common/AppState.h"
#include "document/WorkStore.h"
#include "platform/Cp932.h"
#include "tools/CharFile.h"
#include "tools/SearchFile.h"

namespace {

namespace fs = std::filesystem;

using bench::Median;

using bench::ShellQuote;

struct Tree {
    fs::path Root;
    std::vector<std::string> Files;
};

// FILES files; the odd ones have every term replaced by a text of the same length.
bool MakeTree(const fs::path& root, int files, const std::string& term, Tree& tree) {
    const fs::path base = fs::temp_directory_path() / "dravelton-multi-base.csv";
    if (bench::WriteGenCsv(10000, base.string()) != 0) return false;
    std::ostringstream s;
    s << std::ifstream(base, std::ios::binary).rdbuf();
    const std::string with = s.str();
    const std::string other = dv::Sjis(u8"京東都");
    std::string without;
    size_t from = 0;
    for (size_t p; (p = with.find(term, from)) != std::string::npos; from = p + term.size()) {
        without.append(with, from, p - from);
        without += other;
    }
    without.append(with, from, std::string::npos);
    fs::remove(base);
    fs::remove_all(root);
    fs::create_directories(root);
    tree.Root = root;
    for (int i = 0; i < files; ++i) {
        std::string name = std::to_string(i);
        name += ".csv";
        const fs::path f = root / name;
        std::ofstream(f, std::ios::binary) << (i % 2 ? without : with);
        tree.Files.push_back(f.string());
    }
    return true;
}

int Run(bool replace, const std::vector<std::string>& args) {
    const int files = !args.empty() ? std::max(1, std::stoi(args[0])) : 1000;
    const int runs = args.size() > 1 ? std::max(1, std::stoi(args[1])) : 3;
    const std::string term = dv::Sjis(u8"東京都"), by = dv::Sjis(u8"東京");
    // The searched term: "東京都" unless a third argument (UTF-8) names another.
    const std::string searched = args.size() > 2 ? dv::Utf8ToCp932(args[2]) : term;
    const fs::path tmp = fs::temp_directory_path();
    Tree tree;
    if (!MakeTree(tmp / "dravelton-multi", files, term, tree)) return 1;
    uintmax_t bytes = 0;
    for (const auto& f : tree.Files) bytes += fs::file_size(f);
    std::printf("%d files, %.1f MB, %d runs each\n", files, static_cast<double>(bytes) / 1e6, runs);

    bench::HeadlessUi ui;
    dv::MemoryProfile profile;
    dv::AppState app(ui, profile);
    std::vector<double> ours, peers;
    if (!replace) {
        dv::SearchFileSettings s;
        s.SearchTerm = searched;
        s.ContextLength = 200;
        for (int r = 0; r < runs; ++r) {
            std::string result;
            double a = bench::Now();
            const int64_t hits = dv::SearchFiles(nullptr, s, tree.Files, "", result);
            ours.push_back(bench::Now() - a);
            if (r == 0)
                std::printf("%lld hits, result %.1f MB\n", static_cast<long long>(hits), result.size() / 1e6);
            a = bench::Now();
            if (std::system(("LC_ALL=C grep -rFo " + ShellQuote(searched) + " " +
                             ShellQuote(tree.Root.string()) + " > /dev/null")
                                .c_str()) > 256)
                return 1;
            peers.push_back(bench::Now() - a);
        }
        std::printf("multi-search %8.3f s   grep -rFo %8.3f s   %5.2f x grep\n", Median(ours), Median(peers),
                    Median(ours) / Median(peers));
    } else {
        const fs::path peerRoot = tmp / "dravelton-multi-peer";
        for (int r = 0; r < runs; ++r) {
            fs::remove_all(peerRoot);
            fs::copy(tree.Root, peerRoot, fs::copy_options::recursive);
            Tree mine;
            if (!MakeTree(tmp / "dravelton-multi", files, term, mine)) return 1;
            std::system("sync");
            dv::CharFileSettings s;
            s.Mode = 0;
            s.SearchTerm = term;
            s.Replacement = by;
            dv::WorkStore checker;
            double a = bench::Now();
            const int64_t count = dv::ProcessFilesInList(checker, nullptr, s, mine.Files);
            ours.push_back(bench::Now() - a);
            if (r == 0) std::printf("%lld replacements\n", static_cast<long long>(count));
            a = bench::Now();
            const std::string cmd = "LC_ALL=C sed -i " + ShellQuote("s/" + term + "/" + by + "/g") + " " +
                                    ShellQuote(peerRoot.string()) + "/*.csv";
            if (std::system(cmd.c_str()) != 0) return 1;
            peers.push_back(bench::Now() - a);
        }
        fs::remove_all(peerRoot);
        std::printf("multi-replace %8.3f s   sed -i %8.3f s   %5.2f x sed\n", Median(ours), Median(peers),
                    Median(ours) / Median(peers));
    }
    fs::remove_all(tree.Root);
    return 0;
}

const bench::Registration search("multi-search", "[FILES] [RUNS] [TERM]",
                                 [](const std::vector<std::string>& a) { return Run(false, a); });
const bench::Registration replace("multi-replace", "[FILES] [RUNS]",
                                  [](const std::vector<std::string>& a) { return Run(true, a); });

} // namespace
