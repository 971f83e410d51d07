#include "tools/FileHash.h"

#include <algorithm>
#include <new>
#include <system_error>
#include <thread>
#include <vector>

#include <openssl/evp.h>

#include "common/AppState.h"
#include "common/Message.h"
#include "common/Paths.h"
#include "common/SettingList.h"
#include "common/ToolFiles.h"
#include "platform/Ascii.h"
#include "platform/BlockQueue.h"
#include "platform/Crc32.h"
#include "platform/Profile.h"
#include "platform/TempFiles.h"

namespace dv {

const SettingList<FileHashSettings>& FileHashSettings::Settings() {
    static const SettingList<FileHashSettings> list{Flag("Komoji", &FileHashSettings::Komoji)};
    return list;
}

void FileHashSettings::Load(Profile& profile) {
    Settings().Load(profile, "FileProp", *this);
}

void FileHashSettings::Save(Profile& profile) const {
    Settings().Save(profile, "FileProp", *this);
}

namespace {

// Bytes of one read. Files below kParallelFrom are hashed on the calling thread.
constexpr size_t kBlockSize = size_t{2} << 20;
constexpr int kSlots = 4;
constexpr uint64_t kParallelFrom = uint64_t{64} << 10;

// The algorithms are fetched once: an implicit fetch on every start costs more than
// hashing a small file.
const EVP_MD* Md5Algorithm() {
    static const EVP_MD* md = [] {
        const EVP_MD* fetched = EVP_MD_fetch(nullptr, "MD5", nullptr);
        return fetched ? fetched : EVP_md5();
    }();
    return md;
}

const EVP_MD* Sha256Algorithm() {
    static const EVP_MD* md = [] {
        const EVP_MD* fetched = EVP_MD_fetch(nullptr, "SHA256", nullptr);
        return fetched ? fetched : EVP_sha256();
    }();
    return md;
}

EVP_MD_CTX* NewContext(const EVP_MD* md) {
    EVP_MD_CTX* ctx = EVP_MD_CTX_new();
    if (!ctx || EVP_DigestInit_ex(ctx, md, nullptr) != 1) {
        EVP_MD_CTX_free(ctx);
        throw std::bad_alloc();
    }
    return ctx;
}

void Restart(void* ctx, const EVP_MD* md) {
    EVP_DigestInit_ex(static_cast<EVP_MD_CTX*>(ctx), md, nullptr);
}

template <size_t N> std::array<unsigned char, N> Finish(void* ctx) {
    std::array<unsigned char, N> out{};
    unsigned int len = 0;
    EVP_DigestFinal_ex(static_cast<EVP_MD_CTX*>(ctx), out.data(), &len);
    return out;
}

// Fills the buffer from `pos` unless the file ends first: the byte count, -1 on an error.
int64_t ReadBlock(NativeFile& file, int64_t pos, unsigned char* buffer, size_t n) {
    size_t got = 0;
    while (got < n) {
        const int64_t r = file.ReadAt(pos + static_cast<int64_t>(got), buffer + got, n - got);
        if (r < 0) return -1;
        if (r == 0) break;
        got += static_cast<size_t>(r);
    }
    return static_cast<int64_t>(got);
}

// The CRC text: the value's 8 digits, most significant first, leading zeros kept.
std::string CrcText(uint32_t crc) {
    const auto bytes = Crc32ToBytes(crc);
    return DigestToHex(bytes.data(), bytes.size());
}

} // namespace

std::string DigestToHex(const unsigned char* bytes, size_t count) {
    static const char digits[] = "0123456789abcdef";
    std::string out(count * 2, '0');
    for (size_t i = 0; i < count; ++i) {
        out[2 * i] = digits[bytes[i] >> 4];
        out[2 * i + 1] = digits[bytes[i] & 0x0F];
    }
    return out;
}

std::array<unsigned char, 4> Crc32ToBytes(uint32_t value) {
    return {static_cast<unsigned char>(value >> 24), static_cast<unsigned char>(value >> 16),
            static_cast<unsigned char>(value >> 8), static_cast<unsigned char>(value)};
}

std::string DigestCase(std::string text, int lower) {
    return lower ? AsciiLower(text) : AsciiUpper(text);
}

bool SameDigest(const std::string& a, const std::string& b) {
    return DigestCase(a, 1) == DigestCase(b, 1);
}

Md5State::Md5State() : ctx_(NewContext(Md5Algorithm())) {}
Md5State::~Md5State() {
    EVP_MD_CTX_free(static_cast<EVP_MD_CTX*>(ctx_));
}
void Md5State::Reset() {
    Restart(ctx_, Md5Algorithm());
}
void Md5Update(Md5State& state, const void* bytes, size_t count) {
    EVP_DigestUpdate(static_cast<EVP_MD_CTX*>(state.ctx_), bytes, count);
}
std::array<unsigned char, 16> Md5Final(Md5State& state) {
    return Finish<16>(state.ctx_);
}

Sha256State::Sha256State() : ctx_(NewContext(Sha256Algorithm())) {}
Sha256State::~Sha256State() {
    EVP_MD_CTX_free(static_cast<EVP_MD_CTX*>(ctx_));
}
void Sha256State::Reset() {
    Restart(ctx_, Sha256Algorithm());
}
void Sha256Update(Sha256State& state, const void* bytes, size_t count) {
    EVP_DigestUpdate(static_cast<EVP_MD_CTX*>(state.ctx_), bytes, count);
}
std::array<unsigned char, 32> Sha256Final(Sha256State& state) {
    return Finish<32>(state.ctx_);
}

// ---------------------------------------------------------------------------
// One read feeding three digests on three threads: the calling thread reads blocks
// into a ring of slots and runs the CRC over each block it has handed on; an MD5 and
// a SHA-256 worker each take every block in order. A slot is read into again only
// when both workers have finished it.

class FileHasher::Pipeline {
public:
    // Throws when a thread cannot be started (the ones started are stopped first).
    Pipeline() : queue_(kSlots, 2, Block{std::vector<unsigned char>(kBlockSize), 0}) {
        try {
            for (int w = 0; w < 2; ++w)
                threads_[static_cast<size_t>(w)] = std::thread([this, w] { Work(w); });
        } catch (...) {
            Stop();
            throw;
        }
    }
    ~Pipeline() { Stop(); }

    // Hashes the file's bytes to the end; false on a read error. `afterRead` runs
    // once the last block has been read.
    template <typename AfterRead>
    bool Run(NativeFile& file, uint32_t& crc, std::array<unsigned char, 16>& md5,
             std::array<unsigned char, 32>& sha, AfterRead afterRead) {
        // The workers are idle here (every published block is consumed).
        uint32_t running = 0;
        md5_.Reset();
        sha_.Reset();
        bool ok = true;
        int64_t pos = 0;
        for (;;) {
            // Only the destructor stops the queue: a slot always comes.
            Block& block = *queue_.Fill();
            const int64_t n = ReadBlock(file, pos, block.Bytes.data(), kBlockSize);
            if (n < 0) {
                ok = false;
                break;
            }
            if (n == 0) break;
            block.Size = static_cast<size_t>(n);
            pos += n;
            queue_.Publish();
            // The block stays as it is until this thread fills the next one.
            running = Crc32Update(running, block.Bytes.data(), n);
            if (static_cast<size_t>(n) < kBlockSize) break; // whole blocks until the end
        }
        afterRead();
        queue_.WaitDrained();
        crc = running;
        md5 = Md5Final(md5_);
        sha = Sha256Final(sha_);
        return ok;
    }

private:
    struct Block {
        std::vector<unsigned char> Bytes;
        size_t Size = 0;
    };

    void Stop() {
        queue_.Stop();
        for (auto& t : threads_)
            if (t.joinable()) t.join();
    }

    void Work(int w) {
        while (const Block* block = queue_.Take(w)) {
            if (w == 0)
                Md5Update(md5_, block->Bytes.data(), block->Size);
            else
                Sha256Update(sha_, block->Bytes.data(), block->Size);
            queue_.Release(w);
        }
    }

    BlockQueue<Block> queue_;
    Md5State md5_;
    Sha256State sha_;
    std::array<std::thread, 2> threads_;
};

// ---------------------------------------------------------------------------

FileHasher::FileHasher() = default;
FileHasher::~FileHasher() = default;

uint32_t FileHasher::Crc32Update(uint32_t running, const void* bytes, int64_t count) {
    return Crc32(running, bytes, static_cast<size_t>(std::max<int64_t>(count, 0)));
}

void FileHasher::Md5OfBuffer(const void* bytes, size_t count) {
    Md5State state;
    Md5Update(state, bytes, count);
    Md5Digest = Md5Final(state);
}

std::array<unsigned char, 32> FileHasher::Sha256OfBuffer(const void* bytes, size_t count) {
    Sha256State state;
    Sha256Update(state, bytes, count);
    return Sha256Final(state);
}

void FileHasher::HashBuffer(const void* bytes, int64_t count, std::string& crc, std::string& md5,
                            std::string& sha256) {
    const size_t n = static_cast<size_t>(std::max<int64_t>(count, 0));
    RunningCrc = Crc32Update(RunningCrc, bytes, count);
    crc = CrcText(RunningCrc);
    Md5OfBuffer(bytes, n);
    md5 = DigestToHex(Md5Digest.data(), Md5Digest.size());
    const auto sha = Sha256OfBuffer(bytes, n);
    sha256 = DigestToHex(sha.data(), sha.size());
}

bool FileHasher::HashStream(NativeFile& file, uint32_t& crc, std::array<unsigned char, 16>& md5,
                            std::array<unsigned char, 32>& sha) {
    Ui& ui = App().GetUi();
    const int64_t size = file.Size();
    if (size < 0) return false;
    if (static_cast<uint64_t>(size) >= kParallelFrom && !pipeline_) {
        try {
            pipeline_ = std::make_unique<Pipeline>();
        } catch (const std::system_error&) {
            // No threads to be had: the calling thread hashes alone.
        }
    }
    if (static_cast<uint64_t>(size) >= kParallelFrom && pipeline_)
        return pipeline_->Run(file, crc, md5, sha, [&ui] { ui.SetProgressPos(1); });
    // On this thread, in blocks (more than one if the file grew since its size was read).
    std::vector<unsigned char> block(std::min<size_t>(kBlockSize, static_cast<size_t>(size) + 1));
    Md5State md5State;
    Sha256State shaState;
    crc = 0;
    for (int64_t pos = 0;;) {
        const int64_t n = ReadBlock(file, pos, block.data(), block.size());
        if (n < 0) return false;
        if (n == 0) break;
        pos += n;
        crc = Crc32Update(crc, block.data(), n);
        Md5Update(md5State, block.data(), static_cast<size_t>(n));
        Sha256Update(shaState, block.data(), static_cast<size_t>(n));
        if (static_cast<size_t>(n) < block.size()) break;
    }
    ui.SetProgressPos(1);
    md5 = Md5Final(md5State);
    sha = Sha256Final(shaState);
    return true;
}

int FileHasher::HashFile(const std::string& path, std::string& crc, std::string& md5, std::string& sha256) {
    const std::string name = GetShortPathIfLong(path);
    // Only regular files are read: a FIFO would wait for ever, a device never ends.
    if (!GetPathStatus(name).IsRegular) {
        ShowFileInfoFailure(MessageOwner, path);
        return 0;
    }
    Ui& ui = App().GetUi();
    RunningCrc = 0;
    ui.SetProgressRange(0, 2);
    ui.SetProgressPos(0);
    NativeFile file;
    if (!file.Open(name, NativeFile::Mode::Read)) return 0;
    uint32_t crcValue = 0;
    std::array<unsigned char, 16> md5Bytes{};
    std::array<unsigned char, 32> shaBytes{};
    try {
        if (!HashStream(file, crcValue, md5Bytes, shaBytes)) {
            ui.SetProgressPos(0);
            return 0;
        }
    } catch (const std::bad_alloc&) {
        ui.SetProgressPos(0);
        MessageBoxById(MessageOwner, "", 30001, mb::IconError);
        return 0;
    }
    ui.SetProgressPos(2);
    RunningCrc = crcValue;
    Md5Digest = md5Bytes;
    crc = CrcText(crcValue);
    md5 = DigestToHex(md5Bytes.data(), md5Bytes.size());
    sha256 = DigestToHex(shaBytes.data(), shaBytes.size());
    if (!LowerCase) {
        crc = DigestCase(crc, 0);
        md5 = DigestCase(md5, 0);
        sha256 = DigestCase(sha256, 0);
    }
    ui.SetProgressPos(0);
    return 1;
}

} // namespace dv
