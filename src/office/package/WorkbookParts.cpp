/*
 * Unpacks chosen zip entries on the calling thread while a worker thread parses them. Blocks cross
 * a four-slot queue: an entry's data blocks come first, then an end block with the integrity
 * results. The worker turns these into Begin, Feed and End calls on the reader, and HandledParts
 * leaves the text of a failure in Reason.
 */
#include "office/package/WorkbookParts.h"

#include <thread>

#include "platform/BlockQueue.h"

namespace dv {

std::vector<WorkbookPart> WorkbookParts(const std::string& path) {
    std::vector<WorkbookPart> parts;
    ZipPackage package;
    if (package.Open(path))
        for (const ZipEntry& z : package.Entries()) parts.push_back({z.Name, z.Size});
    return parts;
}

// Returns false only when stopped() halted the run. A part refused by the reader still gives true,
// so the caller must check the reader's own result.
bool ReadParts(ZipPackage& package, const std::vector<size_t>& entries, PartReader& reader,
               const std::function<bool()>& stopped, std::atomic<int64_t>* done,
               const std::function<void(size_t, ZipPart&)>& begin) {
    BlockQueue<PartBlock> queue(4);
    std::thread worker([&] {
        size_t current = SIZE_MAX;
        while (const PartBlock* block = queue.Take()) {
            // An empty part sends only an end block, and this still begins it.
            if (block->Entry != current) reader.Begin(current = block->Entry);
            if (block->End) {
                current = SIZE_MAX;
                if (!reader.End(*block)) {
                    queue.Stop(); // the reading ends here
                    return;
                }
            } else {
                reader.Feed(block->Data.get(), static_cast<size_t>(block->Count));
            }
            queue.Release();
        }
    });
    bool halted = false;
    for (size_t entry : entries) {
        if ((halted = stopped && stopped())) break;
        ZipPart part(package, entry);
        if (begin) begin(entry, part);
        int n = part.Unreadable() ? -1 : 1;
        PartBlock* slot = nullptr;
        while (n > 0 && !halted) {
            if (!(slot = queue.Fill())) break;
            if (!slot->Data) slot->Data.reset(new char[PartBlock::Size]);
            n = part.Read(slot->Data.get(), PartBlock::Size);
            // The slot stays non-null here, so the end block reuses it instead of filling another.
            if (n <= 0) break; // the slot carries the end
            slot->Count = n;
            slot->Entry = entry;
            slot->End = false;
            queue.Publish();
            slot = nullptr;
            halted = stopped && stopped();
        }
        if (halted || (!slot && !(slot = queue.Fill()))) break;
        slot->Entry = entry;
        slot->End = true;
        // An unreadable part starts with n at -1, so it never counts as unpacked.
        slot->Unpacked = n == 0 && part.Whole();
        slot->HeaderAgrees = package.HeaderAgrees(entry);
        queue.Publish();
        // Data at 100 with 50 packed bytes stores 150, perhaps before the worker has parsed it.
        if (done) done->store(static_cast<int64_t>(package.DataAt(entry) + package.Entries()[entry].Packed));
    }
    if (halted)
        queue.Stop();
    else
        queue.Close();
    worker.join();
    return !halted;
}

void HandledParts::Begin(size_t entry) {
    entry_ = entry;
    reader_ = std::make_unique<XmlReader>(*Handlers.at(entry));
}

void HandledParts::Feed(const char* p, size_t n) {
    // After an XML failure the rest is skipped, and End reports it.
    if (!reader_->Failed()) reader_->Feed(p, n);
}

bool HandledParts::UnpackedWhole(const PartBlock& end) {
    if (!end.HeaderAgrees) return Fail("ローカルヘッダーがディレクトリの記録と一致しません");
    if (!end.Unpacked) return Fail("記録されたサイズまたは CRC と内容が一致しません");
    return true;
}

bool HandledParts::End(const PartBlock& end) {
    // Checked before the XML result, so damage is reported ahead of the parse error it may cause.
    if (!UnpackedWhole(end)) return false;
    if (reader_->Finish()) return true;
    return Unsound(*Handlers.at(entry_), reader_->Reason());
}

bool HandledParts::Unsound(const XmlHandler& handler, const std::string& why) {
    // Here the reason goes out without the part name.
    if (refusalsNamePlace_ && !handler.Refusal.empty()) {
        Reason = why;
        return false;
    }
    return Fail(why);
}

bool HandledParts::Fail(const std::string& why) {
    Reason = package_.Entries()[entry_].Name + ": " + why;
    return false;
}

} // namespace dv
