#include "app/Dispatcher.h"

#include <cstdio>
#include <memory>
#include <vector>

#include "common/AppState.h"
#include "common/Message.h"
#include "common/ProgressScope.h"
#include "common/ToolFiles.h"
#include "platform/AtomicOutputFile.h"

namespace dv {

const char* const InsertBreaksTitle = "改行を挿入するファイルを指定";
const char* const RemoveBreaksTitle = "改行除去後、保存するファイルを指定";

void ProcessingDispatcher::Attach(int number, ProcessingRunner runner) {
    if (runner)
        runners_[number] = std::move(runner);
    else
        runners_.erase(number);
}

bool ProcessingDispatcher::HasRunner(int number) const {
    return runners_.count(number) != 0;
}

ProcessingDispatcher::Outcome ProcessingDispatcher::RunProcessing(int number, const DataState& state,
                                                                  UiOwner owner) {
    if (number == -1 || state.Editing) return Outcome::Ignored;
    AppState& app = App();
    app.CurrentShoriNo = number;
    app.GetProfile().WriteInt("Last", "ShoriNo", number);
    app.DialogMinSize = {};
    if (Refusal r = CheckPrecondition(number, state)) {
        MessageBoxById(owner, r.Prefix, r.MessageId, mb::IconError);
        return Outcome::Refused;
    }
    // CSV to XML runs the records-to-files dialog under its base number.
    if (number == 1028) app.CurrentShoriNo = 28;
    auto it = runners_.find(number);
    if (it == runners_.end()) return Outcome::NoRunner;
    // Keep the runner alive even if it re-attaches itself while it runs.
    ProcessingRunner run = it->second;
    ProgressScope progress;
    run(owner);
    return Outcome::Ran;
}

bool ProcessingDispatcher::IsCommandEnabled(const ProcessingEntry& e, const DataState& state) const {
    return HasRunner(e.Number) && IsEnabled(e.Rule, state);
}

ProcessingDispatcher& Dispatcher() {
    static ProcessingDispatcher dispatcher;
    return dispatcher;
}

bool RemoveLineBreaksToFile(UiOwner owner, const std::string& workingPath, const std::string& outPath) {
    struct Closer {
        void operator()(std::FILE* f) const { std::fclose(f); }
    };
    std::unique_ptr<std::FILE, Closer> in(std::fopen(workingPath.c_str(), "rb"));
    if (!in) {
        MessageBoxById(owner, "", 30007, mb::IconError);
        return false;
    }
    // Written beside the chosen file and put in place when complete: an existing file is
    // replaced only by a whole new one.
    AtomicOutputFile out;
    if (!out.Create(outPath)) {
        ShowWriteFailure(owner, outPath, out.LastError());
        return false;
    }
    out.SetSyncOnlyWhenReplacing(true);
    Ui& ui = App().GetUi();
    std::fseek(in.get(), 0, SEEK_END);
    const long long total = std::ftell(in.get());
    std::fseek(in.get(), 0, SEEK_SET);
    ui.SetProgressRange(0, 100);
    ui.SetProgressPos(0);

    constexpr size_t kBuf = 1 << 20;
    std::vector<char> buf(kBuf);
    long long done = 0;
    int shown = 0;
    bool ok = true;
    size_t n;
    while ((n = std::fread(buf.data(), 1, kBuf, in.get())) > 0) {
        // Kept bytes moved down in place, without a branch per byte.
        char* p = buf.data();
        size_t k = 0;
        for (size_t i = 0; i < n; ++i) {
            const char c = p[i];
            p[k] = c;
            k += static_cast<size_t>(c != '\r') & static_cast<size_t>(c != '\n');
        }
        if (!out.Write(std::string_view(p, k))) {
            ok = false;
            break;
        }
        done += static_cast<long long>(n);
        int pct = total > 0 ? static_cast<int>(done * 100 / total) : 100;
        if (pct != shown) ui.SetProgressPos(shown = pct);
    }
    if (std::ferror(in.get())) ok = false;
    ok = ok && out.Commit(true);
    ui.SetProgressPos(0);
    if (!ok) {
        // A short or failed write must not pass for a saved file; the old file stays.
        ShowWriteFailure(owner, outPath, out.LastError());
    }
    return ok;
}

} // namespace dv
