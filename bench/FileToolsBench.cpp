// The file tools' digests, file list and text distance against peers measured in the
// same run: md5sum, sha256sum, python3's zlib.crc32 and python3-levenshtein.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "Bench.h"
#include "HeadlessUi.h"
#include "common/AppState.h"
#include "common/RandomText.h"
#include "common/SjisPos.h"
#include "platform/Cp932.h"
#include "platform/Profile.h"
#include "platform/TempFiles.h"
#include "tools/FileHash.h"
#include "tools/FileList.h"

namespace {

namespace fs = std::filesystem;

using bench::Median;

// Seconds of one call, median over `runs`.
double Time(int runs, const std::function<void()>& f) {
    std::vector<double> t;
    for (int r = 0; r < runs; ++r) {
        const double t0 = bench::Now();
        f();
        t.push_back(bench::Now() - t0);
    }
    return Median(t);
}

void Shell(const std::string& command) {
    if (std::system(command.c_str()) != 0) std::fprintf(stderr, "failed: %s\n", command.c_str());
}

using bench::ShellQuote;

struct Rng {
    std::mt19937_64 engine{31};
    uint64_t Next() { return engine(); }
};

// CSV-like text lines of the given size, so that the counts have work as well.
std::string TextBytes(size_t size, Rng& rng) {
    std::string out;
    out.reserve(size + 64);
    while (out.size() < size) {
        out += std::to_string(rng.Next() % 100000) + ",name" + std::to_string(rng.Next() % 997) +
               ",2024/01/02,some text of the record\r\n";
    }
    out.resize(size);
    return out;
}

void WriteFile(const std::string& path, const std::string& bytes) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
}

// One digest alone over the file, read as HashFile reads it.
template <typename Feed> void ReadFeeding(const std::string& path, Feed feed) {
    dv::NativeFile f;
    f.Open(path, dv::NativeFile::Mode::Read);
    std::vector<unsigned char> block(size_t{2} << 20);
    int64_t pos = 0;
    for (;;) {
        const int64_t n = f.ReadAt(pos, block.data(), block.size());
        if (n <= 0) break;
        feed(block.data(), static_cast<size_t>(n));
        pos += n;
    }
}

int HashFileBench(const std::vector<std::string>& args) {
    const int64_t mib = args.empty() ? 1024 : std::stol(args[0]);
    const int runs = args.size() > 1 ? std::stoi(args[1]) : 5;
    bench::HeadlessUi ui;
    dv::MemoryProfile profile;
    dv::AppState app(ui, profile);
    const std::string path = (fs::temp_directory_path() / "dv_bench_hash.bin").string();
    {
        std::FILE* f = std::fopen(path.c_str(), "wb");
        Rng rng;
        std::vector<uint64_t> block((1 << 20) / 8);
        for (int64_t i = 0; i < mib; ++i) {
            for (auto& w : block) w = rng.Next();
            std::fwrite(block.data(), 1, block.size() * 8, f);
        }
        std::fclose(f);
    }
    Shell("cat " + ShellQuote(path) + " > /dev/null"); // in the page cache for every contender

    dv::FileHasher hasher;
    std::string crc, md5, sha;
    const double md5Ours = Time(runs, [&] {
        dv::Md5State s;
        ReadFeeding(path, [&](const unsigned char* p, size_t n) { dv::Md5Update(s, p, n); });
        dv::Md5Final(s);
    });
    const double md5Peer = Time(runs, [&] { Shell("md5sum " + ShellQuote(path) + " > /dev/null"); });
    const double shaOurs = Time(runs, [&] {
        dv::Sha256State s;
        ReadFeeding(path, [&](const unsigned char* p, size_t n) { dv::Sha256Update(s, p, n); });
        dv::Sha256Final(s);
    });
    const double shaPeer = Time(runs, [&] { Shell("sha256sum " + ShellQuote(path) + " > /dev/null"); });
    const double crcOurs = Time(runs, [&] {
        uint32_t c = 0;
        ReadFeeding(path, [&](const unsigned char* p, size_t n) {
            c = dv::FileHasher::Crc32Update(c, p, static_cast<int64_t>(n));
        });
    });
    const std::string py = "/usr/bin/python3 -c \"import sys,zlib\nc=0\nf=open(sys.argv[1],'rb')\n"
                           "while True:\n b=f.read(1<<20)\n if not b: break\n c=zlib.crc32(b,c)\n\" ";
    const double crcPeer = Time(runs, [&] { Shell(py + ShellQuote(path)); });
    const double all = Time(runs, [&] { hasher.HashFile(path, crc, md5, sha); });
    const double both = Time(runs, [&] {
        Shell("md5sum " + ShellQuote(path) + " > /dev/null");
        Shell("sha256sum " + ShellQuote(path) + " > /dev/null");
    });

    std::printf("hash-file: %lld MiB, medians of %d runs (ratio = ours / peer; below 1 is faster)\n",
                static_cast<long long>(mib), runs);
    std::printf("  MD5      %.3f s   md5sum            %.3f s   ratio %.2f\n", md5Ours, md5Peer,
                md5Ours / md5Peer);
    std::printf("  SHA-256  %.3f s   sha256sum         %.3f s   ratio %.2f\n", shaOurs, shaPeer,
                shaOurs / shaPeer);
    std::printf("  CRC-32   %.3f s   python3 zlib      %.3f s   ratio %.2f\n", crcOurs, crcPeer,
                crcOurs / crcPeer);
    std::printf("  HashFile %.3f s   md5sum+sha256sum  %.3f s   ratio %.2f; to md5sum alone %.2f\n", all,
                both, all / both, all / md5Peer);
    fs::remove(path);
    return 0;
}

int FileListBench(const std::vector<std::string>& args) {
    const int files = args.empty() ? 10000 : std::stoi(args[0]);
    const int64_t totalMib = args.size() > 1 ? std::stol(args[1]) : 1024;
    const int runs = args.size() > 2 ? std::stoi(args[2]) : 3;
    bench::HeadlessUi ui;
    dv::MemoryProfile profile;
    dv::AppState app(ui, profile);
    const fs::path root = fs::temp_directory_path() / "dv_bench_tree";
    fs::remove_all(root);
    const int perFolder = 1000;
    const int folders = (files + perFolder - 1) / perFolder;
    const size_t average = static_cast<size_t>(totalMib * 1024 * 1024 / files);
    Rng rng;
    const char* types[] = {".csv", ".txt", ".bin"};
    std::vector<std::string> listed = {root.string()};
    for (int d = 0; d < folders; ++d) {
        const fs::path dir = root / (std::to_string(d) + ".d");
        fs::create_directories(dir);
        listed.push_back(dir.string());
        for (int i = 0; i < perFolder && d * perFolder + i < files; ++i) {
            const size_t size = average / 2 + rng.Next() % average; // average / 2 .. 3 * average / 2
            WriteFile((dir / (std::to_string(i) + types[i % 3])).string(), TextBytes(size, rng));
        }
    }
    Shell("cat " + ShellQuote(root.string()) + "/*/* > /dev/null");

    size_t rows = 0;
    const double ours = Time(runs, [&] {
        rows = 0;
        for (const auto& folder : listed) rows += dv::FillFileList(folder).size();
    });
    const std::string list = "find " + ShellQuote(root.string()) + " -type f -print0 | xargs -0 ";
    const double peer = Time(runs, [&] {
        Shell(list + "md5sum > /dev/null");
        Shell(list + "sha256sum > /dev/null");
    });
    std::printf("file-list: %d files in %d folders, %lld MiB, %zu rows; medians of %d runs\n", files, folders,
                static_cast<long long>(totalMib), rows, runs);
    std::printf("  listings %.3f s   xargs md5sum + xargs sha256sum %.3f s   ratio %.2f\n", ours, peer,
                ours / peer);
    fs::remove_all(root);
    return 0;
}

int TextDistanceBench(const std::vector<std::string>& args) {
    const size_t bytes = args.empty() ? 300 * 1024 : std::stoul(args[0]);
    const int runs = args.size() > 1 ? std::stoi(args[1]) : 3;
    // Text of kana, kanji, letters and line ends; the second text has about 5 % edits.
    std::vector<std::string> alphabet;
    for (const char8_t* c : {u8"あ", u8"い", u8"う", u8"か", u8"の", u8"は", u8"東", u8"京", u8"都", u8"市",
                             u8"区", u8"タ", u8"ワ", u8"ー", u8"。", u8"、"})
        alphabet.push_back(dv::Sjis(c));
    for (char c = 'a'; c <= 'z'; ++c) alphabet.push_back(std::string(1, c));
    alphabet.push_back(" ");
    alphabet.push_back("\r\n");
    Rng rng;
    std::string a, b;
    while (a.size() < bytes) a += alphabet[rng.Next() % alphabet.size()];
    std::vector<std::string> chars;
    for (size_t i = 0; i < a.size();) {
        const size_t len = (static_cast<unsigned char>(a[i]) >= 0x81 && i + 1 < a.size()) ? 2 : 1;
        chars.push_back(a.substr(i, len));
        i += len;
    }
    for (const auto& c : chars) {
        const uint64_t r = rng.Next() % 100;
        if (r < 2) continue;                                     // deleted
        if (r < 4) b += alphabet[rng.Next() % alphabet.size()];  // inserted before
        b += r < 5 ? alphabet[rng.Next() % alphabet.size()] : c; // replaced or kept
    }
    const int ca = dv::CountCharsInByteRange(a, 0, -1), cb = dv::CountCharsInByteRange(b, 0, -1);
    std::string ours;
    const double t = Time(runs, [&] { ours = dv::EditDistanceText(a, ca, b, cb, 1); });

    const std::string pa = (fs::temp_directory_path() / "dv_bench_a.txt").string();
    const std::string pb = (fs::temp_directory_path() / "dv_bench_b.txt").string();
    WriteFile(pa, dv::Cp932ToUtf8(a));
    WriteFile(pb, dv::Cp932ToUtf8(b));
    const std::string py = "/usr/bin/python3 -c \"import sys,time,Levenshtein\n"
                           "a=open(sys.argv[1],encoding='utf-8',newline='').read()\n"
                           "b=open(sys.argv[2],encoding='utf-8',newline='').read()\n"
                           "t=time.perf_counter(); d=Levenshtein.distance(a,b); e=time.perf_counter()-t\n"
                           "print(d, e)\" " +
                           ShellQuote(pa) + " " + ShellQuote(pb);
    std::vector<double> peer;
    std::string peerDistance;
    for (int r = 0; r < runs; ++r) {
        std::FILE* p = popen(py.c_str(), "r");
        char line[128] = {};
        if (p && std::fgets(line, sizeof line, p)) {
            long d = 0;
            double s = 0;
            if (std::sscanf(line, "%ld %lf", &d, &s) == 2) {
                peer.push_back(s);
                peerDistance = std::to_string(d);
            }
        }
        if (p) pclose(p);
    }
    fs::remove(pa);
    fs::remove(pb);
    if (peer.empty()) {
        std::printf("text-distance: python3-levenshtein did not run\n");
        return 1;
    }
    std::printf("text-distance: %zu and %zu bytes (%d and %d characters); medians of %d runs\n", a.size(),
                b.size(), ca, cb, runs);
    std::printf("  EditDistanceText %.3f s (%s)   python3-levenshtein %.3f s (%s)   ratio %.3f\n", t,
                ours.c_str(), Median(peer), peerDistance.c_str(), t / Median(peer));
    return 0;
}

bench::Registration hashReg("hash-file", "[MiB=1024] [runs=5]", HashFileBench);
bench::Registration listReg("file-list", "[files=10000] [MiB=1024] [runs=3]", FileListBench);
bench::Registration distReg("text-distance", "[bytes=307200] [runs=3]", TextDistanceBench);

} // namespace
