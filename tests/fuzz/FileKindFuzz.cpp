// Fuzz target of what a file is by its bytes (platform/FileKind): the kind of its head,
// the text reading in blocks of a size the input chooses, and the compound-file check of
// the input as a file. Nothing may crash, leak or read outside the file; a text's reading
// does not depend on how its bytes were split into blocks.
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "platform/FileKind.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const size_t block = 1 + data[0] % 64;
    const std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    (void)dv::KindOfHead(bytes, true);
    dv::TextSniff whole, split;
    whole.Feed(bytes.data(), bytes.size());
    for (size_t at = 0; at < bytes.size(); at += block)
        split.Feed(bytes.data() + at, std::min(block, bytes.size() - at));
    const bool text = whole.Finish();
    fuzz::Check(split.Finish() == text && split.Charset == whole.Charset &&
                    split.Separator == whole.Separator,
                "a text read otherwise in other blocks");
    fuzz::Check(text == whole.Reason.empty(), "a text refused without a reason, or with one and read");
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
