// Fuzz target of the reading of a web page's tables (PageTables): the input as a page
// (as its copy holds it: UTF-8 without control characters, naming UTF-8 first), read
// whole and in blocks of a size the input chooses. Nothing may crash or leak; both
// readings agree; the sheet fits the limits, every row reads back as CSV records of
// quoted or plain fields, and the cells counted are its non-empty fields. What the page
// says of its frames (PageFrames) is the same in both readings.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "FuzzSupport.h"
#include "office/text/PageTables.h"
#include "platform/Utf8.h"

namespace {

struct Reading {
    bool Read = false;
    std::string Csv;
    int64_t Cells = 0;
    std::string Frames;
};

// What the page says of its frames, as one text.
std::string FramesOf(const dv::PageFrames& f) {
    std::string out = std::to_string(f.Frameset) + std::to_string(f.Cut) + f.Base + '\0';
    for (const auto& frame : f.Frames) out += frame.Source + '\1' + frame.Name + '\0';
    for (const auto& link : f.Links) out += link.Href + '\1' + link.Target + '\1' + link.Text + '\0';
    for (const auto& sheet : f.Sheets) out += sheet.Name + '\1' + sheet.Href + '\0';
    fuzz::Check(f.Links.size() <= dv::PageFrames::MaxLinks && f.Sheets.size() <= dv::PageFrames::MaxLinks,
                "more links or sheets noted than kept");
    return out;
}

Reading ReadPage(std::string_view page, size_t block) {
    dv::PageTablesReader reader;
    for (size_t at = 0; at < page.size(); at += block)
        reader.Feed(page.data() + at, std::min(block, page.size() - at));
    Reading r;
    r.Read = reader.Finish();
    if (!r.Read) {
        fuzz::Check(!reader.Reason().empty(), "a refusal without a reason");
        return r;
    }
    r.Csv = reader.Tables.Csv();
    r.Cells = reader.Tables.Cells();
    r.Frames = FramesOf(reader.Frames);
    return r;
}

// The records of the CSV text: fields split at commas outside quotes, records at CR LF.
void CheckRecords(const std::string& csv, int64_t cells) {
    int64_t rows = 0, filled = 0, fields = 1;
    std::string field;
    bool quoted = false, wasQuoted = false;
    for (size_t i = 0; i < csv.size(); ++i) {
        const char c = csv[i];
        if (quoted) {
            if (c == '"' && i + 1 < csv.size() && csv[i + 1] == '"') {
                field += c;
                ++i;
            } else if (c == '"') {
                quoted = false;
            } else {
                field += c;
            }
            continue;
        }
        if (c == '"') {
            fuzz::Check(field.empty() && !wasQuoted, "a quote inside a plain field");
            quoted = wasQuoted = true;
        } else if (c == ',' || c == '\r') {
            filled += field.empty() ? 0 : 1;
            fuzz::Check(!wasQuoted || !field.empty(), "an empty field quoted");
            field.clear();
            wasQuoted = false;
            if (c == ',') {
                ++fields;
                continue;
            }
            fuzz::Check(i + 1 < csv.size() && csv[i + 1] == '\n', "a record not ended by CR LF");
            ++i;
            fuzz::Check(fields <= dv::PageTables::MaxColumns, "a row past the sheet's columns");
            ++rows;
            fields = 1;
        } else {
            fuzz::Check(c != '\n', "a line feed outside quotes");
            field += c;
        }
    }
    fuzz::Check(!quoted && field.empty(), "a record left open");
    fuzz::Check(rows <= dv::PageTables::MaxRows, "rows past the sheet's");
    fuzz::Check(filled == cells, "cells counted otherwise than written");
}

// The input as the page's copy can hold it: UTF-8 decoded strictly (PageCopy) from a
// text without control characters but tabs, line ends, form feeds and the end-of-file
// mark (TextDecode.h), any other byte read as '?', after a meta element naming UTF-8.
std::string AsCopy(std::string_view in) {
    std::string out = "<meta charset=\"utf-8\">\n";
    for (size_t i = 0; i < in.size();) {
        const auto c = static_cast<unsigned char>(in[i]);
        const size_t n = c < 0x80 ? 1 : c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
        const bool control = c < 0x20 && c != '\t' && c != '\n' && c != '\r' && c != '\f' && c != 0x1A;
        if (!control && i + n <= in.size() && dv::IsValidUtf8(in.substr(i, n))) {
            out += in.substr(i, n);
            i += n;
        } else {
            out += '?';
            ++i;
        }
    }
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const size_t block = 1 + data[0] % 64;
    const std::string copy = AsCopy(std::string_view(reinterpret_cast<const char*>(data) + 1, size - 1));
    const std::string_view page = copy;
    const Reading whole = ReadPage(page, page.size() + 1), blocks = ReadPage(page, block);
    fuzz::Check(whole.Read == blocks.Read && whole.Csv == blocks.Csv,
                "the blocks read otherwise than the whole");
    fuzz::Check(whole.Frames == blocks.Frames, "the frames read otherwise in blocks");
    if (whole.Read) CheckRecords(whole.Csv, whole.Cells);
    return 0;
}
