// char-convert [FILE] [RUNS]: the character commands on a gen-csv file (10^7 records made
// when FILE is not given), each as the whole processing (rewrite, commit and re-index,
// undone after each run), against a peer doing a comparable conversion in the same run:
//   * character-type kinds 1, 4, 10, 11 on every field against nkf;
//   * hiragana to romaji on every field and both kanji-numeral directions (field 5, the
//     addresses with 一丁目; field 9, the amounts) against the Python 3 scripts in
//     bench/char-convert, on the file's first 10^6 records (Python is slow);
//   * check digits (JAN/EAN) on a column of 13-digit codes against mawk;
//   * the look-alike start (copy and patch of 3,000 surveyed hits) against cp.
// Medians of RUNS runs (one run of the Python peers).
#include <algorithm>
#include <cstdio>
#include <cstdlib>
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
#include "support/ProgramFolder.h"
#include "view/FieldRewrite.h"

namespace {

using bench::ShellQuote;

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

int Run(const std::vector<std::string>& args) {
    const std::string path = bench::DataArg(args, 0, 10000000);
    const int runs = bench::RunsArg(args, 1);
    if (!bench::HaveTools({"nkf", "mawk", "python3"})) return 1;
    const std::string dir = dv::test::FromProgramFolder(DRAVELTON_BENCH_DIR) + "/char-convert/";
    const std::string out = bench::TempPath("char-convert.out");
    bench::BenchApp session;
    if (!session.OpenCsv(path, runs)) return 1;
    dv::WorkStore& store = session.Store;
    auto all = [&] { return session.All(); };
    int rowRuns = runs;
    const std::string toOut = " > " + ShellQuote(out);
    // Ours on the marked fields (none: all) against a peer writing `out`.
    auto row = [&](const char* name, std::vector<int> marks, const std::function<int()>& worker,
                   const char* peer, const std::string& command, bench::Check check) {
        if (marks.empty()) marks = session.AllFields();
        session.Compare(name, marks, worker, {{peer, command, std::move(check)}}, rowRuns);
    };

    struct Kind {
        int kind;
        const char* name;
        const char* nkf;
        const char* differs; // why nkf's output is not ours, or nullptr
    };
    const Kind kinds[] = {
        {1, "kind 1 full -> half width, all fields", "-S -s -x -Z4",
         "nkf -Z4 turns full-width letters, digits and kana to half width, ours also the symbols"},
        {4, "kind 4 katakana half -> full, all", "-S -s", nullptr},
        {10, "kind 10 hiragana -> katakana, all", "-S -s --katakana", nullptr},
        {11, "kind 11 katakana -> hiragana, all", "-S -s --hiragana", nullptr}};
    for (const Kind& k : kinds)
        row(
            k.name, {}, [&] { return dv::ChangeCharType(store, nullptr, all(), k.kind); }, "nkf",
            "nkf " + std::string(k.nkf) + " " + ShellQuote(path) + toOut,
            k.differs ? bench::NotCompared(k.differs) : session.SameAsWorking(out));

    // The look-alike start: 3,000 hits of digits among the letters of the mail
    // addresses, the file copied and patched, committed; against cp of the file.
    store.FieldMarks.fill(0);
    store.FieldMarks[6] = 1;
    dv::LookalikeSurvey survey;
    survey.Options.Type = 1;
    dv::SurveyLookalikes(store, nullptr, all(), survey);
    session.Compare(
        "look-alike start, " + std::to_string(survey.Hits.size()) + " hits", {7},
        [&] { return dv::ReplaceLookalikes(store, nullptr, 1, survey.Hits); },
        {bench::FloorPeer("cp", "cp " + ShellQuote(path) + " " + ShellQuote(out),
                          "cp only copies the file, ours copies it and patches the hits")},
        rowRuns);

    // Check digits on a column of 10^7 codes.
    const std::string codes = bench::TempPath("char-convert-codes.csv");
    WriteCodes(codes, 10000000);
    if (!session.Open(codes)) return 1;
    dv::CheckDigitOptions o;
    row(
        "check digits type 0, 10^7 codes", {1},
        [&] { return dv::VerifyCheckDigits(store, nullptr, all(), o); }, "mawk",
        "LC_ALL=C mawk -F, -v OFS=, -v 'RS=\r\n' -v 'ORS=\r\n' -f " + ShellQuote(dir + "checkdigit.awk") +
            " " + ShellQuote(codes) + toOut,
        session.SameAsWorking(out));

    // Python is slow: the file's first 10^6 records.
    const std::string head = bench::TempPath("char-convert-1m.csv");
    if (!Head(path, head, 1000000) || !session.Open(head)) return 1;
    session.App.FieldDelimiter.assign(1, ',');
    const std::string py = "python3 " + ShellQuote(dir);
    rowRuns = 1;
    row(
        "kind 14 hiragana -> romaji, all, 10^6", {},
        [&] { return dv::ChangeCharType(store, nullptr, all(), 14); }, "python3",
        py + "romaji.py " + ShellQuote(head) + " " + ShellQuote(out), session.SameAsWorking(out));
    dv::KanSujiOptions k;
    row(
        "kanji -> Arabic, field 5, 10^6", {5}, [&] { return dv::ConvertKanSuji(store, nullptr, all(), k); },
        "python3", py + "kansuji.py arabic 5 " + ShellQuote(head) + " " + ShellQuote(out),
        session.SameAsWorking(out));
    dv::KanSujiOptions arabic = k;
    arabic.Houhou = 1;
    row(
        "Arabic -> kanji, field 9, 10^6", {9},
        [&] { return dv::ConvertKanSuji(store, nullptr, all(), arabic); }, "python3",
        py + "kansuji.py kanji 9 " + ShellQuote(head) + " " + ShellQuote(out), session.SameAsWorking(out));
    return 0;
}

bench::Registration reg("char-convert", "[FILE] [RUNS]  character commands against nkf, Python, mawk and cp",
                        Run);

} // namespace
