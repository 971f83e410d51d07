#include "office/commands/XlsToCsv.h"

#include <algorithm>

#include "common/AppState.h"
#include "common/FileDialogs.h"
#include "common/Message.h"
#include "common/Paths.h"
#include "common/SettingList.h"
#include "common/SjisChar.h"
#include "common/Tokens.h"
#include "common/ToolFiles.h"
#include "document/TextStream.h"
#include "document/WorkStore.h"
#include "office/bridge/XlsSub.h"

namespace dv {

namespace {

const char* const kSection = "XlsToCsv";

} // namespace

const SettingList<XlsToCsvSettings>& XlsToCsvSettings::Settings() {
    using O = XlsToCsvSettings;
    // Saved by the dialog, each value as soon as it is read; a range value outside its
    // box reads as the box's default. The folder is saved only when it is the output place.
    // clang-format off
    static const SettingList<O> list = SettingList<O>{
        Int("CSVFolder", &O::CSVFolder, 0, 1).SavedIn(PlaceGroup),
        Text("FolderPath", &O::FolderPath).SavedIn(PlaceGroup).SavedWhen([](const O& s) { return s.CSVFolder == 1; }),
        Int("Job", &O::Job, 0, 1).SavedIn(JobGroup),
    }
        .Add(Within(&O::Range, WorkbookRange::Settings(RangeGroup, WorkbookRange::LastSheet)))
        .Add({
            Flag("SpcBreak", &O::SpcBreak),
            Int("MakeType", &O::MakeType, 0, 2),
            Int("FileType", &O::FileType, 0, 1),
        });
    // clang-format on
    return list;
}

void XlsToCsvSettings::Load(Profile& p) {
    Settings().Load(p, kSection, *this);
}

void XlsToCsvSettings::Save(Profile& p) const {
    Settings().Save(p, kSection, *this);
}

void XlsToCsvSettings::SaveGroup(Profile& p, int group) const {
    Settings().SaveGroup(p, kSection, *this, group);
}

void RewriteExcelCsvLine(std::string& line, int toTsv) {
    // A line without a quote has nothing to unquote.
    if (line.find('"') != std::string::npos) line = UnquoteCsvLine(line);
    if (toTsv) {
        for (size_t i = FindDelimiterByte(line, ',', 0); i != std::string::npos;
             i = FindDelimiterByte(line, ',', i + 1))
            line[i] = '\t';
    }
}

bool RewriteExcelCsv(UiOwner owner, const std::string& source, const std::string& destination, int toTsv) {
    auto in = TextStream::Open(source, TextStream::Mode::Read);
    if (!in) {
        MessageBoxById(owner, source + "\n", 30003, mb::Ok | mb::IconError);
        return false;
    }
    ToolOutput out;
    if (!out.Create(destination)) {
        ShowWriteFailure(owner, destination, out.LastError());
        return false;
    }
    std::string line;
    while (in->ReadLine(line)) {
        RewriteExcelCsvLine(line, toTsv);
        out.WriteLine(line);
    }
    // A source read short names the source; the destination stays as it was.
    if (in->Failed()) {
        MessageBoxById(owner, WithReason(source, in->LastError()), 30003, mb::Ok | mb::IconError);
        return false;
    }
    if (!out.Commit(true)) {
        ShowWriteFailure(owner, destination, out.LastError());
        return false;
    }
    return true;
}

bool XlsToCsvJob::Run(const std::vector<std::string>& workbooks) {
    if (workbooks.empty()) return false;
    if (OutputFolder.empty()) {
        std::string folder, base, ext;
        SplitPathParts(workbooks[0], folder, base, ext);
        OutputFolder = folder;
    }
    Books = {};
    // The books of one run write into one folder: books whose names meet without their
    // extensions (x.xls and x.xlsx) get distinct outputs, the first in the run's order
    // keeping its name. A file there from before is replaced as any output is.
    std::vector<std::string> stems;
    for (const auto& book : workbooks) {
        std::string folder, base, ext;
        SplitPathParts(book, folder, base, ext);
        stems.push_back(base);
    }
    stems_ = DistinctNames(std::move(stems));
    renamed_.clear();
    CXlsSub xls(Owner);
    xls_ = &xls;
    const bool ok =
        Settings.Job == 0 ? ConvertWorkbooksBySaveAs(workbooks) : ConvertWorkbookRanges(workbooks);
    xls_ = nullptr;
    if (!renamed_.empty()) MessageBoxById(Owner, renamed_, 30428, mb::Ok | mb::IconInformation);
    return ok;
}

void XlsToCsvJob::NoteWritten(size_t book, const std::string& path) {
    std::string folder, base, ext;
    SplitPathParts(path, folder, base, ext);
    if (stems_[book] == base) return;
    renamed_ += "ブック「" + path + "」→ " + stems_[book] +
                (Settings.Job == 1 && Settings.MakeType == 0 ? "(…)" : "") + Extension() + "\n";
}

bool XlsToCsvJob::ConvertWorkbooksBySaveAs(const std::vector<std::string>& workbooks) {
    // One run of the suite reads them all.
    if (!xls_->PrepareWorkbooks(workbooks, true)) return false;
    // Each sheet is saved and rewritten in one pass, its lines rewritten as they are
    // saved (the saved lines hold no line break, so they would be read back as written).
    const int toTsv = Settings.FileType;
    const auto rewrite = [toTsv](std::string& line) { RewriteExcelCsvLine(line, toTsv); };
    int converted = 0;
    for (size_t i = 0; i < workbooks.size(); ++i) {
        const std::string& book = workbooks[i];
        std::string folder, base, ext;
        SplitPathParts(book, folder, base, ext);
        if (folder.empty() || ext.empty()) return false;
        const std::string final = OutputFolder + stems_[i] + Extension();
        if (!xls_->SaveWorkbookAsCsv(book, final, rewrite)) {
            // A workbook that cannot be read was named; the others still follow.
            if (xls_->ReadFailed()) {
                ++Books.NotRead;
                continue;
            }
            return false;
        }
        NoteWritten(i, book);
        ++converted;
    }
    return EndOfReading(converted);
}

bool XlsToCsvJob::EndOfReading(int read) {
    Books.Read = read;
    if (read > 0) return true;
    // Every workbook was passed over: nothing was saved.
    if (Books.NotRead > 0) MessageBoxById(Owner, "", 30118, mb::IconError);
    return false;
}

bool XlsToCsvJob::ConvertOneWorkbook(const std::string& folder, const std::string& fileName,
                                     const std::string& stem) {
    const std::string output = OutputFolder + stem + Extension();
    App().GetUi().SetStatusInfo("作成中... " + output);
    const WorkbookRange& r = Settings.Range;
    return xls_->ReadWorkbookToFiles(folder + fileName, output, r.SheetS, r.SheetEnd(), r.LineS, r.LineEnd(),
                                     r.ColumnS, r.ColumnEnd(), Settings.SpcBreak,
                                     Settings.MakeType == 0 ? 1 : 0, Delimiter()) != 0;
}

bool XlsToCsvJob::ConvertWorkbookRanges(const std::vector<std::string>& workbooks) {
    std::vector<std::string> books;
    for (const auto& book : workbooks) {
        if (static_cast<int>(books.size()) == MaxFilesAtOnce) {
            MessageBoxById(Owner, "", 30112, mb::Ok | mb::IconError);
            break;
        }
        books.push_back(book);
    }
    Books.NotRead = static_cast<int>(workbooks.size() - books.size());
    if (Settings.MakeType != 2) {
        if (!xls_->PrepareWorkbooks(books)) return false;
        int converted = 0;
        for (size_t i = 0; i < books.size(); ++i) {
            const std::string& book = books[i];
            std::string folder, base, ext;
            SplitPathParts(book, folder, base, ext);
            if (folder.empty() || ext.empty()) return false;
            if (ConvertOneWorkbook(folder, GetFileNameFromPath(book), stems_[i])) {
                NoteWritten(i, book);
                ++converted;
            } else if (xls_->ReadFailed()) {
                ++Books.NotRead;
            } else {
                return false;
            }
        }
        return EndOfReading(converted);
    }
    std::string folder, base, ext;
    SplitPathParts(books[0], folder, base, ext);
    if (folder.empty() || ext.empty()) return false;
    const std::string output = OutputFolder + base + Extension();
    if (GetPathStatus(output).Exists &&
        MessageBoxById(Owner, output + "\n", 30009, mb::YesNo | mb::IconQuestion) != mb::IdYes)
        return false;
    const WorkbookRange& r = Settings.Range;
    const bool written = xls_->ReadWorkbooksToOneFile(static_cast<int>(books.size()), books, output, r.SheetS,
                                                      r.SheetEnd(), r.LineS, r.LineEnd(), r.ColumnS,
                                                      r.ColumnEnd(), Settings.SpcBreak, Delimiter()) != 0;
    const int unread = xls_->WorkbooksPassedOver();
    Books.NotRead += unread;
    if (written) return EndOfReading(static_cast<int>(books.size()) - unread);
    if (unread == static_cast<int>(books.size())) EndOfReading(0);
    return false;
}

} // namespace dv
