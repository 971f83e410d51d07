#include "platform/XmlReader.h"

#include <libxml/HTMLparser.h>
#include <libxml/parser.h>

#include <algorithm>
#include <cstring>
#include <mutex>

#include "platform/Ascii.h"

namespace dv {

namespace {

std::string_view View(const xmlChar* s) {
    return s ? std::string_view(reinterpret_cast<const char*>(s)) : std::string_view();
}

} // namespace

std::string_view XmlAttributes::Value(std::string_view name, std::string_view uriEnd) const {
    const auto* v = reinterpret_cast<const xmlChar* const*>(values_);
    if (!v) return {};
    if (html_) {
        // Pairs of name and value, ended by a null name.
        for (int i = 0; v[i]; i += 2)
            if (EqualNoCase(View(v[i]), name)) return View(v[i + 1]);
        return {};
    }
    for (int i = 0; i < count_; ++i) {
        const xmlChar* const* a = v + 5 * i; // local name, prefix, namespace, value, its end
        if (View(a[0]) != name) continue;
        if (!uriEnd.empty() && !View(a[2]).ends_with(uriEnd)) continue;
        return std::string_view(reinterpret_cast<const char*>(a[3]), static_cast<size_t>(a[4] - a[3]));
    }
    return {};
}

bool XmlAttributes::Has(std::string_view name) const {
    const auto* v = reinterpret_cast<const xmlChar* const*>(values_);
    if (!v) return false;
    if (html_) {
        for (int i = 0; v[i]; i += 2)
            if (EqualNoCase(View(v[i]), name)) return true;
        return false;
    }
    for (int i = 0; i < count_; ++i)
        if (View(v[5 * i]) == name) return true;
    return false;
}

struct XmlReader::State {
    XmlHandler& Handler;
    Mode Kind;
    xmlParserCtxtPtr Parser = nullptr;
    int Depth = 0;
    bool Dtd = false, TooDeep = false, Encoding = false, Refused = false, Failed = false;
    int FirstError = 0;
    // The first bytes, kept until there are four: libxml2 tells the encoding from them.
    char Head[4];
    size_t HeadLen = 0;

    State(XmlHandler& handler, Mode mode) : Handler(handler), Kind(mode) {}
    ~State() {
        if (!Parser) return;
        // The document the parser may have begun (none: no tree is asked for).
        if (Parser->myDoc) xmlFreeDoc(Parser->myDoc);
        Parser->myDoc = nullptr;
        if (Kind == Mode::Html)
            htmlFreeParserCtxt(Parser);
        else
            xmlFreeParserCtxt(Parser);
    }
    void Fail() {
        Failed = true;
        // Bytes that do not convert from the document's encoding end the input itself, no
        // fault of the document told.
        if (FirstError == 0 && Parser->errNo == static_cast<int>(XML_PARSER_EOF)) Encoding = true;
    }
    void Halt() {
        Failed = true;
        xmlStopParser(Parser);
    }
    void Check() {
        if (!Handler.Refusal.empty() && !Refused) {
            Refused = true;
            Halt();
        }
    }
    bool Enter() {
        if (Refused || TooDeep) return false;
        if (++Depth > MaxDepth) {
            TooDeep = true;
            Halt();
            return false;
        }
        return true;
    }
};

namespace {

XmlReader::State& Of(void* ctx) {
    return *static_cast<XmlReader::State*>(static_cast<xmlParserCtxtPtr>(ctx)->_private);
}

void StartNs(void* ctx, const xmlChar* name, const xmlChar*, const xmlChar* uri, int, const xmlChar**,
             int count, int, const xmlChar** attrs) {
    XmlReader::State& s = Of(ctx);
    if (!s.Enter()) return;
    s.Handler.Start(s.Depth, View(name), View(uri),
                    XmlAttributes(count, reinterpret_cast<const void* const*>(attrs), false));
    s.Check();
}

void EndNs(void* ctx, const xmlChar*, const xmlChar*, const xmlChar*) {
    XmlReader::State& s = Of(ctx);
    if (s.Refused || s.TooDeep) return;
    s.Handler.End(s.Depth--);
    s.Check();
}

void StartHtml(void* ctx, const xmlChar* name, const xmlChar** attrs) {
    XmlReader::State& s = Of(ctx);
    if (!s.Enter()) return;
    s.Handler.Start(s.Depth, View(name), {},
                    XmlAttributes(0, reinterpret_cast<const void* const*>(attrs), true));
    s.Check();
}

void EndHtml(void* ctx, const xmlChar*) {
    EndNs(ctx, nullptr, nullptr, nullptr);
}

void Characters(void* ctx, const xmlChar* text, int n) {
    XmlReader::State& s = Of(ctx);
    if (s.Refused || s.TooDeep || n <= 0) return;
    s.Handler.Text(std::string_view(reinterpret_cast<const char*>(text), static_cast<size_t>(n)));
    s.Check();
}

void CommentText(void* ctx, const xmlChar* text) {
    XmlReader::State& s = Of(ctx);
    if (s.Refused || s.TooDeep) return;
    s.Handler.Comment(View(text));
    s.Check();
}

// A DTD is refused where it begins, before its declarations are read.
void Doctype(void* ctx, const xmlChar*, const xmlChar*, const xmlChar*) {
    XmlReader::State& s = Of(ctx);
    s.Dtd = true;
    s.Halt();
}

// An HTML document's DOCTYPE names its version; nothing is read of it.
void HtmlDoctype(void*, const xmlChar*, const xmlChar*, const xmlChar*) {}

// No entity is declared: an undeclared one is no text (XML: a fault of the document).
xmlEntityPtr NoEntity(void*, const xmlChar*) {
    return nullptr;
}

bool IsEncodingFault(const xmlError* e) {
    return e->domain == XML_FROM_I18N || e->code == XML_ERR_UNKNOWN_ENCODING ||
           e->code == XML_ERR_UNSUPPORTED_ENCODING || e->code == XML_ERR_INVALID_ENCODING ||
           (e->code >= XML_I18N_NO_NAME && e->code <= XML_I18N_NO_OUTPUT);
}

// The parser's text is not shown: the first fault, and whether it was the encoding, are kept.
void Quiet(void* ctx, xmlErrorPtr e) {
    auto* parser = static_cast<xmlParserCtxtPtr>(e && e->ctxt ? e->ctxt : ctx);
    if (!parser || !parser->_private || !e || e->level < XML_ERR_ERROR) return;
    XmlReader::State& s = Of(parser);
    if (s.FirstError == 0) {
        s.FirstError = e->code;
        s.Encoding = IsEncodingFault(e);
    }
}

// Faults libxml2 tells through its generic channel (an encoding that fails to convert) are
// not printed: the reading's own state tells them.
void QuietGeneric(void*, const char*, ...) {}

} // namespace

XmlReader::XmlReader(XmlHandler& handler, Mode mode) : state_(std::make_unique<State>(handler, mode)) {}
XmlReader::~XmlReader() = default;

void XmlReader::Feed(const char* p, size_t n) {
    State& s = *state_;
    if (s.Failed) return;
    if (!s.Parser) {
        const size_t take = std::min(n, sizeof s.Head - s.HeadLen);
        std::memcpy(s.Head + s.HeadLen, p, take);
        s.HeadLen += take;
        p += take, n -= take;
        if (s.HeadLen < sizeof s.Head) return;
        static std::once_flag init;
        std::call_once(init, [] { xmlInitParser(); });
        // The generic channel is the thread's own.
        static thread_local const bool quiet = (xmlSetGenericErrorFunc(nullptr, &QuietGeneric), true);
        (void)quiet;
        xmlSAXHandler sax{};
        sax.initialized = XML_SAX2_MAGIC;
        sax.serror = &Quiet;
        sax.characters = &Characters;
        sax.cdataBlock = &Characters;
        sax.getEntity = &NoEntity;
        if (s.Kind == Mode::Html) {
            sax.internalSubset = &HtmlDoctype;
            sax.startElement = &StartHtml;
            sax.endElement = &EndHtml;
            sax.comment = &CommentText;
            s.Parser = htmlCreatePushParserCtxt(&sax, nullptr, nullptr, 0, nullptr, XML_CHAR_ENCODING_NONE);
            if (s.Parser)
                htmlCtxtUseOptions(s.Parser, HTML_PARSE_NONET | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING |
                                                 HTML_PARSE_NOIMPLIED);
        } else {
            sax.internalSubset = &Doctype;
            sax.externalSubset = &Doctype;
            sax.startElementNs = &StartNs;
            sax.endElementNs = &EndNs;
            s.Parser = xmlCreatePushParserCtxt(&sax, nullptr, nullptr, 0, nullptr);
            if (s.Parser)
                xmlCtxtUseOptions(s.Parser, XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
        }
        if (!s.Parser) {
            s.Failed = true;
            return;
        }
        s.Parser->_private = &s;
        // The first four bytes in one call: the encoding is told from them.
        Push(s.Head, s.HeadLen);
    }
    Push(p, n);
}

void XmlReader::Push(const char* p, size_t n) {
    State& s = *state_;
    // The parser takes at most an int's worth of bytes a call.
    for (size_t at = 0; at < n && !s.Failed;) {
        const int chunk = static_cast<int>(std::min<size_t>(n - at, 1 << 30));
        const int r = s.Kind == Mode::Html ? htmlParseChunk(s.Parser, p + at, chunk, 0)
                                           : xmlParseChunk(s.Parser, p + at, chunk, 0);
        if (s.Kind == Mode::Xml && r != 0) s.Fail();
        at += static_cast<size_t>(chunk);
    }
}

bool XmlReader::Finish() {
    State& s = *state_;
    // Fewer than four bytes in all: blanks after them (no XML document is that short).
    if (!s.Parser && !s.Failed && s.HeadLen > 0) Feed("    ", sizeof s.Head - s.HeadLen);
    if (s.Failed || !s.Parser) return false;
    if (s.Kind == Mode::Html) {
        htmlParseChunk(s.Parser, nullptr, 0, 1);
        return !s.Failed && !s.Encoding;
    }
    if (xmlParseChunk(s.Parser, nullptr, 0, 1) != 0) s.Fail();
    return !s.Failed && s.Parser->wellFormed && !s.Dtd && !s.TooDeep && !s.Refused;
}

bool XmlReader::Failed() const {
    return state_->Failed;
}

int XmlReader::Depth() const {
    return state_->Depth;
}

bool XmlReader::Settled() const {
    const State& s = *state_;
    if (s.Failed || !s.Parser || s.FirstError != 0 || s.Dtd || s.TooDeep || s.Refused || s.Encoding ||
        s.Parser->errNo != 0 || !s.Parser->wellFormed || s.Parser->nsWellFormed == 0)
        return false;
    const xmlParserInputPtr in = s.Parser->input;
    if (!in || (in->buf && in->buf->raw && xmlBufUse(in->buf->raw) != 0)) return false;
    for (const xmlChar* p = in->cur; p && p < in->end; ++p)
        if (*p != ' ' && *p != '\t' && *p != '\r' && *p != '\n') return false;
    return true;
}

std::string XmlReader::Reason() const {
    const State& s = *state_;
    if (s.Refused) return s.Handler.Refusal;
    if (s.Dtd) return "DTD を宣言しています";
    if (s.TooDeep) return "要素の入れ子が深すぎます";
    if (s.Encoding) return "文字コードが読めません";
    return s.Kind == Mode::Html ? "HTML として読めません" : "XML として正しくありません";
}

} // namespace dv
