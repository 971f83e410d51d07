/*
 * Escapes text in one pass: runs of unchanged bytes are appended whole, and each replaced byte
 * ends a run.
 */
#include "platform/Markup.h"

namespace dv {

void AppendMarkup(std::string& out, std::string_view text, MarkupText how, bool* lastBlank) {
    const bool xml = how == MarkupText::XmlContent || how == MarkupText::XmlAttribute;
    const bool quote = how == MarkupText::XmlAttribute || how == MarkupText::HtmlParagraph;
    size_t from = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        const char* by = nullptr;
        if (c == '&')
            by = "&amp;";
        else if (c == '<')
            by = "&lt;";
        else if (c == '>')
            by = "&gt;";
        else if (c == '"' && quote)
            by = "&quot;";
        else if (how == MarkupText::XmlAttribute && (c == '\t' || c == '\n' || c == '\r'))
            by = c == '\t' ? "&#9;" : c == '\n' ? "&#10;" : "&#13;";
        else if (xml && static_cast<unsigned char>(c) < 0x20 && c != '\t' && c != '\n' && c != '\r')
            by = " ";
        else if (how == MarkupText::HtmlParagraph && c == '\t')
            by = "&#9;";
        else if (how == MarkupText::HtmlParagraph && c == ' ' && lastBlank && *lastBlank)
            by = "&#160;";
        // Set after the test above has used the previous byte's value: of two blanks after a
        // letter, the first stays and the second becomes a no-break space. With a null
        // `lastBlank`, blanks stay as they are.
        if (how == MarkupText::HtmlParagraph && lastBlank) *lastBlank = c == ' ';
        if (!by) continue;
        // For "a<b", i = 1 appends "a" and the entity, `from` becomes 2, and the append after the
        // loop adds "b".
        out.append(text.data() + from, i - from).append(by);
        from = i + 1;
    }
    out.append(text.data() + from, text.size() - from);
}

} // namespace dv
