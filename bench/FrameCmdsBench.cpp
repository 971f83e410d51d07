// csv-to-tsv FILE [REPEATS]: the in-place conversion of the loaded comma data to the first
//   free delimiter candidate (candidate search and rewrite) against `LC_ALL=C tr , '|'`
//   on the same file, the outputs compared byte for byte.
// copy-fields FILE F1,F2 [REPEATS]: the copy command's text of two marked fields of every
//   record against `cut -d, -fF1,F2`, the lines compared.
// Both through the shared runner: alternated runs, medians, ratios ours / peer.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "Bench.h"
#include "HeadlessUi.h"
#include "common/AppState.h"
#include "document/DelimiterConvert.h"
#include "document/WorkStore.h"
#include "view/ViewCommands.h"

namespace {

using bench::ShellQuote;

// The data loaded without the question about the chosen delimiter.
bool Load(bench::BenchApp& session, const std::string& path, int runs) {
    session.Profile.WriteInt("Sys", "DspSepa", 0);
    return session.OpenCsv(path, runs);
}

int CsvToTsv(const std::vector<std::string>& args) {
    if (args.empty()) {
        std::fprintf(stderr, "usage: csv-to-tsv FILE [REPEATS]\n");
        return 2;
    }
    const int runs = bench::RunsArg(args, 1);
    bench::BenchApp session;
    if (!Load(session, args[0], runs)) return 1;
    const std::string trOut = bench::TempPath("csv-to-tsv.tr");
    bench::Pair pair("csv-to-tsv",
                     "ConvertCsvToTsv: the first delimiter candidate absent from the data searched, then "
                     "every comma of the working file replaced by it in place",
                     [&] { return dv::ConvertCsvToTsv(session.Store, nullptr, {}) != 0; },
                     {{"tr", "LC_ALL=C tr , '|' < " + ShellQuote(args[0]) + " > " + ShellQuote(trOut),
                       session.SameAsWorking(trOut)}});
    // Back to commas, untimed, after the outputs were compared.
    pair.AfterOurs = [&] { dv::ConvertTsvToCsv(session.Store, nullptr, {}); };
    bench::RunPair(pair, runs);
    std::remove(trOut.c_str());
    return 0;
}

int CopyFields(const std::vector<std::string>& args) {
    if (args.size() < 2) {
        std::fprintf(stderr, "usage: copy-fields FILE F1,F2 [REPEATS]\n");
        return 2;
    }
    const int runs = bench::RunsArg(args, 2);
    const int f1 = std::atoi(args[1].c_str());
    const size_t comma = args[1].find(',');
    const int f2 = comma == std::string::npos ? f1 : std::atoi(args[1].c_str() + comma + 1);
    bench::BenchApp session;
    if (!Load(session, args[0], runs) || f1 < 1 || f2 < 1 || f1 > dv::MaxFields || f2 > dv::MaxFields)
        return 1;
    dv::WorkStore& store = session.Store;
    store.FieldMarks[static_cast<size_t>(f1 - 1)] = store.FieldMarks[static_cast<size_t>(f2 - 1)] = 1;
    store.CurrentField = f1 - 1;
    const std::string cutOut = bench::TempPath("copy-fields.cut"),
                      oursOut = bench::TempPath("copy-fields.ours");
    std::string text;
    bench::RunPair(
        {"copy-fields " + args[1],
         "GetSelectionText: the marked fields of every record as one text in memory, comma "
         "between fields, LF after each record",
         [&] {
             text = dv::GetSelectionText(store, nullptr, 2, 0);
             return !text.empty();
         },
         {{"cut", "LC_ALL=C cut -d, -f" + args[1] + " " + ShellQuote(args[0]) + " > " + ShellQuote(cutOut),
           bench::CheckBy(
               "line by line, CR LF as LF (ours' text written out untimed)",
               [&] { return bench::WriteFile(oursOut, text) && bench::SameLines(oursOut, cutOut); })}}},
        runs);
    std::printf("  %zu bytes of text\n", text.size());
    std::remove(cutOut.c_str());
    std::remove(oursOut.c_str());
    return 0;
}

bench::Registration csvToTsv("csv-to-tsv", "FILE [REPEATS]  in-place CSV to TSV against tr", CsvToTsv);
bench::Registration copyFields("copy-fields", "FILE F1,F2 [REPEATS]  copied text of two fields against cut",
                               CopyFields);

} // namespace
