#include <gtest/gtest.h>

#include <cerrno>
#include <climits>
#include <filesystem>
#include <optional>
#include <system_error>

#include "common/LineFile.h"
#include "support/FakeUi.h"
#include "support/FileFaults.h"
#include "support/SjisText.h"
#include "tools/FileSplit.h"
#include "tools/ToolFilesFixture.h"

namespace dv {
namespace {

using test::NumberedLines;
using test::ToolFolder;

TEST(SplitInTwo, OutputNamesKeepTheLastExtension) {
    struct Case {
        const char* Target;
        const char* First;
        const char* Second;
    };
    const Case cases[] = {
        {"/d/list.csv", "/d/list_1.csv", "/d/list_2.csv"},
        {"/d/data", "/d/data_1", "/d/data_2"},
        {"/d/a.tar.gz", "/d/a.tar_1.gz", "/d/a.tar_2.gz"},
    };
    for (const auto& c : cases) {
        std::string first, second;
        ASSERT_TRUE(SplitTwoPaths(c.Target, first, second)) << c.Target;
        EXPECT_EQ(first, c.First);
        EXPECT_EQ(second, c.Second);
    }
    std::string first, second;
    EXPECT_FALSE(SplitTwoPaths("nofolder.csv", first, second));
}

TEST(SplitInTwo, PanelShowsSixteenCellsAroundTheCut) {
    test::TestApp t;
    ToolFolder dir("split2_panel");
    std::string bytes;
    for (int i = 0; i < 100; ++i) bytes += static_cast<char>('A' + i % 26);
    bytes[50] = '\x01';
    bytes[51] = '\0';
    // 「表」 (0x95 0x5C) cut between its bytes at 70
    bytes[69] = '\x95';
    bytes[70] = '\x5C';
    NativeFile f;
    ASSERT_TRUE(f.Open(dir.Write("p.bin", bytes), NativeFile::Mode::Read));
    struct Case {
        int64_t Position;
        std::string Characters;
        std::string Hex;
    };
    const Case cases[] = {
        // cells 0 … 2 before the file's start are empty
        {5, "   ABCDEFGHIJKLM", "         41 42 43 44 45 46 47 48 49 4A 4B 4C 4D"},
        // control bytes show as "."
        {46, "MNOPQRSTUVWX..AB", "4D 4E 4F 50 51 52 53 54 55 56 57 58 01 00 41 42"},
        // a double-byte character cut by the split stays paired across the cut
        {70, "KLMNOPQ\x95\x5CTUVWXYZ", "4B 4C 4D 4E 4F 50 51 95 5C 54 55 56 57 58 59 5A"},
        // the window begins inside a double-byte character: pairing starts at its edge
        {78, "\x5CTUVWXYZABCDEFGH", "5C 54 55 56 57 58 59 5A 41 42 43 44 45 46 47 48"},
        // within the last bytes: the right-hand cells are empty
        {97, "LMNOPQRSTUV     ", "4C 4D 4E 4F 50 51 52 53 54 55 56"},
    };
    for (const auto& c : cases) {
        std::string characters, hex;
        BuildSplitPreviewLines(f, 100, c.Position, characters, hex);
        EXPECT_EQ(characters, c.Characters) << c.Position;
        EXPECT_EQ(hex, c.Hex.size() < 47 ? c.Hex + std::string(47 - c.Hex.size(), ' ') : c.Hex) << c.Position;
    }
}

TEST(SplitInTwo, PartsHoldTheBytesAndReplaceOnlyWhenAgreed) {
    test::TestApp t;
    ToolFolder dir("split2_run");
    std::string bytes(3 << 20, '\0');
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7 % 251);
    NativeFile f;
    ASSERT_TRUE(f.Open(dir.Write("big.bin", bytes), NativeFile::Mode::Read));
    dir.Write("big_1.bin", "old first part");
    const int64_t cut = (1 << 20) + 5;
    ASSERT_TRUE(WriteSplitFiles(nullptr, f, dir.Path("big.bin"), static_cast<int64_t>(bytes.size()), cut,
                                dir.Path("big_1.bin"), true, dir.Path("big_2.bin"), false));
    EXPECT_EQ(dir.Read("big_1.bin"), bytes.substr(0, cut));
    EXPECT_EQ(dir.Read("big_2.bin"), bytes.substr(cut));

    // A second part that cannot be placed (a folder has its name): the first part is
    // not placed either, and the old one stays.
    dir.Write("x.bin", "12");
    std::filesystem::create_directories(dir.Root / "x_2.bin" / "inside");
    NativeFile small;
    ASSERT_TRUE(small.Open(dir.Path("x.bin"), NativeFile::Mode::Read));
    dir.Write("x_1.bin", "old");
    EXPECT_FALSE(WriteSplitFiles(nullptr, small, dir.Path("x.bin"), 2, 1, dir.Path("x_1.bin"), true,
                                 dir.Path("x_2.bin"), true));
    EXPECT_TRUE(t.ui.Saw(dir.Path("x_2.bin") + "\n" + std::generic_category().message(EISDIR) +
                         "\nファイルの作成に失敗"));
    EXPECT_EQ(dir.Read("x_1.bin"), "old");
}

// A source cut after it was opened (it ends before the size it had then) is the
// source's failure, named with its path, and neither part is made.
TEST(SplitInTwo, ASourceCutWhileReadIsNamedAsTheSource) {
    test::TestApp t;
    ToolFolder dir("split2_cut");
    const std::string source = dir.Write("s.bin", std::string(100000, 'x'));
    NativeFile f;
    ASSERT_TRUE(f.Open(source, NativeFile::Mode::Read));
    const int64_t size = f.Size();
    std::filesystem::resize_file(source, 100);
    EXPECT_FALSE(WriteSplitFiles(nullptr, f, source, size, 50000, dir.Path("s_1.bin"), false,
                                 dir.Path("s_2.bin"), false));
    ASSERT_EQ(t.ui.Messages.size(), 1u);
    EXPECT_EQ(t.ui.Messages[0].Text,
              source + "\n" + FileChangedText() + "\nファイルのオープンに失敗しました");
    EXPECT_EQ(dir.Names(), std::vector<std::string>{"s.bin"});
}

TEST(SplitIntoParts, PerFileSpinStaysInItsRange) {
    // n → (range end, first position): never 0, never below 2.
    const int64_t cases[][3] = {{2, 2, 2}, {3, 2, 2}, {5, 2, 2}, {7, 3, 2}, {12345, 6172, 3086}};
    for (const auto& c : cases) {
        EXPECT_EQ(PerFileSpinMax(c[0]), c[1]) << c[0];
        EXPECT_EQ(PerFileSpinStart(c[0]), c[2]) << c[0];
    }
}

TEST(SplitIntoParts, HowTheLinesFall) {
    struct Case {
        const char* Name;
        int Lines;
        bool ByFiles;
        int Count;
        bool AddLast;
        bool AddTitle;
        std::vector<std::string> Parts;
    };
    const std::string h = "1\r\n";
    const Case cases[] = {
        {"ten into three files",
         10,
         true,
         3,
         false,
         false,
         {NumberedLines(1, 3), NumberedLines(4, 6), NumberedLines(7, 10)}},
        {"two lines into two", 2, true, 2, false, false, {NumberedLines(1, 1), NumberedLines(2, 2)}},
        {"more files than lines", 3, true, 5, false, false, {"", "", "", "", NumberedLines(1, 3)}},
        {"55 by 10, rest apart",
         55,
         false,
         10,
         false,
         false,
         {NumberedLines(1, 10), NumberedLines(11, 20), NumberedLines(21, 30), NumberedLines(31, 40),
          NumberedLines(41, 50), NumberedLines(51, 55)}},
        {"55 by 10, rest to the last",
         55,
         false,
         10,
         true,
         false,
         {NumberedLines(1, 10), NumberedLines(11, 20), NumberedLines(21, 30), NumberedLines(31, 40),
          NumberedLines(41, 55)}},
        {"header, 11 by 5",
         11,
         false,
         5,
         false,
         true,
         {h + NumberedLines(2, 6), h + NumberedLines(7, 11), h}},
    };
    for (const auto& c : cases) {
        test::TestApp t;
        ToolFolder dir("parts");
        const std::string target = dir.Write("list.csv", NumberedLines(1, c.Lines));
        std::filesystem::create_directory(dir.Root / "out");
        SepaMltJob job{target, dir.Path("out"), PlanSepaMlt(c.ByFiles, c.Count, c.Lines, c.AddLast),
                       c.AddTitle};
        ASSERT_TRUE(SplitIntoParts(nullptr, job)) << c.Name;
        std::vector<std::string> parts;
        for (const auto& e : ToolFolder::Names(dir.Root / "out")) parts.push_back(e);
        ASSERT_EQ(parts.size(), c.Parts.size()) << c.Name;
        for (size_t k = 0; k < parts.size(); ++k) {
            char name[32];
            std::snprintf(name, sizeof name, "list(%04zu).csv", k + 1);
            EXPECT_EQ(parts[k], name) << c.Name;
            EXPECT_EQ(dir.Read("out/" + parts[k]), c.Parts[k]) << c.Name << " part " << k + 1;
        }
    }
}

TEST(SplitIntoParts, LineEndsBecomeCrLfAndANameWithoutDotGetsNone) {
    test::TestApp t;
    ToolFolder dir("parts_lf");
    const std::string target = dir.Write("data", "a\nb\r\nc");
    SepaMltJob job{target, dir.Root.string(), PlanSepaMlt(true, 2, 3, false), false};
    ASSERT_TRUE(SplitIntoParts(nullptr, job));
    EXPECT_EQ(dir.Read("data(0001)"), "a\r\n");
    EXPECT_EQ(dir.Read("data(0002)"), "b\r\nc\r\n");
}

// Lines are copied in blocks of 128 KiB: a CR LF or a lone LF on a block's edge ends
// its line like any other.
TEST(SplitIntoParts, LineEndsOnABlockEdge) {
    const size_t block = size_t(128) << 10;
    const std::string a(block - 1, 'a'), b(block, 'b');
    struct Case {
        std::string Content, First, Second;
    };
    const Case cases[] = {
        {a + "\r\nx\ny", a + "\r\n", "x\r\ny\r\n"}, // CR at the edge, LF after it
        {b + "\nx\r\n", b + "\r\n", "x\r\n"},       // a lone LF first in a block
    };
    for (const auto& c : cases) {
        test::TestApp t;
        ToolFolder dir("parts_edge");
        const std::string target = dir.Write("e.txt", c.Content);
        const int64_t lines = c.Second.size() > 3 ? 3 : 2;
        ASSERT_TRUE(SplitIntoParts(
            nullptr, SepaMltJob{target, dir.Root.string(), PlanSepaMlt(true, 2, lines, false), false}));
        EXPECT_TRUE(dir.Read("e(0001).txt") == c.First);
        EXPECT_EQ(dir.Read("e(0002).txt"), c.Second);
    }
}

TEST(SplitByColumns, RangesOfTheThreeModes) {
    struct Case {
        int Mode, Count, Max;
        bool AddLast;
        int First;
        std::vector<std::pair<int, int>> Ranges;
    };
    const Case cases[] = {
        {0, 3, 10000, false, 1, {{1, 3333}, {3334, 6666}, {6667, 10000}}},
        {1, 3333, 10000, false, 1, {{1, 3333}, {3334, 6666}, {6667, 9999}, {10000, 10000}}},
        {1, 3333, 10000, true, 1, {{1, 3333}, {3334, 6666}, {6667, 10000}}},
        {1, 2, 5, false, 1, {{1, 2}, {3, 4}, {5, 5}}},
        {0, 2, 3, false, 1, {{1, 1}, {2, 3}}},
        {2, 3, 10000, false, 999, {{999, 1001}}},
        {2, 5, 10000, false, 9999, {{9999, 10000}}},
    };
    for (const auto& c : cases) {
        const auto ranges = PlanColumnRanges(c.Mode, c.Count, c.Max, c.AddLast, c.First);
        std::vector<std::pair<int, int>> got;
        for (const auto& r : ranges) got.emplace_back(r.First, r.Last);
        EXPECT_EQ(got, c.Ranges) << c.Mode << " " << c.Count << " " << c.Max;
        // Modes 0 and 1: the last output takes every field after its first.
        EXPECT_EQ(ranges.back().CutLast, c.Mode == 2 ? ranges.back().Last : INT_MAX);
    }
}

TEST(SplitByColumns, LinesFallIntoTheOutputsInOnePass) {
    test::TestApp t;
    ToolFolder dir("columns");
    const std::string line1 = test::J(u8"a1,表2,a3,a4,a5");
    const std::string target =
        dir.Write("list.csv", line1 + "\r\nb1,b2\r\n\r\nc1,c2,c3,c4,c5,c6,c7\nd1,d2,d3,d4");
    SepaExtJob job{target, dir.Root.string(), 0, PlanColumnRanges(0, 2, 5, false, 1)};
    ASSERT_TRUE(SplitByColumns(nullptr, job));
    EXPECT_EQ(test::U(dir.Read("list(1-2).csv")), "a1,表2\r\nb1,b2\r\n\r\nc1,c2\r\nd1,d2\r\n");
    // A line with more fields than counted at the set keeps them in the last output.
    EXPECT_EQ(dir.Read("list(3-5).csv"), "a3,a4,a5\r\n\r\n\r\nc3,c4,c5,c6,c7\r\nd3,d4\r\n");

    SepaExtJob run{target, dir.Root.string(), 2, PlanColumnRanges(2, 2, 5, false, 2)};
    ASSERT_TRUE(SplitByColumns(nullptr, run));
    EXPECT_EQ(test::U(dir.Read("list(2-3).csv")), "表2,a3\r\nb2\r\n\r\nc2,c3\r\nd2,d3\r\n");
}

// An output that cannot be made, the last one included (its name held by a folder, a
// full disk, a folder that takes no file), is asked about with the system's reason. Yes
// goes on; after the last one its lines or fields are written nowhere and the run ends
// done, counting the outputs written and not written, or, when it made none, fails
// saying that nothing was saved. No ends the run as failed.
TEST(SplitOutputs, TheLastOutputThatCannotBeMadeIsCountedAndARunThatMadeNoneFails) {
    struct Case {
        const char* Name;
        bool Parts;
        const char* Folder; // a folder named like the last output
        rlim_t Limit;       // a file-size limit (a full disk); 0: none
        bool Missing;       // the output folder does not exist: no output can be made
        int Error;          // the reason of the last output's failure
        std::vector<std::pair<std::string, std::string>> Written;
    };
    // Parts of 3, 3 and 4 lines (9, 9 and 13 bytes); columns of 5, 5 and 10 bytes.
    const std::vector<std::pair<std::string, std::string>> firstParts = {
        {"list(0001).csv", NumberedLines(1, 3)}, {"list(0002).csv", NumberedLines(4, 6)}};
    const std::vector<std::pair<std::string, std::string>> firstColumns = {{"list(1-2).csv", "1,2\r\n"},
                                                                           {"list(3-4).csv", "3,4\r\n"}};
    const Case cases[] = {
        {"parts, a folder", true, "list(0003).csv", 0, false, EISDIR, firstParts},
        {"parts, a full disk", true, nullptr, 10, false, EFBIG, firstParts},
        {"parts, no folder", true, nullptr, 0, true, ENOENT, {}},
        {"columns, a folder", false, "list(5-6).csv", 0, false, EISDIR, firstColumns},
        {"columns, a full disk", false, nullptr, 8, false, EFBIG, firstColumns},
        {"columns, no folder", false, nullptr, 0, true, ENOENT, {}},
    };
    for (const Case& c : cases) {
        for (const bool goOn : {true, false}) {
            SCOPED_TRACE(std::string(c.Name) + (goOn ? ", Yes" : ", No"));
            test::TestApp t;
            ToolFolder dir("last_output");
            const std::string target =
                dir.Write("list.csv", c.Parts ? NumberedLines(1, 10) : "1,2,3,4,5,666666\r\n");
            if (!c.Missing) std::filesystem::create_directory(dir.Root / "out");
            if (c.Folder) std::filesystem::create_directories(dir.Root / "out" / c.Folder / "inside");
            const int questions = c.Missing ? 3 : 1;
            for (int q = 0; q < questions; ++q) t.ui.QueueAnswer(goOn ? mb::IdYes : mb::IdNo);
            FilesWritten written;
            bool done;
            {
                std::optional<test::FileSizeLimit> limit;
                if (c.Limit) limit.emplace(c.Limit);
                done =
                    c.Parts
                        ? SplitIntoParts(nullptr,
                                         SepaMltJob{target, dir.Path("out"), PlanSepaMlt(true, 3, 10, false)},
                                         &written)
                        : SplitByColumns(
                              nullptr,
                              SepaExtJob{target, dir.Path("out"), 1, PlanColumnRanges(1, 2, 6, false, 1)},
                              &written);
            }
            // A run that made no output fails, and says that nothing was saved.
            const bool noneMade = goOn && c.Written.empty();
            EXPECT_EQ(done, goOn && !noneMade);
            // The questions, and no failure said after the last one unless none was made.
            ASSERT_EQ(t.ui.Messages.size(), goOn ? static_cast<size_t>(questions + (noneMade ? 1 : 0)) : 1u);
            EXPECT_EQ(t.ui.PendingAnswers(), goOn ? 0u : static_cast<size_t>(questions - 1));
            const test::RecordedMessage& asked = t.ui.Messages[goOn ? static_cast<size_t>(questions - 1) : 0];
            EXPECT_EQ(asked.Flags & mb::IconMask, mb::IconQuestion);
            if (noneMade) {
                EXPECT_EQ(t.ui.Messages.back().Text, "保存したファイルはありません");
            }
            // The reason on a line of its own (built by append: the concatenation trips a
            // false warning of g++ 12).
            std::string reason("\n");
            // A full disk fails the write of an output that was opened: it is told as such.
            reason.append(std::generic_category().message(c.Error))
                .append(c.Error == EFBIG ? "\nファイルの作成に失敗" : "\nファイルのオープンに失敗しました")
                .append("\n処理を継続しますか");
            EXPECT_NE(asked.Text.find(reason), std::string::npos) << asked.Text;
            if (!goOn) continue;
            std::vector<std::pair<std::string, std::string>> out;
            if (!c.Missing)
                for (const std::string& name : ToolFolder::Names(dir.Root / "out"))
                    if (!c.Folder || name != c.Folder) out.emplace_back(name, dir.Read("out/" + name));
            EXPECT_EQ(out, c.Written);
            EXPECT_EQ(written.Written, static_cast<int>(c.Written.size()));
            EXPECT_EQ(written.NotWritten, 3 - static_cast<int>(c.Written.size()));
        }
    }
}

// An output whose name is taken by a folder fails only when it is put in place: it is
// asked about as one that cannot be created, with the system's reason. Yes goes on (a
// part's lines go to the next part, read again), and the outputs written are counted; No
// ends the run, the outputs before it staying.
TEST(SplitOutputs, AnOutputNamedLikeAFolderIsAskedAboutAndPassedOver) {
    struct Case {
        const char* Name;
        const char* Folder;                                   // named like the second output
        std::vector<std::pair<std::string, std::string>> Out; // after Yes
    };
    const std::string csv = "1,2,3,4,5,6\r\n";
    const Case cases[] = {
        {"parts",
         "list(0002).csv",
         {{"list(0001).csv", NumberedLines(1, 2)},
          {"list(0003).csv", NumberedLines(3, 4)},
          {"list(0004).csv", NumberedLines(5, 8)}}},
        {"columns", "list(3-4).csv", {{"list(1-2).csv", "1,2\r\n"}, {"list(5-6).csv", "5,6\r\n"}}},
    };
    for (const Case& c : cases) {
        for (const bool goOn : {true, false}) {
            SCOPED_TRACE(std::string(c.Name) + (goOn ? ", Yes" : ", No"));
            test::TestApp t;
            ToolFolder dir("named_like_a_folder");
            const bool parts = std::string(c.Name) == "parts";
            const std::string target = dir.Write("list.csv", parts ? NumberedLines(1, 8) : csv);
            std::filesystem::create_directories(dir.Root / "out" / c.Folder / "inside");
            t.ui.QueueAnswer(goOn ? mb::IdYes : mb::IdNo);
            FilesWritten written;
            const bool done =
                parts ? SplitIntoParts(nullptr,
                                       SepaMltJob{target, dir.Path("out"), PlanSepaMlt(true, 4, 8, false)},
                                       &written)
                      : SplitByColumns(
                            nullptr,
                            SepaExtJob{target, dir.Path("out"), 1, PlanColumnRanges(1, 2, 6, false, 1)},
                            &written);
            EXPECT_EQ(t.ui.PendingAnswers(), 0u);
            EXPECT_TRUE(t.ui.Saw(dir.Path("out") + "/" + c.Folder + "\n" +
                                 std::generic_category().message(EISDIR) +
                                 "\nファイルのオープンに失敗しました\n処理を継続しますか"));
            EXPECT_EQ(done, goOn);
            std::vector<std::pair<std::string, std::string>> out;
            for (const std::string& name : ToolFolder::Names(dir.Root / "out"))
                if (name != c.Folder) out.emplace_back(name, dir.Read("out/" + name));
            if (goOn) {
                EXPECT_EQ(out, c.Out);
                EXPECT_EQ(written.Written, static_cast<int>(c.Out.size()));
                EXPECT_EQ(written.NotWritten, 1);
            } else {
                EXPECT_EQ(out, (std::vector<std::pair<std::string, std::string>>{c.Out.front()}));
            }
        }
    }
}

// The input cut while the split asks about a part (its lines are read again for the
// next one): the reading does not take the cut for the file's end, and the run fails
// with the read failure instead of writing what is left as the rest of the file.
TEST(SplitIntoParts, AnInputCutWhileSplitIsAFailedRead) {
    test::TestApp t;
    ToolFolder dir("parts_cut");
    const std::string target = dir.Write("list.csv", NumberedLines(1, 9));
    std::filesystem::create_directories(dir.Root / "out" / "list(0002).csv" / "inside");
    t.ui.QueueAnswer(mb::IdYes);
    t.ui.OnMessage = [&](const test::RecordedMessage&) { std::filesystem::resize_file(target, 10); };
    EXPECT_FALSE(
        SplitIntoParts(nullptr, SepaMltJob{target, dir.Path("out"), PlanSepaMlt(true, 3, 9, false)}));
    EXPECT_EQ(t.ui.Messages.back().Text,
              target + "\n" + FileChangedText() +
                  "\n保存したファイル : 1個\nlist(0001).csv\nファイルの読込みに失敗しました");
    EXPECT_EQ(ToolFolder::Names(dir.Root / "out"),
              (std::vector<std::string>{"list(0001).csv", "list(0002).csv"}));
}

// The input cut once nine parts of ten were made: the failure names the input, the reason
// and the parts that were made (they stay), the first and the last ones of so many.
TEST(SplitIntoParts, AnInputCutAfterSomePartsNamesThePartsMade) {
    test::TestApp t;
    ToolFolder dir("parts_cut_late");
    const std::string target = dir.Write("list.csv", NumberedLines(1, 20));
    std::filesystem::create_directory(dir.Root / "out");
    t.ui.OnProgressPos = [&](int pos) {
        if (pos == 9) std::filesystem::resize_file(target, 10);
    };
    EXPECT_FALSE(
        SplitIntoParts(nullptr, SepaMltJob{target, dir.Path("out"), PlanSepaMlt(true, 10, 20, false)}));
    ASSERT_EQ(t.ui.Messages.size(), 1u);
    EXPECT_EQ(
        t.ui.Messages.back().Text,
        target + "\n" + FileChangedText() +
            "\n保存したファイル : 9個\nlist(0001).csv\nlist(0002).csv\nlist(0003).csv\nlist(0004).csv\n…\n"
            "list(0007).csv\nlist(0008).csv\nlist(0009).csv\nファイルの読込みに失敗しました");
    EXPECT_EQ(ToolFolder::Names(dir.Root / "out").size(), 9u);
}

// More outputs than files may be open at once: they are written in passes that fit
// what an open output holds, and are the files of a run without the limit, byte for byte.
TEST(SplitByColumns, ManyOutputsUnderALimitOfOpenFiles) {
    struct Case {
        int Lines, Fields;
        rlim_t Limit;
    };
    const Case cases[] = {{3, 202, 40}, {50, 2400, 1024}}; // 101 and 1,200 outputs
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Limit);
        test::TestApp t;
        ToolFolder dir("columns_many");
        std::string text;
        for (int l = 1; l <= c.Lines; ++l) {
            for (int f = 1; f <= c.Fields; ++f) {
                if (f > 1) text += ',';
                text += std::to_string(l * 10000 + f);
            }
            text += "\r\n";
        }
        const std::string target = dir.Write("in.csv", text);
        const auto ranges = PlanColumnRanges(1, 2, c.Fields, false, 1);
        std::filesystem::create_directory(dir.Root / "free");
        std::filesystem::create_directory(dir.Root / "limited");
        ASSERT_TRUE(SplitByColumns(nullptr, SepaExtJob{target, dir.Path("free"), 1, ranges}));
        {
            test::OpenFilesLimit limit(c.Limit);
            EXPECT_TRUE(SplitByColumns(nullptr, SepaExtJob{target, dir.Path("limited"), 1, ranges}));
        }
        EXPECT_TRUE(t.ui.Messages.empty());
        const auto names = ToolFolder::Names(dir.Root / "free");
        ASSERT_EQ(names.size(), ranges.size());
        ASSERT_EQ(ToolFolder::Names(dir.Root / "limited"), names);
        for (const std::string& n : names) ASSERT_EQ(dir.Read("limited/" + n), dir.Read("free/" + n)) << n;
    }
}

} // namespace
} // namespace dv
