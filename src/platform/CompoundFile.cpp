#include "platform/CompoundFile.h"

#include <algorithm>
#include <cstdint>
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
    bool ReadSector(uint32_t n, unsigned char* out) {
        const int64_t at = (static_cast<int64_t>(n) + 1) * sector_;
        return n < sectors_ && file_.ReadFullAt(at, out, sector_) > 0;
    }
    // The sectors of the chain from `start` in `table`, at most `most` of them, each below
    // `limit`; false when one lies outside or the chain loops.
    static bool Chain(const std::vector<uint32_t>& table, uint32_t start, uint64_t most, uint64_t limit,
                      std::vector<uint32_t>& out) {
        out.clear();
        for (uint32_t s = start; s != EndOfChain && out.size() < most;) {
            if (s > MaxSector || s >= limit || s >= table.size() || out.size() >= table.size()) return false;
            out.push_back(s);
            s = table[s];
        }
        return true;
    }
    bool Stopped() const { return stopped_ && stopped_(); }

    NativeFile& file_;
    const std::function<bool()>& stopped_;
    size_t sector_ = 512;
    uint64_t sectors_ = 0;
};

std::string Compound::Fault(CompoundStream* stream) {
    const std::string header = "複合ファイルのヘッダーが正しくありません";
    const std::string tables = "複合ファイルのセクター表が正しくありません";
    const std::string directory = "複合ファイルのディレクトリが正しくありません";
    const std::string cut = "ブックのストリームがファイルの外を指しています（ファイルが切れています）";
    unsigned char h[512];
    const int64_t size = file_.Size();
    if (size < 512 || file_.ReadFullAt(0, h, sizeof h) != static_cast<int64_t>(sizeof h)) return header;
    const unsigned major = Le16(h + 26), shift = Le16(h + 30);
    if (Le16(h + 28) != 0xFFFE || !((major == 3 && shift == 9) || (major == 4 && shift == 12)) ||
        Le16(h + 32) != 6 || Le32(h + 56) != 4096 || (major == 3 && Le32(h + 40) != 0))
        return header;
    sector_ = size_t{1} << shift;
    if (size <= static_cast<int64_t>(sector_)) return header;
    sectors_ = (static_cast<uint64_t>(size) - sector_ + sector_ - 1) / sector_;
    const uint32_t fatCount = Le32(h + 44), firstDir = Le32(h + 48), firstMini = Le32(h + 60),
                   miniCount = Le32(h + 64), firstDifat = Le32(h + 68), difatCount = Le32(h + 72);
    const size_t perSector = sector_ / 4;
    if (fatCount == 0 || fatCount > sectors_ || difatCount > sectors_) return tables;
    // The FAT's sectors: 109 in the header, the rest in the DIFAT's chain.
    std::vector<uint32_t> fatSectors;
    ByteCursor headerFat = ByteCursor(Bytes(h)).From(76);
    for (size_t i = 0; i < 109 && fatSectors.size() < fatCount; ++i) fatSectors.push_back(headerFat.U32());
    std::vector<unsigned char> block(sector_);
    uint32_t difat = firstDifat;
    for (uint32_t d = 0; fatSectors.size() < fatCount; ++d) {
        if (d >= difatCount || !ReadSector(difat, block.data())) return tables;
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
        if (!ReadSector(s, block.data())) return tables;
        ByteCursor in{Bytes(block)};
        for (size_t i = 0; i < perSector && fat.size() < sectors_; ++i) fat.push_back(in.U32());
    }
    // The directory.
    std::vector<uint32_t> dirChain;
    if (!Chain(fat, firstDir, sectors_, sectors_, dirChain) || dirChain.empty()) return directory;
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
    std::vector<uint32_t> chain, miniStream;
    // The stream's first bytes, as far as its first sector holds them.
    unsigned char first[64];
    size_t firstBytes = 0;
    if (bookSize >= 4096) {
        const uint64_t need = (bookSize + sector_ - 1) / sector_;
        if (!Chain(fat, bookStart, need, sectors_, chain) || chain.size() < need) return cut;
        const uint64_t lastEnd = (uint64_t(chain.back()) + 1) * sector_ + (bookSize - (need - 1) * sector_);
        if (lastEnd > static_cast<uint64_t>(size)) return cut;
        firstBytes = static_cast<size_t>(std::min<uint64_t>(sizeof first, bookSize));
        if (file_.ReadFullAt((static_cast<int64_t>(chain[0]) + 1) * static_cast<int64_t>(sector_), first,
                             firstBytes) != static_cast<int64_t>(firstBytes))
            return cut;
    } else {
        // A small stream lies in the mini stream (the root's), in sectors of 64 bytes that
        // the mini FAT chains.
        const uint64_t miniSize = streamSize(entry(0));
        std::vector<uint32_t> miniFatChain;
        const uint64_t miniSectors = (miniSize + sector_ - 1) / sector_;
        if (!Chain(fat, Le32(entry(0) + 116), miniSectors, sectors_, miniStream) ||
            miniStream.size() < miniSectors || !Chain(fat, firstMini, miniCount, sectors_, miniFatChain) ||
            miniFatChain.size() < miniCount)
            return cut;
        std::vector<uint32_t> miniFat;
        for (uint32_t s : miniFatChain) {
            if (!ReadSector(s, block.data())) return tables;
            ByteCursor in{Bytes(block)};
            for (size_t i = 0; i < perSector && miniFat.size() < miniSize / 64; ++i)
                miniFat.push_back(in.U32());
        }
        const uint64_t need = (bookSize + 63) / 64;
        if (!Chain(miniFat, bookStart, need, miniSize / 64, chain) || chain.size() < need) return cut;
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
