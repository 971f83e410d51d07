// The compound file's check (CompoundFault) and its workbook stream read by place
// (CompoundStream): files of both versions, of a DIFAT chain, of the stream in the FAT's
// sectors or in the mini stream, each read back whole; and files whose sizes pass the
// file's or whose chains of any table loop, leave their table or end short, each refused
// by what is wrong. And the byte cursor's parts once it has failed.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "platform/CompoundFile.h"
#include "platform/LittleEndian.h"
#include "platform/TempFiles.h"
#include "platform/TestCompound.h"

namespace dv::test {
namespace {

// A workbook stream of `size` bytes: a start record, then bytes that tell each place.
std::string Stream(size_t size) {
    std::string s(size, '\0');
    for (size_t i = 0; i < size; ++i) s[i] = static_cast<char>(i * 7 / 3 + i / 251);
    const unsigned char bof[] = {0x09, 0x08, 0x10, 0x00, 0x00, 0x06, 0x05, 0x00};
    s.replace(0, sizeof bof, reinterpret_cast<const char*>(bof), sizeof bof);
    return s;
}

// The check of `bytes` as a file: the reason, or the stream read whole where it is sound.
struct Outcome {
    std::string Reason, Read;
};
Outcome Check(const std::string& bytes) {
    const auto path =
        std::filesystem::temp_directory_path() / ("dv-cfb-" + std::to_string(::getpid()) + ".bin");
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
    NativeFile file;
    if (!file.Open(path.string(), NativeFile::Mode::Read)) return {"<not opened>", ""};
    CompoundStream stream;
    Outcome out{CompoundFault(file, {}, &stream), ""};
    if (out.Reason.empty()) {
        out.Read.resize(static_cast<size_t>(stream.Size()));
        if (!stream.Read(0, out.Read.data(), out.Read.size())) out.Read = "<unread>";
    }
    std::filesystem::remove(path);
    return out;
}

using Damage = std::function<void(CompoundLayout&)>;
const uint64_t Huge = ~uint64_t{0};

TEST(CompoundFile, SoundFilesReadWhole) {
    const struct {
        const char* Name;
        int Version;
        size_t Size, FatSectors;
    } cases[] = {
        {"version 3, in the FAT's sectors", 3, 9000, 1},
        {"version 3, in the mini stream", 3, 1000, 1},
        {"version 4, in the FAT's sectors", 4, 20000, 1},
        {"version 4, in the mini stream", 4, 4095, 1},
        {"version 3, FAT sectors listed by two DIFAT sectors", 3, 9000, 240},
        {"version 4, FAT sectors listed by a DIFAT sector", 4, 9000, 110},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const std::string stream = Stream(c.Size);
        // The workbook among other streams, large and small.
        const CompoundLayout file = BuildCompound(
            {{"Other", Stream(5000)}, {"Small", Stream(300)}, {"Workbook", stream}}, c.Version, c.FatSectors);
        EXPECT_EQ(file.Difat.size(), c.FatSectors > 109 ? (c.Version == 3 ? 2u : 1u) : 0u);
        const Outcome out = Check(file.Bytes);
        EXPECT_EQ(out.Reason, "");
        EXPECT_TRUE(out.Read == stream);
    }
}

TEST(CompoundFile, SizesAndChainsProvedBeforeUse) {
    const std::string cut = "ブックのストリームがファイルの外を指しています（ファイルが切れています）";
    const std::string bookLoop = "ブックのストリームのセクターの連鎖が同じセクターを二度通っています";
    const std::string miniCut =
        "複合ファイルのミニストリームがファイルの外を指しています（ファイルが切れています）";
    const std::string tables = "複合ファイルのセクター表が正しくありません";
    const struct {
        const char* Name;
        int Version;
        size_t Size; // the workbook stream's (second, after a stream of 5,000 bytes)
        Damage Change;
        std::string Reason;
        size_t FatSectors = 1;
    } cases[] = {
        // Sizes of 64 bits.
        {"a stream of 2^64-1 bytes", 4, 9000, [](CompoundLayout& f) { f.SetSize(2, Huge); }, cut},
        {"a mini stream of 2^64-1 bytes", 4, 1000, [](CompoundLayout& f) { f.SetSize(0, Huge); }, miniCut},
        {"a stream past the end of a mini stream", 3, 1000,
         [](CompoundLayout& f) { f.SetSize(0, 64 * f.Streams[1].back() + 1); }, cut},
        // Chains of the FAT.
        {"the FAT leads back within the stream", 3, 9000,
         [](CompoundLayout& f) { f.SetFat(f.Streams[1][12], f.Streams[1][5]); }, bookLoop},
        {"a stream's sector leads to itself", 4, 20000,
         [](CompoundLayout& f) { f.SetFat(f.Streams[1][2], f.Streams[1][2]); }, bookLoop},
        {"a stream's chain ends short", 3, 9000, [](CompoundLayout& f) { f.SetFat(f.Streams[1][7], f.End); },
         "ブックのストリームのセクターの連鎖がサイズより短く終わっています"},
        {"a stream's chain leads to a free sector", 3, 9000,
         [](CompoundLayout& f) { f.SetFat(f.Streams[1][7], f.Free); },
         "ブックのストリームのセクターの連鎖が FAT の外を指しています"},
        {"the mini stream's last sector leads back to its first", 3, 1000,
         [](CompoundLayout& f) {
             f.SetFat(f.MiniStream.back(), f.MiniStream[0]);
             f.SetSize(0, 512 * (f.MiniStream.size() + 1));
         },
         "複合ファイルのミニストリームのセクターの連鎖が同じセクターを二度通っています"},
        {"the directory leads to itself", 3, 9000,
         [](CompoundLayout& f) { f.SetFat(f.Directory.back(), f.Directory[0]); },
         "複合ファイルのディレクトリのセクターの連鎖が同じセクターを二度通っています"},
        {"the mini FAT's chain loops", 3, 1000,
         [](CompoundLayout& f) {
             f.SetFat(f.MiniFat[0], f.MiniFat[0]);
             f.Set32(64, 2); // two sectors of mini FAT
         },
         "複合ファイルのミニ FAT のセクターの連鎖が同じセクターを二度通っています"},
        // Chains of the mini FAT.
        {"the mini FAT leads back within the stream", 3, 1000,
         [](CompoundLayout& f) { f.SetMiniFat(f.Streams[1][9], f.Streams[1][4]); }, bookLoop},
        {"a mini sector leads to itself", 4, 3000,
         [](CompoundLayout& f) { f.SetMiniFat(f.Streams[1][0], f.Streams[1][0]); }, bookLoop},
        {"a mini chain leads out of the mini FAT", 3, 1000,
         [](CompoundLayout& f) { f.SetMiniFat(f.Streams[1][3], f.Free); },
         "ブックのストリームのセクターの連鎖がミニ FAT の外を指しています"},
        {"a mini chain ends short", 3, 1000, [](CompoundLayout& f) { f.SetMiniFat(f.Streams[1][3], f.End); },
         "ブックのストリームのセクターの連鎖がサイズより短く終わっています"},
        // The DIFAT's chain.
        {"a DIFAT sector leads to itself", 3, 9000, [](CompoundLayout& f) { f.SetDifatNext(0, f.Difat[0]); },
         "複合ファイルの DIFAT のセクターの連鎖が同じセクターを二度通っています", 240},
        {"the DIFAT leads back to its first", 3, 9000,
         [](CompoundLayout& f) { f.SetDifatNext(1, f.Difat[0]); },
         "複合ファイルの DIFAT のセクターの連鎖が同じセクターを二度通っています", 364},
        {"a DIFAT chain ends short", 3, 9000, [](CompoundLayout& f) { f.SetDifatNext(0, f.End); },
         "複合ファイルの DIFAT のセクターの連鎖がサイズより短く終わっています", 240},
        {"a FAT sector listed twice", 3, 9000, [](CompoundLayout& f) { f.Set32(80, f.Fat[0]); }, tables, 240},
        // Counts of the header.
        {"a mini FAT of 2^32-1 sectors", 4, 1000, [](CompoundLayout& f) { f.Set32(64, 0xFFFFFFFF); }, tables},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        CompoundLayout file =
            BuildCompound({{"Other", Stream(5000)}, {"Workbook", Stream(c.Size)}}, c.Version, c.FatSectors);
        c.Change(file);
        const Outcome out = Check(file.Bytes);
        EXPECT_EQ(out.Reason, c.Reason);
    }
}

// A table's sector the file holds only the front of is refused, not filled from the sector
// read before it: here the mini FAT's, moved to the end of the file and cut after its
// first two entries.
TEST(CompoundFile, ShortTableSectorRefused) {
    for (int version : {3, 4}) {
        SCOPED_TRACE(version);
        CompoundLayout file = BuildCompound({{"Workbook", Stream(150)}}, version);
        const uint32_t moved = static_cast<uint32_t>(file.Bytes.size() / file.Sector - 1);
        ASSERT_EQ(file.Streams[0].size(), 3u);
        file.Bytes += file.Bytes.substr(file.SectorAt(file.MiniFat[0]), 8);
        file.Set32(60, moved);
        file.SetFat(moved, file.End);
        EXPECT_EQ(Check(file.Bytes).Reason, "複合ファイルのセクター表が正しくありません");
    }
}

TEST(ByteCursor, FailedJoinedCursorHasNoPartLeft) {
    const unsigned char bytes[] = {1, 2, 3, 4, 5, 6};
    const std::vector<size_t> ends = {2, 4, 6};
    ByteCursor in(Bytes(bytes), &ends);
    in.U8();
    EXPECT_EQ(in.PartLeft(), 1u);
    in.U32(); // across the first part's end, then a read past the end fails the cursor
    EXPECT_EQ(in.PartLeft(), 1u);
    in.U32();
    EXPECT_FALSE(in.Ok());
    EXPECT_EQ(in.PartLeft(), 0u);
    EXPECT_TRUE(in.AtPartEnd());
    EXPECT_FALSE(in.NextPart());

    ByteCursor early(Bytes(bytes), &ends);
    early.Skip(9);
    EXPECT_EQ(early.PartLeft(), 0u);
    EXPECT_EQ(early.Take(1).size(), 0u);
}

} // namespace
} // namespace dv::test
