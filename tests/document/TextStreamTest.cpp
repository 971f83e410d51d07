// The buffered stream under the store, and the private work folder.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>

#include "document/LineScan.h"
#include "document/StoreFixture.h"

namespace dv::test {
namespace {

class StreamTest : public StoreTest {};

TEST_F(StreamTest, LineEndsAndLongLines) {
    const std::string big(3 * TextStream::BufferSize + 17, 'q');
    const std::string content = "a\r\nb\nc\rd\r\r\n" + big + "\r\n\r\nlast";
    const std::string path = UserFile("s.txt", content);
    auto s = TextStream::Open(path, TextStream::Mode::Read);
    ASSERT_TRUE(s);
    std::vector<std::string> lines;
    std::string line;
    while (s->ReadLine(line)) lines.push_back(line);
    EXPECT_EQ(lines, (std::vector<std::string>{"a", "b", "c", "d", "", big, "", "last"}));

    // The view form gives the full length of a line longer than the buffer.
    s->Seek(11);
    std::string_view v;
    int64_t length = 0;
    bool ended = false;
    ASSERT_TRUE(s->ReadLineView(v, length, &ended));
    EXPECT_EQ(length, static_cast<int64_t>(big.size()));
    EXPECT_EQ(v.size(), TextStream::BufferSize);
    EXPECT_TRUE(ended);
    ASSERT_TRUE(s->ReadLineView(v, length, &ended));
    EXPECT_EQ(v, "");
    ASSERT_TRUE(s->ReadLineView(v, length, &ended));
    EXPECT_EQ(v, "last");
    EXPECT_FALSE(ended);
    EXPECT_FALSE(s->ReadLineView(v, length, &ended));
}

TEST_F(StreamTest, MixedReadWriteAndOffsetsBeyondFourGiB) {
    const std::string path = UserFile("rw.bin", "");
    auto s = TextStream::Open(path, TextStream::Mode::ReadWrite);
    ASSERT_TRUE(s);
    const int64_t far = (int64_t(1) << 32) + 123; // sparse: nothing is written in between
    s->Seek(far);
    s->WriteLine("far away");
    s->Seek(0);
    s->WriteLine("near");
    std::string line;
    ASSERT_TRUE(s->Seek(far));
    ASSERT_TRUE(s->ReadLine(line));
    EXPECT_EQ(line, "far away");
    EXPECT_EQ(s->Tell(), far + 10);
    EXPECT_EQ(s->Size(), far + 10);
    s->Seek(0);
    ASSERT_TRUE(s->ReadLine(line));
    EXPECT_EQ(line, "near");
    // Overwrite inside what was just read, then read on.
    s->Seek(1);
    s->Write("EA");
    s->Seek(0);
    ASSERT_TRUE(s->ReadLine(line));
    EXPECT_EQ(line, "nEAr");
    EXPECT_TRUE(s->Close());
}

TEST_F(StreamTest, CopyFromTakesBufferedBytesAndMovesBothPositions) {
    auto in = TextStream::Open(UserFile("in.txt", "head\r\nbody of the copy\r\n"), TextStream::Mode::Read);
    auto out = TextStream::Open(UserFile("out.txt", ""), TextStream::Mode::ReadWrite);
    ASSERT_TRUE(in && out);
    std::string line;
    ASSERT_TRUE(in->ReadLine(line)); // the rest of the file now sits in the read buffer
    out->Write("pending:");          // and this in the write buffer
    ASSERT_TRUE(out->CopyFrom(*in, 8));
    EXPECT_EQ(in->Tell(), 14);
    EXPECT_EQ(out->Tell(), 16);
    ASSERT_TRUE(in->ReadLine(line));
    EXPECT_EQ(line, "the copy");
    out->Write("!");
    EXPECT_FALSE(out->CopyFrom(*in, 1)); // nothing left to copy
    EXPECT_FALSE(out->Close());          // the failure stays with the stream for its close
    EXPECT_EQ(ReadAll(UserPath("out.txt")), "pending:body of !");
}

// A stream that overwrites a larger file gives every writer what a new file gives it:
// the same sizes and reads while it writes, and the same bytes once closed.
TEST_F(StreamTest, OverwritingALargerFileGivesWhatANewFileGives) {
    const std::string source = UserFile("source.txt", "0123456789abcdef");
    using Writer = std::function<std::string(TextStream&)>; // what the writer saw
    struct Row {
        const char* name;
        Writer write;
    } rows[] = {
        {"forward",
         [](TextStream& out) {
             out.WriteLine("one");
             out.Write(std::string(TextStream::BufferSize + 3, 'w')); // past the buffer, unbuffered
             out.WriteLine("two");
             return std::to_string(out.Size());
         }},
        {"seek back and write over",
         [](TextStream& out) {
             out.WriteLine("header 000");
             out.WriteLine("body");
             out.Seek(7);
             out.Write("123");
             return std::to_string(out.Size()) + " at " + std::to_string(out.Tell());
         }},
        {"copied ranges",
         [&](TextStream& out) {
             auto in = TextStream::Open(source, TextStream::Mode::Read);
             out.Write("<");
             in->Seek(4);
             const bool copied = out.CopyFrom(*in, 6);
             out.Write(">");
             return std::to_string(copied) + " " + std::to_string(out.Size());
         }},
        {"read back to the end",
         [](TextStream& out) {
             out.WriteLine("a");
             out.Write("bc");
             out.Seek(0);
             std::string seen, line;
             while (out.ReadLine(line)) seen += line + "|";
             char rest[8];
             out.Seek(1);
             seen += std::to_string(out.Read(rest, sizeof rest));
             return seen;
         }},
        {"cut and written again",
         [](TextStream& out) {
             out.WriteLine("first try, longer");
             out.Seek(0);
             out.Truncate(0);
             out.WriteLine("second");
             return std::to_string(out.Size());
         }},
        {"grown by a cut",
         [](TextStream& out) {
             out.Write("ab");
             out.Truncate(5); // the bytes after "ab" read as zeros, not as what was there
             out.SeekEnd();
             out.Write("z");
             return std::to_string(out.Size());
         }},
        {"nothing", [](TextStream& out) { return std::to_string(out.Size()); }},
        // Gaps left by a write past the end read as zeros, while open and once closed.
        {"seek past the end and write",
         [](TextStream& out) {
             out.Write("ab");
             out.Seek(6);
             out.Write("z");
             std::string seen(7, '?');
             out.Seek(0);
             seen.resize(out.Read(seen.data(), seen.size()));
             return seen + " " + std::to_string(out.Size());
         }},
        {"cut and written at the old position",
         [](TextStream& out) {
             out.Write("abcdef");
             out.Truncate(2);
             out.Seek(5);
             out.Write("z");
             std::string seen(6, '?');
             out.Seek(0);
             seen.resize(out.Read(seen.data(), seen.size()));
             return seen;
         }},
        {"written far past the end, beyond the buffer",
         [](TextStream& out) {
             out.Write("a");
             out.Seek(static_cast<int64_t>(TextStream::BufferSize) + 10);
             out.Write(std::string(TextStream::BufferSize, 'b')); // unbuffered
             std::string seen(20, '?');
             out.Seek(static_cast<int64_t>(TextStream::BufferSize) - 5);
             seen.resize(out.Read(seen.data(), seen.size()));
             return seen;
         }},
        {"copied to a position past the end",
         [&](TextStream& out) {
             auto in = TextStream::Open(source, TextStream::Mode::Read);
             out.Write("<");
             out.Seek(4);
             const bool copied = out.CopyFrom(*in, 3);
             std::string seen(8, '?');
             out.Seek(0);
             seen.resize(out.Read(seen.data(), seen.size()));
             return std::to_string(copied) + seen;
         }},
    };
    const std::string old(3 * TextStream::BufferSize, 'X');
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        const std::string fresh = UserFile("fresh.txt", "");
        auto a = TextStream::Open(fresh, TextStream::Mode::CreateReadWrite);
        const std::string over = UserFile("over.txt", old);
        auto b = TextStream::Overwrite(over);
        ASSERT_TRUE(a && b);
        EXPECT_EQ(r.write(*b), r.write(*a));
        EXPECT_TRUE(a->Close());
        EXPECT_TRUE(b->Close());
        EXPECT_EQ(ReadAll(over), ReadAll(fresh));
    }
}

// Full buffers go out on the stream's writing thread while the next one fills: every
// other call waits for that write, so reads, seeks into the bytes under way, cuts and
// sizes see the stream as if each write had ended at once, and a watching scanner sees
// every byte once, in order.
TEST_F(StreamTest, BuffersWrittenBehindReadBackCutAndScanAsWrittenAtOnce) {
    const size_t mib = TextStream::BufferSize;
    // Lines of 10 bytes, CR LF included: "%08d\r\n".
    auto lines = [](size_t from, size_t bytes) {
        std::string s;
        for (size_t i = from; s.size() < bytes; ++i) {
            char line[16];
            std::snprintf(line, sizeof line, "%08zu\r\n", i);
            s += line;
        }
        return s;
    };
    using Step = std::function<void(TextStream&, std::string & model)>;
    auto writeLines = [&](size_t bytes) {
        return Step([&, bytes](TextStream& out, std::string& model) {
            const std::string more = lines(model.size() / 10, bytes);
            for (size_t i = 0; i < more.size(); i += 10) out.Write(std::string_view(more).substr(i, 10));
            model += more;
        });
    };
    auto readAll = Step([](TextStream& out, std::string& model) {
        out.Seek(0);
        std::string seen(model.size() + 10, '?');
        seen.resize(out.Read(seen.data(), seen.size()));
        EXPECT_EQ(seen == model, true) << "read back " << seen.size() << " of " << model.size();
        out.SeekEnd();
    });
    auto writeAt = [](int64_t at, std::string bytes) {
        return Step([at, bytes](TextStream& out, std::string& model) {
            out.Seek(at);
            out.Write(bytes);
            model.replace(static_cast<size_t>(at), bytes.size(), bytes);
            out.SeekEnd();
        });
    };
    auto cutBack = [](int64_t at) {
        return Step([at](TextStream& out, std::string& model) {
            EXPECT_TRUE(out.CutBack(at));
            model.resize(static_cast<size_t>(at));
        });
    };
    auto size = Step([](TextStream& out, std::string& model) {
        EXPECT_EQ(out.Size(), static_cast<int64_t>(model.size()));
    });
    struct Row {
        const char* name;
        std::vector<Step> steps;
        bool watchHolds;
    } rows[] = {
        {"written and read back before a flush", {writeLines(3 * mib + 77), readAll, size}, true},
        {"written over inside the buffer under way",
         {writeLines(2 * mib + 5), writeAt(static_cast<int64_t>(mib) - 3, "XYZXYZ"), writeLines(mib)},
         false},
        // The scanner saw bytes that were cut: the watch ends.
        {"cut back into the buffer under way, written on",
         {writeLines(2 * mib + 5), cutBack(1500000), writeLines(mib)},
         false},
        {"sizes while writing",
         {writeLines(mib), size, writeLines(mib + 3), size, writeLines(5 * mib), size},
         true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        const std::string path = UserFile("behind.txt", "");
        auto out = TextStream::Open(path, TextStream::Mode::CreateReadWrite);
        ASSERT_TRUE(out);
        LineScanner scan(',', nullptr, nullptr);
        out->WatchWrites(&scan);
        std::string model;
        for (const Step& step : r.steps) step(*out, model);
        ASSERT_TRUE(out->Flush());
        EXPECT_EQ(out->WatchedBytes() >= 0, r.watchHolds);
        if (r.watchHolds) {
            EXPECT_EQ(out->WatchedBytes(), static_cast<int64_t>(model.size()));
            ASSERT_TRUE(scan.Finish(false));
            EXPECT_EQ(scan.Records, static_cast<int>(model.size() / 10));
        }
        out->WatchWrites(nullptr);
        ASSERT_TRUE(out->Close());
        EXPECT_EQ(ReadAll(path) == model, true);
    }
}

// Bytes this process has had read from the disk so far; -1 when the system does not say.
int64_t DiskBytesRead() {
    std::ifstream io("/proc/self/io");
    std::string key;
    int64_t value = 0;
    while (io >> key >> value)
        if (key == "read_bytes:") return value;
    return -1;
}

// Writing over a file whose pages have left the system's cache (the spare, long after it
// was written) reads nothing from the disk: every write but the last covers whole pages,
// and the last one goes past the cut end of the old bytes. A write ending inside a page
// makes the system read that page first.
// A stream counts the CRCs of the bytes it wrote in order from its file's start, its
// full buffers on its writing thread: they are those of a read of the file. Writes that
// go back or ahead, bytes copied in, a cut or bytes the file had lose them; a cut to
// nothing starts them again.
TEST_F(StreamTest, WrittenCrcsAreThoseOfTheFileWrittenInOrder) {
    const std::string big(3 * TextStream::BufferSize + 17, 'q');
    struct Row {
        const char* name;
        std::function<void(TextStream&)> write;
        bool kept;
    } rows[] = {
        {"in order, past the buffers", [&](TextStream& s) { s.Write(big), s.WriteLine("end"); }, true},
        {"nothing written", [](TextStream&) {}, true},
        {"written back over", [&](TextStream& s) { s.Write(big), s.Seek(5), s.Write("x"); }, false},
        {"a gap left", [&](TextStream& s) { s.Seek(5), s.Write(big); }, false},
        {"cut", [&](TextStream& s) { s.Write(big), s.Truncate(100); }, false},
        {"cut to nothing, written again",
         [&](TextStream& s) { s.Write(big), s.Truncate(0), s.Seek(0), s.Write(big); }, true},
        {"bytes copied in",
         [&](TextStream& s) {
             auto from = TextStream::Open(UserFile("from.txt", big), TextStream::Mode::Read);
             s.CopyFrom(*from, 10);
         },
         false},
    };
    for (const Row& r : rows)
        for (bool hadBytes : {false, true}) {
            SCOPED_TRACE(testing::Message() << r.name << (hadBytes ? ", over bytes the file had" : ""));
            const std::string path = UserFile("w.txt", hadBytes ? "old" : "");
            auto s = TextStream::Open(path, TextStream::Mode::ReadWrite);
            ASSERT_TRUE(s);
            r.write(*s);
            const BlockCrcs* crcs = s->WrittenCrcs();
            const bool kept = r.kept && (!hadBytes || std::string(r.name).starts_with("cut to nothing"));
            ASSERT_EQ(crcs != nullptr, kept);
            if (!crcs) continue;
            BlockCrcs read;
            const std::string bytes = ReadAll(path);
            read.Add(bytes.data(), bytes.size());
            EXPECT_EQ(crcs->FirstDifference(read), -1);
            EXPECT_EQ(crcs->Bytes, static_cast<int64_t>(bytes.size()));
        }
}

TEST_F(StreamTest, WritingOverAFileOutOfTheCacheReadsNothingFromTheDisk) {
    const std::string over = UserFile("spare.txt", std::string(3 * TextStream::BufferSize + 5000, 'X'));
    struct statfs fs {};
    ASSERT_EQ(::statfs(over.c_str(), &fs), 0);
    if (fs.f_type == 0x01021994 /* tmpfs */ || DiskBytesRead() < 0)
        GTEST_SKIP() << "the file system reads no pages from a disk";
    const int fd = ::open(over.c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::fsync(fd), 0);
    ASSERT_EQ(::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED), 0);
    ::close(fd);

    const std::string record = "4711,\x83\x5c\x83\x74\x83\x67,2026/12/14,abcdefghijklmnop";
    std::string expected;
    const int64_t before = DiskBytesRead();
    {
        auto out = TextStream::Overwrite(over);
        ASSERT_TRUE(out);
        for (int i = 0; i < 50000; ++i) {
            out->WriteLine(record);
            expected += record + "\r\n";
            if (i == 30000) { // a record longer than the buffer
                const std::string whole(TextStream::BufferSize + 77, 'L');
                out->Write(whole);
                expected += whole;
            }
        }
        EXPECT_EQ(out->Size(), static_cast<int64_t>(expected.size())); // as the commit asks before closing
        EXPECT_EQ(out->Tell(), static_cast<int64_t>(expected.size()));
        EXPECT_TRUE(out->Close());
    }
    EXPECT_EQ(DiskBytesRead() - before, 0);
    EXPECT_EQ(ReadAll(over), expected);
}

// Files handed over for removal are gone once the removals are finished, in the order
// given; a child process made by fork, which has no removing thread, removes at once.
TEST_F(StreamTest, FilesRemovedLaterAreGoneOnceTheRemovalsFinish) {
    std::vector<std::string> paths;
    for (int i = 0; i < 20; ++i)
        paths.push_back(UserFile("gone" + std::to_string(i), std::string(1000, 'x')));
    for (const std::string& p : paths) RemoveFileLater(p);
    FinishFileRemovals();
    for (const std::string& p : paths) EXPECT_FALSE(std::filesystem::exists(p)) << p;

    // A file made again under a name whose removal still waits is never the one removed.
    {
        FileRemovalHold late;
        const std::string again = UserFile("again", "old");
        RemoveFileLater(again);
        EXPECT_FALSE(std::filesystem::exists(again)) << "the name is free at once";
        UserFile("again", "new");
        FinishFileRemovals();
        EXPECT_EQ(ReadAll(again), "new");
        for (const auto& e : std::filesystem::directory_iterator(root_ / "user"))
            EXPECT_EQ(e.path().filename().string().find("removing"), std::string::npos) << e.path();
    }

    const std::string child = UserFile("child", "x");
    const pid_t pid = ::fork();
    if (pid == 0) {
        RemoveFileLater(child);
        ::_exit(std::filesystem::exists(child) ? 1 : 0);
    }
    int status = -1;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

TEST_F(StreamTest, WorkFolderIsPrivateAndNamesAreExclusive) {
    const std::string a = MakeTempFileName(), b = MakeTempFileName();
    ASSERT_FALSE(a.empty());
    EXPECT_NE(a, b);
    EXPECT_EQ(a.rfind(WorkFolder() + "/Dra", 0), 0u);
    EXPECT_EQ(a.substr(a.size() - 4), ".tmp");
    struct stat st {};
    ASSERT_EQ(stat(WorkFolder().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    // An existing name is never taken over.
    EXPECT_FALSE(CreateExclusiveFile(a));
    // A subfolder of the work folder.
    EXPECT_EQ(GetWorkFolder(nullptr, "sub"), WorkFolder() + "/sub");
}

TEST_F(StreamTest, AWorkFolderThatIsNotOurOwnFolderIsRefused) {
    std::filesystem::create_directories(root_ / "elsewhere");
    std::filesystem::create_directory_symlink(root_ / "elsewhere", WorkFolder());
    EXPECT_EQ(MakeTempFileName(), "");
    EXPECT_EQ(GetWorkFolder(nullptr, ""), "");
    EXPECT_TRUE(Shown(30098));
    EXPECT_EQ(S().OpenWorkingFile(nullptr, UserFile("a.csv", "a\r\n"), 1, ""), 0);
    EXPECT_TRUE(Shown(30099));
    EXPECT_TRUE(std::filesystem::is_empty(root_ / "elsewhere"));
}

TEST_F(StreamTest, AnOpenWorkFolderIsClosedAgain) {
    std::filesystem::create_directories(WorkFolder());
    chmod(WorkFolder().c_str(), 0777);
    ASSERT_FALSE(MakeTempFileName().empty());
    struct stat st {};
    ASSERT_EQ(stat(WorkFolder().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
}

// A store's destruction sweeps the work folder: a test process must never share it with
// another test process or with the program, even after a test moved it elsewhere.
TEST(TestProcessWorkFolder, IsPrivateToTheProcessAtEveryTestStart) {
    // The runtime folder is never used: on desktops it is a small memory-backed one.
    setenv("XDG_RUNTIME_DIR", "/elsewhere", 1);
    const char* root = std::getenv("TMPDIR");
    ASSERT_NE(root, nullptr);
    const std::filesystem::path r(root);
    EXPECT_EQ(r.filename().string().rfind("dravelton-test-", 0), 0u) << root;
    EXPECT_EQ(WorkFolderPath(), r.string() + "/Dravelton-" + std::to_string(::geteuid()));
    struct stat st {};
    ASSERT_EQ(stat(root, &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    unsetenv("XDG_RUNTIME_DIR");
}

} // namespace
} // namespace dv::test
