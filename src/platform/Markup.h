// Text put into markup (XML or HTML). In every form '&', '<' and '>' become entities;
// none of them is ever a byte of a double-byte CP932 character or of a UTF-8 one, so the
// bytes of either code go through as they are.
#pragma once

#include <string>
#include <string_view>

namespace dv {

enum class MarkupText {
    // An element's text: the three entities alone.
    Content,
    // An element's text in XML: a control byte other than TAB, LF and CR, which XML
    // cannot hold, becomes a blank.
    XmlContent,
    // An attribute's value in XML, in double quotes: as XmlContent, and '"' an entity;
    // TAB, LF and CR as references (the value would turn them into blanks).
    XmlAttribute,
    // A paragraph's text in HTML: '"' an entity, TAB a reference, and a blank that HTML
    // would fold (at the paragraph's start or after another blank) a no-break space.
    HtmlParagraph,
};

// Appends `text` to `out` as `how` says. `lastBlank` (HtmlParagraph) carries whether the
// paragraph so far ends with a blank over the pieces of one paragraph.
void AppendMarkup(std::string& out, std::string_view text, MarkupText how, bool* lastBlank = nullptr);

inline std::string Markup(std::string_view text, MarkupText how) {
    std::string out;
    AppendMarkup(out, text, how);
    return out;
}

} // namespace dv
