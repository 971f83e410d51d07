// The store proves every file it wrote where it takes it back: the copy of a user's file
// at the open, a processing's output at the commit, an undo or redo level, the data an
// append grew. Another process cuts the file (truncate), cuts it and the writer goes on
// at its own offset, or cuts it and grows it back (and writes over a level's bytes): a
// file that lost bytes fails naming the data and the first record lost, and the store
// keeps what it showed; a file that grew gives the records written.
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "document/StoreFixture.h"

namespace dv::test {
namespace {

namespace fs = std::filesystem;

// What another process does to a file of the store.
enum class Fault { CutMidRecord, CutAtRecordStart, CutAndGrownBack, Rewritten, Grown };

const char* Name(Fault f) {
    return f == Fault::CutMidRecord       ? "cut inside a record"
           : f == Fault::CutAtRecordStart ? "cut at a record's start"
           : f == Fault::CutAndGrownBack  ? "cut and grown back to its length"
           : f == Fault::Rewritten        ? "written over in place"
                                          : "grown";
}

// Records of 100 bytes and their line ends, numbered from 1.
std::vector<std::string> Numbered(int n, char fill = 'r') {
    std::vector<std::string> r;
    for (int i = 1; i <= n; ++i) {
        std::string s = std::to_string(i) + ",";
        s.resize(100, fill);
        r.push_back(s);
    }
    return r;
}

std::string Join(const std::vector<std::string>& lines) {
    std::string s;
    for (const std::string& l : lines) s.append(l).append("\r\n");
    return s;
}

// Bytes of a file at `at` written over by another process.
void WriteOver(const std::string& path, uintmax_t at, const std::string& bytes) {
    std::fstream f(path, std::ios::in | std::ios::out | std::ios::binary);
    f.seekp(static_cast<std::streamoff>(at));
    f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Applies the fault to the file at `path`: a cut at record `record` (0-based, a record
// being 102 bytes), inside it or at its start, or letters of it written over.
void Apply(Fault f, const std::string& path, int record, uintmax_t recordBytes = 102) {
    const uintmax_t size = fs::file_size(path);
    const uintmax_t at = static_cast<uintmax_t>(record) * recordBytes;
    switch (f) {
    case Fault::CutMidRecord:
        fs::resize_file(path, at + 37);
        break;
    case Fault::CutAtRecordStart:
        fs::resize_file(path, at);
        break;
    case Fault::CutAndGrownBack:
        fs::resize_file(path, at + 37);
        fs::resize_file(path, size);
        break;
    case Fault::Rewritten:
        WriteOver(path, at + 5, "XYZ");
        break;
    case Fault::Grown:
        fs::resize_file(path, size + 100000);
        break;
    }
}

class ProofTest : public StoreTest {
protected:
    // What a failure leaves as it was.
    struct Kept {
        std::string working;
        std::vector<std::string> records;
        int count, undo, redo, modified;
        bool operator==(const Kept&) const = default;
    };
    Kept Now() {
        if (!S().WorkingFile) return {};
        return {S().WorkingPath,   Records(),         S().RecordCount,
                S().UndoAvailable, S().RedoAvailable, S().Modified};
    }
    bool Told(const std::string& what, int record) const {
        const std::string m = LastMessage();
        return m.find(what) != std::string::npos &&
               m.find("レコード " + std::to_string(record) + " 以降が失われました") != std::string::npos;
    }
};

// The output is cut while it is written, in order (indexed as written) or with a seek
// back (indexed at the commit), and the writer goes on at its own offset: the commit
// fails naming the first record lost, and the data, their undo level and Modified stay.
// An output grown after its last write is committed with the records written.
TEST_F(ProofTest, AnOutputThatLostBytesIsNeverCommitted) {
    const auto data = Numbered(500);
    const auto output = Numbered(40000, 'o'); // past the stream's buffers
    for (bool seekBack : {false, true})
        for (Fault f : {Fault::CutMidRecord, Fault::CutAtRecordStart, Fault::CutAndGrownBack, Fault::Grown}) {
            SCOPED_TRACE(testing::Message()
                         << (seekBack ? "written back over, " : "written in order, ") << Name(f));
            ASSERT_EQ(Open("d.csv", Join(data)), 1);
            ASSERT_EQ(Process([](const std::string& s) { return s; }), 1); // an undo level
            S().Modified = 1;
            const Kept before = Now();
            ASSERT_EQ(S().BeginOutput(nullptr), 1);
            TextStream& o = *S().OutputFile;
            if (seekBack) {
                o.Write("x\r\n");
                o.Seek(0);
            }
            // Half written and gone to the file, then the fault, then the rest.
            for (size_t i = 0; i < output.size() / 2; ++i) o.WriteLine(output[i]);
            ASSERT_TRUE(o.Flush());
            const bool afterAll = f == Fault::Grown;
            if (!afterAll) Apply(f, S().OutputPath, 300);
            for (size_t i = output.size() / 2; i < output.size(); ++i) o.WriteLine(output[i]);
            if (afterAll) {
                ASSERT_TRUE(o.Flush());
                Apply(f, S().OutputPath, 0);
            }
            const int committed = S().CommitOutput(nullptr, 0);
            if (f == Fault::Grown) {
                EXPECT_EQ(committed, 1) << LastMessage();
                EXPECT_EQ(Records(), output);
            } else {
                EXPECT_EQ(committed, 0);
                EXPECT_TRUE(Told("処理結果", 301)) << LastMessage();
                EXPECT_EQ(Now(), before);
                EXPECT_FALSE(S().OutputFile);
            }
            S().Modified = 0;
            S().CloseWithPrompt(nullptr, 0);
            Ui().Messages.clear();
        }
}

// The undo level's file (or the redo level's) is cut, cut and grown back, written over
// or grown before an undo (a redo) takes it: one whose bytes are not those written is
// not taken and names the first record lost (for bytes written over, the first of the
// block of the file where they changed), the data shown and both levels stay; one that
// grew gives the records written.
TEST_F(ProofTest, AnUndoOrRedoTakesOnlyALevelThatHoldsWhatWasWritten) {
    const auto first = Numbered(2000);
    const auto second = Numbered(2000, 's');
    const int blockStart = static_cast<int>(BlockCrcs::Block / 102) + 1; // where record 701 lies
    for (bool undo : {true, false})
        for (Fault f : {Fault::CutMidRecord, Fault::CutAtRecordStart, Fault::CutAndGrownBack,
                        Fault::Rewritten, Fault::Grown}) {
            SCOPED_TRACE(testing::Message() << (undo ? "undo, " : "redo, ") << Name(f));
            ASSERT_EQ(Open("d.csv", Join(first)), 1);
            size_t n = 0;
            ASSERT_EQ(Process([&](const std::string&) { return second[n++]; }), 1);
            if (!undo) S().UndoRedo(nullptr, 1);
            S().Modified = 1;
            const Kept before = Now();
            const auto& level = undo ? first : second;
            Apply(f, undo ? S().UndoWorkingPath : S().RedoWorkingPath, 700);
            S().UndoRedo(nullptr, undo ? 1 : 0);
            if (f == Fault::Grown) {
                EXPECT_EQ(Records(), level);
                EXPECT_EQ(S().RecordCount, static_cast<int>(level.size()));
            } else {
                EXPECT_TRUE(Told(undo ? "元に戻すデータ" : "やり直すデータ",
                                 f == Fault::Rewritten ? blockStart : 701))
                    << LastMessage();
                EXPECT_EQ(Now(), before);
            }
            S().Modified = 0;
            S().CloseWithPrompt(nullptr, 0);
            Ui().Messages.clear();
        }
}

// A level's index is taken as it was kept, with the counts and widths it gave, when it
// holds what was written; one cut, cut and grown back or written over (two entries
// swapped, each still an offset) is made anew from the level's data, proven by then.
// Either way the data, counts and widths are what a fresh index of the data gives.
TEST_F(ProofTest, AnUndoOrRedoTakesALevelsIndexOnlyAsItWasWritten) {
    const auto first = Numbered(2000);
    // Records of three or four fields of many widths.
    std::vector<std::string> second = Numbered(2000, 's');
    for (size_t i = 0; i < second.size(); ++i) {
        second[i].resize(i % 70 + 6);
        second[i].append(i % 7 ? ",x,y" : ",x,y,z");
    }
    enum class IndexFault { None, Cut, CutAndGrownBack, Swapped, Grown };
    for (bool undo : {true, false})
        for (IndexFault f : {IndexFault::None, IndexFault::Cut, IndexFault::CutAndGrownBack,
                             IndexFault::Swapped, IndexFault::Grown}) {
            SCOPED_TRACE(testing::Message() << (undo ? "undo, " : "redo, ") << static_cast<int>(f));
            ASSERT_EQ(Open("d.csv", Join(first)), 1);
            size_t n = 0;
            ASSERT_EQ(Process([&](const std::string&) { return second[n++]; }), 1);
            if (!undo) S().UndoRedo(nullptr, 1);
            const std::string index = undo ? S().UndoIndexPath : S().RedoIndexPath;
            switch (f) {
            case IndexFault::None:
                break;
            case IndexFault::Cut:
                Apply(Fault::CutMidRecord, index, 700, IndexEntryBytes);
                break;
            case IndexFault::CutAndGrownBack:
                Apply(Fault::CutAndGrownBack, index, 700, IndexEntryBytes);
                break;
            case IndexFault::Swapped: {
                const std::string all = ReadAll(index);
                const auto entry = [&](int e) {
                    return all.substr(static_cast<size_t>(e) * IndexEntryBytes, IndexEntryBytes);
                };
                const std::string a = entry(100), b = entry(200);
                WriteOver(index, 100 * IndexEntryBytes, b);
                WriteOver(index, 200 * IndexEntryBytes, a);
                break;
            }
            case IndexFault::Grown:
                Apply(Fault::Grown, index, 0);
                break;
            }
            S().UndoRedo(nullptr, undo ? 1 : 0);
            EXPECT_EQ(Records(), undo ? first : second);
            const bool taken = f == IndexFault::None || f == IndexFault::Grown;
            EXPECT_EQ(S().IndexPath == index, taken);
            EXPECT_TRUE(Ui().Messages.empty()) << LastMessage();
            EXPECT_EQ(StateOf(1), FreshStateOfWorkingFile());
            S().CloseWithPrompt(nullptr, 0);
            Ui().Messages.clear();
        }
}

// The working copy of a user's file is cut after the copy was written, while the open
// asks whether its TABs are delimiters (either answer), or cut and grown back as a copy
// cut under its writer is: the open fails naming the cut, never keeping the cut copy nor
// refusing a record longer than the limit that the file does not have.
TEST_F(ProofTest, AnOpenKeepsNoCopyThatLostBytes) {
    std::vector<std::string> lines = Numbered(2000);
    lines[0][5] = '\t';
    for (int answer : {mb::IdYes, mb::IdNo})
        for (Fault f : {Fault::CutMidRecord, Fault::CutAtRecordStart, Fault::CutAndGrownBack}) {
            SCOPED_TRACE(testing::Message()
                         << (answer == mb::IdYes ? "TABs as delimiters, " : "TABs as blanks, ") << Name(f));
            Ui().OnMessage = [&](const RecordedMessage&) {
                if (S().WorkingFile) Apply(f, S().WorkingPath, 1000);
            };
            EXPECT_EQ(Open("t.csv", Join(lines), {answer, mb::IdNo}), 0);
            Ui().OnMessage = nullptr;
            EXPECT_TRUE(Told("作業コピー", 1001)) << LastMessage();
            EXPECT_FALSE(Shown(30005));
            EXPECT_FALSE(S().IsLoaded());
            Ui().Messages.clear();
        }
}

// Data grown by an append in place are cut under it and written on (a hole of a few
// bytes, which makes no record too long): the append fails naming the first record lost
// and rolls back.
TEST_F(ProofTest, AnAppendThatLostBytesRollsBack) {
    const auto data = Numbered(300);
    ASSERT_EQ(Open("d.csv", Join(data)), 1);
    const std::string more = UserFile("more.csv", Join(Numbered(300, 'm')));
    const Kept before = Now();
    {
        WorkStore::AppendTransaction t(S(), nullptr);
        ASSERT_TRUE(t.Ready());
        ASSERT_EQ(t.AppendFile(more, 1, ""), 1);
        ASSERT_TRUE(S().WorkingFile->Flush());
        Apply(Fault::CutAndGrownBack, S().WorkingPath, 450);
        EXPECT_EQ(t.Commit(), 0);
    }
    EXPECT_TRUE(Told("作業コピー", 451)) << LastMessage();
    EXPECT_EQ(Now(), before);
}

} // namespace
} // namespace dv::test
