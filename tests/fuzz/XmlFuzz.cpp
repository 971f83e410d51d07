// Fuzz target of the XML reading alone (XmlReader) and the package map read through it:
// the input as a content-types part, a relationships part and a workbook part, in blocks
// of a size the input chooses, and as an HTML document. Nothing may crash, leak or nest
// past the depth limit; a relationship's resolved target never climbs above the package's
// root or keeps an empty, "." or ".." segment.
#include <cstdint>
#include <string>
#include <string_view>

#include "FuzzSupport.h"
#include "platform/PackageMap.h"
#include "platform/XmlReader.h"

namespace {

class DepthWatch : public dv::XmlHandler {
public:
    void Start(int depth, std::string_view, std::string_view, const dv::XmlAttributes& a) override {
        fuzz::Check(depth >= 1 && depth <= dv::XmlReader::MaxDepth, "a depth past the limit");
        (void)a.Value("id", "/relationships");
    }
    void Text(std::string_view text) override { fuzz::Check(!text.empty(), "an empty text"); }
};

void Read(dv::XmlHandler& handler, std::string_view text, size_t block, dv::XmlReader::Mode mode) {
    dv::XmlReader reader(handler, mode);
    for (size_t at = 0; at < text.size(); at += block)
        reader.Feed(text.data() + at, std::min(block, text.size() - at));
    if (!reader.Finish()) fuzz::Check(!reader.Reason().empty(), "a refusal without a reason");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const size_t block = 1 + data[0] % 64;
    const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
    dv::ContentTypesHandler types;
    Read(types, text, block, dv::XmlReader::Mode::Xml);
    (void)types.TypeOf("xl/workbook.xml");
    dv::RelationshipsHandler rels("xl/workbook.xml");
    Read(rels, text, block, dv::XmlReader::Mode::Xml);
    for (const dv::Relationship& r : rels.All) {
        fuzz::Check(rels.Find(r.Id) == &r, "a relationship not found by its id");
        const std::string_view t(r.Target);
        fuzz::Check(!t.starts_with('/') && !t.ends_with('/') && t.find("//") == std::string_view::npos,
                    "an empty segment in a resolved target");
        for (std::string_view s : {"/../", "/./"})
            fuzz::Check(("/" + r.Target + "/").find(s) == std::string::npos,
                        "a dot segment in a resolved target");
    }
    dv::WorkbookHandler book;
    Read(book, text, block, dv::XmlReader::Mode::Xml);
    DepthWatch xml, html;
    Read(xml, text, block, dv::XmlReader::Mode::Xml);
    Read(html, text, block, dv::XmlReader::Mode::Html);
    return 0;
}
