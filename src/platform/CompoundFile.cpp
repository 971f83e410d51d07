#include "platform/CompoundFile.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <vector>

#include "platform/Ascii.h"
#include "platform/LittleEndian.h"

namespace dv {

namespace {

constexpr uint32_t EndOfChain = 0xFFFFFFFE, MaxSector = 0xFFFFFFFA;

} // namespace

class Compound {
public:
    Compound(NativeFile& file, const std::function<bool()>& stopped) : file_(file), stopped_(stopped) {}
    std::string Fault(CompoundStream* book);

private:
    // Reads sector `n` whole; false where it lies past the file or the file ends within it.
    bool ReadSector(uint32_t n, unsigned char* out) {
        if (n >= sectors_) return false;
        const int64_t at = (static_cast<int64_t>(n) + 1) * static_cast<int64_t>(sector_);
        return file_.ReadFullAt(at, out, sector_) == static_cast<int64_t>(sector_);
    }
    // Why the chain from `start` in `table` (`tableName`: the FAT, or the mini FAT) does not
    // give `need` sectors (with no `need`, the sectors up to its end), each met once, in the
    // table and below `limit` (the sectors the file, or the mini stream, holds); empty when
    // it does, the sectors in `out`. Past `need` sectors the chain is not followed: what it
    // holds there is not read. `what` names the chain in the reason.
    static std::string Chain(const std::vector<uint32_t>& table, const char* tableName, uint32_t start,
                             std::optional<uint64_t> need, uint64_t limit, const std::string& what,
                             std::vector<uint32_t>& out) {
        out.clear();
        std::vector<char> seen(table.size(), 0);
        for (uint32_t s = start; need ? out.size() < *need : s != EndOfChain; s = table[s]) {
            if (s == EndOfChain) return what + "のセクターの連鎖がサイズより短く終わっています";
            if (s <= MaxSector && s >= limit)
                return what + "がファイルの外を指しています（ファイルが切れています）";
            if (s > MaxSector || s >= table.size())
                return what + "のセクターの連鎖が" + tableName + "の外を指しています";
            if (seen[s]) return what + "のセクターの連鎖が同じセクターを二度通っています";
            seen[s] = 1;
            out.push_back(s);
        }
        return {};
    }
    bool Stopped() const { return stopped_ && stopped_(); }

    NativeFile& file_;
    const std::function<bool()>& stopped_;
    size_t sector_ = 512;
    uint64_t sectors_ = 0; // the sectors the file holds after its header, the last maybe short
};

std::string Compound::Fault(CompoundStream* stream) {
    const std::string header = "複合ファイルのヘッダーが正しくありません";
    const std::string tables = "複合ファイルのセクター表が正しくありません";
    const std::string directory = "複合ファイルのディレクトリが正しくありません";
    const std::string bookName = "ブックのストリーム", miniName = "複合ファイルのミニストリーム";
    const std::string cut = bookName + "がファイルの外を指しています（ファイルが切れています）";
    unsigned char h[512];
    const int64_t size = file_.Size();
    if (size < 512 || file_.ReadFullAt(0, h, sizeof h) != static_cast<int64_t>(sizeof h)) return header;
    const unsigned major = Le16(h + 26), shift = Le16(h + 30);
    if (Le16(h + 28) != 0xFFFE || !((major == 3 && shift == 9) || (major == 4 && shift == 12)) ||
        Le16(h + 32) != 6 || Le32(h + 56) != 4096 || (major == 3 && Le32(h + 40) != 0))
        return header;
    sector_ = size_t{1} << shift;
    if (size <= static_cast<int64_t>(sector_)) return header;
    const uint64_t fileSize = static_cast<uint64_t>(size);
    sectors_ = (fileSize - sector_ + sector_ - 1) / sector_;
    const uint32_t fatCount = Le32(h + 44), firstDir = Le32(h + 48), firstMini = Le32(h + 60),
                   miniCount = Le32(h + 64), firstDifat = Le32(h + 68), difatCount = Le32(h + 72);
    const size_t perSector = sector_ / 4;
    // Each count is held to the sectors the file has before it sizes anything.
    if (fatCount == 0 || fatCount > sectors_ || difatCount > sectors_ || miniCount > sectors_ ||
        fatCount > 109 + uint64_t(difatCount) * (perSector - 1))
        return tables;
    // The FAT's sectors: 109 in the header, the rest in the DIFAT's chain; a sector of
    // either met twice is a table that loops.
    std::vector<char> used(static_cast<size_t>(sectors_), 0);
    std::vector<uint32_t> fatSectors;
    ByteCursor headerFat = ByteCursor(Bytes(h)).From(76);
    for (size_t i = 0; i < 109 && fatSectors.size() < fatCount; ++i) fatSectors.push_back(headerFat.U32());
    std::vector<unsigned char> block(sector_);
    uint32_t difat = firstDifat;
    for (uint32_t d = 0; fatSectors.size() < fatCount; ++d) {
        if (d >= difatCount || difat == EndOfChain)
            return "複合ファイルの DIFAT のセクターの連鎖がサイズより短く終わっています";
        if (difat < sectors_ && used[difat])
            return "複合ファイルの DIFAT のセクターの連鎖が同じセクターを二度通っています";
        if (!ReadSector(difat, block.data())) return tables;
        used[difat] = 1;
        ByteCursor in{Bytes(block)};
        for (size_t i = 0; i + 1 < perSector && fatSectors.size() < fatCount; ++i)
            fatSectors.push_back(in.U32());
        difat = in.From(sector_ - 4).U32();
    }
    // The FAT, as far as the file has sectors.
    std::vector<uint32_t> fat;
    fat.reserve(static_cast<size_t>(std::min<uint64_t>(sectors_, uint64_t(fatCount) * perSector)));
    for (uint32_t s : fatSectors) {
        if (fat.size() >= sectors_) break;
        if (Stopped()) return "中止しました";
        if (s >= sectors_ || used[s] || !ReadSector(s, block.data())) return tables;
        used[s] = 1;
        ByteCursor in{Bytes(block)};
        for (size_t i = 0; i < perSector && fat.size() < sectors_; ++i) fat.push_back(in.U32());
    }
    // The directory.
    std::vector<uint32_t> dirChain;
    if (std::string why =
            Chain(fat, " FAT ", firstDir, std::nullopt, sectors_, "複合ファイルのディレクトリ", dirChain);
        !why.empty())
        return why;
    if (dirChain.empty()) return directory;
    std::vector<unsigned char> dir(dirChain.size() * sector_);
    for (size_t i = 0; i < dirChain.size(); ++i)
        if (!ReadSector(dirChain[i], dir.data() + i * sector_)) return directory;
    const size_t entries = dir.size() / 128;
    auto entry = [&](size_t i) { return dir.data() + 128 * i; };
    if (entry(0)[66] != 5) return directory;
    auto streamSize = [&](const unsigned char* e) {
        const uint64_t low = Le32(e + 120), high = Le32(e + 124);
        return major == 3 ? low : low | high << 32;
    };
    // The workbook stream among the root's children (a tree of siblings): "Workbook" (BIFF 8)
    // where the book holds it, else "Book" (BIFF 5; a writer of both versions at once
    // keeps the older copy there too). A fault of the tree past the stream found first
    // leaves that one read.
    const unsigned char* book = nullptr;
    bool newest = false;
    std::vector<uint32_t> todo{Le32(entry(0) + 76)};
    std::vector<char> seen(entries, 0);
    bool encrypted = false;
    while (!todo.empty() && !newest) {
        const uint32_t i = todo.back();
        todo.pop_back();
        if (i == 0xFFFFFFFF) continue;
        if (i >= entries || seen[i]) {
            if (book) break;
            return directory;
        }
        seen[i] = 1;
        ByteCursor e(Bytes(entry(i), 128));
        const ByteCursor nameBytes = e.Sub(64);
        const unsigned nameLength = e.U16(), type = e.U8();
        if (nameLength > 64 || nameLength % 2 != 0) {
            if (book) break;
            return directory;
        }
        std::string name;
        for (ByteCursor n = nameBytes.From(0); n.Place() + 2 < nameLength;) {
            const unsigned u = n.U16();
            name += u < 0x80 ? AsciiLower(static_cast<char>(u)) : '?';
        }
        if (type == 2 && (name == "workbook" || (name == "book" && !book))) {
            book = entry(i);
            newest = name == "workbook";
        }
        // A package encrypted with a password is kept in these streams.
        if (type == 2 && (name == "encryptedpackage" || name == "encryptioninfo")) encrypted = true;
        e.Skip(1); // its colour
        todo.push_back(e.U32());
        todo.push_back(e.U32());
    }
    if (!book) return encrypted ? std::string(ProtectedBook) : "ブックのストリーム（Workbook）がありません";
    const uint64_t bookSize = streamSize(book);
    if (bookSize < 4) return "ブックのストリームが空です";
    const uint32_t bookStart = Le32(book + 116);
    // A stream of `bytes` in the chain `chain` of units of `unit` bytes ends within the
    // `room` bytes they lie in (the file after its header, or the mini stream).
    auto endsWithin = [](const std::vector<uint32_t>& chain, uint64_t bytes, uint64_t unit, uint64_t room) {
        return chain.empty() ? bytes == 0
                             : uint64_t(chain.back()) * unit + (bytes - (chain.size() - 1) * unit) <= room;
    };
    std::vector<uint32_t> chain, miniStream;
    // The stream's first bytes, as far as its first sector holds them.
    unsigned char first[64];
    size_t firstBytes = 0;
    // Sizes are held to the file's before a count of sectors is made of them: a stream
    // larger than the file lies outside it.
    if (bookSize >= 4096) {
        if (bookSize > fileSize) return cut;
        const uint64_t need = (bookSize + sector_ - 1) / sector_;
        if (std::string why = Chain(fat, " FAT ", bookStart, need, sectors_, bookName, chain); !why.empty())
            return why;
        if (!endsWithin(chain, bookSize, sector_, fileSize - sector_)) return cut;
        firstBytes = static_cast<size_t>(std::min<uint64_t>(sizeof first, bookSize));
        if (file_.ReadFullAt((static_cast<int64_t>(chain[0]) + 1) * static_cast<int64_t>(sector_), first,
                             firstBytes) != static_cast<int64_t>(firstBytes))
            return cut;
    } else {
        // A small stream lies in the mini stream (the root's), in sectors of 64 bytes that
        // the mini FAT chains.
        const uint64_t miniSize = streamSize(entry(0));
        if (miniSize > fileSize) return miniName + "がファイルの外を指しています（ファイルが切れています）";
        const uint64_t miniSectors = (miniSize + sector_ - 1) / sector_, miniUnits = (miniSize + 63) / 64;
        if (std::string why =
                Chain(fat, " FAT ", Le32(entry(0) + 116), miniSectors, sectors_, miniName, miniStream);
            !why.empty())
            return why;
        if (!endsWithin(miniStream, miniSize, sector_, fileSize - sector_))
            return miniName + "がファイルの外を指しています（ファイルが切れています）";
        std::vector<uint32_t> miniFatChain;
        if (std::string why =
                Chain(fat, " FAT ", firstMini, miniCount, sectors_, "複合ファイルのミニ FAT ", miniFatChain);
            !why.empty())
            return why;
        std::vector<uint32_t> miniFat;
        for (uint32_t s : miniFatChain) {
            if (!ReadSector(s, block.data())) return tables;
            ByteCursor in{Bytes(block)};
            for (size_t i = 0; i < perSector && miniFat.size() < miniUnits; ++i) miniFat.push_back(in.U32());
        }
        const uint64_t need = (bookSize + 63) / 64;
        if (std::string why = Chain(miniFat, "ミニ FAT ", bookStart, need, miniUnits, bookName, chain);
            !why.empty())
            return why;
        if (!endsWithin(chain, bookSize, 64, miniSize)) return cut;
        const uint64_t at = uint64_t(chain[0]) * 64;
        const int64_t place =
            (static_cast<int64_t>(miniStream[at / sector_]) + 1) * static_cast<int64_t>(sector_) +
            static_cast<int64_t>(at % sector_);
        firstBytes = static_cast<size_t>(std::min<uint64_t>({sizeof first, bookSize, 64 - at % 64}));
        if (file_.ReadFullAt(place, first, firstBytes) != static_cast<int64_t>(firstBytes)) return cut;
    }
    // A BIFF start record (BOF): 0x0809 in BIFF8, 0x0009/0x0209/0x0409 before.
    if (first[0] != 0x09 || (first[1] != 0x08 && first[1] != 0x00 && first[1] != 0x02 && first[1] != 0x04))
        return "ブックのストリームの始まりが正しくありません";
    // A workbook saved with a password to open it: its start record is followed by the
    // record of the encryption (FILEPASS), in the records before the first sheet's.
    ByteCursor records(Bytes(first, firstBytes));
    records.Skip(2);
    records.Skip(records.U16());
    while (records.Left() >= 4) {
        const unsigned type = records.U16();
        if (type == 0x002F) return ProtectedBook;
        if (type == 0x000A || type == 0x0809) break;
        records.Skip(records.U16());
    }
    if (stream) {
        stream->file_ = &file_;
        stream->size_ = bookSize;
        stream->sector_ = sector_;
        stream->unit_ = bookSize >= 4096 ? sector_ : 64;
        stream->chain_ = std::move(chain);
        stream->mini_ = std::move(miniStream);
    }
    return {};
}

bool CompoundStream::Read(uint64_t at, void* out, size_t n) const {
    if (!file_ || at > size_ || n > size_ - at) return false;
    auto* to = static_cast<unsigned char*>(out);
    while (n > 0) {
        const uint64_t index = at / unit_, within = at % unit_;
        if (index >= chain_.size()) return false;
        size_t piece = static_cast<size_t>(std::min<uint64_t>(n, unit_ - within));
        uint64_t place = 0;
        if (mini_.empty()) {
            place = (uint64_t(chain_[index]) + 1) * sector_ + within;
            // Sectors that follow each other in the file are read at once.
            for (uint64_t next = index + 1;
                 piece < n && next < chain_.size() && chain_[next] == chain_[next - 1] + 1; ++next)
                piece += static_cast<size_t>(std::min<uint64_t>(n - piece, unit_));
        } else {
            // A mini sector lies whole in one sector of the mini stream.
            const uint64_t inMini = uint64_t(chain_[index]) * unit_ + within;
            if (inMini / sector_ >= mini_.size()) return false;
            place = (uint64_t(mini_[inMini / sector_]) + 1) * sector_ + inMini % sector_;
        }
        if (file_->ReadFullAt(static_cast<int64_t>(place), to, piece) != static_cast<int64_t>(piece))
            return false;
        to += piece;
        at += piece;
        n -= piece;
    }
    return true;
}

std::string CompoundFault(NativeFile& file, const std::function<bool()>& stopped, CompoundStream* book) {
    return Compound(file, stopped).Fault(book);
}

} // namespace dv
