// The document bridge: the only way of the program to word-processor documents, through
// the office suite (OfficeSuite). Every call is one complete run; failures are reported
// with the program's messages (no parent window) and a failure result. Texts are CP932;
// paths are native.
#pragma once

#include <string>
#include <vector>

namespace dv {

class CDocSub {
public:
    // The document's whole text, paragraphs ended by CR; empty when it cannot be read.
    std::string ReadWordDocumentText(const std::string& path);
    // Writes the document's text to textPath and a PDF/A of it to pdfPath (an empty path
    // skips that output). 1 when done, 0 when the suite is missing or the document could
    // not be read or converted.
    int ConvertWordDocument(const std::string& documentPath, const std::string& textPath,
                            const std::string& pdfPath);

    // Many documents at once (one suite run per kind of output). Done tells per document
    // whether ConvertWordDocument would have returned 1.
    struct Conversion {
        std::string Document, TextPath, PdfPath;
        bool Done = false;
    };
    void ConvertWordDocuments(std::vector<Conversion>& jobs);
    // The user stopped the suite in the last ConvertWordDocuments.
    bool Cancelled() const { return cancelled_; }

    // A new document holding the text, every "【term】" shaded in markerColour (0x00BBGGRR;
    // -1 marks nothing), saved as a document (asDocument != 0) or a PDF at path.
    // 1 when done, 0 when the suite is missing or wrote nothing.
    int SaveTextAsWordFile(const std::string& path, const std::string& text, int asDocument, int markerColour,
                           const std::string& term);

    // A document's text as the suite writes it (UTF-8, maybe with a byte-order mark,
    // LF line ends) in CP932 with paragraphs ended by CR.
    static std::string GetWordSelectionText(const std::string& suiteText);

private:
    bool cancelled_ = false;
};

// True when what the suite wrote as a document's text (UTF-8, maybe with a byte-order
// mark) is text: well-formed, not blanks alone, and mostly characters CP932 holds.
bool IsDocumentText(const std::string& suiteText);

// The text-file form of a document text: when it holds no CR LF pair, every CR becomes
// CR LF; a text that already holds one is kept as it is.
std::string DocumentTextFileBytes(const std::string& text);

// The HTML page the suite turns into a document for SaveTextAsWordFile (UTF-8).
std::string MarkedTextHtml(const std::string& cp932Text, int markerColour, const std::string& term);

} // namespace dv
