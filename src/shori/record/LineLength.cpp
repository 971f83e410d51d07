/*
 * Rewrites records to one byte length, and cuts a file without line breaks into fixed-size
 * records. The length edit streams the store's working file into its output file, and starts the
 * output over when its first length proves wrong. The cut works on plain files instead, reading
 * large blocks and committing the new file only at the end. The text helpers between them turn
 * typed text into a length and build a preview in memory.
 */
#include "shori/record/LineLength.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <new>
#include <vector>

#include "common/AppState.h"
#include "common/LineFile.h"
#include "common/Message.h"
#include "common/Paths.h"
#include "common/SettingList.h"
#include "common/SjisChar.h"
#include "common/ToolFiles.h"
#include "document/WorkStore.h"
#include "platform/AtomicOutputFile.h"
#include "platform/PathNames.h"
#include "platform/TempFiles.h"
#include "view/FieldRewrite.h"

namespace dv {

namespace {
constexpr const char* kLineLengthSection = "LineLength";
constexpr int kMethodGroup = 1; // saved before the lengths are checked
} // namespace

const SettingList<LineLengthParams>& LineLengthParams::Settings() {
    using O = LineLengthParams;
    // clang-format off
    static const SettingList<O> list{
        Flag("SetMax", &O::SetMax).SavedIn(kMethodGroup),
        Int("LineLen", &O::LineLen, 1, MaxRecordBytes),
    };
    // clang-format on
    return list;
}

void LineLengthParams::Load(Profile& p) {
    Settings().Load(p, kLineLengthSection, *this);
}

void LineLengthParams::Save(Profile& p) const {
    Settings().Save(p, kLineLengthSection, *this);
}

// Writes only the kMethodGroup settings, so the chosen method is kept even when LineLengthNeeded
// then refuses the run and Save is not reached.
void LineLengthParams::SaveMethod(Profile& p) const {
    Settings().SaveGroup(p, kLineLengthSection, *this, kMethodGroup);
}

bool LineLengthNeeded(const WorkStore& store, UiOwner owner, const LineLengthParams& params) {
    if (params.SetMax == 0 && store.ShortestLine == store.MeasuredLongestLine) {
        MessageBoxById(owner, "", 30024, mb::Ok | mb::IconInformation);
        return false;
    }
    return true;
}

// Returns how many bytes of the record are kept; the caller fills the rest with blanks. With
// length 5 and a double-byte character in the fifth and sixth bytes, the cut moves back to 4 and
// one blank completes the record.
size_t FittedPrefixLength(std::string_view record, size_t length) {
    return record.size() <= length ? record.size() : CodePageCutAtOrBefore(record, 0, length);
}

int LineLengthWorker(WorkStore& store, UiOwner owner, const LineLengthParams& params) {
    if (!store.WorkingFile || !store.OutputFile) return 0;
    const bool toLongest = params.SetMax == 0;
    // To the longest record: the index's measure of it (bytes + 2) is taken first, so the
    // data are read once. The pass measures every record as it goes; where that differs
    // from the index's figure the output starts over with the measured length, so the
    // result never rests on the index.
    size_t length = toLongest ? static_cast<size_t>(std::max(0, store.MeasuredLongestLine - 2))
                              : static_cast<size_t>(std::clamp(params.LineLen, 1, MaxRecordBytes));
    TextStream& output = *store.OutputFile;
    // With an index figure of 12 the first pass writes 10 bytes per record. If it meets a record
    // of 14 bytes, the next pass uses 14, measures 14 again and returns 1. A given length ends
    // after one pass.
    for (;;) {
        if (!store.WorkingFile->Seek(0)) return 0;
        size_t longest = 0;
        // The record's kept bytes and its blanks go straight to the output, no copy between.
        const std::string blanks(length, ' ');
        const int ok = StreamAllRecords(store, owner, [&](int, std::string_view line, std::string&) {
            longest = std::max(longest, line.size());
            // A record already at the length needs no rewriting. The others are written here in
            // pieces, so Drop keeps them from being written again.
            if (line.size() == length) return RecordAction::Keep;
            const size_t kept = FittedPrefixLength(line, length);
            output.Write(line.substr(0, kept));
            output.Write(std::string_view(blanks).substr(0, length - kept));
            output.Write("\r\n");
            return RecordAction::Drop;
        });
        if (!ok) return 0;
        if (!toLongest || longest == length) return 1;
        // Without the seek the new records would follow the old ones, and without the truncation a
        // shorter result would leave old bytes at its end.
        if (!output.Seek(0) || !output.Truncate(0)) return 0;
        length = longest;
    }
}

// CRLF has a range of 1 to 2 and falls back to 0, so the loaded value can index the dialog's three
// radio buttons.
const SettingList<MakeLineParams>& MakeLineParams::Settings() {
    using O = MakeLineParams;
    // clang-format off
    static const SettingList<O> list{
        Int("RecordL", &O::RecordL),
        Int("CRLF", &O::CRLF, 1, 2).OrElse(0),
    };
    // clang-format on
    return list;
}

void MakeLineParams::Load(Profile& p) {
    Settings().Load(p, "MakeLine", *this);
}

void MakeLineParams::Save(Profile& p) const {
    Settings().Save(p, "MakeLine", *this);
}

// "1,000" gives 1, "+12" gives 12 and a text without leading digits gives 0. The -1 of an empty
// text is also the result for "-1", so a caller must look at the text to tell them apart.
long ReadLengthAtStart(const std::string& text) {
    if (text.empty()) return -1;
    long n = 0;
    size_t i = 0;
    const bool negative = text[0] == '-';
    if (negative || text[0] == '+') i = 1;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        n = n * 10 + (text[i] - '0');
        if (n > 1000000000L) break;
    }
    return negative ? -n : n;
}

long ReadLengthWithoutCommas(const std::string& text) {
    std::string digits;
    for (char c : text)
        if (c != ',') digits += c;
    return digits.empty() ? 0 : ReadLengthAtStart(digits);
}

// n must be at least 1, or the index would not advance. Removing the old line ends first lets a
// preview be wrapped again at another length. With n = 2, "ABCDE" becomes the lines AB, CD and E,
// the short last one also ending in CR LF.
std::string PreviewLineBreaks(std::string_view text, size_t n) {
    std::string bytes;
    for (char c : text.substr(0, static_cast<size_t>(MaxRecordBytes)))
        if (c != '\r' && c != '\n') bytes += c;
    std::string out;
    for (size_t i = 0; i < bytes.size(); i += n) {
        const std::string_view block = std::string_view(bytes).substr(i, n);
        if (out.size() + block.size() + 2 > static_cast<size_t>(MaxRecordBytes)) break;
        out.append(block);
        out += "\r\n";
    }
    return out;
}

std::string MakeLineOutputPath(const std::string& input) {
    std::string folder, name;
    if (!SplitFolderAndName(input, folder, name)) return "[TXT]" + input;
    return folder + "[TXT]" + name;
}

int MakeLineFile(UiOwner owner, const std::string& input, const MakeLineParams& params, std::string& output) {
    output = MakeLineOutputPath(input);
    const size_t n = static_cast<size_t>(std::clamp(params.RecordL, 1, MaxRecordBytes));
    const std::string_view end = params.CRLF == 1 ? "\n" : params.CRLF == 2 ? "\r" : "\r\n";
    NativeFile in;
    if (!in.Open(GetShortPathIfLong(input), NativeFile::Mode::Read)) {
        ShowOpenFailure(owner, input, in.LastError());
        return 0;
    }
    // Written beside its name and put in place when complete: an existing output is
    // replaced only by a whole new one.
    AtomicOutputFile out;
    if (!out.Create(output)) {
        ShowWriteFailure(owner, output, out.LastError());
        return 0;
    }
    out.SetSyncOnlyWhenReplacing(true);
    // Whole blocks are read at a time (a multiple of N, about 4 MB), so every block but
    // the file's last is full.
    const size_t blocks = std::max<size_t>(1, (size_t{4} << 20) / n);
    std::vector<char> buffer, written;
    // Both buffers get their full size here, so the loop does not have to enlarge them and a lack
    // of memory is reported before any byte is read.
    try {
        buffer.resize(blocks * n);
        written.reserve(blocks * (n + end.size()));
    } catch (const std::bad_alloc&) {
        MessageBoxById(owner, "", 30001, mb::Ok | mb::IconError);
        return 0;
    }
    Ui& ui = App().GetUi();
    const long long size = std::max<int64_t>(in.Size(), 0);
    // The block count is rounded up, so 250 bytes at n = 100 count as 3, and it is capped to fit
    // an int.
    const int every = InitProgress(static_cast<int>(std::min<long long>(
        (size + static_cast<long long>(n) - 1) / static_cast<long long>(n), 2000000000LL)));
    long long records = 0;
    int pos = 0;
    for (int64_t at = 0;;) {
        const int64_t read = in.ReadFullAt(at, buffer.data(), buffer.size());
        if (read < 0) {
            ui.SetProgressPos(0);
            ShowOpenFailure(owner, input, in.LastError());
            return 0;
        }
        const size_t got = static_cast<size_t>(read);
        at += read;
        written.clear();
        for (size_t i = 0; i < got; i += n) {
            // The file's last block may be shorter and is not padded: 250 bytes at n = 100 give
            // records of 100, 100 and 50.
            const size_t len = std::min(n, got - i);
            written.insert(written.end(), buffer.begin() + static_cast<long>(i),
                           buffer.begin() + static_cast<long>(i + len));
            written.insert(written.end(), end.begin(), end.end());
            if (++records % every == 0) ui.SetProgressPos(++pos);
        }
        if (!written.empty() && !out.Write(std::string_view(written.data(), written.size()))) {
            ui.SetProgressPos(0);
            ShowWriteFailure(owner, output, out.LastError());
            return 0;
        }
        // A short read marks the end. When the size is an exact multiple of the buffer, one more
        // read returns 0 bytes, writes nothing and ends the loop here.
        if (got < buffer.size()) {
            // A file cut while it was read would pass for a shorter one here.
            if (!ReadToFileEnd(in, size, at)) {
                ui.SetProgressPos(0);
                ShowOpenFailure(owner, input, FileChangedText());
                return 0;
            }
            break;
        }
    }
    ui.SetProgressPos(0);
    if (!out.Commit(true)) {
        ShowWriteFailure(owner, output, out.LastError());
        return 0;
    }
    return 1;
}

} // namespace dv
