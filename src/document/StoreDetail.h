// Helpers shared by the store's source files (not a public interface).
#pragma once

#include <cstdint>
#include <cstring>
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

// A delimiter as one byte: ',' when empty. Without an argument, the loaded data's
// (App().FieldDelimiter).
inline char DelimiterByte(std::string_view delimiter) {
    return delimiter.empty() ? ',' : delimiter[0];
}
char DelimiterByte();

// The line end that data of `size` bytes lack at their end: none after an LF (or for no
// data), an LF after a CR, else CR LF. False when their last byte cannot be read.
bool MissingLineEnd(TextStream& stream, int64_t size, std::string_view& missing);

// A record index made while a file is written: the scanner, its index file in the work
// folder (deleted with the object unless adopted) and the widths it measures.
struct PendingIndex {
    std::unique_ptr<LineScanner> Scan;
    std::unique_ptr<TextStream> Index;
    std::string IndexPath;
    std::vector<int> Widths;
    char Delimiter = ',';
    bool NeedsCrLf = true; // holds only for a file whose line ends are all CR LF already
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
