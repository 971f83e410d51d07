// What the store leaves of the user's files when it is killed or its work folder is
// taken from it: a save into a file of several names killed at any step leaves the old
// or the new text whole, or the next start tells which file is cut and puts its whole
// text back; the close removes only the files the store made, through the folder it
// made them in.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>

#include "common/AppState.h"
#include "document/CoreStart.h"
#include "document/StoreFixture.h"
#include "platform/AtomicOutputFile.h"
#include "platform/InstanceLock.h"
#include "support/FileFaults.h"

namespace dv::test {
namespace {

namespace fs = std::filesystem;

class StoreFilesSafety : public StoreTest {
protected:
    // Lines of one letter, about `bytes` long: several blocks of a write-back.
    static std::string Text(char letter, size_t bytes) {
        const std::string line = std::string(62, letter) + "\r\n";
        std::string s;
        while (s.size() < bytes) s += line;
        return s;
    }
    // "saved.csv" of the old text with a second name "alias.csv", alone in the user's
    // folder beside "new.csv" (the data), and a save of the data into it killed once
    // `at` is reached the `occurrence`-th time.
    void KillSaveIntoLinkedFile(const std::string& old, WriteBackStep at, int occurrence) {
        for (const auto& e : fs::directory_iterator(fs::path(UserPath("x")).parent_path()))
            if (e.path().filename() != "new.csv") fs::remove_all(e.path());
        UserFile("saved.csv", old);
        fs::create_hard_link(UserPath("saved.csv"), UserPath("alias.csv"));
        SetOldTime(UserPath("saved.csv"));
        EXPECT_TRUE(KillWhileWriting([&](const std::function<void()>& killHere) {
            int reached = 0;
            AtomicOutputFile::SetWriteBackHook([&](WriteBackStep s) {
                if (s == at && ++reached == occurrence) killHere();
                return true;
            });
            S().SaveDataTo(nullptr, UserPath("saved.csv"), 0);
        }));
    }
    // Gives the file the modification time it had before the save (as `touch -r` puts
    // it back).
    static void SetOldTime(const std::string& path) {
        const struct timespec times[2] = {{1577836800, 123456789}, {1577836800, 123456789}};
        ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
    }
    // The record files in the work folder.
    std::vector<std::string> Records() const {
        std::vector<std::string> found;
        for (const auto& e : fs::directory_iterator(WorkFolder()))
            if (IsWriteBackRecordName(e.path().filename().string())) found.push_back(e.path().string());
        return found;
    }
    // The user's visible files with their texts.
    std::map<std::string, std::string> UserNames() const {
        std::map<std::string, std::string> names;
        for (const auto& e : fs::directory_iterator(fs::path(UserPath("x")).parent_path()))
            if (e.path().filename().string()[0] != '.')
                names[e.path().filename().string()] = ReadAll(e.path().string());
        return names;
    }
};

// The data are saved over "saved.csv", which has a second name "alias.csv", in a child
// process killed at each step of the write-back; the next start (as StartCore runs it)
// then tells of the write-back, or says nothing where a name holds a whole text and
// nothing was left beside it.
TEST_F(StoreFilesSafety, ASaveKilledAtEveryStepOfAWriteBackIsWholeOrToldAtTheNextStart) {
    const std::string o = Text('o', 1500000), n = Text('n', 2600000);
    // The start that holds the work folder keeps the records of write-backs there.
    std::optional<InstanceLock> lock(std::in_place);
    ASSERT_EQ(StartCore(*lock), InstanceLock::Result::Held);
    ASSERT_EQ(Open("new.csv", n), 1);
    const std::string target = UserPath("saved.csv");
    enum Told { Nothing, Untouched, Cut, Split };
    const std::string cut = "cut"; // some text that is neither
    struct Case {
        const char* name;
        WriteBackStep step;
        int occurrence;
        Told told;
        int answer;                                // to the start's question
        std::map<std::string, std::string> before; // after the kill
        std::map<std::string, std::string> after;  // after the start
    } cases[] = {
        {"room taken", WriteBackStep::RoomTaken, 1, Nothing, 0, {{"saved.csv", o}}, {{"saved.csv", o}}},
        // The record comes first, with the name the copy is to take: nothing stands beside
        // the old text yet.
        {"recorded", WriteBackStep::Recorded, 1, Nothing, 0, {{"saved.csv", o}}, {{"saved.csv", o}}},
        {"copy named, put back",
         WriteBackStep::CopyNamed,
         1,
         Untouched,
         mb::IdYes,
         {{"saved.csv", o}, {"saved(new).csv", n}},
         {{"saved.csv", n}}},
        {"copy named, left",
         WriteBackStep::CopyNamed,
         1,
         Untouched,
         mb::IdNo,
         {{"saved.csv", o}, {"saved(new).csv", n}},
         {{"saved.csv", o}, {"saved(new).csv", n}}},
        {"first block, put back",
         WriteBackStep::BlockWritten,
         1,
         Cut,
         mb::IdYes,
         {{"saved.csv", cut}, {"saved(new).csv", n}},
         {{"saved.csv", n}}},
        {"second block, put back",
         WriteBackStep::BlockWritten,
         2,
         Cut,
         mb::IdYes,
         {{"saved.csv", cut}, {"saved(new).csv", n}},
         {{"saved.csv", n}}},
        {"second block, left",
         WriteBackStep::BlockWritten,
         2,
         Cut,
         mb::IdNo,
         {{"saved.csv", cut}, {"saved(new).csv", n}},
         {{"saved.csv", cut}, {"saved(new).csv", n}}},
        // Whole in the file, the copy beside it not yet gone: it goes now.
        {"written",
         WriteBackStep::Written,
         1,
         Nothing,
         0,
         {{"saved.csv", n}, {"saved(new).csv", n}},
         {{"saved.csv", n}}},
        {"finished",
         WriteBackStep::Finished,
         1,
         Nothing,
         0,
         {{"saved.csv", n}, {"saved(new).csv", n}},
         {{"saved.csv", n}}},
        {"copy removed", WriteBackStep::CopyRemoved, 1, Nothing, 0, {{"saved.csv", n}}, {{"saved.csv", n}}},
        // A write that failed part-way gave the name its own file with the whole text; the
        // record stays until the user is told that the other name is cut.
        {"name split, put back",
         WriteBackStep::NameSplit,
         1,
         Split,
         mb::IdYes,
         {{"saved.csv", n}, {"alias.csv", cut}},
         {{"saved.csv", n}, {"alias.csv", n}}},
        {"name split, left",
         WriteBackStep::NameSplit,
         1,
         Split,
         mb::IdNo,
         {{"saved.csv", n}, {"alias.csv", cut}},
         {{"saved.csv", n}, {"alias.csv", cut}}},
        {"record removed",
         WriteBackStep::RecordRemoved,
         1,
         Nothing,
         0,
         {{"saved.csv", n}},
         {{"saved.csv", n}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (const auto& e : fs::directory_iterator(fs::path(target).parent_path()))
            if (e.path().filename() != "new.csv") fs::remove(e.path());
        UserFile("saved.csv", o);
        fs::create_hard_link(target, UserPath("alias.csv"));
        EXPECT_TRUE(KillWhileWriting([&](const std::function<void()>& killHere) {
            int reached = 0;
            int blocks = 0;
            AtomicOutputFile::SetWriteBackHook([&](WriteBackStep s) {
                if (s == c.step && ++reached == c.occurrence) killHere();
                // The split follows a write that fails at the second block.
                return !(c.told == Split && s == WriteBackStep::BlockWritten && ++blocks == 2);
            });
            S().SaveDataTo(nullptr, target, 0);
        }));
        // Both names are one file all along, unless a failed write split them.
        const auto check = [&](const std::map<std::string, std::string>& expected) {
            auto names = UserNames();
            names.erase("new.csv");
            if (c.told == Split) {
                EXPECT_EQ(names.size(), expected.size());
            } else {
                EXPECT_EQ(names.size(), expected.size() + 1);
                EXPECT_TRUE(names["alias.csv"] == names["saved.csv"]);
                names.erase("alias.csv");
            }
            for (const auto& [name, text] : expected) {
                SCOPED_TRACE(name);
                if (text == cut) {
                    EXPECT_NE(names[name], o);
                    EXPECT_NE(names[name], n);
                } else {
                    EXPECT_TRUE(names[name] == text);
                }
            }
        };
        check(c.before);
        Ui().Messages.clear();
        if (c.answer) Ui().QueueAnswer(c.answer);
        TellUnfinishedWriteBacks(nullptr);
        check(c.after);
        ASSERT_EQ(Ui().Messages.size(), c.told == Nothing ? 0u : 1u);
        if (c.told != Nothing) {
            const std::string& text = Ui().Messages[0].Text;
            EXPECT_NE(text.find(target), std::string::npos) << text;
            // Where the whole text is: the copy, or the split name.
            EXPECT_NE(text.find(c.told == Split ? "にあります。\n" + target : UserPath("saved(new).csv")),
                      std::string::npos)
                << text;
            if (c.told == Split) {
                EXPECT_NE(text.find(UserPath("alias.csv")), std::string::npos) << text;
            }
            EXPECT_NE(
                text.find(c.told == Untouched ? "保存前の内容のままです" : "途中までしか書かれていません"),
                std::string::npos)
                << text;
        }
        // Told once: the next start says nothing more.
        Ui().Messages.clear();
        TellUnfinishedWriteBacks(nullptr);
        EXPECT_TRUE(Ui().Messages.empty());
    }
    // A start of the program tells it before it clears the work folder.
    for (const auto& e : fs::directory_iterator(fs::path(target).parent_path()))
        if (e.path().filename() != "new.csv") fs::remove(e.path());
    UserFile("saved.csv", o);
    fs::create_hard_link(target, UserPath("alias.csv"));
    EXPECT_TRUE(KillWhileWriting([&](const std::function<void()>& killHere) {
        AtomicOutputFile::SetWriteBackHook([&](WriteBackStep s) {
            if (s == WriteBackStep::BlockWritten) killHere();
            return true;
        });
        S().SaveDataTo(nullptr, target, 0);
    }));
    S().ReleaseWorkFiles();
    FinishFileRemovals();
    lock.emplace();
    Ui().Messages.clear();
    Ui().QueueAnswer(mb::IdYes);
    ASSERT_EQ(StartCore(*lock), InstanceLock::Result::Held);
    ASSERT_EQ(Ui().Messages.size(), 1u);
    EXPECT_TRUE(ReadAll(UserPath("alias.csv")) == n);
    EXPECT_FALSE(fs::exists(UserPath("saved(new).csv")));
}

// Between a save killed part-way and the next start the user moves or replaces files:
// the start finds the file saved into by its identity, names it under the names it has
// now, never writes a name that holds another file, and says so when the whole text is
// gone.
TEST_F(StoreFilesSafety, TheNextStartFindsTheFileSavedIntoByItsIdentityWhateverTheUserMoved) {
    const std::string o = Text('o', 1500000), n = Text('n', 2600000), other = "the user's other\n";
    std::optional<InstanceLock> lock(std::in_place);
    ASSERT_EQ(StartCore(*lock), InstanceLock::Result::Held);
    ASSERT_EQ(Open("new.csv", n), 1);
    const std::string saved = UserPath("saved.csv"), alias = UserPath("alias.csv"),
                      copy = UserPath("saved(new).csv");
    struct Case {
        const char* name;
        std::function<void()> move;
        int answer;                               // 0: no question
        std::vector<std::string> named;           // in the message
        std::string wholeText;                    // the file cut ("" none), after the answer
        std::map<std::string, std::string> whole; // names and their texts after the start
    } cases[] = {
        {"copy moved",
         [&] { fs::rename(copy, UserPath("elsewhere.csv")); },
         0,
         {saved, copy, "もうありません"},
         "",
         {{"elsewhere.csv", n}}},
        {"copy removed", [&] { fs::remove(copy); }, 0, {saved, copy, "もうありません"}, "", {}},
        {"target replaced",
         [&] {
             fs::remove(saved);
             UserFile("saved.csv", other);
         },
         mb::IdYes,
         {saved, alias, "置き換えられています"},
         "alias.csv",
         {{"saved.csv", other}}},
        {"other name replaced",
         [&] {
             fs::remove(alias);
             UserFile("alias.csv", other);
         },
         mb::IdYes,
         {saved, copy},
         "saved.csv",
         {{"alias.csv", other}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        KillSaveIntoLinkedFile(o, WriteBackStep::BlockWritten, 2);
        c.move();
        Ui().Messages.clear();
        if (c.answer) Ui().QueueAnswer(c.answer);
        TellUnfinishedWriteBacks(nullptr);
        ASSERT_EQ(Ui().Messages.size(), 1u);
        const std::string& text = Ui().Messages[0].Text;
        for (const std::string& part : c.named)
            EXPECT_NE(text.find(part), std::string::npos) << part << "\n" << text;
        EXPECT_EQ(text.find("書き込みますか") != std::string::npos, c.answer != 0) << text;
        auto names = UserNames();
        names.erase("new.csv");
        for (const auto& [name, bytes] : c.whole) {
            SCOPED_TRACE(name);
            EXPECT_TRUE(names[name] == bytes);
            names.erase(name);
        }
        // What is left are the two names of the file saved into: cut, or whole once written.
        for (const auto& [name, bytes] : names) {
            SCOPED_TRACE(name);
            EXPECT_TRUE(name == "saved.csv" || name == "alias.csv");
            if (c.wholeText.empty()) {
                EXPECT_NE(bytes, o);
                EXPECT_NE(bytes, n);
            } else {
                EXPECT_TRUE(bytes == n);
            }
        }
        EXPECT_FALSE(fs::exists(copy));
        Ui().Messages.clear();
        TellUnfinishedWriteBacks(nullptr);
        EXPECT_TRUE(Ui().Messages.empty());
    }
}

// Between a save killed part-way and the next start the user puts other bytes under the
// file's number or its name, or puts its time back: the start writes only a file whose
// identity, birth and bytes prove it the one saved into, calls it cut only when it begins
// with the new text and "as before" only when it holds the old one, and names any other
// file as such, never writing it.
TEST_F(StoreFilesSafety, TheNextStartWritesOnlyTheFileItsRecordProves) {
    const std::string o = Text('o', 2600000), longer = Text('n', 3600000), shorter = Text('n', 1500000);
    const std::string mine = "the user's line\n", cut = "cut";
    std::optional<InstanceLock> lock(std::in_place);
    ASSERT_EQ(StartCore(*lock), InstanceLock::Result::Held);
    const std::string saved = UserPath("saved.csv"), alias = UserPath("alias.csv"),
                      copy = UserPath("saved(new).csv");
    struct Case {
        const char* name;
        const std::string& data; // saved over the old text
        std::function<void()> move;
        std::vector<std::string> told, notTold;
        std::map<std::string, std::string> after; // every visible name but new.csv
    } cases[] = {
        // Both names removed, a new file made: ext4 gives it the freed number at once.
        {"a new file on the freed number",
         longer,
         [&] {
             struct stat st {};
             ::stat(saved.c_str(), &st);
             fs::remove(saved);
             fs::remove(alias);
             // The file system gives a freed number to one of the next files made in the
             // folder, not always the first (other programs make files too): files are
             // made until one has it, and that one becomes the user's new file.
             std::string made;
             for (int k = 0; k < 4096 && made.empty(); ++k) {
                 const std::string name = UserPath("made" + std::to_string(k) + ".tmp");
                 UserFile("made" + std::to_string(k) + ".tmp", mine);
                 struct stat at {};
                 ::stat(name.c_str(), &at);
                 if (at.st_ino == st.st_ino) made = name;
             }
             for (int k = 0; k < 4096; ++k) {
                 const std::string name = UserPath("made" + std::to_string(k) + ".tmp");
                 if (name == made) break;
                 fs::remove(name);
             }
             ASSERT_FALSE(made.empty()) << "the number was not given again: the case shows less";
             fs::rename(made, UserPath("c.csv"));
         },
         {"保存前の内容でも保存した内容でもありません", UserPath("c.csv"), copy},
         {"途中までしか", "書き込みますか"},
         {{"c.csv", mine}, {"saved(new).csv", longer}}},
        // Other data of the same length copied into the file in place.
        {"rewritten in place",
         longer,
         [&] {
             const std::string now = ReadAll(saved);
             std::ofstream(saved, std::ios::binary) << std::string(now.size(), 'x');
         },
         {"保存前の内容でも保存した内容でもありません", saved, alias, copy},
         {"途中までしか", "書き込みますか"},
         {{"saved.csv", std::string(o.size(), 'x')}, {"alias.csv", "same"}, {"saved(new).csv", longer}}},
        // The text shrinks, the cut file keeps the old length; its time is put back.
        {"time put back, the copy beside",
         shorter,
         [&] { SetOldTime(saved); },
         {"途中までしか書かれていません", copy, "書き込みますか"},
         {"保存前の内容のままです"},
         {{"saved.csv", shorter}, {"alias.csv", shorter}}},
        {"time put back, the copy moved",
         shorter,
         [&] {
             SetOldTime(saved);
             fs::rename(copy, UserPath("elsewhere.csv"));
         },
         {"途中までしか書かれていません", "もうありません"},
         {"保存前の内容のままです"},
         {{"saved.csv", cut}, {"alias.csv", cut}, {"elsewhere.csv", shorter}}},
        // A name the user linked to the copy keeps what it names.
        {"a link to the copy",
         longer,
         [&] { fs::create_symlink("saved(new).csv", UserPath("mine.csv")); },
         {"途中までしか書かれていません", UserPath("mine.csv")},
         {},
         {{"saved.csv", longer}, {"alias.csv", longer}, {"saved(new).csv", longer}, {"mine.csv", longer}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(Open("new.csv", c.data), 1);
        KillSaveIntoLinkedFile(o, WriteBackStep::BlockWritten, 1);
        c.move();
        Ui().Messages.clear();
        Ui().UnqueuedAnswer = mb::IdYes;
        TellUnfinishedWriteBacks(nullptr);
        Ui().UnqueuedAnswer.reset();
        EXPECT_EQ(Ui().Messages.size(), 1u);
        const std::string text = Ui().Messages.empty() ? std::string() : Ui().Messages[0].Text;
        for (const std::string& part : c.told)
            EXPECT_NE(text.find(part), std::string::npos) << part << "\n" << text;
        for (const std::string& part : c.notTold)
            EXPECT_EQ(text.find(part), std::string::npos) << part << "\n" << text;
        auto names = UserNames();
        names.erase("new.csv");
        EXPECT_EQ(names.size(), c.after.size());
        for (const auto& [name, bytes] : c.after) {
            SCOPED_TRACE(name);
            if (bytes == cut) {
                EXPECT_NE(names[name], o);
                EXPECT_NE(names[name], c.data);
            } else if (bytes == "same") {
                EXPECT_TRUE(names[name] == names["saved.csv"]);
            } else {
                EXPECT_TRUE(names[name] == bytes);
            }
        }
        Ui().Messages.clear();
        TellUnfinishedWriteBacks(nullptr);
        EXPECT_TRUE(Ui().Messages.empty());
        fs::remove(UserPath("mine.csv"));
    }
}

// What the start cannot finish is told at every start until it is whole or dismissed: a
// folder taken away (renamed, or its drive not mounted) and brought back, a record cut in
// half, a target the user may not write; the start's clearing keeps their records.
TEST_F(StoreFilesSafety, AWriteBackTheStartCannotFinishIsToldAtEveryStartUntilWholeOrDismissed) {
    const std::string o = Text('o', 1500000), n = Text('n', 2600000);
    std::optional<InstanceLock> lock(std::in_place);
    ASSERT_EQ(StartCore(*lock), InstanceLock::Result::Held);
    const fs::path folder = fs::path(UserPath("x")).parent_path(), away = folder.string() + "-away";
    const std::string saved = UserPath("saved.csv"), alias = UserPath("alias.csv");
    struct Start {
        std::vector<std::string> told;
        int answer;
    };
    struct Case {
        const char* name;
        std::function<void()> move;    // between the kill and the first start
        std::vector<Start> starts;     // one message each
        std::function<void()> between; // after the first start
        bool whole;                    // both names hold the new text at the end
    } cases[] = {
        {"folder away and back",
         [&] { fs::rename(folder, away); },
         {{{folder.string(), "見つかりません", "saved(new).csv"}, mb::IdYes},
          {{saved, "途中までしか書かれていません", "書き込みますか"}, mb::IdYes}},
         [&] { fs::rename(away, folder); },
         true},
        {"record cut in half",
         [&] {
             const auto records = Records();
             ASSERT_EQ(records.size(), 1u);
             fs::resize_file(records[0], fs::file_size(records[0]) / 2);
         },
         {{{"読み取れません", "saved(new).csv", folder.string()}, mb::IdYes}, {{"読み取れません"}, mb::IdNo}},
         [] {},
         false},
        {"target made read-only",
         [&] { ::chmod(saved.c_str(), 0444); },
         {{{saved, "途中までしか書かれていません", "書き込みますか"}, mb::IdYes},
          {{saved, "途中までしか書かれていません", "書き込みますか"}, mb::IdNo}},
         [] {},
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The clearing below takes the store's files too: the data are opened anew.
        store_ = std::make_unique<WorkStore>();
        ASSERT_EQ(Open("new.csv", n), 1);
        KillSaveIntoLinkedFile(o, WriteBackStep::BlockWritten, 2);
        c.move();
        for (size_t i = 0; i < c.starts.size(); ++i) {
            SCOPED_TRACE(i);
            Ui().Messages.clear();
            Ui().QueueAnswer(c.starts[i].answer);
            TellUnfinishedWriteBacks(nullptr);
            EXPECT_GE(Ui().Messages.size(), 1u);
            const std::string text = Ui().Messages.empty() ? std::string() : Ui().Messages[0].Text;
            for (const std::string& part : c.starts[i].told)
                EXPECT_NE(text.find(part), std::string::npos) << part << "\n" << text;
            // The clearing of the start keeps a record still to be told.
            ClearWorkFolder(*lock);
            if (i == 0) c.between();
        }
        Ui().Messages.clear();
        TellUnfinishedWriteBacks(nullptr);
        EXPECT_TRUE(Ui().Messages.empty());
        EXPECT_TRUE(Records().empty());
        if (c.whole) {
            EXPECT_TRUE(ReadAll(saved) == n);
            EXPECT_TRUE(ReadAll(alias) == n);
        } else {
            EXPECT_NE(ReadAll(saved), n);
            EXPECT_NE(ReadAll(saved), o);
        }
        ::chmod(saved.c_str(), 0644);
    }
}

// Right after the start takes the lock, the work folder is swapped for a link to a folder
// of the user's holding files named as the store's records (one of them a true record's
// bytes), at each moment of the start: nothing of the user's is read as a record or
// removed, and the record in the folder the lock holds is still told.
TEST_F(StoreFilesSafety, TheStartReadsRecordsOnlyThroughTheFolderItsLockHolds) {
    const std::string o = Text('o', 1500000), n = Text('n', 2600000);
    std::optional<InstanceLock> lock(std::in_place);
    ASSERT_EQ(StartCore(*lock), InstanceLock::Result::Held);
    ASSERT_EQ(Open("new.csv", n), 1);
    enum Moment { BeforeTheListing, AtTheMessage, BeforeTheClearing };
    const fs::path work = WorkFolder(), moved = WorkFolder() + "-moved", mine = UserPath("mine");
    for (const Moment moment : {BeforeTheListing, AtTheMessage, BeforeTheClearing}) {
        SCOPED_TRACE(moment);
        KillSaveIntoLinkedFile(o, WriteBackStep::BlockWritten, 2);
        fs::create_directories(mine);
        std::map<std::string, std::string> users = {{"writeback-1.rec", "the user's 1"},
                                                    {"writeback-x.rec", "the user's x"},
                                                    {"Dra1.tmp", "the user's tmp"}};
        for (const auto& e : fs::directory_iterator(work))
            if (e.path().filename().string().starts_with("writeback-"))
                users["writeback-2.rec"] = ReadAll(e.path().string());
        ASSERT_EQ(users.size(), 4u);
        for (const auto& [name, bytes] : users) std::ofstream(mine / name, std::ios::binary) << bytes;
        const auto swap = [&] {
            fs::rename(work, moved);
            fs::create_directory_symlink(mine, work);
        };
        // The start as StartCore makes it, the folder swapped at the moment.
        lock.emplace();
        ASSERT_EQ(lock->Acquire(AppState::AppName()), InstanceLock::Result::Held);
        if (moment == BeforeTheListing) swap();
        Ui().Messages.clear();
        Ui().OnMessage = [&](const auto&) {
            if (moment == AtTheMessage) swap();
        };
        Ui().QueueAnswer(mb::IdNo);
        TellUnfinishedWriteBacks(nullptr);
        Ui().OnMessage = nullptr;
        if (moment == BeforeTheClearing) swap();
        ClearWorkFolder(*lock);
        EXPECT_EQ(Ui().Messages.size(), 1u);
        for (const auto& [name, bytes] : users) EXPECT_TRUE(ReadAll((mine / name).string()) == bytes) << name;
        EXPECT_EQ(std::distance(fs::directory_iterator(mine), fs::directory_iterator()), 4);
        fs::remove(work);
        fs::rename(moved, work);
        fs::remove_all(mine);
    }
}

// The work folder is replaced by a link to a folder of the user's that holds files
// under the names of the store's files: the close removes the store's own files from
// the folder it made them in, leaves the user's, and says which it left.
TEST_F(StoreFilesSafety, TheCloseLeavesTheUsersFilesInAWorkFolderReplacedByALink) {
    InstanceLock lock;
    ASSERT_EQ(StartCore(lock), InstanceLock::Result::Held);
    ASSERT_EQ(Open("a.csv", "a,b\r\n1,2\r\n"), 1);
    ASSERT_EQ(Process([](const std::string& line) { return line + ",x"; }), 1);
    const std::vector<std::string> storeFiles = {S().WorkingPath, S().IndexPath, S().UndoWorkingPath,
                                                 S().UndoIndexPath};
    for (const std::string& path : storeFiles) ASSERT_TRUE(fs::is_regular_file(path)) << path;
    const fs::path work = WorkFolder();
    const fs::path moved = work.string() + "-moved";
    const fs::path users = UserPath("mine");
    fs::rename(work, moved);
    fs::create_directories(users);
    for (const std::string& path : storeFiles)
        std::ofstream(users / fs::path(path).filename(), std::ios::binary) << "the user's " << path;
    fs::create_directory_symlink(users, work);

    Ui().Messages.clear();
    S().CloseWorkFiles(nullptr);
    for (const std::string& path : storeFiles) {
        SCOPED_TRACE(path);
        EXPECT_EQ(ReadAll((users / fs::path(path).filename()).string()), "the user's " + path);
        // The store's own went from the folder it made them in.
        EXPECT_FALSE(fs::exists(moved / fs::path(path).filename()));
    }
    EXPECT_EQ(std::distance(fs::directory_iterator(users), fs::directory_iterator()),
              static_cast<std::ptrdiff_t>(storeFiles.size()));
    ASSERT_EQ(Ui().Messages.size(), 1u);
    for (const std::string& path : storeFiles)
        EXPECT_NE(Ui().Messages[0].Text.find(path), std::string::npos) << Ui().Messages[0].Text;
    fs::remove(work);
    fs::rename(moved, work);
}

// A store file moved away by the user and something else put under its name (a file of
// the user's, a link to one): the close removes neither, and its message names each name
// once, while what it names is still there.
TEST_F(StoreFilesSafety, TheCloseLeavesWhatTheUserPutUnderAStoreFilesNameAndSaysSoOnce) {
    struct Case {
        const char* name;
        bool link;
    } cases[] = {{"a file of the user's", false}, {"a link to one", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::optional<InstanceLock> lock(std::in_place);
        ASSERT_EQ(StartCore(*lock), InstanceLock::Result::Held);
        store_ = std::make_unique<WorkStore>();
        ASSERT_EQ(Open("a.csv", "a,b\r\n1,2\r\n"), 1);
        ASSERT_EQ(Process([](const std::string& line) { return line + ",x"; }), 1);
        const std::vector<std::string> taken = {S().WorkingPath, S().UndoIndexPath};
        for (const std::string& path : taken) {
            const std::string mine = UserPath("mine-" + fs::path(path).filename().string());
            fs::rename(path, UserPath("moved-" + fs::path(path).filename().string()));
            std::ofstream(mine, std::ios::binary) << "the user's " << path;
            if (c.link)
                fs::create_symlink(mine, path);
            else
                fs::rename(mine, path);
        }
        Ui().Messages.clear();
        S().CloseWorkFiles(nullptr);
        ASSERT_EQ(Ui().Messages.size(), 1u);
        const std::string& text = Ui().Messages[0].Text;
        for (const std::string& path : taken) {
            SCOPED_TRACE(path);
            EXPECT_EQ(ReadAll(path), "the user's " + path);
            EXPECT_EQ(fs::is_symlink(path), c.link);
            const size_t at = text.find(path);
            EXPECT_NE(at, std::string::npos) << text;
            EXPECT_EQ(text.find(path, at + 1), std::string::npos) << text;
        }
        for (const auto& e : fs::directory_iterator(fs::path(UserPath("x")).parent_path()))
            fs::remove(e.path());
        for (const std::string& path : taken) fs::remove(path);
        lock.reset();
    }
}

} // namespace
} // namespace dv::test
