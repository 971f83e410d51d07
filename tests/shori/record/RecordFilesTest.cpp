// Record distribution, records to files and XML, and the vertical split: the files
// they write into a temporary folder from a loaded store.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <map>
#include <set>
#include <system_error>

#include "common/Desktop.h"
#include "shori/FieldFixture.h"
#include "shori/record/FileSepaTate.h"
#include "shori/record/Furiwake.h"
#include "shori/record/RecToFile.h"
#include "support/FileFaults.h"
#include "support/SyncWatch.h"

namespace dv::test {
namespace {

namespace fs = std::filesystem;
using Files = std::map<std::string, std::string>; // native name -> bytes

class RecordFilesTest : public FieldTest {
protected:
    RecordFilesTest() {
        out_ = (root_ / "out").string();
        fs::create_directories(out_);
    }
    // Every file in `folder` (default: the output folder) with its bytes; a folder in it
    // as "<folder>".
    Files FilesIn(const std::string& folder = {}) {
        Files files;
        for (auto& e : fs::directory_iterator(folder.empty() ? out_ : folder))
            files[e.path().filename().string()] = e.is_directory() ? "<folder>" : ReadAll(e.path().string());
        return files;
    }
    int Distribute(const FuriwakeParams& p, RecordRange range = {}) {
        if (range.First < 0) range = {0, S().RecordCount - 1};
        std::string folder = out_;
        return RunDistribution(S(), nullptr, AppObj(), p, range, folder, &written_);
    }
    int ToFiles(const RecToFileParams& p, AskFileName ask = {}) {
        std::string folder = out_;
        CRecToFileRun run(S(), nullptr, AppObj(), p, std::move(ask));
        return run.RunRecordsToFiles(folder, &written_);
    }
    std::string out_;
    FilesWritten written_; // of the last run
};

FuriwakeParams ByField(int field, int ext = 1) {
    FuriwakeParams p;
    p.Folder = 2;
    p.KeyField = field;
    p.SelExt = ext;
    return p;
}

TEST_F(RecordFilesTest, DistributionFilesAndTheirRecords) {
    struct Case {
        const char* Name;
        Recs In;
        FuriwakeParams P;
        Files Out;
        const char* Announced; // the count in the question; null: no question
    };
    FuriwakeParams ignoreCase = ByField(0);
    ignoreCase.Options[1] = 1;
    FuriwakeParams header = ByField(1, 0);
    header.AddTitle = 1;
    FuriwakeParams typed = ByField(0, 2);
    typed.ExtMoji = "dat";
    const Case cases[] = {
        {"one file per key, data order",
         {J(u8"1,東京"), J(u8"2,大阪"), J(u8"3,東京")},
         ByField(1),
         {{"東京.csv", J(u8"1,東京\r\n3,東京\r\n")}, {"大阪.csv", J(u8"2,大阪\r\n")}},
         "2"},
        {"ignore case: the file is named after the normalised key",
         {"abc,1", "ABC,2"},
         ignoreCase,
         {{"ABC.csv", "abc,1\r\nABC,2\r\n"}},
         "1"},
        {"path separators and control bytes leave the name",
         {"a/b,1", "a:b,2", "/:,3", ",4", "..,5"},
         ByField(0),
         {{"ab.csv", "a/b,1\r\na:b,2\r\n"}, {"...csv", "..,5\r\n"}},
         "2"},
        {"header from the first record, which is not distributed itself",
         {"no,city", "1,x", "2,y", "3,x"},
         header,
         {{"x", "no,city\r\n1,x\r\n3,x\r\n"}, {"y", "no,city\r\n2,y\r\n"}},
         "2"},
        {"typed extension", {"k,1"}, typed, {{"k.dat", "k,1\r\n"}}, "1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        fs::remove_all(out_);
        fs::create_directories(out_);
        Load(c.In);
        Ui().Messages.clear();
        Ui().QueueAnswer(mb::IdYes);
        EXPECT_EQ(Distribute(c.P), 1);
        EXPECT_EQ(FilesIn(), c.Out);
        ASSERT_FALSE(Ui().Messages.empty());
        EXPECT_EQ(Ui().Messages[0].Text,
                  std::string("作成される個別ファイル ") + c.Announced + "個\n処理を継続しますか");
    }
}

// All files open at once are written in one pass over the records; more files than may
// be open at once are written one after another. Both give the same files, byte for
// byte, keys that name one file merged in data order and a range's records only.
TEST_F(RecordFilesTest, DistributionOfFewAndOfMoreFilesThanMayBeOpen) {
    Recs in{"no,key"};
    for (int i = 1; i <= 600; ++i)
        in.push_back(std::to_string(i) + "," + (i % 7 ? "k" : "K") + std::to_string(i % 30));
    FuriwakeParams p = ByField(1);
    p.AddTitle = 1;
    p.Options[1] = 1; // k3 and K3 name one file
    Load(in);
    Ui().QueueAnswer(mb::IdYes);
    ASSERT_EQ(Distribute(p, {5, 590}), 1);
    const Files atOnce = FilesIn();
    ASSERT_EQ(atOnce.size(), 30u);
    std::string k3 = "no,key\r\n";
    for (int i = 5; i <= 590; ++i)
        if (i % 30 == 3) k3 += in[static_cast<size_t>(i)] + "\r\n";
    EXPECT_EQ(atOnce.at("K3.csv"), k3);
    fs::remove_all(out_);
    fs::create_directories(out_);
    Ui().QueueAnswer(mb::IdYes);
    {
        OpenFilesLimit limit(40);
        ASSERT_EQ(Distribute(p, {5, 590}), 1);
    }
    EXPECT_EQ(FilesIn(), atOnce);
    EXPECT_EQ(written_.Written, 30);
}

TEST_F(RecordFilesTest, DistributionWritesKeysInOrderOfFirstAppearance) {
    Load({"b,1", "a,2", "b,3", "c,4"});
    Ui().QueueAnswer(mb::IdYes);
    ASSERT_EQ(Distribute(ByField(0, 0)), 1);
    std::vector<std::string> shown;
    for (const std::string& s : Ui().StatusInfos)
        if (s.starts_with(out_)) shown.push_back(s.substr(out_.size() + 1));
    EXPECT_EQ(shown, (std::vector<std::string>{"b", "a", "c"}));
}

TEST_F(RecordFilesTest, DistributionKeyParts) {
    FuriwakeParams p = ByField(0);
    p.KeyPart = 1;
    p.KeyPos = 0;
    p.KeyLen = 3;
    p.ByteMoji = 0;
    EXPECT_EQ(DistributionKey(AppObj(), p, J(u8"東京都港区,1"), ','), J(u8"東京都"));
    p.ByteMoji = 1;
    EXPECT_EQ(DistributionKey(AppObj(), p, J(u8"東京都港区,1"), ','), J(u8"東京").substr(0, 3));
    p.KeyPos = 50;
    EXPECT_EQ(DistributionKey(AppObj(), p, "short,1", ','), "");
}

TEST_F(RecordFilesTest, DistributionOfTabDataWritesCommas) {
    Prof().WriteInt("Sys", "DspSepa", 0);
    Ui().QueueAnswer(mb::IdYes); // TAB-separated data: held with a substitute delimiter
    Load({"a\tx\t1", "b\ty\t2", "a\tz\t3"});
    ASSERT_NE(AppObj().FieldDelimiter, ",");
    FuriwakeParams p = ByField(0);
    p.AddTitle = 1;
    Ui().QueueAnswer(mb::IdYes);
    ASSERT_EQ(Distribute(p), 1);
    EXPECT_EQ(FilesIn(), (Files{{"a.csv", "a,x,1\r\na,z,3\r\n"}, {"b.csv", "a,x,1\r\nb,y,2\r\n"}}));
}

TEST_F(RecordFilesTest, DistributionOverwritesAndRefuses) {
    Load({"k,1", "k,2"});
    std::ofstream(out_ + "/k.csv") << "old content that is longer";
    Ui().QueueAnswer(mb::IdYes);
    ASSERT_EQ(Distribute(ByField(0)), 1);
    EXPECT_EQ(FilesIn(), (Files{{"k.csv", "k,1\r\nk,2\r\n"}}));

    // No key at all; declined question.
    Load({",1", "/,2"});
    Ui().Messages.clear();
    EXPECT_EQ(Distribute(ByField(0)), 0);
    EXPECT_EQ(LastMessage(), "作成されるファイルはありません");
    Load({"x,1"});
    Ui().QueueAnswer(mb::IdNo);
    EXPECT_EQ(Distribute(ByField(0)), 0);
    EXPECT_FALSE(fs::exists(out_ + "/x.csv"));
}

TEST_F(RecordFilesTest, DistributionToWorkbooksNamesEachOnTheStatusBar) {
    Load({"a,1", "b,2", "a,3"});
    Ui().QueueAnswer(mb::IdYes);
    ASSERT_EQ(Distribute(ByField(0, 3)), 1);
    Files files = FilesIn();
    ASSERT_EQ(files.size(), 2u);
    EXPECT_EQ(files.begin()->first, "a.xlsx");
    EXPECT_EQ(files.rbegin()->first, "b.xlsx");
    EXPECT_EQ(files.begin()->second.substr(0, 2), "PK"); // a zip container
    // The status bar names each workbook as it is written.
    std::vector<std::string> shown;
    for (const std::string& s : Ui().StatusInfos)
        if (s.starts_with(out_)) shown.push_back(s.substr(out_.size() + 1));
    EXPECT_EQ(shown, (std::vector<std::string>{"a.xlsx", "b.xlsx"}));
}

// The workbooks are made from intermediate files of the run's own in the work folder:
// the user's files named like the keys are never touched, and however the run ends (a
// workbook not made, 中止) nothing but workbooks is added to the output folder and
// nothing is left in the work folder. A run that ends early counts what it wrote.
TEST_F(RecordFilesTest, DistributionToWorkbooksTouchesNoFileOfTheUser) {
    struct Case {
        const char* Name;
        const char* FolderAt; // a folder named like a workbook
        const char* Kept;     // an existing workbook the user does not replace
        const char* StopAt;   // the workbook whose writing the user stops
        int Written, NotWritten;
        std::vector<std::string> Books; // the workbooks made
    };
    const Case cases[] = {
        {"every workbook made", nullptr, nullptr, nullptr, 3, 0, {"A.xlsx", "B.xlsx", "C.xlsx"}},
        {"a workbook whose name a folder holds", "B.xlsx", nullptr, nullptr, 2, 1, {"A.xlsx", "C.xlsx"}},
        {"an existing workbook kept", nullptr, "A.xlsx", nullptr, 2, 1, {"B.xlsx", "C.xlsx"}},
        {"stopped at the second workbook", nullptr, nullptr, "B.xlsx", 1, 2, {"A.xlsx"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        fs::remove_all(out_);
        fs::create_directories(out_);
        std::ofstream(out_ + "/A.csv") << "the user's A";
        std::ofstream(out_ + "/C.csv") << "the user's C";
        if (c.FolderAt) fs::create_directories(out_ + "/" + c.FolderAt + "/inside");
        if (c.Kept) std::ofstream(out_ + "/" + c.Kept) << "the user's workbook";
        Load({"A,1", "B,2", "C,3", "A,4"});
        const size_t workFiles = WorkFiles();
        Ui().Waiter = [&](UiOwner, const std::function<bool(int)>& poll,
                          const std::function<std::string()>& text) {
            if (c.StopAt && text().starts_with(std::string("作成中... ") + c.StopAt)) return false;
            while (!poll(100)) {
            }
            return true;
        };
        Ui().Messages.clear();
        Ui().StatusInfos.clear();
        Ui().QueueAnswer(mb::IdYes);            // count
        if (c.Kept) Ui().QueueAnswer(mb::IdNo); // do not replace it
        written_ = {};
        EXPECT_EQ(Distribute(ByField(0, 3)), 1);
        Ui().Waiter = nullptr;
        EXPECT_EQ(Ui().PendingAnswers(), 0u);
        Files files = FilesIn();
        EXPECT_EQ(files["A.csv"], "the user's A");
        EXPECT_EQ(files["C.csv"], "the user's C");
        files.erase("A.csv");
        files.erase("C.csv");
        if (c.FolderAt) {
            EXPECT_TRUE(Ui().Saw(out_ + "/" + c.FolderAt + "\n" + std::generic_category().message(EISDIR) +
                                 "\nファイルの作成に失敗"));
            EXPECT_EQ(files[c.FolderAt], "<folder>");
            files.erase(c.FolderAt);
        }
        if (c.Kept) {
            EXPECT_EQ(files[c.Kept], "the user's workbook");
            files.erase(c.Kept);
        }
        std::vector<std::string> books;
        for (const auto& [name, bytes] : files) {
            books.push_back(name);
            EXPECT_EQ(bytes.substr(0, 2), "PK") << name; // a zip container
        }
        EXPECT_EQ(books, c.Books);
        EXPECT_EQ(written_.Written, c.Written);
        EXPECT_EQ(written_.NotWritten, c.NotWritten);
        if (c.StopAt) {
            ASSERT_FALSE(Ui().StatusInfos.empty());
            EXPECT_EQ(Ui().StatusInfos.back(), "中止しました");
        }
        EXPECT_EQ(WorkFiles(), workFiles) << "an intermediate file is left in the work folder";
    }
}

TEST_F(RecordFilesTest, DistributionIntoAFolderThatCannotTakeFiles) {
    Load({"a,1", "b,2"});
    out_ = (root_ / "missing").string();
    // Yes to the count, then No at the first file: the run ends.
    Ui().QueueAnswer(mb::IdYes);
    Ui().QueueAnswer(mb::IdNo);
    EXPECT_EQ(Distribute(ByField(0)), 0);
    EXPECT_TRUE(Ui().Saw("a.csv\n" + std::generic_category().message(ENOENT) +
                         "\nファイルのオープンに失敗しました\n処理を継続しますか"));
    // Yes at each file: every key is skipped and nothing is saved.
    Ui().QueueAnswer(mb::IdYes);
    Ui().QueueAnswer(mb::IdYes);
    Ui().QueueAnswer(mb::IdYes);
    EXPECT_EQ(Distribute(ByField(0)), 0);
    EXPECT_EQ(Ui().PendingAnswers(), 0u);
    EXPECT_EQ(LastMessage(), "保存したファイルはありません");
}

// Keys "." and ".." are files like any other: with an extension they are made, without
// one they cannot be created and are asked about; the count includes them.
TEST_F(RecordFilesTest, DistributionKeysOfPointsAreNeverDropped) {
    Load({".,1", "..,2", "a,3", ".,4"});
    Ui().QueueAnswer(mb::IdYes);
    ASSERT_EQ(Distribute(ByField(0)), 1);
    EXPECT_EQ(Ui().Messages[0].Text, "作成される個別ファイル 3個\n処理を継続しますか");
    EXPECT_EQ(FilesIn(), (Files{{"..csv", ".,1\r\n.,4\r\n"}, {"...csv", "..,2\r\n"}, {"a.csv", "a,3\r\n"}}));

    fs::remove_all(out_);
    fs::create_directories(out_);
    Ui().Messages.clear();
    Ui().QueueAnswer(mb::IdYes); // count
    Ui().QueueAnswer(mb::IdYes); // "." cannot be created: go on
    Ui().QueueAnswer(mb::IdYes); // ".." neither
    ASSERT_EQ(Distribute(ByField(0, 0)), 1);
    EXPECT_EQ(Ui().Messages[0].Text, "作成される個別ファイル 3個\n処理を継続しますか");
    EXPECT_TRUE(Ui().Saw(out_ + "/.\nファイルのオープンに失敗しました\n処理を継続しますか"));
    EXPECT_TRUE(Ui().Saw(out_ + "/..\nファイルのオープンに失敗しました\n処理を継続しますか"));
    EXPECT_EQ(FilesIn(), (Files{{"a", "a,3\r\n"}}));
    EXPECT_EQ(Ui().PendingAnswers(), 0u);
}

// A key file whose writing fails (a full disk) is asked about with the system's reason,
// like a file that cannot be created; an existing file of its name stays whole, nothing
// half-written is left, and the run goes on with the next key. For a workbook it is the
// intermediate file in the work folder that fails: the question names the workbook.
TEST_F(RecordFilesTest, DistributionWriteFailureAsksWithItsReason) {
    Recs in{"k," + std::string(100, 'v')};
    for (int i = 0; i < 200; ++i) in.push_back("k," + std::string(100, 'v'));
    in.push_back("a,1");
    for (const bool workbook : {false, true}) {
        SCOPED_TRACE(workbook ? "workbooks" : "CSV files");
        const std::string k = workbook ? "k.xlsx" : "k.csv";
        fs::remove_all(out_);
        fs::create_directories(out_);
        Load(in);
        std::ofstream(out_ + "/" + k) << "old";
        const size_t workFiles = WorkFiles();
        Ui().QueueAnswer(mb::IdYes); // count
        Ui().QueueAnswer(mb::IdYes); // k could not be written: go on
        {
            FileSizeLimit limit(8192);
            EXPECT_EQ(Distribute(ByField(0, workbook ? 3 : 1)), 1);
        }
        // Made, but not written: said as a failed write.
        EXPECT_TRUE(Ui().Saw(out_ + "/" + k + "\n" + std::generic_category().message(EFBIG) +
                             "\nファイルの作成に失敗\n処理を継続しますか"));
        Files files = FilesIn();
        EXPECT_EQ(files.size(), 2u);
        EXPECT_EQ(files[k], "old");
        if (workbook)
            EXPECT_EQ(files["a.xlsx"].substr(0, 2), "PK");
        else
            EXPECT_EQ(files["a.csv"], "a,1\r\n");
        EXPECT_EQ(written_.Written, 1);
        EXPECT_EQ(written_.NotWritten, 1);
        EXPECT_EQ(WorkFiles(), workFiles);
    }
}

// A run killed while it writes a key's file leaves the files before it written, that
// file as it was, and no temporary.
TEST_F(RecordFilesTest, DistributionKilledWhileWritingLeavesTheOldFile) {
    Load({"a,1", "k,2", "k,3"});
    std::ofstream(out_ + "/k.csv") << "old";
    EXPECT_TRUE(KillWhileWriting([&](const std::function<void()>& killHere) {
        Ui().OnStatusInfo = [&](const std::string& text) {
            if (text.ends_with("k.csv")) killHere();
        };
        Ui().QueueAnswer(mb::IdYes);
        Distribute(ByField(0));
    }));
    EXPECT_EQ(FilesIn(), (Files{{"a.csv", "a,1\r\n"}, {"k.csv", "old"}}));
}

TEST_F(RecordFilesTest, DistributionIntoANewDesktopFolder) {
    SetDesktopFolderOverride((root_ / "desk").string());
    fs::create_directories(root_ / "desk");
    Load({"a,1"});
    FuriwakeParams p = ByField(0);
    p.Folder = 1;
    std::string folder;
    Ui().QueueAnswer(mb::IdYes);
    EXPECT_EQ(RunDistribution(S(), nullptr, AppObj(), p, {0, 0}, folder), 1);
    SetDesktopFolderOverride("");
    EXPECT_EQ(FilesIn(folder), (Files{{"a.csv", "a,1\r\n"}}));
}

// ---- Records to files -----------------------------------------------------------

RecToFileParams ByRule(int firstRec, int recCnt, std::string front, int ext) {
    RecToFileParams p;
    p.Folder = 2;
    p.FirstRec = firstRec;
    p.RecCnt = recCnt;
    p.NameMae = front.empty() ? 2 : 1;
    p.MojiMae = std::move(front);
    p.NameAto = 2;
    p.Ext = ext;
    return p;
}

Recs Numbered(int n) {
    Recs r;
    for (int i = 1; i <= n; ++i) r.push_back(std::to_string(i) + ",v" + std::to_string(i));
    return r;
}

TEST_F(RecordFilesTest, GroupsSerialsAndTails) {
    struct Case {
        const char* Name;
        Recs In;
        RecToFileParams P;
        Files Out;
    };
    RecToFileParams tail3 = ByRule(1, 3, "f", 1);
    tail3.RecTail = 3;
    RecToFileParams tail2 = ByRule(2, 5, "f", 3);
    tail2.RecTail = 2;
    const Case cases[] = {
        {"four files for ten records",
         Numbered(10),
         ByRule(1, 3, "data", 2),
         {{"data1.csv", "1,v1\r\n2,v2\r\n3,v3\r\n"},
          {"data2.csv", "4,v4\r\n5,v5\r\n6,v6\r\n"},
          {"data3.csv", "7,v7\r\n8,v8\r\n9,v9\r\n"},
          {"data4.csv", "10,v10\r\n"}}},
        {"delimiter tail, no line breaks", {"1,x", "2,y", "3,z"}, tail3, {{"f1", "1,x,2,y,3,z,"}}},
        {"records before the first one are skipped; no tail", {"h", "a", "b"}, tail2, {{"f1.txt", "ab"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        fs::remove_all(out_);
        fs::create_directories(out_);
        Load(c.In);
        Ui().QueueAnswer(mb::IdYes);
        EXPECT_EQ(ToFiles(c.P), 1);
        EXPECT_EQ(FilesIn(), c.Out);
    }
    // Twelve groups: serials of two digits, also as the whole name.
    fs::remove_all(out_);
    fs::create_directories(out_);
    Load(Numbered(12));
    Ui().Messages.clear();
    Ui().QueueAnswer(mb::IdYes);
    RecToFileParams both = ByRule(1, 1, "", 1);
    ASSERT_EQ(ToFiles(both), 1);
    EXPECT_EQ(Ui().Messages[0].Text, "作成される個別ファイル 12個\n処理を継続しますか");
    Files files = FilesIn();
    ASSERT_EQ(files.size(), 12u);
    EXPECT_EQ(files.begin()->first, "0101");
    EXPECT_EQ(files.rbegin()->first, "1212");
}

TEST_F(RecordFilesTest, SameNameAskSkipOrOverwrite) {
    Load({"a", "b", "c"});
    auto prepare = [&] {
        fs::remove_all(out_);
        fs::create_directories(out_);
        std::ofstream(out_ + "/1.csv") << "old";
    };
    RecToFileParams p = ByRule(1, 1, "", 2);
    p.NameMae = 1; // empty front string, serial back part
    p.MojiMae.clear();

    // 1: asked, renamed through the callback; the new name is checked again.
    prepare();
    p.SameName = 1;
    Ui().QueueAnswer(mb::IdYes); // count
    Ui().QueueAnswer(mb::IdYes); // rename
    int asked = 0;
    EXPECT_EQ(ToFiles(p,
                      [&](std::string& name, int maxLength) {
                          ++asked;
                          EXPECT_EQ(name, "1.csv");
                          EXPECT_EQ(maxLength, MaxOutputPathBytes - static_cast<int>(out_.size()));
                          name = "x.csv";
                          return true;
                      }),
              1);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(FilesIn(),
              (Files{{"1.csv", "old"}, {"x.csv", "a\r\n"}, {"2.csv", "b\r\n"}, {"3.csv", "c\r\n"}}));

    // 1, cancelled in the name dialog: the run ends, and as nothing was written it is
    // not reported as saved.
    prepare();
    Ui().QueueAnswer(mb::IdYes);
    Ui().QueueAnswer(mb::IdYes);
    EXPECT_EQ(ToFiles(p, [](std::string&, int) { return false; }), 0);
    EXPECT_EQ(FilesIn(), (Files{{"1.csv", "old"}}));

    // 2: overwritten.
    prepare();
    p.SameName = 2;
    Ui().QueueAnswer(mb::IdYes);
    EXPECT_EQ(ToFiles(p), 1);
    EXPECT_EQ(FilesIn()["1.csv"], "a\r\n");

    // 3: skipped, and the serial is not used: the next group meets 1.csv again. No
    // file was written: nothing was saved.
    prepare();
    p.SameName = 3;
    Ui().QueueAnswer(mb::IdYes);
    EXPECT_EQ(ToFiles(p), 0);
    EXPECT_EQ(FilesIn(), (Files{{"1.csv", "old"}}));
    EXPECT_EQ(LastMessage(), "保存したファイルはありません");
}

TEST_F(RecordFilesTest, NamesFromRecordTextsStayInTheFolder) {
    Load({"../x,1", "a/b,2", "..,3", ",4"});
    RecToFileParams p = ByRule(1, 1, "", 1);
    p.FileName = 2;
    p.NameField1 = 0;
    p.SameName = 2;
    Ui().QueueAnswer(mb::IdYes); // count
    Ui().QueueAnswer(mb::IdYes); // ".." cannot be created: skip
    Ui().QueueAnswer(mb::IdNo);  // "" cannot be created: stop
    EXPECT_EQ(ToFiles(p), 1);
    EXPECT_EQ(FilesIn(), (Files{{"..x", "../x,1\r\n"}, {"ab", "a/b,2\r\n"}}));
    EXPECT_FALSE(fs::exists(root_ / "x"));
    EXPECT_TRUE(Ui().Saw("ファイルオブジェクトの作成に失敗しました"));

    // With an extension, empty name texts leave the extension alone as the name.
    fs::remove_all(out_);
    fs::create_directories(out_);
    Load({",1"});
    p.Ext = 2;
    p.Conect1 = "";
    Ui().QueueAnswer(mb::IdYes);
    EXPECT_EQ(ToFiles(p), 1);
    EXPECT_EQ(FilesIn(), (Files{{".csv", ",1\r\n"}}));
}

// A run that wrote no file is not saved; one that passed files over says how many files
// it wrote and how many it did not. The question about a file that cannot be created
// names that file.
TEST_F(RecordFilesTest, FilesNotWrittenAreCountedAndNoFileIsNoSuccess) {
    struct Case {
        const char* Name;
        bool Distribution;
        bool FolderExists;
        Recs In;
        const char* Asked; // the file of the first question that a file cannot be created
        int Result;
        int Written, NotWritten;
    };
    const Case cases[] = {
        {"distribution into a folder that takes no file", true, false, {"a,1", "b,2"}, "/a", 0, 0, 2},
        {"distribution with a key that names no file", true, true, {".,1", "a,2"}, "/.", 1, 1, 1},
        {"records to files into a folder that takes no file", false, false, {"a,1", "b,2"}, "/a", 0, 0, 2},
        {"records to files with an empty name",
         false,
         true,
         {",1", "b,2"},
         "/\n1レコード目からのファイル名が空です",
         1,
         1,
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        out_ = (root_ / (c.FolderExists ? "out" : "missing")).string();
        fs::remove_all(root_ / "out");
        fs::create_directories(root_ / "out");
        Load(c.In);
        Ui().Messages.clear();
        for (int i = 0; i < 3 - c.Written; ++i) Ui().QueueAnswer(mb::IdYes); // count, then go on
        written_ = {};
        int result;
        if (c.Distribution) {
            result = Distribute(ByField(0, 0));
        } else {
            RecToFileParams p = ByRule(1, 1, "", 1);
            p.FileName = 2;
            p.NameField1 = 0;
            result = ToFiles(p);
        }
        EXPECT_EQ(result, c.Result);
        EXPECT_EQ(written_.Written, c.Written);
        EXPECT_EQ(written_.NotWritten, c.NotWritten);
        EXPECT_EQ(Ui().PendingAnswers(), 0u);
        EXPECT_TRUE(Ui().Saw(out_ + c.Asked + "\n" +
                             (c.FolderExists ? "" : std::generic_category().message(ENOENT) + "\n") +
                             (c.Distribution ? "ファイルのオープンに失敗しました"
                                             : "ファイルオブジェクトの作成に失敗しました") +
                             "\n処理を継続しますか"));
        EXPECT_EQ(Ui().Saw("保存したファイルはありません"), c.Result == 0);
    }

    // The end of the run: saved, or how many files were and were not.
    Ui().Messages.clear();
    Ui().QueueAnswer(mb::IdNo);
    Ui().QueueAnswer(mb::IdNo);
    OfferToShowFolder(nullptr, out_, {2, 0});
    OfferToShowFolder(nullptr, out_, {1, 1});
    ASSERT_EQ(Ui().Messages.size(), 2u);
    EXPECT_EQ(Ui().Messages[0].Text, "正常に保存しました\n保存場所を表示しますか");
    EXPECT_EQ(Ui().Messages[1].Text, "保存したファイル : 1個（保存しなかったファイル : 1個）\n"
                                     "一部のファイルを保存せずに終了しました\n保存場所を表示しますか");
}

// "No" at a file that cannot be created, before any file was written: nothing saved.
TEST_F(RecordFilesTest, RecordsToFilesEndedBeforeAnyFileIsNotSaved) {
    Load({",1", "b,2"});
    RecToFileParams p = ByRule(1, 1, "", 1);
    p.FileName = 2;
    p.NameField1 = 0;
    Ui().QueueAnswer(mb::IdYes); // count
    Ui().QueueAnswer(mb::IdNo);  // "" cannot be created: stop
    EXPECT_EQ(ToFiles(p), 0);
    EXPECT_TRUE(FilesIn().empty());
}

// A file that cannot be written (a full disk) is asked about with the system's reason:
// no partial file is left, an overwritten file stays as it was, and a run that so wrote
// no file has saved nothing.
TEST_F(RecordFilesTest, RecordsToFilesWriteFailureAsksWithItsReason) {
    Recs in;
    for (int i = 0; i < 100; ++i) in.push_back(std::string(100, 'v'));
    Load(in);
    for (int overwrite = 0; overwrite < 2; ++overwrite) {
        SCOPED_TRACE(overwrite);
        fs::remove_all(out_);
        fs::create_directories(out_);
        if (overwrite) std::ofstream(out_ + "/r1.csv") << "old";
        RecToFileParams p = ByRule(1, 100, "r", 2);
        p.SameName = 2;
        Ui().Messages.clear();
        Ui().QueueAnswer(mb::IdYes); // count
        Ui().QueueAnswer(mb::IdYes); // go on without r1.csv
        {
            FileSizeLimit limit(4096);
            EXPECT_EQ(ToFiles(p), 0);
        }
        EXPECT_TRUE(Ui().Saw(out_ + "/r1.csv\n" + std::generic_category().message(EFBIG) +
                             "\nファイルの作成に失敗\n処理を継続しますか"));
        EXPECT_EQ(LastMessage(), "保存したファイルはありません");
        EXPECT_EQ(FilesIn(), (overwrite ? Files{{"r1.csv", "old"}} : Files{}));
    }
}

// An output whose name cannot be taken at the commit (a folder of that name) is asked
// about as one that cannot be created: Yes goes on with the next key or group, No ends
// the run there; either way the run counts what it wrote, distribution and records to
// files alike.
TEST_F(RecordFilesTest, AnOutputNamedLikeAFolderIsAskedAboutAndPassedOver) {
    struct Case {
        const char* Name;
        bool Distribution;
        const char* Folder; // in the output folder, named like the second output
        const char* Failure;
        Files Out; // after Yes
    };
    const Case cases[] = {
        {"distribution",
         true,
         "B.csv",
         "ファイルのオープンに失敗しました",
         {{"A.csv", "A,1\r\n"}, {"C.csv", "C,3\r\n"}}},
        {"records to files, overwriting",
         false,
         "2.csv",
         "ファイルオブジェクトの作成に失敗しました",
         {{"1.csv", "A,1\r\n"}, {"3.csv", "C,3\r\n"}}},
    };
    for (const Case& c : cases) {
        for (const bool goOn : {true, false}) {
            SCOPED_TRACE(std::string(c.Name) + (goOn ? ", Yes" : ", No"));
            fs::remove_all(out_);
            fs::create_directories(out_ + "/" + c.Folder + "/inside");
            Load({"A,1", "B,2", "C,3"});
            Ui().Messages.clear();
            Ui().QueueAnswer(mb::IdYes); // count
            Ui().QueueAnswer(goOn ? mb::IdYes : mb::IdNo);
            written_ = {};
            int result;
            if (c.Distribution) {
                result = Distribute(ByField(0));
            } else {
                RecToFileParams p = ByRule(1, 1, "", 2);
                p.NameMae = 1; // empty front string, serial back part
                p.SameName = 2;
                result = ToFiles(p);
            }
            EXPECT_EQ(Ui().PendingAnswers(), 0u);
            EXPECT_TRUE(Ui().Saw(out_ + "/" + c.Folder + "\n" + std::generic_category().message(EISDIR) +
                                 "\n" + c.Failure + "\n処理を継続しますか"));
            Files out = FilesIn();
            EXPECT_EQ(out[c.Folder], "<folder>"); // the folder stays as it was
            out.erase(c.Folder);
            EXPECT_EQ(result, 1);
            EXPECT_EQ(out, goOn ? c.Out : Files{*c.Out.begin()});
            EXPECT_EQ(written_.Written, goOn ? 2 : 1);
            EXPECT_EQ(written_.NotWritten, goOn ? 1 : 2);
        }
    }
}

TEST_F(RecordFilesTest, XmlElementNames) {
    const std::pair<const char8_t*, const char8_t*> cases[] = {
        {u8"1月", u8"A1月"},         {u8"ｺｰﾄﾞ", u8"項目"},     {u8"No.", u8"No"}, {u8"-x", u8"Ax"},
        {u8"xmlData", u8"AxmlData"}, {u8"Ｎａｍｅ", u8"Name"}, {u8"", u8"項目"},  {u8"１番", u8"A1番"},
        {u8"　①x_y", u8"xy"},        {u8"XmLa", u8"AXmLa"},    {u8"a.b", u8"ab"},
    };
    for (const auto& [text, name] : cases)
        EXPECT_EQ(Cp932ToUtf8(MakeXmlElementName(J(text))), Cp932ToUtf8(J(name))) << Cp932ToUtf8(J(text));
}

TEST_F(RecordFilesTest, XmlFilesFromTheSecondRecordOn) {
    Load({J(u8"名前,No."), J(u8"山田,1"), "a<b&c>,2,extra"});
    RecToFileParams p = ByRule(2, 1, "r", 4);
    Ui().QueueAnswer(mb::IdYes);
    ASSERT_EQ(ToFiles(p), 1);
    const std::string head = "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\r\n<Root>\r\n";
    EXPECT_EQ(FilesIn(), (Files{{"r1.xml", head + J(u8"\t<名前>山田</名前>\r\n\t<No>1</No>\r\n</Root>\r\n")},
                                {"r2.xml", head + J(u8"\t<名前>a&lt;b&amp;c&gt;</名前>\r\n\t<No>2</No>\r\n"
                                                    u8"\t<項目>extra</項目>\r\n</Root>\r\n")}}));

    // The sample: record 1 as names, record 2 as values, in a file of its own in the
    // work folder, never synced to disk, that is gone once the preview is done with it.
    std::string shown;
    const size_t syncs = SyncsUnder(WorkFolder());
    {
        const RunTempFile sample = WriteXmlSample(S(), nullptr, AppObj());
        ASSERT_TRUE(sample.Made());
        shown = sample.Path();
        EXPECT_EQ(fs::path(shown).parent_path(), fs::path(WorkFolder()));
        EXPECT_EQ(ReadAll(shown), FilesIn()["r1.xml"]);
        const RunTempFile again = WriteXmlSample(S(), nullptr, AppObj());
        EXPECT_NE(again.Path(), shown);
    }
    EXPECT_FALSE(fs::exists(shown));
    EXPECT_EQ(SyncsUnder(WorkFolder()), syncs);
}

// An XML file that cannot be made is asked about as a text file is: a folder of its
// name fails its commit (named with the reason), a folder that takes no file fails its
// creation.
TEST_F(RecordFilesTest, XmlFileThatCannotBeMadeIsAskedAbout) {
    Load({"n", "1", "2"});
    RecToFileParams p = ByRule(2, 1, "r", 4);
    p.SameName = 2; // overwrite
    fs::create_directories(out_ + "/r1.xml/inside");
    Ui().QueueAnswer(mb::IdYes); // count
    Ui().QueueAnswer(mb::IdYes); // go on without r1.xml
    EXPECT_EQ(ToFiles(p), 1);
    EXPECT_TRUE(Ui().Saw(out_ + "/r1.xml\n" + std::generic_category().message(EISDIR) +
                         "\nファイルオブジェクトの作成に失敗しました\n処理を継続しますか"));
    EXPECT_EQ(FilesIn().count("r2.xml"), 1u);
    EXPECT_EQ(written_.Written, 1);
    EXPECT_EQ(written_.NotWritten, 1);

    out_ = (root_ / "missing").string();
    Ui().QueueAnswer(mb::IdYes); // count
    Ui().QueueAnswer(mb::IdNo);  // r1.xml cannot be created: the end
    EXPECT_EQ(ToFiles(p), 0);
    EXPECT_TRUE(Ui().Saw(out_ + "/r1.xml\n" + std::generic_category().message(ENOENT) +
                         "\nファイルオブジェクトの作成に失敗しました\n処理を継続しますか"));
    EXPECT_EQ(Ui().PendingAnswers(), 0u);
}

TEST_F(RecordFilesTest, TooLongPathsAreAskedAbout) {
    Load({"a", "b"});
    RecToFileParams p = ByRule(1, 1, std::string(300, 'n'), 1);
    Ui().QueueAnswer(mb::IdYes); // count
    Ui().QueueAnswer(mb::IdYes); // skip the first
    Ui().QueueAnswer(mb::IdNo);  // stop at the second: nothing was written
    EXPECT_EQ(ToFiles(p), 0);
    EXPECT_TRUE(Ui().Saw("ファイル名が長すぎます\nこのファイルを飛ばして処理を継続しますか"));
    EXPECT_TRUE(FilesIn().empty());
}

// ---- Many files in one run -----------------------------------------------------

// Records to files and the distribution write every file through one buffer kept for
// the run: files past the buffer's size, one after another, each hold their own records
// and nothing of the file before; and every new file takes the umask of the run's start.
TEST_F(RecordFilesTest, ManyLargeFilesHoldTheirOwnRecordsAndTakeTheUmask) {
    // 3,000 records of about 1,000 bytes, keys a, b, c in turn: 1,300 records a file
    // pass the 1 MiB buffer once; the distribution's files are past it too.
    Recs in;
    std::map<std::string, std::string> byKey;
    std::vector<std::string> groups(3);
    for (int i = 0; i < 3000; ++i) {
        const std::string key(1, static_cast<char>('a' + i % 3));
        in.push_back(key + "," + std::to_string(i) + "," + std::string(990, static_cast<char>('0' + i % 10)));
        byKey[key] += in.back() + "\r\n";
        groups[static_cast<size_t>(i / 1300)] += in.back() + "\r\n";
    }
    // The permission bits of every file in the output folder.
    auto modes = [&] {
        std::set<unsigned> seen;
        for (const auto& e : fs::directory_iterator(out_)) {
            struct stat st {};
            if (::stat(e.path().c_str(), &st) == 0) seen.insert(st.st_mode & 0777);
        }
        return seen;
    };
    Load(in);
    const mode_t old = ::umask(027);
    Ui().QueueAnswer(mb::IdYes);
    const int toFiles = ToFiles(ByRule(1, 1300, "p", 2));
    const Files parts = FilesIn();
    EXPECT_EQ(modes(), std::set<unsigned>{0640u});
    fs::remove_all(out_);
    fs::create_directories(out_);
    Ui().QueueAnswer(mb::IdYes);
    const int distributed = Distribute(ByField(0));
    ::umask(old);
    ASSERT_EQ(toFiles, 1);
    EXPECT_EQ(parts, (Files{{"p1.csv", groups[0]}, {"p2.csv", groups[1]}, {"p3.csv", groups[2]}}));
    ASSERT_EQ(distributed, 1);
    EXPECT_EQ(FilesIn(), (Files{{"a.csv", byKey["a"]}, {"b.csv", byKey["b"]}, {"c.csv", byKey["c"]}}));
    EXPECT_EQ(modes(), std::set<unsigned>{0640u});
}

// ---- Vertical split -------------------------------------------------------------

TEST_F(RecordFilesTest, VerticalSplit) {
    struct Case {
        const char* Name;
        Recs In;
        int KeyField; // 0-based field before which the records are cut
        std::string A, B;
    };
    const Case cases[] = {
        {"before field 3", {"a,b,c,d"}, 2, "a,b\r\n", "c,d\r\n"},
        {"a record without the field", {"a,b,c", "x,y"}, 2, "a,b\r\nx,y\r\n", "c\r\n\r\n"},
        {"empty fields", {",,x"}, 1, "\r\n", ",x\r\n"},
        {"field 1: everything to B", {"a,b"}, 0, "\r\n", "a,b\r\n"},
        {"double-byte characters are stepped over", {J(u8"表,ソ,x")}, 1, J(u8"表\r\n"), J(u8"ソ,x\r\n")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        Load(c.In);
        std::ofstream(out_ + "/A.csv") << "old A that is long";
        EXPECT_EQ(SplitVertically(S(), nullptr, AppObj(), c.KeyField, out_), 1);
        EXPECT_EQ(FilesIn(), (Files{{"A.csv", c.A}, {"B.csv", c.B}}));
    }
    EXPECT_EQ(SplitVertically(S(), nullptr, AppObj(), 1, (root_ / "missing").string()), 0);
    EXPECT_TRUE(
        Ui().Saw("A.csv\n" + std::generic_category().message(ENOENT) + "\nファイルのオープンに失敗しました"));

    // A write that fails (a full disk) is named and leaves the old files whole.
    Load(Recs(100, std::string(100, 'v') + ",x"));
    std::ofstream(out_ + "/A.csv") << "old A";
    std::ofstream(out_ + "/B.csv") << "old B";
    {
        FileSizeLimit limit(4096);
        EXPECT_EQ(SplitVertically(S(), nullptr, AppObj(), 1, out_), 0);
    }
    EXPECT_TRUE(Ui().Saw("A.csv\n" + std::generic_category().message(EFBIG) + "\nファイルの作成に失敗"));
    EXPECT_EQ(FilesIn(), (Files{{"A.csv", "old A"}, {"B.csv", "old B"}}));

    // Both files or neither: B's name held by a folder is named with its reason, and A
    // is not placed either.
    fs::remove(out_ + "/B.csv");
    fs::create_directories(out_ + "/B.csv/inside");
    EXPECT_EQ(SplitVertically(S(), nullptr, AppObj(), 1, out_), 0);
    EXPECT_TRUE(Ui().Saw("B.csv\n" + std::generic_category().message(EISDIR) + "\nファイルの作成に失敗"));
    EXPECT_EQ(FilesIn(), (Files{{"A.csv", "old A"}, {"B.csv", "<folder>"}}));
}

} // namespace
} // namespace dv::test
