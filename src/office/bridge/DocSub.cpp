#include "office/bridge/DocSub.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "common/Message.h"
#include "common/SjisChar.h"
#include "common/ToolFiles.h"
#include "office/suite/OfficeSuite.h"
#include "platform/Cp932.h"
#include "platform/Markup.h"
#include "platform/TempFiles.h"
#include "platform/Utf8.h"

namespace dv {

namespace fs = std::filesystem;

namespace {

// The whole of a file the suite made, read to its end; false when it cannot be read,
// the system's reason in `reason`.
bool ReadFileBytes(const std::string& path, std::string& bytes, std::string& reason) {
    NativeFile in;
    if (!in.Open(path, NativeFile::Mode::Read)) {
        reason = in.LastError();
        return false;
    }
    constexpr size_t Block = size_t(1) << 20;
    size_t have = 0;
    bytes.resize(static_cast<size_t>(std::max<int64_t>(in.Size(), 0)) + Block);
    for (;;) {
        if (bytes.size() - have < Block) bytes.resize(have + Block);
        const int64_t got = in.ReadAt(static_cast<int64_t>(have), bytes.data() + have, bytes.size() - have);
        if (got < 0) {
            reason = in.LastError();
            return false;
        }
        if (got == 0) break;
        have += static_cast<size_t>(got);
    }
    bytes.resize(have);
    return true;
}

// Puts a file the suite made at its destination, replacing what is there only with the
// complete file: a rename within the file system, else a copy to a temporary name
// beside the destination. False with the system's reason.
bool PlaceOutput(const std::string& made, const std::string& destination, std::string& reason) {
    std::error_code ec;
    fs::rename(fs::path(made), fs::path(destination), ec);
    if (!ec) return true;
    NativeFile in;
    ToolOutput out;
    if (!in.Open(made, NativeFile::Mode::Read)) {
        reason = in.LastError();
        return false;
    }
    if (!out.Create(destination)) {
        reason = out.LastError();
        return false;
    }
    out.CopyFrom(in, 0, in.Size());
    if (out.Commit(true)) return true;
    reason = out.LastError();
    return false;
}

// A file the suite wrote as PDF starts as one.
bool IsPdfFile(const std::string& path) {
    NativeFile in;
    char head[5] = {};
    return in.Open(path, NativeFile::Mode::Read) && in.ReadAt(0, head, sizeof head) == 5 &&
           std::string_view(head, 5) == "%PDF-";
}

// How the document bridge reports a run of the suite that failed as a whole.
constexpr SuiteMessages DocumentMessages{30340, 30425, 30015};

// The document's text from the file the suite wrote; false when it cannot be read whole
// (the system's reason in `reason`) or what is there is no text (see IsDocumentText).
bool ReadSuiteText(const std::string& made, std::string& text, std::string& reason) {
    std::string raw;
    if (!ReadFileBytes(made, raw, reason) || !IsDocumentText(raw)) return false;
    text = CDocSub::GetWordSelectionText(raw);
    return true;
}

} // namespace

std::string CDocSub::GetWordSelectionText(const std::string& suiteText) {
    std::string_view s(suiteText);
    if (s.substr(0, 3) == "\xEF\xBB\xBF") s.remove_prefix(3);
    // No-break spaces (which CP932 lacks) are blanks of the text.
    std::string utf8;
    utf8.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '\xC2' && i + 1 < s.size() && s[i + 1] == '\xA0') {
            utf8 += ' ';
            ++i;
        } else {
            utf8 += s[i];
        }
    }
    std::string text = Utf8ToCp932(utf8);
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
        out += text[i] == '\n' ? '\r' : text[i];
    }
    return out;
}

std::string DocumentTextFileBytes(const std::string& text) {
    if (text.find("\r\n") != std::string::npos) return text;
    std::string out;
    out.reserve(text.size() + text.size() / 16);
    for (char c : text) {
        out += c;
        if (c == '\r') out += '\n';
    }
    return out;
}

std::string MarkedTextHtml(const std::string& cp932Text, int markerColour, const std::string& term) {
    const std::string marker = Sjis(u8"【") + term + Sjis(u8"】");
    char colour[8] = "";
    if (markerColour != -1)
        std::snprintf(colour, sizeof colour, "%02X%02X%02X", markerColour & 0xFF, (markerColour >> 8) & 0xFF,
                      (markerColour >> 16) & 0xFF);
    std::string html = "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"></head><body>\n";
    size_t pos = 0;
    while (pos <= cp932Text.size()) {
        size_t end = cp932Text.find_first_of("\r\n", pos);
        if (end == std::string::npos) end = cp932Text.size();
        const std::string_view line = std::string_view(cp932Text).substr(pos, end - pos);
        html += "<p>";
        size_t from = 0;
        bool lastSpace = true;
        if (markerColour != -1) {
            for (size_t hit = FindAtCharStart(line, marker); hit != std::string_view::npos;
                 hit = FindAtCharStart(line, marker, from)) {
                AppendMarkup(html, Cp932ToUtf8(line.substr(from, hit - from)), MarkupText::HtmlParagraph,
                             &lastSpace);
                html += "<span style=\"background:#";
                html += colour;
                html += "\">";
                AppendMarkup(html, Cp932ToUtf8(marker), MarkupText::HtmlParagraph, &lastSpace);
                html += "</span>";
                from = hit + marker.size();
            }
        }
        AppendMarkup(html, Cp932ToUtf8(line.substr(from)), MarkupText::HtmlParagraph, &lastSpace);
        html += "</p>\n";
        if (end == cp932Text.size()) break;
        pos = end + (cp932Text.compare(end, 2, "\r\n") == 0 ? 2 : 1);
    }
    html += "</body></html>\n";
    return html;
}

bool IsDocumentText(const std::string& suiteText) {
    std::string_view s(suiteText);
    if (s.substr(0, 3) == "\xEF\xBB\xBF") s.remove_prefix(3);
    if (s.find('\0') != std::string_view::npos || !IsValidUtf8(s)) return false;
    // Characters that no CP932 text holds (the conversion marks each with a NUL) and
    // control characters other than the blanks and line ends of a text.
    const std::string cp932 = Utf8ToCp932(s, std::string_view("\0", 1));
    size_t chars = 0, foreign = 0;
    for (size_t i = 0; i < cp932.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(cp932[i]);
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v') continue;
        ++chars;
        if (c == 0 || c < 0x20 || c == 0x7F) ++foreign;
        if (IsCp932Lead(c) && i + 1 < cp932.size()) ++i;
    }
    // Nothing but blanks is no text; a read of something that is no document (the
    // suite reads such a file as 16-bit text) gives mostly characters of other scripts.
    return chars > 0 && foreign * 2 <= chars;
}

std::string CDocSub::ReadWordDocumentText(const std::string& path) {
    OfficeSuite suite;
    if (!ReportSuiteResult(nullptr, suite.Convert({path}, office::TextUtf8), DocumentMessages)) return {};
    std::string text, reason;
    if (suite.Outputs()[0].empty() || !ReadSuiteText(suite.Outputs()[0][0], text, reason)) {
        MessageBoxById(nullptr, WithReason(path, reason), 30015, mb::Ok | mb::IconError);
        return {};
    }
    return text;
}

int CDocSub::ConvertWordDocument(const std::string& documentPath, const std::string& textPath,
                                 const std::string& pdfPath) {
    std::vector<Conversion> one{Conversion{documentPath, textPath, pdfPath}};
    ConvertWordDocuments(one);
    return one[0].Done ? 1 : 0;
}

void CDocSub::ConvertWordDocuments(std::vector<Conversion>& jobs) {
    cancelled_ = false;
    for (auto& j : jobs) j.Done = true;
    for (const bool text : {true, false}) {
        std::vector<size_t> which;
        std::vector<std::string> inputs;
        for (size_t i = 0; i < jobs.size(); ++i) {
            if (!jobs[i].Done || (text ? jobs[i].TextPath : jobs[i].PdfPath).empty()) continue;
            which.push_back(i);
            inputs.push_back(jobs[i].Document);
        }
        if (inputs.empty()) continue;
        OfficeSuite suite;
        const OfficeSuite::Result r = suite.Convert(inputs, text ? office::TextUtf8 : office::PdfA);
        if (!ReportSuiteResult(nullptr, r, DocumentMessages)) {
            cancelled_ = r == OfficeSuite::Result::Cancelled;
            for (size_t i : which) jobs[i].Done = false;
            return;
        }
        for (size_t k = 0; k < which.size(); ++k) {
            Conversion& job = jobs[which[k]];
            const auto& made = suite.Outputs()[k];
            std::string body, unread;
            // A document the suite could not read, or read as something that is no
            // text (a damaged file), is a failure that names the document, and the
            // reason when its text could not be read.
            const bool read =
                !made.empty() && (text ? ReadSuiteText(made[0], body, unread) : IsPdfFile(made[0]));
            if (!read) {
                job.Done = false;
                MessageBoxById(nullptr, WithReason(job.Document, unread), 30015, mb::Ok | mb::IconError);
                continue;
            }
            const std::string& target = text ? job.TextPath : job.PdfPath;
            bool placed = false;
            std::string reason; // of a text that could not be written or placed
            if (text) {
                ToolOutput out;
                if (out.Create(target)) {
                    out.Write(DocumentTextFileBytes(body));
                    placed = out.Commit(true);
                }
                reason = out.LastError();
            } else {
                placed = PlaceOutput(made[0], target, reason);
            }
            if (!placed) {
                job.Done = false;
                ShowWriteFailure(nullptr, target, reason);
            }
        }
    }
}

int CDocSub::SaveTextAsWordFile(const std::string& path, const std::string& text, int asDocument,
                                int markerColour, const std::string& term) {
    OfficeSuite suite;
    const std::string folder = suite.MakeScratchFolder();
    if (folder.empty()) return 0;
    const std::string html = folder + "/text.html";
    {
        const std::string page = MarkedTextHtml(text, markerColour, term);
        std::ofstream out(html, std::ios::binary);
        out.write(page.data(), static_cast<std::streamsize>(page.size()));
        if (!out) return 0;
    }
    suite.ShownNames = {path};
    const OfficeSuite::Result r =
        suite.Convert({html}, asDocument ? office::WordDocument : office::PdfA, office::HtmlAsText);
    if (!ReportSuiteResult(nullptr, r, DocumentMessages)) return 0;
    if (suite.Outputs()[0].empty()) {
        MessageBoxById(nullptr, "", 30015, mb::Ok | mb::IconError);
        return 0;
    }
    if (std::string reason; !PlaceOutput(suite.Outputs()[0][0], path, reason)) {
        ShowWriteFailure(nullptr, path, reason);
        return 0;
    }
    return 1;
}

} // namespace dv
