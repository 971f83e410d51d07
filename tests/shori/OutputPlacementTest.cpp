// Outputs over names their user may not replace: a file the user may not write (its
// owner took away the write permission, or it is another user's), and a symbolic link
// that names nothing. Every command that writes files treats such a name as one it
// cannot create: it asks whether to go on without it, or refuses with the reason, and
// leaves the name as it was.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <system_error>
#include <vector>

#include "common/Paths.h"
#include "document/StoreFixture.h"
#include "shori/otherfile/PickRec.h"
#include "shori/record/FileSepaTate.h"
#include "shori/record/Furiwake.h"
#include "shori/record/RecToFile.h"
#include "support/FileFaults.h"
#include "support/SyncWatch.h"
#include "tools/ColumnReorder.h"
#include "tools/FileSplit.h"

namespace dv::test {
namespace {

namespace fs = std::filesystem;
using Files = std::map<std::string, std::string>;

// The store's folders go under /tmp, which every user may pass, so that another user
// can read the data and write the outputs.
struct OpenTemporaryFolder {
    OpenTemporaryFolder() { ::setenv("TMPDIR", "/tmp", 1); }
};

// Runs `check` in a child process as the user nobody, whom the modes of root's files
// stop; its text (empty: all well) comes back.
std::string AsAnotherUser(const std::function<std::string()>& check) {
    int pipeFds[2];
    if (::pipe(pipeFds) != 0) return "no pipe";
    const pid_t child = ::fork();
    if (child < 0) return "no fork";
    if (child == 0) {
        ::close(pipeFds[0]);
        ::alarm(60);
        const std::string text =
            ::setgid(65534) == 0 && ::setuid(65534) == 0 ? check() : std::string("setuid failed");
        (void)!::write(pipeFds[1], text.data(), text.size());
        ::_exit(0);
    }
    ::close(pipeFds[1]);
    std::string text;
    char buf[4096];
    for (ssize_t got; (got = ::read(pipeFds[0], buf, sizeof buf)) > 0;)
        text.append(buf, static_cast<size_t>(got));
    ::close(pipeFds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (!WIFEXITED(status)) text += " (the child ended by signal " + std::to_string(WTERMSIG(status)) + ")";
    return text;
}

enum class Obstacle {
    ReadOnly,     // a file of the user's own whose write permission is off
    AnothersFile, // a file of root's that others may only read, the command run as nobody
    DanglingLink, // a symbolic link to a name that does not exist
};

struct Command;

class OutputPlacement : OpenTemporaryFolder, public StoreTest {
protected:
    OutputPlacement() {
        out_ = (root_ / "out").string();
        fs::create_directories(out_);
        for (const fs::path& p : {root_, root_ / "user", root_ / "run"}) ::chmod(p.c_str(), 0755);
        ::chmod(out_.c_str(), 0777);
    }
    // Every entry of the output folder but `except`, with its bytes.
    Files Outputs(const std::string& except) {
        Files files;
        for (const auto& e : fs::directory_iterator(out_))
            if (e.path().filename() != except)
                files[e.path().filename().string()] = ReadAll(e.path().string());
        return files;
    }
    // Puts the obstacle under `name` in the emptied output folder.
    void Obstruct(Obstacle o, const std::string& name) {
        for (const auto& e : fs::directory_iterator(out_)) fs::remove_all(e.path());
        const std::string path = out_ + "/" + name;
        if (o == Obstacle::DanglingLink) {
            fs::create_symlink(out_ + "/nowhere/none.csv", path);
            return;
        }
        std::ofstream(path, std::ios::binary) << "old\r\n";
        ::chmod(path.c_str(), o == Obstacle::ReadOnly ? 0444 : 0644);
    }
    // What is wrong with the obstacle after the run; empty when it is as it was.
    std::string Unchanged(Obstacle o, const std::string& name) {
        const std::string path = out_ + "/" + name;
        struct stat st {};
        if (o == Obstacle::DanglingLink) {
            std::error_code ec;
            if (!fs::is_symlink(path, ec) || fs::read_symlink(path, ec) != out_ + "/nowhere/none.csv")
                return "the link was replaced";
            return fs::exists(out_ + "/nowhere") ? "its target was made" : "";
        }
        if (::stat(path.c_str(), &st) != 0 ||
            (st.st_mode & 0777) != (o == Obstacle::ReadOnly ? 0444u : 0644u))
            return "the file's mode changed";
        return ReadAll(path) == "old\r\n" ? "" : "the file was replaced";
    }
    // The work folder open to the other user, who reads the working copy and its index.
    void OpenWorkFolder() {
        ::chmod(WorkFolder().c_str(), 0755);
        for (const auto& e : fs::directory_iterator(WorkFolder())) ::chmod(e.path().c_str(), 0644);
    }
    // The commands, with the data they read loaded.
    std::vector<Command> Commands();
    std::string out_, list_;
};

// One command writing files into the output folder.
struct Command {
    const char* Name;
    int Asks;                 // questions before it writes (Yes to each)
    bool AsksGoOn;            // an output it cannot make is asked about (else refused)
    const char* Obstructed;   // the name of one of its outputs
    std::function<int()> Run; // its result
    const char* After;        // what its message about that output says after the reason
    Files Written;            // its outputs without the obstructed one
    Files All;                // its outputs when nothing is in the way
};

std::vector<Command> OutputPlacement::Commands() {
    // Data of three records for the commands on the store, six lines for those on a file.
    EXPECT_EQ(Open("d.csv", "a,1\r\nb,2\r\nc,3\r\n"), 1);
    S().SelFirstRecord = 0;
    S().SelLastRecord = S().RecordCount - 1;
    OpenWorkFolder();
    list_ = UserFile("list.csv", "1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n");
    ::chmod(list_.c_str(), 0644);
    const std::string out = out_, list = list_;
    const char* goOn = "\nファイルのオープンに失敗しました\n処理を継続しますか";
    const char* refused = "\nファイルの作成に失敗";
    return {
        {"split into parts", 0, true, "list(0002).csv",
         [=] {
             return SplitIntoParts(nullptr, SepaMltJob{list, out, PlanSepaMlt(true, 3, 6, false)}) ? 1 : 0;
         },
         goOn, Files{{"list(0001).csv", "1\r\n2\r\n"}, {"list(0003).csv", "3\r\n4\r\n5\r\n6\r\n"}},
         Files{{"list(0001).csv", "1\r\n2\r\n"},
               {"list(0002).csv", "3\r\n4\r\n"},
               {"list(0003).csv", "5\r\n6\r\n"}}},
        {"split in two", 0, false, "list_2.csv",
         [=] {
             NativeFile f;
             if (!f.Open(list, NativeFile::Mode::Read)) return -1;
             return WriteSplitFiles(nullptr, f, list, 18, 6, out + "/list_1.csv", true, out + "/list_2.csv",
                                    true)
                        ? 1
                        : 0;
         },
         refused, Files{}, Files{{"list_1.csv", "1\r\n2\r\n"}, {"list_2.csv", "3\r\n4\r\n5\r\n6\r\n"}}},
        {"distribution", 1, true, "b.csv",
         [this, out] {
             FuriwakeParams p;
             p.Folder = 2;
             std::string folder = out;
             return RunDistribution(S(), nullptr, AppObj(), p, {0, 2}, folder);
         },
         goOn, Files{{"a.csv", "a,1\r\n"}, {"c.csv", "c,3\r\n"}},
         Files{{"a.csv", "a,1\r\n"}, {"b.csv", "b,2\r\n"}, {"c.csv", "c,3\r\n"}}},
        {"records to files, overwriting", 1, true, "2.csv",
         [this, out] {
             RecToFileParams p;
             p.Folder = 2;
             p.FirstRec = 1;
             p.RecCnt = 1;
             p.NameMae = 1;
             p.MojiMae.clear();
             p.NameAto = 2;
             p.Ext = 2;
             p.SameName = 2;
             std::string folder = out;
             return CRecToFileRun(S(), nullptr, AppObj(), p, {}).RunRecordsToFiles(folder);
         },
         "\nファイルオブジェクトの作成に失敗しました\n処理を継続しますか",
         Files{{"1.csv", "a,1\r\n"}, {"3.csv", "c,3\r\n"}},
         Files{{"1.csv", "a,1\r\n"}, {"2.csv", "b,2\r\n"}, {"3.csv", "c,3\r\n"}}},
        {"extraction", 0, false, "res.csv",
         [=] {
             PickRecParams p;
             p.OutputFieldCount = 1;
             p.OutputFlags = {1};
             p.Titles = {"1"};
             p.AddFileName = 0;
             p.AddMidashi = 0;
             p.Cond[0].Field = 1;
             p.Cond[0].CharRange1 = "1";
             p.Cond[0].CharRange2 = "9";
             return RunExtraction(nullptr, p, {{list, "list.csv"}}, PickResultPath(out, "res"));
         },
         refused, Files{}, Files{{"res.csv", "1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n"}}},
    };
}

TEST_F(OutputPlacement, ANameItsUserMayNotReplaceIsAskedAboutOrRefusedAndLeftAsItWas) {
    const std::vector<Command> commands = Commands();
    const struct {
        const char* Name;
        Obstacle What;
        int Error;
    } obstacles[] = {
        {"read-only", Obstacle::ReadOnly, EACCES},
        {"another's file", Obstacle::AnothersFile, EACCES},
        {"dangling link", Obstacle::DanglingLink, EEXIST},
    };
    for (const auto& o : obstacles) {
        if (o.What == Obstacle::AnothersFile && ::geteuid() != 0) continue; // no other user's file to make
        for (const Command& c : commands) {
            SCOPED_TRACE(std::string(o.Name) + ", " + c.Name);
            Obstruct(o.What, c.Obstructed);
            Ui().Messages.clear();
            auto check = [&]() -> std::string {
                for (int i = 0; i < c.Asks + (c.AsksGoOn ? 1 : 0); ++i) Ui().QueueAnswer(mb::IdYes);
                std::string wrong;
                // Yes goes on without the output; a refusal ends the run.
                const int result = c.Run();
                if (result != (c.AsksGoOn ? 1 : 0)) wrong += "result " + std::to_string(result) + "; ";
                const std::string said =
                    out_ + "/" + c.Obstructed + "\n" + std::generic_category().message(o.Error) + c.After;
                if (!Ui().Saw(said))
                    wrong += "not said: " + said +
                             " (last: " + (Ui().Messages.empty() ? "" : Ui().Messages.back().Text) + "); ";
                if (Ui().PendingAnswers() != 0) wrong += "answers left; ";
                wrong += Unchanged(o.What, c.Obstructed);
                if (Outputs(c.Obstructed) != c.Written) wrong += "; the other outputs differ";
                return wrong;
            };
            EXPECT_EQ(o.What == Obstacle::AnothersFile ? AsAnotherUser(check) : check(), "");
        }
    }
}

// Every command that writes several outputs, run with each output failing alone: a full
// disk that only that output outgrows, and a read-only file under its name. The failure
// is told naming that output with the system's reason, never another output, the run ends
// as failed when asked to stop (No), and that output's name keeps what it held.
TEST_F(OutputPlacement, EachOfSeveralOutputsFailingAloneIsToldByItsOwnName) {
    constexpr rlim_t kLimit = 24;                      // every short output fits
    const std::string longText = std::string(40, 'x'); // one output outgrows kLimit
    const auto pad = [&](bool big, const std::string& text) { return big ? text + longText : text; };
    struct Several {
        const char* Name;
        std::vector<std::string> Outputs;        // in the output folder, in the order written
        int Asks;                                // questions before it writes (Yes to each)
        bool AsksGoOn;                           // an output it cannot make is asked about (No), else refused
        std::function<void(size_t big)> Prepare; // output `big` the one that outgrows the limit
        std::function<int(FilesWritten*)> Run;   // 1: some output written
    };
    const std::string out = out_;
    std::string list;
    const auto listFile = [&](const std::string& text) {
        list = UserFile("list.csv", text);
        ::chmod(list.c_str(), 0644);
    };
    const auto openData = [this](const std::string& text) {
        EXPECT_EQ(Open("d.csv", text), 1);
        S().SelFirstRecord = 0;
        S().SelLastRecord = S().RecordCount - 1;
    };
    int64_t firstPart = 0;
    const std::vector<Several> commands = {
        {"vertical split (70)",
         {"A.csv", "B.csv"},
         0,
         false,
         [&](size_t big) {
             std::string data;
             for (int r = 0; r < 3; ++r) data += pad(big == 0, "a") + "," + pad(big == 1, "1") + "\r\n";
             openData(data);
         },
         [&](FilesWritten*) { return SplitVertically(S(), nullptr, AppObj(), 1, out); }},
        {"split in two (33)",
         {"list_1.csv", "list_2.csv"},
         0,
         false,
         [&](size_t big) {
             const std::string first = pad(big == 0, "1") + "\r\n", second = pad(big == 1, "2") + "\r\n";
             listFile(first + second);
             firstPart = static_cast<int64_t>(first.size());
         },
         [&](FilesWritten*) {
             NativeFile f;
             if (!f.Open(list, NativeFile::Mode::Read)) return -1;
             return WriteSplitFiles(nullptr, f, list, f.Size(), firstPart, out + "/list_1.csv", true,
                                    out + "/list_2.csv", true)
                        ? 1
                        : 0;
         }},
        {"split into parts (69)",
         {"list(0001).csv", "list(0002).csv", "list(0003).csv"},
         0,
         true,
         [&](size_t big) {
             std::string text;
             for (size_t line = 0; line < 6; ++line)
                 text += pad(line == big * 2, std::to_string(line + 1)) + "\r\n";
             listFile(text);
         },
         [&](FilesWritten* written) {
             return SplitIntoParts(nullptr, SepaMltJob{list, out, PlanSepaMlt(true, 3, 6, false)}, written)
                        ? 1
                        : 0;
         }},
        {"distribution (37)",
         {"a.csv", "b.csv", "c.csv"},
         1,
         true,
         [&](size_t big) {
             std::string data;
             for (size_t r = 0; r < 3; ++r)
                 data += std::string(1, static_cast<char>('a' + r)) + "," + pad(r == big, "1") + "\r\n";
             openData(data);
         },
         [&](FilesWritten* written) {
             FuriwakeParams p;
             p.Folder = 2;
             std::string folder = out;
             return RunDistribution(S(), nullptr, AppObj(), p, {0, 2}, folder, written);
         }},
        {"records to files (28)",
         {"1.csv", "2.csv", "3.csv"},
         1,
         true,
         [&](size_t big) {
             std::string data;
             for (size_t r = 0; r < 3; ++r)
                 data += pad(r == big, std::string(1, static_cast<char>('a' + r)) + ",1") + "\r\n";
             openData(data);
         },
         [&](FilesWritten* written) {
             RecToFileParams p;
             p.Folder = 2;
             p.FirstRec = 1;
             p.RecCnt = 1;
             p.NameMae = 1;
             p.MojiMae.clear();
             p.NameAto = 2;
             p.Ext = 2;
             p.SameName = 2;
             std::string folder = out;
             return CRecToFileRun(S(), nullptr, AppObj(), p, {}).RunRecordsToFiles(folder, written);
         }},
    };
    const std::string tooLarge = std::generic_category().message(EFBIG);
    const std::string readOnly = std::generic_category().message(EACCES);
    for (const Several& c : commands) {
        for (size_t failing = 0; failing < c.Outputs.size(); ++failing) {
            const std::string& name = c.Outputs[failing];
            for (const bool fullDisk : {true, false}) {
                SCOPED_TRACE(std::string(c.Name) + ", " + name +
                             (fullDisk ? ", a full disk" : ", read-only"));
                if (fullDisk) {
                    for (const auto& e : fs::directory_iterator(out_)) fs::remove_all(e.path());
                    c.Prepare(failing);
                } else {
                    Obstruct(Obstacle::ReadOnly, name);
                    c.Prepare(c.Outputs.size()); // no output outgrows the limit
                }
                Ui().Messages.clear();
                for (int i = 0; i < c.Asks; ++i) Ui().QueueAnswer(mb::IdYes);
                if (c.AsksGoOn) Ui().QueueAnswer(mb::IdNo);
                int result;
                FilesWritten written;
                {
                    const FileSizeLimit full(fullDisk ? kLimit : RLIM_INFINITY);
                    result = c.Run(&written);
                }
                const std::string said = out_ + "/" + name + "\n" + (fullDisk ? tooLarge : readOnly);
                std::string told;
                for (const auto& m : Ui().Messages) told += "\n[" + m.Text + "]";
                EXPECT_TRUE(Ui().Saw(said))
                    << c.Name << ": its output " << name
                    << " failed alone, and no message names it with the reason:" << told;
                for (const std::string& other : c.Outputs) {
                    if (other == name) continue;
                    EXPECT_FALSE(Ui().Saw(out_ + "/" + other + "\n"))
                        << c.Name << ": its output " << name << " failed alone, and a message names " << other
                        << ":" << told;
                }
                // A run of one set of outputs fails whole; a run of outputs one by one,
                // ended at the failed one (No), fails, or tells that it wrote those before
                // it and counts that one as not written.
                if (!c.AsksGoOn || failing == 0 || result == 0) {
                    EXPECT_EQ(result, 0) << c.Name << ": its output " << name
                                         << " failed alone, and the run was told as done:" << told;
                } else {
                    EXPECT_EQ(written.Written, static_cast<int>(failing))
                        << c.Name << ": its output " << name << " failed alone:" << told;
                    EXPECT_GE(written.NotWritten, 1)
                        << c.Name << ": its output " << name
                        << " failed alone, and the run counts it as written:" << told;
                }
                EXPECT_EQ(Ui().PendingAnswers(), 0u) << c.Name;
                if (fullDisk)
                    EXPECT_FALSE(fs::exists(out_ + "/" + name))
                        << c.Name << ": " << name << " was placed, cut short";
                else
                    EXPECT_EQ(Unchanged(Obstacle::ReadOnly, name), "") << c.Name;
            }
        }
    }
}

// A run makes its names last: its folder is synced once when they are placed, however
// many outputs it made; new outputs themselves are not synced (no old data are at stake).
TEST_F(OutputPlacement, ARunSyncsItsFolderOnceItsNamesArePlaced) {
    for (const Command& c : Commands()) {
        SCOPED_TRACE(c.Name);
        for (const auto& e : fs::directory_iterator(out_)) fs::remove_all(e.path());
        for (int i = 0; i < c.Asks; ++i) Ui().QueueAnswer(mb::IdYes);
        const size_t folderSyncs = SyncsOf(out_), fileSyncs = SyncsUnder(out_);
        EXPECT_EQ(c.Run(), 1);
        EXPECT_EQ(Outputs(""), c.All);
        EXPECT_EQ(SyncsOf(out_), folderSyncs + 1);
        EXPECT_EQ(SyncsUnder(out_), fileSyncs);
    }
}

// A disk that runs full while an output is written: the output was made, so the message
// names it with the reason and says that it could not be written, not that it could not
// be opened; on No the run ends there.
TEST_F(OutputPlacement, AFullDiskMidWriteIsToldAsAFailedWrite) {
    const std::vector<Command> commands = Commands();
    const std::string tooLarge = std::generic_category().message(EFBIG);
    for (const Command& c : commands) {
        if (!c.AsksGoOn) continue; // the runs of one output say it already (ShowWriteFailure)
        SCOPED_TRACE(c.Name);
        for (const auto& e : fs::directory_iterator(out_)) fs::remove_all(e.path());
        Ui().Messages.clear();
        for (int i = 0; i < c.Asks; ++i) Ui().QueueAnswer(mb::IdYes);
        Ui().QueueAnswer(mb::IdNo);
        int result;
        {
            const FileSizeLimit full(3); // every output is longer
            result = c.Run();
        }
        EXPECT_EQ(result, 0);
        const std::string first = c.All.begin()->first;
        const std::string said =
            out_ + "/" + first + "\n" + tooLarge + "\nファイルの作成に失敗\n処理を継続しますか";
        EXPECT_TRUE(Ui().Saw(said)) << (Ui().Messages.empty() ? "" : Ui().Messages.back().Text);
        EXPECT_FALSE(Ui().Saw("ファイルのオープンに失敗しました"));
        EXPECT_FALSE(Ui().Saw("ファイルオブジェクトの作成に失敗しました"));
        EXPECT_EQ(Outputs(""), Files{});
    }
}

// A folder whose names cannot be made to last (its sync fails) fails the run, named with
// the system's reason, though its files are in place.
TEST_F(OutputPlacement, AFolderThatCannotBeSyncedFailsTheRunWithTheReason) {
    const std::string ioError = std::generic_category().message(EIO);
    for (const Command& c : Commands()) {
        SCOPED_TRACE(c.Name);
        for (const auto& e : fs::directory_iterator(out_)) fs::remove_all(e.path());
        Ui().Messages.clear();
        for (int i = 0; i < c.Asks; ++i) Ui().QueueAnswer(mb::IdYes);
        int result;
        {
            const FailedSyncs failing(out_, EIO);
            result = c.Run();
        }
        EXPECT_EQ(result, 0);
        ASSERT_FALSE(Ui().Messages.empty());
        const std::string& said = Ui().Messages.back().Text;
        EXPECT_NE(said.find(out_), std::string::npos) << said;
        EXPECT_NE(said.find(ioError + "\nファイルの作成に失敗"), std::string::npos) << said;
        EXPECT_EQ(Ui().PendingAnswers(), 0u);
    }
}

// Messages of outputs that could not be made name the output the user asked for, with
// the system's reason: the vertical split's files in a folder that is not there, the
// copy of a column reorder that keeps its original ("r.csv_", not the original).
TEST_F(OutputPlacement, AFailedOutputIsNamedWithTheReason) {
    EXPECT_EQ(Open("d.csv", "a,1\r\nb,2\r\n"), 1);
    const std::string missing = out_ + "/missing";
    const std::string reorderInput = UserFile("r.csv", "a,b\r\n1,2\r\n");
    fs::create_directory(reorderInput + "_"); // a folder holds the copy's name
    const struct {
        const char* Name;
        std::function<int()> Run;
        std::string Said;
    } cases[] = {
        {"vertical split", [&] { return SplitVertically(S(), nullptr, AppObj(), 1, missing); },
         missing + "/A.csv\n" + std::generic_category().message(ENOENT) +
             "\nファイルのオープンに失敗しました"},
        {"column reorder keeping the original",
         [&] {
             return RewriteFile(nullptr, reorderInput, {2, 1}, true);
         },
         reorderInput + "_\n" + std::generic_category().message(EISDIR) + "\nファイルの作成に失敗"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        Ui().Messages.clear();
        EXPECT_EQ(c.Run(), 0);
        EXPECT_TRUE(Ui().Saw(c.Said)) << (Ui().Messages.empty() ? "" : Ui().Messages.back().Text);
    }
    EXPECT_EQ(ReadAll(reorderInput), "a,b\r\n1,2\r\n");
}

} // namespace
} // namespace dv::test
