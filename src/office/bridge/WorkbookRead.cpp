// The reading half of the workbook bridge (CXlsSub, office/bridge/XlsSub.h): each workbook
// checked, then read from the check's copy, by the program itself where it is a package
// that stores its results (PackageCells.h), else by the office suite; the sheets written
// verified against the check and read back as lines.
#include "office/bridge/XlsSub.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <system_error>

#include "common/AppState.h"
#include "common/Message.h"
#include "common/Paths.h"
#include "common/ToolFiles.h"
#include "document/TextStream.h"
#include "document/WorkStore.h"
#include "office/bridge/BiffCells.h"
#include "office/bridge/WorkbookCheck.h"
#include "office/package/PackageCells.h"
#include "office/package/WorkbookCells.h"
#include "office/suite/OfficeSuite.h"
#include "office/suite/SuiteCsv.h"
#include "office/text/TextSheet.h"
#include "platform/BackgroundWork.h"
#include "platform/Cp932.h"
#include "platform/PathNames.h"
#include "view/MainStore.h"

namespace dv {

namespace fs = std::filesystem;

// The sheets a reading takes of a workbook, numbered as the book numbers them (hidden
// ones and chart sheets among them, 0-based): First to Last (past the end: to the last
// one), or with Opening the one the book opens on alone (BookSheets::Active). AllSheets:
// every sheet was asked of the suite. Columns, when given, gets the largest field count
// of sheet First, and Records each of its records as it is measured; either asks that
// the suite wrote that sheet.
struct SheetUse {
    size_t First = 0, Last = SIZE_MAX;
    bool Opening = false;
    bool AllSheets = true;
    int* Columns = nullptr;
    std::function<void(std::vector<std::string>&)> Records;
};

namespace {

// The sheets of one workbook as the suite wrote them, or nothing when it could not
// read the workbook.
using SheetFiles = std::vector<std::string>;

// How the workbook bridge reports a run of the suite that failed as a whole.
constexpr SuiteMessages WorkbookMessages{30069, 30424, 30092};

// Why the sheets the suite wrote of a workbook (checked as `check`) cannot be taken, or
// nothing when they can: none written (what the suite reported of it, `refusal`, in the
// reason), one that cannot be read whole or is no CSV text (SheetMeasureFailure), or sheets that differ from
// those the check found, as the suite resolves them: with `use.AllSheets`, fewer sheets than the check found;
// the sheet `use` needs not written; a sheet with text beyond those; and a sheet without text whose sheet in
// the workbook holds cells with a non-empty value (the suite read nothing of them).
std::optional<std::string> UnreadSheets(const SheetFiles& sheets, const WorkbookCheck& check,
                                        const std::string& refusal, const SheetUse& use) {
    if (sheets.empty())
        return refusal.empty() ? "オフィススイートが何も書き出しませんでした"
                               : "オフィススイートが読み込めませんでした（" + refusal + "）";
    const size_t found = std::max(check.SheetCells.size(), check.Book.Sheets.size());
    auto counts = [&] {
        return "確認したシート" + std::to_string(found) + "枚に対し、オフィススイートは" +
               std::to_string(sheets.size()) + "枚を読み込みました";
    };
    if (use.AllSheets && found > 0 && sheets.size() < found) return counts();
    if ((use.Columns || use.Records) && use.First >= sheets.size()) return counts();
    for (size_t i = 0; i < sheets.size(); ++i) {
        SuiteCsvShape shape;
        std::string error;
        if (!MeasureSuiteCsv(sheets[i], shape, error, i == use.First ? use.Records : nullptr))
            return SheetMeasureFailure(error);
        if (i == use.First && use.Columns) *use.Columns = shape.Columns;
        if (i < check.SheetCells.size() && check.SheetCells[i] > 0 && !shape.HoldsText)
            return "シート" + std::to_string(i + 1) + "のセル" + std::to_string(check.SheetCells[i]) +
                   "個から何も読み込めませんでした";
        // A sheet the check did not find holds nothing.
        if (found > 0 && i >= found && shape.HoldsText) return counts();
    }
    return std::nullopt;
}

// Shows that `workbook` could not be read: 30092 after its path and the reason, when known.
void ShowUnread(UiOwner owner, const std::string& workbook, const std::string& reason) {
    MessageBoxById(owner, WithReason(workbook, reason), 30092, mb::Ok | mb::IconError);
}

// The suite's import for a workbook of the kind its check read from the bytes: the suite
// is never left to guess (it would read a broken binary workbook as text, or a text in
// its own default character set). Empty for a kind it is not given.
std::string ImportOf(const WorkbookCheck& check) {
    switch (check.Kind) {
    case FileKind::Zip:
        return office::ExcelPackageImport;
    case FileKind::Compound:
        return office::ExcelBinaryImport;
    case FileKind::Xml:
        return office::Excel2003XmlImport;
    case FileKind::Html: // the program's reading of its tables, a text
        return office::CsvImportFilter(',', office::CharsetUtf8);
    case FileKind::Text: // the check's copy, in the set it names
        return office::CsvImportFilter(check.Separator, office::SuiteCharset(check.Charset));
    case FileKind::None:
        break;
    }
    return {};
}

// Gathers the sheets the suite wrote of a page of several sheets, given to it as the
// input `first` and the inputs `further`, as the first one's, each under its name as the
// suite names a sheet's file ("<base>-<sheet>.csv"). Where the suite did not write one
// file of each, or a file cannot take its sheet's name, the book has no sheets: unread.
void GatherSheets(OfficeSuite& suite, size_t first, const std::vector<size_t>& further,
                  WorkbookCheck& check) {
    auto& outputs = suite.Outputs();
    std::vector<std::string>& sheets = outputs[first];
    bool whole = sheets.size() == 1;
    for (const size_t k : further) {
        whole = whole && outputs[k].size() == 1;
        if (whole) sheets.push_back(outputs[k][0]);
        outputs[k].clear();
    }
    if (!whole) {
        sheets.clear();
        return;
    }
    const std::string name = NameOf(sheets[0]);
    const std::string stem = name.substr(0, name.find_first_of(".-"));
    for (size_t k = 0; k < sheets.size() && k < check.SheetNames.size(); ++k) {
        const std::string named = JoinPath(FolderOf(sheets[k]), stem + "-" + check.SheetNames[k] + ".csv");
        std::error_code ec;
        if (named == sheets[k]) continue;
        if (fs::exists(fs::path(named), ec) || (fs::rename(fs::path(sheets[k]), fs::path(named), ec), ec)) {
            sheets.clear();
            return;
        }
        sheets[k] = named;
    }
}

// Which sheets the suite writes of each workbook: every one, the first, or for a reading
// of the sheet each opens on, the first where each opens on its first, else every one.
enum class SuiteSheets { All, First, Opening };

// Reads the cells of the package or binary workbook `check` found sound (book `index` of a
// run) itself into
// files of the suite's run folder, the sheets `written` asks for: every one, the first,
// or those up to the one the book opens on (the files stand in the book's order).
OwnSheets ReadOwnSheets(OfficeSuite& suite, const WorkbookCheck& check, size_t index, SuiteSheets written,
                        const std::function<bool()>& stopped, std::atomic<int64_t>& done,
                        const ComputedBook* computed = nullptr) {
    const std::string run = suite.MakeScratchFolder();
    std::error_code ec;
    const std::string folder = run + "/own";
    if (run.empty() || (fs::create_directories(fs::path(folder), ec), ec)) {
        OwnSheets failed;
        failed.Reason = "作業フォルダーにシートを書き込めません";
        return failed;
    }
    const size_t count = written == SuiteSheets::All       ? check.Book.Sheets.size()
                         : written == SuiteSheets::Opening ? check.Book.Active + 1
                                                           : 1;
    std::vector<size_t> which;
    for (size_t k = 0; k < std::max<size_t>(count, 1); ++k) which.push_back(k);
    char stem[32];
    std::snprintf(stem, sizeof stem, "book%05zu", index + 1);
    if (check.Kind == FileKind::Compound)
        return ReadBiffSheetsCsv(check, which, folder, stem, stopped, &done, computed);
    return ReadPackageSheets(check, which, folder, stem, stopped, &done, computed);
}

// Has the suite compute the workbooks `books` (indexes into `checks`, each sound and not
// read by the program itself: packages, and binary workbooks whose results may be
// placeholders) in a run of its own that saves each as a package, then reads
// each as the program reads a package, its formulas showing the values the suite computed
// (ReadComputedCells), into `own`. A book that cannot be read so is refused in its check.
OfficeSuite::Result ReadComputedBooks(UiOwner owner, OfficeSuite& suite,
                                      const std::vector<std::string>& books,
                                      const std::vector<size_t>& computing, SuiteSheets written,
                                      std::vector<WorkbookCheck>& checks, std::vector<OwnSheets>& own) {
    OfficeSuite computer;
    computer.Owner = owner;
    std::vector<std::string> copies, imports, shown;
    std::vector<char> recalculate;
    for (const size_t i : computing) {
        copies.push_back(checks[i].Copy);
        imports.push_back(ImportOf(checks[i]));
        shown.push_back(books[i]);
        recalculate.push_back(checks[i].Recalculate);
    }
    computer.ShownNames = shown;
    const OfficeSuite::Result r = computer.Convert(copies, imports, office::ExcelPackageExport, recalculate);
    if (r != OfficeSuite::Result::Done) return r;
    Ui& ui = App().GetUi();
    std::atomic<size_t> reading{0};
    std::atomic<int64_t> done{0};
    const bool read = RunWhileWaiting(
        ui, owner,
        [&](const std::atomic<bool>& stop) {
            auto stopped = [&] { return stop.load(std::memory_order_relaxed); };
            for (size_t k = 0; k < computing.size() && !stopped(); ++k) {
                reading = k;
                done = 0;
                const size_t i = computing[k];
                const auto& made = computer.Outputs()[k];
                if (made.size() != 1) {
                    own[i].Reason =
                        made.empty() && k < computer.Refusals().size() && !computer.Refusals()[k].empty()
                            ? "オフィススイートが計算できませんでした（" + computer.Refusals()[k] + "）"
                            : "オフィススイートが計算したブックを書き出しませんでした";
                    continue;
                }
                const ComputedBook values = ReadComputedCells(checks[i], made[0], stopped);
                if (!values.Read) {
                    own[i].Reason = values.Reason;
                    continue;
                }
                own[i] = ReadOwnSheets(suite, checks[i], i, written, stopped, done, &values);
            }
        },
        [&] {
            const size_t k = reading;
            if (k >= computing.size()) return std::string();
            return "読込み中... " + NameOf(books[computing[k]]) + " (" + std::to_string(k + 1) + "/" +
                   std::to_string(computing.size()) + ")";
        });
    return read ? OfficeSuite::Result::Done : OfficeSuite::Result::Cancelled;
}

// Checks each workbook (CheckWorkbook) on a worker thread while the user waits, then
// converts the sound ones as `written` says in one run of `suite` (not started when none is):
// each the check's copy of it, never the user's file again, opened with the import of
// its kind. checks[i] tells of books[i], input[i] its place among the suite's inputs (-1
// when refused). The check shows its progress as the suite's run does, is stopped by the
// user's stop (Cancelled) and ends at the time limit the suite's run has for these
// workbooks (TimedOut).
OfficeSuite::Result ReadChecked(UiOwner owner, OfficeSuite& suite, const std::vector<std::string>& books,
                                SuiteSheets written, std::vector<WorkbookCheck>& checks,
                                std::vector<int>& input) {
    checks.assign(books.size(), {});
    input.assign(books.size(), -1);
    Ui& ui = App().GetUi();
    std::vector<int64_t> sizes(books.size(), 0);
    for (size_t i = 0; i < books.size(); ++i) {
        std::error_code ec;
        sizes[i] = static_cast<int64_t>(fs::file_size(fs::path(books[i]), ec));
        if (ec) sizes[i] = 0;
    }
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(OfficeSuite::TimeLimitFor(books));
    std::atomic<size_t> checking{0};
    std::atomic<int64_t> done{0};
    std::atomic<bool> expired{false}, reading{false};
    // A package that stores every formula's result is read by the program itself, after its
    // check, into files of the run's folder; the suite is not given it.
    std::vector<OwnSheets> own(books.size());
    std::vector<char> ownRead(books.size(), 0);
    // Of a text whose cells the program decides but some, the suite reads those alone.
    std::vector<TextPart> parts(books.size());
    const bool checked = RunWhileWaiting(
        ui, owner,
        [&](const std::atomic<bool>& stop) {
            auto stopped = [&] {
                if (stop.load(std::memory_order_relaxed)) return true;
                if (std::chrono::steady_clock::now() < deadline) return false;
                expired = true;
                return true;
            };
            for (size_t i = 0; i < books.size() && !stopped(); ++i) {
                done = 0;
                checking = i;
                reading = false;
                checks[i] = CheckWorkbook(books[i], stopped, &done);
                // A text whose every cell the program decides is its own reading alone.
                if (MayReadTextItself(checks[i]) && !stopped()) {
                    const std::string run = suite.MakeScratchFolder();
                    std::error_code ec;
                    // Named as the suite names its input: the text is its only one.
                    char stem[32];
                    std::snprintf(stem, sizeof stem, "in%05zu", i + 1);
                    if (!run.empty() && (fs::create_directories(fs::path(run + "/own"), ec), !ec))
                        own[i] = ReadOwnTextSheet(checks[i], run + "/own", stem, stopped, &parts[i]);
                    ownRead[i] = own[i].Read;
                    continue;
                }
                if ((!ReadsCellsItself(checks[i]) && !ReadsBiffCellsItself(checks[i])) || stopped()) continue;
                ownRead[i] = 1;
                done = 0;
                reading = true;
                own[i] = ReadOwnSheets(suite, checks[i], i, written, stopped, done);
            }
            // Every workbook checked (and read where it is read here): the bar is full.
            if (!stop && !expired) checking = books.size();
        },
        [&] {
            const size_t i = checking;
            if (i >= books.size()) return std::string();
            return (reading ? "読込み中... " : "確認中... ") + NameOf(books[i]) + " (" +
                   std::to_string(i + 1) + "/" + std::to_string(books.size()) + ")";
        },
        [&] {
            const size_t i = checking;
            if (i >= books.size()) return 100;
            const int64_t part = sizes[i] > 0 ? std::min<int64_t>(done * 100 / sizes[i], 100) : 0;
            return static_cast<int>((static_cast<int64_t>(i) * 100 + part) /
                                    static_cast<int64_t>(books.size()));
        });
    if (!checked) return OfficeSuite::Result::Cancelled;
    if (expired) return OfficeSuite::Result::TimedOut;
    // A package or binary workbook the suite must compute is read by the program from the
    // package the suite saves of it, so that its cells show through the book's own formats.
    std::vector<size_t> computing;
    for (size_t i = 0; i < books.size(); ++i)
        if (checks[i] && !ownRead[i] &&
            (checks[i].Kind == FileKind::Zip || checks[i].Kind == FileKind::Compound) &&
            !checks[i].Copy.empty()) {
            computing.push_back(i);
            ownRead[i] = 1;
        }
    if (!computing.empty()) {
        const OfficeSuite::Result r = ReadComputedBooks(owner, suite, books, computing, written, checks, own);
        if (r != OfficeSuite::Result::Done) return r;
    }
    // The books the program read itself are not the suite's.
    const bool firstOpens = std::all_of(checks.begin(), checks.end(), [&](const WorkbookCheck& c) {
        return !c || ownRead[static_cast<size_t>(&c - checks.data())] || c.Book.Active == 0;
    });
    const bool allSheets = written == SuiteSheets::All || (written == SuiteSheets::Opening && !firstOpens);
    const char* filter = allSheets ? office::CsvAllSheets : office::CsvFirstSheet;
    // A page of several sheets gives the suite a text for each (SheetCopies): the first
    // as the book's input, the others, where every sheet is read, as inputs after it.
    std::vector<std::string> copies, imports, shown;
    std::vector<char> recalculate;
    std::vector<std::vector<size_t>> further(books.size());
    for (size_t i = 0; i < books.size(); ++i) {
        if (ownRead[i] && !own[i].Read) {
            checks[i].Sound = false;
            checks[i].Reason = own[i].Reason;
        }
        if (!checks[i] || ownRead[i]) continue;
        const std::string import = parts[i] ? TextPartImport(checks[i].Separator) : ImportOf(checks[i]);
        if (checks[i].Copy.empty() || import.empty()) {
            checks[i].Sound = false;
            checks[i].Reason = "確認したブックの写しがありません";
            continue;
        }
        input[i] = static_cast<int>(copies.size());
        const size_t sheets = allSheets ? std::max<size_t>(checks[i].SheetCopies.size(), 1) : 1;
        for (size_t k = 0; k < sheets; ++k) {
            if (k > 0) further[i].push_back(copies.size());
            copies.push_back(parts[i] ? parts[i].Path : k == 0 ? checks[i].Copy : checks[i].SheetCopies[k]);
            imports.push_back(import);
            recalculate.push_back(checks[i].Recalculate);
            shown.push_back(books[i]);
        }
    }
    OfficeSuite::Result r = OfficeSuite::Result::Done;
    if (!copies.empty()) {
        suite.Owner = owner;
        suite.ShownNames = shown;
        r = suite.Convert(copies, imports, filter, recalculate);
    }
    for (size_t i = 0; i < books.size() && r == OfficeSuite::Result::Done; ++i)
        if (checks[i] && input[i] >= 0 && !checks[i].SheetCopies.empty() && allSheets)
            GatherSheets(suite, static_cast<size_t>(input[i]), further[i], checks[i]);
    // The sheet of a text or a page must hold the program's own reading of it, its copy
    // read again before the copy goes; the suite's sheet of a part of a text, joined with
    // the program's cells, is the text's.
    for (size_t i = 0; i < books.size() && r == OfficeSuite::Result::Done; ++i) {
        if (!checks[i] || input[i] < 0) continue;
        auto& sheets = suite.Outputs()[static_cast<size_t>(input[i])];
        if (parts[i] && !sheets.empty()) {
            OwnSheets joined =
                sheets.size() == 1 ? JoinTextSheet(sheets[0], checks[i], parts[i]) : OwnSheets{};
            if (!joined.Read) {
                checks[i].Sound = false;
                checks[i].Reason = joined.Reason.empty() ? "オフィススイートが書き出したシートの数が違います"
                                                         : std::move(joined.Reason);
            }
            sheets = std::move(joined.Files);
            continue;
        }
        for (size_t k = 0; k < sheets.size(); ++k) {
            if (auto differs = SheetDifference(sheets[k], checks[i], k)) {
                checks[i].Sound = false;
                checks[i].Reason = std::move(*differs);
                break;
            }
        }
    }
    // A workbook's stored result stands where the suite shows an error, or refuses it.
    for (size_t i = 0; i < books.size() && r == OfficeSuite::Result::Done; ++i) {
        if (!checks[i] || !checks[i].Stored || input[i] < 0) continue;
        const auto& sheets = suite.Outputs()[static_cast<size_t>(input[i])];
        // Of the sheet a book opens on, the sheets after it are not read.
        const size_t taken = written == SuiteSheets::Opening ? checks[i].Book.Active + 1 : sheets.size();
        const std::vector<std::string> shown(
            sheets.begin(), sheets.begin() + static_cast<std::ptrdiff_t>(std::min(taken, sheets.size())));
        if (auto unshown = ShowStoredResults(shown, *checks[i].Stored, checks[i].SheetNames)) {
            checks[i].Sound = false;
            checks[i].Reason = std::move(*unshown);
        }
    }
    // The sheets the program read itself follow the suite's outputs.
    for (size_t i = 0; i < books.size() && r == OfficeSuite::Result::Done; ++i) {
        if (!ownRead[i] || !checks[i]) continue;
        input[i] = static_cast<int>(suite.Outputs().size());
        suite.Outputs().push_back(std::move(own[i].Files));
    }
    // The copies were for the suite's run and the program's reading alone.
    for (WorkbookCheck& check : checks) {
        check.Copy.clear();
        check.CopyHold.reset();
    }
    return r;
}

// Why a workbook read through ReadChecked cannot be taken, or nothing: its check's
// reason, a sheet `use` takes that holds no cells (a chart or dialog sheet, named), or
// what UnreadSheets finds.
std::optional<std::string> Unread(const OfficeSuite& suite, const WorkbookCheck& check, int input,
                                  SheetUse use) {
    if (!check) return check.Reason;
    if (use.Opening) use.First = use.Last = check.Book.Active;
    for (size_t s = use.First; s <= use.Last && s < check.Book.Sheets.size(); ++s)
        if (auto without = SheetWithoutCells(check.Book, s)) return without;
    const auto at = static_cast<size_t>(input);
    static const std::string none;
    return UnreadSheets(suite.Outputs()[at], check,
                        at < suite.Refusals().size() ? suite.Refusals()[at] : none, use);
}

SheetRange MakeRange(int sheetFrom, int sheetTo, int rowFrom, int rowTo, int colFrom, int colTo, int stop,
                     const std::string& delimiter) {
    return SheetRange{std::max(sheetFrom, 1),
                      sheetTo,
                      std::max(rowFrom, 1),
                      rowTo,
                      std::max(colFrom, 1),
                      colTo,
                      stop != 0,
                      delimiter.empty() ? ',' : delimiter[0]};
}

// The sheets of a range, as a reading takes them.
SheetUse SheetsIn(const SheetRange& range) {
    SheetUse use;
    use.First = static_cast<size_t>(range.SheetFrom - 1);
    use.Last = static_cast<size_t>(std::max(range.SheetTo, range.SheetFrom) - 1);
    return use;
}

std::string StemOf(const std::string& sheetCsv) {
    const std::string name = NameOf(sheetCsv);
    const size_t cut = name.find_first_of(".-");
    return name.substr(0, cut);
}

// The sheet's name as the suite names a sheet's file ("<stem>-<sheet>.csv"), UTF-8.
std::string SheetNameOfFile(const std::string& sheetCsv) {
    std::string name = NameOf(sheetCsv);
    if (name.ends_with(".csv")) name.resize(name.size() - 4);
    if (const std::string prefix = StemOf(sheetCsv) + "-"; name.starts_with(prefix))
        name.erase(0, prefix.size());
    return name;
}

// A sheet's name as a message shows it: a control character (a NUL would end the text)
// as the replacement character.
std::string ShownSheetName(const std::string& name) {
    std::string shown;
    for (const char c : name) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            shown += "\xEF\xBF\xBD";
        else
            shown += c;
    }
    return shown;
}

// Lines of the range of sheets to `sink`; false when a sheet could not be read whole,
// the reason in `error` (the lines given are then no whole workbook).
bool ReadSheets(const SheetFiles& sheets, const SheetRange& range,
                const std::function<void(const std::string&)>& sink, std::string& error) {
    const int last = std::min<int64_t>(range.SheetTo, static_cast<int64_t>(sheets.size()));
    for (int s = range.SheetFrom; s <= last; ++s)
        if (ReadSheetLines(sheets[s - 1], range, sink, error) == SheetLines::Failed) return false;
    return true;
}

} // namespace

CXlsSub::CXlsSub(UiOwner owner) : Owner(owner) {}
CXlsSub::~CXlsSub() = default;

bool CXlsSub::PrepareWorkbooks(const std::vector<std::string>& workbooks, bool openingSheetOnly) {
    prepared_ = std::make_unique<OfficeSuite>();
    prepared_->Owner = Owner;
    preparedInputs_ = workbooks;
    preparedAllSheets_ = !openingSheetOnly;
    const OfficeSuite::Result r =
        ReadChecked(Owner, *prepared_, workbooks, openingSheetOnly ? SuiteSheets::Opening : SuiteSheets::All,
                    preparedChecks_, preparedInput_);
    preparedResult_ = static_cast<int>(r);
    cancelled_ = r == OfficeSuite::Result::Cancelled;
    return ReportSuiteResult(Owner, r, WorkbookMessages);
}

const std::vector<std::string>* CXlsSub::SheetsOf(OfficeSuite& local, const std::string& workbook,
                                                  SheetUse use, std::vector<std::string>* names) {
    readFailed_ = false;
    OfficeSuite* suite = &local;
    std::vector<WorkbookCheck> localChecks;
    std::vector<int> localInput;
    const WorkbookCheck* check = nullptr;
    int input = -1;
    bool allSheets = true;
    const auto it = std::find(preparedInputs_.begin(), preparedInputs_.end(), workbook);
    if (prepared_ && it != preparedInputs_.end()) {
        // A failed run was reported when it ended.
        if (static_cast<OfficeSuite::Result>(preparedResult_) != OfficeSuite::Result::Done) return nullptr;
        suite = prepared_.get();
        const size_t index = static_cast<size_t>(it - preparedInputs_.begin());
        check = &preparedChecks_[index];
        input = preparedInput_[index];
        allSheets = preparedAllSheets_;
    } else {
        const OfficeSuite::Result r =
            ReadChecked(Owner, local, {workbook}, SuiteSheets::All, localChecks, localInput);
        cancelled_ = r == OfficeSuite::Result::Cancelled;
        if (!ReportSuiteResult(Owner, r, WorkbookMessages)) return nullptr;
        check = &localChecks[0];
        input = localInput[0];
    }
    use.AllSheets = allSheets;
    if (const auto unread = Unread(*suite, *check, input, use)) {
        ShowUnread(Owner, workbook, *unread);
        readFailed_ = true;
        return nullptr;
    }
    const SheetFiles& sheets = suite->Outputs()[static_cast<size_t>(input)];
    if (names) {
        names->clear();
        for (size_t k = 0; k < sheets.size(); ++k)
            names->push_back(k < check->SheetNames.size() ? check->SheetNames[k]
                                                          : SheetNameOfFile(sheets[k]));
    }
    return &sheets;
}

std::string CXlsSub::GetSheetName(const std::string& sheetCsvPath, const std::string& workbookStem) {
    std::string name = NameOf(sheetCsvPath);
    if (name.size() > 4 && name.compare(name.size() - 4, 4, ".csv") == 0) name.resize(name.size() - 4);
    const std::string prefix = workbookStem + "-";
    if (name.compare(0, prefix.size(), prefix) == 0) name.erase(0, prefix.size());
    return Utf8ToCp932(name);
}

namespace {

// The bytes of a cell text that SaveWorkbookAsCsv removes or quotes for.
constexpr unsigned char LineBreak = 1, Quoted = 2;
constexpr auto Special = [] {
    std::array<unsigned char, 256> t{};
    t['\r'] = t['\n'] = LineBreak;
    t[','] = t['"'] = Quoted;
    return t;
}();

} // namespace

bool CXlsSub::SaveWorkbookAsCsv(const std::string& source, const std::string& target,
                                const std::function<void(std::string&)>& rewrite) {
    // The sheet the book opens on is written as it is checked, in one pass over it; the
    // file is put in place only once every sheet passed its check, and is dropped
    // otherwise.
    ToolOutput out;
    std::optional<bool> made; // whether the file was made, once tried
    auto make = [&] {
        if (!made) made = out.Create(target);
        return *made;
    };
    std::string line;
    auto write = [&](std::vector<std::string>& fields) {
        if (!make()) return;
        // Each field is quoted in UTF-8 where it needs it (quotes, commas and line breaks
        // are the same bytes in both codes) and converted into the line as it goes.
        line.clear();
        for (size_t i = 0; i < fields.size(); ++i) {
            if (i) line += ',';
            std::string& text = fields[i];
            unsigned seen = 0;
            for (const char c : text) seen |= Special[static_cast<unsigned char>(c)];
            if (seen & LineBreak) std::erase_if(text, [](char c) { return c == '\r' || c == '\n'; });
            if (!(seen & Quoted)) {
                AppendUtf8AsCp932(line, text);
                continue;
            }
            line += '"';
            for (size_t from = 0; from <= text.size();) {
                const size_t q = std::min(text.find('"', from), text.size());
                AppendUtf8AsCp932(line, std::string_view(text).substr(from, q - from));
                if (q < text.size()) line += "\"\"";
                from = q + 1;
            }
            line += '"';
        }
        if (rewrite) rewrite(line);
        out.WriteLine(line);
    };
    OfficeSuite suite;
    SheetUse use;
    use.Opening = true;
    use.Records = write;
    if (!SheetsOf(suite, source, use)) return false;
    // A sheet without records is an empty file.
    if (!make() || !out.Commit(true)) {
        ShowWriteFailure(Owner, target, out.LastError());
        return false;
    }
    return true;
}

int CXlsSub::ReadWorkbookToFiles(const std::string& workbook, const std::string& output, int sheetFrom,
                                 int sheetTo, int rowFrom, int rowTo, int colFrom, int colTo,
                                 int stopAtBlankRow, int filePerSheet, const std::string& delimiter) {
    Ui& ui = App().GetUi();
    const SheetRange range =
        MakeRange(sheetFrom, sheetTo, rowFrom, rowTo, colFrom, colTo, stopAtBlankRow, delimiter);
    OfficeSuite suite;
    std::vector<std::string> names;
    const SheetFiles* read = SheetsOf(suite, workbook, SheetsIn(range), &names);
    if (!read) return 0;
    const SheetFiles& sheets = *read;
    // Each file is put in place only once it was written whole; until then an existing
    // file of that name stays as it was.
    if (!filePerSheet) {
        ToolOutput out;
        if (!out.Create(output)) {
            ShowWriteFailure(Owner, output, out.LastError());
            return 0;
        }
        ui.SetStatusInfo("作成中... " + output);
        std::string error;
        if (!ReadSheets(
                sheets, range, [&](const std::string& line) { out.WriteLine(line); }, error)) {
            ShowUnread(Owner, workbook, error);
            readFailed_ = true;
            return 0;
        }
        if (!out.Commit(true)) {
            ShowWriteFailure(Owner, output, out.LastError());
            return 0;
        }
        return 1;
    }
    std::string folder, base, ext;
    SplitPathParts(output, folder, base, ext);
    // Every sheet of the book has a file name of its own, whichever sheets are written.
    const std::vector<std::string> parts = DistinctFileNameParts(names);
    std::string renamed;
    const int last = std::min<int64_t>(range.SheetTo, static_cast<int64_t>(sheets.size()));
    for (int s = range.SheetFrom; s <= last; ++s) {
        const std::string& csv = sheets[s - 1];
        std::string error;
        const SheetLines use = SheetRangeUse(csv, range, error);
        if (use == SheetLines::Empty) continue;
        if (use == SheetLines::Failed) {
            ShowUnread(Owner, workbook, error);
            readFailed_ = true;
            return 0;
        }
        const std::string& part = parts[static_cast<size_t>(s - 1)];
        const std::string fileName = base + "(" + part + ")." + ext;
        const std::string sheetPath = folder + fileName;
        if (part != names[static_cast<size_t>(s - 1)])
            renamed +=
                "シート「" + ShownSheetName(names[static_cast<size_t>(s - 1)]) + "」→ " + fileName + "\n";
        ToolOutput sheetOut;
        if (!sheetOut.Create(sheetPath)) {
            ShowWriteFailure(Owner, sheetPath, sheetOut.LastError());
            return 0;
        }
        ui.SetStatusInfo("作成中... " + sheetPath);
        if (ReadSheetLines(
                csv, range, [&](const std::string& line) { sheetOut.WriteLine(line); }, error) ==
            SheetLines::Failed) {
            ShowUnread(Owner, workbook, error);
            readFailed_ = true;
            return 0;
        }
        if (!sheetOut.Commit(true)) {
            ShowWriteFailure(Owner, sheetPath, sheetOut.LastError());
            return 0;
        }
    }
    if (!renamed.empty())
        MessageBoxById(Owner, workbook + "\n" + renamed, 30427, mb::Ok | mb::IconInformation);
    return 1;
}

int CXlsSub::ReadWorkbooksToOneFile(int count, const std::vector<std::string>& workbooks,
                                    const std::string& output, int sheetFrom, int sheetTo, int rowFrom,
                                    int rowTo, int colFrom, int colTo, int stopAtBlankRow,
                                    const std::string& delimiter) {
    Ui& ui = App().GetUi();
    const SheetRange range =
        MakeRange(sheetFrom, sheetTo, rowFrom, rowTo, colFrom, colTo, stopAtBlankRow, delimiter);
    const std::vector<std::string> books(
        workbooks.begin(), workbooks.begin() + std::min<size_t>(std::max(count, 0), workbooks.size()));
    passedOver_ = 0;
    // One run of the suite reads every workbook; the output is written only afterwards,
    // so a failed run leaves an existing file as it was.
    OfficeSuite suite;
    std::vector<WorkbookCheck> checks;
    std::vector<int> input;
    const OfficeSuite::Result r = ReadChecked(Owner, suite, books, SuiteSheets::All, checks, input);
    cancelled_ = r == OfficeSuite::Result::Cancelled;
    if (!ReportSuiteResult(Owner, r, WorkbookMessages)) return 0;
    ToolOutput out;
    if (!out.Create(output)) {
        ShowOpenFailure(Owner, output, out.LastError());
        return 0;
    }
    // A workbook that cannot be read is named and passed over.
    size_t readCount = 0;
    for (size_t w = 0; w < books.size(); ++w) {
        ui.SetStatusInfo("読込み中... " + books[w]);
        if (const auto unread = Unread(suite, checks[w], input[w], SheetsIn(range))) {
            ShowUnread(Owner, books[w], *unread);
            ++passedOver_;
            continue;
        }
        ++readCount;
        // A workbook read short would leave part of it in the file: the run fails.
        std::string error;
        if (!ReadSheets(
                suite.Outputs()[static_cast<size_t>(input[w])], range,
                [&](const std::string& line) { out.WriteLine(line); }, error)) {
            ShowUnread(Owner, books[w], error);
            return 0;
        }
    }
    // Nothing read: nothing replaces the file.
    if (readCount == 0 && !books.empty()) return 0;
    if (!out.Commit(true)) {
        ShowWriteFailure(Owner, output, out.LastError());
        return 0;
    }
    return 1;
}

int CXlsSub::AppendWorkbookToWorkingFile(const std::string& workbook, int sheetFrom, int sheetTo, int rowFrom,
                                         int rowTo, int colFrom, int colTo, int stopAtBlankRow,
                                         const std::string& delimiter) {
    WorkStore* store = MainStore();
    if (!store || !store->WorkingFile) return 0;
    // Nothing is appended to a working copy changed behind the store's back (the append's
    // own transaction begins after the cells are written).
    if (!store->ProveData(Owner)) return 0;
    const SheetRange range =
        MakeRange(sheetFrom, sheetTo, rowFrom, rowTo, colFrom, colTo, stopAtBlankRow, delimiter);
    OfficeSuite suite;
    const SheetFiles* read = SheetsOf(suite, workbook, SheetsIn(range));
    if (!read) return 0;
    const SheetFiles& sheets = *read;
    const int last = std::min<int64_t>(range.SheetTo, static_cast<int64_t>(sheets.size()));
    // The cells are kept whole or not at all: a failed write cuts the data back.
    TextStream& wf = *store->WorkingFile;
    const int64_t start = wf.Tell();
    std::string error;
    for (int s = range.SheetFrom; s <= last && !wf.Failed(); ++s) {
        if (ReadSheetLines(
                sheets[s - 1], range, [&](const std::string& line) { wf.WriteLine(line); }, error) !=
            SheetLines::Failed)
            continue;
        // Nothing of a workbook read short stays in the data; a cut that fails is a
        // failed write of the data, named as such.
        ShowUnread(Owner, workbook, error);
        readFailed_ = true;
        if (!wf.CutBack(start)) store->FinishAppend(Owner, wf, start);
        return 0;
    }
    return store->FinishAppend(Owner, wf, start);
}

int CXlsSub::PreviewWorkbookInList(const std::string& workbook, std::vector<std::vector<std::string>>& rows,
                                   int& columnCount) {
    rows.clear();
    columnCount = 0;
    OfficeSuite suite;
    std::vector<WorkbookCheck> checks;
    std::vector<int> input;
    const OfficeSuite::Result r = ReadChecked(Owner, suite, {workbook}, SuiteSheets::First, checks, input);
    cancelled_ = r == OfficeSuite::Result::Cancelled;
    if (!ReportSuiteResult(Owner, r, WorkbookMessages)) return r == OfficeSuite::Result::NoSuite ? 0 : 1;
    int columns = 0;
    SheetUse first;
    first.Last = 0;
    first.AllSheets = false;
    first.Columns = &columns;
    if (const auto unread = Unread(suite, checks[0], input[0], first)) {
        ShowUnread(Owner, workbook, *unread);
        return 1;
    }
    columnCount = columns;
    const std::string& csv = suite.Outputs()[static_cast<size_t>(input[0])][0];
    SuiteCsvReader reader;
    std::vector<std::string> fields;
    if (reader.Open(csv)) {
        while (rows.size() < 5 && reader.Next(fields)) {
            std::vector<std::string> row;
            for (const auto& f : fields) row.push_back(Utf8ToCp932(f));
            rows.push_back(std::move(row));
        }
    }
    // Fewer rows than the sheet has are no preview of it.
    if (reader.Failed()) {
        rows.clear();
        columnCount = 0;
        ShowUnread(Owner, workbook, SheetUnreadReason(reader.Error()));
    }
    return 1;
}

} // namespace dv
