#include "shori/otherfile/Matching.h"

#include <algorithm>
#include <climits>
#include <cstdlib>

#include "common/AppState.h"
#include "common/Message.h"
#include "common/Paths.h"
#include "common/SettingList.h"
#include "common/Tables.h"
#include "common/ToolFiles.h"
#include "document/WorkStore.h"
#include "office/bridge/WorkbookWrite.h"
#include "office/bridge/XlsSub.h"
#include "platform/PathNames.h"
#include "platform/Profile.h"
#include "shori/otherfile/CompositeKey.h"
#include "shori/otherfile/KeyIndex.h"
#include "shori/otherfile/OtherFile.h"

namespace dv {

namespace {
// Each written at its own moment of the start.
constexpr int kFolderGroup = 1, kFolderPathGroup = 2, kKekkaExtGroup = 3;
} // namespace

const SettingList<MatchingParams>& MatchingParams::Settings() {
    using O = MatchingParams;
    // clang-format off
    static const SettingList<O> list{
        Flags("Opt", &O::Opt),
        Int("Folder", &O::Folder).OneOf({1, 0, 2}).SavedIn(kFolderGroup),
        Text("FolderPath", &O::FolderPath).SavedIn(kFolderPathGroup),
        Int("KekkaExt", &O::KekkaExt, 1, 2).OrElse(2).SavedIn(kKekkaExtGroup),
    };
    // clang-format on
    return list;
}

void MatchingParams::Load(Profile& profile) {
    Settings().Load(profile, Section, *this);
}
void MatchingParams::SaveOptions(Profile& profile) const {
    Settings().Save(profile, Section, *this);
}
void MatchingParams::SaveFolder(Profile& profile) const {
    Settings().SaveGroup(profile, Section, *this, kFolderGroup);
}
void MatchingParams::SaveFolderPath(Profile& profile) const {
    Settings().SaveGroup(profile, Section, *this, kFolderPathGroup);
}
void MatchingParams::SaveKekkaExt(Profile& profile) const {
    Settings().SaveGroup(profile, Section, *this, kKekkaExtGroup);
}

namespace {

// The key fields of one side for the pairs in use (data number above 0).
KeyFields PairFields(const MatchingParams& p, bool dataSide) {
    KeyFields f{};
    for (int i = 0; i < MatchingPairCount; ++i)
        if (p.DataPos[i] > 0) f[i] = dataSide ? p.DataPos[i] : p.SourcePos[i];
    return f;
}

// The composite keys of every record of the working file (empty records included).
int BuildKeyTable(WorkStore& store, const MatchingParams& p, KeyIndex& keys) {
    AppState& app = App();
    Ui& ui = app.GetUi();
    if (!store.WorkingFile || !store.WorkingFile->Seek(0)) return 0;
    CompositeKeyBuilder dataKey(app, KeyForm::Plain, PairFields(p, true), DataDelimiter(), p.Opt,
                                store.FieldCount);
    ui.SetStatusInfo("テーブル作成中...");
    keys.Reserve(static_cast<size_t>(std::max(store.RecordCount, 0)));
    const int every = InitProgress(store.RecordCount);
    int pos = 0, record = 0;
    std::string_view line;
    int64_t length = 0;
    while (store.WorkingFile->ReadLineView(line, length)) {
        keys.Insert(dataKey.Build(line));
        if (++record % every == 0) ui.SetProgressPos(++pos);
    }
    ui.SetProgressPos(0);
    ui.SetStatusInfo("");
    return store.WorkingFile->Failed() ? 0 : 1;
}

// Whether the key occurs among the data's keys.
bool FindKeyInTable(const KeyIndex& table, std::string_view key) {
    return table.Find(key) != KeyIndex::None;
}

// A fresh file of the run's own in the work folder, which nothing else holds; false
// after the message when it cannot be made.
bool MakeRunFile(UiOwner owner, RunTempFile& file) {
    file = RunTempFile(MakeTempFileName());
    if (!file.Made()) ShowTempFileFailure(owner, WorkFolderPath(), LastSystemError());
    return file.Made();
}

} // namespace

int WriteMatchingFiles(WorkStore& store, UiOwner owner, const MatchingParams& p,
                       const std::string& outputFolder, MatchingResult* result) {
    AppState& app = App();
    Ui& ui = app.GetUi();
    if (GetWorkFolder(owner, "").empty()) return 0;

    // A workbook source is read, and workbook results are written first, as CSV files of
    // the run's own in the work folder, gone when the run ends however it ends.
    RunTempFile sourceCsv, newTemp, dupTemp;
    const bool workbook = p.SourceExt != "csv";
    std::string reading = p.SourcePath;
    if (workbook) {
        if (!MakeRunFile(owner, sourceCsv)) return 0;
        reading = sourceCsv.Path();
        CXlsSub xls(owner);
        if (!xls.ReadWorkbookToFiles(p.SourcePath, reading, 1, 1, 1, xls::ToEnd, 1, xls::ToEnd, 1, 0, ","))
            return 0;
    }
    std::string folder, base, ext;
    SplitPathParts(p.SourcePath, folder, base, ext);
    if (base.empty()) return 0;

    const bool csv = p.KekkaExt == 1;
    std::string newCsv = JoinPath(outputFolder, "(新規)" + base + ".csv");
    std::string dupCsv = JoinPath(outputFolder, "(重複)" + base + ".csv");
    if (!csv) {
        if (!MakeRunFile(owner, newTemp) || !MakeRunFile(owner, dupTemp)) return 0;
        newCsv = newTemp.Path();
        dupCsv = dupTemp.Path();
    }

    OtherFileReader source;
    if (!OpenOtherFile(owner, reading, source)) return 0;
    ToolOutput newOut, dupOut;
    for (ToolOutput* out : {&newOut, &dupOut}) {
        const std::string& path = out == &newOut ? newCsv : dupCsv;
        if (!out->Create(path)) {
            ShowOpenFailure(owner, path, out->LastError());
            return 0;
        }
    }
    ui.BeginBusy();
    KeyIndex keys;
    long long newLines = 0, dupLines = 0;
    bool ok = false;
    try {
        ok = BuildKeyTable(store, p, keys) == 1;
        if (!ok) store.ShowDataReadFailure(owner);
        if (ok) {
            CompositeKeyBuilder sourceKey(app, KeyForm::Plain, PairFields(p, false), ',', p.Opt, INT_MAX);
            ui.SetStatusInfo("対照中...");
            std::string_view line;
            while (source.Next(line)) {
                if (FindKeyInTable(keys, sourceKey.Build(line))) {
                    dupOut.WriteLine(line);
                    ++dupLines;
                } else {
                    newOut.WriteLine(line);
                    ++newLines;
                }
            }
            if (!CheckReadToEnd(owner, reading + "\n", source)) {
                ok = false;
            } else if (newLines + dupLines == 0) { // a source without lines
                MessageBoxById(owner, "", 30007, mb::Ok | mb::IconError);
                ok = false;
            }
        }
    } catch (const std::bad_alloc&) {
        MessageBoxById(owner, "", 30001, mb::Ok | mb::IconError);
        ok = false;
    }
    ui.SetProgressPos(0);
    ui.SetStatusInfo("");
    app.StatusInfoText.clear();
    ui.EndBusy();
    if (!ok) return 0;
    // Both results or neither: each written whole, and neither name held by a folder,
    // which would refuse one after the other was placed.
    for (ToolOutput* out : {&newOut, &dupOut}) {
        if (!out->Flush()) {
            ShowWriteFailure(owner, out->Target(), out->LastError());
            return 0;
        }
    }
    if (!NamesTakeFiles(owner, {newCsv, dupCsv})) return 0;
    for (ToolOutput* out : {&newOut, &dupOut}) {
        if (!out->Commit(true)) {
            ShowWriteFailure(owner, out->Target(), out->LastError());
            return 0;
        }
    }
    if (!csv) {
        // Workbook results the same way: both written whole, then both placed. A folder
        // that holds either name, a declined overwrite, 中止 or a failed write of either
        // places neither.
        CXlsSub xls(owner);
        const std::string newBook = xls.WrittenWorkbookPath(JoinPath(outputFolder, "(新規)" + base + ".xls"));
        const std::string dupBook = xls.WrittenWorkbookPath(JoinPath(outputFolder, "(重複)" + base + ".xls"));
        if (!NamesTakeFiles(owner, {newBook, dupBook})) return 0;
        HeldWorkbook newHeld, dupHeld;
        if (!xls.WriteCsvFilesToWorkbook(1, 1, {newCsv}, newBook, 1, &newHeld) ||
            !xls.WriteCsvFilesToWorkbook(1, 1, {dupCsv}, dupBook, 1, &dupHeld))
            return 0;
        for (HeldWorkbook* book : {&newHeld, &dupHeld}) {
            if (!book->Place()) {
                ShowWriteFailure(owner, book->Target(), book->LastError());
                return 0;
            }
        }
        newCsv = newBook;
        dupCsv = dupBook;
    }
    if (result) {
        result->NewPath = newCsv;
        result->DupPath = dupCsv;
        result->NewLines = newLines;
        result->DupLines = dupLines;
    }
    return 1;
}

} // namespace dv
