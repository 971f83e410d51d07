#include "shori/common/TotalsTable.h"

#include <algorithm>
#include <cstring>

#include "common/AppState.h"
#include "common/Message.h"
#include "common/ToolFiles.h"
#include "document/TextStream.h"
#include "document/WorkStore.h"

namespace dv {

KeySort::Options TotalsTable::WithPayload(KeySort::Options options, int numbers) {
    options.PayloadBytes = sizeof(double) * static_cast<size_t>(numbers);
    options.OffsetDescending = false;
    // One pass groups the entries: a merge gives its runs' disk space back as it reads.
    options.ReadOnce = true;
    return options;
}

TotalsTable::TotalsTable(int texts, int numbers, bool descending, KeySort::Options options)
    : texts_(std::clamp(texts, 1, TotalsEntry::MaxTexts)),
      numbers_(std::clamp(numbers, 0, TotalsEntry::MaxNumbers)), descending_(descending),
      table_(WithPayload(std::move(options), numbers_)) {}

bool TotalsTable::Add(int64_t offset, const std::string_view* texts, const double* numbers) {
    encoder_.Clear();
    for (int t = 0; t < texts_; ++t) encoder_.AppendText(texts[t], descending_);
    const std::string_view payload(reinterpret_cast<const char*>(numbers), sizeof(double) * numbers_);
    return table_.Add(offset, 0, encoder_.Key(), payload);
}

bool TotalsTable::AddRecords(WorkStore& store, RecordRange range, const CutRecord& cut) {
    if (range.First < 0 || !store.WorkingFile) return true;
    const int last = std::min(range.Last, store.RecordCount - 1);
    if (last < range.First) return true;
    const int count = last - range.First + 1;
    Ui& ui = App().GetUi();
    const int step = InitProgress(count);
    TextStream& in = *store.WorkingFile;
    const int64_t start = store.GetRecordOffset(range.First);
    if (start < 0 || !in.Seek(start)) {
        readFailed_ = true;
        return false;
    }
    std::array<std::string_view, TotalsEntry::MaxTexts> texts;
    std::array<double, TotalsEntry::MaxNumbers> numbers;
    std::string_view line;
    int64_t length = 0;
    for (int r = 0; r < count; ++r) {
        const int64_t offset = in.Tell();
        if (!in.ReadLineView(line, length)) {
            readFailed_ = true;
            break;
        }
        texts.fill({});
        numbers.fill(0);
        cut(line, texts.data(), numbers.data());
        if (!Add(offset, texts.data(), numbers.data())) break;
        if ((r + 1) % step == 0) ui.SetProgressPos((r + 1) / step);
    }
    ui.SetProgressPos(0);
    return !readFailed_ && !Failed();
}

bool TotalsTable::ReportFailure(UiOwner owner, const WorkStore& store) const {
    if (Failed())
        ShowWriteFailure(owner, FailedPath(), FailedReason());
    else
        store.ShowDataReadFailure(owner);
    return false;
}

bool TotalsTable::Finish() {
    return table_.Finish();
}

// The texts are the key's components in order, each ended by the terminator 00 00, a NUL
// byte of the text written as 00 FF; a descending table holds every byte inverted. A
// component without escapes in an ascending table is handed out as a view into the key.
bool TotalsTable::Next(TotalsEntry& entry) {
    KeyEntry e;
    if (!table_.Next(e)) return false;
    entry.Offset = e.Offset;
    entry.Numbers.fill(0);
    std::memcpy(entry.Numbers.data(), e.Payload.data(), std::min(e.Payload.size(), sizeof entry.Numbers));
    // Decoded texts are never longer than the key, so the views into Buffer stay valid.
    entry.Buffer.clear();
    entry.Buffer.reserve(e.Key.size());
    const std::string_view key = e.Key;
    const char stop = descending_ ? '\xFF' : '\0';
    size_t i = 0;
    for (int t = 0; t < texts_; ++t) {
        // The end of this component: a stop byte followed by another one.
        size_t j = i;
        bool escaped = false;
        for (;;) {
            const void* hit = j < key.size() ? std::memchr(key.data() + j, stop, key.size() - j) : nullptr;
            if (!hit) {
                j = key.size();
                break;
            }
            j = static_cast<size_t>(static_cast<const char*>(hit) - key.data());
            if (j + 1 >= key.size() || key[j + 1] == stop) break;
            escaped = true;
            j += 2;
        }
        const size_t from = std::min(i, key.size());
        const std::string_view part = key.substr(from, std::max(from, j) - from);
        if (!descending_ && !escaped) {
            entry.Texts[static_cast<size_t>(t)] = part;
        } else {
            const size_t at = entry.Buffer.size();
            for (size_t p = 0; p < part.size(); ++p) {
                const char c = descending_ ? static_cast<char>(~part[p]) : part[p];
                entry.Buffer += c;
                if (c == '\0') ++p; // the escape's second byte
            }
            entry.Texts[static_cast<size_t>(t)] = std::string_view(entry.Buffer).substr(at);
        }
        i = j + 2;
    }
    for (int t = texts_; t < TotalsEntry::MaxTexts; ++t) entry.Texts[static_cast<size_t>(t)] = {};
    return true;
}

} // namespace dv
