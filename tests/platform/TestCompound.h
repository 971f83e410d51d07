// Compound files built by the tests, with every table in its place: version 3 (sectors of
// 512 bytes) or 4 (4,096), the FAT (past 109 sectors, listed by a DIFAT chain), the
// directory, the mini FAT and mini stream holding the streams under 4,096 bytes, and each
// larger stream in sectors of its own. Where each table and stream lies is kept, so that a
// test (or a fuzz target) can change one entry of it.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace dv::test {

struct CompoundLayout {
    static constexpr uint32_t Free = 0xFFFFFFFF, End = 0xFFFFFFFE, FatMark = 0xFFFFFFFD,
                              DifatMark = 0xFFFFFFFC;

    size_t Sector = 512;
    std::string Bytes;
    // The sectors of each table, and of the mini stream, in their chain's order.
    std::vector<uint32_t> Fat, Difat, Directory, MiniFat, MiniStream;
    // Each stream's sectors (or mini sectors, where InMini), in the directory's order
    // (entry i + 1).
    std::vector<std::vector<uint32_t>> Streams;
    std::vector<bool> InMini;

    size_t PerSector() const { return Sector / 4; }
    size_t SectorAt(uint32_t n) const { return (size_t{n} + 1) * Sector; }
    size_t EntryAt(size_t i) const { return SectorAt(Directory[i * 128 / Sector]) + i * 128 % Sector; }
    void Set32(size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) Bytes[at + i] = static_cast<char>(v >> (8 * i) & 0xFF);
    }
    uint32_t Get32(size_t at) const {
        uint32_t v = 0;
        for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<unsigned char>(Bytes[at + i]);
        return v;
    }
    // The FAT's (mini FAT's) entry of sector `n`: the sector after it.
    void SetFat(uint32_t n, uint32_t next) {
        Set32(SectorAt(Fat[n / PerSector()]) + 4 * (n % PerSector()), next);
    }
    void SetMiniFat(uint32_t n, uint32_t next) {
        Set32(SectorAt(MiniFat[n / PerSector()]) + 4 * (n % PerSector()), next);
    }
    // The DIFAT sector after DIFAT sector `k`.
    void SetDifatNext(size_t k, uint32_t next) { Set32(SectorAt(Difat[k]) + Sector - 4, next); }
    // The size of directory entry `i` (0 the root, whose size is the mini stream's).
    void SetSize(size_t i, uint64_t size) {
        Set32(EntryAt(i) + 120, static_cast<uint32_t>(size));
        Set32(EntryAt(i) + 124, static_cast<uint32_t>(size >> 32));
    }
};

// A compound file of `version` (3 or 4) holding the streams `streams` (named), siblings in
// their order below the root; its FAT of at least `fatSectors` sectors.
inline CompoundLayout BuildCompound(const std::vector<std::pair<std::string, std::string>>& streams,
                                    int version = 3, size_t fatSectors = 1) {
    using L = CompoundLayout;
    L c;
    c.Sector = version == 4 ? 4096 : 512;
    const size_t sector = c.Sector, per = c.PerSector();
    auto sectorsOf = [&](size_t bytes) { return (bytes + sector - 1) / sector; };
    // The mini stream: each small stream in mini sectors of 64 bytes, one after another.
    std::string mini;
    std::vector<uint32_t> miniFat;
    for (const auto& [name, bytes] : streams) {
        c.InMini.push_back(bytes.size() < 4096);
        c.Streams.emplace_back();
        if (!c.InMini.back()) continue;
        const size_t units = (bytes.size() + 63) / 64, first = miniFat.size();
        for (size_t i = 0; i < units; ++i) {
            c.Streams.back().push_back(static_cast<uint32_t>(first + i));
            miniFat.push_back(i + 1 == units ? L::End : static_cast<uint32_t>(first + i + 1));
        }
        mini += bytes;
        mini.resize(miniFat.size() * 64, '\0');
    }
    const size_t dirSectors = sectorsOf(128 * (streams.size() + 1)),
                 miniFatSectors = sectorsOf(4 * miniFat.size()), miniSectors = sectorsOf(mini.size());
    size_t big = 0;
    for (size_t s = 0; s < streams.size(); ++s)
        if (!c.InMini[s]) big += sectorsOf(streams[s].second.size());
    // As many FAT sectors as the file's sectors need, the DIFAT's among them.
    size_t fat = std::max<size_t>(fatSectors, 1), difat = 0, total = 0;
    for (;;) {
        difat = fat > 109 ? (fat - 109 + per - 2) / (per - 1) : 0;
        total = fat + difat + dirSectors + miniFatSectors + miniSectors + big;
        if (fat * per >= total) break;
        ++fat;
    }
    std::vector<uint32_t> table(fat * per, L::Free);
    uint32_t next = 0;
    auto take = [&](size_t count, uint32_t mark, std::vector<uint32_t>& out) {
        for (size_t i = 0; i < count; ++i) {
            out.push_back(next);
            table[next] = mark != L::End ? mark : i + 1 == count ? L::End : next + 1;
            ++next;
        }
    };
    take(fat, L::FatMark, c.Fat);
    take(difat, L::DifatMark, c.Difat);
    take(dirSectors, L::End, c.Directory);
    take(miniFatSectors, L::End, c.MiniFat);
    take(miniSectors, L::End, c.MiniStream);
    for (size_t s = 0; s < streams.size(); ++s)
        if (!c.InMini[s]) take(sectorsOf(streams[s].second.size()), L::End, c.Streams[s]);

    c.Bytes.assign(sector * (1 + total), '\0');
    std::string& b = c.Bytes;
    auto set = [&](size_t at, uint64_t v, int n) {
        for (int i = 0; i < n; ++i) b[at + i] = static_cast<char>(v >> (8 * i) & 0xFF);
    };
    b.replace(0, 8, "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1");
    set(24, 0x3E, 2), set(26, version, 2), set(28, 0xFFFE, 2), set(30, version == 4 ? 12 : 9, 2),
        set(32, 6, 2);
    set(40, version == 4 ? dirSectors : 0, 4), set(44, fat, 4), set(48, c.Directory[0], 4), set(56, 4096, 4);
    set(60, c.MiniFat.empty() ? L::End : c.MiniFat[0], 4), set(64, miniFatSectors, 4);
    set(68, c.Difat.empty() ? L::End : c.Difat[0], 4), set(72, difat, 4);
    for (size_t i = 0; i < 109; ++i) set(76 + 4 * i, i < fat ? c.Fat[i] : L::Free, 4);
    for (size_t k = 0; k < difat; ++k) {
        for (size_t i = 0; i + 1 < per; ++i) {
            const size_t n = 109 + k * (per - 1) + i;
            set(c.SectorAt(c.Difat[k]) + 4 * i, n < fat ? c.Fat[n] : L::Free, 4);
        }
        set(c.SectorAt(c.Difat[k]) + sector - 4, k + 1 < difat ? c.Difat[k + 1] : L::End, 4);
    }
    for (size_t i = 0; i < table.size(); ++i) set(c.SectorAt(c.Fat[i / per]) + 4 * (i % per), table[i], 4);
    for (size_t i = 0; i < miniFat.size(); ++i)
        set(c.SectorAt(c.MiniFat[i / per]) + 4 * (i % per), miniFat[i], 4);
    for (size_t i = miniFat.size(); i < miniFatSectors * per; ++i)
        set(c.SectorAt(c.MiniFat[i / per]) + 4 * (i % per), L::Free, 4);
    for (size_t i = 0; i < mini.size(); ++i) b[c.SectorAt(c.MiniStream[i / sector]) + i % sector] = mini[i];
    // The directory: the root, then each stream, the right sibling of the one before.
    for (size_t i = streams.size() + 1; i < dirSectors * sector / 128; ++i) {
        set(c.EntryAt(i) + 68, L::Free, 4), set(c.EntryAt(i) + 72, L::Free, 4),
            set(c.EntryAt(i) + 76, L::Free, 4);
    }
    auto entry = [&](size_t i, const std::string& name, int type, uint32_t right, uint32_t child,
                     uint32_t start, uint64_t size) {
        const size_t at = c.EntryAt(i);
        for (size_t k = 0; k < name.size(); ++k) b[at + 2 * k] = name[k];
        set(at + 64, 2 * (name.size() + 1), 2);
        b[at + 66] = static_cast<char>(type);
        b[at + 67] = 1;
        set(at + 68, L::Free, 4), set(at + 72, right, 4), set(at + 76, child, 4);
        set(at + 116, start, 4), set(at + 120, size, 8);
    };
    entry(0, "Root Entry", 5, L::Free, streams.empty() ? L::Free : 1,
          c.MiniStream.empty() ? L::End : c.MiniStream[0], mini.size());
    for (size_t s = 0; s < streams.size(); ++s) {
        const std::string& bytes = streams[s].second;
        const std::vector<uint32_t>& chain = c.Streams[s];
        entry(s + 1, streams[s].first, 2, s + 1 < streams.size() ? static_cast<uint32_t>(s + 2) : L::Free,
              L::Free, chain.empty() ? L::End : chain[0], bytes.size());
        if (c.InMini[s]) continue;
        for (size_t i = 0; i < bytes.size(); ++i) b[c.SectorAt(chain[i / sector]) + i % sector] = bytes[i];
    }
    return c;
}

} // namespace dv::test
