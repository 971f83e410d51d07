// CRC-32, MD5 and SHA-256 digests of files and byte buffers, as texts of hexadecimal
// digits, for the hash check, the file list and the text comparison.
//
// The algorithms are the published ones (CRC-32 of IEEE 802.3, its long runs by
// carry-less multiplication where the processor has it and the rest through zlib, MD5
// and SHA-256 through OpenSSL's libcrypto). A file is read from its start in large blocks
// and never held whole; a file of some size feeds the three digests on three threads
// from that one read.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/Ui.h"

namespace dv {

class Profile;
template <class S> class SettingList;

// The hash check's settings (processing 35), profile section "FileProp".
struct FileHashSettings {
    int Komoji = 0; // the digests shown in lower case

    static const SettingList<FileHashSettings>& Settings();
    void Load(Profile& profile);
    void Save(Profile& profile) const;
};

// Each byte as two lower-case hexadecimal digits.
std::string DigestToHex(const unsigned char* bytes, size_t count = 16);
// The value's four bytes, most significant first.
std::array<unsigned char, 4> Crc32ToBytes(uint32_t value);
// Two digest texts name the same digest: compared in lower case, byte by byte.
bool SameDigest(const std::string& a, const std::string& b);
// The digest text in lower case (lower not 0) or upper case.
std::string DigestCase(std::string text, int lower);

// Running MD5 and SHA-256 states (libcrypto contexts). Construction throws
// std::bad_alloc when the library cannot make its context.
class Md5State {
public:
    Md5State();
    ~Md5State();
    Md5State(const Md5State&) = delete;
    Md5State& operator=(const Md5State&) = delete;
    void Reset();

private:
    friend void Md5Update(Md5State&, const void*, size_t);
    friend std::array<unsigned char, 16> Md5Final(Md5State&);
    void* ctx_;
};
void Md5Update(Md5State& state, const void* bytes, size_t count);
std::array<unsigned char, 16> Md5Final(Md5State& state);

class Sha256State {
public:
    Sha256State();
    ~Sha256State();
    Sha256State(const Sha256State&) = delete;
    Sha256State& operator=(const Sha256State&) = delete;
    void Reset();

private:
    friend void Sha256Update(Sha256State&, const void*, size_t);
    friend std::array<unsigned char, 32> Sha256Final(Sha256State&);
    void* ctx_;
};
void Sha256Update(Sha256State& state, const void* bytes, size_t count);
std::array<unsigned char, 32> Sha256Final(Sha256State& state);

// The hashing half of the hash-check dialog. The file list and the text comparison
// use it alone; the dialog derives from it. Not for use by two threads at once.
class FileHasher {
public:
    FileHasher();
    virtual ~FileHasher();
    FileHasher(const FileHasher&) = delete;
    FileHasher& operator=(const FileHasher&) = delete;

    // 0: HashFile upper-cases its texts; not 0: they stay lower-case ("Komoji").
    int LowerCase = 0;
    // The value the next CRC step continues from (HashBuffer continues it).
    uint32_t RunningCrc = 0;
    // Result of the last Md5OfBuffer.
    std::array<unsigned char, 16> Md5Digest{};
    // Owner window of HashFile's messages.
    UiOwner MessageOwner = nullptr;

    // The three digests of a regular file (links followed). Returns 1 with the texts
    // set; 0 with them unchanged: after message 30060 (status unavailable or not a
    // regular file) or 30001 (no memory), silently when the file cannot be opened or read.
    // The status-bar progress goes 0..2: 1 after the read, 2 after the hashing, then 0.
    int HashFile(const std::string& path, std::string& crc, std::string& md5, std::string& sha256);

    // The digests of the bytes, lower-case; continues and updates RunningCrc.
    void HashBuffer(const void* bytes, int64_t count, std::string& crc, std::string& md5,
                    std::string& sha256);

    // The CRC-32 of the bytes continued from `running` (0 to start).
    static uint32_t Crc32Update(uint32_t running, const void* bytes, int64_t count);
    // MD5 of the bytes, from the initial state, into Md5Digest.
    void Md5OfBuffer(const void* bytes, size_t count);
    static std::array<unsigned char, 32> Sha256OfBuffer(const void* bytes, size_t count);

private:
    class Pipeline;
    bool HashStream(class NativeFile& file, uint32_t& crc, std::array<unsigned char, 16>& md5,
                    std::array<unsigned char, 32>& sha);
    std::unique_ptr<Pipeline> pipeline_; // started with the first large file
};

} // namespace dv
