// Reading one XML (or HTML) document given block by block with libxml2's streaming parser,
// without a tree: the handler sees each element's start (local name, namespace,
// attributes), its end and its character data. libxml2 tells the document's encoding
// from its first bytes and its declaration (UTF-8, UTF-16 with or without a byte-order
// mark, and the others it knows).
//
// Its limits: elements nest at most MaxDepth deep; an XML document that declares a DTD
// is refused where the DTD begins, so no entity is ever declared, expanded or loaded
// (only the five of XML itself and character references are read); nothing is fetched
// from a network. An HTML document's DOCTYPE declares no DTD and is read.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace dv {

// The attributes of a start tag, valid during the handler's call.
class XmlAttributes {
public:
    XmlAttributes(int count, const void* const* values, bool html)
        : count_(count), values_(values), html_(html) {}
    // The value of the attribute of local name `name` (an HTML name compared without case)
    // whose namespace ends with `uriEnd` (any when empty); empty when there is none.
    std::string_view Value(std::string_view name, std::string_view uriEnd = {}) const;
    bool Has(std::string_view name) const;

private:
    int count_;
    const void* const* values_;
    bool html_;
};

class XmlHandler {
public:
    virtual ~XmlHandler() = default;
    // depth: 1 for the root. name: the local name (HTML: lower case); uri: the namespace.
    virtual void Start(int depth, std::string_view name, std::string_view uri,
                       const XmlAttributes& attributes) {
        (void)depth, (void)name, (void)uri, (void)attributes;
    }
    virtual void End(int depth) { (void)depth; }
    virtual void Text(std::string_view text) { (void)text; }
    // A comment's text (HTML only; a page's conditional comments hold data of its own).
    virtual void Comment(std::string_view text) { (void)text; }
    // Set by the handler to refuse the document (the reading stops with this reason).
    std::string Refusal;
};

class XmlReader {
public:
    enum class Mode { Xml, Html };
    static constexpr int MaxDepth = 256;

    explicit XmlReader(XmlHandler& handler, Mode mode = Mode::Xml);
    ~XmlReader();
    XmlReader(const XmlReader&) = delete;
    XmlReader& operator=(const XmlReader&) = delete;

    void Feed(const char* p, size_t n);
    // The document ended: true when it read whole and sound.
    bool Finish();
    // The reading stopped at a fault already.
    bool Failed() const;
    // Why a document that did not read as sound is refused.
    std::string Reason() const;
    // How deep the reading is: the elements open where it stands.
    int Depth() const;
    // Nothing read so far was amiss (no fault told, however slight), and every byte fed
    // was read but for blanks the parser keeps until more comes: the document fed so far
    // ends between two items, not within one.
    bool Settled() const;

    struct State;

private:
    void Push(const char* p, size_t n);
    std::unique_ptr<State> state_;
};

} // namespace dv
