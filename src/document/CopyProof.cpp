#include "document/CopyProof.h"

#include <utility>

#include "document/StoreDetail.h"
#include "platform/TempFiles.h"

namespace dv::store {

namespace {
// The longest the store waits, after it leaves the copy, for the clock of file times to
// pass the copy's last change (a tick is a few milliseconds); past it, the next proof
// reads the copy.
constexpr int SettleWaitMs = 25;
} // namespace

void CopyProof::Note(const std::string& path, BlockCrcs crcs, int64_t changes) {
    crcs_ = std::move(crcs);
    changes_ = changes;
    std::string error;
    identified_ = ReadFileStamp(path, stamp_, error);
    stamped_ = identified_ && stamp_.Size == crcs_.Bytes && ChangeTimeSettled(stamp_, SettleWaitMs);
}

void CopyProof::KeepBytes(int64_t changes) {
    if (changes_ >= 0) changes_ = changes;
    stamped_ = false;
}

void CopyProof::Forget() {
    crcs_ = BlockCrcs();
    changes_ = -1;
    identified_ = stamped_ = false;
}

std::string CopyProof::Check(const char* what, const std::string& path, const WrittenBytes& written,
                             int64_t changes) {
    FileStamp now;
    std::string error;
    const bool stamped = ReadFileStamp(path, now, error);
    if (!stamped || (identified_ && !now.SameFile(stamp_))) {
        // A name of the store's own that holds something else now (a link, a folder, a
        // FIFO, another file) is told as a level's is; the system's reason is for the rest.
        if (const std::string changed = OwnFileChange(path); !changed.empty())
            return std::string(what) + "：" + changed;
        if (!stamped) return std::string(what) + "：" + error;
        return std::string(what) + "が書いたファイルではありません（別のファイルに置き換えられています）";
    }
    const BlockCrcs* kept = Crcs(changes);
    if (kept && stamped_ && now == stamp_) return {};
    // Something moved, or the store's last writes were not noted: one read proves the bytes.
    ++reads_;
    Tally found;
    if (!TallyFile(path, written.Bytes, found, error)) return std::string(what) + "：" + error;
    std::string reason = LostBytes(what, path, written, found, true);
    if (reason.empty() && kept) reason = ChangedBytes(what, path, *kept, found);
    if (!reason.empty()) return reason;
    Note(path, std::move(found.Crcs), changes);
    return {};
}

} // namespace dv::store
