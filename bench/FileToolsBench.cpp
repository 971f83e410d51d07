// The file tools' digests, file list and text distance against peers in the same run,
// through the shared runner (alternated runs, medians), the digests and distances
// compared: md5sum, sha256sum, python3's zlib.crc32 and python3-levenshtein.
#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <random>
#include <sstream>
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

using bench::ShellQuote;

// The first word of each line of a file (the digests of md5sum and sha256sum), sorted.
std::vector<std::string> FirstWords(const std::string& path) {
    // Works for any output whose first column is free of spaces. A line without a blank is kept
    // whole, because find then gives npos and substr takes everything, which is how the bare
    // checksum printed by python3 is read too. Sorting makes the result independent of the order
    // in which the lines were written.
    std::vector<std::string> words;
    std::istringstream in(bench::ReadFile(path));
    for (std::string line; std::getline(in, line);) words.push_back(line.substr(0, line.find(' ')));
    std::sort(words.begin(), words.end());
    return words;
}

// Brings our hex digests to the lower case that md5sum and sha256sum print, so a plain string
// comparison is enough. The inner cast is needed because tolower is undefined for negative char
// values.
std::string Lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// The fixed seed gives the same data in every run, so timings of separate runs measure the same
// bytes. Each benchmark makes its own Rng and so starts the sequence from the beginning.
struct Rng {
    std::mt19937_64 engine{31};
    uint64_t Next() { return engine(); }
};

// CSV-like text lines of the given size, so that the counts have work as well.
std::string TextBytes(size_t size, Rng& rng) {
    std::string out;
    // The loop can overshoot by less than one line. The longest line is 50 bytes (5 digits, 5 for
    // ",name", 3 digits, 37 of fixed text), so 64 spare bytes avoid a reallocation.
    out.reserve(size + 64);
    while (out.size() < size) {
        out += std::to_string(rng.Next() % 100000) + ",name" + std::to_string(rng.Next() % 997) +
               ",2024/01/02,some text of the record\r\n";
    }
    // Cuts back to the exact size, which may leave the last record incomplete, without its CR LF.
    out.resize(size);
    return out;
}

// One digest alone over the file, read as HashFile reads it.
template <typename Feed> void ReadFeeding(const std::string& path, Feed feed) {
    // Hands the file to feed block by block in ascending order, so feed must carry its state from
    // one call to the next. The digests and the checksum share this loop, which keeps the reading
    // cost equal between them.
    dv::NativeFile f;
    f.Open(path, dv::NativeFile::Mode::Read);
    std::vector<unsigned char> block(size_t{2} << 20);
    int64_t pos = 0;
    for (;;) {
        const int64_t n = f.ReadAt(pos, block.data(), block.size());
        // Zero at the end of the file and a negative count both end the loop. The last block is
        // usually short, so feed gets n and not the block size: with full reads, 5 MiB arrive as
        // 2, 2 and 1 MiB.
        if (n <= 0) break;
        feed(block.data(), static_cast<size_t>(n));
        pos += n;
    }
}

int HashFileBench(const std::vector<std::string>& args) {
    const int64_t mib = args.empty() ? 1024 : std::stol(args[0]);
    // The index names the position of the run count among the arguments, after the size in MiB.
    const int runs = bench::RunsArg(args, 1);
    bench::BenchApp session;
    const std::string path = bench::TempPath("hash.bin");
    {
        std::FILE* f = std::fopen(path.c_str(), "wb");
        Rng rng;
        // 131072 words of 8 bytes are 1 MiB, so the loop below writes one block per MiB. The
        // enclosing scope ends with the file closed and the block freed before anything is timed.
        std::vector<uint64_t> block((1 << 20) / 8);
        for (int64_t i = 0; i < mib; ++i) {
            for (auto& w : block) w = rng.Next();
            std::fwrite(block.data(), 1, block.size() * 8, f);
        }
        std::fclose(f);
    }
    bench::Shell("cat " + ShellQuote(path) + " > /dev/null"); // in the page cache for every contender
    std::printf("hash-file: %lld MiB\n", static_cast<long long>(mib));
    const std::string md5Out = bench::TempPath("hash.md5"), shaOut = bench::TempPath("hash.sha"),
                      crcOut = bench::TempPath("hash.crc");
    // The digest goes to a file because the check reads it back after the command has run.
    const std::string md5sum = "md5sum " + ShellQuote(path) + " > " + ShellQuote(md5Out);
    const std::string sha256sum = "sha256sum " + ShellQuote(path) + " > " + ShellQuote(shaOut);
    // Reads the peer's output at the time of the check, since the file does not exist yet when the
    // pairs are set up. No output gives an empty string, which cannot equal one of our digests, so
    // a peer that printed nothing counts as a mismatch.
    auto peerDigest = [](const std::string& out) {
        const auto words = FirstWords(out);
        return words.empty() ? std::string() : words[0];
    };

    // Declared outside the pairs because the timed callables write them and the checks read them,
    // both by reference.
    std::string md5, sha, crc;
    bench::RunPair({"MD5",
                    "Md5Update over the file read in 2 MiB blocks as HashFile reads it",
                    [&] {
                        // A new state for each run; one kept across runs would go on hashing where
                        // the last run stopped.
                        dv::Md5State s;
                        ReadFeeding(path, [&](const unsigned char* p, size_t n) { dv::Md5Update(s, p, n); });
                        md5 = dv::DigestToHex(dv::Md5Final(s).data(), 16);
                        return true;
                    },
                    {{"md5sum", md5sum,
                      bench::CheckBy("the digest", [&] { return Lower(md5) == peerDigest(md5Out); })}}},
                   runs);
    bench::RunPair({"SHA-256",
                    "Sha256Update over the file read in 2 MiB blocks",
                    [&] {
                        dv::Sha256State s;
                        ReadFeeding(path,
                                    [&](const unsigned char* p, size_t n) { dv::Sha256Update(s, p, n); });
                        // 32 bytes of digest become 64 hex digits, where MD5 has 16 bytes and 32
                        // digits.
                        sha = dv::DigestToHex(dv::Sha256Final(s).data(), 32);
                        return true;
                    },
                    {{"sha256sum", sha256sum,
                      bench::CheckBy("the digest", [&] { return Lower(sha) == peerDigest(shaOut); })}}},
                   runs);
    // The line breaks are real ones inside the shell's double quotes, as python needs them for the
    // loop body. Passing c back into zlib.crc32 continues the checksum, so 1 MiB blocks give the
    // same value as the whole file at once. The text shown for this peer has a remark appended
    // that the shell could not run, hence the separate callable with py alone.
    const std::string py = "/usr/bin/python3 -c \"import sys,zlib\nc=0\nf=open(sys.argv[1],'rb')\n"
                           "while True:\n b=f.read(1<<20)\n if not b: break\n c=zlib.crc32(b,c)\n"
                           "print('%08x' % c)\" " +
                           ShellQuote(path) + " > " + ShellQuote(crcOut);
    bench::RunPair({"CRC-32",
                    "Crc32Update over the file read in 2 MiB blocks",
                    [&] {
                        // Starts at 0 and feeds each result into the next call, as the python3
                        // peer does, so the different block sizes do not affect the value.
                        uint32_t c = 0;
                        ReadFeeding(path, [&](const unsigned char* p, size_t n) {
                            c = dv::FileHasher::Crc32Update(c, p, static_cast<int64_t>(n));
                        });
                        char hex[16];
                        // Padded to eight digits like python's '%08x', because the two are
                        // compared as text: 0x1a2b becomes 00001a2b on both sides. Already lower
                        // case, so Lower is not needed.
                        std::snprintf(hex, sizeof hex, "%08x", c);
                        crc = hex;
                        return true;
                    },
                    {{"python3", py + "  (zlib.crc32 in 1 MiB blocks)",
                      bench::CheckBy("the checksum", [&] { return crc == peerDigest(crcOut); }),
                      [&] { return bench::Shell(py); }}}},
                   runs);
    dv::FileHasher hasher;
    std::string allCrc, allMd5, allSha;
    // The main peer runs its two commands one after the other and so goes through the file twice,
    // against one read by HashFile. The check covers the MD5 and SHA-256 only; allCrc is filled
    // but not compared.
    bench::RunPair({"HashFile",
                    "HashFile: CRC-32, MD5 and SHA-256 of the file in one read",
                    [&] { return hasher.HashFile(path, allCrc, allMd5, allSha) != 0; },
                    {{"md5sum+sha256sum", md5sum + " && " + sha256sum,
                      bench::CheckBy("the MD5 and SHA-256 digests",
                                     [&] {
                                         return Lower(allMd5) == peerDigest(md5Out) &&
                                                Lower(allSha) == peerDigest(shaOut);
                                     })},
                     {"md5sum", md5sum, bench::NotCompared("md5sum alone: one digest of the three")}}},
                   runs);
    for (const auto& f : {path, md5Out, shaOut, crcOut}) fs::remove(f);
    return 0;
}

int FileListBench(const std::vector<std::string>& args) {
    const int files = args.empty() ? 10000 : std::stoi(args[0]);
    const int64_t totalMib = args.size() > 1 ? std::stol(args[1]) : 1024;
    const int runs = bench::RunsArg(args, 2);
    bench::BenchApp session;
    const fs::path root = bench::TempPath("tree");
    // Files left from an earlier run would be found by find and hashed as well, so the tree starts
    // empty.
    fs::remove_all(root);
    const int perFolder = 1000;
    // Rounded up so that a partly filled last folder is counted: 2500 files give 3499 / 1000 = 3
    // folders.
    const int folders = (files + perFolder - 1) / perFolder;
    // With the defaults 1073741824 / 10000 = 107374 bytes. Sizes are drawn evenly around this
    // value, so the total comes close to the requested MiB but is not exact.
    const size_t average = static_cast<size_t>(totalMib * 1024 * 1024 / files);
    Rng rng;
    const char* types[] = {".csv", ".txt", ".bin"};
    // The root is listed too, which adds the rows of the numbered folders themselves.
    std::vector<std::string> listed = {root.string()};
    for (int d = 0; d < folders; ++d) {
        const fs::path dir = root / (std::to_string(d) + ".d");
        fs::create_directories(dir);
        listed.push_back(dir.string());
        // The second condition stops the last folder at the requested total: with 2500 files,
        // folder 2 ends after i = 499.
        for (int i = 0; i < perFolder && d * perFolder + i < files; ++i) {
            const size_t size = average / 2 + rng.Next() % average; // average / 2 .. 3 * average / 2
            bench::WriteFile((dir / (std::to_string(i) + types[i % 3])).string(), TextBytes(size, rng));
        }
    }
    // Reads every file once so that both sides start from the page cache. The wildcards stay
    // outside the quotes, otherwise the shell would not expand them.
    bench::Shell("cat " + ShellQuote(root.string()) + "/*/* > /dev/null");
    std::printf("file-list: %d files in %d folders, %lld MiB\n", files, folders,
                static_cast<long long>(totalMib));

    size_t rows = 0;
    std::vector<std::string> md5s, shas;
    const std::string md5Out = bench::TempPath("file-list.md5"), shaOut = bench::TempPath("file-list.sha");
    // A prefix to which each digest command is appended. Names pass separated by null bytes, and
    // xargs may split them over several calls, whose output lines simply follow one another.
    const std::string list = "find " + ShellQuote(root.string()) + " -type f -print0 | xargs -0 ";
    bench::RunPair(
        {"file-list",
         "FillFileList on each folder: every entry with its type, counts of folders, files, records and "
         "fields, size, times, CRC-32, MD5 and SHA-256",
         [&] {
             // Cleared in each run so that the check sees the digests of one pass; leftovers would
             // make the lists longer than the peer's.
             rows = 0;
             md5s.clear();
             shas.clear();
             for (const auto& folder : listed)
                 for (const dv::FileListRow& row : dv::FillFileList(folder)) {
                     // Counts folder rows as well, so the total printed at the end is larger than
                     // the number of files.
                     ++rows;
                     if (row.Folder) continue;
                     md5s.push_back(Lower(row.Cells[dv::flcol::Md5]));
                     shas.push_back(Lower(row.Cells[dv::flcol::Sha256]));
                 }
             return true;
         },
         {{"xargs md5sum+sha256sum",
           list + "md5sum > " + ShellQuote(md5Out) + " && " + list + "sha256sum > " + ShellQuote(shaOut) +
               "  (two of the listing's digests; no CRC, no counts)",
           bench::CheckBy("the MD5 and SHA-256 digests of every file, in any order",
                          [&] {
                              // Sorted here to keep the sorting out of the timed callable.
                              // Comparing sorted lists that keep duplicates also catches a file
                              // that is missing or listed twice.
                              std::sort(md5s.begin(), md5s.end());
                              std::sort(shas.begin(), shas.end());
                              return md5s == FirstWords(md5Out) && shas == FirstWords(shaOut);
                          }),
           [&] {
               return bench::Shell(list + "md5sum > " + ShellQuote(md5Out)) &&
                      bench::Shell(list + "sha256sum > " + ShellQuote(shaOut));
           }}}},
        runs);
    std::printf("  %zu rows listed\n", rows);
    fs::remove_all(root);
    fs::remove(md5Out);
    fs::remove(shaOut);
    return 0;
}

int TextDistanceBench(const std::vector<std::string>& args) {
    const size_t bytes = args.empty() ? 300 * 1024 : std::stoul(args[0]);
    const int runs = bench::RunsArg(args, 1);
    // Text of kana, kanji, letters and line ends; the second text has about 5 % edits.
    std::vector<std::string> alphabet;
    for (const char8_t* c : {u8"あ", u8"い", u8"う", u8"か", u8"の", u8"は", u8"東", u8"京", u8"都", u8"市",
                             u8"区", u8"タ", u8"ワ", u8"ー", u8"。", u8"、"})
        alphabet.push_back(dv::Sjis(c));
    // With the 16 double-byte characters, the blank and the line end this makes 44 entries, each
    // drawn with equal chance.
    for (char c = 'a'; c <= 'z'; ++c) alphabet.push_back(std::string(1, c));
    alphabet.push_back(" ");
    alphabet.push_back("\r\n");
    Rng rng;
    std::string a, b;
    while (a.size() < bytes) a += alphabet[rng.Next() % alphabet.size()];
    std::vector<std::string> chars;
    for (size_t i = 0; i < a.size();) {
        // A byte from 0x81 up is taken as the first of two. That holds here because the alphabet
        // has only ASCII and double-byte characters, no single-byte kana. Stepping over both bytes
        // means a second byte is never tested as a first one. CR and LF become separate
        // characters.
        const size_t len = (static_cast<unsigned char>(a[i]) >= 0x81 && i + 1 < a.size()) ? 2 : 1;
        chars.push_back(a.substr(i, len));
        i += len;
    }
    for (const auto& c : chars) {
        // Of 100 values, 0 and 1 drop the character, 2 and 3 put two random entries in its place,
        // 4 puts one, and 5 to 99 keep it. Losses and gains balance, so both texts stay about
        // equally long.
        const uint64_t r = rng.Next() % 100;
        if (r < 2) continue;                                     // deleted
        if (r < 4) b += alphabet[rng.Next() % alphabet.size()];  // inserted before
        b += r < 5 ? alphabet[rng.Next() % alphabet.size()] : c; // replaced or kept
    }
    // EditDistanceText takes the character counts beside the texts; they are taken here, outside
    // the timed part.
    const int ca = dv::CountCharsInByteRange(a, 0, -1), cb = dv::CountCharsInByteRange(b, 0, -1);
    // Holds the distance as formatted text. The peer prints with thousands separators to match, as
    // in 12,345, and print adds the line end that the check appends to ours.
    std::string ours;
    const std::string pa = bench::TempPath("distance-a.txt"), pb = bench::TempPath("distance-b.txt"),
                      out = bench::TempPath("distance.out");
    // The peer opens its files as UTF-8. Its newline='' keeps CR LF as two characters, as in our
    // text; python would otherwise read them as one and get another distance.
    bench::WriteFile(pa, dv::Cp932ToUtf8(a));
    bench::WriteFile(pb, dv::Cp932ToUtf8(b));
    std::printf("text-distance: %zu and %zu bytes (%d and %d characters)\n", a.size(), b.size(), ca, cb);
    // Built without a peer, which is added only if python3 can import the module. A result of "?"
    // makes the run count as failed.
    bench::Pair pair("text-distance", "EditDistanceText: the distance in characters of the two texts",
                     [&] { return (ours = dv::EditDistanceText(a, ca, b, cb, 1)) != "?"; });
    // The peer's time includes starting python3 and reading the two files (a few
    // milliseconds beside the distance).
    if (bench::Shell("/usr/bin/python3 -c 'import Levenshtein' 2> /dev/null"))
        pair.Peers.push_back(
            {"python3-levenshtein",
             "/usr/bin/python3 -c \"import sys,Levenshtein\n"
             "a=open(sys.argv[1],encoding='utf-8',newline='').read()\n"
             "b=open(sys.argv[2],encoding='utf-8',newline='').read()\n"
             "print(f'{Levenshtein.distance(a,b):,}')\" " +
                 ShellQuote(pa) + " " + ShellQuote(pb) + " > " + ShellQuote(out),
             bench::CheckBy("the distance", [&] { return bench::ReadFile(out) == ours + "\n"; })});
    else
        std::printf(
            "  no peer: python3-levenshtein is not installed (apt-get install python3-levenshtein)\n");
    bench::RunPair(pair, runs);
    std::printf("  distance %s\n", ours.c_str());
    // Without a peer the output file was never written; fs::remove just returns false for a
    // missing file.
    for (const auto& f : {pa, pb, out}) fs::remove(f);
    return 0;
}

// Objects at namespace scope, so they are constructed at program start. The defaults in the help
// are plain text and must be kept in step with the functions: 307200 is the 300 * 1024 of
// TextDistanceBench.
bench::Registration hashReg("hash-file", "[MiB=1024] [runs=5]", HashFileBench);
bench::Registration listReg("file-list", "[files=10000] [MiB=1024] [runs=3]", FileListBench);
bench::Registration distReg("text-distance", "[bytes=307200] [runs=3]", TextDistanceBench);

} // namespace
