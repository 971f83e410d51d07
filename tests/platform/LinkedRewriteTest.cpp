// Rewrites of a file with several names (hard links): every name shows the new text, a
// kill at any moment leaves the whole old or new text under a name the user sees, and
// a name is split from the others only with the user's leave or with word of it.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <vector>

#include "platform/AtomicOutputFile.h"
#include "support/FileFaults.h"

namespace dv {
namespace {

namespace fs = std::filesystem;

std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Lines of one letter, about `bytes` long: several blocks of the write-back.
std::string Text(char letter, size_t bytes) {
    const std::string line = std::string(62, letter) + "\r\n";
    std::string s;
    while (s.size() < bytes) s += line;
    return s;
}

// Both kinds of temporary (without a name where the file system makes them, and
// named), over "u.csv" with a second name "link.csv".
class LinkedRewrite : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        AtomicOutputFile::AllowUnnamedTemporaries(GetParam());
        dir_ = fs::temp_directory_path() / ("linked-" + std::to_string(::getpid()));
        Prepare();
    }
    // The folder with the two names of the old text only.
    void Prepare() {
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        target_ = (dir_ / "u.csv").string();
        std::ofstream(target_, std::ios::binary) << oldText_;
        fs::create_hard_link(target_, dir_ / "link.csv");
    }
    void TearDown() override {
        AtomicOutputFile::SetWriteBackHook({});
        AtomicOutputFile::AllowUnnamedTemporaries(true);
        fs::remove_all(dir_);
    }
    // Every name of the folder with its text; hidden names (".…") only when asked.
    std::map<std::string, std::string> Names(bool hidden = false) const {
        std::map<std::string, std::string> names;
        for (const auto& e : fs::directory_iterator(dir_)) {
            const std::string name = e.path().filename().string();
            if (hidden || name[0] != '.') names[name] = ReadAll(e.path());
        }
        return names;
    }
    fs::path dir_;
    std::string target_;
    const std::string oldText_ = Text('o', 1500000);
    const std::string newText_ = Text('n', 2600000);
};

INSTANTIATE_TEST_SUITE_P(Temporaries, LinkedRewrite, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "Unnamed" : "Named"; });

// The process is killed at each step of the rewrite: what stays is read as a user would
// find it, by the names the folder shows.
TEST_P(LinkedRewrite, AKillAtAnyStepLeavesAWholeTextUnderAVisibleName) {
    const std::string o = oldText_, n = newText_, half = "half";
    struct Case {
        const char* name;
        WriteBackStep step;
        int occurrence;                           // the how-many-th time the step is reached
        bool firstCopyTaken;                      // a file of the user's has the first copy name
        std::map<std::string, std::string> names; // "half": some text of neither kind
    } cases[] = {
        {"copy named",
         WriteBackStep::CopyNamed,
         1,
         false,
         {{"u.csv", o}, {"link.csv", o}, {"u(new).csv", n}}},
        {"first block written",
         WriteBackStep::BlockWritten,
         1,
         false,
         {{"u.csv", half}, {"link.csv", half}, {"u(new).csv", n}}},
        {"second block written",
         WriteBackStep::BlockWritten,
         2,
         false,
         {{"u.csv", half}, {"link.csv", half}, {"u(new).csv", n}}},
        {"all written", WriteBackStep::Written, 1, false, {{"u.csv", n}, {"link.csv", n}, {"u(new).csv", n}}},
        {"copy removed", WriteBackStep::CopyRemoved, 1, false, {{"u.csv", n}, {"link.csv", n}}},
        {"first copy name taken",
         WriteBackStep::BlockWritten,
         1,
         true,
         {{"u.csv", half}, {"link.csv", half}, {"u(new).csv", "mine"}, {"u(new2).csv", n}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Prepare();
        if (c.firstCopyTaken) std::ofstream(dir_ / "u(new).csv", std::ios::binary) << "mine";
        EXPECT_TRUE(test::KillWhileWriting([&](const std::function<void()>& killHere) {
            int reached = 0;
            AtomicOutputFile::SetWriteBackHook([&](WriteBackStep s) {
                if (s == c.step && ++reached == c.occurrence) killHere();
                return true;
            });
            AtomicOutputFile f;
            f.SetKeepIdentity(true, [](LinkEvent, const LinkNames&) { return false; });
            if (f.Create(target_) && f.Write(n)) f.Commit(true);
        }));
        const auto names = Names();
        EXPECT_EQ(names.size(), c.names.size());
        for (const auto& [name, text] : c.names) {
            SCOPED_TRACE(name);
            if (!names.count(name)) {
                ADD_FAILURE() << "missing";
                continue;
            }
            if (text == half) {
                EXPECT_NE(names.at(name), o);
                EXPECT_NE(names.at(name), n);
            } else {
                EXPECT_TRUE(names.at(name) == text);
            }
        }
    }
}

// The disk has no room for the new text in the file (here: a file-size limit below its
// length), or the write into it fails part-way. A file that may not be written is
// refused, no name of it split off.
TEST_P(LinkedRewrite, ANameIsSplitFromTheOthersOnlyWithLeaveOrWithWordOfIt) {
    const std::string o = oldText_, n = newText_;
    struct Case {
        const char* name;
        bool noRoom, readOnly, failingWrite;
        std::optional<bool> answer; // none: no question can be asked
        bool committed, declined;
        std::string target, link; // "half": neither text
        std::vector<LinkEvent> events;
    } cases[] = {
        {"no room, nobody to ask", true, false, false, std::nullopt, false, false, o, o, {}},
        {"no room, no", true, false, false, false, false, true, o, o, {LinkEvent::CannotWriteIntoTheFile}},
        {"no room, yes", true, false, false, true, true, false, n, o, {LinkEvent::CannotWriteIntoTheFile}},
        // A file its user may not write is no name to split off: refused unasked.
        {"read-only", false, true, false, true, false, false, o, o, {}},
        {"write fails part-way",
         false,
         false,
         true,
         false,
         true,
         false,
         n,
         "half",
         {LinkEvent::OtherNamesHalfWritten}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Prepare();
        if (c.readOnly) ::chmod(target_.c_str(), 0444);
        std::vector<LinkEvent> events;
        AtomicOutputFile f;
        if (c.answer)
            f.SetKeepIdentity(true, [&](LinkEvent e, const LinkNames&) {
                events.push_back(e);
                return *c.answer;
            });
        else
            f.SetKeepIdentity(true);
        ASSERT_TRUE(f.Create(target_));
        ASSERT_TRUE(f.Write(n));
        AtomicOutputFile::SetWriteBackHook(
            [&](WriteBackStep s) { return !(c.failingWrite && s == WriteBackStep::BlockWritten); });
        {
            std::optional<test::FileSizeLimit> limit;
            if (c.noRoom) limit.emplace(2000000);
            EXPECT_EQ(f.Commit(true), c.committed);
        }
        AtomicOutputFile::SetWriteBackHook({});
        EXPECT_EQ(f.Declined(), c.declined);
        EXPECT_EQ(events, c.events);
        const auto names = Names(true);
        ASSERT_EQ(names.size(), 2u);
        EXPECT_TRUE(names.at("u.csv") == c.target);
        if (c.link == "half") {
            EXPECT_NE(names.at("link.csv"), o);
            EXPECT_NE(names.at("link.csv"), n);
        } else {
            EXPECT_TRUE(names.at("link.csv") == c.link);
        }
    }
}

// Makes the folder keep every name it holds (append-only: names are made, never removed
// or renamed), or lets it go again; false where the system does not let this process.
bool KeepNames(const fs::path& folder, bool on) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd < 0) return false;
    int flags = 0;
    bool ok = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    flags = on ? flags | FS_APPEND_FL : flags & ~FS_APPEND_FL;
    ok = ok && ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    ::close(fd);
    return ok;
}

// In a folder that keeps its names, the copy beside the target cannot go and a failed
// write cannot give the target's name the whole text: the save says which names are cut
// and where the whole text is, or which copy it left.
TEST_P(LinkedRewrite, AFolderThatKeepsItsNamesIsToldByTheNamesCutAndTheCopyLeft) {
    const std::string o = oldText_, n = newText_;
    struct Case {
        const char* name;
        bool failingWrite;
        bool committed;
        LinkEvent event;
        std::vector<std::string> cut;
    } cases[] = {
        {"written, the copy stays", false, true, LinkEvent::CopyLeft, {}},
        {"write fails, no name takes the text", true, false, LinkEvent::NamesCut, {"u.csv", "link.csv"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Prepare();
        std::vector<std::pair<LinkEvent, LinkNames>> events;
        AtomicOutputFile f;
        f.SetKeepIdentity(true, [&](LinkEvent e, const LinkNames& names) {
            events.emplace_back(e, names);
            return false;
        });
        ASSERT_TRUE(f.Create(target_));
        ASSERT_TRUE(f.Write(n));
        bool kept = true;
        AtomicOutputFile::SetWriteBackHook([&](WriteBackStep s) {
            if (s == WriteBackStep::CopyNamed) kept = KeepNames(dir_, true);
            return !(c.failingWrite && s == WriteBackStep::BlockWritten);
        });
        const bool committed = f.Commit(true);
        AtomicOutputFile::SetWriteBackHook({});
        KeepNames(dir_, false);
        if (!kept) GTEST_SKIP() << "no append-only folders here";
        EXPECT_EQ(committed, c.committed);
        EXPECT_EQ(f.Told(), !c.committed);
        ASSERT_EQ(events.size(), 1u);
        EXPECT_EQ(events[0].first, c.event);
        std::vector<std::string> cut;
        for (const std::string& name : events[0].second.Cut)
            cut.push_back(fs::path(name).filename().string());
        EXPECT_EQ(cut, c.cut);
        EXPECT_EQ(events[0].second.WholeText, (dir_ / "u(new).csv").string());
        EXPECT_TRUE(ReadAll(dir_ / "u(new).csv") == n);
    }
}

TEST(NewTextCopyPath, BesideTheTargetWithinTheNameLimit) {
    std::string longStem;
    while (longStem.size() + 3 <= 250) longStem += "名"; // three bytes in UTF-8
    const struct {
        std::string target;
        int attempt;
        std::string copy;
    } cases[] = {
        {"/d/data.csv", 1, "/d/data(new).csv"},
        {"/d/data.csv", 2, "/d/data(new2).csv"},
        {"/d.x/data", 1, "/d.x/data(new)"},
        {"data.tar.gz", 1, "data.tar(new).gz"},
        {"/d/" + longStem + ".csv", 1, "/d/" + longStem.substr(0, 246) + "(new).csv"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.target);
        EXPECT_EQ(NewTextCopyPath(c.target, c.attempt), c.copy);
    }
}

} // namespace
} // namespace dv
