#include "shori/record/FileSepaTate.h"

#include <memory>

#include "common/AppState.h"
#include "common/Message.h"
#include "common/SettingList.h"
#include "common/SjisChar.h"
#include "common/ToolFiles.h"
#include "document/WorkStore.h"
#include "platform/AtomicOutputFile.h"
#include "platform/Profile.h"

namespace dv {

namespace {
constexpr const char* kSection = "FileSepaTate";
constexpr int kChoicesGroup = 1; // saved before the folder is checked
} // namespace

const SettingList<FileSepaTateParams>& FileSepaTateParams::Settings() {
    using O = FileSepaTateParams;
    static const SettingList<O> list{
        Int("KeyField", &O::KeyField, 0, FieldCountPlus(-1)).SavedIn(kChoicesGroup),
        Int("Folder", &O::Folder, 1, 2).OrElse(1).SavedIn(kChoicesGroup),
        Text("FolderPath", &O::FolderPath),
    };
    return list;
}

void FileSepaTateParams::Load(Profile& profile, int fieldCount) {
    Settings().Load(profile, kSection, *this, {fieldCount});
}

void FileSepaTateParams::SaveChoices(Profile& profile) const {
    Settings().SaveGroup(profile, kSection, *this, kChoicesGroup);
}

void FileSepaTateParams::Save(Profile& profile) const {
    Settings().Save(profile, kSection, *this);
}

int SplitVertically(WorkStore& store, UiOwner owner, AppState& app, int keyField, const std::string& folder) {
    const std::string pathA = folder + PathSeparator() + "A.csv";
    const std::string pathB = folder + PathSeparator() + "B.csv";
    // Both files are written beside their names and replace the old ones only when
    // complete: a kill or a full disk leaves each old file whole.
    AtomicOutputFile fileA, fileB;
    FolderSyncBatch syncs;
    std::unique_ptr<TextStream> a, b;
    // Each file that cannot be made is named with the system's reason.
    auto open = [&](AtomicOutputFile& file, const std::string& path, std::unique_ptr<TextStream>& stream) {
        std::string error;
        if (file.Create(path))
            stream = TextStream::Open(file.TempPath(), TextStream::Mode::ReadWrite, &error);
        else
            error = file.LastError();
        if (!stream) ShowOpenFailure(owner, path, error);
        return stream != nullptr;
    };
    if (!open(fileA, pathA, a) || !open(fileB, pathB, b)) return 0;
    const char delimiter = app.FieldDelimiter.empty() ? ',' : app.FieldDelimiter[0];
    const int step = InitProgress(store.RecordCount);
    TextStream& in = *store.WorkingFile;
    bool ok = in.Seek(0);
    std::string_view line;
    int64_t length = 0;
    for (int r = 0; ok && r < store.RecordCount && in.ReadLineView(line, length); ++r) {
        // Start of the split field (FindTokenStart's rule, found at memchr speed).
        size_t p = 0;
        for (int k = 0; k < keyField && p != std::string_view::npos; ++k) {
            const size_t d = FindDelimiterByte(line, delimiter, p);
            p = d == std::string_view::npos ? d : d + 1;
        }
        if (p == std::string_view::npos) {
            a->WriteLine(line);
            b->WriteLine({});
        } else {
            a->WriteLine(line.substr(0, p > 0 ? p - 1 : 0));
            b->WriteLine(line.substr(p));
        }
        if ((r + 1) % step == 0) app.GetUi().SetProgressPos((r + 1) / step);
    }
    ok = ok && !in.Failed();
    app.GetUi().SetProgressPos(0);
    const bool closedA = a->Close();
    const bool closedB = b->Close();
    if (!ok) {
        store.ShowDataReadFailure(owner);
        return 0;
    }
    // Both files or neither: each written whole, and neither name held by a folder,
    // which would refuse B after A was placed.
    if (!closedA || !closedB) {
        ShowWriteFailure(owner, closedA ? pathB : pathA, closedA ? b->LastError() : a->LastError());
        return 0;
    }
    if (!NamesTakeFiles(owner, {pathA, pathB})) return 0;
    if (!fileA.Commit(true)) {
        ShowWriteFailure(owner, pathA, fileA.LastError());
        return 0;
    }
    if (!fileB.Commit(true)) {
        ShowWriteFailure(owner, pathB, fileB.LastError());
        return 0;
    }
    return SyncOutputFolders(owner, syncs) ? 1 : 0;
}

} // namespace dv
