// The map of a workbook package as the office suite reads it: the content types
// ([Content_Types].xml), the relationships of a part (its "_rels/<name>.rels") with their
// targets resolved to part names, and the sheets a workbook part lists. Each is read from
// its part's XML by a handler of XmlReader.
#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/XmlReader.h"

namespace dv {

// The most entries a map, a relationships part or a workbook may list: far past any
// workbook, short of a part that would fill the memory with them.
inline constexpr size_t MaxMapEntries = 1 << 20;

// The part a relationship's target names, as the suite resolves it: %-escapes decoded,
// from the package's root when it begins with '/', else from the folder of `source`
// (the part whose relationship it is, "" for the package's own); "." and ".." followed.
// The name as it stands (not folded).
std::string ResolveTarget(std::string_view source, std::string_view target);

// The relationships part of `part` ("xl/workbook.xml" -> "xl/_rels/workbook.xml.rels";
// "" -> "_rels/.rels").
std::string RelationshipsPartOf(std::string_view part);

// [Content_Types].xml: the types by extension and by part.
class ContentTypesHandler : public XmlHandler {
public:
    void Start(int depth, std::string_view name, std::string_view uri,
               const XmlAttributes& attributes) override;
    // The type the map gives a part (by its name, else by its extension); empty when none.
    std::string TypeOf(std::string_view part) const;
    std::map<std::string, std::string> Defaults, Overrides; // keys folded

private:
    size_t entries_ = 0;
};

struct Relationship {
    std::string Id, Type;
    std::string Target; // the part it names, resolved (ResolveTarget); empty when external
    bool External = false;
    std::string ExternalTarget; // when External: the target as it stands
};

// A relationships part of the part `source`. Of two relationships with one id the first
// holds, as the suite takes it.
class RelationshipsHandler : public XmlHandler {
public:
    explicit RelationshipsHandler(std::string source) : source_(std::move(source)) {}
    void Start(int depth, std::string_view name, std::string_view uri,
               const XmlAttributes& attributes) override;
    const Relationship* Find(std::string_view id) const;
    // The first relationship whose type ends with "/<kind>" (transitional or strict).
    const Relationship* FirstOfType(std::string_view kind) const;
    std::vector<Relationship> All; // in the part's order, one per id

private:
    std::string source_;
    std::map<std::string, size_t> ids_; // into All
};

struct WorkbookSheet {
    std::string Name, RelationshipId;
    bool Hidden = false; // state "hidden" or "veryHidden"
};

// A workbook part: the sheets of its first <sheets>, wherever it stands (inside
// mc:AlternateContent too), in their order, and the sheet the book opens on: the
// activeTab of the first <workbookView> of its first <bookViews> (0 when none, or not a
// number).
class WorkbookHandler : public XmlHandler {
public:
    void Start(int depth, std::string_view name, std::string_view uri,
               const XmlAttributes& attributes) override;
    void End(int depth) override;
    std::vector<WorkbookSheet> Sheets;
    size_t ActiveTab = 0;

private:
    int sheetsDepth_ = 0; // of the <sheets> being read
    bool sheetsRead_ = false;
    int viewsDepth_ = 0; // of the <bookViews> being read
    bool viewRead_ = false;
};

} // namespace dv
