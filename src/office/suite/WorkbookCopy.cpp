/*
 * Makes temporary files in the work folder: bytes as they stand, a text or web page turned into
 * UTF-8, or an .xlsx package put together from zip parts. A new file comes from NewCopy, is filled
 * and closed, and goes back as a CheckedCopy whose holder deletes the file when the last owner
 * lets go. A failure goes back as a CheckedCopy with a reason instead. The reading loops move
 * blocks of 1 MiB and hand what they wrote to feed, so a caller can use the content in the same
 * pass. PackageCopy needs its calls in order: Create, then Copy, Override and Relate, then Finish
 * once, which writes the content types and relationships gathered until then.
 */
#include "office/suite/WorkbookCopy.h"

#include <algorithm>
#include <cctype>

#include "document/WorkStore.h"
#include "platform/Ascii.h"
#include "platform/Markup.h"

namespace dv {
namespace {

// A new empty file for a copy, named with `extension`, in the work folder's
// CheckedFolder, with its holder. Empty when it cannot be made.
CheckedCopy NewCopy(const char* extension) {
    CheckedCopy copy;
    const std::string work = WorkFolderPath(), folder = work + PathSeparator() + CheckedFolder;
    // The work folder must exist before the folder inside it; when either cannot be made, Path
    // stays empty and the test below turns that into the reason.
    if (EnsurePrivateFolder(work) && EnsureFolder(folder))
        copy.Path = CreateUniqueTempFile(folder, "book", extension);
    // Hold points at no object: a shared_ptr made from null with a deleter still runs it when its
    // last owner goes, and that is what removes the file.
    if (copy.Path.empty())
        copy.Reason = CopyFailed;
    else
        copy.Hold = std::shared_ptr<void>(nullptr, [path = copy.Path](void*) { RemoveFile(path); });
    return copy;
}

std::string Attribute(std::string_view value) {
    return Markup(value, MarkupText::XmlAttribute);
}

// The next charset value that a meta element of `s` names from `from` on: its place
// `at` and length `length`; false when there is none.
bool NextMetaCharset(std::string_view s, size_t from, size_t& at, size_t& length) {
    for (size_t meta = FindNoCase(s, "<meta", from); meta != std::string_view::npos;
         meta = FindNoCase(s, "<meta", meta + 5)) {
        // An unclosed tag runs to the end of s. The view below keeps the start of s, so a position
        // found in it is also a position in s.
        const size_t end = std::min(s.find('>', meta), s.size());
        const std::string_view tag = s.substr(0, end);
        // A "charset" without "=" or without a value is passed over and the same tag searched
        // further. In content="text/html; charset=Shift_JIS" the value starts after "=" and stops
        // at the closing quote, giving length 9.
        for (size_t name = FindNoCase(tag, "charset", meta + 5); name != std::string_view::npos;
             name = FindNoCase(tag, "charset", name + 7)) {
            size_t i = name + 7;
            while (i < tag.size() && (tag[i] == ' ' || tag[i] == '\t' || tag[i] == '\r' || tag[i] == '\n'))
                ++i;
            if (i >= tag.size() || tag[i] != '=') continue;
            ++i;
            while (i < tag.size() && (tag[i] == ' ' || tag[i] == '\t' || tag[i] == '"' || tag[i] == '\''))
                ++i;
            size_t j = i;
            while (j < tag.size() && (std::isalnum(static_cast<unsigned char>(tag[j])) || tag[j] == '-' ||
                                      tag[j] == '_' || tag[j] == '.' || tag[j] == ':'))
                ++j;
            if (j == i) continue;
            at = i, length = j - i;
            return true;
        }
        if (end >= s.size()) break;
    }
    return false;
}

// A copy that failed: whatever was made of it goes, and `reason` is kept.
CheckedCopy Failed(CheckedCopy& copy, std::string reason) {
    // Assigning an empty CheckedCopy releases the Hold, and with it the file.
    copy = CheckedCopy();
    copy.Reason = std::move(reason);
    return std::move(copy);
}

} // namespace

CheckedCopy CopyWhole(NativeFile& file, int64_t size, const char* extension,
                      const std::function<bool()>& stopped, std::atomic<int64_t>* done,
                      const std::function<void(const char*, size_t)>& feed) {
    CheckedCopy copy = NewCopy(extension);
    auto fail = [&copy](std::string reason) { return Failed(copy, std::move(reason)); };
    NativeFile out;
    if (!copy || !out.Open(copy.Path, NativeFile::Mode::ReadWrite)) return fail(CopyFailed);
    constexpr size_t Block = 1 << 20;
    std::unique_ptr<char[]> block(new char[Block]);
    for (int64_t at = 0; at < size;) {
        // A stop leaves the reason empty, which tells it from a failure.
        if (stopped && stopped()) return fail({});
        const int64_t got = file.ReadFullAt(at, block.get(), Block);
        // Reading nothing before size is reached is a failure too: the file is shorter than the
        // caller said.
        if (got <= 0) return fail("読み込めません（" + file.LastError() + "）");
        if (!out.WriteAt(at, block.get(), static_cast<size_t>(got)))
            return fail(std::string(CopyFailed) + "（" + out.LastError() + "）");
        // Called without a test, unlike stopped and done, so feed must hold a function here; an
        // empty std::function would throw.
        feed(block.get(), static_cast<size_t>(got));
        at += got;
        if (done) done->store(at);
    }
    if (!out.Close()) return fail(std::string(CopyFailed) + "（" + out.LastError() + "）");
    return copy;
}

namespace {

// Writes lead, then raw decoded from code to UTF-8. feed gets the same bytes in the same order as
// the file, lead included, and first may change the opening piece before it is written.
CheckedCopy Decoded(const std::string& raw, TextCode code, const char* extension, const std::string& lead,
                    const std::function<void(std::string&)>& first, const std::function<bool()>& stopped,
                    const std::function<void(const char*, size_t)>& feed) {
    CheckedCopy copy = NewCopy(extension);
    auto fail = [&copy](std::string reason) { return Failed(copy, std::move(reason)); };
    NativeFile in, out;
    if (!copy || !in.Open(raw, NativeFile::Mode::Read) || !out.Open(copy.Path, NativeFile::Mode::ReadWrite))
        return fail(CopyFailed);
    // One decoder serves the whole file, since a character may be split between two blocks.
    TextDecoder decoder(code);
    constexpr size_t Block = 1 << 20;
    std::unique_ptr<char[]> block(new char[Block]);
    std::string text;
    int64_t written = 0;
    if (!lead.empty()) {
        if (!out.WriteAt(0, lead.data(), lead.size()))
            return fail(std::string(CopyFailed) + "（" + out.LastError() + "）");
        if (feed) feed(lead.data(), lead.size());
        written = static_cast<int64_t>(lead.size());
    }
    bool started = false;
    for (int64_t at = 0;;) {
        if (stopped && stopped()) return fail({});
        const int64_t got = in.ReadFullAt(at, block.get(), Block);
        if (got < 0) return fail("読み込めません（" + in.LastError() + "）");
        text.clear();
        // The end of the input takes one more round with got 0, where Finish may still give text
        // or find the input cut off; that text is written before the loop ends.
        const bool decoded =
            got > 0 ? decoder.Feed(block.get(), static_cast<size_t>(got), text) : decoder.Finish(text);
        if (!decoded) return fail(std::string("文字コードが読めません（") + TextCodeName(code) + "）");
        // A block may decode to nothing, so first waits for the first piece that holds text and
        // runs once at most.
        if (!started && !text.empty() && first) first(text);
        started = started || !text.empty();
        if (!text.empty() && !out.WriteAt(written, text.data(), text.size()))
            return fail(std::string(CopyFailed) + "（" + out.LastError() + "）");
        if (feed && !text.empty()) feed(text.data(), text.size());
        // Counted apart from at because decoding changes lengths: a two-byte CP932 kana becomes
        // three bytes of UTF-8.
        written += static_cast<int64_t>(text.size());
        if (got == 0) break;
        at += got;
    }
    if (!out.Close()) return fail(std::string(CopyFailed) + "（" + out.LastError() + "）");
    return copy;
}

} // namespace

CheckedCopy DecodedCopy(const std::string& raw, TextCode code, const std::function<bool()>& stopped,
                        const std::function<void(const char*, size_t)>& feed) {
    // A text whose first character is U+FEFF (after a byte-order mark of its own) keeps
    // it: the copy then opens with a byte-order mark, which every reader of it drops.
    auto keepLeadingFeff = [](std::string& text) {
        // For UTF-8 input EF BB BF EF BB BF 61 the decoder drops one mark and gives EF BB BF 61;
        // the insertion restores two, so a reader that drops one still sees U+FEFF.
        if (text.starts_with("\xEF\xBB\xBF")) text.insert(0, "\xEF\xBB\xBF");
    };
    return Decoded(raw, code, ".csv", {}, keepLeadingFeff, stopped, feed);
}

bool PageCharset(std::string_view head, TextCode& code) {
    size_t at = 0, length = 0;
    // Only the first charset named counts: when TextCodeOfName does not know it, later ones are
    // not tried.
    return NextMetaCharset(head, 0, at, length) && TextCodeOfName(head.substr(at, length), code);
}

CheckedCopy BytesCopy(std::string_view bytes, const char* extension) {
    CheckedCopy copy = NewCopy(extension);
    NativeFile out;
    // No bytes means no write, and the empty file made by NewCopy is the copy.
    if (copy && out.Open(copy.Path, NativeFile::Mode::ReadWrite) &&
        (bytes.empty() || out.WriteAt(0, bytes.data(), bytes.size())) && out.Close())
        return copy;
    CheckedCopy failed;
    failed.Reason = std::string(CopyFailed) + (out.LastError().empty() ? "" : "（" + out.LastError() + "）");
    return failed;
}

CheckedCopy PageCopy(const std::string& raw, TextCode code, const std::function<bool()>& stopped,
                     const std::function<void(const char*, size_t)>& feed) {
    // In <meta charset="Shift_JIS"> the value is at 15 with length 9; after the replacement the
    // search goes on at 20, past the five characters of "utf-8". Only the first decoded piece is
    // treated so.
    auto utf8 = [](std::string& text) {
        size_t at = 0, length = 0;
        for (size_t from = 0; NextMetaCharset(text, from, at, length); from = at + 5)
            text.replace(at, length, "utf-8");
    };
    // The lead puts a charset before everything else, so a page that names none still declares
    // UTF-8.
    return Decoded(raw, code, ".html", "<meta charset=\"utf-8\">\n", utf8, stopped, feed);
}

bool PackageCopy::Create() {
    copy_ = NewCopy(".xlsx");
    return copy_ && zip_.Create(copy_.Path);
}

void PackageCopy::Copy(const ZipEntry& entry, const std::string& name, ZipPart& part) {
    // The packed bytes go over as they are, so method, checksum and both sizes are taken from the
    // entry and nothing is compressed again.
    zip_.Begin(name, entry.Method, entry.Crc, entry.Packed, entry.Size);
    part.CopyPackedTo([this](const char* p, size_t n) { zip_.Write(p, n); });
}

void PackageCopy::Override(std::string part, std::string type) {
    overrides_.emplace_back(std::move(part), std::move(type));
}

void PackageCopy::Relate(const std::string& id, const std::string& type, const std::string& target) {
    Relate("xl/workbook.xml", id, type, target, false);
}

void PackageCopy::Relate(const std::string& source, const std::string& id, const std::string& type,
                         const std::string& target, bool external) {
    // Elements gather per source part, the empty source being the package itself, and are written
    // by Finish.
    relationships_[source] += "<Relationship Id=\"" + Attribute(id) + "\" Type=\"" + Attribute(type) +
                              "\" Target=\"" + Attribute(target) + "\"" +
                              (external ? " TargetMode=\"External\"/>" : "/>");
}

CheckedCopy PackageCopy::Finish(const std::string& officeType) {
    const std::string decl = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";
    const std::string pkg = "http://schemas.openxmlformats.org/package/2006/";
    std::string map = decl + "<Types xmlns=\"" + pkg + "content-types\">" +
                      "<Default Extension=\"rels\" "
                      "ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
                      "<Default Extension=\"xml\" ContentType=\"application/xml\"/>";
    for (const auto& [name, type] : overrides_)
        map += "<Override PartName=\"" + name + "\" ContentType=\"" + Attribute(type) + "\"/>";
    map += "</Types>";
    // Written this late because the overrides are complete only now.
    zip_.Add("[Content_Types].xml", map);
    // The package's own relationships open with the workbook's (its id one no other takes).
    relationships_[""].insert(0, "<Relationship Id=\"rIdBook\" Type=\"" + Attribute(officeType) +
                                     "\" Target=\"xl/workbook.xml\"/>");
    // Gives the workbook a relationships part even when no Relate named it; elements already
    // gathered stay.
    relationships_.try_emplace("xl/workbook.xml");
    for (const auto& [source, elements] : relationships_) {
        // "xl/workbook.xml" gives 3 and so "xl/_rels/workbook.xml.rels"; the empty source gives
        // "_rels/.rels", as npos + 1 wraps to 0.
        const size_t slash = source.rfind('/') + 1; // 0 for the package's own
        zip_.Add(source.substr(0, slash) + "_rels/" + source.substr(slash) + ".rels",
                 decl + "<Relationships xmlns=\"" + pkg + "relationships\">" + elements + "</Relationships>");
    }
    if (!zip_.Finish()) {
        CheckedCopy failed;
        failed.Reason = std::string(CopyFailed) + "（" + zip_.Error() + "）";
        return failed;
    }
    // The holder moves to the caller, so the file outlives this object; after a failure it stays
    // in copy_ and goes with it.
    return std::move(copy_);
}

} // namespace dv
