// The shapes a record can take, shared by the walk of every processing and by the
// engines' own tests: each engine runs on the same records the walk gives every
// processing, and its test checks what that engine must keep or make of each shape.
#pragma once

#include <string>
#include <vector>

#include "platform/Cp932.h"
#include "platform/Ui.h"

namespace dv::test {

// The records the walk adds after DataText's (CSV, TSV or one field a line, UTF-8), each
// a shape a record can take. The store reads a line break inside quotes as the end of a
// record, as it reads every line break, so the quoted line break makes two records. The
// walk opens them with the last line's CR LF taken off; the working copy ends it.
// Characters of every lead range of CP932 stand in marked and unmarked fields: led by
// 0x81–0x9F (ソ 0x83 0x5C, 表 0x95 0x5C, ポ 0x83 0x7C, 十 0x8F 0x5C) and by 0xE0–0xFC (漾
// 0xE0 0x40, 濬 0xE0 0x5C, 烟 0xE0 0x7C, 烝 0xE0 0x7E, 烙 0xE0 0x80, 珱 0xE0 0xFC, 鷭 0xEA 0x5C,
// 黥 0xEA 0x7C, 髜 0xFC 0x40, 髙 0xFB 0xFC), second bytes from both ranges (0x40–0x7E,
// 0x80–0xFC). A record's marked fields hold what a processing can empty or rewrite: "00"
// (zeros, digits) and a full-width blank, in the record with a quoted field and an empty
// last field.
inline std::string WalkShapes(char delimiter, bool oneField) {
    const std::string d(1, delimiter);
    if (oneField)
        return "ABC13 ソ表ポ十 能登\r\n"                    // second bytes 0x5C and 0x7C
               "\"ABC14 東京都 千代田区\" \"\"引用\"\"\r\n" // quotes, doubled ones
               "\"ABC15 東京都\r\n千代田区\"\r\n"           // a quoted line break: two records
               "ABC16 " +
               std::string(120, 'x') + std::string(240, '\x20') +
               "山田太郎\r\n"
               "ABC17 漾濬烟烝烙珱鷭黥髜髙\r\n" // lead bytes 0xE0-0xFC
               "00\r\n";                        // what a run can empty
    const auto record = [&d](std::vector<std::string> fields) {
        std::string line;
        for (size_t i = 0; i < fields.size(); ++i) line += (i ? d : std::string()) + fields[i];
        return line + "\r\n";
    };
    std::string longName, longAddress = "東京都千代田区丸の内";
    for (int i = 0; i < 60; ++i) longName += "山田太郎";
    for (int i = 1; i <= 80; ++i) longAddress += std::to_string(i); // no two equal pieces
    // Keys equal to one another's and to DataText's, so that an order by key has ties.
    return record({"3", "山田太郎", "東京都", "100-0001", ""}) + // an empty last field
           record({"3", "\"山田" + d + "太郎\"", "\"東京都\"\"千代田区\"\"\"", "100-0002", "03-1234-5678"}) +
           record({"3", "\"山田\r\n太郎\"", "東京都", "100-0003", "03-1234-5678"}) + // two records
           record({"2", "ソ表ポ十", "能登ソ表ポ", "100-0004", "\"03\"\"1234\""}) +
           record({"3", "山田花子", "", "100-0006", "03-1234-5678"}) + // an empty field inside
           record({"1", longName, longAddress, "100-0005", "03-1234-5678"}) +
           record({"2", "漾濬烟烝烙珱鷭黥髜髙", "髙髜黥鷭珱烙烝烟濬漾", "100-0007", "03-1234-5678"}) +
           // Marked fields a run can empty, beside quotes doubled inside a quoted field and
           // an empty last field, which the rewrite of the record keeps.
           record({"00", "　", "\"東京都\"\"千代田区\"\"\"", "100-0008", ""});
}

// True for a CP932 lead byte (0x81-0x9F, 0xE0-0xFC): it takes the byte after it.
inline bool IsLeadByte(char c) {
    const auto u = static_cast<unsigned char>(c);
    return (u >= 0x81 && u <= 0x9F) || (u >= 0xE0 && u <= 0xFC);
}

// The fields of a record line (its CR taken off), cut at `delimiter` where a character
// starts: never at a second byte, as "|" is ポ's.
inline std::vector<std::string> FieldsOf(std::string line, char delimiter) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::vector<std::string> fields(1);
    for (size_t i = 0; i < line.size(); ++i) {
        if (line[i] == delimiter) {
            fields.emplace_back();
            continue;
        }
        fields.back().push_back(line[i]);
        if (IsLeadByte(line[i]) && i + 1 < line.size()) fields.back().push_back(line[++i]);
    }
    return fields;
}

// The fields joined by `delimiter`.
inline std::string JoinFields(const std::vector<std::string>& fields, char delimiter) {
    std::string line;
    for (size_t i = 0; i < fields.size(); ++i)
        line += (i ? std::string(1, delimiter) : std::string()) + fields[i];
    return line;
}

// The bytes of the longest run of whole CP932 characters at the start of `text` that
// fits in `n` bytes.
inline size_t WholeCharsWithin(const std::string& text, size_t n) {
    size_t at = 0;
    while (at < text.size()) {
        const size_t len = IsLeadByte(text[at]) ? 2 : 1;
        if (at + len > n) break;
        at += len;
    }
    return at;
}

// The first place at or after `from` where `what` starts at the start of a character.
inline size_t FindAtACharacter(const std::string& text, const std::string& what, size_t from) {
    for (size_t i = 0; i < text.size(); i += IsLeadByte(text[i]) ? 2 : 1)
        if (i >= from && text.compare(i, what.size(), what) == 0) return i;
    return std::string::npos;
}

// The shapes as an engine's test opens them: CP932 bytes, the last line without its
// CR LF, as the walk opens them after its data.
inline std::string WalkShapeBytes(char delimiter, bool oneField = false) {
    std::string bytes = Utf8ToCp932(WalkShapes(delimiter, oneField));
    bytes.resize(bytes.size() - 2);
    return bytes;
}

// The records the store reads from WalkShapeBytes, in their order (CP932, without line
// ends): an odd count, the quoted line break's two halves as two records.
inline std::vector<std::string> WalkShapeRecords(char delimiter, bool oneField = false) {
    const std::string bytes = WalkShapeBytes(delimiter, oneField);
    std::vector<std::string> records;
    size_t start = 0;
    for (size_t end; (end = bytes.find("\r\n", start)) != std::string::npos; start = end + 2)
        records.push_back(bytes.substr(start, end - start));
    records.push_back(bytes.substr(start));
    return records;
}

// TAB-delimited shapes are read with "|" for their TABs (the two questions of the open
// answered Yes), and "|" is the second byte of ポ too: the delimiter the store holds,
// the answers its open needs, and a record as the store holds it.
inline char StoredDelimiter(char delimiter) {
    return delimiter == '\t' ? '|' : delimiter;
}
inline std::vector<int> WalkOpenAnswers(char delimiter) {
    return delimiter == '\t' ? std::vector<int>{mb::IdYes, mb::IdYes} : std::vector<int>{};
}
inline std::string AsStored(std::string record, char delimiter) {
    for (char& c : record)
        if (c == delimiter) c = StoredDelimiter(delimiter);
    return record;
}
inline const char* WalkFileName(char delimiter) {
    return delimiter == '\t' ? "walk.tsv" : "walk.csv";
}

} // namespace dv::test
