// The field commands' engines through the store: records in, options, records out.
#include <gtest/gtest.h>

#include "platform/CrtRand.h"
#include "shori/FieldFixture.h"
#include "shori/field/CharCnt.h"
#include "shori/field/FieldBlank.h"
#include "shori/field/FieldConne.h"
#include "shori/field/FieldDel.h"
#include "shori/field/FieldEdit.h"
#include "shori/field/FieldLeft.h"
#include "shori/field/FieldLen.h"
#include "shori/field/FieldRep.h"
#include "shori/field/FieldUnion.h"

namespace dv::test {
namespace {

// Feeds small record sets through the field engines and compares the record texts that come out. A
// test loads records, selects a record range and marks 1-based fields, because the engines read
// their range and targets from the store; it then calls the engine inside Run and looks at
// Records(). An engine answers 1 when it has run and 0 when it refuses, and a refusal is checked
// by message number. Some tests call helper functions directly, without a run. Texts with Japanese
// characters go in as CP932, so lengths and matches depend on two-byte characters staying whole.
class FieldCommands : public FieldTest {
protected:
    // Loads, selects every record and marks the fields; current = -1 keeps the first mark current.
    void Prepare(const Recs& in, const std::vector<int>& marks, int current = -1) {
        Load(in);
        SelectAll();
        Mark(marks);
        // Comes after Mark, which makes the first mark current and would overwrite a value set
        // earlier.
        if (current >= 0) S().CurrentField = current;
    }
    // Counts the fields whose text differs from the same place in `before`. Both sides are indexed
    // by the position in the other without a check, so it fits runs that keep the number of
    // records and of fields. The views point into `before` and `now`, which both outlive the loop.
    size_t Changed(const Recs& before) {
        const Recs now = Records();
        size_t n = 0;
        for (size_t i = 0; i < now.size(); ++i) {
            std::vector<std::string_view> a, b;
            SplitFieldViews(before[i], ',', 2000, a);
            SplitFieldViews(now[i], ',', 2000, b);
            for (size_t j = 0; j < a.size(); ++j) n += a[j] != b[j];
        }
        return n;
    }
};

TEST_F(FieldCommands, JoinTargetFields) {
    struct Case {
        const char* name;
        Recs in;
        std::vector<int> marks;
        int current; // 0-based; -1: the first mark
        // 0 joins directly, 1 puts a blank between the texts, 2 a full-width blank, 3 the user's
        // text.
        int unionText;
        // 1 puts the current field's text in front of the other targets: with field 3 current,
        // a,b,c becomes c-a-b.
        int topMain;
        Recs out;
    };
    // The joined text lands in the first target's place and the other targets disappear, so a,b,c
    // with 1 and 3 marked gives "a c,b". Empty targets bring no separator either: "a,,c" gives one
    // blank, not two. A current field outside the targets is copied to the front and also stays
    // where it was, hence a,a-b-c.
    const Case cases[] = {
        {"joined directly", {"a,b,c"}, {2, 3}, -1, 0, 0, {"a,bc"}},
        {"with a blank in the first target's place", {"a,b,c"}, {1, 3}, -1, 1, 0, {"a c,b"}},
        {"with the user's text", {"a,b,c"}, {1, 2, 3}, -1, 3, 0, {"a-b-c"}},
        {"the current field first", {"a,b,c"}, {1, 2, 3}, 2, 3, 1, {"c-a-b"}},
        {"empty targets add nothing", {"a,,c", ",,x"}, {1, 2, 3}, -1, 1, 0, {"a c", "x"}},
        {"all targets empty keep one empty field", {",,x"}, {1, 2}, -1, 1, 0, {",x"}},
        {"a short record joins its own targets",
         {"a,b,c", "a,b", "a"},
         {2, 3},
         -1,
         3,
         0,
         {"a,b-c", "a,b", "a"}},
        {"a current field outside the targets leads and stays", {"a,b,c"}, {2, 3}, 0, 3, 1, {"a,a-b-c"}},
        {"full-width blank", {J(u8"姓,名")}, {1, 2}, -1, 2, 0, {J(u8"姓　名")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Prepare(c.in, c.marks, c.current);
        FieldUnionOptions o;
        o.UnionText = c.unionText;
        // Set for all the cases, but it shows up only where unionText is 3.
        o.Moji = "-";
        ASSERT_EQ(Run([&] { return JoinTargetFields(S(), nullptr, o.JoiningText(), c.topMain); }), 1);
        EXPECT_EQ(Records(), c.out);
    }
}

TEST_F(FieldCommands, ReorderFieldsLosesNoFieldOfAShortRecord) {
    Load({"a,b,c", "d,e", "", "f,g,h"});
    Select(0, 2);
    // The list names, for each new place, the 0-based old field that goes there: {2, 0, 1} turns
    // a,b,c into c,a,b. The selection ends at the third record, so f,g,h keeps its order.
    ASSERT_EQ(Run([&] { return ReorderFields(S(), nullptr, ViewRecordRange(S()), {2, 0, 1}); }), 1);
    // A short record is widened to the length of the list first. In d,e the missing third field
    // moves to the front as an empty one, giving ",d,e", and the empty record becomes three empty
    // fields.
    EXPECT_EQ(Records(), (Recs{"c,a,b", ",d,e", ",,", "f,g,h"}));
    EXPECT_TRUE(IsUnchangedOrder({0, 1, 2}));
    EXPECT_FALSE(IsUnchangedOrder({1, 0, 2}));
}

TEST_F(FieldCommands, SampleRowsRunFromTheFirstTargetRecordToTheEndOfTheFile) {
    Load({"a,b,c", "d,e", J(u8"ポ,x"), "f"});
    // Starts at the 0-based record 1 and asks for up to ten rows; the file has three left. Rows
    // are filled up with empty texts to the file's three fields.
    const auto rows = ReadSampleRows(S(), 1, 10);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0], (std::vector<std::string>{"d", "e", ""}));
    EXPECT_EQ(rows[1], (std::vector<std::string>{J(u8"ポ"), "x", ""}));
    EXPECT_EQ(ReadSampleRows(S(), 0, 2).size(), 2u);
}

TEST_F(FieldCommands, DeleteTargetFields) {
    Load({"a,b,c,d,e", "f,g", "x,abc,y,zab"});
    SelectAll();
    Mark({2, 4});
    std::vector<char> columns;
    // With 1 as the third argument the columns come from the marks, here 2 and 4.
    ASSERT_EQ(ChooseDeleteColumns(S(), nullptr, 1, 0, "", columns), 1);
    // The final 1 deletes the chosen columns. The record f,g has no fourth field and loses just
    // its second.
    ASSERT_EQ(Run([&] { return DeleteTargetFields(S(), nullptr, {0, 2}, columns, 1); }), 1);
    EXPECT_EQ(Records(), (Recs{"a,c,e", "f", "x,y"}));

    Load({"a,b,c,d,e", "f", "x,abc,y,zab"});
    // With 0 as the third argument the columns are found by text: those whose field in the 0-based
    // record 2 contains "ab", which are abc and zab.
    ASSERT_EQ(ChooseDeleteColumns(S(), nullptr, 0, 2, "ab", columns), 1);
    EXPECT_EQ(columns, (std::vector<char>{0, 1, 0, 1, 0}));
    // The final 0 turns the choice round: the chosen columns stay and the others go. The record f
    // has neither of them and ends up as an empty record, not as a removed one.
    ASSERT_EQ(Run([&] { return DeleteTargetFields(S(), nullptr, {0, 1}, columns, 0); }), 1);
    EXPECT_EQ(Records(), (Recs{"b,d", "", "x,abc,y,zab"})); // record 3 outside the range
}

TEST_F(FieldCommands, DeleteColumnsRefusesAllOrNoneAndReadsTypedRecordNumbers) {
    Load({"ab,ab,ab", "x,y,z"});
    std::vector<char> columns;
    // Record 0 has "ab" in all its fields, which would leave nothing of the record, so 30323
    // refuses it. Record 1 has it nowhere and gets 30319.
    EXPECT_EQ(ChooseDeleteColumns(S(), nullptr, 0, 0, "ab", columns), 0);
    EXPECT_TRUE(Shown(30323));
    EXPECT_EQ(ChooseDeleteColumns(S(), nullptr, 0, 1, "ab", columns), 0);
    EXPECT_TRUE(Shown(30319));
    Mark({1, 2, 3});
    // 30323 has been shown once above; without emptying the list the last check would pass on that
    // old message.
    Ui().Messages.clear();
    EXPECT_EQ(ChooseDeleteColumns(S(), nullptr, 1, 0, "", columns), 0);
    EXPECT_TRUE(Shown(30323));

    const struct {
        const char* typed;
        int out;
    } numbers[] = {{"1,500", 1500}, {"0", 1}, {"-3", 1}, {"9,999", 2000}, {"x", 1}, {"12", 12}};
    // Grouping commas are dropped before the number is read, and the result is held between 1 and
    // the given maximum: "9,999" becomes 2000, and text that is no number becomes 1.
    for (const auto& n : numbers) EXPECT_EQ(ParseRecordNumber(n.typed, 2000), n.out) << n.typed;
}

TEST_F(FieldCommands, FitLengthKeepsWholeCharacters) {
    const struct {
        std::string in;
        // Length is counted in CP932 bytes. Side 0 keeps the head and cuts or fills at the end;
        // side 1 keeps the tail and cuts or fills at the front, so 1234567 at 5 gives 34567.
        int length, side;
        char fill;
        std::string out;
    } cases[] = {
        {"abc", 5, 0, ' ', "abc  "},
        {"abcdefg", 5, 0, ' ', "abcde"},
        {"123", 5, 1, '0', "00123"},
        {"1234567", 5, 1, '0', "34567"},
        {"", 3, 0, '*', "***"},
        {"abcde", 5, 1, '*', "abcde"},
        {J(u8"a東京"), 4, 0, '*', J(u8"a東*")}, // the cut would split 京
        {J(u8"東京a"), 4, 1, '*', J(u8"*京a")}, // likewise 東 at the head
        {J(u8"東京"), 1, 0, '*', "*"},
    };
    std::string out;
    for (const auto& c : cases) {
        // A character that does not fit whole is dropped and its room filled: "a東京" at 4 has room
        // for a and 東, three bytes, and one fill character makes up the fourth.
        FitLength(c.in, c.length, c.side, c.fill, out);
        EXPECT_EQ(out, c.out) << Cp932ToUtf8(c.in) << " " << c.length;
    }
    // The cut text keeps its delimiter: a lone lead byte would have swallowed it.
    Load({J(u8"ab東,x"), "abc"});
    SelectAll();
    Mark({1});
    ASSERT_EQ(Run([&] { return FitFieldLength(S(), nullptr, ViewRecordRange(S()), 3, 0, '_'); }), 1);
    EXPECT_EQ(Records(), (Recs{"ab_,x", "abc"}));
    // Had the comma been taken as the second byte of 東, the first record would hold one field and
    // the count would fall to 1.
    EXPECT_EQ(S().FieldCount, 2);
}

TEST_F(FieldCommands, FitLengthTargetsOnlyExistingFields) {
    Load({"a,b", "c"});
    SelectAll();
    Mark({2});
    ASSERT_EQ(Run([&] { return FitFieldLength(S(), nullptr, ViewRecordRange(S()), 2, 0, ' '); }), 1);
    // The record c has no second field, so it is not given one made of blanks.
    EXPECT_EQ(Records(), (Recs{"a,b ", "c"}));
}

TEST_F(FieldCommands, FillTextChecks) {
    const struct {
        std::string fill;
        int check;
        int message;
    } cases[] = {{"", 1, 30008}, {"ab", 1, 30032}, {J(u8"＊"), 1, 30032}, {",", 1, 30031},
                 {"0", 1, 0},    {"", 0, 0},       {"ab", 0, 0}};
    for (const auto& c : cases) {
        FieldLenOptions o;
        o.YohakuMoji = c.fill;
        o.YohakuCheck = c.check;
        // The result is 0 or the number of the message to show. The fill must be a single byte,
        // which is why the full-width ＊ is refused like "ab", and it must not be the delimiter
        // handed in. With the check off, anything passes.
        EXPECT_EQ(o.CheckFill(","), c.message) << c.fill;
    }
}

TEST_F(FieldCommands, CloseUpFields) {
    struct Case {
        const char* name;
        Recs in;
        std::vector<int> marks;
        // Method 0 drops empty fields, 1 also those equal to the leftmost, 2 those containing it,
        // 3 repeats of any earlier field. Freed places stay empty with 0, get RepMoji with 1 and
        // are removed with 2.
        int method, freed;
        std::array<int, 5> opt; // blanks, hyphens, parentheses, case, kanji
        Recs out;
    };
    const std::array<int, 5> none{};
    // The range runs from the first mark to the last and takes in unmarked fields between them; a
    // single mark reaches to the end of the record. Under method 2, ab,xaby,a,ab loses xaby and
    // the last ab, while a moves up, giving ab,a and two empty places. An empty leftmost field
    // matches empty fields alone, although an empty text is contained in any other.
    const Case cases[] = {
        {"empties, freed places empty", {"a,,b,,c"}, {2, 3, 4, 5}, 0, 0, none, {"a,b,c,,"}},
        {"empties, freed places removed", {"a,,b,,c"}, {2, 3, 4, 5}, 0, 2, none, {"a,b,c"}},
        {"empties, freed places filled", {"a,,b,,c"}, {2, 3, 4, 5}, 0, 1, none, {"a,b,c,x,x"}},
        {"equal to the leftmost", {"Tokyo,Tokyo,Osaka,Tokyo"}, {1, 2, 3, 4}, 1, 0, none, {"Tokyo,Osaka,,"}},
        {"repeats anywhere", {"A,B,A,C,B"}, {1, 2, 3, 4, 5}, 3, 0, none, {"A,B,C,,"}},
        {"containing the leftmost", {"ab,xaby,a,ab"}, {1, 2, 3, 4}, 2, 0, none, {"ab,a,,"}},
        {"blanks only are empty when blanks are ignored",
         {"x,  ,y"},
         {1, 2, 3},
         1,
         0,
         {1, 0, 0, 0, 0},
         {"x,y,"}},
        {"the check boxes play no part for empties only",
         {"x,  ,y"},
         {1, 2, 3},
         0,
         0,
         {1, 0, 0, 0, 0},
         {"x,  ,y"}},
        {"hyphens ignored", {"12-34,1234"}, {1, 2}, 1, 0, {0, 1, 0, 0, 0}, {"12-34,"}},
        {"case ignored", {"abc,ABC"}, {1, 2}, 1, 0, {0, 0, 0, 1, 0}, {"abc,"}},
        {"an empty leftmost drops only empties", {",a,a,"}, {1, 2, 3, 4}, 1, 0, none, {"a,a,,"}},
        {"one marked empty field", {"a,,c", "a,b,c"}, {2}, 0, 0, none, {"a,c,", "a,b,c"}},
        {"one marked empty field, place removed", {"a,,c"}, {2}, 0, 2, none, {"a,c"}},
        {"unmarked fields inside the range come first", {",x,b"}, {1, 3}, 0, 0, none, {"x,b,"}},
        {"a short record closes up at its end", {",b", "a,b,c,d"}, {1, 2, 3}, 0, 0, none, {"b,", "a,b,c,d"}},
        {"fields right of the range stay", {"a,,b,z"}, {1, 2, 3}, 0, 0, none, {"a,b,,z"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Prepare(c.in, c.marks);
        FieldLeftOptions o;
        o.Shori = c.method;
        o.EmpField = c.freed;
        o.RepMoji = "x";
        o.Opt = c.opt;
        // A run that finds nothing to close up also answers 1, as the case with the unused check
        // boxes shows.
        ASSERT_EQ(Run([&] { return CloseUpFields(S(), nullptr, ViewRecordRange(S()), o); }), 1);
        EXPECT_EQ(Records(), c.out);
    }
}

TEST_F(FieldCommands, RejoinEnclosedFields) {
    struct Case {
        const char* name;
        std::string open, close;
        // What becomes of the enclosing marks: 0 removes them, 1 keeps them, 2 puts RMojiA and
        // RMojiB in their place.
        int treatment;
        Recs in, out;
    };
    // A span opens at the start of a field and closes at the end of one; the delimiters between
    // are dropped, so (1,234) becomes 1234. In (株)山田 the closing mark stands inside the field, so
    // nothing is joined. A further opening quote within a span is plain text and survives, as in
    // [a"bc].
    const Case cases[] = {
        {"removed", "(", ")", 0, {"(1,234),x", "(5,6),(7,8)"}, {"1234,x", "56,78"}},
        {"kept", "(", ")", 1, {"(1,234),x"}, {"(1234),x"}},
        {"replaced", "(", ")", 2, {"(1,234),x"}, {"[1234],x"}},
        {"quotes", "\"", "\"", 0, {"\"1,234,567\",y"}, {"1234567,y"}},
        {"never closed",
         "(",
         ")",
         0,
         {"(a,b,c", J(u8"(株)山田,東京都,03-1234")},
         {"(a,b,c", J(u8"(株)山田,東京都,03-1234")}},
        {"only the span's ends replaced",
         "\"",
         "\"",
         2,
         {"x,y\",z", "\"a,\"b,c\",d"},
         {"x,y\",z", "[a\"bc],d"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Recs in = c.in, out = c.out;
        // This record would be rejoined if the run reached it, so its staying as it is proves that
        // the range is kept.
        in.push_back("(9,9)"); // outside the range
        out.push_back("(9,9)");
        Load(in);
        // Uses the size of c.in, not of the extended copy, to leave the appended record
        // unselected.
        Select(0, static_cast<int>(c.in.size()) - 1);
        FieldConneOptions o;
        o.KMojiA = c.open;
        o.KMojiB = c.close;
        o.RMojiA = "[";
        o.RMojiB = "]";
        o.AtoShori = c.treatment;
        ASSERT_EQ(Run([&] { return RejoinEnclosedFields(S(), nullptr, ViewRecordRange(S()), o); }), 1);
        EXPECT_EQ(Records(), out);
    }
}

TEST_F(FieldCommands, ReplaceMatchingFields) {
    struct Case {
        const char* name;
        // 0 equal, 1 not containing, 2 containing, 3 starting with, 4 ending with.
        int condition;
        std::string c, r;
        // Action 0 replaces the field, 1 puts the text in front of it, 2 behind it. boxOrg puts
        // parentheses round the field's own text, boxAdd round the added one.
        int action, boxOrg, boxAdd;
        Recs in, out;
    };
    // The second byte equals the letter A, so comparing plain bytes would find "A" at the end of
    // this character.
    const std::string a = J(u8"ア"); // 0x83 0x41
    const Case cases[] = {
        {"not containing, empty fields too",
         1,
         J(u8"東京"),
         "X",
         0,
         0,
         0,
         {J(u8"東京都,大阪,")},
         {J(u8"東京都,X,X")}},
        {"starting with, both parentheses",
         3,
         "03",
         "R",
         1,
         1,
         1,
         {"03-1234-5678,06"},
         {"(R)(03-1234-5678),06"}},
        {"ending with a text longer than the field", 4, "xabc", "R", 0, 0, 0, {"abc,xabc"}, {"abc,R"}},
        {"equal compares whole texts", 0, "abc", "R", 0, 0, 0, {"abc ,abc"}, {"abc ,R"}},
        {"an ending matches at a character start only",
         4,
         "A",
         "R",
         0,
         0,
         0,
         {"x" + a + ",xA"},
         {"x" + a + ",R"}},
        {"containing", 2, "b", "R", 2, 0, 1, {"abc,d"}, {"abc(R),d"}},
        {"check boxes do nothing when replacing", 2, "b", "R", 0, 1, 1, {"abc"}, {"R"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Field 3 is marked although several records are shorter; they are not widened by it.
        Prepare(c.in, {1, 2, 3});
        FieldRepOptions o;
        o.Joken = c.condition;
        o.MojiA = c.c;
        o.MojiB = c.r;
        o.Shori = c.action;
        o.BoxOrg = c.boxOrg;
        o.BoxAdd = c.boxAdd;
        ASSERT_EQ(Run([&] { return ReplaceMatchingFields(S(), nullptr, ViewRecordRange(S()), o); }), 1);
        EXPECT_EQ(Records(), c.out);
    }
    // The table of additions.
    const struct {
        int action, org, add;
        const char* out;
    } forms[] = {{1, 0, 0, "ro"}, {1, 0, 1, "(r)o"}, {1, 1, 0, "r(o)"}, {1, 1, 1, "(r)(o)"},
                 {2, 0, 0, "or"}, {2, 0, 1, "o(r)"}, {2, 1, 0, "(o)r"}, {2, 1, 1, "(o)(r)"}};
    std::string out;
    for (const auto& f : forms) {
        FieldRepOptions o;
        o.MojiB = "r";
        o.Shori = f.action;
        o.BoxOrg = f.org;
        o.BoxAdd = f.add;
        ReplacedFieldText("o", o, out);
        EXPECT_EQ(out, f.out);
    }
}

TEST_F(FieldCommands, AReplacementThatWidensARecordPastTheLimitChangesNothing) {
    Prepare({"a,b", "c,d"}, {1});
    FieldRepOptions o;
    o.Joken = 2;
    o.MojiA = "c";
    // The 1,999 commas make 2,000 fields out of the first one, and d is one more than the limit.
    // Record 1 does not match, so a single record over the limit refuses the whole run.
    o.MojiB = std::string(1999, ','); // 2,001 fields in record 2
    const std::string before = Working();
    EXPECT_EQ(Run([&] { return ReplaceMatchingFields(S(), nullptr, ViewRecordRange(S()), o); }), 0);
    EXPECT_TRUE(Shown(30136));
    EXPECT_EQ(Working(), before);
}

TEST_F(FieldCommands, BlankFieldsByRateHitsExactlyTheRateInEveryHundred) {
    Recs ten(10, "a,b,c,d,e,f,g,h,i,j");
    const struct {
        int rate;
        size_t records;
        size_t changed;
    } cases[] = {{50, 10, 50}, {1, 10, 1}, {99, 10, 99}};
    for (const auto& c : cases) {
        // Ten records of ten fields make exactly one hundred occurrences, so the number of changes
        // must equal the rate.
        Prepare(Recs(c.records, ten[0]), {1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
        // A fixed seed makes the choice of fields the same in each test run.
        CrtSrand(7);
        FieldBlankOptions o;
        o.Ritu = c.rate;
        // Appending text changes any field it hits and adds no delimiter, so Changed can compare
        // place by place.
        o.Shori = 3;
        o.Moji = "*";
        const Recs before = Records();
        ASSERT_EQ(Run([&] { return BlankFieldsByRate(S(), nullptr, ViewRecordRange(S()), o); }), 1);
        EXPECT_EQ(Changed(before), c.changed) << c.rate;
        for (const auto& r : Records())
            for (char ch : r) EXPECT_TRUE(ch == ',' || ch == '*' || (ch >= 'a' && ch <= 'j'));
    }
    // 250 occurrences at 40 %: 40 in each full hundred, at most 40 in the last fifty.
    Prepare(Recs(125, "a,b"), {1, 2});
    CrtSrand(11);
    FieldBlankOptions o;
    o.Ritu = 40;
    ASSERT_EQ(Run([&] { return BlankFieldsByRate(S(), nullptr, ViewRecordRange(S()), o); }), 1);
    std::vector<std::string_view> flat, pair;
    const Recs out = Records();
    // Lines the fields up record by record, so that positions in `flat` are occurrence numbers.
    // The views point into `out`, which therefore has to stay alive and unchanged.
    for (const auto& r : out) {
        SplitFieldViews(r, ',', 2, pair);
        flat.insert(flat.end(), pair.begin(), pair.end());
    }
    ASSERT_EQ(flat.size(), 250u);
    auto emptied = [&](size_t from, size_t to) {
        return static_cast<size_t>(std::count(flat.begin() + from, flat.begin() + to, std::string_view()));
    };
    EXPECT_EQ(emptied(0, 100), 40u);
    EXPECT_EQ(emptied(100, 200), 40u);
    EXPECT_LE(emptied(200, 250), 40u);
}

TEST_F(FieldCommands, BlankActionsForms) {
    const struct {
        int action;
        const char* out;
    } cases[] = {{0, ""}, {1, "*"}, {2, "*ab"}, {3, "ab*"}};
    for (const auto& c : cases) {
        // One hundred records of one field form one full hundred: at 99 % a single ab is left
        // untouched.
        Prepare(Recs(100, "ab"), {1});
        CrtSrand(3);
        FieldBlankOptions o;
        o.Ritu = 99;
        o.Shori = c.action;
        o.Moji = "*";
        ASSERT_EQ(Run([&] { return BlankFieldsByRate(S(), nullptr, ViewRecordRange(S()), o); }), 1);
        const Recs out = Records();
        EXPECT_EQ(std::count(out.begin(), out.end(), c.out), 99) << c.action;
        EXPECT_EQ(std::count(out.begin(), out.end(), "ab"), 1) << c.action;
    }
}

TEST_F(FieldCommands, AppendCharacterCounts) {
    Prepare({J(u8"東京都,bb,"), "a"}, {1, 3});
    S().SelFirstRecord = S().SelLastRecord = 0; // counts go to every record regardless
    // The count goes in as a new field right behind its target, and 0 counts characters: 3 for
    // 東京都. An empty field gets 0, while the record a has no third field and gets no count for it.
    ASSERT_EQ(Run([&] { return AppendCharacterCounts(S(), nullptr, 0); }), 1);
    EXPECT_EQ(Records(), (Recs{J(u8"東京都,3,bb,,0"), "a,1"}));
    Prepare({J(u8"東京都,bb")}, {1});
    // 1 counts bytes instead, two for each of the three characters.
    ASSERT_EQ(Run([&] { return AppendCharacterCounts(S(), nullptr, 1); }), 1);
    EXPECT_EQ(Records(), (Recs{J(u8"東京都,6,bb")}));
}

TEST_F(FieldCommands, CountsOfAThousandAreGroupedOnlyWhereTheSeparatorIsNoDelimiter) {
    const std::string longField(1000, 'x');
    Prepare({longField + ",y"}, {1});
    ASSERT_EQ(Run([&] { return AppendCharacterCounts(S(), nullptr, 0); }), 1);
    EXPECT_EQ(Records(), (Recs{longField + ",1000,y"}));
    // Two fields and one count; a grouped "1,000" would have been split at its comma and made
    // four.
    EXPECT_EQ(S().FieldCount, 3);

    ASSERT_EQ(S().OpenWorkingFile(nullptr, UserFile("t.txt", longField + "\ty\r\n"), 1, "\t"), 1);
    // The application's delimiter has to match the one the file was opened with. With a tab the
    // comma in 1,000 splits nothing, so the count is grouped.
    App().FieldDelimiter = "\t";
    Mark({1});
    ASSERT_EQ(Run([&] { return AppendCharacterCounts(S(), nullptr, 0); }), 1);
    EXPECT_EQ(Records(), (Recs{longField + "\t1,000\ty"}));
}

TEST_F(FieldCommands, CharacterCountsRefuseMoreThanTheFieldLimit) {
    Load({std::string(1998, ',')}); // 1,999 fields
    Mark({1});
    // Each marked field adds one count field: 1,999 and one make 2,000, which is allowed, and a
    // second mark would make 2,001.
    EXPECT_EQ(CheckCharCntFieldLimit(S()), 0);
    Mark({1, 2});
    EXPECT_EQ(CheckCharCntFieldLimit(S()), 30110);
}

} // namespace
} // namespace dv::test
