// The writing half of the workbook bridge (CXlsSub, office/bridge/XlsSub.h): workbooks written
// by the xlsx writer library, row by row on a worker thread, proved whole before they
// are put in place or shown.
#include "office/bridge/WorkbookWrite.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <system_error>

#include <xlsxwriter.h>

#include "common/AppState.h"
#include "common/Message.h"
#include "common/Numbers.h"
#include "common/Paths.h"
#include "common/ProgressScope.h"
#include "common/SjisChar.h"
#include "common/ToolFiles.h"
#include "document/TextStream.h"
#include "document/WorkStore.h"
#include "office/bridge/XlsSub.h"
#include "office/suite/WorkbookProof.h"
#include "platform/Ascii.h"
#include "platform/AtomicOutputFile.h"
#include "platform/BackgroundWork.h"
#include "platform/Cp932.h"
#include "platform/DesktopOpen.h"
#include "platform/PathNames.h"
#include "platform/TempFiles.h"
#include "platform/Utf8.h"
#include "view/MainStore.h"

namespace dv {

namespace fs = std::filesystem;

// ---- Names and cell types ---------------------------------------------------------------

std::string CXlsSub::ExcelColumnName(int index) {
    if (index < 0 || index >= xls::MaxColumns) return {};
    std::string name;
    if (index < 26) {
        name += static_cast<char>('A' + index);
    } else if (index < 702) {
        name += static_cast<char>('A' + index / 26 - 1);
        name += static_cast<char>('A' + index % 26);
    } else {
        const int r = index - 26;
        name += static_cast<char>('A' + r / 676 - 1);
        name += static_cast<char>('A' + (r % 676) / 26);
        name += static_cast<char>('A' + r % 26);
    }
    return name;
}

std::string CXlsSub::GetAppCaption() const {
    return "soffice";
}

// The bridge always writes the Office Open XML workbook, the format of version 12 on.
std::string CXlsSub::GetAppVersion() const {
    return "16.0";
}

bool IsPlainNumberText(std::string_view text) {
    size_t i = 0;
    if (i < text.size() && text[i] == '-') ++i;
    const size_t intStart = i;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
    const size_t intDigits = i - intStart;
    if (intDigits == 0) return false;
    if (intDigits > 1 && text[intStart] == '0') return false; // "007" stays text
    size_t fracDigits = 0;
    if (i < text.size() && text[i] == '.') {
        ++i;
        const size_t fracStart = i;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
        fracDigits = i - fracStart;
        if (fracDigits == 0 || text[i - 1] == '0') return false; // "5." and "1.50" read back otherwise
    }
    if (i != text.size()) return false;
    if (intDigits + fracDigits > 15) return false;
    // "-0" reads back as "0".
    if (text[0] == '-' && intDigits == 1 && text[intStart] == '0' && fracDigits == 0) return false;
    return true;
}

namespace {

std::string Utf8Left(std::string_view s, size_t chars) {
    size_t n = 0, i = 0;
    for (; i < s.size(); ++i) {
        if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) {
            if (n == chars) break;
            ++n;
        }
    }
    return std::string(s.substr(0, i));
}

// A little under 4 GiB: room for the parts other than the sheets, and for a deflated
// part a little larger than its text.
constexpr uint64_t DefaultZip64From = (uint64_t(4) << 30) - (uint64_t(64) << 20);
std::atomic<uint64_t> zip64From{DefaultZip64From};

} // namespace

void xls::SetZip64From(uint64_t bytes) {
    zip64From = bytes != 0 ? bytes : DefaultZip64From;
}

std::string ExcelSheetName(std::string_view text, const std::vector<std::string>& taken, int number) {
    // A file name's bytes become text as the title shows them: a CP932 name (whose
    // second bytes may be 0x5C or other ASCII) as its characters, other bytes as marks.
    const std::string shown = ShownText(text);
    std::string name;
    for (size_t i = 0; i < shown.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(shown[i]);
        // Control characters and U+FFFE/U+FFFF are no characters of XML.
        if (c < 0x20 || c == 0x7F || std::string_view("[]:*?/\\").find(shown[i]) != std::string_view::npos)
            continue;
        if (shown.compare(i, 3, "\xEF\xBF\xBE") == 0 || shown.compare(i, 3, "\xEF\xBF\xBF") == 0) {
            i += 2;
            continue;
        }
        name += shown[i];
    }
    while (!name.empty() && name.front() == '\'') name.erase(name.begin());
    while (!name.empty() && name.back() == '\'') name.pop_back();
    name = Utf8Left(name, 31);
    if (name.empty()) name = std::string("Sheet").append(std::to_string(number));
    auto used = [&](const std::string& candidate) {
        return std::any_of(taken.begin(), taken.end(),
                           [&](const std::string& t) { return EqualNoCase(t, candidate); });
    };
    std::string candidate = name;
    for (int k = 2; used(candidate); ++k) {
        std::string suffix(1, '(');
        suffix += std::to_string(k);
        suffix += ')';
        candidate = Utf8Left(name, 31 - suffix.size()) + suffix;
    }
    return candidate;
}

namespace {

// ---- Writing ----------------------------------------------------------------------------

// The system's description of `error` (an errno value); a failed write without one
// counts as an input/output error.
std::string SystemReason(int error) {
    return std::generic_category().message(error != 0 ? error : EIO);
}

// The most characters a cell holds.
constexpr size_t MaxCellChars = 32767;

// Where a cell is in what the user gave: the file (named when a workbook is made of
// several), the record in it (1-based; 0 for a list's titles) and the field (1-based).
struct CellPlace {
    std::string Source;
    int64_t Record = 0;
    int Field = 0;
};

// The cells a writer had to change as the workbook cannot hold them, and the first of
// each kind.
struct ChangedCells {
    int64_t Cut = 0;      // longer than a cell: cut to MaxCellChars characters
    int64_t Replaced = 0; // bytes that are no character (or NUL): each written as "?"
    CellPlace FirstCut, FirstReplaced;
};

// True when the text at `i` reads as an escaped character of the workbook ("_x" four
// hexadecimal digits "_"), which a reader would turn into that character.
bool ReadsAsEscape(std::string_view text, size_t i) {
    if (i + 7 > text.size() || text[i] != '_' || text[i + 1] != 'x' || text[i + 6] != '_') return false;
    for (size_t k = i + 2; k < i + 6; ++k)
        if (!std::isxdigit(static_cast<unsigned char>(text[k]))) return false;
    return true;
}

// A workbook written row by row (the writer keeps one row in memory), with the column
// widths estimated from the widest text: a CP932 text's bytes are its width. Opened on
// the user-interface thread; filled and closed on the worker thread of the run.
class WorkbookWriter {
public:
    ~WorkbookWriter() { Abandon(); }
    bool Open(const std::string& path) {
        tmpdir_ = GetWorkFolder(nullptr, "");
        lxw_workbook_options options{};
        options.constant_memory = LXW_TRUE;
        options.tmpdir = tmpdir_.empty() ? nullptr : tmpdir_.data();
        path_ = path;
        book_ = workbook_new_opt(path.c_str(), &options);
        return book_ != nullptr;
    }
    bool AddSheet(const std::string& utf8Name) {
        EndSheet();
        sheet_ = workbook_add_worksheet(book_, utf8Name.empty() ? nullptr : utf8Name.c_str());
        lastRow_ = countedRow_ = -1;
        if (sheet_) {
            sheets_.push_back(sheet_);
            columns_.push_back(0);
            counts_.emplace_back();
        }
        return sheet_ != nullptr;
    }
    void Cell(int row, int col, std::string_view cp932, bool forceText) {
        if (cp932.empty()) return;
        if (static_cast<size_t>(col) >= widths_.size()) widths_.resize(col + 1, 0);
        widths_[col] = std::max(widths_[col], static_cast<int>(std::min<size_t>(cp932.size(), 254)));
        // The first cell of a new row writes the row before it to the library's temporary
        // file: that write is checked.
        const bool newRow = row != lastRow_;
        lastRow_ = row;
        if (newRow) errno = 0;
        lxw_error written;
        if (!forceText && IsPlainNumberText(cp932)) {
            written = worksheet_write_number(sheet_, row, static_cast<lxw_col_t>(col), DecimalValue(cp932),
                                             nullptr);
        } else {
            bool cut = false, replaced = false;
            const std::string text = CellText(cp932, cut, replaced);
            if (cut) Note(changed_.Cut, changed_.FirstCut, row, col);
            if (replaced) Note(changed_.Replaced, changed_.FirstReplaced, row, col);
            written = worksheet_write_string(sheet_, row, static_cast<lxw_col_t>(col), text.c_str(), nullptr);
        }
        // The cells the sheet was given, for the proof of the workbook.
        if (written == LXW_NO_ERROR) {
            SheetCount& count = counts_.back();
            if (row != countedRow_) ++count.Rows;
            countedRow_ = row;
            ++count.Cells;
        }
        if (newRow && failure_.empty() && sheet_->optimize_tmpfile && std::ferror(sheet_->optimize_tmpfile))
            Fail(SystemReason(errno), true);
    }
    // The cells that follow come from `source` (named in ChangedCells when not empty),
    // whose first record is row `firstRow` of the sheet.
    void SetSource(std::string source, int firstRow) {
        source_ = std::move(source);
        sourceRow_ = firstRow;
    }
    const ChangedCells& Changed() const { return changed_; }
    // The system's reason when a write of the workbook failed; empty while none did.
    const std::string& Failure() const { return failure_; }
    bool Failed() const { return !failure_.empty(); }
    // The work folder when the failed write was one of the library's files there (not
    // the workbook); else empty.
    const std::string& FailedFolder() const { return failedFolder_; }
    // A line cut at every `delimiter` into the cells of a row (at most `maxCells` cells).
    void Row(int row, const std::string& line, char delimiter, int maxCells) {
        size_t start = 0;
        for (int j = 0; j < maxCells; ++j) {
            const size_t d = FindDelimiterByte(line, delimiter, start);
            Cell(row, j,
                 std::string_view(line).substr(start, d == std::string::npos ? std::string::npos : d - start),
                 false);
            if (d == std::string::npos) break;
            start = d + 1;
        }
    }
    void SetFit(bool fit) { fit_ = fit; }
    // Writes the workbook and closes it; false (the reason in Failure) when it could not
    // be written whole. The library copies each sheet's rows into a file of its own in
    // the work folder and packs the parts from there, and checks none of those writes:
    // the room is looked for first, and the package is read back and proved whole (each
    // part as packed, each XML part well-formed, each sheet with every row and cell it
    // was given) before it counts as written.
    bool Close() {
        EndSheet();
        // The room the largest part takes: its rows, its beginning and end with a column
        // width for each column.
        int64_t largest = 0, parts = 0;
        for (size_t i = 0; i < sheets_.size(); ++i) {
            FILE* rows = sheets_[i]->optimize_tmpfile;
            if (!failure_.empty() || !rows) continue;
            if (std::fflush(rows) != 0 || std::ferror(rows)) Fail(SystemReason(errno), true);
            const int64_t part = std::ftell(rows) + 4096 + 64 * int64_t(columns_[i]);
            largest = std::max(largest, part);
            parts += part;
        }
        if (failure_.empty()) Fail(NoRoomReason(tmpdir_, largest), true);
        if (!failure_.empty()) {
            Abandon();
            return false;
        }
        lxw_workbook* b = book_;
        book_ = nullptr;
        // Parts that may pass 4 GiB, or a package that may, are packed with the zip64
        // extensions (without them a part's size is recorded as 0xFFFFFFFF and the package
        // does not read); smaller workbooks keep the plain form that every reader knows.
        b->options.use_zip64 = static_cast<uint64_t>(parts) >= zip64From.load() ? LXW_TRUE : LXW_FALSE;
        errno = 0;
        const lxw_error written = workbook_close(b);
        const int error = errno;
        if (written != LXW_NO_ERROR) {
            // The library's own text only where the system tells no reason.
            const bool inWorkFolder = written == LXW_ERROR_CREATING_TMPFILE;
            Fail(error != 0 ? SystemReason(error) : lxw_strerror(written), inWorkFolder);
            return false;
        }
        const WorkbookProof proof = ProveWorkbook(path_, counts_);
        if (proof) return true;
        // A sound package with a broken part in it: the part lost bytes in the library's
        // files of the work folder, which the packing took as they were.
        const bool inWorkFolder = proof.Result == WorkbookProof::PartBroken;
        const bool noRoom = error == ENOSPC || error == EDQUOT || error == EFBIG || error == EIO;
        std::string reason = noRoom         ? SystemReason(error)
                             : inWorkFolder ? NoRoomReason(tmpdir_, largest)
                                            : "";
        Fail(reason.empty() ? SystemReason(EIO) : reason, inWorkFolder);
        return false;
    }
    // Frees the workbook without writing it (a stopped or failed run). The rows of a sheet
    // wait in a temporary file of the library, which its free leaves open: closed here.
    void Abandon() {
        if (!book_) return;
        for (lxw_worksheet* s : sheets_)
            if (s->optimize_tmpfile) {
                std::fclose(s->optimize_tmpfile);
                s->optimize_tmpfile = nullptr;
            }
        lxw_workbook_free(book_);
        book_ = nullptr;
    }

private:
    void Fail(std::string reason, bool inWorkFolder) {
        if (reason.empty() || !failure_.empty()) return;
        failure_ = std::move(reason);
        if (inWorkFolder) failedFolder_ = tmpdir_;
    }
    // The current sheet is complete: its columns counted, their widths set.
    void EndSheet() {
        if (!columns_.empty()) columns_.back() = static_cast<int>(widths_.size());
        FitColumns();
        widths_.clear();
    }
    void FitColumns() {
        if (!sheet_ || !fit_) return;
        for (size_t c = 0; c < widths_.size(); ++c)
            if (widths_[c] > 0)
                worksheet_set_column(sheet_, static_cast<lxw_col_t>(c), static_cast<lxw_col_t>(c),
                                     widths_[c] + 1.0, nullptr);
        widths_.clear();
    }
    void Note(int64_t& count, CellPlace& first, int row, int col) {
        if (count++ == 0) first = CellPlace{source_, row - sourceRow_ + 1, col + 1};
    }
    // The UTF-8 text of a CP932 cell as the library takes it. The library writes the
    // control characters as escapes (_xHHHH_) that readers turn back; a text that reads
    // as such an escape itself gets its "_" escaped (_x005F_), so that it reads back as
    // it stands. What the workbook cannot hold is changed and told: bytes that are no
    // CP932 character and NUL (which would end the library's text) become "?"
    // (`replaced`), and a text longer than a cell is cut (`cut`) at a character, where
    // an escaped "_" counts as the library counts it, as seven.
    static std::string CellText(std::string_view cp932, bool& cut, bool& replaced) {
        bool plain = cp932.size() <= MaxCellChars, ascii = true;
        for (unsigned char c : cp932) {
            if (c >= 0x80)
                ascii = plain = false;
            else if (c == 0 || c == '_')
                plain = false;
        }
        if (plain) return std::string(cp932);
        bool lossless = true;
        std::string text = ascii ? std::string(cp932) : Cp932ToUtf8(cp932, "?", &lossless);
        replaced = !lossless;
        for (char& c : text)
            if (c == '\0') {
                c = '?';
                replaced = true;
            }
        // Bytes within a cell's length and nothing that reads as an escape: as it is.
        if (text.size() <= MaxCellChars && text.find('_') == std::string::npos) return text;
        std::string out;
        out.reserve(text.size());
        size_t chars = 0;
        for (size_t i = 0; i < text.size();) {
            const size_t bytes = std::max<size_t>(1, Utf8CharAt(std::string_view(text).substr(i)));
            const bool escape = text[i] == '_' && ReadsAsEscape(text, i);
            const size_t weight = escape ? 7 : 1;
            if (chars + weight > MaxCellChars) {
                cut = true;
                break;
            }
            if (escape)
                out += "_x005F_";
            else
                out.append(text, i, bytes);
            chars += weight;
            i += bytes;
        }
        return out;
    }

    lxw_workbook* book_ = nullptr;
    lxw_worksheet* sheet_ = nullptr;
    std::vector<lxw_worksheet*> sheets_;
    std::string path_, tmpdir_, failure_, failedFolder_;
    std::vector<int> columns_;       // of each sheet
    std::vector<SheetCount> counts_; // the rows and cells given each sheet
    int lastRow_ = -1;               // of the last cell written
    int countedRow_ = -1;            // of the last cell counted
    std::vector<int> widths_;
    bool fit_ = false;
    std::string source_; // of the cells written now
    int sourceRow_ = 0;  // the sheet row of its first record
    ChangedCells changed_;
};

// How a workbook written on the worker thread ended.
struct WriteOutcome {
    bool Stopped = false;     // by the user: nothing of the run is kept
    std::string Failure;      // the system's reason when the workbook could not be written
    std::string FailedFolder; // the work folder when the failure was in the writer's files there
    std::string Unreadable; // an input that could not be opened or read whole (the workbook was not written)
    std::string UnreadReason; // the system's reason for it, when known
    std::string DataUnread;   // why the data could not all be read (the workbook was not written)
    ChangedCells Changed;     // the cells written otherwise than given
};

// Fills the workbook (false when it ended early: stopped, an input unreadable and named
// in the outcome, or a write of the writer failed), counting the rows written in `rows`.
// Runs on the worker thread.
using WorkbookFill =
    std::function<bool(const std::atomic<bool>& stop, std::atomic<int64_t>& rows, WriteOutcome& outcome)>;

// Writes a workbook on a worker thread while the user waits, shown as
// "作成中... <name> (rows written/totalRows)" and on the status bar's progress: `fill`
// writes the cells, then the workbook is closed, or freed unwritten when the run ended
// early. The caller keeps the output until it knows the outcome.
WriteOutcome WriteWhileWaiting(UiOwner owner, WorkbookWriter& writer, const std::string& name,
                               int64_t totalRows, const WorkbookFill& fill) {
    Ui& ui = App().GetUi();
    WriteOutcome outcome;
    std::atomic<int64_t> rows{0};
    const bool finished = RunWhileWaiting(
        ui, owner,
        [&](const std::atomic<bool>& stop) {
            if (fill(stop, rows, outcome) && !stop) {
                writer.Close();
            } else {
                writer.Abandon();
            }
            outcome.Failure = writer.Failure();
            outcome.FailedFolder = writer.FailedFolder();
            outcome.Changed = writer.Changed();
        },
        [&] {
            const int64_t done = std::min(rows.load(), totalRows);
            return "作成中... " + name + " (" + std::to_string(done) + "/" + std::to_string(totalRows) + ")";
        },
        [&] {
            return totalRows > 0 ? static_cast<int>(std::min(rows.load(), totalRows) * 100 / totalRows) : 0;
        });
    outcome.Stopped = !finished;
    return outcome;
}

// A stopped run is neither a success nor a failure: no message, the status bar says so.
int ReportStopped() {
    ProgressScope::LeaveText("中止しました");
    return 0;
}

// Ends with ".xls" (any case).
bool EndsWithXls(const std::string& path) {
    return EndsWithNoCase(path, ".xls");
}

// The workbook path of a save (as written, see WrittenWorkbookPath), after the overwrite
// question; empty when not to save. `replace` tells whether the user agreed to replace
// an existing file.
std::string SaveTarget(UiOwner owner, const std::string& path, bool& replace) {
    replace = false;
    const PathStatus st = GetPathStatus(path);
    if (st.IsDirectory) { // a folder is never replaced
        ShowWriteFailure(owner, path, std::generic_category().message(EISDIR));
        return {};
    }
    if (st.Exists) {
        if (MessageBoxById(owner, path + "\n", 30009, mb::YesNo | mb::IconQuestion) != mb::IdYes) return {};
        replace = true;
    }
    return path;
}

// Failures of a workbook show its path, the system's reason and 30091.
int SaveFailed(UiOwner owner, const std::string& path, const std::string& reason) {
    MessageBoxById(owner, WithReason(path, reason), 30091, mb::Ok | mb::IconError);
    return 0;
}

// A workbook that could not be written: the writer's files in the work folder are named
// when the failure was there (its disk full, not the destination's), else the workbook.
int WriteFailed(UiOwner owner, const std::string& path, const WriteOutcome& end) {
    if (!end.FailedFolder.empty()) {
        ShowTempFileFailure(owner, end.FailedFolder, end.Failure);
        return 0;
    }
    return SaveFailed(owner, path, end.Failure);
}

// The lines that tell of the changed cells of a workbook; empty when none changed.
std::string ChangedCellsText(const ChangedCells& changed) {
    auto line = [](const char* what, int64_t count, const CellPlace& first) {
        std::string text = what;
        text.append(" ").append(std::to_string(count)).append("個（最初は ");
        if (!first.Source.empty()) text.append(first.Source).append(" の ");
        if (first.Record == 0)
            text.append("見出し");
        else
            text.append(std::to_string(first.Record)).append(" レコード目");
        text.append("の ").append(std::to_string(first.Field)).append(" フィールド目）\n");
        return text;
    };
    std::string text;
    if (changed.Cut) text += line("32,767文字を超えるため切り詰めたセル", changed.Cut, changed.FirstCut);
    if (changed.Replaced)
        text +=
            line("文字として保存できないバイトを「?」にしたセル", changed.Replaced, changed.FirstReplaced);
    return text;
}

// A workbook was written with changed cells (`lines`, see ChangedCellsText): told with
// its path. Nothing when none changed.
void TellChangedCells(UiOwner owner, const std::string& path, const std::string& lines) {
    if (!lines.empty()) MessageBoxById(owner, path + "\n" + lines + "\n", 30426, mb::Ok | mb::IconWarning);
}

// The rest of a save after the workbook has been written to the file's temporary
// name and proved whole: the writer's outcome, then the rename into place (the
// temporary file is removed on failure, the target stays as it was).
int FinishSave(UiOwner owner, const WriteOutcome& end, AtomicOutputFile& file, bool replace) {
    const std::string target = file.Target();
    if (!end.Failure.empty()) {
        file.Discard();
        return WriteFailed(owner, target, end);
    }
    if (!file.Commit(replace)) return SaveFailed(owner, target, file.LastError());
    TellChangedCells(owner, target, ChangedCellsText(end.Changed));
    return 1;
}

// A new workbook file of our own in the work folder for showing: "<base>.xlsx", or
// "<base>(n).xlsx" when that exists. Empty when none could be made.
std::string NewShowPath(const std::string& base) {
    const std::string folder = GetWorkFolder(nullptr, "excel");
    if (folder.empty()) return {};
    const std::string stem = base.empty() ? std::string("Book") : base;
    for (int n = 1; n < 10000; ++n) {
        std::string path = JoinPath(folder, stem);
        if (n > 1) {
            path += '(';
            path += std::to_string(n);
            path += ')';
        }
        path += ".xlsx";
        if (CreateExclusiveFile(path)) return path;
    }
    return {};
}

} // namespace

bool HeldWorkbook::Place() {
    if (!file_.Commit(replace_)) return false;
    TellChangedCells(owner_, file_.Target(), changed_);
    return true;
}

std::string CXlsSub::WrittenWorkbookPath(const std::string& path) const {
    return std::atoi(GetAppVersion().c_str()) > 11 && EndsWithXls(path) ? path + "x" : path;
}

int CXlsSub::ExportToExcel(int type, std::string path, int autoFit, const ExportList* list, int columnCount,
                           const std::vector<std::string>* titles) {
    AppState& app = App();
    Ui& ui = app.GetUi();
    cancelled_ = false;
    const bool fromData = type == xls::ShowData || type == xls::SaveData;
    WorkStore* store = MainStore();
    if (fromData && (!store || !store->WorkingFile)) return 0;
    if (!fromData && !list) return 0;
    columnCount = std::max(columnCount, 0);

    // A workbook has no room beyond its last row and column: refuse before writing.
    const int64_t rows = fromData ? store->RecordCount : static_cast<int64_t>(list->Rows.size()) + 1;
    const int cols = fromData ? store->FieldCount : columnCount;
    if (rows > xls::MaxRows || cols > xls::MaxColumns) {
        MessageBoxById(Owner, "", 30090, mb::Ok | mb::IconError);
        return 0;
    }

    std::string writePath;
    AtomicOutputFile file;
    bool replace = false;
    if (type == xls::SaveData) {
        const std::string target = SaveTarget(Owner, WrittenWorkbookPath(path), replace);
        if (target.empty()) return 0;
        if (!file.Create(target)) return SaveFailed(Owner, target, file.LastError());
        writePath = file.TempPath();
    } else {
        std::string base = "List";
        if (fromData) {
            std::string folder, ext;
            SplitPathParts(store->DocumentPath, folder, base, ext);
            if (base.empty()) base = fs::path(store->DocumentPath).stem().string();
        }
        writePath = NewShowPath(base);
        if (writePath.empty()) {
            MessageBoxById(Owner, "", 30069, mb::Ok | mb::IconError);
            return 0;
        }
    }
    // Nothing but a complete workbook is kept.
    auto dropOutput = [&] {
        if (type == xls::SaveData)
            file.Discard();
        else
            RemoveFile(writePath);
    };

    WorkbookWriter writer;
    writer.SetFit(autoFit != 0);
    if (!writer.Open(writePath) || !writer.AddSheet("")) {
        dropOutput();
        MessageBoxById(Owner, "", 30090, mb::Ok | mb::IconError);
        return 0;
    }

    // The records are read through a stream of the run's own: the view goes on reading
    // the working file for its painting while the workbook is written.
    std::unique_ptr<TextStream> data;
    if (fromData) {
        std::string error;
        data = store->OpenDataStream(error);
        if (!data) {
            dropOutput();
            store->ShowDataReadFailure(Owner, error);
            return 0;
        }
    }
    const char delim = app.FieldDelimiter.empty() ? ',' : app.FieldDelimiter[0];
    const int fieldCount = fromData ? std::max(store->FieldCount, 1) : 0;
    const std::string shownName = NameOf(type == xls::SaveData ? file.Target() : writePath);
    const WriteOutcome end = WriteWhileWaiting(
        Owner, writer, shownName, rows,
        [&](const std::atomic<bool>& stop, std::atomic<int64_t>& written, WriteOutcome& outcome) {
            if (fromData) {
                std::string line;
                for (int n = 0; data->ReadLine(line); ++n) {
                    if (stop.load(std::memory_order_relaxed) || writer.Failed()) return false;
                    writer.Row(n, line, delim, fieldCount);
                    written.fetch_add(1, std::memory_order_relaxed);
                }
                // A working copy that ends before its data fails the workbook.
                if (data->Failed()) {
                    outcome.DataUnread = data->LastError();
                    return false;
                }
                return true;
            }
            writer.SetSource("", 1);
            for (int c = 0; c < columnCount; ++c)
                if (titles && c < static_cast<int>(titles->size())) writer.Cell(0, c, (*titles)[c], true);
            for (size_t r = 0; r < list->Rows.size(); ++r) {
                if (stop.load(std::memory_order_relaxed) || writer.Failed()) return false;
                const auto& row = list->Rows[r];
                for (int c = 0; c < columnCount && c < static_cast<int>(row.size()); ++c)
                    writer.Cell(static_cast<int>(r) + 1, c, row[c], type == xls::ShowListQuoted && c == 1);
                written.fetch_add(1, std::memory_order_relaxed);
            }
            return true;
        });
    if (end.Stopped) {
        dropOutput();
        cancelled_ = true;
        return ReportStopped();
    }
    if (!end.DataUnread.empty()) {
        dropOutput();
        store->ShowDataReadFailure(Owner, end.DataUnread);
        return 0;
    }

    if (type == xls::SaveData) return FinishSave(Owner, end, file, replace);

    if (!end.Failure.empty()) {
        RemoveFile(writePath);
        return WriteFailed(Owner, writePath, end);
    }
    shown_ = writePath;
    if (const std::string whyNot = OpenWithDesktopOrWhyNot(ui, writePath, WorkbookKind); !whyNot.empty()) {
        MessageBoxById(Owner, WithReason(writePath, whyNot), 30069, mb::Ok | mb::IconError);
        return 0;
    }
    TellChangedCells(Owner, writePath, ChangedCellsText(end.Changed));
    return 1;
}

int CXlsSub::WriteCsvFilesToWorkbook(int mode, int fileCount, const std::vector<std::string>& csvPaths,
                                     const std::string& workbookPath, int autoFit, HeldWorkbook* held) {
    Ui& ui = App().GetUi();
    cancelled_ = false;
    fileCount = std::min(fileCount, static_cast<int>(csvPaths.size()));

    // Sizes first: a workbook has no room beyond its last row and column.
    int64_t rowsTotal = 0, linesTotal = 0;
    int unreadable = -1;
    bool tooLarge = false;
    std::atomic<int> counting{0};
    const bool counted = RunWhileWaiting(
        ui, Owner,
        [&](const std::atomic<bool>& stop) {
            for (int i = 0; i < fileCount && !stop; ++i) {
                counting = i;
                int64_t lines = 0;
                int fields = 0;
                if (!CountLinesAndMaxFields(csvPaths[i], lines, fields, ',')) {
                    unreadable = i;
                    return;
                }
                linesTotal += lines;
                rowsTotal = mode == 1 ? rowsTotal + lines : std::max(rowsTotal, lines);
                if (fields > xls::MaxColumns || rowsTotal > xls::MaxRows) {
                    tooLarge = true;
                    return;
                }
            }
        },
        [&] {
            const int i = counting;
            if (i >= fileCount) return std::string();
            return "確認中... " + NameOf(csvPaths[i]) + " (" + std::to_string(i + 1) + "/" +
                   std::to_string(fileCount) + ")";
        });
    if (!counted) {
        cancelled_ = true;
        return ReportStopped();
    }
    if (unreadable >= 0) {
        MessageBoxById(Owner, csvPaths[unreadable] + "\n", 30003, mb::Ok | mb::IconError);
        return 0;
    }
    if (tooLarge) {
        MessageBoxById(Owner, "", 30090, mb::Ok | mb::IconError);
        return 0;
    }

    HeldWorkbook local;
    HeldWorkbook& book = held ? *held : local;
    bool& replace = book.replace_;
    const std::string target = SaveTarget(Owner, WrittenWorkbookPath(workbookPath), replace);
    if (target.empty()) return 0;
    AtomicOutputFile& file = book.file_;
    if (!file.Create(target)) return SaveFailed(Owner, target, file.LastError());
    WorkbookWriter writer;
    writer.SetFit(autoFit != 0);
    if (!writer.Open(file.TempPath())) {
        file.Discard();
        MessageBoxById(Owner, "", 30090, mb::Ok | mb::IconError);
        return 0;
    }

    const WriteOutcome end = WriteWhileWaiting(
        Owner, writer, NameOf(target), linesTotal,
        [&](const std::atomic<bool>& stop, std::atomic<int64_t>& written, WriteOutcome& outcome) {
            std::vector<std::string> sheetNames;
            int row = 0;
            std::string line;
            for (int i = 0; i < fileCount; ++i) {
                bool ok = true;
                if (mode != 1) {
                    std::string folder, base, ext;
                    SplitPathParts(csvPaths[i], folder, base, ext);
                    sheetNames.push_back(ExcelSheetName(base, sheetNames, i + 1));
                    ok = writer.AddSheet(sheetNames.back());
                    row = 0;
                } else if (i == 0) {
                    ok = writer.AddSheet("");
                }
                writer.SetSource(fileCount > 1 ? NameOf(csvPaths[i]) : std::string(), row);
                auto in = ok ? TextStream::Open(csvPaths[i], TextStream::Mode::Read, &outcome.UnreadReason)
                             : nullptr;
                if (!in) {
                    outcome.Unreadable = csvPaths[i];
                    return false;
                }
                while (in->ReadLine(line)) {
                    if (stop.load(std::memory_order_relaxed) || writer.Failed()) return false;
                    writer.Row(row++, line, ',', xls::MaxColumns);
                    written.fetch_add(1, std::memory_order_relaxed);
                }
                // A file read short would give a workbook without its last rows.
                if (in->Failed()) {
                    outcome.Unreadable = csvPaths[i];
                    outcome.UnreadReason = in->LastError();
                    return false;
                }
            }
            return true;
        });
    if (end.Stopped) {
        file.Discard();
        cancelled_ = true;
        return ReportStopped();
    }
    if (!end.Unreadable.empty()) {
        file.Discard();
        MessageBoxById(Owner, WithReason(end.Unreadable, end.UnreadReason), 30003, mb::Ok | mb::IconError);
        return 0;
    }
    if (held && end.Failure.empty()) { // the caller places it
        book.owner_ = Owner;
        book.changed_ = ChangedCellsText(end.Changed);
        return 1;
    }
    return FinishSave(Owner, end, file, replace);
}

} // namespace dv
