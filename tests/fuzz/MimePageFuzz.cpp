// Fuzz target of the single-file web page (platform/MimePage): the input's first byte
// chooses a block size, the rest is a message. Nothing may crash or leak; the page and
// whether it is read do not depend on how the message was split; the page is never longer
// than the message; IsMimePage tells the same of the message and of its first bytes
// that hold its header block. The pages noted are the same in any blocks, lie within the
// message in its order, and the first, decoded from its place, is the page; a location
// resolved, resolved again, stays as it is.
#include <algorithm>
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
    dv::MimePageReader once([](const char*, size_t) {});
    once.Feed(message.data(), message.size());
    once.Finish();
    fuzz::Check(once.Parts.size() == reader.Parts.size() && once.PartsWhole == reader.PartsWhole &&
                    once.Location == reader.Location,
                "pages noted otherwise in other blocks");
    fuzz::Check(!reader.Parts.empty(), "a page read but not noted");
    int64_t last = 0;
    for (size_t k = 0; k < reader.Parts.size() && k < once.Parts.size(); ++k) {
        const dv::MimePart& p = reader.Parts[k];
        const dv::MimePart& q = once.Parts[k];
        fuzz::Check(p.Begin == q.Begin && p.End == q.End && p.Location == q.Location &&
                        p.Charset == q.Charset && p.Encoding == q.Encoding,
                    "a page noted otherwise in other blocks");
        fuzz::Check(last <= p.Begin && p.Begin <= p.End && p.End <= static_cast<int64_t>(message.size()),
                    "a page noted outside the message or out of order");
        last = p.End;
        const std::string location = dv::ResolveLocation(reader.Location, p.Location);
        fuzz::Check(dv::ResolveLocation(location, "") == location, "a location that moves when resolved");
    }
    if (reader.Parts.empty()) return 0;
    const dv::MimePart& first = reader.Parts[0];
    std::string decoded;
    dv::MimeBodyDecoder decoder(first.Encoding, [&](const char* p, size_t n) { decoded.append(p, n); });
    const auto at = static_cast<size_t>(first.Begin);
    for (size_t k = at; k < static_cast<size_t>(first.End); k += block)
        decoder.Feed(message.data() + k, std::min(block, static_cast<size_t>(first.End) - k));
    fuzz::Check(decoder.Finish() && decoded == whole, "the page decoded from its place differs");
    return 0;
}
