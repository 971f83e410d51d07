// Fuzz target of the single-file web page (platform/MimePage): the input's first byte
// chooses a block size, the rest is a message. Nothing may crash or leak; the page and
// whether it is read do not depend on how the message was split; the page is never longer
// than the message; IsMimePage tells the same of the message and of its first bytes
// that hold its header block.
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "platform/MimePage.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const size_t block = 1 + data[0] % 64;
    const std::string message(reinterpret_cast<const char*>(data) + 1, size - 1);
    const bool known = dv::IsMimePage(message);
    const size_t blank = message.find("\n\n");
    if (blank != std::string::npos)
        fuzz::Check(dv::IsMimePage(message.substr(0, blank + 2)) == known,
                    "a header block known otherwise with more bytes after it");
    std::string whole, charset;
    const bool read = dv::MimePagePart(message, whole, charset);
    std::string parts;
    dv::MimePageReader reader([&](const char* p, size_t n) { parts.append(p, n); });
    for (size_t at = 0; at < message.size(); at += block)
        reader.Feed(message.data() + at, std::min(block, message.size() - at));
    fuzz::Check(reader.Finish() == read, "a page read otherwise in other blocks");
    if (!read) return 0;
    fuzz::Check(parts == whole && reader.Charset == charset, "a page that differs in other blocks");
    fuzz::Check(whole.size() <= message.size(), "a page longer than its message");
    return 0;
}
