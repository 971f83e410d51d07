// view-cmds [RECORDS] [REPEATS]: generates a CSV file of RECORDS records of ten fields,
// opens it into the working-file store and times the view commands that pass over every
// record, each as the whole processing (rewrite, commit and re-index): the delete, move
// and join of fields against mawk doing the same rewrite into a file, the others against
// a plain copy of every record through the same protocol. Each run is undone before the next.
// Then the search on three kinds of data against `grep -c -F` on the same file, the
// counts compared. All through the shared runner: alternated runs, medians.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "Bench.h"
#include "HeadlessUi.h"
#include "common/AppState.h"
#include "document/WorkStore.h"
#include "platform/Cp932.h"
#include "view/CellEdit.h"
#include "view/FieldRewrite.h"
#include "view/GridState.h"
#include "view/Search.h"
#include "view/ViewCommands.h"

namespace {

// The view commands' data: ten ASCII fields, "field<k>-<record mod 9973>"; the first
// record ends with `firstEnd` and the last with `lastEnd`.
void WriteTenFieldCsv(int records, const std::string& path, const std::string& firstEnd = {},
                      const std::string& lastEnd = {}) {
    std::ofstream out(path, std::ios::binary);
    std::string line;
    for (int r = 0; r < records; ++r) {
        line.clear();
        for (int f = 0; f < 10; ++f) {
            if (f) line += ',';
            line += "field" + std::to_string(f) + "-" + std::to_string(r % 9973);
        }
        if (r == 0) line += firstEnd;
        if (r == records - 1) line += lastEnd;
        line += "\r\n";
        out << line;
    }
}

// Text of double-byte characters only: kanji and kana words, about 80 characters a line,
// one field; every 9,973rd line holds the rare word.
void WriteDoubleByteText(int records, const std::string& path) {
    const char8_t* words[] = {u8"東京都", u8"大阪府",   u8"名古屋市", u8"佐藤",     u8"鈴木",
                              u8"高橋",   u8"たなか",   u8"いとう",   u8"わたなべ", u8"サトウ",
                              u8"スズキ", u8"ポイント", u8"住所変更", u8"会員番号", u8"お問い合わせ",
                              u8"ご案内", u8"中央区",   u8"緑ヶ丘",   u8"様",       u8"、",
                              u8"。",     u8"　"};
    std::vector<std::string> table;
    for (const char8_t* w : words) table.push_back(dv::Sjis(w));
    const std::string rare = dv::Sjis(u8"珍品");
    std::ofstream out(path, std::ios::binary);
    std::string line;
    uint32_t x = 12345;
    for (int r = 0; r < records; ++r) {
        line.clear();
        if (r % 9973 == 9972) line += rare;
        while (line.size() < 160) {
            x = x * 1103515245u + 12345u;
            line += table[(x >> 16) % table.size()];
        }
        line += "\r\n";
        out << line;
    }
}

// The search over three kinds of data (the view commands' ASCII data, the gen-csv member
// list, text of double-byte characters) against `grep -c -F` on the same working copy in
// the same run: a term that occurs nowhere (a full scan, against `grep -c`) and a rare
// term (the hit list, against `grep -o`, every occurrence). grep's output goes to a file:
// with its output on /dev/null it stops at the first match.
bool CompareSearchWithGrep(dv::WorkStore& store, int records, int repeats) {
    const auto dir = std::filesystem::temp_directory_path();
    struct Data {
        const char* name;
        std::string path, absent, rare;
    } data[] = {
        {"view-cmds ASCII", (dir / "search-ascii.csv").string(), "nothere", "-9972,"},
        {"gen-csv member list", (dir / "search-gen.csv").string(), dv::Sjis(u8"該当者なし"), "00009972,"},
        {"double-byte text", (dir / "search-dbcs.txt").string(), dv::Sjis(u8"鬱蒼"), dv::Sjis(u8"珍品")},
    };
    WriteTenFieldCsv(records, data[0].path);
    if (bench::WriteGenCsv(records, data[1].path) != 0) return false;
    WriteDoubleByteText(records, data[2].path);
    const std::string termFile = bench::TempPath("search.term"), countFile = bench::TempPath("search.count");
    auto grepCount = [&] { return std::atoll(bench::ReadFile(countFile).c_str()); };
    // grep exits with 1 when it finds nothing, with 2 on a failure.
    auto grep = [&](const char* option) {
        return "LC_ALL=C grep " + std::string(option) + " -F -f " + bench::ShellQuote(termFile) + " " +
               bench::ShellQuote(store.WorkingPath) + " > " + bench::ShellQuote(countFile) + "; [ $? -le 1 ]";
    };

    std::printf("\nsearch against grep -F on the same file\n");
    for (const Data& d : data) {
        if (!store.OpenWorkingFile(nullptr, d.path, 1, "")) return false;
        std::printf("%s: %d records, %.1f MB\n", d.name, store.RecordCount,
                    static_cast<double>(std::filesystem::file_size(d.path)) / 1e6);
        int found = 0;
        dv::SearchHitList hits;
        bench::WriteFile(termFile, d.absent + "\n");
        bench::RunPair(
            {std::string("search forward, no hit: ") + d.name,
             "FindForward from the first record: every record scanned, no hit",
             [&] { return (found = dv::FindForward(store, nullptr, d.absent, "", 0, 0, 0)) == -1; },
             {{"grep", grep("-c"),
               bench::CheckBy("no hit on either side", [&] { return found == -1 && grepCount() == 0; })}}},
            repeats);
        bench::WriteFile(termFile, d.rare + "\n");
        bench::RunPair(
            {std::string("hit list, rare term: ") + d.name,
             "CollectSearchHits: every record scanned, the hits listed with their context (1,000 at most)",
             [&] { return dv::CollectSearchHits(store, d.rare, hits) != 0; },
             {{"grep", grep("-o"),
               bench::CheckBy("as many hits as grep's occurrences, up to the list's limit",
                              [&] {
                                  return hits.HitCount ==
                                         std::min<long long>(bench::CountLines(countFile), dv::MaxSearchHits);
                              })}}},
            repeats);
        std::printf("  %d hits listed\n", hits.HitCount);
        store.Modified = 0;
        store.CloseWithPrompt(nullptr, 0);
        std::filesystem::remove(d.path);
    }
    return true;
}

int Run(const std::vector<std::string>& args) {
    const int records = static_cast<int>(bench::CountArg(args, 0, 1000000));
    const int repeats = bench::RunsArg(args, 1);
    if (!bench::HaveMawk()) return 1;
    const std::string path = bench::TempPath("viewcmds-bench.csv");
    WriteTenFieldCsv(records, path);
    bench::BenchApp session;
    dv::WorkStore& store = session.Store;
    dv::GridState grid; // the fields the grid took
    if (!session.Open(path)) return 1;
    std::printf("%d records of %d fields, %.1f MB\n", store.RecordCount, store.FieldCount,
                static_cast<double>(std::filesystem::file_size(path)) / 1e6);

    // Each command beside a plain copy of every record through the same protocol (the
    // floor), alternated; whatever a side committed is undone, untimed, before the next.
    bool committed = false;
    const bench::Peer copy = bench::FloorPeer(
        "copy",
        "RewriteAllRecords: every record copied unchanged through the same protocol (rewrite, commit, "
        "re-index)",
        "a copy through the protocol", [&] {
            committed = dv::RunFieldsProcessing(store, nullptr, [&] {
                            return dv::RewriteAllRecords(
                                store, nullptr,
                                [](int, std::string_view line, std::string& out) { out.assign(line); });
                        }) != 0;
            return committed;
        });
    // Ours against `peer`, or the copy when none is given. The copy reads the loaded data
    // too, so whatever ours committed is undone before either side; a peer reads the
    // generated file, and ours' output stays until the outputs are compared.
    auto time = [&](const char* name, const char* does, const std::function<bool()>& run, bool undo,
                    const std::optional<bench::Peer>& peer = std::nullopt) {
        bench::Pair pair(name, does,
                         [&] {
                             const bool ok = run();
                             committed = undo && ok;
                             return ok;
                         },
                         {peer ? *peer : copy});
        pair.Clean = [&, floor = !peer](size_t side) {
            if (committed && (side == 0 || floor)) store.UndoRedo(nullptr, 1);
            if (side == 0 || floor) committed = false;
        };
        pair.OursWrites = [&] { return store.WorkingPath; };
        bench::RunPair(pair, repeats);
    };
    // mawk doing the same rewrite of the generated file into a file of its own.
    const std::string awkOut = bench::TempPath("view-cmds.awk.out");
    auto mawk = [&](const std::string& program) {
        bench::Peer p("mawk",
                      "LC_ALL=C mawk -F, -v OFS=, -v 'RS=\\r\\n' -v 'ORS=\\r\\n' " +
                          bench::ShellQuote(program) + " " + bench::ShellQuote(path) + " > " +
                          bench::ShellQuote(awkOut),
                      session.SameAsWorking(awkOut));
        p.Writes = awkOut;
        return p;
    };
    // A re-open after each run clears the selection: each run sets its own.
    auto mark = [&] {
        store.FieldMarks.fill(0);
        store.FieldMarks[1] = store.FieldMarks[4] = 1;
        store.SelFirstRecord = store.SelLastRecord = -1;
    };
    time(
        "delete two fields", "RunWithoutFields: fields 2 and 5 dropped from every record",
        [&] { return mark(), dv::RunWithoutFields(store, nullptr, 1) != 0; }, true,
        mawk("{print $1,$3,$4,$6,$7,$8,$9,$10}"));
    time(
        "move the last field to the front", "PasteTakenFields: field 10 moved in front of field 1",
        [&] {
            grid.CopiedFields.fill(-1);
            grid.MovedFields.fill(-1);
            grid.MovedFields[0] = 9;
            store.CurrentField = 0;
            return dv::PasteTakenFields(store, grid, nullptr, -1) != 0;
        },
        true, mawk("{print $10,$1,$2,$3,$4,$5,$6,$7,$8,$9}"));
    time(
        "join two fields onto field 1", "JoinFields: the marked fields 2 and 5 joined onto field 1",
        [&] { return mark(), dv::JoinFields(store, nullptr, 0, 0, 0) != 0; }, true,
        mawk("{print $1 $2 $5,$3,$4,$6,$7,$8,$9,$10}"));
    time(
        "edit one cell",
        "WriteEditedField: one cell of the middle record rewritten (the file copied around it)",
        [&] { return dv::WriteEditedField(store, nullptr, records / 2, 3, "x") != 0; }, true);
    time(
        "search forward, no hit", "FindForward: every record scanned for a term found nowhere",
        [&] { return dv::FindForward(store, nullptr, "nothere", "", 0, 0, 0) == -1; }, false);
    time(
        "search in marked fields, no hit", "FindForward: the marked fields of every record scanned",
        [&] { return mark(), dv::FindForward(store, nullptr, "nothere", "", 0, 0, 1) == -1; }, false);
    dv::SearchHitList hits;
    time(
        "hit list, rare term (full scan)", "CollectSearchHits: every record scanned, the hits listed",
        [&] { return dv::CollectSearchHits(store, "-9972,", hits) != 0; }, false);
    time(
        "copy text of two marked fields", "GetSelectionText: fields 2 and 5 of every record as one text",
        [&] { return mark(), !dv::GetSelectionText(store, nullptr, 2, 1).empty(); }, false);
    std::filesystem::remove(path);
    store.Modified = 0;
    store.CloseWithPrompt(nullptr, 0);
    return CompareSearchWithGrep(store, records, repeats) ? 0 : 1;
}

// search-back: the search from the last record back to a term found only in the first,
// against `tac | grep -m1 -F` on the same working copy; then against our search forward
// from the first record to a term found only in the last, the two alone taking turns:
// both of ours scan the whole data, so their ratio is what the search back costs over the
// forward one. Then the search forward against itself, the band of that ratio on this machine; the
// search forward against `grep -m1 -F`; then the search back again with the
// data out of the system's cache, beside the forward search out of it alike.
int RunSearchBack(const std::vector<std::string>& args) {
    const int records = static_cast<int>(bench::CountArg(args, 0, 1000000));
    const int repeats = bench::RunsArg(args, 1);
    if (!bench::HaveTools({"tac", "grep"})) return 1;
    const std::string path = bench::TempPath("search-back.csv");
    const std::string firstTerm = "first-only", lastTerm = "last-only";
    WriteTenFieldCsv(records, path, "," + firstTerm, "," + lastTerm);
    bench::BenchApp session;
    dv::WorkStore& store = session.Store;
    if (!session.Open(path)) return 1;
    std::printf("%d records of %d fields, %.1f MB\n", store.RecordCount, store.FieldCount,
                static_cast<double>(std::filesystem::file_size(path)) / 1e6);
    const int last = store.RecordCount - 1;
    std::string first, lastLine;
    if (!store.ReadRecord(0, first) || !store.ReadRecord(last, lastLine)) return 1;
    const std::string termFile = bench::TempPath("search-back.term"),
                      lineFile = bench::TempPath("search-back.line");
    // grep's line as the record: its line end removed.
    auto grepLine = [&] {
        std::string line = bench::ReadFile(lineFile);
        while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
        return line;
    };
    // grep's first line of `input` (a file, or empty: its standard input) that holds the term.
    auto grep = [&](const std::string& input) {
        return "LC_ALL=C grep -m1 -F -f " + bench::ShellQuote(termFile) + " " + input + " > " +
               bench::ShellQuote(lineFile);
    };
    int found = -2, foundForward = -2;
    // In the cache: before each run of every side, untimed, the working copy is read once,
    // so that no side's run is the first to read the pages its open wrote (the system's
    // first reads of written pages cost more than later ones, and would fall on whichever
    // side ran first).
    const auto readCopy = [&](size_t) {
        bench::Shell("cat " + bench::ShellQuote(store.WorkingPath) + " > /dev/null");
    };
    bench::WriteFile(termFile, firstTerm + "\n");
    bench::Pair tacPair(
        "search back from the last record, hit in the first, against tac",
        "FindBackward from the last record: every record scanned back to the first",
        [&] { return (found = dv::FindBackward(store, nullptr, firstTerm, "", 0, last, 0)) == 0; },
        {{"tac | grep -m1", "LC_ALL=C tac " + bench::ShellQuote(store.WorkingPath) + " | " + grep(""),
          bench::CheckBy("the same record", [&] { return found == 0 && grepLine() == first; })}});
    // A search of the cache takes milliseconds: each timed run repeats it.
    tacPair.Clean = readCopy;
    tacPair.RepeatToSeconds = 0.5;
    const bench::PairResult againstTac = bench::RunPair(tacPair, repeats);
    // The forward search over the same bytes, taking turns with ours alone, as the two
    // sides of the control below do: the ratio of the two is what the search back costs
    // over the forward one. Beside a third side, one side follows that side in every turn
    // and meets the machine as it leaves it: tac (seconds of reading and piping) ran just
    // before the forward search in nearly every turn, and never before a search back.
    bench::Pair backPair(
        "search back from the last record against the search forward to the last",
        "FindBackward from the last record: every record scanned back to the first",
        [&] { return (found = dv::FindBackward(store, nullptr, firstTerm, "", 0, last, 0)) == 0; },
        {{"search forward",
          "FindForward from the first record to a term found only in the last: every record scanned",
          bench::CheckBy("each finds the record at the far end",
                         [&] { return found == 0 && foundForward == last; }),
          [&] { return (foundForward = dv::FindForward(store, nullptr, lastTerm, "", 0, 0, 0)) == last; }}});
    backPair.Clean = readCopy;
    backPair.RepeatToSeconds = 0.5;
    const bench::PairResult back = bench::RunPair(backPair, repeats);
    // The search forward against itself, run alike: two equal sides, so the spread of their
    // ratio (median, first run, the very first run alone) is the machine's, the band in
    // which the pair above tells the search back from the forward one.
    int foundAgain = -2;
    bench::Pair sameTwice(
        "search forward against itself, the spread of two equal sides",
        "FindForward from the first record to a term found only in the last",
        [&] { return (foundForward = dv::FindForward(store, nullptr, lastTerm, "", 0, 0, 0)) == last; },
        {{"search forward again", "the same FindForward, taking turns with it",
          bench::CheckBy("the same record", [&] { return foundForward == last && foundAgain == last; }),
          [&] { return (foundAgain = dv::FindForward(store, nullptr, lastTerm, "", 0, 0, 0)) == last; }}});
    sameTwice.Clean = readCopy;
    sameTwice.RepeatToSeconds = 0.5;
    const bench::PairResult same = bench::RunPair(sameTwice, repeats);
    bench::WriteFile(termFile, lastTerm + "\n");
    bench::Pair forwardPair(
        "search forward from the first record, hit in the last",
        "FindForward from the first record: every record scanned up to the last",
        [&] { return (found = dv::FindForward(store, nullptr, lastTerm, "", 0, 0, 0)) == last; },
        {{"grep -m1", grep(bench::ShellQuote(store.WorkingPath)),
          bench::CheckBy("the same record", [&] { return found == last && grepLine() == lastLine; })}});
    forwardPair.Clean = readCopy;
    forwardPair.RepeatToSeconds = 0.5;
    const bench::PairResult forward = bench::RunPair(forwardPair, repeats);
    // Out of the cache: the working copy and its index are dropped from the system's
    // cache before every run of each side, as after a restart. The system reads ahead of
    // a reader going forward by itself; the search back against the forward one over the
    // same bytes tells what reading back costs there (tac, reading back in small blocks,
    // takes tens of seconds there and is left out).
    auto dropped = [&](size_t) {
        bench::DropFromCache(store.WorkingPath);
        bench::DropFromCache(store.IndexPath);
    };
    // The disk reads blocks just written more slowly the first time (a new file of 120 MB
    // here: 0.09 to 0.15 s, then 0.04 s each time), which would fall on whichever side
    // runs first: the working copy and its index are read from the disk once, untimed.
    dropped(0);
    bench::Shell("cat " + bench::ShellQuote(store.WorkingPath) + " " + bench::ShellQuote(store.IndexPath) +
                 " > /dev/null");
    dropped(0);
    std::printf("\nout of the cache: the working copy and its index read from the disk once, untimed, as the "
                "disk's first read of blocks just written costs more\n");
    std::printf("out of the cache: after a drop, %.1f %% of the working copy is in the system's cache\n",
                100 * bench::CachedShare(store.WorkingPath));
    bench::Pair coldBack(
        "search back out of the cache, hit in the first record",
        "FindBackward from the last record, the working copy and its index dropped from the cache before "
        "each run",
        [&] { return (found = dv::FindBackward(store, nullptr, firstTerm, "", 0, last, 0)) == 0; },
        {{"search forward",
          "FindForward from the first record to a term found only in the last, dropped alike",
          bench::CheckBy("each finds the record at the far end",
                         [&] { return found == 0 && foundForward == last; }),
          [&] { return (foundForward = dv::FindForward(store, nullptr, lastTerm, "", 0, 0, 0)) == last; }}});
    coldBack.Clean = dropped;
    coldBack.RepeatToSeconds = 0.5;
    const bench::PairResult backCold = bench::RunPair(coldBack, repeats);
    store.Modified = 0;
    store.CloseWithPrompt(nullptr, 0);
    std::filesystem::remove(path);
    return againstTac.Ok && back.Ok && same.Ok && forward.Ok && backCold.Ok ? 0 : 1;
}

bench::Registration searchBack("search-back",
                               "[RECORDS] [REPEATS]  search back to the first record against tac | grep -m1, "
                               "forward to the last against grep -m1",
                               RunSearchBack);

bench::Registration reg("view-cmds", "[RECORDS] [REPEATS]  field rewrites, cell edit, search, selection text",
                        Run);

} // namespace
