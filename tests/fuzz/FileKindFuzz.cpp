// Fuzz target of what a file is by its bytes: the kind of its head (platform/FileKind)
// and the compound-file check of the input as a file (platform/CompoundFile). Nothing may
// crash, leak or read outside the file. (A text's reading has its own target,
// TextDecodeFuzz.)
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "platform/CompoundFile.h"
#include "platform/FileKind.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    (void)dv::KindOfHead(bytes);
    // The compound-file check, on a file that begins with the signature.
    const std::string path = (fuzz::Root("dv-fuzz-filekind-") / "book.xls").string();
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        const std::string signature("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
        out << signature << bytes;
    }
    dv::NativeFile file;
    if (file.Open(path, dv::NativeFile::Mode::Read)) (void)dv::CompoundFault(file);
    return 0;
}
