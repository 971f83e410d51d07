// The shapes a record can take, shared by the walk of every processing and by the
// engines' own tests: each engine runs on the same records the walk gives every
// processing, and its test checks what that engine must keep or make of each shape.
#pragma once

#include <algorithm>
#include <set>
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
// A character led by each lead range of CP932 with each kind of second byte that reads
// as another character when the lead byte is not taken for one (ShapeText, below).
inline const std::string kTrapText = "ソ求@牾珱鷭濬焉@";
// Characters kept whole beside those: ＼ (0x81 0x5F, its second byte '_'), a user-defined
// character (0xF040, its second byte '@'), which a run that reads them as two single bytes
// writes as others.
inline const std::string kUserDefined = "\xEE\x80\x80"; // U+E000, 0xF040 in CP932
inline const std::string kKeptWholeText = "＼" + kUserDefined;
// A text that takes a field past 255 bytes (300 bytes of digits, no two pieces of ten
// alike), ahead of the trap characters, so that a field cut at 255 bytes loses them.
inline const std::string kLongText = [] {
    std::string text;
    for (int n = 100; text.size() < 300; ++n) text += std::to_string(n);
    return text.substr(0, 300);
}();

inline std::string WalkShapes(char delimiter, bool oneField) {
    const std::string d(1, delimiter);
    if (oneField)
        return "ABC13 ソ表ポ十＼" + kUserDefined +
               " 能登　様\r\n" // second bytes 0x5C, 0x7C, 0x5F, 0x40; blanks of both widths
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
    return record({"3", "山田太郎", "東京都", "100-0001",
                   ""}) + // an empty last field
                          // A marked field quoted, holding the delimiter and doubled quotes: the store's
           // field 2 is 「"山田」, as the next record's.
           record({"3", "\"山田" + d + "\"\"太郎\"\"\"", "\"東京都\"\"千代田区\"\"\"", "100-0002",
                   "03-1234-5678"}) +
           record({"3", "\"山田\r\n太郎\"", "東京都", "100-0003", "03-1234-5678"}) + // two records
           // Second bytes 0x5C and 0x7C, ＼ and a user-defined character; a full-width
           // blank beside a half-width one.
           record({"2", "ソ表＼" + kUserDefined + "ポ十", "能登　ソ 表ポ", "100-0004", "\"03\"\"1234\""}) +
           record({"3", "山田花子", "", "100-0006", "03-1234-5678"}) + // an empty field inside
           record({"1", longName, longAddress, "100-0005", "03-1234-5678"}) +
           record({"2", "漾濬烟烝烙珱鷭黥髜髙", "髙髜黥鷭珱烙烝烟濬漾", "100-0007", "03-1234-5678"}) +
           // Marked fields a run can empty, beside quotes doubled inside a quoted field and
           // an empty last field, which the rewrite of the record keeps.
           record({"00", "　", "\"東京都\"\"千代田区\"\"\"", "100-0008", ""}) +
           "1山田太郎\r\n" + // a record of one field
           // The last record: every kind of second byte that reads as another character
           // when a lead byte is not taken for one, in a marked field past 255 bytes (the
           // characters beyond byte 255) beside a name a run works on, and an empty last
           // field: ソ 0x83 0x5C and 濬 0xE0 0x5C an ASCII character, 太 0x91 0xBE and 牾
           // 0xE0 0xB1 a half-width katakana, 求 0x8B 0x81 and 焉 0xE0 0x81 before '@' the
           // full-width blank, 珱 0xE0 0xFC before 鷭 0xEA another double-byte character;
           // 焉@ at the field's end, where a run that trims blanks looks.
           record({"1", "山田　　太郎" + kLongText + kTrapText, "東京都", "100-0009", ""});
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

// The shapes of record a run can be seen rewriting: what the walk of every processing
// and the engines' table note of each record a run rewrote, so that a processing never
// seen rewriting one of them fails by name (a rewrite that breaks such a record shows
// only where one is rewritten). The trap shapes are a character led by each lead range
// whose second byte reads as another character when the lead byte is not taken for one.
enum class Shape {
    EmptiedField,
    EmptyLastField,
    QuotesDoubled,
    DelimiterInQuotes,
    FirstRecord,
    LastRecord,
    OneField,
    LongField,
    Lead81Ascii,
    Lead81Kana,
    Lead81Blank,
    Lead81Lead,
    LeadE0Ascii,
    LeadE0Kana,
    LeadE0Blank,
    LeadE0Lead,
};
inline constexpr Shape kShapes[] = {
    Shape::EmptiedField, Shape::EmptyLastField, Shape::QuotesDoubled, Shape::DelimiterInQuotes,
    Shape::FirstRecord,  Shape::LastRecord,     Shape::OneField,      Shape::LongField,
    Shape::Lead81Ascii,  Shape::Lead81Kana,     Shape::Lead81Blank,   Shape::Lead81Lead,
    Shape::LeadE0Ascii,  Shape::LeadE0Kana,     Shape::LeadE0Blank,   Shape::LeadE0Lead,
};
// The trap shapes, led by 0x81–0x9F and by 0xE0–0xFC.
inline bool IsTrapShape(Shape s) {
    return s >= Shape::Lead81Ascii;
}

// A shape as a failure names it: "a record whose last field is empty".
inline std::string ShapeText(Shape s) {
    const auto trap = [](const char* range, const char* second) {
        return std::string("a field holding a character led by ") + range + " whose second byte " + second;
    };
    switch (s) {
    case Shape::EmptiedField:
        return "a record one of whose fields it empties";
    case Shape::EmptyLastField:
        return "a record whose last field is empty";
    case Shape::QuotesDoubled:
        return "a record with quotes doubled inside a quoted field";
    case Shape::DelimiterInQuotes:
        return "a record with the delimiter inside a quoted field";
    case Shape::FirstRecord:
        return "the first record";
    case Shape::LastRecord:
        return "the last record";
    case Shape::OneField:
        return "a record of one field";
    case Shape::LongField:
        return "a field past 255 bytes";
    case Shape::Lead81Ascii:
        return trap("0x81–0x9F", "reads as an ASCII character (ソ 0x83 0x5C)");
    case Shape::Lead81Kana:
        return trap("0x81–0x9F", "reads as a half-width katakana (太 0x91 0xBE)");
    case Shape::Lead81Blank:
        return trap("0x81–0x9F", "0x81 with the 0x40 after it reads as the full-width blank (求@)");
    case Shape::Lead81Lead:
        return trap("0x81–0x9F", "leads another double-byte character with the byte after it (求@)");
    case Shape::LeadE0Ascii:
        return trap("0xE0–0xFC", "reads as an ASCII character (濬 0xE0 0x5C)");
    case Shape::LeadE0Kana:
        return trap("0xE0–0xFC", "reads as a half-width katakana (牾 0xE0 0xB1)");
    case Shape::LeadE0Blank:
        return trap("0xE0–0xFC", "0x81 with the 0x40 after it reads as the full-width blank (焉@)");
    case Shape::LeadE0Lead:
        return trap("0xE0–0xFC", "leads another double-byte character with the byte after it (珱鷭)");
    }
    return {};
}

// The trap shapes a field (CP932) holds at its characters' starts.
inline std::set<Shape> TrapShapesOf(const std::string& field) {
    const auto byte = [&field](size_t i) { return static_cast<unsigned char>(field[i]); };
    const auto trail = [](unsigned char b) { return (b >= 0x40 && b <= 0x7E) || (b >= 0x80 && b <= 0xFC); };
    std::set<Shape> shapes;
    for (size_t i = 0; i + 1 < field.size(); i += IsLeadByte(field[i]) ? 2 : 1) {
        if (!IsLeadByte(field[i])) continue;
        const bool low = byte(i) <= 0x9F;
        const unsigned char second = byte(i + 1);
        if (second >= 0x40 && second <= 0x7E) shapes.insert(low ? Shape::Lead81Ascii : Shape::LeadE0Ascii);
        if (second >= 0xA1 && second <= 0xDF) shapes.insert(low ? Shape::Lead81Kana : Shape::LeadE0Kana);
        if (IsLeadByte(field[i + 1]) && i + 2 < field.size() && trail(byte(i + 2))) {
            shapes.insert(low ? Shape::Lead81Lead : Shape::LeadE0Lead);
            if (second == 0x81 && byte(i + 2) == 0x40)
                shapes.insert(low ? Shape::Lead81Blank : Shape::LeadE0Blank);
        }
    }
    return shapes;
}

// The quoted fields of a record line (CP932, its CR taken off) as the quoting rule reads
// it: a field that starts with a quote runs to the quote before a delimiter or the end,
// two quotes inside it standing for one. The store cuts the line at every delimiter, so
// a quoted field holding one spans several of its fields: `First` to `Last` (0-based).
struct QuotedField {
    size_t First = 0, Last = 0;
    bool Doubled = false, Delimiter = false;
};
inline std::vector<QuotedField> QuotedFieldsOf(std::string line, char delimiter) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::vector<QuotedField> quoted;
    size_t field = 0;
    bool inside = false, fieldStart = true;
    for (size_t i = 0; i < line.size(); i += IsLeadByte(line[i]) ? 2 : 1) {
        const char c = line[i];
        if (c == delimiter) ++field;
        if (!inside) {
            inside = fieldStart && c == '"';
            if (inside) quoted.push_back({field, field});
            fieldStart = c == delimiter;
            continue;
        }
        quoted.back().Last = field;
        if (c == delimiter) quoted.back().Delimiter = true;
        if (c != '"') continue;
        if (i + 1 < line.size() && line[i + 1] == '"') {
            quoted.back().Doubled = true;
            ++i;
        } else if (i + 1 == line.size() || line[i + 1] == delimiter) {
            inside = false;
        }
    }
    return quoted;
}

// The fields of a record a run worked on (0-based): its `targets` (1-based, the fields it
// reads or rewrites as its dialog set them), every field where `wholeFields` (a run that
// lays whole fields or records anew), and the fields it changed: those not kept in their
// place where the record kept its field count, else those not kept anywhere in it.
inline std::set<size_t> FieldsWorkedOn(const std::vector<std::string>& own,
                                       const std::vector<std::string>& now, bool wholeFields,
                                       const std::set<int>& targets) {
    std::set<size_t> worked;
    for (size_t f = 0; f < own.size(); ++f) {
        const bool changed = own.size() == now.size()
                                 ? own[f] != now[f]
                                 : std::find(now.begin(), now.end(), own[f]) == now.end();
        if (wholeFields || changed || targets.count(static_cast<int>(f + 1))) worked.insert(f);
    }
    return worked;
}

// The shapes a run showed by turning the record `was` (the data's `index`-th of `count`)
// into `is`: none when it left it as it was; else the shapes of the record itself (one
// field, an empty last field, read from its fields as the store cuts them, and the first
// or the last record), and those of the fields it worked on (FieldsWorkedOn) alone: a
// quoted field holding doubled quotes or the delimiter, a field past 255 bytes, the trap
// characters, a field it emptied. A shape in a field the run neither read nor changed is
// none it met.
inline std::set<Shape> RewrittenShapes(const std::string& was, const std::string& is, char delimiter,
                                       size_t index, size_t count, bool wholeFields,
                                       const std::set<int>& targets = {}) {
    const auto bare = [](std::string line) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        return line;
    };
    if (bare(was) == bare(is)) return {};
    std::set<Shape> shapes;
    const std::vector<std::string> own = FieldsOf(was, delimiter), now = FieldsOf(is, delimiter);
    if (own.size() == 1)
        shapes.insert(Shape::OneField);
    else if (own.back().empty())
        shapes.insert(Shape::EmptyLastField);
    if (index == 0) shapes.insert(Shape::FirstRecord);
    if (index + 1 == count) shapes.insert(Shape::LastRecord);
    const std::set<size_t> worked = FieldsWorkedOn(own, now, wholeFields, targets);
    for (const QuotedField& q : QuotedFieldsOf(bare(was), delimiter)) {
        const auto it = worked.lower_bound(q.First);
        if (it == worked.end() || *it > q.Last) continue;
        if (q.Doubled) shapes.insert(Shape::QuotesDoubled);
        if (q.Delimiter) shapes.insert(Shape::DelimiterInQuotes);
    }
    const auto empties = [](const std::vector<std::string>& fields) {
        return std::count_if(fields.begin(), fields.end(), [](const std::string& f) { return f.empty(); });
    };
    bool emptied = bare(is).empty() || (own.size() != now.size() && empties(now) > empties(own));
    for (size_t f : worked) {
        if (own.size() == now.size() && !own[f].empty() && now[f].empty()) emptied = true;
        if (own[f].size() > 255) shapes.insert(Shape::LongField);
        for (Shape s : TrapShapesOf(own[f])) shapes.insert(s);
    }
    if (emptied) shapes.insert(Shape::EmptiedField);
    return shapes;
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

// The user-defined character is kept (the open's question answered No); TAB-delimited
// shapes are read with "|" for their TABs (the two questions of the open answered Yes),
// and "|" is the second byte of ポ too: the delimiter the store holds,
// the answers its open needs, and a record as the store holds it.
inline char StoredDelimiter(char delimiter) {
    return delimiter == '\t' ? '|' : delimiter;
}
inline std::vector<int> WalkOpenAnswers(char delimiter) {
    // The user-defined character kept as it is, then TAB data read with "|".
    return delimiter == '\t' ? std::vector<int>{mb::IdNo, mb::IdYes, mb::IdYes} : std::vector<int>{mb::IdNo};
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
