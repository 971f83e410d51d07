#include "platform/MappedFile.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace dv {

MappedFile::~MappedFile() {
    Close();
}

const char* MappedFile::View(int64_t offset, int64_t length, int64_t& available) {
    available = 0;
    if (data_ == nullptr || offset < 0 || length < 0 || offset + length > size_) return nullptr;
    available = size_ - offset;
    return data_ + offset;
}

#ifdef _WIN32

bool MappedFile::Open(const std::string& path) {
    Close();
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
    return true;
}

void MappedFile::Close() {
    if (data_) UnmapViewOfFile(data_);
    if (mapping_) CloseHandle(mapping_);
    mapping_ = nullptr;
    data_ = nullptr;
    size_ = 0;
}

#else

bool MappedFile::Open(const std::string& path) {
    Close();
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || st.st_size <= 0) {
        ::close(fd);
        return false;
    }
    void* p = ::mmap(nullptr, static_cast<size_t>(st.st_size), PROT_READ, MAP_SHARED, fd, 0);
    ::close(fd); // the mapping keeps the file
    if (p == MAP_FAILED) return false;
    ::madvise(p, static_cast<size_t>(st.st_size), MADV_RANDOM);
    size_ = st.st_size;
    data_ = static_cast<const char*>(p);
    return true;
}

void MappedFile::Close() {
    if (data_) ::munmap(const_cast<char*>(data_), static_cast<size_t>(size_));
    data_ = nullptr;
    size_ = 0;
}

#endif

} // namespace dv
