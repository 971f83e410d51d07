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
        if (access_ == Access::Random || !MapWindow(offset, length)) return nullptr;
    }
    available = end_ - offset;
    return data_ + (offset - start_);
}

#ifdef _WIN32

bool MappedFile::Open(const std::string& path, Access access, int64_t windowBytes) {
    Close();
    access_ = access;
    window_ = std::max<int64_t>(windowBytes, MapGranularity());
    const int wlen = MultiByteToWideChar(CP_UTF8, 0, path.c_str(), -1, nullptr, 0);
    std::wstring wpath(static_cast<size_t>(wlen > 0 ? wlen : 1), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, path.c_str(), -1, wpath.data(), wlen);
    const DWORD flags = access == Access::FrontToBack ? FILE_FLAG_SEQUENTIAL_SCAN : FILE_FLAG_RANDOM_ACCESS;
    HANDLE f =
        CreateFileW(wpath.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | flags, nullptr);
    if (f == INVALID_HANDLE_VALUE) return false;
    LARGE_INTEGER size;
    if (!GetFileSizeEx(f, &size) || size.QuadPart <= 0) {
        CloseHandle(f);
        return false;
    }
    HANDLE m = CreateFileMappingW(f, nullptr, PAGE_READONLY, 0, 0, nullptr);
    if (!m) {
        CloseHandle(f);
        return false;
    }
    file_ = f;
    mapping_ = m;
    size_ = size.QuadPart;
    if (access == Access::FrontToBack) {
        // The first window tells whether the file can be mapped at all.
        if (MapWindow(0, 0)) return true;
        Close();
        return false;
    }
    {
        void* p = MapViewOfFile(m, FILE_MAP_READ, 0, 0, 0);
        if (!p) {
            Close();
            return false;
        }
        data_ = static_cast<const char*>(p);
        start_ = 0;
        end_ = size_;
    }
    return true;
}

bool MappedFile::MapWindow(int64_t offset, int64_t length) {
    Unmap();
    const int64_t start = offset / MapGranularity() * MapGranularity();
    const int64_t end = std::min(size_, std::max(start + window_, offset + length));
    const ULONGLONG at = static_cast<ULONGLONG>(start);
    void* p = MapViewOfFile(mapping_, FILE_MAP_READ, static_cast<DWORD>(at >> 32), static_cast<DWORD>(at),
                            static_cast<SIZE_T>(end - start));
    if (!p) return false;
    data_ = static_cast<const char*>(p);
    start_ = start;
    end_ = end;
    return true;
}

void MappedFile::Unmap() {
    if (data_) UnmapViewOfFile(data_);
    data_ = nullptr;
    start_ = end_ = 0;
}

void MappedFile::Close() {
    Unmap();
    if (mapping_) CloseHandle(mapping_);
    if (file_) CloseHandle(file_);
    mapping_ = file_ = nullptr;
    size_ = 0;
}

#else

bool MappedFile::Open(const std::string& path, Access access, int64_t windowBytes) {
    Close();
    access_ = access;
    window_ = std::max<int64_t>(windowBytes, MapGranularity());
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || st.st_size <= 0) {
        ::close(fd);
        return false;
    }
    size_ = st.st_size;
    if (access == Access::FrontToBack) {
        // Windows are mapped as they are read; the file's read-ahead grows for the scan.
        ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
        fd_ = fd;
        // The first window tells whether the file can be mapped at all.
        if (MapWindow(0, 0)) return true;
        Close();
        return false;
    }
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

bool MappedFile::MapWindow(int64_t offset, int64_t length) {
    // The window passed is unmapped: its pages leave this process (the system keeps
    // them cached only while it has the memory to spare).
    Unmap();
    const int64_t start = offset / MapGranularity() * MapGranularity();
    const int64_t end = std::min(size_, std::max(start + window_, offset + length));
    void* p = ::mmap(nullptr, static_cast<size_t>(end - start), PROT_READ, MAP_SHARED, fd_, start);
    if (p == MAP_FAILED) return false;
    ::madvise(p, static_cast<size_t>(end - start), MADV_SEQUENTIAL);
    data_ = static_cast<const char*>(p);
    start_ = start;
    end_ = end;
    return true;
}

void MappedFile::Unmap() {
    if (data_) ::munmap(const_cast<char*>(data_), static_cast<size_t>(end_ - start_));
    data_ = nullptr;
    start_ = end_ = 0;
}

void MappedFile::Close() {
    Unmap();
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    size_ = 0;
}

#endif

} // namespace dv
