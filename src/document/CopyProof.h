// The proof of the working copy before a reader takes its bytes for a result (a
// processing, a save, an output): it is still the file the store wrote, with the bytes
// the store left in it. Cheap where nothing moved: the file's identity, length and time
// of last change as the store last left them (FileStamp), with no read. Where one of
// them moved, one read of the file against the CRCs of its bytes kept from the store's
// writes, or from the read that last proved them whole.
#pragma once

#include <cstdint>
#include <string>

#include "document/TextStream.h"
#include "platform/FileStamp.h"

namespace dv::store {

class CopyProof {
public:
    // The copy at `path` holds `crcs`, as the store leaves it after its stream's
    // `changes`-th write or cut: its stamp is noted now.
    void Note(const std::string& path, BlockCrcs crcs, int64_t changes);
    // The CRCs still hold for the copy's bytes, now after the stream's `changes`-th
    // change (its bytes were cut back to those), but its stamp is no longer the store's:
    // the next Check reads it.
    void KeepBytes(int64_t changes);
    void Forget();

    // The CRCs of the copy's bytes after the stream's `changes`-th change, null when not known.
    const BlockCrcs* Crcs(int64_t changes) const {
        return changes_ >= 0 && changes_ == changes ? &crcs_ : nullptr;
    }

    // Empty when the copy at `path` is still what the store wrote: `written` (what its
    // stream's writes left) and, where known, the CRCs noted after the stream's `changes`-th
    // change. Else why not, naming the copy as `what`: another file under its name, bytes
    // lost, or bytes changed from the first record of the block where they part. A proof
    // that read the file notes what it found.
    std::string Check(const char* what, const std::string& path, const WrittenBytes& written,
                      int64_t changes);

    // How many Checks read the file (for the tests and the bench).
    int64_t Reads() const { return reads_; }

private:
    BlockCrcs crcs_;
    int64_t changes_ = -1;
    FileStamp stamp_;
    bool identified_ = false; // stamp_ names the store's file
    bool stamped_ = false;    // stamp_ is the copy's as the store left it, and any change moves it
    int64_t reads_ = 0;
};

} // namespace dv::store
