// view-cmds [RECORDS] [REPEATS]: generates a CSV file of RECORDS records of ten fields,
// opens it into the working-file store and times the view commands that pass over every
// record, each as the whole processing (rewrite, commit and re-index), against a plain
// copy of every record through the same protocol. Each run is undone before the next.
// Then the search on three kinds of data against `grep -c -F` on the same file.
#include <algorithm>
#include <cstdint>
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
#include "view/CellEdit.h"
#include "view/FieldRewrite.h"
#include "view/Search.h"
#include "view/ViewCommands.h"

namespace {

using QuietUi = bench::HeadlessUi;

using bench::Median;

// The view commands' data: ten ASCII fields, "field<k>-<record mod 9973>".
void WriteTenFieldCsv(int records, const std::string& path) {
    std::ofstream out(path, std::ios::binary);
    std::string line;
    for (int r = 0; r < records; ++r) {
        line.clear();
        for (int f = 0; f < 10; ++f) {
            if (f) line += ',';
            line += "field" + std::to_string(f) + "-" + std::to_string(r % 9973);
        }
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

// Seconds of `grep -c -F` for the term on the file (the byte search, C locale). Its
// count goes to a file: with its output on /dev/null grep stops at the first match.
double GrepSeconds(const std::string& file, const std::string& term) {
    const std::string termFile = file + ".term", countFile = file + ".count";
    std::ofstream(termFile, std::ios::binary) << term << "\n";
    const std::string command =
        "LC_ALL=C grep -c -F -f '" + termFile + "' '" + file + "' > '" + countFile + "'";
    const double a = bench::Now();
    const int rc = std::system(command.c_str());
    const double t = bench::Now() - a;
    std::filesystem::remove(termFile);
    std::filesystem::remove(countFile);
    return rc == -1 ? 0 : t;
}

// The search over three kinds of data (the view commands' ASCII data, the gen-csv member
// list, text of double-byte characters) against `grep -c -F` on the same working copy in
// the same run: a term that occurs nowhere (a full scan) and a rare term (the hit list).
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

    std::printf("\nsearch against grep -c -F on the same file (medians of %d runs)\n", repeats);
    for (const Data& d : data) {
        if (!store.OpenWorkingFile(nullptr, d.path, 1, "")) return false;
        std::printf("%s: %d records, %.1f MB\n", d.name, store.RecordCount,
                    static_cast<double>(std::filesystem::file_size(d.path)) / 1e6);
        dv::SearchHitList hits;
        const struct {
            const char* what;
            std::string term;
            std::function<int()> run;
        } cases[] = {
            {"search forward, no hit", d.absent,
             [&] { return dv::FindForward(store, nullptr, d.absent, "", 0, 0, 0); }},
            {"hit list, rare term", d.rare, [&] { return dv::CollectSearchHits(store, d.rare, hits); }},
        };
        for (const auto& c : cases) {
            std::vector<double> ours, grep;
            for (int i = 0; i < repeats; ++i) {
                grep.push_back(GrepSeconds(store.WorkingPath, c.term));
                const double a = bench::Now();
                c.run();
                ours.push_back(bench::Now() - a);
            }
            const double m = Median(ours), g = Median(grep);
            std::printf("  %-24s median %7.3f s  grep %7.3f s  %5.2f x grep\n", c.what, m, g,
                        g > 0 ? m / g : 0);
        }
        store.Modified = 0;
        store.CloseWithPrompt(nullptr, 0);
        std::filesystem::remove(d.path);
    }
    return true;
}

int Run(const std::vector<std::string>& args) {
    const int records = !args.empty() ? std::max(1, std::stoi(args[0])) : 1000000;
    const int repeats = args.size() > 1 ? std::max(1, std::stoi(args[1])) : 5;
    const std::string path =
        (std::filesystem::temp_directory_path() / "dravelton-viewcmds-bench.csv").string();
    WriteTenFieldCsv(records, path);
    QuietUi ui;
    dv::MemoryProfile profile;
    dv::AppState app(ui, profile);
    dv::WorkStore store;
    app.MainView = &store;
    if (!store.OpenWorkingFile(nullptr, path, 1, "")) return 1;
    std::printf("%d records of %d fields, %.1f MB\n", store.RecordCount, store.FieldCount,
                static_cast<double>(std::filesystem::file_size(path)) / 1e6);

    auto time = [&](const char* name, const std::function<int()>& run, bool undo, double base) {
        std::vector<double> t;
        for (int i = 0; i < repeats; ++i) {
            const double a = bench::Now();
            const int r = run();
            t.push_back(bench::Now() - a);
            if (undo && r) store.UndoRedo(nullptr, 1);
        }
        const double m = Median(t);
        std::printf("%-34s median %7.3f s  %5.2f x copy\n", name, m, base > 0 ? m / base : 1.0);
        return m;
    };
    auto copy = [&] {
        return dv::RunFieldsProcessing(store, nullptr, [&] {
            return dv::RewriteAllRecords(
                store, nullptr, [](int, std::string_view line, std::string& out) { out.assign(line); });
        });
    };
    const double base = time("copy through the protocol", copy, true, 0);
    // A re-open after each run clears the selection: each run sets its own.
    auto mark = [&] {
        store.FieldMarks.fill(0);
        store.FieldMarks[1] = store.FieldMarks[4] = 1;
        store.SelFirstRecord = store.SelLastRecord = -1;
    };
    time(
        "delete two fields", [&] { return mark(), dv::RunWithoutFields(store, nullptr, 1); }, true, base);
    time(
        "move the last field to the front",
        [&] {
            store.CopiedFields.fill(-1);
            store.MovedFields.fill(-1);
            store.MovedFields[0] = 9;
            store.CurrentField = 0;
            return dv::PasteTakenFields(store, nullptr, -1);
        },
        true, base);
    time(
        "join two fields onto field 1", [&] { return mark(), dv::JoinFields(store, nullptr, 0, 0, 0); }, true,
        base);
    time(
        "edit one cell", [&] { return dv::WriteEditedField(store, nullptr, records / 2, 3, "x"); }, true,
        base);
    time(
        "search forward, no hit", [&] { return dv::FindForward(store, nullptr, "nothere", "", 0, 0, 0) + 2; },
        false, base);
    time(
        "search in marked fields, no hit",
        [&] { return mark(), dv::FindForward(store, nullptr, "nothere", "", 0, 0, 1) + 2; }, false, base);
    dv::SearchHitList hits;
    time(
        "hit list, rare term (full scan)", [&] { return dv::CollectSearchHits(store, "-9972,", hits); },
        false, base);
    time(
        "copy text of two marked fields",
        [&] { return mark(), static_cast<int>(!dv::GetSelectionText(store, nullptr, 2, 1).empty()); }, false,
        base);
    std::filesystem::remove(path);
    store.Modified = 0;
    store.CloseWithPrompt(nullptr, 0);
    return CompareSearchWithGrep(store, records, repeats) ? 0 : 1;
}

bench::Registration reg("view-cmds", "[RECORDS] [REPEATS]  field rewrites, cell edit, search, selection text",
                        Run);

} // namespace
