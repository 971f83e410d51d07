#include "app/Dispatcher.h"

#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define DV_BREAKS_SSE2 1
#endif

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

namespace {

// Moves the bytes of p[0, n) that are neither CR nor LF down in place; their count. Blocks
// of 16 bytes without a line break (most of a line) move whole; the others byte by byte,
// without a branch per byte.
size_t DropLineBreakBytes(char* p, size_t n) {
    size_t k = 0, i = 0;
#ifdef DV_BREAKS_SSE2
    const __m128i cr = _mm_set1_epi8('\r'), lf = _mm_set1_epi8('\n');
    alignas(16) char block[16];
    for (; i + 16 <= n; i += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
        const unsigned breaks = static_cast<unsigned>(
            _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(v, cr), _mm_cmpeq_epi8(v, lf))));
        // k <= i: the store reaches no byte after this block, which is read already.
        if (breaks == 0) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(p + k), v);
            k += 16;
            continue;
        }
        _mm_store_si128(reinterpret_cast<__m128i*>(block), v);
        for (unsigned j = 0; j < 16; ++j) {
            p[k] = block[j];
            k += ((breaks >> j) & 1u) ^ 1u;
        }
    }
#endif
    for (; i < n; ++i) {
        const char c = p[i];
        p[k] = c;
        k += static_cast<size_t>(c != '\r') & static_cast<size_t>(c != '\n');
    }
    return k;
}

} // namespace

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
        const size_t k = DropLineBreakBytes(buf.data(), n);
        if (!out.Write(std::string_view(buf.data(), k))) {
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
