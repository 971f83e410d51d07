// char-convert [FILE] [RUNS]: the character commands on a gen-csv file (10^7 records made
// when FILE is not given), each as the whole processing (rewrite, commit and re-index,
// undone after each run), against a peer doing a comparable conversion in the same run:
//   * character-type kinds 1, 4, 10, 11 on every field against nkf;
//   * hiragana to romaji on every field and both kanji-numeral directions (field 5, the
//     addresses with 一丁目; field 9, the amounts) against the Python 3 scripts in
//     bench/char-convert, on the file's first 10^6 records (Python is slow);
//   * check digits (JAN/EAN) on a column of 13-digit codes against mawk;
//   * the look-alike start (copy and patch of 3,000 surveyed hits) against cp.
// Medians of RUNS runs (peers included).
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
#include "platform/Profile.h"
#include "shori/char/ChangeType.h"
#include "shori/char/CheckDigit.h"
#include "shori/char/GoNinsiki.h"
#include "shori/char/KanSuji.h"
#include "view/FieldRewrite.h"

namespace {

namespace fs = std::filesystem;

using bench::Median;

using bench::ShellQuote;

double Shell(const std::string& cmd, int runs) {
    std::vector<double> t;
    for (int i = 0; i < runs; ++i) {
        const double a = bench::Now();
        if (std::system(cmd.c_str()) != 0) return -1.0;
        t.push_back(bench::Now() - a);
    }
    return Median(t);
}

// The first n lines of a file.
bool Head(const std::string& from, const std::string& to, long n) {
    return std::system(
               ("head -n " + std::to_string(n) + " " + ShellQuote(from) + " > " + ShellQuote(to)).c_str()) ==
           0;
}

// A column of random 13-digit codes (nine in ten with a wrong check digit).
void WriteCodes(const std::string& path, long n) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    unsigned long long x = 4901234567890ULL;
    for (long i = 0; i < n; ++i) {
        x = (x * 6364136223846793005ULL + 1442695040888963407ULL);
        std::fprintf(f, "%013llu\r\n", (x >> 11) % 10000000000000ULL);
    }
    std::fclose(f);
}

class Session {
public:
    Session(dv::AppState& app, const std::string& path, int runs) : app_(app), runs_(runs) {
        app.MainView = &store_;
        ok_ = store_.OpenWorkingFile(nullptr, path, 1, "") == 1;
        app.FieldDelimiter.assign(1, ',');
    }
    bool Ok() const { return ok_; }
    dv::WorkStore& Store() { return store_; }
    // Our median for a worker on all records with the fields marked (1-based; none: all).
    double Ours(const std::vector<int>& marks, const std::function<int()>& worker) {
        std::vector<double> t;
        for (int i = 0; i < runs_; ++i) {
            store_.FieldMarks.fill(0);
            if (marks.empty())
                for (int f = 0; f < store_.FieldCount; ++f) store_.FieldMarks[static_cast<size_t>(f)] = 1;
            for (int m : marks) store_.FieldMarks[static_cast<size_t>(m - 1)] = 1;
            store_.SelFirstRecord = 0;
            store_.SelLastRecord = store_.RecordCount - 1;
            const double a = bench::Now();
            const int done = dv::RunFieldsProcessing(store_, nullptr, worker);
            t.push_back(bench::Now() - a);
            if (!done) return -1.0;
            store_.UndoRedo(nullptr, 1);
        }
        return Median(t);
    }
    dv::RecordRange All() { return {0, store_.RecordCount - 1}; }

private:
    dv::AppState& app_;
    dv::WorkStore store_;
    int runs_;
    bool ok_ = false;
};

void Row(const char* name, double mine, const char* peer, double theirs) {
    if (mine < 0 || theirs < 0) {
        std::printf("%-40s failed\n", name);
        return;
    }
    std::printf("%-40s %8.3f s   %-6s %8.3f s   %5.2f x faster\n", name, mine, peer, theirs, theirs / mine);
}

int Run(const std::vector<std::string>& args) {
    const fs::path tmp = fs::temp_directory_path();
    std::string path = !args.empty() ? args[0] : "";
    const int runs = args.size() > 1 ? std::max(1, std::stoi(args[1])) : 3;
    bool made = false;
    if (path.empty()) {
        path = (tmp / "dravelton-char-convert.csv").string();
        if (bench::WriteGenCsv(10000000, path) != 0) return 1;
        made = true;
    }
    for (const char* tool : {"nkf --version", "mawk -W version", "python3 --version"})
        if (std::system((std::string(tool) + " > /dev/null 2>&1").c_str()) != 0) {
            std::fprintf(stderr, "needed for the baselines: nkf, mawk, python3 (%s)\n", tool);
            return 1;
        }
    const std::string dir = DRAVELTON_BENCH_DIR "/char-convert/";
    const std::string out = (tmp / "dravelton-char-convert.out").string();
    bench::HeadlessUi ui;
    dv::MemoryProfile profile;
    dv::AppState app(ui, profile);

    {
        Session s(app, path, runs);
        if (!s.Ok()) return 1;
        std::printf("%d records of %d fields, %.1f MB, %d runs each\n", s.Store().RecordCount,
                    s.Store().FieldCount, static_cast<double>(fs::file_size(path)) / 1e6, runs);
        struct Kind {
            int kind;
            const char* name;
            const char* nkf;
        };
        const Kind kinds[] = {{1, "kind 1 full -> half width, all fields", "-S -s -x -Z4"},
                              {4, "kind 4 katakana half -> full, all", "-S -s"},
                              {10, "kind 10 hiragana -> katakana, all", "-S -s --katakana"},
                              {11, "kind 11 katakana -> hiragana, all", "-S -s --hiragana"}};
        for (const Kind& k : kinds) {
            const double theirs =
                Shell("nkf " + std::string(k.nkf) + " " + ShellQuote(path) + " > " + ShellQuote(out), runs);
            const double mine =
                s.Ours({}, [&] { return dv::ChangeCharType(s.Store(), nullptr, s.All(), k.kind); });
            Row(k.name, mine, "nkf", theirs);
        }

        // The look-alike start: 3,000 hits of digits among the letters of the mail
        // addresses, the file copied and patched, committed; against cp of the file.
        s.Store().FieldMarks.fill(0);
        s.Store().FieldMarks[6] = 1;
        dv::LookalikeSurvey survey;
        survey.Options.Type = 1;
        dv::SurveyLookalikes(s.Store(), nullptr, s.All(), survey);
        std::vector<double> t;
        for (int i = 0; i < runs; ++i) {
            const double a = bench::Now();
            if (!dv::RunFieldsProcessing(s.Store(), nullptr, [&] {
                    return dv::ReplaceLookalikes(s.Store(), nullptr, 1, survey.Hits);
                }))
                return 1;
            t.push_back(bench::Now() - a);
            s.Store().UndoRedo(nullptr, 1);
        }
        const double theirs = Shell("cp " + ShellQuote(path) + " " + ShellQuote(out), runs);
        Row(("look-alike start, " + std::to_string(survey.Hits.size()) + " hits").c_str(), Median(t), "cp",
            theirs);
    }

    {
        const std::string codes = (tmp / "dravelton-char-convert-codes.csv").string();
        WriteCodes(codes, 10000000);
        Session s(app, codes, runs);
        if (!s.Ok()) return 1;
        dv::CheckDigitOptions o;
        const double theirs =
            Shell("mawk -F, -v OFS=, -v 'RS=\r\n' -v 'ORS=\r\n' -f " + ShellQuote(dir + "checkdigit.awk") +
                      " " + ShellQuote(codes) + " > " + ShellQuote(out),
                  runs);
        const double mine =
            s.Ours({1}, [&] { return dv::VerifyCheckDigits(s.Store(), nullptr, s.All(), o); });
        Row("check digits type 0, 10^7 codes", mine, "mawk", theirs);
        fs::remove(codes);
    }

    {
        const std::string head = (tmp / "dravelton-char-convert-1m.csv").string();
        if (!Head(path, head, 1000000)) return 1;
        Session s(app, head, runs);
        if (!s.Ok()) return 1;
        const std::string py = "python3 " + ShellQuote(dir);
        double theirs = Shell(py + "romaji.py " + ShellQuote(head) + " " + ShellQuote(out), 1);
        double mine = s.Ours({}, [&] { return dv::ChangeCharType(s.Store(), nullptr, s.All(), 14); });
        Row("kind 14 hiragana -> romaji, all, 10^6", mine, "python", theirs);
        dv::KanSujiOptions k;
        theirs = Shell(py + "kansuji.py arabic 5 " + ShellQuote(head) + " " + ShellQuote(out), 1);
        mine = s.Ours({5}, [&] { return dv::ConvertKanSuji(s.Store(), nullptr, s.All(), k); });
        Row("kanji -> Arabic, field 5, 10^6", mine, "python", theirs);
        k.Houhou = 1;
        theirs = Shell(py + "kansuji.py kanji 9 " + ShellQuote(head) + " " + ShellQuote(out), 1);
        mine = s.Ours({9}, [&] { return dv::ConvertKanSuji(s.Store(), nullptr, s.All(), k); });
        Row("Arabic -> kanji, field 9, 10^6", mine, "python", theirs);
        fs::remove(head);
    }
    fs::remove(out);
    if (made) fs::remove(path);
    return 0;
}

bench::Registration reg("char-convert", "[FILE] [RUNS]  character commands against nkf, Python, mawk and cp",
                        Run);

} // namespace
