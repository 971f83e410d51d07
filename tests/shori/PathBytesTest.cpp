// Names as users have them, with a 0x5C byte that separates nothing on this system: an
// ASCII "\" (a\b.csv), the second byte of ソ (83 5C) and 表 (95 5C) in names in CP932
// bytes, and a folder whose name ends in such a byte. The data are saved, saved as and
// saved over the file opened from such a name, each output is written beside it, and a
// work folder lives under such a temporary folder.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "common/Paths.h"
#include "common/ToolFiles.h"
#include "document/StoreFixture.h"
#include "shori/field/KeyTotal.h"
#include "shori/record/FileSepaTate.h"
#include "shori/record/Furiwake.h"
#include "shori/record/LineLength.h"
#include "shori/record/RecToFile.h"
#include "tools/FileJoin.h"
#include "tools/FileSplit.h"
#include "tools/SearchFile.h"
#include "view/MainStore.h"

namespace dv::test {
namespace {

namespace fs = std::filesystem;

// Paths put together as a user's program would, apart from the code under test.
std::string In(const std::string& folder, const std::string& name) {
    return folder + "/" + name;
}

class PathBytes : public StoreTest {
protected:
    // Regular files of a folder by name, with their bytes.
    std::vector<std::pair<std::string, std::string>> FilesIn(const std::string& folder) {
        std::vector<std::pair<std::string, std::string>> files;
        for (const auto& e : fs::directory_iterator(folder))
            if (e.is_regular_file())
                files.emplace_back(e.path().filename().string(), ReadAll(e.path().string()));
        std::sort(files.begin(), files.end());
        return files;
    }
    bool Has(const std::string& folder, const std::string& name, const std::string& bytes) {
        const auto files = FilesIn(folder);
        return std::find(files.begin(), files.end(), std::make_pair(name, bytes)) != files.end();
    }
};

struct NameCase {
    const char* Label;
    std::string Folder; // below the user's folder; empty: the user's folder itself
    std::string Name;
};

std::vector<NameCase> NameCases() {
    return {
        {"a\\b.csv", "", "a\\b.csv"},
        {"ソート.csv in CP932", "", J(u8"ソート.csv")},
        {"表.csv in CP932", "", J(u8"表.csv")},
        {"a folder 表 in CP932", J(u8"表"), "data.csv"},
        {"a folder ソ\\ in CP932", J(u8"ソ") + "\\", J(u8"ソート.csv")},
    };
}

const std::string Data = "1,x\r\n2,y\r\n1,z\r\n";

TEST_F(PathBytes, SavedAndWrittenBesideUnderTheirOwnBytes) {
    for (const NameCase& c : NameCases()) {
        SCOPED_TRACE(c.Label);
        MainStore() = &S();
        Ui().Messages.clear();
        const std::string folder = c.Folder.empty() ? (root_ / "user").string() : UserPath(c.Folder);
        fs::create_directories(folder);
        const std::string path = In(folder, c.Name);
        UserFile(c.Folder.empty() ? c.Name : c.Folder + "/" + c.Name, Data);
        ASSERT_EQ(S().OpenFiles(nullptr, 1, folder + "/", {c.Name}, 1), 1) << LastMessage();
        ASSERT_EQ(S().DocumentPath, path);

        // Saved over the file it was opened from, the old one kept as its backup.
        Prof().WriteInt("SYS", "MakeBackup", 1);
        ASSERT_EQ(Process([](const std::string& r) { return r + ",!"; }), 1);
        const std::string changed = "1,x,!\r\n2,y,!\r\n1,z,!\r\n";
        EXPECT_EQ(S().SaveDataTo(nullptr, S().DocumentPath, 0), 1) << LastMessage();
        EXPECT_EQ(ReadAll(path), changed);
        EXPECT_EQ(ReadAll(MakeBackupPath(path)), Data);
        Prof().WriteInt("SYS", "MakeBackup", 0);

        // Saved as a new name of the same kind beside it.
        const std::string other = In(folder, "2" + c.Name);
        EXPECT_EQ(S().SaveDataTo(nullptr, other, 1), 1) << LastMessage();
        EXPECT_EQ(ReadAll(other), changed);

        // Each output beside the user's file, into a folder named as the file is: those
        // the user names take the file's name, the others' names are their own.
        const std::string out = In(folder, c.Name + ".out");
        fs::create_directories(out);
        Ui().UnqueuedAnswer = mb::IdYes;
        const struct {
            const char* What;
            std::function<bool()> Run;
            std::string Name, Bytes; // one of the files it writes into `out`
        } outputs[] = {
            {"key totals",
             [&] {
                 KeyTotalParams p;
                 p.Titles = DefaultKeyTotalTitles();
                 return RunKeyTotals(S(), nullptr, AllRecordsRange(), p, In(out, "K" + c.Name)) == 1;
             },
             "K" + c.Name, ""},
            {"record distribution",
             [&] {
                 FuriwakeParams p;
                 p.Folder = 2;
                 std::string to = out;
                 return RunDistribution(S(), nullptr, AppObj(), p, {0, S().RecordCount - 1}, to) == 1;
             },
             "1.csv", "1,x,!\r\n1,z,!\r\n"},
            {"records to files",
             [&] {
                 RecToFileParams p;
                 p.Folder = 2;
                 p.FirstRec = 1;
                 p.RecCnt = 2;
                 p.NameMae = 1;
                 p.MojiMae = "r";
                 p.NameAto = 2;
                 p.Ext = 2;
                 std::string to = out;
                 return CRecToFileRun(S(), nullptr, AppObj(), p, {}).RunRecordsToFiles(to) == 1;
             },
             "r2.csv", "1,z,!\r\n"},
            {"vertical split", [&] { return SplitVertically(S(), nullptr, AppObj(), 1, out) == 1; }, "B.csv",
             "x,!\r\ny,!\r\nz,!\r\n"},
            {"split into parts",
             [&] {
                 return SplitIntoParts(nullptr, {path, out, PlanSepaMlt(false, 2, 3, false), false});
             },
             "", ""},
            {"split in two",
             [&] {
                 std::string first, second;
                 NativeFile in;
                 return SplitTwoPaths(In(out, c.Name), first, second) &&
                        in.Open(path, NativeFile::Mode::Read) &&
                        WriteSplitFiles(nullptr, in, path, in.Size(), 7, first, true, second, true);
             },
             "", "1,x,!\r\n"},
            {"line breaks into a file",
             [&] {
                 std::string written;
                 MakeLineParams p;
                 p.RecordL = 7;
                 return MakeLineFile(nullptr, path, p, written) == 1 &&
                        written == In(folder, "[TXT]" + c.Name);
             },
             "", ""},
        };
        for (const auto& o : outputs) {
            SCOPED_TRACE(o.What);
            Ui().Messages.clear();
            EXPECT_TRUE(o.Run()) << LastMessage();
            if (!o.Name.empty()) {
                const auto files = FilesIn(out);
                const auto it = std::find_if(files.begin(), files.end(),
                                             [&](const auto& f) { return f.first == o.Name; });
                ASSERT_NE(it, files.end());
                if (!o.Bytes.empty()) {
                    EXPECT_EQ(it->second, o.Bytes);
                }
            }
            EXPECT_FALSE(Ui().Saw("ファイルの作成に失敗")) << LastMessage();
        }
        Ui().UnqueuedAnswer.reset();
        std::string base, extension;
        SplitExtension(c.Name, base, extension);
        EXPECT_TRUE(Has(out, base + "(0001)" + extension, "1,x,!\r\n2,y,!\r\n"));
        EXPECT_TRUE(Has(out, base + "_1" + extension, "1,x,!\r\n"));
        EXPECT_TRUE(Has(out, base + "(0002)" + extension, "1,z,!\r\n"));
        EXPECT_TRUE(Has(out, base + "_2" + extension, "2,y,!\r\n1,z,!\r\n"));
        EXPECT_TRUE(Has(folder, "[TXT]" + c.Name, "1,x,!\r\n\r\n2,y,!\r\n\r\n1,z,!\r\n\r\n"));
        // Nothing but the outputs was left in the folders.
        for (const std::string& f : {folder, out}) {
            for (const auto& [name, bytes] : FilesIn(f))
                EXPECT_EQ(name.find(".dvw"), std::string::npos) << name;
        }
        Ui().UnqueuedAnswer = mb::IdNo;
        S().CloseWithPrompt(nullptr, 0);
        Ui().UnqueuedAnswer.reset();
    }
}

// Names as they go into the data: a name in CP932 bytes keeps its bytes (never "?"), a
// UTF-8 name becomes its CP932 form, and a name in bytes of no known code keeps them.
// Through the file union's name and path lines, the batch open's name lines and the
// multi-file search's labels.
TEST_F(PathBytes, NamesGoIntoTheDataWithEveryByte) {
    const struct {
        const char* Label;
        std::string Name, InData;
    } cases[] = {
        {"ソート.csv in CP932", J(u8"ソート.csv"), J(u8"ソート.csv")},
        {"表.csv in CP932", J(u8"表.csv"), J(u8"表.csv")},
        {"能.csv in CP932", J(u8"能.csv"), J(u8"能.csv")},
        {"予定表.csv in CP932", J(u8"予定表.csv"), J(u8"予定表.csv")},
        {"表.csv in UTF-8", "\xE8\xA1\xA8.csv", J(u8"表.csv")},
        {"FF FE", "\xFF\xFE.csv", "\xFF\xFE.csv"},
    };
    const std::string folder = (root_ / "user").string();
    fs::create_directories(folder);
    UserFile("first.csv", "f\r\n");
    Prof().WriteInt("AddRead", "AddJun", 0);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Label);
        Ui().Messages.clear();
        const std::string path = In(folder, c.Name);
        UserFile(c.Name, "T1\r\n");

        const std::string out = UserPath("u.ALL");
        for (int addName : {1, 2}) {
            ASSERT_TRUE(RunFileUnion(nullptr, {path}, addName, out, true)) << LastMessage();
            EXPECT_EQ(ReadAll(out), (addName == 1 ? c.InData : folder + "/" + c.InData) + "\r\nT1\r\n");
        }

        for (int addName : {1, 2}) {
            Prof().WriteInt("AddRead", "AddName", addName);
            ASSERT_EQ(S().OpenFiles(nullptr, 2, folder + "/", {"first.csv", c.Name}, 1), 1) << LastMessage();
            EXPECT_EQ(Working(),
                      "f\r\n\r\n" + (addName == 1 ? c.InData : folder + "/" + c.InData) + "\r\nT1\r\n");
            Ui().UnqueuedAnswer = mb::IdNo;
            S().CloseWithPrompt(nullptr, 0);
            Ui().UnqueuedAnswer.reset();
        }

        SearchFileSettings s;
        s.SearchTerm = "T";
        for (int mode : {1, 2}) {
            s.NameMode = mode;
            SearchResultFile result;
            ASSERT_EQ(SearchFiles(nullptr, s, {path}, "", result), 1) << LastMessage();
            const std::string label = mode == 1 ? c.InData : folder + "/" + c.InData;
            EXPECT_NE(result.ReadAll().find(J(u8"≪") + label + J(u8"≫")), std::string::npos)
                << result.ReadAll();
        }
    }
}

// A temporary folder whose name ends in a 0x5C byte holds the work folder as it is
// named: the data are opened, processed, undone and saved from it.
TEST_F(PathBytes, AWorkFolderUnderATempFolderNamedInCp932) {
    for (const std::string& tmp : {J(u8"表"), std::string("t\\")}) {
        SCOPED_TRACE(tmp);
        const std::string base = (root_ / tmp).string();
        fs::create_directories(base);
        store_.reset();
        setenv("TMPDIR", base.c_str(), 1);
        store_ = std::make_unique<WorkStore>();
        EXPECT_EQ(WorkFolderPath(), base + "/" + AppState::AppName() + "-" + std::to_string(::geteuid()));
        ASSERT_EQ(Open("data.csv", Data), 1) << LastMessage();
        EXPECT_EQ(S().WorkingPath.rfind(WorkFolderPath() + "/", 0), 0u) << S().WorkingPath;
        ASSERT_EQ(Process([](const std::string& r) { return r + ",!"; }), 1);
        S().UndoRedo(nullptr, 1);
        EXPECT_EQ(Working(), Data);
        EXPECT_EQ(S().SaveDataTo(nullptr, UserPath("saved.csv"), 0), 1) << LastMessage();
        EXPECT_EQ(ReadAll(UserPath("saved.csv")), Data);
        store_.reset();
        setenv("TMPDIR", (root_ / "run").c_str(), 1);
        store_ = std::make_unique<WorkStore>();
    }
}

} // namespace
} // namespace dv::test
