// Each file of the work folder holds one role at a time: the working copy, an undo or
// redo level, the output being written, the spare an output may overwrite, or a file
// waiting for the removing thread, and is the store's own only while it is the file the
// store made. Faults where one file held two roles, names replaced by links, then random
// sequences of every operation of the store checked against a model of the data.
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <numeric>
#include <optional>
#include <set>

#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "document/RecordSpanWriter.h"
#include "document/StoreFixture.h"
#include "office/bridge/XlsSub.h"
#include "office/commands/BatchOpen.h"
#include "shori/record/DblDel.h"
#include "support/FileFaults.h"
#include "support/SyncWatch.h"
#include "support/UnixSocket.h"
#include "view/CellEdit.h"
#include "view/ViewCommands.h"

// The kernel copies of this test program go through here, so that a test can stop one
// halfway: with the hook set, a copy moves half its bytes, then calls it (a copy through
// a pipe, as it writes out of the pipe). With RefusedCopy set, each copy
// (copy_file_range, sendfile or splice) fails with that error (-1: copies nothing, as a
// file system that moves no bytes answers).
namespace dv::test {
std::function<void()> HalfwayThroughACopy;
int RefusedCopy = 0;
} // namespace dv::test

extern "C" ssize_t copy_file_range(int in, loff_t* inPos, int out, loff_t* outPos, size_t n, unsigned flags) {
    if (dv::test::RefusedCopy != 0) {
        if (dv::test::RefusedCopy < 0) return 0;
        errno = dv::test::RefusedCopy;
        return -1;
    }
    const bool halfway = dv::test::HalfwayThroughACopy && n > 1;
    const ssize_t r = ::syscall(SYS_copy_file_range, in, inPos, out, outPos, halfway ? n / 2 : n, flags);
    if (halfway && r > 0) dv::test::HalfwayThroughACopy();
    return r;
}

extern "C" ssize_t splice(int in, loff_t* inPos, int out, loff_t* outPos, size_t n, unsigned flags) {
    if (dv::test::RefusedCopy != 0) {
        if (dv::test::RefusedCopy < 0) return 0;
        errno = dv::test::RefusedCopy;
        return -1;
    }
    const bool halfway = dv::test::HalfwayThroughACopy && outPos && n > 1;
    const ssize_t r = ::syscall(SYS_splice, in, inPos, out, outPos, halfway ? n / 2 : n, flags);
    if (halfway && r > 0) dv::test::HalfwayThroughACopy();
    return r;
}

extern "C" ssize_t sendfile(int out, int in, off_t* inPos, size_t n) {
    if (dv::test::RefusedCopy != 0) {
        if (dv::test::RefusedCopy < 0) return 0;
        errno = dv::test::RefusedCopy;
        return -1;
    }
    return ::syscall(SYS_sendfile, out, in, inPos, n);
}

namespace dv::test {
namespace {

using mb::IdCancel;
using mb::IdNo;
using mb::IdYes;

using Lines = std::vector<std::string>;

std::string Join(const Lines& records) {
    std::string s;
    for (const std::string& r : records) s += r + "\r\n";
    return s;
}

Lines Numbered(const std::string& stem, int n) {
    Lines r;
    for (int i = 0; i < n; ++i) r.push_back(stem + std::to_string(i) + ",field " + std::to_string(i % 7));
    return r;
}

class RolesTest : public StoreTest {
protected:
    RolesTest() { Ui().UnqueuedAnswer = IdNo; }
    std::string Folder() const { return (root_ / "user").string(); }
    int Batch(std::vector<std::string> names) {
        BatchOptions o;
        o.OpenJun = 0;
        o.FirstRec = 1;
        CXlsSub xls;
        return OpenFilesAsOne(S(), nullptr, o, Folder(), std::move(names), xls);
    }
    int Suffix(const std::string& tail) {
        return Process([&](const std::string& s) { return s + tail; });
    }
    // A processing whose output holds a record the store will not load.
    int Refused() {
        return Process([](const std::string& s) { return s + std::string(MaxRecordBytes + 1, 'w'); });
    }
    Lines Suffixed(Lines r, const std::string& tail) {
        for (std::string& s : r) s += tail;
        return r;
    }
    // The store's files in the work folder, once the removals are done: regular files
    // with one name. A name that holds a user's file (a link put in place of one of the
    // store's files) is the user's, and the store leaves it.
    template <class Each> void ForStoreFiles(Each each) const {
        FinishFileRemovals();
        std::error_code ec;
        for (const auto& e : std::filesystem::directory_iterator(WorkFolder(), ec))
            if (e.is_regular_file() && !e.is_symlink() && e.hard_link_count() == 1) each(e);
    }
    int64_t WorkBytes() const {
        int64_t n = 0;
        ForStoreFiles([&](const auto& e) { n += static_cast<int64_t>(e.file_size()); });
        return n;
    }
    size_t StoreFiles() const {
        size_t n = 0;
        ForStoreFiles([&](const auto&) { ++n; });
        return n;
    }
    static int64_t SizeOf(const std::string& path) {
        std::error_code ec;
        const auto n = path.empty() ? 0 : std::filesystem::file_size(path, ec);
        return ec ? 0 : static_cast<int64_t>(n);
    }
    // The data the store offers (working copy, undo, redo) and their indexes.
    int64_t OfferedBytes() const {
        return SizeOf(S().WorkingPath) + SizeOf(S().UndoWorkingPath) + SizeOf(S().RedoWorkingPath);
    }
    int64_t IndexBytes() const {
        return SizeOf(S().IndexPath) + SizeOf(S().UndoIndexPath) + SizeOf(S().RedoIndexPath);
    }
    const WorkStore& S() const { return *store_; }
    using StoreTest::S;
};

// A batch open after a refused commit: the next processing read its own input while
// writing over it (the spare was the new data's file).
TEST_F(RolesTest, ABatchOpenAfterARefusedCommitKeepsItsData) {
    UserFile("a.csv", Join(Numbered("a", 50)));
    const Lines b = Numbered("b", 20000);
    UserFile("b.csv", Join(b));
    ASSERT_EQ(Batch({"a.csv"}), 1);
    ASSERT_EQ(Suffix("1"), 1);
    ASSERT_EQ(Refused(), 0);
    ASSERT_FALSE(S().IsLoaded());
    ASSERT_EQ(Batch({"b.csv"}), 1);
    ASSERT_EQ(Records(), b);
    for (const bool drop : {true, false}) {
        SCOPED_TRACE(drop ? "dropped" : "committed");
        ASSERT_EQ(S().BeginOutput(nullptr), 1);
        EXPECT_NE(S().OutputPath, S().WorkingPath);
        S().WorkingFile->Seek(0);
        std::string line;
        while (S().WorkingFile->ReadLine(line)) S().OutputFile->WriteLine(line + "x");
        if (drop) {
            S().DropOutput();
            EXPECT_EQ(Records(), b);
        } else {
            ASSERT_EQ(S().CommitOutput(nullptr, 0), 1);
            EXPECT_EQ(Records(), Suffixed(b, "x"));
        }
    }
    S().UndoRedo(nullptr, 1);
    EXPECT_EQ(Records(), b);
}

// New data pasted while the removal of the data before waits: the removal never takes
// the new data's file, however late it comes.
TEST_F(RolesTest, PastedDataOutliveTheRemovalOfTheDataBefore) {
    const Lines first = {"p,1", "q,2"}, second = {"new,1", "new,2", "new,3"};
    ASSERT_EQ(PasteText(S(), nullptr, Join(first)), 1);
    ASSERT_EQ(Suffix("1"), 1);
    {
        FileRemovalHold late;
        // 30054 and the close question: No, so the text opens as new data.
        ASSERT_EQ(PasteText(S(), nullptr, Join(second)), 1);
        FinishFileRemovals();
    }
    EXPECT_EQ(S().DocumentPath, NewDataDocumentPath());
    EXPECT_EQ(Ui().FrameTitle, "未定義");
    EXPECT_FALSE(std::filesystem::exists(NewDataDocumentPath())) << "no file stands behind the name";
    ASSERT_EQ(Suffix("2"), 1);
    S().UndoRedo(nullptr, 1);
    ASSERT_TRUE(S().IsLoaded()) << LastMessage();
    EXPECT_EQ(Records(), second);
}

// Pasted data in the undo slot after a refused commit are asked about before a batch open
// replaces them, and stay whole whatever the answer.
TEST_F(RolesTest, ABatchOpenNeverCutsTheUndoLevelOfPastedData) {
    std::string pasted;
    for (int i = 0; i < 200; ++i) pasted += "pasted record " + std::to_string(i) + ",x\r\n";
    UserFile("b.csv", "b\r\n");
    for (const int answer : {IdCancel, IdNo}) {
        SCOPED_TRACE(answer);
        store_ = std::make_unique<WorkStore>();
        ASSERT_EQ(PasteText(S(), nullptr, pasted), 1);
        ASSERT_EQ(Refused(), 0);
        const std::string undo = S().UndoWorkingPath;
        ASSERT_EQ(ReadAll(undo), pasted);
        Ui().Messages.clear();
        Ui().QueueAnswer(answer);
        EXPECT_EQ(Batch({"b.csv"}), answer == IdNo ? 1 : 0);
        EXPECT_TRUE(Shown(30100));
        if (answer == IdCancel) {
            S().UndoRedo(nullptr, 1);
            EXPECT_EQ(Working(), pasted);
        } else {
            EXPECT_EQ(Records(), (Lines{"b"}));
            EXPECT_EQ(S().UndoAvailable, 0);
            EXPECT_EQ(WorkFiles(), 2u)
                << "the data and their index; the pasted data and the refused output went";
        }
    }
}

// Data without a file of their own (a batch open, pasted text) and the pasted text appended
// to the data go to files of the work folder that are written in place, never synced.
TEST_F(RolesTest, NewDataAndPastedTextAreNeverSyncedToDisk) {
    UserFile("a.csv", Join(Numbered("a", 30)));
    UserFile("b.csv", Join(Numbered("b", 40)));
    const size_t before = SyncsUnder(WorkFolder());
    ASSERT_EQ(Batch({"a.csv", "b.csv"}), 1);
    EXPECT_EQ(SyncsUnder(WorkFolder()), before) << "batch open";
    ASSERT_EQ(Suffix("1"), 1);
    // 30054: No, then the close question: No; the text opens as new data.
    const Lines pasted = {"p,1", "q,2"};
    ASSERT_EQ(PasteText(S(), nullptr, Join(pasted)), 1);
    EXPECT_EQ(Records(), pasted);
    EXPECT_EQ(SyncsUnder(WorkFolder()), before) << "pasted as new data";
    // 30054: Yes; the text is appended.
    Ui().QueueAnswer(IdYes);
    ASSERT_EQ(PasteText(S(), nullptr, "r,3\r\n"), 1);
    EXPECT_EQ(Records(), (Lines{"p,1", "q,2", "r,3"}));
    EXPECT_EQ(SyncsUnder(WorkFolder()), before) << "pasted and appended";
}

// At rest the work folder holds at most three times the data the store offers, plus their
// indexes: a spare larger than that goes, and so does an output that is dropped or fails,
// with the room it took.
TEST_F(RolesTest, TheWorkFolderStaysWithinThreeTimesTheData) {
    std::string big;
    for (int i = 0; i < 40000; ++i)
        big += "a longer record number " + std::to_string(i) + ",with a field\r\n";
    ASSERT_EQ(Open("d.csv", big), 1);
    ASSERT_EQ(Process([](const std::string& s) { return s.substr(0, 1); }), 1); // shrinks 40 times
    ASSERT_EQ(Suffix("1"), 1); // the data before the shrink drop out of the undo slot
    EXPECT_LE(WorkBytes(), 3 * OfferedBytes() + IndexBytes());
    ASSERT_EQ(Suffix("2"), 1);

    ASSERT_EQ(Process([&](const std::string& s) { return s + std::string(60, 'g'); }), 1);
    ASSERT_EQ(Suffix("3"), 1); // the spare is now a file of the size of the data
    const int64_t atRest = WorkBytes();
    ASSERT_EQ(S().BeginOutput(nullptr), 1);
    for (int i = 0; i < 8; ++i) S().OutputFile->Write(big);
    S().DropOutput();
    EXPECT_LE(WorkBytes(), atRest) << "a dropped output gives its room back";

    // A full disk: the output fails at the commit, which names the reason.
    {
        FileSizeLimit full(static_cast<rlim_t>(big.size()));
        ASSERT_EQ(S().BeginOutput(nullptr), 1);
        for (int i = 0; i < 3; ++i) S().OutputFile->Write(big);
        EXPECT_EQ(S().CommitOutput(nullptr, 0), 0);
    }
    EXPECT_NE(LastMessage().find(WorkFolder()), std::string::npos) << LastMessage();
    EXPECT_NE(LastMessage().find(std::generic_category().message(EFBIG)), std::string::npos) << LastMessage();
    EXPECT_EQ(LastMessage().find(".tmp"), std::string::npos) << LastMessage();
    EXPECT_LE(WorkBytes(), atRest) << "a failed output gives its room back";
    EXPECT_EQ(Suffix("4"), 1) << "the next processing runs";
}

// ---- A file the store did not make is never its own ---------------------------------------

// A name of the work folder replaced by a link to a user's file (as a tool that merges
// identical files into links leaves it): a hard link or a symbolic link.
enum class Link { Hard, Symbolic };

void PutLink(Link kind, const std::string& ours, const std::string& users) {
    std::filesystem::remove(ours);
    if (kind == Link::Hard)
        std::filesystem::create_hard_link(users, ours);
    else
        std::filesystem::create_symlink(users, ours);
}

class LinkTest : public RolesTest, public ::testing::WithParamInterface<Link> {
protected:
    // The user's file the link names, with its bytes.
    std::string Users(const std::string& bytes) {
        usersBytes_ = bytes;
        return users_ = UserFile("mine.csv", bytes);
    }
    void Link(const std::string& ours) { PutLink(GetParam(), ours, users_); }
    // An append in place, which writes into whatever file the data are.
    void Append() {
        Ui().QueueAnswer(IdYes); // 30054: append
        PasteText(S(), nullptr, "appended,1\r\n");
    }
    // The last message names `path`, and the user's file is as it was.
    void ExpectRefused(const std::string& path) {
        EXPECT_NE(LastMessage().find(path), std::string::npos) << LastMessage();
        EXPECT_EQ(ReadAll(users_), usersBytes_);
    }
    std::string users_, usersBytes_;
    const Lines data_ = Numbered("d", 3000);
};

// The first level is byte for byte the opened file: a level that became a link to it is
// refused by the undo, the append after it writes into the working copy, and the two
// processings after it neither take nor write over it.
TEST_P(LinkTest, AnUndoLevelReplacedByALinkIsNeitherTakenNorWrittenOver) {
    ASSERT_EQ(S().OpenWorkingFile(nullptr, Users(Join(data_)), 1, ","), 1);
    ASSERT_EQ(Suffix("1"), 1);
    const std::string level = S().UndoWorkingPath;
    ASSERT_EQ(ReadAll(level), Join(data_));
    Link(level);
    S().UndoRedo(nullptr, 1);
    ExpectRefused(level);
    EXPECT_EQ(Records(), Suffixed(data_, "1")) << "the data shown stay";
    EXPECT_EQ(S().UndoAvailable, 1);
    Append();
    ASSERT_EQ(Suffix("2"), 1) << LastMessage();
    ASSERT_EQ(Suffix("3"), 1) << LastMessage();
    EXPECT_EQ(ReadAll(users_), usersBytes_);
    EXPECT_EQ(Records().size(), data_.size() + 1);
}

// The same through a redo level, the output of a processing that an undo took back.
TEST_P(LinkTest, ARedoLevelReplacedByALinkIsNeverTaken) {
    ASSERT_EQ(Open("d.csv", Join(data_)), 1);
    ASSERT_EQ(Suffix("1"), 1);
    S().UndoRedo(nullptr, 1);
    ASSERT_EQ(S().RedoAvailable, 1);
    const std::string level = S().RedoWorkingPath;
    Users(ReadAll(level));
    Link(level);
    S().UndoRedo(nullptr, 0);
    ExpectRefused(level);
    EXPECT_EQ(Records(), data_);
    EXPECT_EQ(S().RedoAvailable, 1);
    Append();
    ASSERT_EQ(Suffix("2"), 1) << LastMessage();
    ASSERT_EQ(Suffix("3"), 1) << LastMessage();
    EXPECT_EQ(ReadAll(users_), usersBytes_);
}

// A level whose link names other bytes: refused by the undo, and never written over as
// the spare once it drops out.
TEST_P(LinkTest, ALevelRefusedAsChangedIsNeverWrittenOverAsTheSpare) {
    ASSERT_EQ(Open("d.csv", Join(data_)), 1);
    ASSERT_EQ(Suffix("1"), 1);
    const std::string level = S().UndoWorkingPath;
    Users(Join(Numbered("mine", 10)));
    Link(level);
    S().UndoRedo(nullptr, 1);
    ExpectRefused(level);
    EXPECT_EQ(S().UndoAvailable, 1);
    ASSERT_EQ(Suffix("2"), 1) << LastMessage();
    ASSERT_EQ(Suffix("3"), 1) << LastMessage();
    EXPECT_EQ(ReadAll(users_), usersBytes_);
    EXPECT_EQ(Records(), Suffixed(data_, "123"));
}

// A level's index replaced by a link: the level is refused.
TEST_P(LinkTest, ALevelWhoseIndexIsALinkIsNeverTaken) {
    ASSERT_EQ(Open("d.csv", Join(data_)), 1);
    ASSERT_EQ(Suffix("1"), 1);
    const std::string index = S().UndoIndexPath;
    Users(ReadAll(index));
    Link(index);
    S().UndoRedo(nullptr, 1);
    ExpectRefused(index);
    EXPECT_EQ(Records(), Suffixed(data_, "1"));
    EXPECT_EQ(S().UndoAvailable, 1);
}

// A processing's output replaced by a link to a file of the same bytes before its commit:
// the commit refuses it and the data shown stay.
TEST_P(LinkTest, AnOutputReplacedByALinkIsNeverTaken) {
    ASSERT_EQ(Open("d.csv", Join(data_)), 1);
    ASSERT_EQ(S().BeginOutput(nullptr), 1);
    for (const std::string& r : data_) S().OutputFile->WriteLine(r + "x");
    ASSERT_TRUE(S().OutputFile->Flush());
    const std::string output = S().OutputPath;
    Users(Join(Suffixed(data_, "x")));
    Link(output);
    EXPECT_EQ(S().CommitOutput(nullptr, 0), 0);
    ExpectRefused(output);
    EXPECT_EQ(Records(), data_);
    EXPECT_EQ(S().UndoAvailable, 0);
    Append();
    ASSERT_EQ(Suffix("2"), 1) << LastMessage();
    EXPECT_EQ(ReadAll(users_), usersBytes_);
}

// The spare (the data that dropped out of the undo level) replaced by a link: the next
// processing is refused naming it, and the one after runs.
TEST_P(LinkTest, ASpareReplacedByALinkIsNeverWrittenOver) {
    ASSERT_EQ(Open("d.csv", Join(data_)), 1);
    ASSERT_EQ(Suffix("1"), 1);
    const std::string spare = S().UndoWorkingPath;
    ASSERT_EQ(Suffix("2"), 1);
    ASSERT_TRUE(std::filesystem::exists(spare)) << "kept as the spare";
    Users(Join(Numbered("mine", 10)));
    Link(spare);
    EXPECT_EQ(Suffix("3"), -1);
    ExpectRefused(spare);
    EXPECT_EQ(Records(), Suffixed(data_, "12"));
    ASSERT_EQ(Suffix("3"), 1) << LastMessage();
    EXPECT_EQ(ReadAll(users_), usersBytes_);
}

// A commit whose data were refused leaves the data before it in the undo level alone; the
// close asks about them, and Yes saves them from the level's file. A level replaced by a
// link is refused naming it, and neither the document nor the user's file is touched.
TEST_P(LinkTest, TheCloseNeverSavesALevelReplacedByALink) {
    const std::string document = UserFile("d.csv", Join(data_));
    ASSERT_EQ(S().OpenWorkingFile(nullptr, document, 1, ","), 1);
    ASSERT_EQ(Suffix("1"), 1);
    S().Modified = 1; // as the view marks a processing's data
    ASSERT_EQ(Refused(), 0);
    ASSERT_FALSE(S().IsLoaded());
    ASSERT_EQ(S().UndoAvailable, 1);
    const std::string level = S().UndoWorkingPath;
    Users(ReadAll(level));
    Link(level);
    Ui().QueueAnswer(IdYes); // 30002: save before closing
    EXPECT_EQ(S().CloseWithPrompt(nullptr, 0), 0);
    ExpectRefused(level);
    EXPECT_EQ(ReadAll(document), Join(data_));
    EXPECT_EQ(S().UndoAvailable, 1) << "the level stays";
}

// A level replaced by a link to a small file of the user's takes its room with it: the
// spare, kept from larger data, stays within twice the data shown, and the folder within
// three times the data offered.
TEST_P(LinkTest, ALevelReplacedByALinkLeavesTheWorkFolderWithinThreeTimesTheData) {
    ASSERT_EQ(Open("d.csv", Join(data_)), 1);
    ASSERT_EQ(Suffix("1"), 1);
    // Data a fifth as large: the data opened drop out of the undo level as the spare.
    ASSERT_EQ(Process([](const std::string& s) { return s.substr(0, 1); }), 1);
    Users("mine,1\r\n");
    Link(S().UndoWorkingPath);
    EXPECT_LE(WorkBytes(), 3 * OfferedBytes() + IndexBytes());
    ASSERT_EQ(Suffix("2"), 1) << LastMessage();
    EXPECT_LE(WorkBytes(), 3 * OfferedBytes() + IndexBytes());
    EXPECT_EQ(ReadAll(users_), usersBytes_);
}

INSTANTIATE_TEST_SUITE_P(HardAndSymbolic, LinkTest, ::testing::Values(Link::Hard, Link::Symbolic),
                         [](const auto& info) { return info.param == Link::Hard ? "Hard" : "Symbolic"; });

// The user's file replaced by a hard link to the working copy (their bytes are the same):
// the working copy has a second name, and nothing is written into it or taken back.
TEST_F(RolesTest, AWorkingCopyWithASecondNameIsNeverWritten) {
    const std::string data = Join(Numbered("d", 3000));
    const std::string users = UserFile("mine.csv", data);
    ASSERT_EQ(S().OpenWorkingFile(nullptr, users, 1, ","), 1);
    std::filesystem::remove(users);
    std::filesystem::create_hard_link(S().WorkingPath, users);
    const std::string working = S().WorkingPath;
    Ui().QueueAnswer(IdYes); // 30054: append
    EXPECT_EQ(PasteText(S(), nullptr, "appended,1\r\n"), 0);
    EXPECT_NE(LastMessage().find(working), std::string::npos) << LastMessage();
    ASSERT_EQ(Suffix("1"), 1) << LastMessage();
    S().UndoRedo(nullptr, 1);
    EXPECT_NE(LastMessage().find(working), std::string::npos) << LastMessage();
    EXPECT_EQ(Records(), Suffixed(Numbered("d", 3000), "1"));
    ASSERT_EQ(Suffix("2"), 1) << LastMessage();
    ASSERT_EQ(Suffix("3"), 1) << LastMessage();
    EXPECT_EQ(ReadAll(users), data);
}

// A system that cannot copy in the kernel (no such call, another file system, a file
// system that refuses or moves nothing): the open's copy is made through buffers, as the
// store's own file, and holds the user's bytes; a processing that copies spans does too.
TEST_F(RolesTest, AnOpenCopiesWhereTheKernelCannot) {
    const Lines data = Numbered("d", 30000);
    Lines sorted = data; // no key twice: the deletion gives them all in key order
    std::sort(sorted.begin(), sorted.end());
    const std::string users = UserFile("d.csv", Join(data));
    for (const int refused : {ENOSYS, EXDEV, EOPNOTSUPP, EINVAL, EIO, -1}) {
        SCOPED_TRACE(refused);
        RefusedCopy = refused;
        ASSERT_EQ(S().OpenWorkingFile(nullptr, users, 1, ","), 1) << LastMessage();
        EXPECT_EQ(Records(), data);
        EXPECT_EQ(OwnFileChange(S().WorkingPath), "");
        EXPECT_FALSE(std::filesystem::equivalent(S().WorkingPath, users));
        S().MarkFieldRange(0, 0, 0);
        ASSERT_EQ(S().BeginOutput(nullptr), 1);
        ASSERT_TRUE(DeleteDuplicateRecords(S(), nullptr, DblDelParams{})) << LastMessage();
        ASSERT_EQ(S().CommitOutput(nullptr, 0), 1) << LastMessage();
        EXPECT_EQ(Records(), sorted);
        RefusedCopy = 0;
        ASSERT_EQ(S().CloseWithPrompt(nullptr, 0), 1);
        EXPECT_EQ(ReadAll(users), Join(data));
    }
}

// What a tool may leave under a name of the work folder in place of the store's file.
enum class Replacement { Fifo, Folder, Socket, SymbolicLink };

struct ReplacementCase {
    Replacement kind;
    const char* name;
    const char* told; // how the refusal names the change
};

const ReplacementCase replacements[] = {
    {Replacement::Fifo, "FIFO", "が通常のファイルではなくなっています"},
    {Replacement::Folder, "folder", "が通常のファイルではなくなっています"},
    {Replacement::Socket, "socket", "が通常のファイルではなくなっています"},
    {Replacement::SymbolicLink, "symbolic link", "がシンボリックリンクに置き換えられています"},
};

void Replace(Replacement kind, const std::string& path, const std::string& users) {
    std::filesystem::remove(path);
    switch (kind) {
    case Replacement::Fifo:
        ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
        break;
    case Replacement::Folder:
        std::filesystem::create_directory(path);
        break;
    case Replacement::Socket: {
        const int fd = BindUnixSocket(path);
        ASSERT_GE(fd, 0) << path << ": " << std::strerror(errno);
        ::close(fd);
        break;
    }
    case Replacement::SymbolicLink:
        std::filesystem::create_symlink(users, path);
        break;
    }
}

// The working copy and an undo level replaced by what is not a regular file: the
// processing and the undo are refused, each telling the change in the same words, never
// in the system's reason for a failed read.
TEST_F(RolesTest, AWorkingCopyAndALevelReplacedAreToldAlike) {
    const Lines data = Numbered("d", 300);
    for (const auto& [kind, name, told] : replacements) {
        for (const bool level : {false, true}) {
            SCOPED_TRACE(std::string(name) + (level ? " as the undo level" : " as the working copy"));
            store_ = std::make_unique<WorkStore>();
            const std::string users = UserFile("mine.csv", Join(data));
            ASSERT_EQ(Open("d.csv", Join(data)), 1);
            ASSERT_EQ(Suffix("1"), 1);
            const std::string path = level ? S().UndoWorkingPath : S().WorkingPath;
            Replace(kind, path, users);
            Ui().Messages.clear();
            if (level)
                S().UndoRedo(nullptr, 1);
            else
                EXPECT_EQ(Suffix("2"), -1);
            EXPECT_NE(LastMessage().find(path + " " + told), std::string::npos) << LastMessage();
            for (const int err : {EINVAL, ELOOP, EISDIR, ENXIO})
                EXPECT_EQ(LastMessage().find(std::generic_category().message(err)), std::string::npos)
                    << LastMessage();
            EXPECT_EQ(Records(), Suffixed(data, "1")) << "the data shown stay";
            EXPECT_EQ(S().UndoAvailable, 1);
            std::filesystem::remove(path);
        }
    }
}

// ---- The store against a model ---------------------------------------------------------

// One version of the data; `loads` is false for an output the store refused to load,
// `linked` true for a level whose file was replaced by a link to a user's file.
struct Version {
    Lines records;
    bool loads = true;
    bool linked = false;
    bool changed = false; // its file was changed in place behind the store's back
};

struct Model {
    std::optional<Version> current, undo, redo;
    bool Loaded() const { return current && current->loads; }
};

enum class Writing { Plain, Large, SeekBack, Cut, Copied };

// The key of the duplicate-record deletion the model runs: the first field.
std::string FirstField(const std::string& record) {
    return record.substr(0, record.find(','));
}

// What the deletion keeps of `in` (one record per key, the first in the data) in the
// order of the keys; `copied` is what its span writer copies in the kernel: records kept
// one after another in the data go out as one span, the first span copied being one of
// half the data or more, any later one of a piece or more.
Lines Deduped(const Lines& in, int64_t& copied) {
    std::vector<size_t> order(in.size());
    std::iota(order.begin(), order.end(), size_t(0));
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return FirstField(in[a]) < FirstField(in[b]); });
    std::vector<size_t> kept;
    for (size_t i : order)
        if (kept.empty() || FirstField(in[kept.back()]) != FirstField(in[i])) kept.push_back(i);
    const int64_t size = static_cast<int64_t>(Join(in).size());
    copied = 0;
    for (size_t k = 0, e; k < kept.size(); k = e) {
        int64_t n = static_cast<int64_t>(in[kept[k]].size());
        for (e = k + 1; e < kept.size() && kept[e] == kept[e - 1] + 1; ++e)
            n += 2 + static_cast<int64_t>(in[kept[e]].size());
        const int64_t least =
            copied > 0 ? RecordSpanWriter::PieceBytes : std::max(RecordSpanWriter::PieceBytes, size / 2);
        if (n >= least) copied += n;
    }
    Lines out;
    for (size_t i : kept) out.push_back(in[i]);
    return out;
}

// Random sequences of every operation that changes the store's files: user opens, pasted
// and batch-opened data, processings of every size written in every way (some refused at
// the commit), dropped processings, undo, redo, appends in place, cell edits, saves and
// closes, appends that the work disk cannot take, levels whose files are replaced by links
// to a user's file, working copies changed in place behind the store's back (every reader
// refuses them, and so does a level made of them), with the removing thread held back at
// random. After each step the data, the undo and redo levels, the work folder and the
// user's linked files are what the model says.
class StoreModel : public RolesTest {
protected:
    std::mt19937 rng;
    Model m;
    int step = 0;
    bool checkRoom = true;
    // The user's files that levels were linked to, with their bytes.
    std::map<std::string, std::string> usersLinked;
    // Steps run, and how many of them met each fault of a full work disk.
    std::map<std::string, int> tally;
    void Tally() const {
        std::printf("  steps %d", tally.count("steps") ? tally.at("steps") : 0);
        for (const auto& [name, n] : tally)
            if (name != "steps") std::printf(", %s %d", name.c_str(), n);
        std::printf("\n");
    }

    int Pick(int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); }
    std::string Word() {
        static const char* const words[] = {"a", "bb", "ccc", "tokyo", "123", "x y", "", "Z"};
        return words[Pick(8)];
    }
    Lines RandomRecords(int most) {
        Lines r(static_cast<size_t>(1 + Pick(most)));
        for (std::string& s : r) {
            s.assign(Word()).append(std::to_string(Pick(1000)));
            for (int f = Pick(4); f > 0; --f) s.append(",").append(Word());
        }
        return r;
    }
    Lines Bigger(const Lines& r) {
        static const Lines one = {"e"};
        const Lines& from = r.empty() ? one : r;
        Lines out;
        for (size_t bytes = 0; bytes < TextStream::BufferSize + 4096;)
            for (const std::string& s : from) {
                out.emplace_back(s).append(900, 'p');
                bytes += out.back().size() + 2;
            }
        return out;
    }

    // Writes `out` as the output in the given way; `same` leading records are those of
    // the working copy, which Copied copies in the kernel.
    void WriteOutput(Writing how, const Lines& out, size_t same) {
        TextStream& o = *S().OutputFile;
        const std::string all = Join(out);
        switch (how) {
        case Writing::Plain:
            for (const std::string& s : out) o.WriteLine(s);
            break;
        case Writing::Large:
            o.Write(all);
            break;
        case Writing::SeekBack: {
            std::string masked = all;
            std::replace_if(
                masked.begin(), masked.end(), [](char c) { return c != '\r' && c != '\n'; }, '#');
            o.Write(masked);
            o.Seek(0);
            o.Write(all);
            break;
        }
        case Writing::Cut:
            for (int i = 0; i < 50; ++i) o.WriteLine("written first, then cut away");
            o.Seek(0);
            o.Truncate(0);
            o.Write(all);
            break;
        case Writing::Copied: {
            const Lines head(out.begin(), out.begin() + static_cast<long>(same));
            S().WorkingFile->Seek(0);
            ASSERT_TRUE(o.CopyFrom(*S().WorkingFile, static_cast<int64_t>(Join(head).size())));
            for (size_t i = same; i < out.size(); ++i) o.WriteLine(out[i]);
            break;
        }
        }
    }

    // Data changed behind the store's back are refused before a processing reads them:
    // nothing changes. False for the store's own data.
    bool RefusedAsChanged() {
        if (!m.current->changed) return false;
        ++tally["refused as changed"];
        Ui().Messages.clear();
        EXPECT_EQ(S().BeginOutput(nullptr), 0);
        EXPECT_NE(LastMessage().find("作業コピー"), std::string::npos) << LastMessage();
        return true;
    }

    // Another process changes one byte of a record of the working copy in place.
    void ChangeInPlace() {
        ++tally["copies changed in place"];
        Lines& records = m.current->records;
        const size_t record = static_cast<size_t>(Pick(static_cast<int>(records.size())));
        std::string& line = records[record];
        if (line.empty()) return;
        const size_t at = static_cast<size_t>(Pick(static_cast<int>(line.size())));
        if (line[at] == ',') return;
        line[at] = line[at] == '#' ? '%' : '#';
        int64_t offset = 0;
        for (size_t i = 0; i < record; ++i) offset += static_cast<int64_t>(records[i].size()) + 2;
        S().WorkingFile->Flush();
        std::fstream f(S().WorkingPath, std::ios::in | std::ios::out | std::ios::binary);
        f.seekp(offset + static_cast<int64_t>(at));
        f.put(line[at]);
        m.current->changed = true;
    }

    void Processing() {
        if (RefusedAsChanged()) return;
        const Lines& cur = m.current->records;
        Lines out;
        size_t same = 0;
        bool loads = true;
        switch (Pick(8)) {
        case 0:
            for (size_t i = 0; i < cur.size(); i += 3) out.push_back(cur[i]); // shrinks
            break;
        case 1:
            if (Join(cur).size() > (size_t(3) << 20)) return;
            for (const std::string& s : cur) out.insert(out.end(), {s, s + "+"});
            break;
        case 2:
            if (Join(cur).size() > (size_t(3) << 20)) return;
            out = Bigger(cur); // past the stream's buffer
            break;
        case 3:
            out = cur;
            out.push_back(std::string(MaxRecordBytes + 1, 'L')); // refused at the commit
            loads = false;
            break;
        case 4:
            break; // empty
        default:
            same = static_cast<size_t>(Pick(static_cast<int>(cur.size()) + 1));
            out = cur;
            for (size_t i = same; i < out.size(); ++i) out[i] += static_cast<char>('a' + Pick(26));
        }
        const Writing how = same > 0 ? Writing::Copied : static_cast<Writing>(Pick(4));
        ASSERT_EQ(S().BeginOutput(nullptr), 1);
        WriteOutput(how, out, same);
        ASSERT_EQ(S().CommitOutput(nullptr, 0), loads ? 1 : 0) << LastMessage();
        m.undo = m.current;
        m.current = Version{out, loads};
        m.redo.reset();
    }

    // A processing that adds to the data a block of large records whose keys (first
    // fields) follow every other key, in the order of the keys, and a few records whose
    // keys come earlier: the block is the span the deletion copies in the kernel.
    void AddSortedBlock() {
        if (RefusedAsChanged()) return;
        Lines out = m.current->records;
        const size_t first = out.size();
        char key[32];
        for (int i = 0; i < 2600; ++i) {
            std::snprintf(key, sizeof key, "~%05d-%05d", step, i);
            out.push_back(key + ("," + std::string(900, 'q')));
        }
        for (int i = 1 + Pick(3); i > 0; --i)
            out.push_back(FirstField(out[first + size_t(Pick(2600))]) + ",again");
        out.push_back(FirstField(out[size_t(Pick(static_cast<int>(out.size())))]) + ",again");
        ASSERT_EQ(S().BeginOutput(nullptr), 1);
        WriteOutput(Writing::Plain, out, 0);
        ASSERT_EQ(S().CommitOutput(nullptr, 0), 1) << LastMessage();
        m.undo = m.current;
        m.current = Version{out, true};
        m.redo.reset();
    }

    void MarkFirstField() {
        AppObj().FieldDelimiter = ",";
        S().FieldMarks.fill(0);
        S().FieldMarks[0] = 1;
    }

    // The duplicate-record deletion on the first field, over data that often hold a
    // block it copies in the kernel.
    void Dedupe() {
        if (RefusedAsChanged()) return;
        if (Join(m.current->records).size() < (size_t(1) << 20) && Pick(2) == 0) AddSortedBlock();
        if (HasFatalFailure()) return;
        int64_t copied = 0;
        const Lines out = Deduped(m.current->records, copied);
        ++tally[copied > 0 ? "dedupes copied in the kernel" : "dedupes without a kernel copy"];
        MarkFirstField();
        ASSERT_EQ(S().BeginOutput(nullptr), 1);
        ASSERT_TRUE(DeleteDuplicateRecords(S(), nullptr, DblDelParams{})) << LastMessage();
        // A kernel copy leaves the output unindexed, for the commit to read again.
        S().OutputFile->Flush();
        ASSERT_EQ(S().OutputFile->WatchedBytes() != S().OutputFile->Size(), copied > 0);
        ASSERT_EQ(S().CommitOutput(nullptr, 0), 1) << LastMessage();
        m.undo = m.current;
        m.current = Version{out, true};
        m.redo.reset();
    }

    void Dropped() {
        if (RefusedAsChanged()) return;
        ASSERT_EQ(S().BeginOutput(nullptr), 1);
        WriteOutput(static_cast<Writing>(Pick(4)), Bigger({"dropped"}), 0);
        S().DropOutput();
    }

    void UndoRedo(bool undo) {
        S().UndoRedo(nullptr, undo ? 1 : 0);
        std::optional<Version>& from = undo ? m.undo : m.redo;
        std::optional<Version>& to = undo ? m.redo : m.undo;
        // A level the store refuses to load, refuses as a link or refuses as changed
        // stays, and so do the data shown.
        if (from->linked) ++tally["levels refused as links"];
        if (!from->loads || from->linked || from->changed) return;
        to = m.current;
        m.current = from;
        from.reset();
    }

    void NewData(Lines r) {
        m = Model{};
        m.current = Version{std::move(r), true};
    }

    // A level's data or index replaced by a hard or a symbolic link to a user's file, of
    // the level's own bytes (as a tool that merges identical files leaves it) or of others:
    // the level is refused from then on, and the user's file is never written.
    void Linked() {
        std::optional<Version>& level = m.undo && (!m.redo || Pick(2) == 0) ? m.undo : m.redo;
        const bool undo = &level == &m.undo;
        const bool index = Pick(3) == 0;
        const std::string& ours = index ? (undo ? S().UndoIndexPath : S().RedoIndexPath)
                                        : (undo ? S().UndoWorkingPath : S().RedoWorkingPath);
        if (ours.empty()) return;
        const std::string bytes = Pick(2) == 0 ? ReadAll(ours) : Join(RandomRecords(10));
        const std::string users = UserFile("linked" + std::to_string(step) + ".csv", bytes);
        PutLink(Pick(2) == 0 ? Link::Hard : Link::Symbolic, ours, users);
        usersLinked[users] = bytes;
        level->linked = true;
        ++tally["levels replaced by a link"];
        if (Pick(2) == 0) UndoRedo(undo); // refused at once, else by a later step or dropped
    }

    void OneStep() {
        switch (Pick(20)) {
        case 0: {
            const Lines r = RandomRecords(30);
            S().CloseWithPrompt(nullptr, 0);
            ASSERT_EQ(S().OpenWorkingFile(nullptr, UserFile("open.csv", Join(r)), 1, ","), 1);
            NewData(r);
            break;
        }
        case 1: {
            const Lines r = RandomRecords(30);
            ASSERT_EQ(PasteText(S(), nullptr, Join(r)), 1); // No to 30054: new data
            NewData(r);
            break;
        }
        case 2: {
            Lines all;
            std::vector<std::string> names;
            for (int i = 0, n = 1 + Pick(3); i < n; ++i) {
                const Lines r = RandomRecords(20);
                names.push_back("batch" + std::to_string(i) + ".csv");
                UserFile(names.back(), Join(r));
                all.insert(all.end(), r.begin(), r.end());
            }
            AppObj().FieldDelimiter = ",";
            ASSERT_EQ(Batch(names), 1);
            NewData(all);
            break;
        }
        case 3:
        case 4:
        case 5:
            if (m.Loaded()) Processing();
            break;
        case 6:
            if (m.Loaded()) Dropped();
            break;
        case 7:
            if (m.undo) UndoRedo(true);
            break;
        case 8:
            if (m.redo) UndoRedo(false);
            break;
        case 9:
            if (m.Loaded() && !m.current->records.empty()) {
                const Lines r = RandomRecords(5);
                Ui().QueueAnswer(IdYes); // 30054: append
                if (m.current->changed) {
                    ASSERT_EQ(PasteText(S(), nullptr, Join(r)), 0);
                    break;
                }
                ASSERT_EQ(PasteText(S(), nullptr, Join(r)), 1);
                m.current->records.insert(m.current->records.end(), r.begin(), r.end());
                m.redo.reset();
            }
            break;
        case 10:
            if (m.Loaded() && !m.current->records.empty()) {
                const int record = Pick(static_cast<int>(m.current->records.size()));
                std::string& line = m.current->records[static_cast<size_t>(record)];
                const std::string text = "edit" + std::to_string(step);
                Lines edited = m.current->records;
                const size_t comma = line.find(',');
                edited[static_cast<size_t>(record)] =
                    text + (comma == std::string::npos ? "" : line.substr(comma));
                if (m.current->changed) {
                    ASSERT_EQ(WriteEditedField(S(), nullptr, record, 0, text), 0);
                    break;
                }
                ASSERT_EQ(WriteEditedField(S(), nullptr, record, 0, text), 1) << LastMessage();
                m.undo = m.current;
                m.current = Version{edited, true};
                m.redo.reset();
            }
            break;
        case 11:
            if (m.Loaded()) {
                const std::string saved = UserPath("saved.csv");
                if (m.current->changed) {
                    ASSERT_EQ(S().SaveDataTo(nullptr, saved, 0), 0);
                    break;
                }
                ASSERT_EQ(S().SaveDataTo(nullptr, saved, 0), 1);
                ASSERT_EQ(S().CloseWithPrompt(nullptr, 0), 1);
                ASSERT_EQ(S().OpenWorkingFile(nullptr, saved, 1, ","), 1);
                NewData(m.current->records);
            }
            break;
        case 12:
            ASSERT_EQ(S().CloseWithPrompt(nullptr, 0), 1);
            m = Model{};
            break;
        case 13:
            if (m.Loaded() && !m.current->changed && !m.current->records.empty()) AppendThatDoesNotFit();
            break;
        case 14:
            if (m.Loaded() && !m.current->changed) RefusedWhileTheDiskIsFull();
            break;
        case 15:
            if (m.Loaded() && !m.current->changed) IndexThatCannotGrow();
            break;
        case 16:
            BatchWhoseFirstFileFails();
            break;
        case 17:
            if (m.Loaded() && !m.current->records.empty()) Dedupe();
            break;
        case 18:
            if (m.undo || m.redo) Linked();
            break;
        case 19:
            if (m.Loaded() && !m.current->records.empty()) ChangeInPlace();
            break;
        }
    }

    // A file or pasted text refused for a record over a limit while the work disk is full
    // (a size limit a little above the data, below the records taken before the refused
    // one): the refusal is the only message, and nothing changes.
    void RefusedWhileTheDiskIsFull() {
        ++tally["refused while full"];
        std::string text;
        while (text.size() < 400) text += Join(RandomRecords(20));
        const bool tooLong = Pick(2) == 0;
        text += (tooLong ? std::string(MaxRecordBytes + 1, 'R') : std::string(MaxFields + 1, ',')) + "\r\n";
        const size_t data = Join(m.current->records).size();
        // The pasted text's own file must fit under the limit.
        const bool paste = Pick(2) == 0 && text.size() <= data;
        const std::string added = UserFile("refused.csv", text);
        Ui().Messages.clear();
        {
            FileSizeLimit full(static_cast<rlim_t>(data + 64));
            if (paste) {
                Ui().QueueAnswer(IdYes); // 30054: append
                ASSERT_EQ(PasteText(S(), nullptr, text), 0) << LastMessage();
            } else {
                ASSERT_EQ(S().OpenFiles(nullptr, 1, "", {added}, 1), 1) << LastMessage();
            }
        }
        ASSERT_TRUE(Shown(tooLong ? 30005 : 30010)) << LastMessage();
        ASSERT_FALSE(Shown(30039)) << LastMessage();
        ASSERT_EQ(Ui().Messages.size(), paste ? 2u : 1u) << LastMessage();
    }

    // Pasted `text` (30054 はい) or the file `added` appended in place under a size limit of
    // the work disk: either is refused.
    void RefusedAppend(bool paste, rlim_t limit, const std::string& text, const std::string& added) {
        Ui().Messages.clear();
        FileSizeLimit full(limit);
        if (paste) {
            Ui().QueueAnswer(IdYes); // 30054: append
            ASSERT_EQ(PasteText(S(), nullptr, text), 0);
        } else {
            ASSERT_EQ(S().OpenFiles(nullptr, 1, "", {added}, 1), 0);
        }
    }

    // Pasted text or a file appended in place that fits, whose new index does not (records
    // of one byte: 3 bytes each in the data, 11 in the index; the size limit is the data
    // with them): nothing changes, and the failure is named once with its reason.
    void IndexThatCannotGrow() {
        ++tally["index cannot grow"];
        const int64_t data = static_cast<int64_t>(Join(m.current->records).size());
        const int64_t records = static_cast<int64_t>(m.current->records.size());
        const int64_t k = std::max<int64_t>(200, (data - 11 * records) / 8 + 200);
        std::string text;
        for (int64_t i = 0; i < k; ++i) text += "k\r\n";
        const std::string added = UserFile("many.csv", text);
        const bool paste = Pick(2) == 0;
        RefusedAppend(paste, static_cast<rlim_t>(data + 3 * k), text, added);
        ASSERT_TRUE(Shown(30039)) << LastMessage();
        ASSERT_EQ(LastMessage().find(WorkFolder() + "\n" + std::generic_category().message(EFBIG) + "\n"), 0u)
            << LastMessage();
        ASSERT_EQ(Ui().Messages.size(), paste ? 2u : 1u) << LastMessage();
    }

    // A batch open whose first file the work disk cannot take: the data loaded before are
    // closed by its question, and it fails without leaving empty data loaded.
    void BatchWhoseFirstFileFails() {
        ++tally["batch first file fails"];
        std::string first;
        while (first.size() < 6000) first += Join(RandomRecords(20));
        UserFile("first.csv", first);
        UserFile("second.csv", Join(RandomRecords(5)));
        AppObj().FieldDelimiter = ",";
        Ui().Messages.clear();
        {
            FileSizeLimit full(4096);
            ASSERT_EQ(Batch({"first.csv", "second.csv"}), 0);
        }
        ASSERT_TRUE(Shown(30039)) << LastMessage();
        ASSERT_NE(LastMessage().find(std::generic_category().message(EFBIG)), std::string::npos)
            << LastMessage();
        m = Model{};
    }

    // Pasted text or a file appended in place that the work disk cannot take (a size limit
    // one byte short of the data with it): nothing changes, the redo level included.
    void AppendThatDoesNotFit() {
        ++tally["append does not fit"];
        const std::string text = Join(RandomRecords(5));
        const std::string added = UserFile("add.csv", text);
        const bool paste = Pick(2) == 0;
        RefusedAppend(paste, static_cast<rlim_t>(Join(m.current->records).size() + text.size() - 1), text,
                      added);
        ASSERT_TRUE(Shown(30039)) << LastMessage();
    }

    void Check() {
        ASSERT_EQ(S().IsLoaded(), m.Loaded()) << LastMessage();
        // (Records changed behind the store's back may still be read from its buffer.)
        if (m.Loaded()) {
            ASSERT_EQ(m.current->changed ? Working() : Join(Records()), Join(m.current->records));
        }
        ASSERT_EQ(S().UndoAvailable == 1, m.undo.has_value());
        ASSERT_EQ(S().RedoAvailable == 1, m.redo.has_value());
        if (m.undo && !m.undo->linked) {
            ASSERT_EQ(ReadAll(S().UndoWorkingPath), Join(m.undo->records));
        }
        if (m.redo && !m.redo->linked) {
            ASSERT_EQ(ReadAll(S().RedoWorkingPath), Join(m.redo->records));
        }
        for (const auto& [users, bytes] : usersLinked) ASSERT_EQ(ReadAll(users), bytes) << users;
        std::set<std::string> roles;
        size_t held = 0;
        for (const std::string* p : {&S().WorkingPath, &S().IndexPath, &S().UndoWorkingPath,
                                     &S().UndoIndexPath, &S().RedoWorkingPath, &S().RedoIndexPath})
            if (!p->empty()) {
                ++held;
                roles.insert(*p);
            }
        ASSERT_EQ(roles.size(), held) << "a file holds two roles";
        ASSERT_FALSE(std::filesystem::exists(NewDataDocumentPath()));
        if (!checkRoom) return;
        // Beside the files of the roles: the spare, and the index of empty data to come.
        ASSERT_LE(StoreFiles(), held + 2);
        ASSERT_LE(WorkBytes(), 3 * OfferedBytes() + IndexBytes());
    }

    void Run(unsigned seed, int steps, int killEvery) {
        rng.seed(seed);
        std::optional<FileRemovalHold> late;
        for (step = 0; step < steps; ++step) {
            SCOPED_TRACE("seed " + std::to_string(seed) + " step " + std::to_string(step));
            if (Pick(5) == 0) {
                if (late)
                    late.reset();
                else
                    late.emplace();
            }
            ++tally["steps"];
            if (killEvery > 0 && m.Loaded() && Pick(killEvery) == 0) {
                ++tally["kills"];
                // A run over data changed behind the store's back is refused before it
                // writes anything: there is nothing to kill in.
                if (RefusedAsChanged())
                    ++tally["kills refused as changed"];
                else if (!m.current->records.empty() && Pick(2) == 0)
                    KillDuringADedupe();
                else
                    KillDuringAnOutput();
            } else {
                OneStep();
            }
            if (HasFatalFailure()) return;
            Check();
            if (HasFatalFailure()) return;
        }
    }

    // A child process that shares the store's files is killed while it writes an output;
    // what it leaves in the work folder beside the store's files is what a killed run
    // leaves, and goes.
    void KillDuringAnOutput() {
        const int lines = 1 + Pick(60000);
        Killed([&](const std::function<void()>& killHere) {
            if (!S().BeginOutput(nullptr)) return;
            for (int i = 0; i < lines; ++i) S().OutputFile->WriteLine("written by a run that is killed");
            S().OutputFile->Flush();
            killHere();
        });
    }

    void Killed(const std::function<void(const std::function<void()>& killHere)>& run) {
        std::set<std::filesystem::path> before;
        std::error_code ec;
        for (const auto& e : std::filesystem::directory_iterator(WorkFolder(), ec)) before.insert(e.path());
        ASSERT_TRUE(KillWhileWriting(run));
        for (const auto& e : std::filesystem::directory_iterator(WorkFolder()))
            if (!before.count(e.path())) std::filesystem::remove(e.path());
    }

    // Where a child running the duplicate-record deletion is killed.
    enum Where { InTheWalk, InTheCopy, InTheReindex };

    // A child process killed while it deletes duplicate records over the store's files:
    // in the walk of the key table, halfway through the kernel copy of a span, or while
    // the commit reads the output again to index it (before it reads, or after).
    void KillDuringADedupe() {
        if (Join(m.current->records).size() < (size_t(1) << 20)) AddSortedBlock();
        if (HasFatalFailure()) return;
        int64_t copied = 0;
        Deduped(m.current->records, copied);
        const Where where = copied > 0 ? static_cast<Where>(Pick(3)) : InTheWalk;
        const int walkAt = 1 + Pick(100), commitCall = 1 + Pick(2);
        auto* hit = static_cast<std::atomic<int>*>(::mmap(
            nullptr, sizeof(std::atomic<int>), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0));
        ASSERT_NE(hit, MAP_FAILED);
        new (hit) std::atomic<int>(-1);
        MarkFirstField();
        Killed([&](const std::function<void()>& killHere) {
            bool walking = false, committing = false;
            int commitCalls = 0;
            auto kill = [&](Where at) {
                if (hit->exchange(at) < 0) killHere();
                for (;;) ::pause();
            };
            Ui().OnStatusInfo = [&](const std::string& text) { walking = walking || text == "処理中..."; };
            Ui().OnProgressPos = [&](int pos) {
                if (where == InTheWalk && walking && !committing && pos > 0 &&
                    pos >= std::min(walkAt, Ui().ProgressUpper))
                    kill(InTheWalk);
                if (committing && where != InTheWalk && ++commitCalls == commitCall) kill(InTheReindex);
            };
            if (where == InTheCopy) HalfwayThroughACopy = [&] { kill(InTheCopy); };
            if (S().BeginOutput(nullptr) != 1 || !DeleteDuplicateRecords(S(), nullptr, DblDelParams{}))
                return;
            committing = true;
            S().CommitOutput(nullptr, 0);
        });
        static const char* const names[] = {"dedupe kills in the walk", "dedupe kills in the kernel copy",
                                            "dedupe kills in the re-index"};
        const int at = hit->load();
        ::munmap(hit, sizeof(std::atomic<int>));
        ASSERT_EQ(at, where) << "killed elsewhere than meant";
        ++tally[names[at]];
    }
};

// DRAVELTON_STORE_SEEDS=n runs n seeds instead of the usual few.
unsigned SeedCount(unsigned usual) {
    const char* v = std::getenv("DRAVELTON_STORE_SEEDS");
    return v && std::atoi(v) > 0 ? static_cast<unsigned>(std::atoi(v)) : usual;
}

// DRAVELTON_STORE_FIRST_SEED=k starts the seeds at k (a long run split over processes).
unsigned FirstSeed(unsigned usual) {
    const char* v = std::getenv("DRAVELTON_STORE_FIRST_SEED");
    return v && std::atoi(v) > 0 ? static_cast<unsigned>(std::atoi(v)) : usual;
}

TEST_F(StoreModel, RandomSequencesKeepTheDataOfTheModel) {
    const unsigned first = FirstSeed(1);
    for (unsigned seed = first; seed < first + SeedCount(4); ++seed) {
        store_ = std::make_unique<WorkStore>();
        m = Model{};
        Run(seed, 700, 0);
        if (HasFatalFailure()) return;
    }
    Tally();
}

TEST_F(StoreModel, KillsDuringOutputsLeaveTheDataOfTheModel) {
    checkRoom = false; // a killed output may leave the spare grown until the next commit
    const unsigned first = FirstSeed(11);
    for (unsigned seed = first; seed < first + SeedCount(2); ++seed) {
        store_ = std::make_unique<WorkStore>();
        m = Model{};
        Run(seed, 300, 6);
        if (HasFatalFailure()) return;
    }
    Tally();
}

} // namespace
} // namespace dv::test
