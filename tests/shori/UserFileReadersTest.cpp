// Every reader of a file the user chooses refuses what is not a regular file (a FIFO
// with no writer, a device behind a link, a folder, a missing name: one that went away
// after it was chosen) at once, with its path first and "ファイルのオープンに失敗しました". A watchdog ends
// the process when a reader blocks, so a regression fails instead of hanging the run. A line beyond a
// reader's limit ends the reading at once with a message. Every writer of a file the user names replaces it
// only with a whole new file.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <mutex>
#include <system_error>
#include <thread>

#include "app/Dispatcher.h"
#include "common/LineFile.h"
#include "common/ListSort.h"
#include "office/commands/CsvPreview.h"
#include "platform/AtomicOutputFile.h"
#include "shori/char/BoxDel.h"
#include "shori/char/CharCng.h"
#include "shori/char/MojiCnt.h"
#include "shori/common/SortKeySet.h"
#include "shori/field/KeyTotal.h"
#include "shori/otherfile/CodeCng.h"
#include "shori/otherfile/LineDelExt.h"
#include "shori/otherfile/LineUpdExt.h"
#include "shori/otherfile/Matching.h"
#include "shori/otherfile/OtherFile.h"
#include "shori/otherfile/OtherFileFixture.h"
#include "shori/otherfile/PickRec.h"
#include "shori/otherfile/RecJoin.h"
#include "shori/otherfile/TailAdd.h"
#include "shori/record/LineLength.h"
#include "shori/record/Sort2.h"
#include "support/FileFaults.h"
#include "view/ViewCommands.h"

namespace dv::test {
namespace {

// Ends the process when the guarded call has not returned within the limit (generous:
// a refusal is immediate, a blocked open never returns).
class Watchdog {
public:
    explicit Watchdog(std::string what) : what_(std::move(what)), thread_([this] { Watch(); }) {}
    ~Watchdog() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            done_ = true;
        }
        cv_.notify_one();
        thread_.join();
    }

private:
    void Watch() {
        std::unique_lock<std::mutex> lock(mutex_);
        if (!cv_.wait_for(lock, std::chrono::seconds(120), [this] { return done_; })) {
            std::fprintf(stderr, "blocked reading: %s\n", what_.c_str());
            std::_Exit(3);
        }
    }
    std::string what_;
    std::mutex mutex_;
    std::condition_variable cv_;
    bool done_ = false;
    std::thread thread_;
};

class UserFileReaders : public OtherFileTest {};

TEST_F(UserFileReaders, RefuseWhatIsNotARegularFileAtOnce) {
    namespace fs = std::filesystem;
    // Each input under every extension a reader insists on.
    enum Kind { Fifo, DeviceLink, Folder, Missing };
    auto make = [&](Kind kind, const std::string& name) {
        const std::string path = UserPath(name);
        fs::create_directories(fs::path(path).parent_path());
        if (fs::symlink_status(path).type() != fs::file_type::not_found)
            return path; // made for a reader before
        switch (kind) {
        case Fifo:
            EXPECT_EQ(mkfifo(path.c_str(), 0600), 0) << path;
            break;
        case DeviceLink:
            fs::create_symlink("/dev/zero", path);
            break;
        case Folder:
            fs::create_directory(path);
            break;
        case Missing:
            break;
        }
        return path;
    };
    // What the system says of each, on a line of its own after the path.
    const std::string notRegular = NativeFile::NotRegular;
    const struct {
        Kind kind;
        const char* name;
        std::string reason;
    } inputs[] = {{Fifo, "fifo", notRegular},
                  {DeviceLink, "zero", notRegular},
                  {Folder, "folder", std::generic_category().message(EISDIR)},
                  {Missing, "missing", std::generic_category().message(ENOENT)}};

    const struct {
        const char* reader;
        const char* extension;
        std::function<bool(const std::string& path)> refuses; // true when it refused
    } readers[] = {
        {"other-file preview", ".csv",
         [](const std::string& path) {
             std::vector<std::vector<std::string>> rows;
             int fields = 0;
             return ReadCsvPreview(nullptr, path, true, 10, MaxRecordBytes, rows, fields) == 0;
         }},
        {"CSV preview", ".csv",
         [](const std::string& path) {
             CsvPreviewer preview;
             return !preview.PreviewCsvFile(nullptr, path);
         }},
        {"other file", ".csv",
         [](const std::string& path) {
             OtherFileReader in;
             return !OpenOtherFile(nullptr, path, in);
         }},
        {"key-total settings", ".kts",
         [](const std::string& path) {
             KeyTotalSettings s;
             return LoadKeyTotalSettingsFile(nullptr, path, 5, s) == -1;
         }},
        {"sort keys", ".skey",
         [this](const std::string& path) {
             Ui().QueueOpenFiles({path});
             SortKeySet keys;
             return !LoadSortKeyFile(nullptr, AppObj(), keys, 5);
         }},
        {"extraction settings", ".prs",
         [](const std::string& path) {
             PickSettings s;
             return ReadSettingsFile(nullptr, path, s) == 0;
         }},
        {"replacement pairs", ".cng",
         [](const std::string& path) {
             std::string before, after;
             return ReadPairFile(nullptr, path, before, after) == 0;
         }},
        {"line breaks into a file", ".txt",
         [](const std::string& path) {
             std::string output;
             return MakeLineFile(nullptr, path, MakeLineParams{}, output) == 0;
         }},
        {"fields added from another file", ".csv",
         [this](const std::string& path) {
             Load({"k,1"});
             TailAddParams p;
             p.Another = path;
             p.NowPos = p.AnotherPos = {1, 0, 0, 0, 0};
             p.AddField = {2, 0, 0, 0, 0};
             p.OtherFieldCount = 2;
             p.AddPos = 2;
             return !Run([&] { return AddFieldsFromOtherFile(S(), nullptr, p); });
         }},
        {"values replaced from a reference file", ".csv",
         [this](const std::string& path) {
             Load({"k,1"});
             CodeCngParams p;
             p.Another = path;
             p.AnotherFD2 = 2;
             S().FieldMarks.fill(0);
             S().FieldMarks[0] = 1;
             return !Run([&] { return ReplaceValuesFromReference(S(), nullptr, p); });
         }},
        {"survey strings", ".txt",
         [](const std::string& path) {
             std::vector<std::string> listed;
             bool full = false;
             return LoadSurveyStrings(nullptr, path, listed, full) == 0;
         }},
    };
    for (const auto& in : inputs) {
        for (const auto& r : readers) {
            const std::string path = make(in.kind, std::string(in.name) + r.extension);
            Ui().Messages.clear();
            bool refused = false;
            {
                Watchdog guard(std::string(r.reader) + " on " + path);
                refused = r.refuses(path);
            }
            EXPECT_TRUE(refused) << r.reader << " on " << path;
            const bool named =
                std::any_of(Ui().Messages.begin(), Ui().Messages.end(), [&](const RecordedMessage& m) {
                    return m.Text.rfind(path + "\n" + in.reason + "\n", 0) == 0 &&
                           m.Text.find("ファイルのオープンに失敗しました") != std::string::npos;
                });
            EXPECT_TRUE(named) << r.reader << " on " << path << ": "
                               << (Ui().Messages.empty() ? "no message" : Ui().Messages.back().Text);
            EXPECT_EQ(Ui().PendingAnswers(), 0u);
        }
    }
    // Nothing was written beside the inputs (the line-break output is never begun).
    for (const auto& e : fs::directory_iterator(fs::path(UserPath("x")).parent_path()))
        EXPECT_EQ(e.path().filename().string().find("[TXT]"), std::string::npos) << e.path();
}

// Line breaks into a file read their input in large blocks: an input cut while it is
// read (the end of a block taken for the file's end) is a failed read with its reason,
// and no output is put in place.
TEST_F(UserFileReaders, LineBreaksIntoAFileTellWhenTheInputShrinks) {
    namespace fs = std::filesystem;
    const std::string input = UserFile("big.txt", std::string(6000000, 'x'));
    Ui().OnProgressPos = [&](int pos) {
        if (pos == 1) fs::resize_file(input, 100);
    };
    MakeLineParams p;
    p.RecordL = 10;
    std::string output;
    Ui().Messages.clear();
    EXPECT_EQ(MakeLineFile(nullptr, input, p, output), 0);
    Ui().OnProgressPos = nullptr;
    EXPECT_TRUE(Ui().Saw(input + "\n" + FileChangedText() + "\nファイルのオープンに失敗しました"))
        << LastMessage();
    EXPECT_FALSE(fs::exists(output)) << output;
    // Read whole, the same file gives its lines.
    Ui().Messages.clear();
    EXPECT_EQ(MakeLineFile(nullptr, input, p, output), 1) << LastMessage();
    EXPECT_EQ(ReadAll(output).size(), 120u);
}

// A line longer than a reader's limit ends the reading there with a message that names
// the file first, and the reader takes nothing from the file: a processing leaves the
// data and makes no undo level, a file written from it is not put in place. A line at
// the limit is read. The lines of other files (and their previews) are records, so a
// record is their limit; a pair of the multi-string replacement may hold a record's
// length on either side.
TEST_F(UserFileReaders, RefuseALineBeyondTheirLimit) {
    namespace fs = std::filesystem;
    const std::string overRecord = "30000バイトを超えるレコードを含むファイルは処理できません";
    const size_t pairLimit = 2 * MaxRecordBytes + 1;
    const struct {
        const char* reader;
        const char* extension;
        size_t limit;
        std::string message; // after the path and a line break
        bool takesTheLimit;  // a line at the limit is taken whole
        std::function<bool(const std::string& path)> takes;
    } readers[] = {
        {"other-file preview", ".csv", MaxRecordBytes, overRecord, true,
         [](const std::string& path) {
             std::vector<std::vector<std::string>> rows;
             int fields = 0;
             return ReadCsvPreview(nullptr, path, true, 10, MaxRecordBytes, rows, fields) == 1;
         }},
        {"records deleted by another file", ".csv", MaxRecordBytes, overRecord, true,
         [&](const std::string& path) {
             LineDelExtParams p;
             p.Another = path;
             p.NowPos = p.AnotherPos = {1, 0, 0, 0, 0};
             int deleted = 0;
             return Run([&] { return DeleteRecordsByOtherFile(S(), nullptr, p, deleted); });
         }},
        {"records updated from another file", ".csv", MaxRecordBytes, overRecord, true,
         [&](const std::string& path) {
             LineUpdExtParams p;
             p.Another = path;
             p.NowPos = p.AnotherPos = {1, 0, 0, 0, 0};
             p.NewAdd = p.UpdAdd = 1;
             int added = 0, updated = 0;
             return Run([&] { return UpdateRecordsFromOtherFile(S(), nullptr, p, added, updated); });
         }},
        {"fields added from another file", ".csv", MaxRecordBytes, overRecord, true,
         [&](const std::string& path) {
             TailAddParams p;
             p.Another = path;
             p.NowPos = p.AnotherPos = {1, 0, 0, 0, 0};
             p.AddField = {2, 0, 0, 0, 0};
             p.OtherFieldCount = 2;
             p.FirstRecord = 0;
             p.LastRecord = 1;
             p.AddPos = 2;
             return Run([&] { return AddFieldsFromOtherFile(S(), nullptr, p); });
         }},
        {"values replaced from a reference file", ".csv", MaxRecordBytes, overRecord, true,
         [&](const std::string& path) {
             CodeCngParams p;
             p.Another = path;
             p.AnotherFD2 = 2;
             S().FieldMarks.fill(0);
             S().FieldMarks[0] = 1;
             return Run([&] { return ReplaceValuesFromReference(S(), nullptr, p); });
         }},
        {"matching files", ".csv", MaxRecordBytes, overRecord, true,
         [&](const std::string& path) {
             MatchingParams p;
             p.SourcePath = path;
             p.SourceExt = "csv";
             p.SourceFieldCount = 2;
             p.DataPos = p.SourcePos = {1, 0, 0};
             fs::create_directories(UserPath("matched"));
             return WriteMatchingFiles(S(), nullptr, p, UserPath("matched")) == 1;
         }},
        {"records extracted from saved files", ".csv", MaxRecordBytes, overRecord, true,
         [&](const std::string& path) {
             PickRecParams p;
             p.OutputFieldCount = 2;
             p.OutputFlags = {1, 1};
             p.Titles = {"1", "2"};
             p.AddFileName = p.AddMidashi = 0;
             Ui().UnqueuedAnswer = mb::IdNo; // not on with the next file
             const bool ran = RunExtraction(nullptr, p, {{path, "x.csv"}}, UserPath("extracted.csv")) == 1;
             Ui().UnqueuedAnswer.reset();
             return ran;
         }},
        {"files joined side by side, when listed", ".csv", MaxRecordBytes, overRecord, true,
         [&](const std::string& path) {
             JoinFileStats st;
             return ScanFileStatistics(S(), nullptr, path, ',', st) == 1;
         }},
        // A file that has grown a longer line since it was listed.
        {"files joined side by side, at the start", ".csv", MaxRecordBytes, overRecord, false,
         [&](const std::string& path) {
             RecJoinParams p;
             p.NoOverRec = 0;
             return Run([&] { return RunRecordJoin(S(), nullptr, p, {{path, 3, 10, 2}}); });
         }},
        {"replacement pairs", ".cng", pairLimit, "ファイルの読込みに失敗しました", true,
         [](const std::string& path) {
             std::string before, after;
             return ReadPairFile(nullptr, path, before, after) == 1;
         }},
        {"key-total settings", ".kts", MaxRecordBytes, "ファイルの読込みに失敗しました", true,
         [](const std::string& path) {
             KeyTotalSettings s;
             return LoadKeyTotalSettingsFile(nullptr, path, 5, s) >= 0;
         }},
        {"extraction settings", ".prs", MaxRecordBytes, "ファイルの読込みに失敗しました", true,
         [](const std::string& path) {
             PickSettings s;
             return ReadSettingsFile(nullptr, path, s) == 1;
         }},
        {"survey strings", ".txt", MaxRecordBytes, overRecord, true,
         [](const std::string& path) {
             std::vector<std::string> listed;
             bool full = false;
             return LoadSurveyStrings(nullptr, path, listed, full) == 1;
         }},
    };
    for (const auto& r : readers) {
        for (size_t length : {r.limit + 1, r.limit}) {
            SCOPED_TRACE(std::string(r.reader) + ", a line of " + std::to_string(length) + " bytes");
            const std::string path = UserFile(std::string("long") + r.extension,
                                              "k,a\r\nk," + std::string(length - 2, 'x') + "\r\nk,b\r\n");
            fs::remove_all(UserPath("matched"));
            Load({"k,1", "z,2"});
            Ui().Messages.clear();
            const bool taken = r.takes(path);
            const std::string refusal = path + "\n" + r.message;
            if (length > r.limit) {
                EXPECT_FALSE(taken);
                EXPECT_TRUE(Ui().Saw(refusal)) << LastMessage();
                EXPECT_EQ(S().UndoAvailable, 0);
                EXPECT_FALSE(fs::exists(UserPath("matched/(新規)long.csv")));
            } else {
                EXPECT_FALSE(Ui().Saw(refusal));
                if (r.takesTheLimit) {
                    EXPECT_TRUE(taken) << LastMessage();
                }
            }
            EXPECT_EQ(Ui().PendingAnswers(), 0u);
        }
    }
}

// An other file far larger than its lines (two short lines, then a hole of a terabyte)
// is read as any other: its size makes no room in advance that cannot be had, and the
// reading ends at the first line over the cap with the reader's message.
TEST_F(UserFileReaders, ALargeSparseOtherFileEndsAtTheLineCap) {
    const std::string path = UserFile("sparse.csv", "k,a\r\nk,b\r\n");
    std::filesystem::resize_file(path, std::uintmax_t(1) << 40);
    const struct {
        const char* reader;
        std::function<int()> run;
    } readers[] = {
        {"records updated from another file",
         [&] {
             LineUpdExtParams p;
             p.Another = path;
             p.NowPos = p.AnotherPos = {1, 0, 0, 0, 0};
             p.NewAdd = p.UpdAdd = 1;
             int added = 0, updated = 0;
             return UpdateRecordsFromOtherFile(S(), nullptr, p, added, updated);
         }},
        {"records deleted by another file",
         [&] {
             LineDelExtParams p;
             p.Another = path;
             p.NowPos = p.AnotherPos = {1, 0, 0, 0, 0};
             int deleted = 0;
             return DeleteRecordsByOtherFile(S(), nullptr, p, deleted);
         }},
    };
    for (const auto& r : readers) {
        SCOPED_TRACE(r.reader);
        Load({"k,1", "z,2"});
        Ui().Messages.clear();
        EXPECT_FALSE(Run(r.run));
        EXPECT_TRUE(Ui().Saw(path + "\n30000バイトを超えるレコードを含むファイルは処理できません"))
            << LastMessage();
        EXPECT_EQ(S().UndoAvailable, 0);
    }
}

// A write that fails part-way (a full disk) leaves the user's old file as it was and
// nothing beside it, and is reported as failed; without the fault the new file is whole.
TEST_F(UserFileReaders, WritersReplaceAFileOnlyWithAWholeNewOne) {
    namespace fs = std::filesystem;
    ASSERT_EQ(Open("data.csv", std::string(200, 'd') + "," + std::string(200, 'e') + "\r\n"), 1);
    const struct {
        const char* writer;
        std::function<bool(const std::string& path)> write; // true when it succeeded
    } writers[] = {
        {"list saved as CSV",
         [](const std::string& path) {
             return SaveRowsToCsv(nullptr, path, {{std::string(300, 'x'), "y"}}, 2, {"a", "b"}) == 1;
         }},
        {"sort keys",
         [](const std::string& path) {
             SortKeySet keys;
             keys.Slots[0].Field = 1234567;
             return keys.WriteFile(path);
         }},
        {"transposed data",
         [this](const std::string& path) { return WriteTransposedFile(S(), nullptr, path) == 1; }},
        {"replacement pairs",
         [](const std::string& path) {
             ReplacementPairs pairs;
             pairs.BeforeStrings = {std::string(300, 'b')};
             pairs.AfterStrings = {"a"};
             return WritePairFile(nullptr, path, pairs) == 1;
         }},
        {"whole text (pasted text, survey lists)",
         [](const std::string& path) { return WriteWholeFile(path, std::string(300, 't')); }},
    };
    const std::string folder = UserPath("out");
    for (const auto& w : writers) {
        SCOPED_TRACE(w.writer);
        fs::remove_all(folder);
        fs::create_directories(folder);
        const std::string path = folder + "/target";
        std::ofstream(path, std::ios::binary) << "old";
        bool written = true;
        {
            FileSizeLimit limit(32);
            written = w.write(path);
        }
        EXPECT_FALSE(written);
        EXPECT_EQ(ReadAll(path), "old");
        EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);
        Ui().Messages.clear();
        EXPECT_TRUE(w.write(path));
        EXPECT_GT(ReadAll(path).size(), 32u);
    }
}

// A writer of one file that fails on a full disk names the system's reason on a line of
// its own after the path, in front of "ファイルの作成に失敗…", instead of leaving the
// user to guess at a folder they may not write.
TEST_F(UserFileReaders, WritersOnAFullDiskNameTheReason) {
    namespace fs = std::filesystem;
    ASSERT_EQ(Open("data.csv", "(" + std::string(200, 'd') + ")," + std::string(200, 'e') + "\r\n"), 1);
    const std::string folder = UserPath("full");
    const std::string target = folder + "/target";
    std::string lineFile; // the path MakeLineFile writes
    const struct {
        const char* writer;
        std::function<bool()> write; // true when it succeeded
        std::function<std::string()> named;
    } writers[] = {
        {"key totals",
         [&] {
             KeyTotalParams p;
             p.CntField = 2;
             p.Titles = {"K1", "K2", "S", "R", "T", "A"};
             return RunKeyTotals(S(), nullptr, AllRecordsRange(), p, target) == 1;
         },
         [&] { return target; }},
        {"key-total settings",
         [&] {
             KeyTotalSettings s;
             s.Params.Titles = {std::string(40, 't'), "", "", "", "", ""};
             return SaveKeyTotalSettingsFile(nullptr, target, s) == 1;
         },
         [&] { return target; }},
        {"list saved as CSV",
         [&] {
             return SaveRowsToCsv(nullptr, target, {{std::string(300, 'x'), "y"}}, 2, {"a", "b"}) == 1;
         },
         [&] { return target; }},
        {"transposed data", [&] { return WriteTransposedFile(S(), nullptr, target) == 1; },
         [&] { return target; }},
        {"replacement pairs",
         [&] {
             ReplacementPairs pairs;
             pairs.BeforeStrings = {std::string(300, 'b')};
             pairs.AfterStrings = {"a"};
             return WritePairFile(nullptr, target, pairs) == 1;
         },
         [&] { return target; }},
        {"records of a fixed length",
         [&] {
             MakeLineParams p;
             p.RecordL = 10;
             return MakeLineFile(nullptr, S().WorkingPath, p, lineFile) == 1;
         },
         [&] { return lineFile; }},
        {"line breaks removed", [&] { return RemoveLineBreaksToFile(nullptr, S().WorkingPath, target); },
         [&] { return target; }},
        {"enclosed strings",
         [&] {
             BoxDelOptions o;
             o.BoxMojiL = "(";
             o.BoxMojiR = ")";
             o.Shori = 2;
             S().FieldMarks.fill(0);
             S().FieldMarks[0] = 1;
             return ExtractEnclosedStrings(S(), nullptr, AllRecordsRange(), o, target) == 1;
         },
         [&] { return target; }},
    };
    const std::string reason = std::generic_category().message(EFBIG);
    for (const auto& w : writers) {
        SCOPED_TRACE(w.writer);
        fs::remove_all(folder);
        fs::create_directories(folder);
        Ui().Messages.clear();
        bool written = true;
        {
            FileSizeLimit limit(32);
            written = w.write();
        }
        EXPECT_FALSE(written);
        EXPECT_TRUE(Ui().Saw(w.named() + "\n" + reason + "\nファイルの作成に失敗")) << LastMessage();
    }
}

} // namespace
} // namespace dv::test
