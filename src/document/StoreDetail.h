// Helpers shared by the store's source files (not a public interface).
#pragma once

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "common/SjisChar.h"
#include "document/LineScan.h"
#include "document/TextStream.h"
#include "platform/Ui.h"

namespace dv::store {

// Clears the status bar's information text and StatusInfoText.
void ClearStatusInfo();

// The status-bar progress (0 ... 100, set up by InitProgress) over a total of units
// (bytes or records), advanced once per percent; the position goes back to 0 when the
// object ends.
class Progress {
public:
    explicit Progress(int64_t total);
    ~Progress();
    Progress(const Progress&) = delete;
    Progress& operator=(const Progress&) = delete;
    void Advance(int64_t done);

private:
    int64_t total_;
    int64_t next_ = 0;
    int shown_ = 0;
};

// "%dバイト\n%d" with the length and the record limit.
std::string FormatLengthPrefix(int64_t length);

bool IsInWorkFolder(const std::string& path);
// Deletes a file only when it lies in the work folder (never a user's file), on the
// thread that removes files (RemoveFileLater): giving back the room of a large file
// takes the system seconds, which the window's thread never waits for.
void DeleteWorkFile(const std::string& path);
// DeleteWorkFile, and the name that held the file is cleared.
void ForgetWorkFile(std::string& path);
// Message 30039 about a file of the work folder that could not be made or written: the
// folder and the system's reason (a full disk), never the file's temporary name.
void ShowWorkWriteFailure(UiOwner owner, const std::string& reason);
// While one lives, ShowWorkWriteFailure adds `note` on a line of its own after its text:
// what the failure leaves, and how the user gets the data back.
class WriteFailureNote {
public:
    explicit WriteFailureNote(const char* note);
    ~WriteFailureNote();
    WriteFailureNote(const WriteFailureNote&) = delete;
    WriteFailureNote& operator=(const WriteFailureNote&) = delete;

private:
    const char* previous_;
};
// The note of a commit whose data the work disk could not index: no data are shown, and
// the undo level holds the data before the processing.
inline constexpr const char* CommitWriteFailureNote =
    "処理は行われていません。元に戻す で処理前のデータに戻ります";

// A delimiter as one byte: ',' when empty. Without an argument, the loaded data's
// (App().FieldDelimiter).
inline char DelimiterByte(std::string_view delimiter) {
    return delimiter.empty() ? ',' : delimiter[0];
}
char DelimiterByte();

// The line end that data of `size` bytes lack at their end: none after an LF (or for no
// data), an LF after a CR, else CR LF. False when their last byte cannot be read.
bool MissingLineEnd(TextStream& stream, int64_t size, std::string_view& missing);

// A read of a file the store wrote: the bytes read, the NUL bytes among them and the
// first one's offset (-1 when none), and the CRCs of its blocks.
struct Tally {
    int64_t Bytes = 0;
    int64_t Nuls = 0;
    int64_t FirstNul = -1;
    BlockCrcs Crcs;
    bool WithCrcs = true; // false: the CRCs are known otherwise, and not counted
    void Add(const char* p, size_t n) {
        int64_t first = -1;
        const int64_t nuls = CountNuls(p, n, &first);
        if (nuls > 0 && FirstNul < 0) FirstNul = Bytes + first;
        Nuls += nuls;
        Bytes += static_cast<int64_t>(n);
        if (WithCrcs) Crcs.Add(p, n);
    }
};

// Reads the first `bytes` bytes of the file at `path` (fewer when it ends first) into
// `found`; false with the system's reason in `error` when it cannot be read.
bool TallyFile(const std::string& path, int64_t bytes, Tally& found, std::string& error);

// The one proof of a file the store wrote, where it takes the file back: `found`, a read
// of the file from its start, against `written`, what its writer put there. Empty when
// the file holds what was written as far as the read went (a read that stopped early, a
// scan that refused a record, proves its bytes only); else why not, with the first
// record lost: the file ends before the bytes written (cut), or holds NUL bytes where
// none was written (cut and written on, or cut and grown back). `what` names the file
// ("作業コピー", "処理結果", ...). A `complete` read must have found every byte written.
std::string LostBytes(const char* what, const std::string& path, const WrittenBytes& written,
                      const Tally& found, bool complete);
// After LostBytes found nothing lost: `found`, a read of the file, against `kept`, the
// CRCs of its bytes as a read found them before. Empty when they agree; else that the
// bytes changed, with the first record of the block where they part.
std::string ChangedBytes(const char* what, const std::string& path, const BlockCrcs& kept,
                         const Tally& found);

// A record index made while a file is written: the scanner, its index file in the work
// folder (deleted with the object unless adopted) and the widths it measures.
struct PendingIndex {
    std::unique_ptr<LineScanner> Scan;
    std::unique_ptr<TextStream> Index;
    std::string IndexPath;
    std::vector<int> Widths;
    char Delimiter = ',';
    bool NeedsCrLf = true; // holds only for a file whose line ends are all CR LF already
    // For a copy scanned once it was made: its time of last change then. A copy changed
    // since (by the open's own rewrites, or behind its back) is read again for its proof.
    std::filesystem::file_time_type Scanned{};
    // The copy's bytes as they were written, or as the read that proved them found them
    // (Bytes -1: neither known).
    BlockCrcs Read{-1, {}};
    PendingIndex() = default;
    PendingIndex(const PendingIndex&) = delete;
    PendingIndex& operator=(const PendingIndex&) = delete;
    ~PendingIndex();
};

// A pending index with a new index file; null when the file cannot be made.
std::unique_ptr<PendingIndex> MakePendingIndex(char delimiter, bool needsCrLf);

// Character starts without a forward scan: a byte is the second byte of a character
// exactly when an odd run of lead-byte values ends just before it (a line end breaks the
// run, and a lead byte before a line end stands alone). `carryOdd` gives the parity of
// the run that ends where `block` starts.
class LeadRun {
public:
    bool StartsCharacter(const char* block, const char* at) const {
        const char* q = at;
        while (q > block && IsLeadByte(static_cast<unsigned char>(q[-1]))) --q;
        bool odd = ((at - q) & 1) != 0;
        if (q == block && carryOdd_) odd = !odd;
        return !odd;
    }
    // After a block: the run that ends at its end, for the next block.
    void EndBlock(const char* block, size_t len) {
        const char* q = block + len;
        while (q > block && IsLeadByte(static_cast<unsigned char>(q[-1]))) --q;
        const bool odd = ((block + len - q) & 1) != 0;
        carryOdd_ = q == block ? carryOdd_ != odd : odd;
    }

    // Calls `found(offset)` for each `byte` of the block that starts a character (found
    // with memchr), while it returns true; then ends the block.
    template <class Found> void FindStarts(const char* block, size_t len, char byte, Found&& found) {
        const char* const end = block + len;
        for (const char* p = block;
             (p = static_cast<const char*>(std::memchr(p, byte, static_cast<size_t>(end - p)))); ++p)
            if (StartsCharacter(block, p) && !found(static_cast<size_t>(p - block))) break;
        EndBlock(block, len);
    }

private:
    bool carryOdd_ = false;
};

// Block-wise same-length replacement, in place (sink null) or into `sink`.
bool TransformBlocks(TextStream& src, std::string_view from, std::string_view to, TextStream* sink,
                     Progress* progress);

} // namespace dv::store
