// What every engine that loops over the records keeps, checked over all of them in one
// table: the records outside the target range come out byte for byte, the field after
// the targets that none of them touches comes out byte for byte at the record's end, and
// a double-byte character whose second byte equals an ASCII character (「ソ」 0x83 0x5C,
// 「ア」 0x83 0x41, 「　」 0x81 0x40, 「求」 0x8B 0x81 before '@', and as many led by
// 0xE0–0xFC: 「濬」 0xE0 0x5C, 「烟」 0xE0 0x7C, 「漾」 0xE0 0x40, 「髙」 0xFB 0xFC, …) is
// never taken for that character, nor its second byte and the next byte for a character
// of their own. Each row is seen rewriting a record whose fields hold every kind of such
// character of both lead ranges (the trap shapes of WalkShapes.h, 「焉」 0xE0 0x81 before
// '@' among them), or fails naming the row and the shape. A failure names the rule
// first: a lost field is told as lost, not as a character taken apart.
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "platform/Cp932.h"
#include "shori/FieldFixture.h"
#include "shori/char/BoxDel.h"
#include "shori/char/ChangeType.h"
#include "shori/char/CharCng.h"
#include "shori/char/CharOne.h"
#include "shori/char/CheckDigit.h"
#include "shori/char/FieldMoji.h"
#include "shori/char/FieldMojiDel.h"
#include "shori/char/KanSuji.h"
#include "shori/char/ZengoRep.h"
#include "shori/field/Bunkatu.h"
#include "shori/field/FieldConne.h"
#include "shori/field/FieldDel.h"
#include "shori/field/FieldEdit.h"
#include "shori/field/FieldEnzan.h"
#include "shori/field/FieldLen.h"
#include "shori/field/FieldRep.h"
#include "shori/field/FieldToukei.h"
#include "shori/field/FieldUnion.h"
#include "support/SjisText.h"
#include "support/WalkShapes.h"

namespace dv::test {
namespace {

// The double-byte characters whose second byte is an ASCII character ('@', 'A', '\\',
// '`', '|', '[', '~'), and 「求」 (0x8B 0x81) whose second byte with a following '@' reads as
// 「　」; the same for the lead bytes 0xE0–0xFC (「漾」 0xE0 0x40, 「漓」 0xE0 0x41, 「濬」
// 0xE0 0x5C, 「濮」 0xE0 0x60, 「烟」 0xE0 0x7C, 「濕」 0xE0 0x5B, 「烝」 0xE0 0x7E, 「焉」 0xE0
// 0x81, 「鷭」 0xEA 0x5C, 「黥」 0xEA 0x7C, 「髙」 0xFB 0xFC, 「髜」 0xFC 0x40), whose second
// bytes run over both ranges (0x40–0x7E, 0x80–0xFC).
std::vector<std::string> Traps() {
    static const std::vector<std::string> traps = {
        J(u8"　"), J(u8"ア"), J(u8"ソ"), J(u8"表"), J(u8"Ａ"), J(u8"チ"), J(u8"求"), J(u8"－"),
        J(u8"ー"), J(u8"×"),  J(u8"漾"), J(u8"漓"), J(u8"濬"), J(u8"濮"), J(u8"烟"), J(u8"濕"),
        J(u8"烝"), J(u8"焉"), J(u8"鷭"), J(u8"黥"), J(u8"髙"), J(u8"髜"), J(u8"太"), J(u8"牾")};
    return traps;
}

// The field after the targets of every record, which no engine of the table touches.
std::string Untouched() {
    return J(u8"末尾濬烟漾髙");
}

// How often each trap but `target` stands in `text` as a character of its own (lead
// bytes 0x81–0x9F and 0xE0–0xFC start a pair).
std::vector<int> TrapCounts(const std::string& text, const std::string& target) {
    std::vector<int> counts(Traps().size());
    for (size_t i = 0; i < text.size();) {
        const auto b = static_cast<unsigned char>(text[i]);
        const bool lead = (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
        if (lead && i + 1 < text.size())
            for (size_t t = 0; t < Traps().size(); ++t)
                if (Traps()[t] != target && text.compare(i, 2, Traps()[t]) == 0) ++counts[t];
        i += lead ? 2 : 1;
    }
    return counts;
}

struct EngineCase {
    const char* Name;
    // The fields of every record (all marked), the target ones holding what the engine works on.
    std::vector<std::string> Fields;
    // The run over `range`, as its dialog starts it.
    std::function<int(WorkStore&, RecordRange)> Run;
    // Whether every trap character of the target records survives (false for an engine
    // that may rewrite a whole field or convert characters).
    bool TrapsSurvive = true;
    // A trap the engine is set to work on (it may go).
    std::string Target = {};
    // A record outside the range as it comes out, when the engine adds a column (an
    // empty field in the new column); "" when it comes out as it went in.
    std::string Outside = {};
    // The fields (1-based) it reads without rewriting them (a condition, a number), where
    // the trap characters count as met; those it rewrites count as they change.
    std::set<int> Reads = {};
};

std::vector<EngineCase> Engines() {
    // A field with the ASCII characters the engines look for, and one of traps only: a
    // character of each lead range with each kind of second byte that reads as another
    // character when split (ShapeText of WalkShapes.h), 焉@ and 求@ among them, 焉@ at the
    // field's end too, where an engine that trims blanks looks.
    const std::string traps =
        J(u8"　ソ表アＡチ－ー×求漾漓濬濮烟濕烝焉鷭黥髙髜太牾求@焉") + "@x" + J(u8"焉") + "@";
    // The ASCII characters beside every trap, 焉@ at the field's end: a row that works on
    // this field alone meets them all.
    const std::string work = "@1A\\|[~" + traps;
    std::vector<EngineCase> cases;
    cases.push_back({"consecutive characters deleted (FieldMojiDel, processing 47)",
                     {"@@" + traps, traps},
                     [](WorkStore& s, RecordRange r) {
                         FieldMojiDelOptions o;
                         o.DelMoji = "@";
                         return DeleteConsecutiveChars(s, nullptr, r, o);
                     }});
    cases.push_back(
        {"single string replaced (CharOne, processing 17)", {work, traps}, [](WorkStore& s, RecordRange r) {
             CharOneOptions o;
             o.Goku1 = "@";
             o.Goku2 = "#";
             long long count = 0;
             return ReplaceSingleString(s, nullptr, r, o, nullptr, count);
         }});
    cases.push_back({"full-width blank replaced (CharOne, processing 17)",
                     {J(u8"　") + work, traps},
                     [](WorkStore& s, RecordRange r) {
                         CharOneOptions o;
                         o.Goku1 = J(u8"　");
                         o.Goku2 = "_";
                         long long count = 0;
                         return ReplaceSingleString(s, nullptr, r, o, nullptr, count);
                     },
                     true,
                     J(u8"　")});
    cases.push_back(
        {"string pairs replaced (CharCng, processing 16)", {work, traps}, [](WorkStore& s, RecordRange r) {
             ReplacementPairs pairs;
             pairs.BeforeStrings = {"\\", "A", "|", "[", "~"};
             pairs.AfterStrings = {"/", "a", "!", "(", "-"};
             CharCngOptions o;
             o.Houhou = 1;
             o.OnlyOne = 0;
             return ReplaceFieldsByPairs(s, nullptr, r, pairs, o);
         }});
    cases.push_back({"string pair at the end replaced (CharCng, processing 16)",
                     {traps + "1\\", J(u8"表"), traps},
                     [](WorkStore& s, RecordRange r) {
                         ReplacementPairs pairs;
                         pairs.BeforeStrings = {"\\"};
                         pairs.AfterStrings = {"/"};
                         CharCngOptions o;
                         o.Houhou = 3;
                         return ReplaceFieldsByPairs(s, nullptr, r, pairs, o);
                     }});
    cases.push_back({"fields containing 'A' replaced (FieldRep, processing 84)",
                     {"@1A", traps},
                     [](WorkStore& s, RecordRange r) {
                         FieldRepOptions o;
                         o.Joken = 2;
                         o.MojiA = "A";
                         o.MojiB = "#";
                         return ReplaceMatchingFields(s, nullptr, r, o);
                     }});
    cases.back().Reads = {2}; // whether it holds 'A', which ア's second byte is
    cases.push_back({"text between '@' and 'A' deleted (BoxDel, processing 19)",
                     {work, traps},
                     [](WorkStore& s, RecordRange r) {
                         BoxDelOptions o;
                         o.BoxMoji = 8;
                         o.BoxMojiL = "@";
                         o.BoxMojiR = "A";
                         long long count = 0;
                         return ProcessEnclosedStrings(s, nullptr, r, o, count);
                     }});
    cases.push_back(
        {"term replaced (ZengoRep, processing 60)", {work, traps}, [](WorkStore& s, RecordRange r) {
             ZengoRepOptions o;
             o.Goku1 = "\\";
             o.Goku2 = "/";
             int64_t hits = 0;
             return ReplaceInTargetRange(s, nullptr, r, o, hits);
         }});
    cases.push_back({"split at '@' (Bunkatu, processing 12)", {work, traps}, [](WorkStore& s, RecordRange r) {
                         BunkatuOptions o;
                         o.BunkatuMoji = "@";
                         return SplitSelectedFields(s, nullptr, r, o);
                     }});
    cases.push_back({"fields between '@' and 'A' joined (FieldConne, processing 86)",
                     {"@1" + traps, "2A", J(u8"　ソ"), J(u8"アチ"), traps},
                     [](WorkStore& s, RecordRange r) {
                         FieldConneOptions o;
                         o.KMojiA = "@";
                         o.KMojiB = "A";
                         return RejoinEnclosedFields(s, nullptr, r, o);
                     }});
    cases.push_back(
        {"text added in front (FieldMoji, processing 13)", {work, traps}, [](WorkStore& s, RecordRange r) {
             FieldMojiOptions o;
             o.Houhou = 1;
             o.AddMoji = "#";
             return AddCharactersToFields(s, nullptr, r, o);
         }});
    cases.push_back({"fields cut to three bytes (FieldLen, processing 15)",
                     {work, traps},
                     [](WorkStore& s, RecordRange r) { return FitFieldLength(s, nullptr, r, 3, 0, ' '); },
                     false});
    cases.push_back(
        {"fields reordered (FieldEdit, processing 9)", {work, traps}, [](WorkStore& s, RecordRange r) {
             return ReorderFields(s, nullptr, r, {1, 0, 2});
         }});
    cases.push_back({"character type changed (ChangeType, processing 21)",
                     {work, traps},
                     [](WorkStore& s, RecordRange r) { return ChangeCharType(s, nullptr, r, 0); },
                     false});
    cases.push_back(
        {"numbers in kanji (KanSuji, processing 56)", {"12" + traps, traps}, [](WorkStore& s, RecordRange r) {
             KanSujiOptions o;
             o.Houhou = 1;
             return ConvertKanSuji(s, nullptr, r, o);
         }});
    cases.push_back({"check digit into a new field (CheckDigit, processing 81)",
                     {"12", traps},
                     [](WorkStore& s, RecordRange r) {
                         CheckDigitOptions o;
                         o.Type = 4;
                         o.Shori = 2;
                         return VerifyCheckDigits(s, nullptr, r, o);
                     },
                     true,
                     {},
                     "12,," + traps + ",," + Untouched()});
    cases.back().Reads = {1, 2}; // the digits it checks
    cases.push_back({"first field deleted (FieldDel, processing 49)",
                     {"12" + traps, traps},
                     [](WorkStore& s, RecordRange r) {
                         return DeleteTargetFields(s, nullptr, r, {1, 0}, 1);
                     },
                     false});
    cases.push_back({"formula in front (FieldEnzan, processing 65)",
                     {"12" + traps, traps},
                     [](WorkStore& s, RecordRange r) {
                         const FormulaTerm terms[] = {{0, MarkFirst}, {0, MarkAdd}};
                         return ComputeFormulaFields(s, nullptr, r, terms, FieldEnzanOptions{});
                     },
                     true,
                     {},
                     ",12" + traps + "," + traps + "," + Untouched()});
    cases.back().Reads = {1}; // the number of field 1
    cases.push_back({"difference from the mean (FieldToukei, processing 78)",
                     {"12" + traps, traps},
                     [](WorkStore& s, RecordRange r) {
                         FieldStatistics stats;
                         return InsertStatisticField(s, nullptr, r, FieldToukeiOptions{}, stats);
                     }});
    cases.back().Reads = {1}; // the number of field 1
    // Joining takes the view's selected records, which the test sets to the range.
    cases.push_back({"marked fields joined (FieldUnion, processing 10)",
                     {work, traps},
                     [](WorkStore& s, RecordRange) { return JoinTargetFields(s, nullptr, "", 0); }});
    return cases;
}

class RecordLoopEngines : public FieldTest {};

TEST_F(RecordLoopEngines, LeaveRecordsOutsideTheRangeAndTakeNoSecondByteForACharacter) {
    for (const EngineCase& c : Engines()) {
        SCOPED_TRACE(c.Name);
        std::string record;
        for (const std::string& f : c.Fields) record += (record.empty() ? "" : ",") + f;
        record += "," + Untouched();
        Load({record, record, record, record});
        std::vector<int> marks;
        for (size_t f = 1; f <= c.Fields.size(); ++f) marks.push_back(static_cast<int>(f));
        Mark(marks);
        Select(1, 2);
        ASSERT_EQ(Run([&] { return c.Run(S(), RecordRange{1, 2}); }), 1) << c.Name << ": not committed";
        const Recs out = Records();
        ASSERT_EQ(out.size(), 4u) << c.Name;
        const std::string outside = c.Outside.empty() ? record : c.Outside;
        EXPECT_EQ(out[0], outside) << c.Name << ": the record before the target range was changed";
        EXPECT_EQ(out[3], outside) << c.Name << ": the record after the target range was changed";
        EXPECT_NE(out[1], record) << c.Name
                                  << ": nothing changed in the target range, so nothing was checked";
        bool kept = true;
        for (int r : {1, 2}) {
            const std::string& o = out[static_cast<size_t>(r)];
            const std::vector<std::string> fields = FieldsOf(o, ',');
            if (fields.back() == Untouched()) continue;
            kept = false;
            ADD_FAILURE() << c.Name << ": the field after its targets is kept byte for byte at the record's "
                          << "end, and record " << r + 1 << " ends in \"" << Cp932ToUtf8(fields.back())
                          << "\" (the fields after its targets lost or changed): \"" << Cp932ToUtf8(o)
                          << "\" from \"" << Cp932ToUtf8(record) << "\"";
        }
        // The trap shapes of the fields it rewrote in the records it rewrote: a field it
        // kept as it was is none it was seen reading.
        std::set<Shape> seen;
        for (int r : {1, 2})
            for (Shape shape : RewrittenShapes(record, out[static_cast<size_t>(r)], ',',
                                               static_cast<size_t>(r), 4, false, c.Reads))
                seen.insert(shape);
        for (Shape shape : kShapes)
            if (IsTrapShape(shape) && !seen.count(shape))
                ADD_FAILURE()
                    << "the engine table never saw " << c.Name << " rewrite " << ShapeText(shape)
                    << ": give the field it rewrites such a character (the field `traps` holds every "
                    << "kind, 焉@ at its end)";
        if (!c.TrapsSurvive || !kept) continue;
        for (int r : {1, 2}) {
            const std::string& o = out[static_cast<size_t>(r)];
            const std::vector<int> now = TrapCounts(o, c.Target), was = TrapCounts(record, c.Target);
            std::string lost;
            for (size_t t = 0; t < Traps().size(); ++t)
                if (now[t] != was[t])
                    lost += " " + Cp932ToUtf8(Traps()[t]) + " " + std::to_string(was[t]) + " → " +
                            std::to_string(now[t]) + ";";
            if (!lost.empty())
                ADD_FAILURE() << c.Name << ": no double-byte character is taken apart, and in record "
                              << r + 1
                              << " these were (characters led by 0x81–0x9F and by 0xE0–0xFC, as often as "
                              << "before):" << lost << " \"" << Cp932ToUtf8(o) << "\" from \""
                              << Cp932ToUtf8(record) << "\"";
        }
    }
}

} // namespace
} // namespace dv::test
