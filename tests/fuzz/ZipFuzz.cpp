// Fuzz target of the zip package reader: the input as a file, its directory read and every
// part unpacked. Nothing may crash or leak; a part never gives more than the size its
// entry records, and a part that reads whole gave exactly that size, with the CRC its
// entry records (taken again here with zlib), after a local header that agrees.
#include <zlib.h>

#include <cstdint>
#include <set>
#include <string>

#include "FuzzSupport.h"
#include "platform/ZipPackage.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path = (fuzz::Root("dv-fuzz-zip-") / "package.zip").string();
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    dv::ZipPackage package;
    if (!package.Open(path)) return 0;
    std::set<std::string> names;
    static char block[1 << 12];
    for (size_t i = 0; i < package.Entries().size(); ++i) {
        const dv::ZipEntry& entry = package.Entries()[i];
        fuzz::Check(names.insert(entry.Name).second, "two parts of one name");
        fuzz::Check(package.DataAt(i) + entry.Packed <= size, "a part past the file's end");
        dv::ZipPart part(package, i);
        uint64_t total = 0;
        uLong crc = crc32(0, nullptr, 0);
        int n;
        while ((n = part.Read(block, sizeof block)) > 0) {
            total += static_cast<uint64_t>(n);
            fuzz::Check(total <= entry.Size, "a part gave more than its recorded size");
            crc = crc32(crc, reinterpret_cast<const Bytef*>(block), static_cast<uInt>(n));
        }
        if (n == 0 && part.Whole()) {
            fuzz::Check(total == entry.Size, "a whole part of another size than recorded");
            fuzz::Check(crc == entry.Crc, "a whole part of another CRC than recorded");
            fuzz::Check(package.HeaderAgrees(i), "a whole part whose local header disagrees");
        }
    }
    return 0;
}
