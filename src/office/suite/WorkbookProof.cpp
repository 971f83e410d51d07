#include "office/suite/WorkbookProof.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string_view>

#include "office/package/WorkbookParts.h"
#include "platform/XmlReader.h"
#include "platform/ZipPackage.h"

namespace dv {
namespace {

// ---- Names of the writer library's parts ---------------------------------------------------

bool EndsWith(std::string_view s, std::string_view end) {
    return s.size() > end.size() && s.substr(s.size() - end.size()) == end;
}

bool IsXmlPart(std::string_view name) {
    return EndsWith(name, ".xml") || EndsWith(name, ".rels") || EndsWith(name, ".vml");
}

// The sheet number of a worksheet part ("xl/worksheets/sheet<n>.xml"), 0 for other parts.
size_t SheetNumber(std::string_view name) {
    constexpr std::string_view Prefix = "xl/worksheets/sheet";
    if (!name.starts_with(Prefix) || !EndsWith(name, ".xml")) return 0;
    const std::string_view digits = name.substr(Prefix.size(), name.size() - Prefix.size() - 4);
    size_t n = 0;
    for (char c : digits) {
        if (c < '0' || c > '9' || n > 1'000'000) return 0;
        n = n * 10 + static_cast<size_t>(c - '0');
    }
    return n;
}

// ---- Sheets of the writer library --------------------------------------------------------

// Counts the row and cell start tags of a worksheet's text given block by block ("<row"
// and "<c", each followed by a blank, '>' or '/': the library escapes every '<' of a
// text, and writes these tags in sheetData alone), and keeps the text's last bytes.
class TagCount {
public:
    void Feed(const char* p, size_t n) {
        if (n == 0) return;
        if (held_ > 0) {
            // A tag begun at the end of the last block.
            char joined[2 * Look];
            const size_t more = std::min(n, Look);
            std::memcpy(joined, tag_, held_);
            std::memcpy(joined + held_, p, more);
            Scan(joined, held_ + more, held_);
        }
        held_ = 0;
        const size_t whole = n >= Look ? n - Look + 1 : 0; // tags that start there are seen whole
        Scan(p, n, whole);
        // A '<' in the last bytes: kept for the next block.
        for (size_t i = whole; i < n; ++i)
            if (p[i] == '<') {
                held_ = n - i;
                std::memcpy(tag_, p + i, held_);
                break;
            }
        const size_t keep = std::min(n, sizeof end_);
        std::memmove(end_, end_ + keep, sizeof end_ - keep);
        std::memcpy(end_ + sizeof end_ - keep, p + n - keep, keep);
        endLen_ = std::min(endLen_ + keep, sizeof end_);
    }
    SheetCount Count() const { return count_; }
    // The text ends with the end tag of its root (blanks after it allowed).
    bool Closed() const {
        std::string_view end(end_ + sizeof end_ - endLen_, endLen_);
        while (!end.empty() && std::string_view(" \t\r\n").find(end.back()) != std::string_view::npos)
            end.remove_suffix(1);
        return end.ends_with("</worksheet>");
    }

private:
    static constexpr size_t Look = 5; // "<row" and the byte after it
    static bool After(char c) { return c == ' ' || c == '>' || c == '/'; }
    // Counts the tags of p[0, n) that start before `until`.
    void Scan(const char* p, size_t n, size_t until) {
        const char* const stop = p + std::min(until, n);
        for (const char* t = p; t < stop && (t = static_cast<const char*>(std::memchr(t, '<', stop - t)));
             ++t) {
            const size_t left = p + n - t;
            if (left >= 3 && t[1] == 'c' && After(t[2]))
                ++count_.Cells;
            else if (left >= 5 && t[1] == 'r' && t[2] == 'o' && t[3] == 'w' && After(t[4]))
                ++count_.Rows;
        }
    }
    SheetCount count_;
    char tag_[Look];
    size_t held_ = 0;
    char end_[32];
    size_t endLen_ = 0;
};

// ---- The proof ------------------------------------------------------------------------------

// Reads each part by its name: a sheet ("xl/worksheets/sheet<n>.xml") through the tag
// count, other XML parts through the parser, the rest for their size and CRC alone.
// Stops at the first part that fails.
class ProofReader : public PartReader {
public:
    ProofReader(const ZipPackage& package, const std::vector<SheetCount>& sheets)
        : package_(package), sheets_(sheets), found_(sheets.size(), false) {}
    void Begin(size_t entry) override {
        name_ = &package_.Entries()[entry].Name;
        sheet_ = SheetNumber(*name_);
        if (sheet_ > 0 && sheet_ <= found_.size()) found_[sheet_ - 1] = true;
        tags_ = TagCount();
        xml_.reset(sheet_ == 0 && IsXmlPart(*name_) ? new XmlReader(plain_) : nullptr);
    }
    void Feed(const char* p, size_t n) override {
        if (sheet_ > 0)
            tags_.Feed(p, n);
        else if (xml_ && !xml_->Failed())
            xml_->Feed(p, n);
    }
    bool End(const PartBlock& end) override {
        Result.Part = *name_;
        Result.Result = WorkbookProof::PackageBroken;
        if (!end.Unpacked) return false;
        Result.Result = WorkbookProof::PartBroken;
        if (xml_ && !xml_->Finish()) return false;
        if (sheet_ > 0) {
            const SheetCount count = tags_.Count();
            if (!tags_.Closed()) return false;
            if (sheet_ <= sheets_.size() &&
                (count.Rows != sheets_[sheet_ - 1].Rows || count.Cells != sheets_[sheet_ - 1].Cells))
                return false;
        }
        Result.Result = WorkbookProof::Whole;
        return true;
    }
    WorkbookProof Result;
    const std::vector<bool>& Found() const { return found_; }

private:
    const ZipPackage& package_;
    const std::vector<SheetCount>& sheets_;
    std::vector<bool> found_;
    const std::string* name_ = nullptr;
    size_t sheet_ = 0;
    TagCount tags_;
    XmlHandler plain_;
    std::unique_ptr<XmlReader> xml_;
};

} // namespace

WorkbookProof ProveWorkbook(const std::string& path, const std::vector<SheetCount>& sheets) {
    ZipPackage package;
    if (!package.Open(path) || package.Entries().empty()) return {};
    std::vector<size_t> all(package.Entries().size());
    for (size_t i = 0; i < all.size(); ++i) all[i] = i;
    ProofReader reader(package, sheets);
    ReadParts(package, all, reader, {}, nullptr);
    if (!reader.Result) return reader.Result;
    for (size_t i = 0; i < sheets.size(); ++i)
        if (!reader.Found()[i]) {
            reader.Result.Result = WorkbookProof::PackageBroken;
            reader.Result.Part = "xl/worksheets/sheet" + std::to_string(i + 1) + ".xml";
            break;
        }
    return reader.Result;
}

} // namespace dv
