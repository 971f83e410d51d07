// dravelton_xls_read: the program's reading of workbooks, without a window, for the tests
// that compare it with another reader (xls-differential.py, xls-writers.py).
//
//   dravelton_xls_read [--own] OUTDIR BOOK...
//
// Each BOOK (numbered from 0) is read as the range job of XLS to CSV reads it (CXlsSub::
// ReadWorkbookToFiles: every sheet, row and column, no stop at a blank row, one TAB-separated
// file per sheet) into OUTDIR/<n>/, its files named book(<sheet>).tsv. With --own, a book the
// program reads itself is read once more by its own reading alone (ReadBiffSheetsCsv, every
// sheet, UTF-8 CSV as the suite writes a sheet) into OUTDIR/<n>/own/. One line per book on
// standard output, TAB-separated:
//   <n> job read | <n> job refused <message>
//   <n> own read <file>... | <n> own refused <reason> | <n> own computed
// The office suite, where a book needs it, starts with the settings folder named by
// DRAVELTON_OFFICE_PROFILE when that is set.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "common/AppState.h"
#include "office/BiffCells.h"
#include "office/OfficeSuite.h"
#include "office/WorkbookCheck.h"
#include "office/XlsSub.h"
#include "platform/Profile.h"
#include "platform/SilentUi.h"

namespace {

namespace fs = std::filesystem;

// Keeps every message the reading shows, for the line of its book.
class RecordingUi : public dv::SilentUi {
public:
    int MessageBox(dv::UiOwner owner, const std::string& text, const std::string& caption,
                   unsigned flags) override {
        Messages += (Messages.empty() ? "" : " / ") + text;
        return SilentUi::MessageBox(owner, text, caption, flags);
    }
    std::string Messages;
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
    for (size_t n = 0; n + 1 < args.size(); ++n) {
        const std::string& book = args[n + 1];
        const fs::path folder = out / std::to_string(n);
        fs::create_directories(folder);
        ui.Messages.clear();
        dv::CXlsSub xls;
        const int read = xls.ReadWorkbookToFiles(book, (folder / "book.tsv").string(), 1, dv::xls::ToEnd, 1,
                                                 dv::xls::ToEnd, 1, dv::xls::ToEnd, 0, 1, "\t");
        if (read)
            std::printf("%zu\tjob\tread\n", n);
        else
            std::printf("%zu\tjob\trefused\t%s\n", n, OneLine(ui.Messages).c_str());
        if (own) ReadOwn(n, book, folder / "own");
        std::fflush(stdout);
    }
    return 0;
}
