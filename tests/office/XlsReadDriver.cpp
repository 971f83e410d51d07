// dravelton_xls_read: the program's reading of workbooks, without a window, for the tests
// that compare it with another reader (xls-differential.py, xls-writers.py).
//
//   dravelton_xls_read [--own] OUTDIR BOOK...
//
// The books (numbered from 0, copied as OUTDIR/in/<n>.xls) are converted in one run of XLS
// to CSV's range job (XlsToCsvJob: every sheet, row and column, no stop at a blank row, one
// TAB-separated file per sheet), the files of book n put in OUTDIR/<n>/ as book(<sheet>).tsv.
// With --own, a book the program reads itself is read once more by its own reading alone
// (ReadBiffSheetsCsv, every sheet, UTF-8 CSV as the suite writes a sheet) into
// OUTDIR/<n>/own/. One line per book on standard output, TAB-separated:
//   <n> job read | <n> job refused <messages naming the book>
//   <n> own read <file>... | <n> own refused <reason> | <n> own computed
// The office suite, where a book needs it, starts with the settings folder named by
// DRAVELTON_OFFICE_PROFILE when that is set.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "common/AppState.h"
#include "office/bridge/BiffCells.h"
#include "office/bridge/WorkbookCheck.h"
#include "office/commands/XlsToCsv.h"
#include "office/suite/OfficeSuite.h"
#include "platform/Profile.h"
#include "platform/SilentUi.h"

namespace {

namespace fs = std::filesystem;

// Keeps every message the run shows, for the lines of the books they name; a notice (the
// names a sheet's file took) is no refusal and is kept apart.
class RecordingUi : public dv::SilentUi {
public:
    int MessageBox(dv::UiOwner owner, const std::string& text, const std::string& caption,
                   unsigned flags) override {
        ((flags & 0xF0) == dv::mb::IconInformation ? Notices : Messages).push_back(text);
        return SilentUi::MessageBox(owner, text, caption, flags);
    }
    std::vector<std::string> Messages, Notices;
};

// Tabs and line ends of a message kept on its line.
std::string OneLine(std::string text) {
    for (char& c : text)
        if (c == '\t' || c == '\n' || c == '\r') c = ' ';
    return text;
}

void ReadOwn(size_t n, const std::string& book, const fs::path& folder) {
    const dv::WorkbookCheck check = dv::CheckWorkbook(book);
    if (!check) {
        std::printf("%zu\town\trefused\t%s\n", n, OneLine(check.Reason).c_str());
        return;
    }
    if (!dv::ReadsBiffCellsItself(check)) {
        std::printf("%zu\town\tcomputed\n", n);
        return;
    }
    fs::create_directories(folder);
    std::vector<size_t> which;
    for (size_t s = 0; s < check.Book.Sheets.size(); ++s) which.push_back(s);
    const dv::OwnSheets own = dv::ReadBiffSheetsCsv(check, which, folder.string(), "book");
    if (!own.Read) {
        std::printf("%zu\town\trefused\t%s\n", n, OneLine(own.Reason).c_str());
        return;
    }
    std::printf("%zu\town\tread", n);
    for (const std::string& file : own.Files) std::printf("\t%s", fs::path(file).filename().c_str());
    std::printf("\n");
}

} // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    bool own = false;
    if (!args.empty() && args[0] == "--own") {
        own = true;
        args.erase(args.begin());
    }
    if (args.size() < 2) {
        std::fprintf(stderr, "usage: dravelton_xls_read [--own] OUTDIR BOOK...\n");
        return 2;
    }
    if (const char* profile = std::getenv("DRAVELTON_OFFICE_PROFILE"))
        dv::OfficeSuite::SetProfileFolder(profile);
    RecordingUi ui;
    dv::MemoryProfile profile;
    dv::AppState app(ui, profile);
    const fs::path out = args[0];
    const std::vector<std::string> books(args.begin() + 1, args.end());
    // Each book under its number, so that its files tell whose they are.
    std::vector<std::string> copies;
    fs::create_directories(out / "in");
    fs::create_directories(out / "job");
    for (size_t n = 0; n < books.size(); ++n) {
        copies.push_back((out / "in" / (std::to_string(n) + ".xls")).string());
        fs::copy_file(books[n], copies.back(), fs::copy_options::overwrite_existing);
        fs::create_directories(out / std::to_string(n));
    }
    dv::XlsToCsvSettings settings;
    settings.Job = 1;      // the range job, over every sheet, row and column
    settings.MakeType = 0; // a file per sheet
    settings.FileType = 1; // TAB-separated
    settings.SpcBreak = 0;
    dv::XlsToCsvJob job(nullptr, settings, (out / "job").string() + "/");
    const bool ran = job.Run(copies);
    for (const auto& entry : fs::directory_iterator(out / "job")) {
        const std::string name = entry.path().filename().string();
        const size_t open = name.find('(');
        if (open == std::string::npos) continue;
        fs::rename(entry.path(), out / name.substr(0, open) / ("book" + name.substr(open)));
    }
    for (size_t n = 0; n < books.size(); ++n) {
        std::string said;
        for (const std::string& message : ui.Messages)
            if (message.find(copies[n]) != std::string::npos) said += (said.empty() ? "" : " / ") + message;
        if (said.empty() && ran)
            std::printf("%zu\tjob\tread\n", n);
        else
            std::printf("%zu\tjob\trefused\t%s\n", n,
                        OneLine(said.empty() ? "the run failed" : said).c_str());
        if (own) ReadOwn(n, books[n], out / std::to_string(n) / "own");
    }
    for (const std::string& message : ui.Messages)
        if (std::none_of(copies.begin(), copies.end(),
                         [&](const std::string& c) { return message.find(c) != std::string::npos; }))
            std::fprintf(stderr, "%s\n", message.c_str());
    return 0;
}
