// Every command that reads the working copy front to back, run while the copy is cut
// or grown behind the store's back (before the run, or at its first progress step): it
// succeeds only with what the indexed data give, or fails naming the data and the
// records lost, with the data and their undo level as they were.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>

#include "app/CharCount.h"
#include "shori/FieldFixture.h"
#include "shori/common/FieldLoop.h"
#include "shori/common/KeepRecords.h"
#include "shori/field/KeyTotal.h"
#include "shori/record/AddSameMoji.h"
#include "shori/record/Counting.h"
#include "shori/record/DblCount.h"
#include "shori/record/DblDel.h"
#include "shori/record/DblFuriwake.h"
#include "shori/record/FileSepaTate.h"
#include "shori/record/Furiwake.h"
#include "shori/record/RecToFile.h"
#include "shori/record/Sort2.h"
#include "support/FileFaults.h"
#include "view/ViewCommands.h"

namespace dv::test {
namespace {

namespace fs = std::filesystem;

constexpr int Count = 6000;

class ShortDataTest : public FieldTest {
protected:
    ShortDataTest() {
        out_ = (root_ / "out").string();
        fs::create_directories(out_);
    }
    // Key (37 values, in runs of three), number, text: about 120 KiB, more than a stream's first read.
    void LoadData() {
        Recs recs;
        for (int i = 0; i < Count; ++i) {
            // Built in steps: the one-expression form trips a false -Wrestrict of the compiler.
            std::string r = "k";
            r += std::to_string(i / 3 * 7 % 37);
            r += ',';
            r += std::to_string((i * 7919) % 1000);
            r += ",t";
            r += std::to_string(i);
            recs.push_back(std::move(r));
        }
        Load(recs);
        S().DocumentPath = UserPath("d.csv"); // as the window's open sets it
        SelectAll();
        Mark({1});
    }
    // What a run made: the data's records when it committed new data (a working copy
    // other than `before`), then every file of the output folder.
    std::string Made(const std::string& before) {
        std::string all;
        if (S().WorkingPath != before)
            for (const std::string& r : Records()) all += r + "\n";
        for (auto& e : fs::directory_iterator(out_))
            all += "[" + e.path().filename().string() + "]\n" + ReadAll(e.path().string());
        return all;
    }
    void ClearOutputs() {
        for (auto& e : fs::directory_iterator(out_)) fs::remove_all(e.path());
        Ui().Messages.clear();
    }
    int64_t WorkingSize() {
        S().WorkingFile->Flush();
        return static_cast<int64_t>(fs::file_size(S().WorkingPath));
    }
    void CutWorkingCopy(int64_t size) { fs::resize_file(S().WorkingPath, static_cast<uintmax_t>(size)); }
    void GrowWorkingCopy() {
        std::ofstream out(S().WorkingPath, std::ios::binary | std::ios::app);
        for (int i = 0; i < 500; ++i) out << "zz,999,extra\r\n";
    }
    // The commands that read records back at their offsets, each a run that is true when
    // it succeeded.
    std::function<bool()> InRun(std::function<bool()> worker) {
        return [this, worker] { return Run([&] { return worker() ? 1 : 0; }) == 1; };
    }
    std::function<bool()> Sorted(int budget) {
        return InRun([this, budget] {
            Sort2Params p;
            p.Keys = {{1, true, SortAsNumber}, {0, false, SortAsText}};
            p.First = 0;
            p.Last = S().RecordCount - 1;
            p.Sort.MemoryBudget = budget;
            return SortRange(S(), nullptr, AppObj(), p);
        });
    }
    std::function<bool()> Deduped(int type, int order) {
        return InRun([this, type, order] {
            DblDelParams p;
            p.DelType = type;
            p.DblDataJun = order;
            p.SortKeys = {{1, false, SortAsNumber}};
            return DeleteDuplicateRecords(S(), nullptr, p);
        });
    }
    std::function<bool()> DuplicatesDistributed(int doSort) {
        return InRun([this, doSort] {
            DblFuriwakeParams p;
            p.KeyField = 0;
            p.DistField = 2;
            p.DoSort = doSort;
            return DistributeDuplicates(S(), nullptr, p);
        });
    }
    std::function<bool()> Distributed() {
        return [this] {
            FuriwakeParams p;
            p.Folder = 2;
            p.KeyField = 0;
            p.SelExt = 1;
            Ui().QueueAnswer(mb::IdYes);
            std::string folder = out_;
            return RunDistribution(S(), nullptr, AppObj(), p, {0, S().RecordCount - 1}, folder) == 1;
        };
    }
    std::function<bool()> Filled() {
        return InRun([this] {
            AddSameMojiParams p;
            p.KeyField = 0;
            p.ShoriField = 2;
            p.First = 0;
            p.Last = S().RecordCount - 1;
            return FillSameKeys(S(), nullptr, AppObj(), p);
        });
    }
    // The distribution with more files than may be open at once: it writes them one at a
    // time, each record read back at its offset.
    std::function<bool()> DistributedFileByFile() {
        return [this] {
            size_t open = 0;
            for ([[maybe_unused]] auto& e : fs::directory_iterator("/proc/self/fd")) ++open;
            const OpenFilesLimit few(static_cast<rlim_t>(open + 40));
            return Distributed()();
        };
    }
    // What a run of a command makes of the data cut while it reads them back.
    enum class Lost {
        MayNeedNone, // it may need none of the records lost: then it makes what the whole data make
        Fails,       // it fails
        EndsCounting // it tells the failure and ends counting the files it wrote before
    };
    // Runs `run` on the whole data, then again with the working copy cut to three
    // quarters at the first progress step of its phase `phase` (0: the first; a phase
    // ends when the progress goes back to 0). The failure of the second run names the
    // data and the records lost, and leaves the data and their undo level as they were.
    // The problems found, or "".
    std::string CutInPhase(const std::function<bool()>& run, int phase, Lost lost) {
        std::string problems;
        LoadData();
        ClearOutputs();
        const std::string loaded = S().WorkingPath;
        if (!run()) return "the whole data failed: " + Ui().Messages.back().Text;
        const std::string whole = Made(loaded);
        LoadData();
        ClearOutputs();
        const int64_t size = WorkingSize();
        const std::string path = S().WorkingPath;
        const int undo = S().UndoAvailable, modified = S().Modified, records = S().RecordCount;
        int phases = 0;
        bool moved = false, cut = false;
        Ui().OnProgressPos = [&](int pos) {
            if (pos == 0) {
                phases += moved ? 1 : 0;
                moved = false;
                return;
            }
            moved = true;
            if (!cut && phases == phase) {
                cut = true;
                CutWorkingCopy(size * 3 / 4);
            }
        };
        const bool ok = run();
        Ui().OnProgressPos = nullptr;
        if (!cut) problems += "the copy was not cut\n";
        const auto& shown = Ui().Messages;
        const bool told = std::any_of(shown.begin(), shown.end(), [&](const RecordedMessage& m) {
            return m.Text.starts_with("d.csv\n") && m.Text.find("以降が失われました") != std::string::npos &&
                   m.Text.find(path) == std::string::npos;
        });
        if (!told && (!ok || lost != Lost::MayNeedNone))
            problems += "not told: " + (shown.empty() ? std::string() : shown.back().Text) + "\n";
        if (ok && lost == Lost::Fails) problems += "it succeeded\n";
        if (ok && !told && Made(path) != whole) problems += "it made other than the whole data make\n";
        if ((!ok || told) && (S().WorkingPath != path || S().RecordCount != records ||
                              S().UndoAvailable != undo || S().Modified != modified))
            problems += "the data or their undo level changed\n";
        return problems;
    }
    std::string out_;
};

struct Command {
    const char* Name;
    std::function<bool()> Run; // true: the run succeeded
};

TEST_F(ShortDataTest, EveryFrontToBackReaderFailsOrKeepsToTheData) {
    auto keyTotals = [this] {
        KeyTotalParams p;
        p.KeyField1 = 1;
        p.KeyField2 = 0;
        p.CntField = 2;
        p.SubKeyField = 0;
        p.Titles = {"K1", "K2", "S", "R", "T", "A"};
        return RunKeyTotals(S(), nullptr, AllRecordsRange(), p, out_ + "/Total.csv") == 1;
    };
    auto toFiles = [this] {
        RecToFileParams p;
        p.Folder = 2;
        p.FirstRec = 1;
        p.RecCnt = 1000;
        p.NameMae = 1;
        p.MojiMae = "r";
        p.NameAto = 2;
        p.Ext = 1;
        Ui().QueueAnswer(mb::IdYes);
        std::string folder = out_;
        CRecToFileRun run(S(), nullptr, AppObj(), p, {});
        return run.RunRecordsToFiles(folder) == 1;
    };
    auto counted = [this] {
        CountingParams p;
        p.Houhou = 1;
        p.BunField = 0;
        p.CntField = 1;
        CountingResult r;
        if (!RunCounting(S(), nullptr, AppObj(), p, {0, S().RecordCount - 1}, r)) return false;
        std::ofstream out(out_ + "/counts", std::ios::binary);
        for (const CountRow& row : r.Rows())
            for (const std::string& cell : row) out << cell << ',';
        return true;
    };
    auto runsCounted = [this] {
        DblCountParams p;
        p.SelField = 0;
        std::vector<RunEntry> runs;
        if (!CountRuns(S(), nullptr, AppObj(), p, {0, S().RecordCount - 1}, 0, 0, runs)) return false;
        std::ofstream out(out_ + "/runs", std::ios::binary);
        for (const RunEntry& e : runs) out << e.Length << ':' << e.Occurrences << ':' << e.Records << ';';
        return true;
    };
    auto fieldsRewritten = InRun([this] {
        return FieldLoop(S(), nullptr, AllRecordsRange())
                   .RunFields([](int, std::string_view text, std::string& out) {
                       out = "<" + std::string(text) + ">";
                       return true;
                   }) == 1;
    });
    auto recordsKept = InRun([this] {
        KeepCounts counts;
        return KeepRecords(
                   S(), nullptr, AllRecordsRange(), 1,
                   [](const RecordFields& rec) { return rec.Field(0) != "k3"; }, counts) == 1;
    });
    auto split = [this] { return SplitVertically(S(), nullptr, AppObj(), 1, out_) == 1; };
    // The file properties' readers give a reason; the window shows it as the store does.
    auto told = [this](const std::string& failure) {
        if (failure.empty()) return true;
        S().ShowDataReadFailure(nullptr, failure);
        return false;
    };
    auto charactersCounted = [this, told] {
        CharCountResult r;
        if (!told(CountDataCharacters(nullptr, S(), 4000, 0, r,
                                      [this](int permille) { Ui().SetProgressPos(permille); })))
            return false;
        std::ofstream out(out_ + "/chars", std::ios::binary);
        out << r.HalfWidth << ',' << r.FullWidth << ',' << r.LineEnds << ',' << r.Rows.size();
        return true;
    };
    auto extremesFound = [this, told] {
        const FieldExtremes e = FindFieldExtremes(S(), ',');
        if (!told(e.Failure)) return false;
        std::ofstream(out_ + "/extremes", std::ios::binary) << e.Most << ',' << e.Fewest;
        return true;
    };
    auto copied = [this] {
        const std::string text = GetSelectionText(S(), nullptr, 1, 0);
        std::ofstream(out_ + "/copy", std::ios::binary) << text;
        return !text.empty();
    };
    auto saved = [this] { return S().SaveDataTo(nullptr, out_ + "/saved.csv", 0) == 1; };

    const Command commands[] = {
        {"sort in memory", Sorted(0)},
        {"sort through runs on disk", Sorted(64 << 10)},
        {"dedupe, one per key", Deduped(KeepOnePerKey, 0)},
        {"dedupe, duplicates only, in key order", Deduped(KeepDuplicatesOnly, 1)},
        {"duplicate distribution, data order", DuplicatesDistributed(0)},
        {"duplicate distribution, sorted", DuplicatesDistributed(1)},
        {"key totals", keyTotals},
        {"distribution into files", Distributed()},
        {"records to files", toFiles},
        {"counting", counted},
        {"runs of equal values", runsCounted},
        {"same key fill", Filled()},
        {"field loop", fieldsRewritten},
        {"records kept", recordsKept},
        {"vertical split", split},
        {"selection copied", copied},
        {"characters counted", charactersCounted},
        {"fields counted", extremesFound},
        {"save", saved},
    };
    enum class Change { CutInsideRecord, CutAtRecordStart, Grown, CutWhileRunning, GrownWhileRunning };
    const std::pair<Change, const char*> changes[] = {
        {Change::CutInsideRecord, "cut inside a record"},
        {Change::CutAtRecordStart, "cut at a record's start"},
        {Change::Grown, "grown"},
        {Change::CutWhileRunning, "cut while running"},
        {Change::GrownWhileRunning, "grown while running"},
    };
    const int lostRecord = Count / 2; // 0-based: the record the cuts before the run fall in
    for (const Command& c : commands) {
        SCOPED_TRACE(c.Name);
        // What the run makes of the data whole.
        LoadData();
        ClearOutputs();
        const std::string loaded = S().WorkingPath;
        ASSERT_TRUE(c.Run()) << (Ui().Messages.empty() ? "" : Ui().Messages.back().Text);
        const std::string whole = Made(loaded);
        for (const auto& [change, name] : changes) {
            SCOPED_TRACE(name);
            LoadData();
            ClearOutputs();
            const int64_t size = WorkingSize();
            const int64_t at = S().GetRecordOffset(lostRecord) + (change == Change::CutInsideRecord ? 3 : 0);
            const std::string path = S().WorkingPath;
            const int undo = S().UndoAvailable, modified = S().Modified, records = S().RecordCount;
            bool changed = false;
            switch (change) {
            case Change::CutInsideRecord:
            case Change::CutAtRecordStart:
                CutWorkingCopy(at);
                break;
            case Change::Grown:
                GrowWorkingCopy();
                break;
            case Change::CutWhileRunning:
            case Change::GrownWhileRunning:
                Ui().OnProgressPos = [&](int pos) {
                    if (pos == 0 || changed) return;
                    changed = true;
                    if (change == Change::GrownWhileRunning)
                        GrowWorkingCopy();
                    else
                        CutWorkingCopy(size * 3 / 4);
                };
                break;
            }
            const bool ok = c.Run();
            Ui().OnProgressPos = nullptr;
            if (ok) {
                EXPECT_NE(change, Change::CutInsideRecord);
                EXPECT_NE(change, Change::CutAtRecordStart);
                EXPECT_EQ(Made(path), whole);
                continue;
            }
            EXPECT_TRUE(change == Change::CutInsideRecord || change == Change::CutAtRecordStart ||
                        change == Change::CutWhileRunning);
            ASSERT_FALSE(Ui().Messages.empty());
            const std::string& text = Ui().Messages.back().Text;
            EXPECT_TRUE(text.starts_with("d.csv\n")) << text;
            EXPECT_NE(text.find("以降が失われました"), std::string::npos) << text;
            EXPECT_EQ(text.find(path), std::string::npos) << text;
            if (change != Change::CutWhileRunning) {
                EXPECT_NE(text.find("レコード " + std::to_string(lostRecord + 1) + " 以降"),
                          std::string::npos)
                    << text;
            }
            EXPECT_EQ(S().WorkingPath, path);
            EXPECT_EQ(S().RecordCount, records);
            EXPECT_EQ(S().UndoAvailable, undo);
            EXPECT_EQ(S().Modified, modified);
            EXPECT_FALSE(fs::exists(out_ + "/saved.csv"));
        }
    }
}

// The commands that read records back at their offsets once their key table or survey
// is made: through the mapped copy, or through a window where the key table carries the
// records. The copy cut while they read it back fails them naming the data and the
// records lost (or, where they need none of those, they make what the whole data make),
// with the data and their undo level as they were. A page of the mapped copy past the
// cut ends the process with SIGBUS when touched unguarded: each caller runs in a child
// process, which tells what it found.
TEST_F(ShortDataTest, ACutWhileRecordsAreReadBackFailsTheRunByName) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    struct Caller {
        const char* Name;
        std::function<bool()> Run;
        int Phase; // the progress phase that reads the records back (and copies them)
        Lost Outcome;
    };
    const Caller callers[] = {
        {"sort in memory (mapped)", Sorted(0), 1, Lost::Fails},
        {"sort through runs on disk (windowed)", Sorted(64 << 10), 1, Lost::Fails},
        {"dedupe, one per key (mapped; the records kept lie before the cut)", Deduped(KeepOnePerKey, 0), 1,
         Lost::MayNeedNone},
        {"dedupe, duplicates only, in key order (mapped)", Deduped(KeepDuplicatesOnly, 1), 1, Lost::Fails},
        {"duplicate distribution, sorted (mapped)", DuplicatesDistributed(1), 2, Lost::Fails},
        {"distribution, one file at a time (mapped records and index)", DistributedFileByFile(), 1,
         Lost::EndsCounting},
        {"same key fill (windowed)", Filled(), 0, Lost::Fails},
    };
    for (const Caller& c : callers) {
        EXPECT_EXIT(
            {
                const std::string problems = CutInPhase(c.Run, c.Phase, c.Outcome);
                std::fputs(problems.c_str(), stderr);
                std::_Exit(problems.empty() ? 0 : 1);
            },
            ::testing::ExitedWithCode(0), "")
            << c.Name;
    }
}

// The working stream's own reads: kept to the indexed end, and failing with the reason
// where the copy ends before it.
TEST_F(ShortDataTest, WorkingStreamReadsOnlyTheIndexedData) {
    Load({"a,1", "b,2", "c,3"});
    GrowWorkingCopy();
    EXPECT_EQ(S().WorkingFile->Size(), 15);
    std::string line;
    std::vector<std::string> read;
    S().WorkingFile->Seek(0);
    while (S().WorkingFile->ReadLine(line)) read.push_back(line);
    EXPECT_EQ(read, (Recs{"a,1", "b,2", "c,3"}));
    EXPECT_FALSE(S().WorkingFile->Failed());

    CutWorkingCopy(7);
    S().WorkingFile->Seek(0);
    read.clear();
    while (S().WorkingFile->ReadLine(line)) read.push_back(line);
    EXPECT_EQ(read, (Recs{"a,1"})); // "b," is no record
    EXPECT_TRUE(S().WorkingFile->Failed());
    EXPECT_EQ(S().WorkingFile->LastError(),
              "作業コピーが 7 バイトで終わっています（索引は 15 バイトまで）：レコード 2 以降が失われました");
}

} // namespace
} // namespace dv::test
