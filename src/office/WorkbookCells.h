// The readers of a workbook's cells, one for each form the data of a workbook is read
// from: the shared strings and a sheet of a package, the XML of 2003, and an HTML
// document. Each is a handler of the streaming parser (platform/XmlReader) and counts the
// cells that hold a value, so that an empty result from the suite of a sheet that holds
// cells is known as a failure.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/PackageMap.h"
#include "platform/XmlReader.h"

namespace dv {

// A document's own namespace, its root's. The parser keeps one copy of each namespace's
// name for the document, so the same place is the same name; else the text is compared.
class RootNamespace {
public:
    void Set(std::string_view uri) {
        text_ = uri;
        at_ = uri.data();
    }
    bool Is(std::string_view uri) const {
        return uri.data() == at_ ? uri.size() == text_.size() : uri == text_;
    }

private:
    std::string text_;
    const char* at_ = nullptr;
};

// The shared strings: whether each holds text (its runs' text, not that of its phonetic
// reading), in the document's own namespace.
class StringsHandler : public XmlHandler {
public:
    void Start(int depth, std::string_view name, std::string_view uri, const XmlAttributes&) override {
        if (depth == 1) ns_.Set(uri);
        if (!ns_.Is(uri)) return;
        if (depth == 2 && name == "si") {
            if (Filled.size() >= MaxStrings) {
                Refusal = "文字列が多すぎます";
                return;
            }
            Filled.push_back(0);
        } else if (depth > 2 && !Filled.empty()) {
            if (name == "rPh" && phonetic_ == 0) phonetic_ = depth;
            if (name == "t" && phonetic_ == 0) text_ = depth;
        }
    }
    void End(int depth) override {
        if (depth == phonetic_) phonetic_ = 0;
        if (depth == text_) text_ = 0;
    }
    void Text(std::string_view) override {
        if (text_ != 0) Filled.back() = 1;
    }
    static constexpr size_t MaxStrings = size_t{1} << 28;
    std::vector<char> Filled;

private:
    RootNamespace ns_;
    int phonetic_ = 0, text_ = 0;
};

// A worksheet: its cells whose value is not empty, in the document's own namespace
// (c under sheetData > row; its v, or the text of its inline string). A shared string's
// cell counts when the string holds text.
class SheetHandler : public XmlHandler {
public:
    explicit SheetHandler(const std::vector<char>& strings) : strings_(strings) {}
    void Start(int depth, std::string_view name, std::string_view uri, const XmlAttributes& a) override {
        if (depth == 1) ns_.Set(uri);
        if (!ns_.Is(uri)) return;
        if (depth == 2)
            inData_ = name == "sheetData";
        else if (depth == 3 && inData_)
            inRow_ = name == "row";
        else if (depth == 4 && inRow_ && name == "c") {
            inCell_ = true;
            shared_ = a.Value("t") == "s";
            filled_ = false;
            index_.clear();
        } else if (depth == 5 && inCell_) {
            if (name == "v") value_ = depth;
            if (name == "is") inline_ = depth;
        } else if (inline_ != 0 && depth > inline_) {
            if (name == "rPh" && phonetic_ == 0) phonetic_ = depth;
            if (name == "t" && phonetic_ == 0) text_ = depth;
        }
    }
    void End(int depth) override {
        if (depth == 2) inData_ = false;
        if (depth == 3) inRow_ = false;
        if (depth == value_) value_ = 0;
        if (depth == inline_) inline_ = 0;
        if (depth == phonetic_) phonetic_ = 0;
        if (depth == text_) text_ = 0;
        if (depth == 4 && inCell_) {
            inCell_ = false;
            if (shared_) filled_ = SharedFilled();
            if (filled_) ++Cells;
        }
    }
    void Text(std::string_view text) override {
        if (value_ != 0) {
            filled_ = true;
            if (shared_ && index_.size() < 24) index_.append(text.substr(0, 24));
        } else if (text_ != 0) {
            filled_ = true;
        }
    }
    int64_t Cells = 0;

private:
    bool SharedFilled() const {
        std::string_view digits(index_);
        while (!digits.empty() && (digits.front() == ' ' || digits.front() == '\t' ||
                                   digits.front() == '\r' || digits.front() == '\n'))
            digits.remove_prefix(1);
        while (!digits.empty() && (digits.back() == ' ' || digits.back() == '\t' || digits.back() == '\r' ||
                                   digits.back() == '\n'))
            digits.remove_suffix(1);
        if (digits.empty() || digits.size() > 18) return false;
        uint64_t n = 0;
        for (char c : digits) {
            if (c < '0' || c > '9') return false;
            n = n * 10 + static_cast<uint64_t>(c - '0');
        }
        return n < strings_.size() && strings_[n] != 0;
    }
    const std::vector<char>& strings_;
    RootNamespace ns_;
    std::string index_;
    bool inData_ = false, inRow_ = false, inCell_ = false, shared_ = false, filled_ = false;
    int value_ = 0, inline_ = 0, phonetic_ = 0, text_ = 0;
};

inline constexpr std::string_view SpreadsheetNs = "urn:schemas-microsoft-com:office:spreadsheet";

// A spreadsheet saved as one XML document (the XML of 2003): a Workbook root in its
// namespace, and the cells whose Data holds text in each Worksheet.
class Xml2003Handler : public XmlHandler {
public:
    void Start(int depth, std::string_view name, std::string_view uri, const XmlAttributes& a) override {
        if (depth == 1) {
            if (name != "Workbook" || uri != SpreadsheetNs)
                Refusal = "Excel 2003 XML のブックではありません（" + std::string(name.substr(0, 64)) + "）";
            return;
        }
        if (uri != SpreadsheetNs) return;
        if (depth == 2 && name == "Worksheet") {
            if (Cells.size() >= MaxMapEntries) {
                Refusal = "シートが多すぎます";
                return;
            }
            Cells.push_back(0);
            Names.emplace_back(a.Value("Name", "office:spreadsheet"));
        } else if (depth == 5 && name == "Cell" && !Cells.empty()) {
            cell_ = true;
            filled_ = false;
        } else if (depth == 6 && cell_ && name == "Data") {
            data_ = true;
        }
    }
    void End(int depth) override {
        if (depth == 6) data_ = false;
        if (depth == 5 && cell_) {
            cell_ = false;
            if (filled_) ++Cells.back();
        }
    }
    void Text(std::string_view) override {
        if (data_) filled_ = true;
    }
    std::vector<int64_t> Cells;
    std::vector<std::string> Names;

private:
    bool cell_ = false, data_ = false, filled_ = false;
};

} // namespace dv
