/*
 * Turns the XML that describes a package into lookup tables: content types by part or extension,
 * relationships by id, and a workbook's sheets with its opening tab. The handlers fill their
 * public fields as Start calls arrive, so TypeOf, Find and FirstOfType answer fully only once the
 * part has been read. Override names and internal relationship targets both pass through
 * ResolveTarget, which gives them one form without a leading slash. A list that passes
 * MaxMapEntries sets Refusal and takes no further entries.
 */
#include "platform/PackageMap.h"

#include <algorithm>

#include "platform/Ascii.h"

namespace dv {

namespace {

// An escape counts only when two hex digits follow, so "100%" stays as it is; "%41" gives 4 * 16 +
// 1 = 65, 'A'. Decoded text is not scanned again: "%2541" yields "%41".
std::string PercentDecoded(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        int hi, lo;
        if (s[i] == '%' && i + 2 < s.size() && (hi = HexDigitValue(s[i + 1])) >= 0 &&
            (lo = HexDigitValue(s[i + 2])) >= 0) {
            out += static_cast<char>(hi * 16 + lo);
            i += 2;
        } else {
            out += s[i];
        }
    }
    return out;
}

std::string FolderOf(std::string_view part) {
    const size_t slash = part.rfind('/');
    return slash == std::string_view::npos ? std::string() : std::string(part.substr(0, slash));
}

const std::string_view Tooful = "項目が多すぎます";

} // namespace

// Escapes are decoded before the split, so an escaped slash separates like a plain one. From
// "xl/worksheets/sheet1.xml", "../media/a.png" collects xl and worksheets, drops worksheets at
// "..", and ends as "xl/media/a.png".
std::string ResolveTarget(std::string_view source, std::string_view target) {
    const std::string decoded = PercentDecoded(target);
    const std::string joined = decoded.starts_with('/') ? decoded : FolderOf(source) + "/" + decoded;
    // These views point into `joined`, which must stay unchanged until the name is built.
    std::vector<std::string_view> segments;
    const std::string_view all(joined);
    for (size_t at = 0; at <= all.size();) {
        size_t end = all.find('/', at);
        if (end == std::string_view::npos) end = all.size();
        const std::string_view segment = all.substr(at, end - at);
        if (segment == "..") {
            // A ".." at the root is dropped, so the name cannot climb above the package.
            if (!segments.empty()) segments.pop_back();
        } else if (!segment.empty() && segment != ".") {
            segments.push_back(segment);
        }
        at = end + 1;
    }
    std::string name;
    for (std::string_view segment : segments) {
        if (!name.empty()) name += '/';
        name += segment;
    }
    return name;
}

std::string RelationshipsPartOf(std::string_view part) {
    const std::string folder = FolderOf(part);
    const size_t slash = part.rfind('/');
    const std::string_view leaf = slash == std::string_view::npos ? part : part.substr(slash + 1);
    return (folder.empty() ? "" : folder + "/") + "_rels/" + std::string(leaf) + ".rels";
}

void ContentTypesHandler::Start(int depth, std::string_view name, std::string_view, const XmlAttributes& a) {
    if (depth != 2) return;
    // Counts each child of the root, also unknown elements and duplicates that the maps ignore.
    if (++entries_ > MaxMapEntries) {
        Refusal = Tooful;
        return;
    }
    // emplace keeps the first entry of a repeated key.
    if (name == "Default")
        Defaults.emplace(AsciiLower(a.Value("Extension")), std::string(a.Value("ContentType")));
    else if (name == "Override")
        Overrides.emplace(AsciiLower(ResolveTarget("", a.Value("PartName"))),
                          std::string(a.Value("ContentType")));
}

std::string ContentTypesHandler::TypeOf(std::string_view part) const {
    const std::string key = AsciiLower(part);
    if (const auto o = Overrides.find(key); o != Overrides.end()) return o->second;
    const size_t dot = key.rfind('.');
    // The dot must lie in the last segment: "a.b/c" has no extension.
    if (dot == std::string::npos || key.find('/', dot) != std::string::npos) return {};
    const auto d = Defaults.find(key.substr(dot + 1));
    return d == Defaults.end() ? std::string() : d->second;
}

void RelationshipsHandler::Start(int depth, std::string_view name, std::string_view, const XmlAttributes& a) {
    if (depth != 2 || name != "Relationship") return;
    if (All.size() >= MaxMapEntries) {
        Refusal = Tooful;
        return;
    }
    const std::string_view id = a.Value("Id");
    // The index stored is the place the push_back below fills, so nothing may return between the
    // two.
    if (!ids_.emplace(std::string(id), All.size()).second) return; // the first of one id holds
    Relationship r;
    r.Id = id;
    r.Type = a.Value("Type");
    r.External = AsciiLower(a.Value("TargetMode")) == "external";
    if (r.External)
        r.ExternalTarget = a.Value("Target");
    else
        r.Target = ResolveTarget(source_, a.Value("Target"));
    All.push_back(std::move(r));
}

// The pointer leads into All, so a later Start that adds an entry may invalidate it.
const Relationship* RelationshipsHandler::Find(std::string_view id) const {
    const auto at = ids_.find(std::string(id));
    return at == ids_.end() ? nullptr : &All[at->second];
}

// The longer-than-kind test comes first so that the index of the slash is valid; the slash keeps
// "sheet" from matching a type that ends in "/worksheet".
const Relationship* RelationshipsHandler::FirstOfType(std::string_view kind) const {
    for (const Relationship& r : All)
        if (!r.External && r.Type.size() > kind.size() && r.Type.ends_with(kind) &&
            r.Type[r.Type.size() - kind.size() - 1] == '/')
            return &r;
    return nullptr;
}

// A nonzero depth marks the list being read, and only its direct children count. While one list is
// open, the start of the other is not looked for.
void WorkbookHandler::Start(int depth, std::string_view name, std::string_view, const XmlAttributes& a) {
    if (viewsDepth_ != 0) {
        if (depth != viewsDepth_ + 1 || name != "workbookView" || viewRead_) return;
        viewRead_ = true;
        const std::string_view tab = a.Value("activeTab");
        size_t n = 0;
        // Nine digits at most keep the value within 999999999; with any other character `n` is
        // discarded and ActiveTab stays 0.
        bool number = !tab.empty() && tab.size() <= 9;
        for (const char c : tab) {
            number = number && c >= '0' && c <= '9';
            n = n * 10 + static_cast<size_t>(c - '0');
        }
        if (number) ActiveTab = n;
        return;
    }
    if (sheetsDepth_ == 0) {
        if (name == "sheets" && !sheetsRead_) sheetsDepth_ = depth;
        if (name == "bookViews" && !viewRead_) viewsDepth_ = depth;
        return;
    }
    if (depth != sheetsDepth_ + 1 || name != "sheet") return;
    if (Sheets.size() >= MaxMapEntries) {
        Refusal = Tooful;
        return;
    }
    const std::string_view state = a.Value("state");
    Sheets.push_back({std::string(a.Value("name")), std::string(a.Value("id", "/relationships")),
                      state == "hidden" || state == "veryHidden"});
}

void WorkbookHandler::End(int depth) {
    if (sheetsDepth_ != 0 && depth == sheetsDepth_) {
        sheetsDepth_ = 0;
        sheetsRead_ = true;
    }
    if (viewsDepth_ != 0 && depth == viewsDepth_) {
        viewsDepth_ = 0;
        // Set even when the list held no workbookView, so a later bookViews is not read in its
        // place.
        viewRead_ = true;
    }
}

} // namespace dv
