#include "shori/record/FileSepaTate.h"

#include <memory>

#include "common/AppState.h"
#include "common/Message.h"
#include "common/SjisChar.h"
#include "document/WorkStore.h"

namespace dv {

int SplitVertically(WorkStore& store, UiOwner owner, AppState& app, int keyField, const std::string& folder) {
    const std::string pathA = folder + PathSeparator() + "A.csv";
    const std::string pathB = folder + PathSeparator() + "B.csv";
    std::unique_ptr<TextStream> a = TextStream::Open(pathA, NativeFile::Mode::CreateReadWrite);
    if (!a) {
        MessageBoxById(owner, pathA + "\n", 30003, mb::IconError);
        return 0;
    }
    std::unique_ptr<TextStream> b = TextStream::Open(pathB, NativeFile::Mode::CreateReadWrite);
    if (!b) {
        a->Close();
        MessageBoxById(owner, pathB + "\n", 30003, mb::IconError);
        return 0;
    }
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
    if (!closedA || !closedB) {
        MessageBoxById(owner, (closedA ? pathB : pathA) + "\n", 30039, mb::IconError);
        return 0;
    }
    if (!ok) {
        MessageBoxById(owner, store.WorkingPath + "\n", 30003, mb::IconError);
        return 0;
    }
    return 1;
}

} // namespace dv
