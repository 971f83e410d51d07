#include "office/commands/BatchOpen.h"

#include <algorithm>
#include <string_view>

#include "common/AppState.h"
#include "common/FileDialogs.h"
#include "common/ListSort.h"
#include "common/Message.h"
#include "common/Numbers.h"
#include "common/Paths.h"
#include "common/SettingList.h"
#include "common/Tables.h"
#include "common/ToolFiles.h"
#include "document/WorkStore.h"
#include "office/bridge/XlsSub.h"
#include "platform/Ascii.h"
#include "platform/FileStatus.h"
#include "platform/PathNames.h"
#include "platform/Profile.h"
#include "platform/TempFiles.h"

namespace dv {

const SettingList<BatchOptions>& BatchOptions::Settings() {
    using O = BatchOptions;
    // Saved by the dialog as it starts, each value as soon as it is read.
    // clang-format off
    static const SettingList<O> list = SettingList<O>{
        Int("SetFile", &O::SetFile).OneOf({1, 0, 2}).SavedIn(SetGroup),
        Text("FolderPath", &O::FolderPath).SavedIn(FolderGroup),
        Int("OpenJun", &O::OpenJun).OneOf({1, 0, 2}).SavedIn(OrderGroup),
    }
        // A last sheet outside its box reads as 1, like the first.
        .Add(Within(&O::Range, WorkbookRange::Settings(RangeGroup, 1)))
        .Add({
            Flag("MakeCSV", &O::MakeCSV),
            Flag("SpcBreak", &O::SpcBreak),
            Int("FirstRec", &O::FirstRec, 1, 10).OrElse(1),
        });
    // clang-format on
    return list;
}

void BatchOptions::Load(Profile& p) {
    Settings().Load(p, Section, *this);
}

void BatchOptions::Save(Profile& p) const {
    Settings().Save(p, Section, *this);
}

void BatchOptions::SaveGroup(Profile& p, int group) const {
    Settings().SaveGroup(p, Section, *this, group);
}

bool IsWorkbookPath(const std::string& path) {
    return EndsWithNoCase(path, ".xls") || EndsWithNoCase(path, ".xlsx");
}

void ScanBatchFolder(UiOwner owner, const std::string& folder, std::vector<std::string>& names) {
    names.clear();
    std::vector<std::string> entries;
    if (!ListFolderEntries(folder, entries)) return;
    const std::string prefix = folder + PathSeparator();
    for (const std::string& e : entries) {
        if (GetEntryStatus(prefix + e).Kind == EntryKind::Folder) continue;
        if (static_cast<int>(names.size()) == MaxAppendFiles) {
            MessageBoxById(owner, "", 30112, mb::Ok | mb::IconError);
            return;
        }
        names.push_back(e);
    }
}

namespace {

// The folder of set modes 0 and 2: the folder box's, or one chosen now (saved as the
// settings' folder); without a trailing separator. False when the choice is cancelled.
bool ChooseBatchFolder(UiOwner owner, Profile& p, const BatchOptions& options, std::string& folder) {
    folder = options.FolderPath;
    if (options.SetFile == 2) {
        folder = App().GetUi().ChooseFolder(owner, "", options.FolderPath);
        if (folder.empty()) return false;
        BatchOptions chosen = options;
        chosen.FolderPath = folder;
        chosen.SaveGroup(p, BatchOptions::FolderGroup);
    }
    folder = TrimTrailingSeparators(folder);
    return true;
}

// The first file from `start` on, not yet taken, with this base name (its PathTextKey)
// and extension (lower-cased, without its dot); -1 when none.
int FindSameBaseFile(const std::vector<std::string>& bases, const std::vector<std::string>& exts,
                     const std::vector<char>& taken, size_t start, const std::string& base,
                     std::string_view ext) {
    for (size_t j = start; j < bases.size(); ++j)
        if (!taken[j] && exts[j] == ext && bases[j] == base) return static_cast<int>(j);
    return -1;
}

// Name, modification time and size of one file into the three cells from `column` on.
void SetOpenListRowFiles(std::array<std::string, 10>& cells, size_t column, const OpenListFile& f) {
    cells[column] = f.Name;
    if (!f.Known) return;
    cells[column + 1] = FormatFileTime(f.Modified, "%Y/%m/%d %H:%M");
    const uint64_t kb = std::max<uint64_t>(f.Size / 1024, 1);
    cells[column + 2] = GroupThousands(kb) + "KB";
}

// A text file appended to the working file from the first-record setting on.
bool AppendTextFile(WorkStore& store, UiOwner owner, const BatchOptions& options, const std::string& path) {
    return store.AppendFileToData(owner, *store.WorkingFile, path, options.FirstRec) != 0;
}

// A workbook's cells appended to the working file directly, with the current delimiter.
bool AppendWorkbookFile(CXlsSub& xls, const BatchOptions& options, const std::string& path) {
    const WorkbookRange& r = options.Range;
    return xls.AppendWorkbookToWorkingFile(path, r.SheetS, r.SheetEnd(), r.LineS, r.LineEnd(), r.ColumnS,
                                           r.ColumnEnd(), options.SpcBreak, App().FieldDelimiter) != 0;
}

} // namespace

int CollectBatchNames(UiOwner owner, Profile& p, const BatchOptions& options, std::string& folder,
                      std::vector<std::string>& names) {
    names.clear();
    if (options.SetFile == 1) {
        SelectFilesToOpen(folder, names, 0);
        if (folder.empty()) return 0;
    } else {
        if (!ChooseBatchFolder(owner, p, options, folder)) return 0;
        ScanBatchFolder(owner, folder, names);
    }
    if (names.empty()) {
        MessageBoxById(owner, "", 30421, mb::Ok | mb::IconError);
        return 0;
    }
    return 1;
}

std::vector<OpenListRow> GroupOpenList(const std::vector<OpenListFile>& files) {
    const size_t n = files.size();
    std::vector<std::string> bases(n), exts(n);
    for (size_t i = 0; i < n; ++i) {
        std::string base, ext;
        // The kind comes from the extension in any case; a partner is the file of the
        // same base name, as this system compares names.
        SplitExtension(files[i].Name, base, ext);
        bases[i] = PathTextKey(base);
        exts[i] = AsciiLower(ext.empty() ? ext : ext.substr(1)); // without the dot
    }
    std::vector<char> taken(n, 0);
    std::vector<OpenListRow> rows;
    for (size_t i = 0; i < n; ++i) {
        if (taken[i]) continue;
        taken[i] = 1;
        OpenListRow row;
        row.Number = static_cast<int>(i) + 1;
        row.Slots[0] = static_cast<int>(i);
        std::vector<const char*> partners;
        if (exts[i] == "xls" || exts[i] == "xlsx")
            partners = {"csv", exts[i] == "xls" ? "xlsx" : "xls"};
        else if (exts[i] == "csv")
            partners = {"xls", "xlsx"};
        size_t slot = 1;
        for (const char* want : partners) {
            const int j = FindSameBaseFile(bases, exts, taken, i + 1, bases[i], want);
            if (j < 0) continue;
            taken[static_cast<size_t>(j)] = 1;
            if (files[static_cast<size_t>(j)].Known) row.Slots[slot++] = j;
        }
        // The newest file is opened; on a tie the first in slot order.
        for (size_t s = 1; s < row.Slots.size(); ++s) {
            const int f = row.Slots[s];
            if (f < 0) continue;
            const OpenListFile& best = files[static_cast<size_t>(row.OpenFile())];
            if (!best.Known || files[static_cast<size_t>(f)].Modified > best.Modified)
                row.Open = static_cast<int>(s);
        }
        rows.push_back(row);
    }
    return rows;
}

std::vector<OpenListRow> FillOpenList(UiOwner owner, const std::string& folder,
                                      const std::vector<std::string>& names,
                                      std::vector<OpenListFile>& files) {
    files.clear();
    for (const std::string& name : names) {
        OpenListFile f;
        f.Name = name;
        const EntryStatus st = GetEntryStatus(folder + PathSeparator() + name);
        if (st.Kind == EntryKind::File) {
            f.Known = true;
            f.Modified = st.Modified;
            f.Size = st.Size;
        }
        files.push_back(std::move(f));
    }
    std::vector<OpenListRow> rows = GroupOpenList(files);
    for (const OpenListRow& row : rows) {
        const OpenListFile& a = files[static_cast<size_t>(row.Slots[0])];
        if (!a.Known) ShowFileInfoFailure(owner, folder + PathSeparator() + a.Name);
    }
    return rows;
}

std::array<std::string, 10> OpenListCells(const OpenListRow& row, const std::vector<OpenListFile>& files) {
    std::array<std::string, 10> cells;
    cells[0] = std::to_string(row.Number);
    size_t column = 1;
    auto put = [&](int index) {
        if (index >= 0) SetOpenListRowFiles(cells, column, files[static_cast<size_t>(index)]);
        column += 3;
    };
    put(row.OpenFile());
    for (size_t s = 0; s < row.Slots.size(); ++s)
        if (static_cast<int>(s) != row.Open && row.Slots[s] >= 0) put(row.Slots[s]);
    return cells;
}

namespace {

// The CSV a workbook makes beside it: its name with the extension "csv".
std::string BookCsvName(const std::string& name) {
    const size_t dot = name.find_last_of('.');
    return name.substr(0, dot == std::string::npos ? name.size() : dot) + ".csv";
}

// The CSV names of the workbooks among `names` (the files of one run, in its order; the
// other entries are kept as they are). A workbook's CSV never replaces a file of the run
// (a text read before or after it) nor another workbook's CSV (x.xls and x.xlsx): such a
// workbook takes the next name by the sheets' rule (DistinctNames), the first in the
// run's order keeping its own.
std::vector<std::string> BookCsvNames(const std::vector<std::string>& names) {
    constexpr std::string_view ext = ".csv";
    std::vector<std::string> stems;
    for (const std::string& name : names)
        if (!IsWorkbookPath(name) && name.size() > ext.size() && name.ends_with(ext))
            stems.push_back(name.substr(0, name.size() - ext.size()));
    const size_t texts = stems.size();
    std::vector<size_t> books;
    for (size_t i = 0; i < names.size(); ++i) {
        if (!IsWorkbookPath(names[i])) continue;
        const std::string csv = BookCsvName(names[i]);
        stems.push_back(csv.substr(0, csv.size() - ext.size()));
        books.push_back(i);
    }
    stems = DistinctNames(std::move(stems));
    std::vector<std::string> out = names;
    for (size_t k = 0; k < books.size(); ++k) out[books[k]] = stems[texts + k] + std::string(ext);
    return out;
}

} // namespace

int OpenFilesAsOne(WorkStore& store, UiOwner owner, const BatchOptions& options, const std::string& folder,
                   std::vector<std::string> names, CXlsSub& xls) {
    AppState& app = App();
    Ui& ui = app.GetUi();
    if (names.size() >= 2) SortFileNames(names, options.OpenJun);
    if (GetWorkFolder(owner, "").empty()) return 0;
    // Data of no file of their own, in a new empty file: saving or closing asks for a
    // name. The data loaded before are asked about and closed first.
    const std::string delimiter = store.IsLoaded() ? app.FieldDelimiter : std::string(",");
    if (!store.OpenNewData(owner, std::string_view(), delimiter)) return 0;
    app.StartProcessingClock();

    std::vector<std::string> books;
    for (const std::string& name : names)
        if (IsWorkbookPath(name)) books.push_back(folder + PathSeparator() + name);
    // A failed index, or a read the user stopped, closes the half-built data without asking.
    auto closeUnfinished = [&] {
        store.DocumentPath.clear();
        store.Modified = 0;
        store.CloseWithPrompt(owner, 0);
        return 0;
    };
    // Everything read goes into the new data as one append: indexed once at its end, or
    // taken back whole when that index cannot be made.
    WorkStore::AppendTransaction append(store, owner);
    if (!append.Ready()) return closeUnfinished();
    // Every workbook is read in one run of the suite.
    if (!books.empty() && !xls.PrepareWorkbooks(books) && xls.Cancelled()) {
        append.RollBack();
        return closeUnfinished();
    }
    const std::vector<std::string> csvNames = options.MakeCSV == 1 ? BookCsvNames(names) : names;
    std::string renamed;
    const WorkbookRange& r = options.Range;
    bool writeFailed = false;
    for (size_t i = 0; i < names.size(); ++i) {
        const std::string& name = names[i];
        const std::string path = folder + PathSeparator() + name;
        if (!store.WorkingFile->SeekEnd()) break;
        ui.SetStatusInfo("オープン中... " + path);
        if (!IsWorkbookPath(name)) {
            AppendTextFile(store, owner, options, path);
        } else if (options.MakeCSV == 1) {
            const std::string csv = folder + PathSeparator() + csvNames[i];
            if (xls.ReadWorkbookToFiles(path, csv, r.SheetS, r.SheetEnd(), r.LineS, r.LineEnd(), r.ColumnS,
                                        r.ColumnEnd(), options.SpcBreak, 0, ",")) {
                AppendTextFile(store, owner, options, csv);
                if (csvNames[i] != BookCsvName(name))
                    renamed += "ブック「" + path + "」→ " + csvNames[i] + "\n";
            }
        } else {
            AppendWorkbookFile(xls, options, path);
        }
        // A refused file is skipped, but a write that failed ends the run: the work disk
        // is full, and every further file would fail the same way.
        writeFailed = store.AppendWriteFailed();
        if (writeFailed) break;
    }
    ShowProcessingTime(app);
    if (!renamed.empty()) MessageBoxById(owner, renamed, 30428, mb::Ok | mb::IconInformation);
    const bool read = append.Changed();
    if (!append.Commit()) return closeUnfinished();
    // A run that the work disk stopped before anything was read leaves no empty data.
    if (writeFailed && !read) return closeUnfinished();
    store.Modified = 1;
    return 1;
}

} // namespace dv
