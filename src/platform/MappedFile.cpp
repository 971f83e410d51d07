#include "platform/MappedFile.h"

#include <algorithm>

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace dv {

namespace {

// Where a mapping may begin: a multiple of this many bytes of the file.
int64_t MapGranularity() {
#ifdef _WIN32
    static const int64_t granularity = [] {
        SYSTEM_INFO info;
        GetSystemInfo(&info);
        return static_cast<int64_t>(info.dwAllocationGranularity);
    }();
#else
    static const int64_t granularity = static_cast<int64_t>(::sysconf(_SC_PAGESIZE));
#endif
    return granularity;
}

} // namespace

MappedFile::~MappedFile() {
    Close();
}

const char* MappedFile::View(int64_t offset, int64_t length, int64_t& available) {
    available = 0;
    if (size_ <= 0 || offset < 0 || length < 0 || offset + length > size_) return nullptr;
    if (data_ == nullptr || offset < start_ || offset + length > end_) {
        if (access_ == Access::Random || !ReadWindow(offset, length)) return nullptr;
    }
    available = end_ - offset;
    return data_ + (offset - start_);
}

bool MappedFile::OpenFrontToBack(const std::string& path) {
    if (!file_.Open(path, NativeFile::Mode::Read)) return false;
    size_ = file_.Size();
    if (size_ > 0) return true;
    Close();
    return false;
}

bool MappedFile::ReadWindow(int64_t offset, int64_t length) {
    data_ = nullptr;
    start_ = end_ = 0;
    const int64_t n = std::min(size_ - offset, std::max(window_, length));
    if (buffer_.Size() < static_cast<size_t>(n)) {
        buffer_ = PageMemory();
        buffer_ = PageMemory(static_cast<size_t>(n));
    }
    const int64_t got = file_.ReadFullAt(offset, buffer_.Data(), static_cast<size_t>(n));
    if (got < length) return false; // a failed read, or a file cut since it was opened
    data_ = buffer_.Data();
    start_ = offset;
    end_ = offset + got;
    return true;
}

#ifdef _WIN32

bool MappedFile::Open(const std::string& path, Access access, int64_t windowBytes) {
    Close();
    access_ = access;
    window_ = std::max<int64_t>(windowBytes, MapGranularity());
    if (access == Access::FrontToBack) return OpenFrontToBack(path);
    const int wlen = MultiByteToWideChar(CP_UTF8, 0, path.c_str(), -1, nullptr, 0);
    std::wstring wpath(static_cast<size_t>(wlen > 0 ? wlen : 1), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, path.c_str(), -1, wpath.data(), wlen);
    HANDLE f =
        CreateFileW(wpath.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_RANDOM_ACCESS, nullptr);
    if (f == INVALID_HANDLE_VALUE) return false;
    LARGE_INTEGER size;
    if (!GetFileSizeEx(f, &size) || size.QuadPart <= 0) {
        CloseHandle(f);
        return false;
    }
    HANDLE m = CreateFileMappingW(f, nullptr, PAGE_READONLY, 0, 0, nullptr);
    CloseHandle(f); // the mapping keeps the file
    if (!m) return false;
    void* p = MapViewOfFile(m, FILE_MAP_READ, 0, 0, 0);
    if (!p) {
        CloseHandle(m);
        return false;
    }
    mapping_ = m;
    size_ = size.QuadPart;
    data_ = static_cast<const char*>(p);
    start_ = 0;
    end_ = size_;
    return true;
}

void MappedFile::Unmap() {
    if (data_ && access_ == Access::Random) UnmapViewOfFile(data_);
    data_ = nullptr;
    start_ = end_ = 0;
}

void MappedFile::Close() {
    Unmap();
    if (mapping_) CloseHandle(mapping_);
    mapping_ = nullptr;
    file_.Close();
    buffer_ = PageMemory();
    size_ = 0;
}

#else

bool MappedFile::Open(const std::string& path, Access access, int64_t windowBytes) {
    Close();
    access_ = access;
    window_ = std::max<int64_t>(windowBytes, MapGranularity());
    if (access == Access::FrontToBack) return OpenFrontToBack(path);
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || st.st_size <= 0) {
        ::close(fd);
        return false;
    }
    size_ = st.st_size;
    void* p = ::mmap(nullptr, static_cast<size_t>(size_), PROT_READ, MAP_SHARED, fd, 0);
    ::close(fd); // the mapping keeps the file
    if (p == MAP_FAILED) {
        size_ = 0;
        return false;
    }
    ::madvise(p, static_cast<size_t>(size_), MADV_RANDOM);
    data_ = static_cast<const char*>(p);
    start_ = 0;
    end_ = size_;
    return true;
}

void MappedFile::Unmap() {
    if (data_ && access_ == Access::Random)
        ::munmap(const_cast<char*>(data_), static_cast<size_t>(end_ - start_));
    data_ = nullptr;
    start_ = end_ = 0;
}

void MappedFile::Close() {
    Unmap();
    file_.Close();
    buffer_ = PageMemory();
    size_ = 0;
}

#endif

} // namespace dv
