// The working copy is proven the store's before a reader takes its bytes for a result:
// a processing, a save, an output of its own, a rewrite or an append in place. Another
// process changes one byte of it in place, or swaps two of its 64 KiB blocks (length,
// line ends and records kept): the reader is refused naming the working copy and the
// reason, nothing is committed, and the undo level still gives back the data before the
// last processing. Where nothing moved the proof reads nothing.
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "common/ToolFiles.h"
#include "document/DelimiterConvert.h"
#include "document/StoreDetail.h"
#include "document/StoreFixture.h"
#include "support/FileFaults.h"

namespace dv::test {
namespace {

namespace fs = std::filesystem;
using mb::IdYes;

// Records of 100 bytes and their line ends, numbered from 1: 3,000 of them fill five
// 64 KiB blocks.
std::string Numbered(int n, char fill = 'r') {
    std::string all;
    for (int i = 1; i <= n; ++i) {
        std::string s = std::to_string(i) + ",";
        s.resize(100, fill);
        all.append(s).append("\r\n");
    }
    return all;
}

enum class Change { OneByte, SwappedBlocks, Touched };

const char* Name(Change c) {
    return c == Change::OneByte         ? "one byte changed"
           : c == Change::SwappedBlocks ? "two blocks swapped"
                                        : "touched";
}

// What another process does to the file at `path`, its length kept: a letter written
// over, two 64 KiB blocks swapped, or its change time moved with its bytes as they were.
void Apply(Change c, const std::string& path) {
    std::fstream f(path, std::ios::in | std::ios::out | std::ios::binary);
    switch (c) {
    case Change::OneByte:
        f.seekp(70000 + 50);
        f.put('Q');
        break;
    case Change::SwappedBlocks: {
        const std::streamsize block = 64 << 10;
        std::string a(static_cast<size_t>(block), '\0'), b = a;
        f.seekg(0);
        f.read(a.data(), block);
        f.seekg(block);
        f.read(b.data(), block);
        f.seekp(0);
        f.write(b.data(), block);
        f.write(a.data(), block);
        break;
    }
    case Change::Touched:
        f.close();
        ::chmod(path.c_str(), 0600);
        break;
    }
}

class CopyProofTest : public StoreTest {
protected:
    std::string Upper(const std::string& line) {
        std::string s = line;
        std::transform(s.begin(), s.end(), s.begin(), [](char c) { return c == 'r' ? 'R' : c; });
        return s;
    }
    bool RefusedAsChanged() const {
        return LastMessage().find("作業コピー") != std::string::npos && Shown(30003);
    }
};

// After the open, between two processings and after an undo, a changed copy refuses the
// next processing and the save; the undo level gives back the data before the last one.
TEST_F(CopyProofTest, AChangedCopyRefusesTheProcessingAndTheSave) {
    const std::string data = Numbered(3000);
    for (Change change : {Change::OneByte, Change::SwappedBlocks})
        for (int processingsBefore : {0, 1, 2}) {
            SCOPED_TRACE(std::string(Name(change)) + ", after " + std::to_string(processingsBefore) +
                         " processings");
            S().CloseWithPrompt(nullptr, 0);
            ASSERT_EQ(Open("d.csv", data), 1);
            std::string before = data;
            for (int i = 0; i < processingsBefore; ++i) {
                before = Working();
                ASSERT_EQ(Process([&](const std::string& l) { return i == 0 ? Upper(l) : l + "+"; }), 1);
            }
            const int undo = S().UndoAvailable;
            const std::string path = S().WorkingPath;
            S().WorkingFile->Flush();
            Apply(change, path);
            const std::string changed = ReadAll(path);

            Ui().Messages.clear();
            EXPECT_EQ(Process([](const std::string& l) { return l + "!"; }), -1);
            EXPECT_TRUE(RefusedAsChanged()) << LastMessage();
            EXPECT_EQ(S().WorkingPath, path);
            EXPECT_EQ(S().UndoAvailable, undo);
            EXPECT_EQ(ReadAll(path), changed);

            const std::string saved = UserPath("saved.csv");
            fs::remove(saved);
            Ui().Messages.clear();
            EXPECT_EQ(S().SaveDataTo(nullptr, saved, 0), 0);
            EXPECT_TRUE(RefusedAsChanged()) << LastMessage();
            EXPECT_FALSE(fs::exists(saved));

            if (undo == 1) {
                S().UndoRedo(nullptr, 1);
                ASSERT_TRUE(S().IsLoaded());
                EXPECT_EQ(Working(), before);
                // The changed copy went to the redo level, which is refused as changed.
                Ui().Messages.clear();
                S().UndoRedo(nullptr, 0);
                EXPECT_EQ(Working(), before);
                EXPECT_EQ(S().RedoAvailable, 1);
                EXPECT_NE(LastMessage().find("やり直すデータ"), std::string::npos) << LastMessage();
                // The data taken back are the store's again: a processing runs on them.
                EXPECT_EQ(Process([](const std::string& l) { return l; }), 1);
            }
        }
}

// A copy whose status moved but whose bytes did not is read once and taken; where
// nothing moved, no proof reads it: after the open, a commit, an undo, a redo, an
// append in place.
TEST_F(CopyProofTest, OnlyACopyWhoseStatusMovedIsRead) {
    ASSERT_EQ(Open("d.csv", Numbered(3000)), 1);
    auto readsOf = [&](const std::function<void()>& step) {
        step();
        const int64_t before = S().CopyProofReads();
        EXPECT_TRUE(S().ProveData(nullptr)) << LastMessage();
        return S().CopyProofReads() - before;
    };
    EXPECT_EQ(readsOf([] {}), 0) << "after the open";
    EXPECT_EQ(readsOf([&] { ASSERT_EQ(Process([&](const std::string& l) { return Upper(l); }), 1); }), 0)
        << "after a commit";
    EXPECT_EQ(readsOf([&] { S().UndoRedo(nullptr, 1); }), 0) << "after an undo";
    EXPECT_EQ(readsOf([&] { S().UndoRedo(nullptr, 0); }), 0) << "after a redo";
    EXPECT_EQ(readsOf([&] { ASSERT_EQ(S().AppendWholeFile(nullptr, UserFile("a.csv", "x,y\r\n")), 1); }), 0)
        << "after an append";
    EXPECT_EQ(readsOf([&] { Apply(Change::Touched, S().WorkingPath); }), 1) << "touched";
    EXPECT_EQ(readsOf([] {}), 0) << "after the read that proved it";
}

// Every reader that takes the working copy's bytes for a result passes the proof: a
// changed copy is refused by each, and nothing of it reaches a result.
TEST_F(CopyProofTest, EveryReaderOfTheDataRefusesAChangedCopy) {
    struct Reader {
        const char* name;
        std::function<bool()> reads; // true when it took the data
    };
    const std::vector<Reader> readers = {
        {"a processing (BeginOutput)", [this] { return S().BeginOutput(nullptr) == 1; }},
        {"a save", [this] { return S().SaveDataTo(nullptr, UserPath("s.csv"), 0) == 1; }},
        {"the save of the close question",
         [this] {
             S().Modified = 1;
             Ui().QueueAnswer(IdYes);
             S().DocumentPath = UserPath("doc.csv");
             return S().CloseWithPrompt(nullptr, 1) == 1;
         }},
        {"an output read through a stream of its own (OpenDataStream)",
         [this] {
             std::string error;
             auto in = S().OpenDataStream(error);
             if (!in) S().ShowDataReadFailure(nullptr, error); // as its callers name the data
             return in != nullptr;
         }},
        {"a run that only reads the data (ProveData)", [this] { return S().ProveData(nullptr); }},
        {"the delimiter rewritten in place",
         [this] {
             Prof().WriteInt("Sys", "DspSepa", 0);
             return ConvertCsvToTsv(S(), nullptr, {}, {}) == 1;
         }},
        {"an append in place",
         [this] { return S().AppendWholeFile(nullptr, UserFile("a.csv", "x,y\r\n")) == 1; }},
    };
    for (const Reader& r : readers)
        for (Change change : {Change::OneByte, Change::SwappedBlocks}) {
            SCOPED_TRACE(std::string(r.name) + ", " + Name(change));
            S().Modified = 0;
            S().CloseWithPrompt(nullptr, 0);
            ASSERT_EQ(Open("d.csv", Numbered(3000)), 1);
            ASSERT_EQ(Process([&](const std::string& l) { return Upper(l); }), 1);
            S().WorkingFile->Flush();
            Apply(change, S().WorkingPath);
            Ui().Messages.clear();
            EXPECT_FALSE(r.reads());
            EXPECT_TRUE(RefusedAsChanged()) << LastMessage();
            S().DropOutput();
        }
}

// The delimiter rewritten in place by the store, then one byte changed behind its back:
// the store tells the change from its own, and refuses the processing.
TEST_F(CopyProofTest, AChangeAfterTheStoresOwnRewriteInPlaceIsRefused) {
    ASSERT_EQ(Open("d.csv", Numbered(3000)), 1);
    Prof().WriteInt("Sys", "DspSepa", 0);
    ASSERT_EQ(ConvertCsvToTsv(S(), nullptr, {}, {}), 1);
    ASSERT_EQ(ConvertTsvToCsv(S(), nullptr, {}, {}, {}), 1);
    Apply(Change::OneByte, S().WorkingPath);
    Ui().Messages.clear();
    EXPECT_EQ(Process([](const std::string& l) { return l; }), -1);
    EXPECT_TRUE(RefusedAsChanged()) << LastMessage();
}

// With no data shown (a refused commit), the close question's Yes saves the undo level's
// data: a level changed behind the store's back is refused, nothing is written and the
// close does not happen.
TEST_F(CopyProofTest, TheCloseQuestionSavesNoChangedLevel) {
    ASSERT_EQ(Open("d.csv", Numbered(3000)), 1);
    EXPECT_EQ(Process([](const std::string& l) { return l + std::string(MaxRecordBytes, 'L'); }), 0);
    ASSERT_FALSE(S().IsLoaded());
    ASSERT_EQ(S().UndoAvailable, 1);
    S().Modified = 1;
    Apply(Change::OneByte, S().UndoWorkingPath);
    const std::string doc = UserPath("doc.csv");
    S().DocumentPath = doc;
    Ui().Messages.clear();
    Ui().QueueAnswer(IdYes);
    EXPECT_EQ(S().CloseWithPrompt(nullptr, 0), 0);
    EXPECT_NE(LastMessage().find("元に戻すデータ"), std::string::npos) << LastMessage();
    EXPECT_FALSE(fs::exists(doc));
    EXPECT_EQ(S().UndoAvailable, 1);
}

// A copy changed while a processing reads it: the commit refuses the output.
TEST_F(CopyProofTest, ACopyChangedDuringAProcessingIsNotCommitted) {
    ASSERT_EQ(Open("d.csv", Numbered(3000)), 1);
    ASSERT_EQ(S().BeginOutput(nullptr), 1);
    S().OutputFile->WriteLine("made of the data");
    Apply(Change::OneByte, S().WorkingPath);
    EXPECT_EQ(S().CommitOutput(nullptr, 0), 0);
    EXPECT_TRUE(RefusedAsChanged()) << LastMessage();
    EXPECT_FALSE(S().OutputFile);
    EXPECT_EQ(S().UndoAvailable, 0);
    EXPECT_TRUE(S().IsLoaded());
}

// A work disk that cannot take the index of a processing's output leaves no data shown:
// the message says that the processing was not done and that an undo brings the data
// back, which it does.
TEST_F(CopyProofTest, AFullDiskAtTheCommitsIndexTellsHowToGetTheDataBack) {
    const std::string data = Numbered(50);
    ASSERT_EQ(Open("d.csv", data), 1);
    // 4,000 records of one byte: 12,000 bytes of data, 44,000 of index.
    int rows = 0;
    {
        FileSizeLimit full(20000);
        ASSERT_EQ(S().BeginOutput(nullptr), 1);
        for (; rows < 4000; ++rows) S().OutputFile->WriteLine("k");
        Ui().Messages.clear();
        EXPECT_EQ(S().CommitOutput(nullptr, 0), 0);
    }
    EXPECT_NE(LastMessage().find(WriteFailureText("")), std::string::npos) << LastMessage();
    EXPECT_NE(LastMessage().find(store::CommitWriteFailureNote), std::string::npos) << LastMessage();
    EXPECT_EQ(Ui().Messages.size(), 1u);
    EXPECT_FALSE(S().IsLoaded());
    EXPECT_EQ(S().UndoAvailable, 1);
    S().UndoRedo(nullptr, 1);
    ASSERT_TRUE(S().IsLoaded());
    EXPECT_EQ(Working(), data);
}

// A redo to data whose records the reader refuses (a record over the limit) keeps the
// data shown and the redo level, which is offered again.
TEST_F(CopyProofTest, ARedoToRefusedRecordsKeepsTheDataAndTheLevel) {
    const std::string data = Numbered(20);
    ASSERT_EQ(Open("d.csv", data), 1);
    EXPECT_EQ(Process([](const std::string& l) { return l + std::string(MaxRecordBytes, 'L'); }), 0);
    EXPECT_TRUE(Shown(30005));
    S().UndoRedo(nullptr, 1);
    ASSERT_TRUE(S().IsLoaded());
    ASSERT_EQ(S().RedoAvailable, 1);
    const std::string level = S().RedoWorkingPath;
    const std::string levelBytes = ReadAll(level);
    Ui().Messages.clear();
    S().UndoRedo(nullptr, 0);
    EXPECT_TRUE(Shown(30005));
    ASSERT_TRUE(S().IsLoaded());
    EXPECT_EQ(Working(), data);
    EXPECT_EQ(S().RedoAvailable, 1);
    EXPECT_EQ(S().UndoAvailable, 0);
    EXPECT_EQ(S().RedoWorkingPath, level);
    EXPECT_EQ(ReadAll(level), levelBytes);
    // The data shown are still the store's.
    EXPECT_EQ(Process([](const std::string& l) { return l; }), 1);
}

} // namespace
} // namespace dv::test
