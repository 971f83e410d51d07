// Reshaping records: split at a field and union, split by length, record length and
// line-break insertion, footnotes; each also on the shapes a record can take
// (support/WalkShapes.h).
#include <gtest/gtest.h>

#include <climits>

#include "shori/record/FootNote.h"
#include "shori/record/LineLength.h"
#include "shori/record/RecSep.h"
#include "shori/record/RecSepExt.h"
#include "shori/record/RecordDeleteFixture.h"
#include "support/FileFaults.h"
#include "support/WalkShapes.h"

namespace dv::test {
namespace {

using Strs = std::vector<std::string>;

class ReshapeTest : public DeleteTest {};

TEST_F(ReshapeTest, SplitAtAField) {
    struct Case {
        Strs In;
        int Field, Pos; // 0-based split field, 1 after / 2 before
        RecordRange Range;
        Strs Want;
    } cases[] = {
        {{"a,b,c,d"}, 2, 1, {0, 0}, {"a,b", "c,d"}},
        {{"a,b,c,d"}, 2, 2, {0, 0}, {"c,d", "a,b"}},
        // a short record is padded up to the field before the split, no new record
        {{"a,b,c,d,e", "a,b"}, 3, 1, {1, 1}, {"a,b,c,d,e", "a,b,"}},
        // an empty first part and an empty record write nothing
        {{"x,y", ",", "", "z"}, 1, 1, {1, 2}, {"x,y", "z"}},
        {{"日本,語,です", "k"}, 1, 1, {0, 0}, {"日本", "語,です", "k"}},
    };
    for (const Case& c : cases) {
        LoadU(c.In);
        RecSepParams p;
        p.SplitField = c.Field;
        p.InsPos = c.Pos;
        ASSERT_EQ(Run([&] { return RecSepWorker(S(), nullptr, p, c.Range); }), 1) << c.In[0];
        EXPECT_EQ(RecordsU(), c.Want) << c.In[0];
    }
}

TEST_F(ReshapeTest, UnionGroupsAndChecks) {
    LoadU({"0", "1", "2", "3", "4", "5", "6"});
    RecUnionParams p;
    p.RecCnt = 2;
    p.RecTail = 2;
    const RecordRange range{1, 5};
    ASSERT_TRUE(RecUnionCheck(S(), nullptr, p, range));
    ASSERT_EQ(Run([&] { return RecUnionWorker(S(), nullptr, p, range); }), 1);
    EXPECT_EQ(RecordsU(), (Strs{"0", "1,2", "3,4", "5", "6"}));
    p.RecTail = 1;
    p.RecCnt = 3;
    ASSERT_EQ(Run([&] { return RecUnionWorker(S(), nullptr, p, AllRecordsRange()); }), 1);
    EXPECT_EQ(RecordsU(), (Strs{"01,23,4", "56"}));

    EXPECT_FALSE(RecUnionCheck(S(), nullptr, p, RecordRange{1, 1}));
    EXPECT_EQ(Message(), S8(u8"レコードが２つ以上選択されていなければ、この処理はできません"));
}

TEST_F(ReshapeTest, UnionFieldLimit) {
    for (int fields : {700, 666}) {
        LoadU({std::string(static_cast<size_t>(fields - 1), ','), "a", "b"});
        RecUnionParams p;
        p.RecCnt = 3;
        EXPECT_EQ(RecUnionCheck(S(), nullptr, p, AllRecordsRange()), fields == 666) << fields;
        if (fields == 700) {
            EXPECT_TRUE(Shown(30110));
        }
    }
}

TEST_F(ReshapeTest, UnionRecordLengthLimit) {
    for (size_t total : {size_t{29999}, size_t{30000}}) {
        const std::string a(15000, 'a'), b(total - 15000, 'b');
        Load({a, b});
        RecUnionParams p;
        const int r = Run([&] { return RecUnionWorker(S(), nullptr, p, AllRecordsRange()); });
        if (total == 29999) {
            ASSERT_EQ(r, 1);
            EXPECT_EQ(Records(), (Strs{a + b}));
        } else {
            EXPECT_EQ(r, 0);
            EXPECT_EQ(Message(),
                      S8(u8"結合の結果、レコード長が制限を超えるものがあります\n処理を中止します"));
            EXPECT_EQ(Records(), (Strs{a, b}));
        }
    }
}

TEST(RecSepExt, Segments) {
    struct Case {
        const char* In;
        int N, Kuten, Period, MinNG, WordNG, M;
        Strs Want; // the records written
    } cases[] = {
        {"abcdefghijklmnopqrstuvwxy", 10, 0, 0, 0, 0, 4, {"abcdefghij", "klmnopqrst", "uvwxy"}},
        {"abcdefghijklmnopqrstuvwxy", 10, 0, 0, 1, 0, 5, {"abcdefghij", "klmnopqrstuvwxy"}},
        {"abcdefghijklmnopqrstuvwxy", 10, 0, 0, 1, 0, 4, {"abcdefghij", "klmnopqrst", "uvwxy"}},
        {"abcdefgh日本", 9, 0, 0, 0, 0, 4, {"abcdefgh", "日本"}}, // 日 would straddle the boundary
        {"日本語", 1, 0, 0, 0, 0, 4, {"日", "本", "語"}},
        // every byte of 日 is a possible lead byte: the cut is found by the run's parity
        {"日日日", 3, 0, 0, 0, 0, 4, {"日", "日", "日"}},
        {"日本語です", 5, 0, 0, 0, 0, 4, {"日本", "語で", "す"}},
        {"3.14", 4, 0, 1, 0, 0, 4, {"3.", "14"}},
        {"hello world again", 10, 0, 0, 0, 1, 4, {"hello", "world", "again"}},
        {"あいう。えお", 12, 1, 0, 0, 0, 4, {"あいう。", "えお"}},
        // forced breaks make more segments than 30000 / N: all the text stays
        {"a.a.a.a.a.a.a.a.a.a.a.a",
         30000,
         0,
         1,
         0,
         0,
         4,
         {"a.", "a.", "a.", "a.", "a.", "a.", "a.", "a.", "a.", "a.", "a.", "a"}},
    };
    for (const Case& c : cases) {
        RecSepExtParams p{c.N, c.Kuten, c.Period, c.MinNG, c.WordNG, c.M};
        std::vector<Segment> segments;
        std::vector<std::string_view> records;
        std::string joined;
        const std::string in = Utf8ToCp932(c.In);
        ASSERT_TRUE(SplitByLength(in, p, segments)) << c.In;
        SegmentsToRecords(in, segments, p, joined, records);
        Strs got;
        for (std::string_view r : records) got.push_back(Cp932ToUtf8(r));
        EXPECT_EQ(got, c.Want) << c.In;
    }
}

TEST(RecSepExt, LengthCutsAloneMatchTheCharacterWalk) {
    // Without forced breaks the cuts are found by jumps of N bytes; with "。" and "."
    // breaks on, but none in the text, the walk character by character must cut the
    // same. The bytes mix lead bytes, trail-only bytes, lead-range trail bytes and NUL.
    const char alphabet[] = {'a', ' ', '\x82', '\xa0', '\x40', '\x93', '\xfa', '\0'};
    uint32_t seed = 12345;
    auto next = [&seed] { return (seed = seed * 1103515245u + 12345u) >> 16; };
    auto written = [](std::string_view text, const RecSepExtParams& p) {
        std::vector<Segment> segments;
        std::vector<std::string_view> records;
        std::string joined;
        if (!SplitByLength(text, p, segments)) return Strs{std::string(text)};
        SegmentsToRecords(text, segments, p, joined, records);
        return Strs(records.begin(), records.end());
    };
    for (int round = 0; round < 2000; ++round) {
        std::string text(next() % 40, ' ');
        for (char& c : text) c = alphabet[next() % sizeof alphabet];
        const int n = 1 + static_cast<int>(next() % 7);
        const RecSepExtParams jumps{n, 0, 0, 0, 0, 4}, walk{n, 1, 1, 0, 0, 4};
        ASSERT_EQ(written(text, jumps), written(text, walk)) << round;
    }
}

TEST_F(ReshapeTest, SplitByLengthRun) {
    LoadU({"abcdefghij", "あい。", "abcdefghijkl"});
    RecSepExtParams p{10, 1, 1, 0, 0, 4};
    ASSERT_EQ(Run([&] { return RecSepExtWorker(S(), nullptr, p); }), 1);
    // exactly N bytes and a short record with "。" stay whole
    EXPECT_EQ(RecordsU(), (Strs{"abcdefghij", "あい。", "abcdefghij", "kl"}));
    p.RecLen = 20;
    EXPECT_EQ(Run([&] { return RecSepExtWorker(S(), nullptr, p); }), 0);
    EXPECT_TRUE(Shown(30082));
    EXPECT_EQ(RecordsU(), (Strs{"abcdefghij", "あい。", "abcdefghij", "kl"}));
}

TEST_F(ReshapeTest, RecordLength) {
    struct Case {
        Strs In;
        int SetMax, Len;
        Strs Want;
    } cases[] = {
        {{"abc", "a", "abcdef"}, 0, 0, {"abc   ", "a     ", "abcdef"}},
        {{"abc", "a", "abcdef"}, 1, 4, {"abc ", "a   ", "abcd"}},
        {{"abc", "abc"}, 1, 2, {"ab", "ab"}},
        // a double-byte character the cut would halve becomes a blank
        {{"a日本", "b"}, 1, 4, {"a日 ", "b   "}},
    };
    for (const Case& c : cases) {
        LoadU(c.In);
        LineLengthParams p{c.SetMax, c.Len};
        ASSERT_TRUE(LineLengthNeeded(S(), nullptr, p));
        ASSERT_EQ(Run([&] { return LineLengthWorker(S(), nullptr, p); }), 1);
        EXPECT_EQ(RecordsU(), c.Want) << c.In[0];
    }
    // Padding to the longest takes the index's figure first; a figure that is off either
    // way still gives the measured result.
    for (const int figure : {0, 3 + 2, 6 + 2, 9 + 2}) {
        LoadU({"abc", "a", "abcdef"});
        S().MeasuredLongestLine = figure;
        ASSERT_EQ(Run([&] { return LineLengthWorker(S(), nullptr, LineLengthParams{0, 0}); }), 1);
        EXPECT_EQ(RecordsU(), (Strs{"abc   ", "a     ", "abcdef"})) << figure;
    }
    LoadU({"abc", "def"});
    EXPECT_FALSE(LineLengthNeeded(S(), nullptr, LineLengthParams{0, 100}));
    EXPECT_TRUE(Shown(30024));
}

TEST_F(ReshapeTest, InsertLineBreaks) {
    struct Case {
        std::string In;
        int N, Kind;
        std::string Want;
    } cases[] = {
        {"0123456789", 4, 0, "0123\r\n4567\r\n89\r\n"},
        {"0123456789", 4, 1, "0123\n4567\n89\n"},
        {"01234567", 4, 2, "0123\r4567\r"},
        {"01\n345", 3, 1, "01\n\n345\n"}, // line breaks in the input are copied as they are
        {"\x93\xfa\x96\x7b", 1, 1, "\x93\n\xfa\n\x96\n\x7b\n"}, // raw: no conversion
        {"", 4, 0, ""},
    };
    for (const Case& c : cases) {
        const std::string input = UserFile("name.dat", c.In);
        std::string output;
        ASSERT_EQ(MakeLineFile(nullptr, input, MakeLineParams{c.N, c.Kind}, output), 1);
        EXPECT_EQ(output, UserPath("[TXT]name.dat"));
        EXPECT_EQ(ReadAll(output), c.Want) << c.In;
    }
    std::string output;
    EXPECT_EQ(MakeLineFile(nullptr, UserPath("missing.dat"), MakeLineParams{4, 0}, output), 0);
    EXPECT_TRUE(Shown(30003));

    // A write that fails (a full disk) is reported and leaves an earlier output whole.
    const std::string big = UserFile("big.dat", std::string(20000, 'x'));
    const std::string old = UserFile("[TXT]big.dat", "old");
    {
        test::FileSizeLimit limit(8192);
        EXPECT_EQ(MakeLineFile(nullptr, big, MakeLineParams{4, 0}, output), 0);
    }
    EXPECT_TRUE(Shown(30039));
    EXPECT_EQ(ReadAll(old), "old");
}

TEST(MakeLine, LengthTexts) {
    EXPECT_EQ(ReadLengthAtStart("1,000"), 1);
    EXPECT_EQ(ReadLengthWithoutCommas("1,000"), 1000);
    EXPECT_EQ(ReadLengthAtStart(""), -1);
    EXPECT_EQ(ReadLengthAtStart("-5"), -5);
    EXPECT_EQ(PreviewLineBreaks("ab\r\ncdefg", 3), "abc\r\ndef\r\ng\r\n");
}

TEST_F(ReshapeTest, FootNotes) {
    struct Case {
        Strs In;
        int Before, After, No;
        RecordRange Range;
        Strs Want;
    } cases[] = {
        {{"本文((注A))です", "次((注B))((注C))"},
         2,
         0,
         1,
         {0, 1},
         {"本文((1))です", "次((2))((3))", "1. 注A", "2. 注B", "3. 注C"}},
        {{"本文((注A))です", "次((注B))((注C))"},
         2,
         2,
         0,
         {0, 1},
         {"本文です", "次", "1 注A", "2 注B", "3 注C"}},
        {{"a[[x]]b"}, 3, 1, 2, {0, 0}, {"a<1>b", "(1) x"}},
        // unmatched open and an empty note
        {{"a((x", "b(())c"}, 2, 0, 0, {0, 1}, {"a((x", "b((1))c", "1 "}},
        {{"x(a(b)c)y"}, 0, 0, 0, {0, 0}, {"x(1)c)y", "1 a(b"}},
        {{"plain"}, 0, 0, 0, {0, 0}, {"plain"}},
        // the notes go after the range's last record, before the records that follow
        {{"a(1)", "b(2)", "c(3)"}, 0, 0, 0, {0, 1}, {"a(1)", "b(2)", "1 1", "2 2", "c(3)"}},
        // a range reaching past the end
        {{"a(1)", "b"}, 0, 0, 0, {0, INT_MAX}, {"a(1)", "b", "1 1"}},
        // the open text is found at character starts only: ソ's trail byte is '\'
        {{"ソ\\x\\y"}, 4, 0, 0, {0, 0}, {"ソ\\1\\y", "1 x"}},
    };
    for (const Case& c : cases) {
        LoadU(c.In);
        FootNoteParams p;
        p.BeforeBox = c.Before;
        p.AfterBox = c.After;
        p.NoType = c.No;
        p.BoxA1 = p.BoxA2 = "\\";
        p.BoxB1 = "<";
        p.BoxB2 = ">";
        ASSERT_EQ(Run([&] { return FootNoteWorker(S(), nullptr, p, c.Range); }), 1) << c.In[0];
        EXPECT_EQ(RecordsU(), c.Want) << c.In[0];
    }
}

TEST_F(ReshapeTest, FootNotesBeyondAThousandAndTheRecordLimit) {
    std::string many;
    for (int i = 0; i < 1200; ++i) many += "(n)";
    LoadU({many});
    FootNoteParams p;
    ASSERT_EQ(Run([&] { return FootNoteWorker(S(), nullptr, p, AllRecordsRange()); }), 1);
    const Strs out = RecordsU();
    ASSERT_EQ(out.size(), 1201u);
    EXPECT_EQ(out.back(), "1200 n");
    // markers longer than their notes: the record would outgrow the limit, the data stay
    std::string big;
    for (int i = 0; i < 2000; ++i) big += "()";
    LoadU({big + std::string(26000, '-')});
    EXPECT_EQ(Run([&] { return FootNoteWorker(S(), nullptr, p, AllRecordsRange()); }), 0);
    EXPECT_EQ(RecordsU(), (Strs{big + std::string(26000, '-')}));
}

// On the walk's shapes, CSV and TSV: each record's fields cut at the delimiter, quote
// bytes and all, never at ポ's second byte "|"; the first part padded up to the split field, the second from
// it on, each written when not empty.
TEST_F(ReshapeTest, SplitAtAFieldOnTheWalkShapes) {
    for (const char d : {',', '\t'}) {
        const Strs shapes = WalkShapeRecords(d);
        const char held = StoredDelimiter(d);
        for (const int field : {1, 2, 4})
            for (const int pos : {1, 2}) {
                SCOPED_TRACE(std::string(WalkFileName(d)) + ", field " + std::to_string(field + 1) +
                             " position " + std::to_string(pos));
                Strs want;
                for (const std::string& record : shapes) {
                    Strs first = FieldsOf(record, d), second;
                    if (first.size() > static_cast<size_t>(field))
                        second.assign(first.begin() + field, first.end());
                    first.resize(static_cast<size_t>(field));
                    Strs parts = {JoinFields(first, held), JoinFields(second, held)};
                    if (pos == 2) std::swap(parts[0], parts[1]);
                    for (const std::string& part : parts)
                        if (!part.empty()) want.push_back(part);
                }
                ASSERT_EQ(Open(WalkFileName(d), WalkShapeBytes(d), WalkOpenAnswers(d)), 1);
                RecSepParams p;
                p.SplitField = field;
                p.InsPos = pos;
                ASSERT_EQ(Run([&] { return RecSepWorker(S(), nullptr, p, AllRecordsRange()); }), 1);
                EXPECT_EQ(Records(), want);
            }
    }
}

// On the walk's shapes: a record is cut into pieces of whole characters, a piece ending
// where the next character would take it past N bytes; all its bytes stay, in their
// order. Keeping words, a piece that would cut a word ends at its last blank instead
// (the blank dropped, unless the cut falls beside a blank, as in the long record's run
// of them); keeping a short remainder, a piece of at most M bytes joins the one before.
// A record that needs one piece stays as it is.
TEST_F(ReshapeTest, SplitByLengthOnTheWalkShapes) {
    struct Case {
        bool OneField;
        RecSepExtParams P; // N, after "。", after ".", short remainder, words, M
    } cases[] = {
        {false, {1, 0, 0, 0, 0, 4}},    {false, {7, 0, 0, 0, 0, 4}}, {false, {100, 0, 0, 0, 0, 4}},
        {true, {30, 0, 0, 0, 0, 4}},    {true, {10, 1, 1, 0, 1, 4}}, {true, {30, 1, 1, 1, 1, 4}},
        {false, {100, 0, 0, 1, 0, 10}}, {false, {7, 0, 0, 1, 1, 2}}, {true, {125, 0, 0, 1, 1, 10}},
    };
    for (const Case& c : cases) {
        const RecSepExtParams& p = c.P;
        SCOPED_TRACE((c.OneField ? "one field, N " : "CSV, N ") + std::to_string(p.RecLen) +
                     (p.WordNG ? ", words" : "") +
                     (p.MinNG ? ", remainder " + std::to_string(p.MinLen) : ""));
        const Strs shapes = WalkShapeRecords(',', c.OneField);
        const auto n = static_cast<size_t>(p.RecLen);
        Strs want;
        for (const std::string& record : shapes) {
            Strs pieces(1);
            for (size_t i = 0, used = 0; i < record.size();) {
                const size_t len = IsLeadByte(record[i]) ? 2 : 1;
                if (used + len > n) {
                    const size_t blank = pieces.back().rfind(' ');
                    if (p.WordNG && record[i] != ' ' && i > 0 && record[i - 1] != ' ' &&
                        blank != std::string::npos) {
                        const std::string moved = pieces.back().substr(blank + 1);
                        pieces.back().resize(blank);
                        pieces.push_back(moved);
                        used = moved.size();
                    } else {
                        pieces.emplace_back();
                        used = 0;
                    }
                }
                pieces.back() += record.substr(i, len);
                used += len;
                i += len;
            }
            if (pieces.size() == 1) {
                want.push_back(record);
            } else if (!p.MinNG) {
                for (const std::string& piece : pieces)
                    if (!piece.empty()) want.push_back(piece);
            } else {
                want.push_back(pieces[0]);
                for (size_t j = 1; j < pieces.size(); ++j)
                    if (pieces[j].size() > static_cast<size_t>(p.MinLen))
                        want.push_back(pieces[j]);
                    else
                        want.back() += pieces[j];
            }
        }
        Load(shapes, false);
        ASSERT_EQ(Run([&] { return RecSepExtWorker(S(), nullptr, p); }), 1);
        EXPECT_EQ(Records(), want);
    }
}

// On the walk's one-field shapes: every record exactly L bytes, the whole characters of
// it that fit and blanks after them.
TEST_F(ReshapeTest, RecordLengthOnTheWalkShapes) {
    const Strs shapes = WalkShapeRecords(',', true);
    size_t longest = 0;
    for (const std::string& record : shapes) longest = std::max(longest, record.size());
    for (const int len : {0, 1, 8, 12, 30}) {
        SCOPED_TRACE("length " + std::to_string(len));
        const size_t l = len ? static_cast<size_t>(len) : longest;
        Strs want;
        for (const std::string& record : shapes) {
            const size_t kept = WholeCharsWithin(record, l);
            want.push_back(record.substr(0, kept) + std::string(l - kept, ' '));
        }
        Load(shapes, false);
        const LineLengthParams p{len ? 1 : 0, len};
        ASSERT_TRUE(LineLengthNeeded(S(), nullptr, p));
        ASSERT_EQ(Run([&] { return LineLengthWorker(S(), nullptr, p); }), 1);
        EXPECT_EQ(Records(), want);
    }
}

// On the walk's shapes as a file: its bytes as they are (quotes, line breaks, the last
// line without its end, double-byte characters cut in two) in blocks of N bytes, each
// with the chosen line end.
TEST_F(ReshapeTest, InsertLineBreaksOnTheWalkShapes) {
    const std::string bytes = WalkShapeBytes(',');
    for (const size_t n : {1, 3, 100, 30000})
        for (const int kind : {0, 1, 2}) {
            SCOPED_TRACE("N " + std::to_string(n) + " kind " + std::to_string(kind));
            const std::string end = kind == 0 ? "\r\n" : kind == 1 ? "\n" : "\r";
            std::string want;
            for (size_t at = 0; at < bytes.size(); at += n) want += bytes.substr(at, n) + end;
            std::string output;
            ASSERT_EQ(MakeLineFile(nullptr, UserFile("walk.dat", bytes),
                                   MakeLineParams{static_cast<int>(n), kind}, output),
                      1);
            EXPECT_EQ(ReadAll(output), want);
        }
}

// On the walk's shapes: each note is the text between an open text found at a
// character's start and the next close text after it; the rest of each record stays
// byte for byte, and the notes follow the last record. Quotes pair across fields and an
// unmatched one stays; the second bytes of ソ, 表 and ポ are never taken for "\" or "|",
// in CSV nor in TAB data, whose TABs are read as "|".
TEST_F(ReshapeTest, FootNotesOnTheWalkShapes) {
    struct Case {
        char Delimiter;
        const char *Open, *Close;
        int After, No;
        size_t Notes;
    } cases[] = {
        {',', "\"", "\"", 1, 0, 11}, {',', "\\", "|", 0, 1, 0},  {',', "ソ", "ポ", 2, 2, 2},
        {',', "表", "十", 0, 0, 1},  {'\t', "ソ", "|", 0, 0, 3}, {'\t', "|", "|", 2, 1, 17},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(WalkFileName(c.Delimiter)) + ", " + c.Open + " " + c.Close);
        Strs shapes;
        for (const std::string& record : WalkShapeRecords(c.Delimiter))
            shapes.push_back(AsStored(record, c.Delimiter));
        FootNoteParams p;
        p.BeforeBox = 4;
        p.BoxA1 = Utf8ToCp932(c.Open);
        p.BoxA2 = Utf8ToCp932(c.Close);
        p.AfterBox = c.After;
        p.BoxB1 = "<";
        p.BoxB2 = ">";
        p.NoType = c.No;
        Strs want, notes;
        for (const std::string& record : shapes) {
            std::string out;
            size_t at = 0;
            for (;;) {
                const size_t open = FindAtACharacter(record, p.BoxA1, at);
                const size_t close = open == std::string::npos
                                         ? open
                                         : FindAtACharacter(record, p.BoxA2, open + p.BoxA1.size());
                if (close == std::string::npos) break;
                notes.push_back(record.substr(open + p.BoxA1.size(), close - open - p.BoxA1.size()));
                const std::string number = std::to_string(notes.size());
                out += record.substr(at, open - at) + (c.After == 0   ? p.BoxA1 + number + p.BoxA2
                                                       : c.After == 1 ? "<" + number + ">"
                                                                      : "");
                at = close + p.BoxA2.size();
            }
            want.push_back(out + record.substr(at));
        }
        EXPECT_EQ(notes.size(), c.Notes);
        for (size_t i = 0; i < notes.size(); ++i) {
            const std::string number = std::to_string(i + 1);
            want.push_back((c.No == 0   ? number + " "
                            : c.No == 1 ? number + ". "
                                        : "(" + number + ") ") +
                           notes[i]);
        }
        ASSERT_EQ(Open(WalkFileName(c.Delimiter), WalkShapeBytes(c.Delimiter), WalkOpenAnswers(c.Delimiter)),
                  1);
        ASSERT_EQ(Run([&] { return FootNoteWorker(S(), nullptr, p, AllRecordsRange()); }), 1);
        EXPECT_EQ(Records(), want);
    }
}

} // namespace
} // namespace dv::test
