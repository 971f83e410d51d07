// multi-search [FILES] [RUNS] [TERM] and multi-replace [FILES] [RUNS]: a tree of FILES (default
// 1,000) gen-csv files of 10^4 records each (about 1.6 GB), half of them holding the term
// "東京都" and half not. multi-search searches them all and writes the TXT result file (each
// hit with 200 bytes of text either side), against `grep -rFo` of the term writing its
// matches to a file and against `grep -rF -B1 -A1` writing each match's record with the
// records around it (the like-for-like peer: the text around each hit), the hit counts
// compared;
// multi-replace replaces the term (mode 0) in one copy of the tree against `sed -i` in
// another, both copies made afresh before each run (same contents). Before each run, untimed,
// the side's files are read once, so that every side finds them in the page cache as the
// other pairs find their input. Medians of RUNS runs.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <system_error>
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

using bench::ShellQuote;

// Untimed: reads every file of the folder, so that a run finds them in the page cache.
void ReadTree(const fs::path& root) {
    bench::Shell("cat " + ShellQuote(root.string()) + "/*.csv > /dev/null");
}

struct Tree {
    fs::path Root;
    std::vector<std::string> Files;
};

// FILES files; the odd ones have every term replaced by a text of the same length.
bool MakeTree(const fs::path& root, int files, const std::string& term, Tree& tree) {
    const fs::path base = fs::temp_directory_path() / "multi-base.csv";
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
    const int files = static_cast<int>(bench::CountArg(args, 0, 1000));
    const int runs = bench::RunsArg(args, 1);
    const std::string term = dv::Sjis(u8"東京都"), by = dv::Sjis(u8"東京");
    // The searched term: "東京都" unless a third argument (UTF-8) names another.
    const std::string searched = args.size() > 2 ? dv::Utf8ToCp932(args[2]) : term;
    const fs::path tmp = fs::temp_directory_path();
    Tree tree;
    if (!MakeTree(tmp / "multi", files, term, tree)) return 1;
    uintmax_t bytes = 0;
    for (const auto& f : tree.Files) bytes += fs::file_size(f);
    std::printf("%d files, %.1f MB, %d runs each\n", files, static_cast<double>(bytes) / 1e6, runs);
    // The new tree written back first, so that its writeback slows neither side.
    bench::Shell("sync");

    bench::HeadlessUi ui;
    dv::MemoryProfile profile;
    dv::AppState app(ui, profile);
    if (!replace) {
        dv::SearchFileSettings s;
        s.SearchTerm = searched;
        s.ContextLength = 200;
        const std::string ours = bench::TempPath("Result.txt"), peerOut = bench::TempPath("grep.out"),
                          contextOut = bench::TempPath("grep-context.out");
        int64_t hits = 0;
        // The lines of grep's context output that are matches ("path:line"; the lines
        // around them are "path-line"), against ours' hits: the term occurs at most once
        // a record here.
        const auto matchLines = [&] {
            std::ifstream in(contextOut, std::ios::binary);
            const std::string root = tree.Root.string() + "/";
            int64_t n = 0;
            for (std::string line; std::getline(in, line);) {
                if (line.compare(0, root.size(), root) != 0) continue;
                const size_t end = line.find(".csv", root.size());
                if (end != std::string::npos && end + 4 < line.size() && line[end + 4] == ':') ++n;
            }
            return n;
        };
        const auto megabytes = [](const std::string& f) {
            std::error_code ec;
            const auto size = fs::file_size(f, ec);
            return ec ? 0.0 : static_cast<double>(size) / 1e6;
        };
        // grep writes its matches to a file: with its output on /dev/null it would stop
        // at the first match of each file. Its matches alone are the term and the file's
        // name; an entry of ours holds the term with ContextLength bytes of text either
        // side, so the like-for-like peer is grep with the records around each match.
        bench::Pair pair(
            "multi-search",
            "SearchFiles over the files, the entries written straight into the TXT result file",
            [&] {
                dv::SearchResultFile result;
                if (!result.StartText(s, ours)) return false;
                hits = dv::SearchFiles(nullptr, s, tree.Files, "", result);
                return hits >= 0 && dv::WriteSearchResultFile(nullptr, s, ours, result) == 1;
            },
            {{"grep",
              "LC_ALL=C grep -rFo " + ShellQuote(searched) + " " + ShellQuote(tree.Root.string()) + " > " +
                  ShellQuote(peerOut) + "; test $? -le 1",
              bench::CheckBy(
                  "the hit count against grep's matches, one a line",
                  [&] {
                      std::printf(
                          "  %lld hits, result file %.1f MB; grep's matches %.1f MB, with their records "
                          "around %.1f MB\n",
                          static_cast<long long>(hits), megabytes(ours), megabytes(peerOut),
                          megabytes(contextOut));
                      return hits == bench::CountLines(peerOut);
                  })},
             {"grep -B1 -A1",
              "LC_ALL=C grep -rF -B1 -A1 " + ShellQuote(searched) + " " + ShellQuote(tree.Root.string()) +
                  " > " + ShellQuote(contextOut) + "; test $? -le 1",
              bench::CheckBy(
                  "the hit count against grep's match lines, each with the records before and after "
                  "it (about 160 bytes a record either side, ours 200)",
                  [&] { return hits == matchLines(); })}});
        // Each side writes a new file: an older result replaced would also be flushed
        // to the disk before the rename.
        pair.Clean = [&](size_t side) {
            fs::remove(side == 0 ? ours : side == 1 ? peerOut : contextOut);
            ReadTree(tree.Root);
        };
        // Ours writes a context around every hit (about a fifth of the data here): the
        // pages of a first output are paid for before either side's first run.
        pair.FirstRunBytes = static_cast<int64_t>(bytes);
        // A small tree is searched in a tenth of a second: each timed run repeats it.
        pair.RepeatToSeconds = 0.5;
        if (!bench::RunPair(pair, runs).Ok) return 1;
        std::printf("peak resident memory of the process: %.1f MiB\n", bench::PeakRssMiB());
    } else {
        const fs::path mine = tmp / "multi-ours", peerRoot = tmp / "multi-peer";
        std::vector<std::string> mineFiles;
        for (const auto& f : tree.Files) mineFiles.push_back((mine / fs::path(f).filename()).string());
        dv::CharFileSettings s;
        s.Mode = 0;
        s.SearchTerm = term;
        s.Replacement = by;
        dv::WorkStore checker;
        int64_t count = 0;
        bench::Pair pair(
            "multi-replace", "ProcessFilesInList: every 東京都 replaced by 東京 in each file, in place",
            [&] { return (count = dv::ProcessFilesInList(checker, nullptr, s, mineFiles)) >= 0; },
            {{"sed",
              "LC_ALL=C sed -i " + ShellQuote("s/" + term + "/" + by + "/g") + " " +
                  ShellQuote(peerRoot.string()) + "/*.csv",
              bench::CheckBy("the files' contents", [&] {
                  std::printf("  %lld replacements\n", static_cast<long long>(count));
                  return bench::SameFolderContents(mine.string(), peerRoot.string());
              })}});
        // Both copies made afresh from the tree before each run, written back and read.
        pair.Clean = [&](size_t side) {
            const fs::path& to = side == 0 ? mine : peerRoot;
            fs::remove_all(to);
            fs::copy(tree.Root, to, fs::copy_options::recursive);
            std::system("sync");
            ReadTree(to);
        };
        if (!bench::RunPair(pair, runs).Ok) return 1;
    }
    return 0;
}

const bench::Registration search("multi-search", "[FILES] [RUNS] [TERM]",
                                 [](const std::vector<std::string>& a) { return Run(false, a); });
const bench::Registration replace("multi-replace", "[FILES] [RUNS]",
                                  [](const std::vector<std::string>& a) { return Run(true, a); });

} // namespace
