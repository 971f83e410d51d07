// The replacement commands of the character area through the store: many pairs (with
// pair files), one string in a range, enclosed strings.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <random>
#include <system_error>

#include "common/SjisChar.h"
#include "common/SjisPos.h"
#include "shori/FieldFixture.h"
#include "shori/char/BoxDel.h"
#include "shori/char/CharCng.h"
#include "shori/char/CharOne.h"

namespace dv::test {
namespace {

// "ア" is 0x83 0x41: its trail byte is the code of "A".
const std::string A_KATA = J(u8"ア");

// Splits the list into the two parallel vectors of ReplacementPairs, where index k of both belongs
// to the same pair; list order is kept because it decides the result.
ReplacementPairs Pairs(std::vector<std::pair<std::string, std::string>> list) {
    ReplacementPairs p;
    for (auto& [b, a] : list) {
        p.BeforeStrings.push_back(b);
        p.AfterStrings.push_back(a);
    }
    return p;
}

// Apply returns false when it has no result to give, and then the untouched field is the answer.
// This lets the tables state the expected text for unchanged fields too.
std::string ApplyPairs(const ReplacementPairs& pairs, int houhou, bool onlyOne, const std::string& field) {
    std::string out;
    return PairReplacer(pairs, houhou, onlyOne).Apply(field, out) ? out : field;
}

// The method numbers go by where the before string must stand: 0 start, 1 first occurrence, 2
// every occurrence, 3 end. Methods 4, 5 and 6 test start, anywhere and end, but put the after
// string in place of the whole field.
TEST(PairReplacer, MethodsAndOnePerField) {
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, std::string>> pairs;
        int houhou;
        bool onlyOne;
        std::string field, out;
    };
    // In bytes, ア is 83 41. "A" + ア is 41 83 41, which does occur in アア (83 41 83 41) at offset 1,
    // but that offset is a trail byte, so the field stays as it is. For chained pairs, a→b then
    // b→c turns "a" into "b" with the flag and into "c" without it.
    const Case cases[] = {
        {"start", {{"A", ""}}, 0, true, "AAB", "AB"},
        {"every occurrence", {{"A", ""}}, 2, true, "AAB", "B"},
        {"start, whole field", {{"A", ""}}, 4, true, "AAB", ""},
        {"start only at the start", {{"B", "x"}}, 0, true, "AB", "AB"},
        {"first occurrence", {{"b", "X"}}, 1, true, "abcb", "aXcb"},
        {"no overlap", {{"aa", "x"}}, 2, true, "aaaa", "xx"},
        {"end", {{"c", "X"}}, 3, true, "cbc", "cbX"},
        {"contained, whole field", {{"b", "X"}}, 5, true, "abc", "X"},
        {"end, whole field", {{"c", "X"}}, 6, true, "abc", "X"},
        {"one per field stops", {{"a", "b"}, {"b", "c"}}, 2, true, "a", "b"},
        {"without the flag every pair applies", {{"a", "b"}, {"b", "c"}}, 2, false, "a", "c"},
        {"a pair without occurrence does not stop", {{"z", "y"}, {"a", "b"}}, 2, true, "a", "b"},
        {"a pair equal to its result takes effect", {{"a", "a"}, {"b", "c"}}, 1, true, "ab", "ab"},
        {"a later pair works on the earlier result", {{"ab", "cd"}, {"dx", "Y"}}, 1, false, "abx", "cY"},
        {"whole field then more pairs", {{"b", "zz"}, {"z", "q"}}, 5, false, "abc", "q"},
        // Trail bytes equal to the searched letters never start a match.
        {"trail byte is no occurrence", {{"A", "x"}}, 2, true, A_KATA + "A", A_KATA + "x"},
        {"across two characters", {{"A" + A_KATA, "X"}}, 1, true, A_KATA + A_KATA, A_KATA + A_KATA},
        {"end inside a character", {{"A", "x"}}, 3, true, "x" + A_KATA, "x" + A_KATA},
        {"end on a character", {{"A", "x"}}, 3, true, A_KATA + "A", A_KATA + "x"},
        {"end, whole field, trail byte", {{"A", "x"}}, 6, true, A_KATA, A_KATA},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ApplyPairs(Pairs(c.pairs), c.houhou, c.onlyOne, c.field), c.out);
    }
}

// The pairs tried one by one in list order, as the method table reads.
std::string OneByOne(const ReplacementPairs& p, int houhou, bool onlyOne, std::string text) {
    // Each pair works on the text left by the pairs before it, so the loop must run in list order
    // and carry text forward.
    for (int k = 0; k < p.PairCount(); ++k) {
        const std::string& b = p.BeforeStrings[static_cast<size_t>(k)];
        const std::string& a = p.AfterStrings[static_cast<size_t>(k)];
        bool applies = false;
        // Offset 0 is a character start, so no boundary test is needed here. A text shorter than b
        // compares unequal, since compare clamps the length.
        if (houhou == 0 || houhou == 4) applies = text.compare(0, b.size(), b) == 0;
        // The size test comes first because the unsigned subtraction would wrap for a short text.
        // The boundary test then refuses an end inside a character: in "xア" (78 83 41) the last
        // byte equals "A", but offset 2 lies inside ア, so the position moves.
        if (houhou == 3 || houhou == 6)
            applies = text.size() >= b.size() && text.compare(text.size() - b.size(), b.size(), b) == 0 &&
                      CharBoundary(text, text.size() - b.size(), CharSide::Before) == text.size() - b.size();
        if (houhou == 1 || houhou == 2 || houhou == 5)
            applies = FindAtCharStart(text, b) != std::string::npos;
        // A pair that does not apply is passed over before the onlyOne test below, so it does not
        // use up the one replacement per field.
        if (!applies) continue;
        // Later pairs see just the after string: "abc" with b→zz becomes "zz", and z→q then makes
        // it "q".
        if (houhou >= 4) text = a;
        if (houhou == 0) text = a + text.substr(b.size());
        if (houhou == 3) text = text.substr(0, text.size() - b.size()) + a;
        if (houhou == 1) {
            const size_t at = FindAtCharStart(text, b);
            text = text.substr(0, at) + a + text.substr(at + b.size());
        }
        // Goes over the text once for this pair, so "aaaa" with aa→x gives "xx", with matches
        // taken from the left and not overlapping.
        if (houhou == 2) ReplaceAtCharStarts(text, b, a);
        // Reached after a pair that applied, even if it left the text the same, as a→a does.
        if (onlyOne) break;
    }
    return text;
}

// Compares the replacer with the plain loop of OneByOne on random input. The generator has a fixed
// seed, so a failing round can be repeated.
TEST(PairReplacer, GivesTheResultOfTryingEveryPairInTurn) {
    // Short strings over a small alphabet with a double-byte character whose trail byte
    // is one of the letters, so pairs overlap, chain and meet trail bytes often.
    const std::vector<std::string> units = {"a", "b", "A", A_KATA, J(u8"東")};
    std::mt19937 rng(7);
    auto text = [&](size_t maxUnits) {
        std::string s;
        // Draws 0 to maxUnits whole units, so a string can be empty but is never cut inside a
        // double-byte character.
        for (size_t n = rng() % (maxUnits + 1); n > 0; --n) s += units[rng() % units.size()];
        return s;
    };
    for (int round = 0; round < 300; ++round) {
        ReplacementPairs p;
        for (int k = 0, n = 1 + static_cast<int>(rng() % 8); k < n; ++k) {
            std::string b = text(3);
            // Empty and repeated before strings are left out because CheckReplacementPairs refuses
            // them, so the replacer is compared on lists that could reach it. A round can
            // therefore have fewer pairs than drawn, even none, and both sides must then return
            // the field unchanged.
            if (b.empty() ||
                std::find(p.BeforeStrings.begin(), p.BeforeStrings.end(), b) != p.BeforeStrings.end())
                continue;
            p.BeforeStrings.push_back(b);
            p.AfterStrings.push_back(text(2));
        }
        // Seven methods, two flag values and five fields make 70 comparisons a round, 21,000 over
        // the 300 rounds.
        for (int houhou = 0; houhou <= 6; ++houhou)
            for (bool onlyOne : {false, true})
                for (int f = 0; f < 5; ++f) {
                    const std::string field = text(8);
                    ASSERT_EQ(ApplyPairs(p, houhou, onlyOne, field), OneByOne(p, houhou, onlyOne, field))
                        << "round " << round << " method " << houhou << " field " << field;
                }
    }
}

// Fixture for the checks made before a run: list lengths, delimiters, empty or equal before
// strings, and pair order.
class CharCngCheck : public FieldTest {};

TEST_F(CharCngCheck, RefusesBadLists) {
    std::string lines5000, lines5001;
    // The numbers 10000 to 14999 all have five digits and differ, so no string equals or contains
    // another. The accepted case thus reaches its end without raising an order question.
    for (int i = 0; i < 5000; ++i) lines5000 += std::to_string(10000 + i) + "\n"; // none inside another
    lines5001 = lines5000 + "x";
    struct Case {
        const char* name;
        std::string before, after;
        int message; // 0: accepted
        // The list that the check names for the user to correct; None when it accepts, and also
        // for unequal line counts, where neither list alone is at fault.
        PairListFocus focus;
        size_t pairs;
    };
    // A single final break closes the last line and adds no string, so "a\nb\n" is two strings,
    // while "a\n\n" is "a" and an empty one. That is also why an after list of "\n" is one empty
    // replacement, whereas an after list without any text is refused.
    const Case cases[] = {
        {"empty before list", "", "a", 30008, PairListFocus::Before, 0},
        {"empty after list", "a", "", 30008, PairListFocus::After, 0},
        {"delimiter in the after list", "a", "x,y", 30031, PairListFocus::After, 0},
        {"delimiter in the before list is allowed", "a,b", "x", 0, PairListFocus::None, 1},
        {"unequal line counts", "a\nb", "x", 30026, PairListFocus::None, 0},
        {"one final break adds no pair", "a\nb\n", "x\ny\n", 0, PairListFocus::None, 2},
        {"two final breaks give an empty before string", "a\n\n", "x\n\n", 30027, PairListFocus::Before, 0},
        {"a blank line between", "a\n\nb", "x\ny\nz", 30027, PairListFocus::Before, 0},
        {"an after list of one break", "A", "\n", 0, PairListFocus::None, 1},
        {"lines ending in CR LF", "a\r\nb\r\n", "x\r\n\r\n", 0, PairListFocus::None, 2},
        {"5,000 pairs", lines5000, lines5000, 0, PairListFocus::None, 5000},
        {"5,001 pairs", lines5001, lines5001, 30025, PairListFocus::Before, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Shown looks through recorded messages, so those of the previous case must go first or
        // they could satisfy this one.
        Ui().Messages.clear();
        ReplacementPairs p;
        PairListFocus focus = PairListFocus::None;
        EXPECT_EQ(CheckReplacementPairs(nullptr, c.before, c.after, ",", p, &focus), c.message == 0 ? 1 : 0);
        if (c.message) {
            EXPECT_TRUE(Shown(c.message));
        }
        EXPECT_EQ(focus, c.focus);
        // A refused pair of lists leaves p without pairs; the caller gets no half-filled result.
        EXPECT_EQ(p.BeforeStrings.size(), c.pairs);
    }
    ReplacementPairs p;
    // The focus pointer may be null. "x\r\n\r\n" splits into "x" and an empty string, matching the
    // two before strings, so deleting b is a valid pair.
    ASSERT_EQ(CheckReplacementPairs(nullptr, "a\r\nb", "x\r\n\r\n", ",", p, nullptr), 1);
    EXPECT_EQ(p.BeforeStrings, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(p.AfterStrings, (std::vector<std::string>{"x", ""}));
}

// The message names both lines counted from 1, here 2 and 5, followed by the repeated string.
TEST_F(CharCngCheck, EqualBeforeStringsAreNamedWithTheirLines) {
    ReplacementPairs p;
    EXPECT_EQ(CheckReplacementPairs(nullptr, "a\nXY\nb\nc\nXY", "1\n2\n3\n4\n5", ",", p, nullptr), 0);
    EXPECT_EQ(LastMessage(), "2文字目と 5文字目 : XY\n置換前の文字列の中に同じ文字列があります");
}

// 東京 before 東京都 would replace the first two characters of the longer string, so its own pair could
// no longer match. The check asks before exchanging them: Yes exchanges, No keeps the order, and
// Cancel gives result 0 and no pairs.
TEST_F(CharCngCheck, OrderQuestionExchangesForThisRunOnly) {
    const std::string before = J(u8"東京\n東京都"), after = "1\n2";
    struct Case {
        int answer;
        int result;
        std::vector<std::string> order;
    };
    const Case cases[] = {
        {mb::IdYes, 1, {J(u8"東京都"), J(u8"東京")}},
        {mb::IdNo, 1, {J(u8"東京"), J(u8"東京都")}},
        {mb::IdCancel, 0, {}},
    };
    for (const Case& c : cases) {
        // The answer has to be queued before the call, since the question is asked inside it.
        Ui().QueueAnswer(c.answer);
        ReplacementPairs p;
        EXPECT_EQ(CheckReplacementPairs(nullptr, before, after, ",", p, nullptr), c.result);
        EXPECT_EQ(LastMessage(), "1文字目の「東京」 <-> 2文字目の「東京都」\nこの置換順序では正しく置換されま"
                                 "せん\n交換して処理してもよろしいですか\n中止する場合は「キャンセル」");
        EXPECT_EQ(p.BeforeStrings, c.order);
        if (c.answer == mb::IdYes) {
            // The after strings move along with their before strings; exchanging one list alone
            // would join 東京都 to the replacement meant for 東京.
            EXPECT_EQ(p.AfterStrings, (std::vector<std::string>{"2", "1"}));
        }
    }
    // A later string inside an earlier one is no conflict; nor is a trail-byte "match".
    ReplacementPairs p;
    // 東京 follows the longer 東京都, which is the right order. "A" does equal the second byte of ア,
    // but a match there starts inside a character, so neither pair raises a question.
    EXPECT_EQ(CheckReplacementPairs(nullptr, J(u8"東京都\n東京\nA\nア"), "1\n2\n3\n4", ",", p, nullptr), 1);
    EXPECT_EQ(Ui().PendingAnswers(), 0u);
}

// The order check as the lists describe it: for each place k, every later place j in
// turn; an equal string refuses, a string at k inside the one at j asks, and Yes
// exchanges the two pairs before j + 1 is compared with the new string at k.
struct OrderTrace {
    // 1 when the scan reached its end, 0 after a refusal or Cancel, the same values that
    // CheckReplacementPairs returns.
    int Result = 1;
    std::vector<std::string> Asked; // "k,j" of every question, 1-based
    std::string Equal;              // "k,j" of the refusal
    // The final order of the before strings; it stays empty when Result is 0.
    std::vector<std::string> Order;
};
// The slow model that the real check is measured against. Both parameters are copies, because the
// scan exchanges strings and uses up answers as it goes. It takes the front answer for every
// question, so the caller must supply at least as many answers as questions.
OrderTrace ReferenceOrder(std::vector<std::string> before, std::deque<int> answers) {
    OrderTrace t;
    // Written as k + 1 < size so that an empty list does not wrap the unsigned size below zero.
    for (size_t k = 0; k + 1 < before.size(); ++k)
        for (size_t j = k + 1; j < before.size(); ++j) {
            const std::string place = std::to_string(k + 1) + "," + std::to_string(j + 1);
            // Equality is tested before containment, since an equal string is also contained and
            // would otherwise raise a question instead of a refusal.
            if (before[k] == before[j]) {
                t.Result = 0;
                t.Equal = place;
                return t;
            }
            // A longer string cannot lie inside a shorter one, so the search is skipped for it.
            // Otherwise a match counts when it begins at a character start.
            if (before[k].size() > before[j].size() ||
                FindAtCharStart(before[j], before[k]) == std::string::npos)
                continue;
            t.Asked.push_back(place);
            const int answer = answers.front();
            answers.pop_front();
            if (answer == mb::IdCancel) {
                t.Result = 0;
                return t;
            }
            // The scan goes on from j + 1 with the new string at k and does not return to earlier
            // places. With Yes throughout, "a", "ab", "abc" becomes "ab", "a", "abc" at 1,2, then
            // "abc", "a", "ab" at 1,3, and "abc", "ab", "a" at 2,3.
            if (answer == mb::IdYes) std::swap(before[k], before[j]);
        }
    t.Order = before;
    return t;
}

// The check's questions and refusals, read back from the messages it showed.
OrderTrace CheckedOrder(FakeUi& ui, const std::vector<std::string>& before, const std::deque<int>& answers) {
    std::string text;
    for (const std::string& b : before) text += b + "\n";
    ui.Messages.clear();
    for (int a : answers) ui.QueueAnswer(a);
    ReplacementPairs p;
    OrderTrace t;
    // One break for each before string gives as many empty after strings, so the line counts agree
    // and the order check is reached.
    t.Result = CheckReplacementPairs(nullptr, text, std::string(before.size(), '\n'), ",", p, nullptr);
    for (const RecordedMessage& m : ui.Messages) {
        // Both kinds of message begin with the first place number; atoi stops at the first
        // character that is no digit.
        const int k = std::atoi(m.Text.c_str());
        // Questions are told from refusals by the text after the first number. In a question the
        // second number follows " <-> ", whose five bytes are skipped.
        if (m.Text.find("文字目の「") != std::string::npos) {
            const int j = std::atoi(m.Text.c_str() + m.Text.find(" <-> ") + 5);
            t.Asked.push_back(std::to_string(k) + "," + std::to_string(j));
        } else if (m.Text.find("文字目と ") != std::string::npos) {
            // The marker is skipped by strlen because its characters take several bytes each.
            const int j = std::atoi(m.Text.c_str() + m.Text.find("文字目と ") + std::strlen("文字目と "));
            t.Equal = std::to_string(k) + "," + std::to_string(j);
        }
    }
    t.Order = p.BeforeStrings;
    return t;
}

TEST_F(CharCngCheck, OrderCheckAsksWhatThePairByPairScanAsks) {
    using Y = std::deque<int>;
    const int yes = mb::IdYes, no = mb::IdNo, cancel = mb::IdCancel;
    // Each row lists one answer per question. For "b", "ab", "abc", "zab", Yes at 1,2 puts "ab"
    // first; it is then asked about at 1,3 and 1,4, both No. Now "b" stands second: Yes at 2,3
    // exchanges it with "abc", which is not in "zab", and 3,4 asks the last question. That makes
    // five answers.
    struct Case {
        const char* name;
        std::vector<std::string> before;
        Y answers;
    } cases[] = {
        {"a chain answered Yes moves the longest first", {"a", "ab", "abc", "x"}, Y{yes, yes, yes}},
        {"a chain answered No keeps the order", {"a", "ab", "abc"}, Y{no, no, no}},
        {"after Yes the new string at k goes on with the next place",
         {"b", "ab", "abc", "zab"},
         Y{yes, no, no, yes, no}},
        {"Cancel ends at once", {"a", "ba", "ca"}, Y{cancel}},
        {"an equal pair after a question", {"a", "ab", "c", "a"}, Y{no}},
        {"an equal pair that an exchange brings to k", {"a", "ab", "ab"}, Y{yes}},
        {"a trail byte is no start", {"A", A_KATA, "xA"}, Y{no}},
        {"repeats inside one string are one question", {"ab", "abababab", "b"}, Y{no}},
        {"many short strings inside one long one",
         {"a", "b", "ab", "ba", "c", "abcabcab", "bc"},
         Y{no, no, no, no, no, no, no, no, no, no}},
        {"held at a trail byte and at a character start", {"A", A_KATA + "xA" + A_KATA}, Y{yes}},
    };
    for (Case& c : cases) {
        const OrderTrace want = ReferenceOrder(c.before, c.answers);
        // Checks the table itself: a row with more answers than the model asks for would leave
        // some queued for later cases.
        ASSERT_EQ(c.answers.size(), want.Asked.size()) << c.name;
        const OrderTrace got = CheckedOrder(Ui(), c.before, c.answers);
        // Answers left over would mean that the check asked fewer questions than the model.
        EXPECT_EQ(Ui().PendingAnswers(), 0u) << c.name;
        EXPECT_EQ(got.Result, want.Result) << c.name;
        EXPECT_EQ(got.Asked, want.Asked) << c.name;
        EXPECT_EQ(got.Equal, want.Equal) << c.name;
        EXPECT_EQ(got.Order, want.Order) << c.name;
    }
    // Random lists of short strings over letters and a character whose trail byte is one.
    std::mt19937 rng(7);
    const std::string pieces[] = {"a", "b", "A", A_KATA};
    for (int round = 0; round < 300; ++round) {
        // Lists of 2 to 11 strings with 1 to 4 pieces each. Duplicates are allowed here, unlike in
        // the replacer test, so that refusals come up as well.
        std::vector<std::string> before(2 + rng() % 10);
        for (std::string& b : before)
            for (int n = 1 + static_cast<int>(rng() % 4); n > 0; --n) b += pieces[rng() % 4];
        Y answers;
        // Eleven strings have 55 pairs of places and each asks at most once, so 100 answers cannot
        // run out. About one answer in 50 is Cancel, which keeps most scans going for a while.
        for (int i = 0; i < 100; ++i) answers.push_back(rng() % 50 == 0 ? cancel : rng() % 2 ? yes : no);
        const OrderTrace want = ReferenceOrder(before, answers);
        // Cut to the number the model used, so that PendingAnswers must come to 0 if the check
        // asks the same questions.
        answers.resize(want.Asked.size());
        const OrderTrace got = CheckedOrder(Ui(), before, answers);
        ASSERT_EQ(Ui().PendingAnswers(), 0u) << round;
        ASSERT_EQ(got.Result, want.Result) << round;
        ASSERT_EQ(got.Asked, want.Asked) << round;
        ASSERT_EQ(got.Equal, want.Equal) << round;
        ASSERT_EQ(got.Order, want.Order) << round;
    }
}

// Two limits are tested at once: record 3 lies outside the selection, and field 1 is unmarked.
// Record 2 has no third field, so its mark on field 3 has nothing to act on.
TEST_F(CharCngCheck, ReplacesOnlyMarkedFieldsOfTargetRecords) {
    Load({"ab,ab,ab", "ab,ab", "ab,ab,ab"});
    Select(0, 1);
    Mark({2, 3});
    CharCngOptions o;
    o.Houhou = 2;
    const ReplacementPairs p = Pairs({{"a", "x"}});
    ASSERT_EQ(Run([&] { return ReplaceFieldsByPairs(S(), nullptr, ViewRecordRange(S()), p, o); }), 1);
    EXPECT_EQ(Records(), (Recs{"ab,xb,xb", "ab,xb", "ab,ab,ab"}));
}

// ---- Pair files ---------------------------------------------------------------------------

class PairFiles : public FieldTest {};

// Takes a file through reading, checking and writing and expects the same bytes back. The empty
// after string of "A" and the second separator in the last line are the parts most easily lost.
TEST_F(PairFiles, SaveAndLoadGiveTheSameBytes) {
    const std::string bytes = J(u8"東京\x14"
                                u8"トウキョウ\r\nA\x14\r\nx\x14y\x14z\r\n");
    const std::string path = UserFile("pairs.cng", bytes);
    std::string before, after;
    ASSERT_EQ(ReadPairFile(nullptr, path, before, after), 1);
    EXPECT_EQ(before, J(u8"東京\r\nA\r\nx\r\n"));
    // The first \x14 in a line divides it and any later one belongs to the after string, so the
    // last line gives "x" and "y\x14z".
    EXPECT_EQ(after, J(u8"トウキョウ\r\n\r\ny\x14z\r\n"));
    ReplacementPairs p;
    ASSERT_EQ(CheckReplacementPairs(nullptr, before, after, "\t", p, nullptr), 1);
    const std::string copy = UserPath("copy.cng");
    ASSERT_EQ(WritePairFile(nullptr, copy, p), 1);
    EXPECT_TRUE(Shown(30057));
    EXPECT_EQ(ReadAll(copy), bytes);
}

TEST_F(PairFiles, ReadingSkipsLinesWithoutSeparator) {
    // The literals are broken after \x14 because a hex escape takes in every hex digit that
    // follows: "\x14" and "1" written together would be read as a single escape.
    const std::string path = UserFile("p.CNG", "a\x14"
                                               "1\r\n\r\nno separator\r\n\x14"
                                               "e\r\nb\x14"
                                               "2");
    std::string before, after;
    ASSERT_EQ(ReadPairFile(nullptr, path, before, after), 1); // capital extension accepted
    // The blank line and the one without a separator are dropped, but "\x14e" stays as a pair with
    // an empty before string. Reading does not judge it; the check does. The last line has no
    // break of its own and still gets CR LF.
    EXPECT_EQ(before, "a\r\n\r\nb\r\n");
    EXPECT_EQ(after, "1\r\ne\r\n2\r\n");
    ReplacementPairs p;
    EXPECT_EQ(CheckReplacementPairs(nullptr, before, after, ",", p, nullptr), 0); // the empty before string
    EXPECT_TRUE(Shown(30027));
}

// The program writes CR LF, but a file edited elsewhere may end its lines in LF or a
// lone CR: every such end ends a pair, none is cut off or dropped.
TEST_F(PairFiles, EveryLineEndEndsAPair) {
    struct Case {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"CR LF", "A\x14X\r\nB\x14Y\r\nC\x14Z\r\n"},
        {"lone CR", "A\x14X\rB\x14Y\rC\x14Z\r"},
        {"LF", "A\x14X\nB\x14Y\nC\x14Z"},
        {"mixed", "A\x14X\rB\x14Y\r\nC\x14Z\n"},
        {"CR then CR LF", "A\x14X\rB\x14Y\r\r\nC\x14Z\r\n"}, // the empty line between holds no pair
        {"LF then CR", "A\x14X\n\rB\x14Y\rC\x14Z"},
    };
    // CR LF counts as one end, while CR followed by CR LF, or LF followed by CR, is two ends with
    // an empty line between. Every row must therefore give the same three pairs, with the line
    // ends changed to CR LF.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string before, after;
        ASSERT_EQ(ReadPairFile(nullptr, UserFile("ends.cng", c.bytes), before, after), 1);
        EXPECT_EQ(before, "A\r\nB\r\nC\r\n");
        EXPECT_EQ(after, "X\r\nY\r\nZ\r\n");
        ReplacementPairs p;
        ASSERT_EQ(CheckReplacementPairs(nullptr, before, after, ",", p, nullptr), 1);
        EXPECT_EQ(p.BeforeStrings, (std::vector<std::string>{"A", "B", "C"}));
        EXPECT_EQ(p.AfterStrings, (std::vector<std::string>{"X", "Y", "Z"}));
    }
}

// Reading sets no limit at 5,000 pairs: all 100,000 lines arrive, and the check then refuses them
// by count and points to the before list.
TEST_F(PairFiles, LongFilesLoadAndAreRefusedOnlyAtTheCheck) {
    std::string bytes;
    for (int i = 0; i < 100000; ++i) {
        bytes += std::to_string(100000 + i);
        bytes += "\x14x\r\n";
    }
    std::string before, after;
    ASSERT_EQ(ReadPairFile(nullptr, UserFile("long.cng", bytes), before, after), 1);
    EXPECT_EQ(std::count(before.begin(), before.end(), '\n'), 100000);
    ReplacementPairs p;
    PairListFocus focus = PairListFocus::None;
    EXPECT_EQ(CheckReplacementPairs(nullptr, before, after, ",", p, &focus), 0);
    EXPECT_TRUE(Shown(30025));
    EXPECT_EQ(focus, PairListFocus::Before);
}

TEST_F(PairFiles, RefusesOtherExtensionsMissingFilesAndFailedWrites) {
    // The marker text shows that a failed read leaves the caller's strings alone, so lists already
    // filled in would survive it.
    std::string before = "kept", after = "kept";
    EXPECT_EQ(ReadPairFile(nullptr,
                           UserFile("p.txt", "a\x14"
                                             "b\r\n"),
                           before, after),
              0);
    EXPECT_EQ(LastMessage(), "置換設定用ファイルを指定してください");
    EXPECT_EQ(ReadPairFile(nullptr, UserPath("missing.cng"), before, after), 0);
    EXPECT_TRUE(Shown(30003));
    EXPECT_EQ(before, "kept");

    // The parent folder does not exist, so creating the file fails with ENOENT. The message is
    // built from the path, the system's text for that error and a fixed last line.
    const std::string path = UserPath("no-such-folder/p.cng");
    EXPECT_EQ(WritePairFile(nullptr, path, Pairs({{"a", "b"}})), 0);
    EXPECT_EQ(LastMessage(),
              path + "\n" + std::generic_category().message(ENOENT) + "\nファイルの作成に失敗");
    EXPECT_FALSE(Shown(30057));
}

// With 499950, just 50 below the limit, 10 lines raise it to 500150, which is 200 above that
// value. The same value with 5,000 lines leaves the limit alone, as does 1000, which is far from
// it.
TEST(PairListLimit, GrowsNearTheLimitBelow5000Lines) {
    EXPECT_EQ(GrownPairListLimit(500000, 1000, 10), 500000);
    EXPECT_EQ(GrownPairListLimit(500000, 499950, 10), 500150);
    EXPECT_EQ(GrownPairListLimit(500000, 499950, 5000), 500000);
}

// ---- One string in a range ------------------------------------------------------------

class CharOneTest : public FieldTest {
protected:
    // Returns the field itself when ReplaceInField reports no change, and drops the count, which
    // other tests look at. The pattern is passed just for skip mode, so it defaults to null.
    std::string One(const std::string& field, const CharOneOptions& o, const SkipPattern* skip = nullptr) {
        std::string out;
        long long count = 0;
        return ReplaceInField(field, o, skip, out, count) ? out : field;
    }
};

TEST_F(CharOneTest, RangesHoldWholeCharacters) {
    struct Case {
        const char* name;
        // Position kind, P and N. The kinds are 0 whole field, 1 first N bytes, 2 last N bytes, 3
        // N bytes after P; P and N count bytes, not characters.
        int pos, p, n;
        std::string field, before, after, out;
    };
    const std::string a = A_KATA;
    // With P = 1 and N = 3 the range covers offsets 1 to 3, so "bbbbbb" gives "bXXXbb". Ends
    // inside a character move inward: the last 3 bytes of アア (4 bytes) begin at offset 1, a trail
    // byte, so the range starts at offset 2 and just the second ア is replaced.
    const Case cases[] = {
        {"whole field", 0, 1, 3, "abcabc", "b", "X", "aXcaXc"},
        {"first N bytes", 1, 1, 3, "bbbbbb", "b", "X", "XXXbbb"},
        {"last N bytes", 2, 1, 3, "bbbbbb", "b", "X", "bbbXXX"},
        {"N bytes after P", 3, 1, 3, "bbbbbb", "b", "X", "bXXXbb"},
        {"P at the end", 3, 6, 3, "bbbbbb", "b", "X", "bbbbbb"},
        {"N past the end", 1, 1, 99, "bb", "b", "X", "XX"},
        {"no match at a trail byte", 0, 1, 1, a + "A", "A", "x", a + "x"},
        // A character across a range end stays outside the range.
        {"first N ends inside a character", 1, 1, 2, "A" + a + "A", "A", "x", "x" + a + "A"},
        {"last N begins inside a character", 2, 1, 3, a + a, a, "x", a + "x"},
        {"after P begins inside a character", 3, 1, 4, a + "AA", "A", "x", a + "xx"},
        {"after P ends inside a character", 3, 1, 2, "AA" + a, "A", "x", "Ax" + a},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CharOneOptions o;
        o.Pos = c.pos;
        o.PosByte = c.p;
        o.HaniByte = c.n;
        o.Goku1 = c.before;
        o.Goku2 = c.after;
        EXPECT_EQ(One(c.field, o), c.out);
    }
}

TEST_F(CharOneTest, SkipMode) {
    struct Case {
        const char* name;
        std::string before, after, field, out;
    };
    const Case cases[] = {
        {"run kept between", "AB????CD", "EFGH????K", "xxAB1234CDyy", "xxEFGH1234Kyy"},
        {"after without run", "AB????CD", "EFGH", "xxAB1234CDyy", "xxEFGHyy"},
        {"empty after", "AB????CD", "", "xxAB1234CDyy", "xxyy"},
        {"only the first head is tried", "AB????CD", "X", "AB12CD AB1234CD", "AB12CD AB1234CD"},
        {"range ends within the run", "AB????CD", "X", "AB12", "AB12"},
        {"two ? for a double-byte character", "AB??CD", "X??Y", "AB" + J(u8"漢") + "CD",
         "X" + J(u8"漢") + "Y"},
        // The skipped bytes must end where a character ends: 0x83 alone is no character.
        {"run ends inside a character", "AB?ACD", "X", "AB" + A_KATA + "CD", "AB" + A_KATA + "CD"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SkipPattern p;
        // The pattern must be split before the replacement, which takes its strings from p here;
        // Goku1 and Goku2 stay unset.
        ASSERT_EQ(SplitSkipPattern(nullptr, c.before, c.after, p, nullptr), 1);
        CharOneOptions o;
        o.Jump = 1;
        EXPECT_EQ(One(c.field, o, &p), c.out);
    }
}

TEST_F(CharOneTest, SkipPatternRefusals) {
    struct Case {
        std::string before, after;
        int message;
        bool afterBox;
    };
    // The before string needs exactly one run of ?, with text on both sides. The after string may
    // have no run, but if it has one the same rules hold, and it may not be longer than the other:
    // three ? against two is refused.
    const Case cases[] = {
        {"ABCD", "X", 30138, false},      {"??AB", "X", 30139, false},      {"AB??", "X", 30140, false},
        {"AB??X??CD", "X", 30141, false}, {"AB??CD", "?XY", 30139, true},   {"AB??CD", "X?", 30140, true},
        {"AB??CD", "X?Y?Z", 30141, true}, {"AB??CD", "X???Y", 30142, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.before + " / " + c.after);
        Ui().Messages.clear();
        SkipPattern p;
        // Starts as the opposite of the expected value, so a call that did not set it would fail
        // the comparison below.
        bool afterBox = !c.afterBox;
        EXPECT_EQ(SplitSkipPattern(nullptr, c.before, c.after, p, &afterBox), 0);
        EXPECT_TRUE(Shown(c.message));
        EXPECT_EQ(afterBox, c.afterBox);
    }
}

// Commas are ignored and the result is held to 1 to 5000: "9,999" gives 5000, and zero, negative
// or empty input gives 1.
TEST_F(CharOneTest, NumberBoxesAreClamped) {
    EXPECT_EQ(ReadRangeNumber("0"), 1);
    EXPECT_EQ(ReadRangeNumber(""), 1);
    EXPECT_EQ(ReadRangeNumber("9,999"), 5000);
    EXPECT_EQ(ReadRangeNumber("1,234"), 1234);
    EXPECT_EQ(ReadRangeNumber("-5"), 1);
}

// The after string is the delimiter, so each replacement splits a field: "a.b.c" with two dots
// becomes three fields, and the record grows from two fields to four.
TEST_F(CharOneTest, CountsAndWidensRecordsUpToTheLimit) {
    Load({"a.b.c,a", "x,y"});
    SelectAll();
    Mark({1});
    CharOneOptions o;
    o.Goku1 = ".";
    o.Goku2 = ",";
    long long count = 0;
    ASSERT_EQ(Run([&] { return ReplaceSingleString(S(), nullptr, ViewRecordRange(S()), o, nullptr, count); }),
              1);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(Records(), (Recs{"a,b,c,a", "x,y"}));

    // A replacement that would give a record of more than 2,000 fields stops the run.
    Load({std::string(2000, '.')});
    // 2,000 dots turned into commas would make 2,001 fields, one over the limit. The run must then
    // stop with the record data as it was and no undo step.
    SelectAll();
    Mark({1});
    const std::string before = Working();
    count = 0;
    EXPECT_EQ(Run([&] { return ReplaceSingleString(S(), nullptr, ViewRecordRange(S()), o, nullptr, count); }),
              0);
    EXPECT_EQ(LastMessage(), "フィールド数が制限を超えるものがあります\n処理を中止します");
    EXPECT_EQ(Working(), before);
    EXPECT_EQ(S().UndoAvailable, 0);
}

// ---- Enclosed strings -------------------------------------------------------------------

TEST(BoxDelField, ActionsOnEnclosures) {
    struct Case {
        const char* name;
        int boxMoji;
        // shori is 0 to delete the contents, 1 to replace them and 3 to change the brackets.
        // onlyNum limits the work to contents made of digits, and targetOwn extends deletion or
        // replacement to the brackets themselves.
        int shori, onlyNum, targetOwn;
        std::string field, out;
        long long count;
    };
    const std::string q = J(u8"”");
    // Pairing goes by position, not depth: in "((a))" the first "(" meets the first ")", so "(a"
    // is deleted and "())" remains. With equal brackets, marks 1 and 2 enclose a, marks 3 and 4
    // enclose c, and b between the pairs is kept. In digits mode "(ab)" ends the scan, so "(34)"
    // stays.
    const Case cases[] = {
        {"delete", 0, 0, 0, 0, "a(1)b(22)c", "a()b()c", 2},
        {"delete with brackets", 0, 0, 0, 1, "a(1)b(22)c", "abc", 2},
        {"replace", 0, 1, 0, 0, "(1)(2)", "(X)(X)", 2},
        {"replace with brackets", 0, 1, 0, 1, "(1)(2)", "XX", 2},
        {"new brackets", 0, 3, 0, 0, "(1)(2)", "[1][2]", 2},
        {"digits only stop at the first other", 0, 0, 1, 0, "(12)(ab)(34)", "()(ab)(34)", 1},
        {"an empty enclosure is no number", 0, 0, 1, 0, "()", "()", 0},
        {"same brackets pair from the left", 7, 0, 0, 0, q + "a" + q + "b" + q + "c" + q, q + q + "b" + q + q,
         2},
        {"no closing bracket", 0, 0, 0, 0, "a(b", "a(b", 0},
        {"closing brackets only", 0, 0, 0, 0, "a)b)", "a)b)", 0},
        {"nested brackets by position", 0, 0, 0, 0, "((a))", "())", 1},
        {"double-byte brackets", 3, 0, 0, 0, J(u8"「東京」都"), J(u8"「」都"), 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BoxDelOptions o;
        std::tie(o.BoxMojiL, o.BoxMojiR) = BuiltInBrackets(c.boxMoji);
        o.Shori = c.shori;
        o.OnlyNum = c.onlyNum;
        o.TargetOwn = c.targetOwn;
        // The texts are set for every row, so the delete rows also show that they do not get into
        // the result.
        o.RepMoji = std::string("X");
        o.BoxL = std::string("[");
        o.BoxR = std::string("]");
        long long count = 0;
        EXPECT_EQ(ProcessEnclosuresInField(c.field, o, count), c.out);
        EXPECT_EQ(count, c.count);
    }
}

TEST(BoxDelField, UserBracketsNeverPairWithThemselves) {
    BoxDelOptions o;
    long long count = 0;
    // The closing "<" also stands inside the opening "<<": it is searched after it.
    o.BoxMojiL = "<<";
    o.BoxMojiR = "<";
    // The search for the closing "<" starts at offset 2, after the opening "<<". It finds the one
    // at offset 3 and deletes x. Starting at offset 1 would have paired the opening bracket with
    // its own second byte.
    EXPECT_EQ(ProcessEnclosuresInField("<<x<y", o, count), "<<<y");
    // "[" and "]" are the trail bytes of ゼ (0x83 0x5B) and ゾ (0x83 0x5D).
    o.BoxMojiL = "[";
    o.BoxMojiR = "]";
    EXPECT_EQ(ProcessEnclosuresInField(J(u8"ゼx]ゾ"), o, count), J(u8"ゼx]ゾ"));
    // The count is still the 1 from the call above: the second call found no opening bracket at a
    // character start and added nothing.
    EXPECT_EQ(count, 1);
}

class BoxDelTest : public FieldTest {};

// Extraction writes one line for each marked field that has an enclosure, taking the first one:
// "a(1)(2)" gives 1 and "(3)" gives 3. Record 2 has none and adds no empty line; record 3 is not
// selected.
TEST_F(BoxDelTest, ExtractionWritesTheFirstEnclosureOfEachTargetField) {
    Load({"a(1)(2),(3)", "x,y", "(4),(5)"});
    Select(0, 1);
    Mark({1, 2});
    BoxDelOptions o;
    o.BoxMojiL = "(";
    o.BoxMojiR = ")";
    o.Shori = 2;
    const std::string data = Working();
    const std::string path = UserPath("OutFile.txt");
    ASSERT_EQ(ExtractEnclosedStrings(S(), nullptr, ViewRecordRange(S()), o, path), 1);
    EXPECT_EQ(ReadAll(path), "1\r\n3\r\n");
    // The brackets now count as part of the string. Writing to the same path replaces the earlier
    // contents, as the second read shows.
    o.TargetOwn = 1;
    ASSERT_EQ(ExtractEnclosedStrings(S(), nullptr, ViewRecordRange(S()), o, path), 1);
    EXPECT_EQ(ReadAll(path), "(1)\r\n(3)\r\n");
    // Extraction just reads the records, so the data is the same after both runs and there is
    // nothing to undo.
    EXPECT_EQ(Working(), data);
    EXPECT_EQ(S().UndoAvailable, 0);

    const std::string bad = UserPath("missing/OutFile.txt");
    EXPECT_EQ(ExtractEnclosedStrings(S(), nullptr, ViewRecordRange(S()), o, bad), 0);
    EXPECT_EQ(LastMessage(), bad + "\n" + std::generic_category().message(ENOENT) + "\nファイルの作成に失敗");
}

TEST_F(BoxDelTest, CountsOnlyProcessedEnclosures) {
    Load({"a(1),b(2)", "c", "(3)"});
    Select(0, 1);
    Mark({1});
    BoxDelOptions o;
    std::tie(o.BoxMojiL, o.BoxMojiR) = BuiltInBrackets(0);
    long long count = 0;
    ASSERT_EQ(Run([&] { return ProcessEnclosedStrings(S(), nullptr, ViewRecordRange(S()), o, count); }), 1);
    // "(2)" is in an unmarked field and "(3)" in a record outside the selection, so neither is
    // changed or counted.
    EXPECT_EQ(count, 1);
    EXPECT_EQ(Records(), (Recs{"a(),b(2)", "c", "(3)"}));
}

} // namespace
} // namespace dv::test
