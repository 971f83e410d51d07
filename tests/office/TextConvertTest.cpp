// CSV/TSV to text, fixed-width text to CSV and the CSV preview, through the store; the
// two conversions also on the shapes a record can take (support/WalkShapes.h).
#include <fstream>

#include "document/StoreFixture.h"
#include "office/commands/CsvPreview.h"
#include "office/commands/CsvToTxt.h"
#include "office/commands/TxtToCsv.h"
#include "support/WalkShapes.h"

namespace dv::test {
namespace {

class TextConvertTest : public StoreTest {
protected:
    // One processing run as the dialogs run it: the commit chooses the delimiter again.
    template <class Worker> int Run(Worker worker) {
        if (!S().BeginOutput(nullptr)) return -1;
        if (!worker()) {
            S().DropOutput();
            return 0;
        }
        return S().CommitOutput(nullptr, 1);
    }
    int ToText(const CsvToTxtOptions& o) {
        return Run([&] { return ConvertDelimitedToText(S(), nullptr, o); });
    }
    int ToCsv(std::vector<int> positions, int spaceCut) {
        return Run([&] { return SplitFixedWidthRecords(S(), nullptr, positions, spaceCut); });
    }
};

CsvToTxtOptions Options(int comma, std::string moji, int pad) {
    CsvToTxtOptions o;
    o.Comma = comma;
    o.Moji = std::move(moji);
    o.RecMent = pad;
    return o;
}

TEST_F(TextConvertTest, CsvToText) {
    struct Case {
        const char* name;
        std::string data;
        CsvToTxtOptions options;
        std::vector<std::string> records;
    } cases[] = {
        {"padded, delimiters deleted", "a,bb\r\nccc,d\r\n", Options(1, "", 1), {"a  bb", "cccd "}},
        {"short records filled", "a,b,c\r\nd\r\n", Options(2, "-", 1), {"a-b-c", "d- - "}},
        {"replaced, no filling", "1,2,3\r\n", Options(2, "-", 0), {"1-2-3"}},
        {"double-byte widths count in bytes",
         J(u8"表,x\r\nab,yy\r\n"),
         Options(1, "", 1),
         {J(u8"表x "), "abyy"}},
        {"a replacement text is not taken for the data's delimiter",
         J(u8"表,ソ\r\n"),
         Options(2, J(u8"ー"), 0),
         {J(u8"表ーソ")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(Open("in.csv", c.data), 1);
        ASSERT_EQ(ToText(c.options), 1);
        EXPECT_EQ(Records(), c.records);
        EXPECT_EQ(S().FieldCount, 1);
        EXPECT_EQ(S().UndoAvailable, 1);
        S().UndoRedo(nullptr, 1);
        EXPECT_EQ(App().FieldDelimiter, ",") << "the undo level keeps the data's delimiter";
        S().Modified = 0;
        ASSERT_EQ(S().CloseWithPrompt(nullptr, 0), 1);
    }
}

TEST_F(TextConvertTest, ReplacementTextRefusals) {
    EXPECT_EQ(CheckCsvToTxtOptions(Options(2, "", 1), ","), 30008);
    EXPECT_EQ(CheckCsvToTxtOptions(Options(2, "a,b", 1), ","), 30031);
    EXPECT_EQ(CheckCsvToTxtOptions(Options(2, "|", 1), "|"), 30031);
    // 表 ends in the byte of "\" and ソ in that of "|": neither holds a delimiter.
    EXPECT_EQ(CheckCsvToTxtOptions(Options(2, J(u8"ソ"), 1), "|"), 0);
    EXPECT_EQ(CheckCsvToTxtOptions(Options(1, "", 1), ","), 0) << "deleting needs no text";
}

// Padding every field to its column's width can make records the store would not load:
// the run stops before the commit and the data stay.
TEST_F(TextConvertTest, PaddedRecordOverLimitStopsTheRun) {
    const std::string data = std::string(20000, 'A') + ",x\r\ny," + std::string(15000, 'B') + "\r\n";
    ASSERT_EQ(Open("wide.csv", data), 1);
    EXPECT_EQ(ToText(Options(1, "", 1)), 0);
    EXPECT_TRUE(Shown(30136));
    EXPECT_NE(LastMessage().find("レコード長が"), std::string::npos);
    EXPECT_EQ(S().RecordCount, 2);
    EXPECT_EQ(S().FieldCount, 2);
    EXPECT_EQ(S().UndoAvailable, 0);
    EXPECT_EQ(Working(), data);
}

TEST_F(TextConvertTest, FixedWidthToCsv) {
    struct Case {
        const char* name;
        std::string data;
        std::vector<int> positions;
        int spaceCut;
        std::vector<std::string> records;
    } cases[] = {
        {"cut at 3 and 6", "ABCDEFGHIJ\r\nAB\r\n", {3, 6}, 1, {"ABC,DEF,GHIJ", "AB,,"}},
        {"placed 6 then 3", "ABCDEFGHIJ\r\n", {6, 3}, 1, {"ABC,DEF,GHIJ"}},
        {"trailing blanks removed", J(u8"AB  CD\r\nAB　CD\r\n"), {4}, 1, {"AB,CD", "AB,CD"}},
        {"blanks kept", J(u8"AB  CD\r\nAB　CD\r\n"), {4}, 0, {"AB  ,CD", J(u8"AB　,CD")}},
        {"a character across a position is dropped whole", J(u8"A表B\r\n"), {2}, 1, {"A,B"}},
        {"a character ending at a position stays", J(u8"表ソ\r\n"), {2}, 1, {J(u8"表,ソ")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(Open("in.txt", c.data), 1);
        ASSERT_EQ(ToCsv(c.positions, c.spaceCut), 1);
        EXPECT_EQ(Records(), c.records);
        EXPECT_EQ(App().FieldDelimiter, ",");
        EXPECT_EQ(S().FieldCount, static_cast<int>(c.positions.size()) + 1);
        S().Modified = 0;
        ASSERT_EQ(S().CloseWithPrompt(nullptr, 0), 1);
    }
}

// Positions that give a record more than 2,000 fields (commas inside a segment count
// too) stop the run; the data stay.
TEST_F(TextConvertTest, TooManySegmentsStopTheRun) {
    std::vector<int> positions;
    for (int p = 1; p <= 1999; ++p) positions.push_back(p);
    const std::string data = "AB\r\nC,D,E\r\n"; // 2,000 segments, 2,002 with the record's own commas
    ASSERT_EQ(Open("in.txt", data), 1);
    EXPECT_EQ(ToCsv(positions, 1), 0);
    EXPECT_TRUE(Shown(30136));
    EXPECT_NE(LastMessage().find("フィールド数が"), std::string::npos);
    EXPECT_EQ(Working(), data);
    EXPECT_EQ(S().UndoAvailable, 0);
}

TEST_F(TextConvertTest, StoredPositions) {
    std::vector<int> none;
    EXPECT_EQ(SaveSplitPositions(nullptr, Prof(), none), 0);
    EXPECT_TRUE(Shown(30422));
    EXPECT_EQ(LoadSplitPositions(nullptr, Prof(), none), 0);
    EXPECT_TRUE(Shown(30423));

    ASSERT_EQ(SaveSplitPositions(nullptr, Prof(), {6, 3}), 1);
    EXPECT_EQ(Prof().GetInt("TxtToCsv", "Pos0", 0), 6) << "stored in the order placed";
    std::vector<int> shown = {9};
    Ui().QueueAnswer(mb::IdNo);
    EXPECT_EQ(LoadSplitPositions(nullptr, Prof(), shown), 0);
    EXPECT_EQ(shown, std::vector<int>{9});
    Ui().QueueAnswer(mb::IdYes);
    ASSERT_EQ(LoadSplitPositions(nullptr, Prof(), shown), 1);
    EXPECT_EQ(shown, (std::vector<int>{6, 3}));
    EXPECT_EQ(SplitSegmentsText(0), "なし");
    EXPECT_EQ(SplitSegmentsText(2), "3");
}

TEST_F(TextConvertTest, Preview) {
    EXPECT_TRUE(IsCsvFileName("DATA.CSV"));
    EXPECT_FALSE(IsCsvFileName("data.txt"));

    std::string wide;
    for (int i = 0; i < 151; ++i) {
        if (i) wide += ',';
        wide += std::to_string(i);
    }
    std::string lines;
    for (int i = 0; i < 20; ++i) {
        lines += 'r';
        lines += std::to_string(i);
        lines += ",\"x,y\"\r\n";
    }
    const std::string path = UserFile("DATA.CSV", wide + "\r\n" + lines);
    CsvPreviewer preview;
    ASSERT_TRUE(preview.PreviewCsvFile(nullptr, path));
    ASSERT_EQ(preview.Rows.size(), 16u);
    ASSERT_EQ(preview.Rows[0].size(), 100u) << "150 commas give the first 100 fields";
    EXPECT_EQ(preview.Rows[0][99], "99");
    EXPECT_EQ(preview.Rows[1], (std::vector<std::string>{"r0", "\"x", "y\""}));

    // The file shown is not read again.
    UserFile("DATA.CSV", "changed\r\n");
    EXPECT_FALSE(preview.PreviewCsvFile(nullptr, path));
    EXPECT_EQ(preview.Rows.size(), 16u);
    // A file whose read fails (this process's memory, where nothing is mapped at 0) is no
    // short file: named with the system's reason, and the rows shown stay.
    EXPECT_FALSE(preview.PreviewCsvFile(nullptr, "/proc/self/mem"));
    EXPECT_EQ(preview.Rows.size(), 16u);
    EXPECT_TRUE(LastMessage().starts_with("/proc/self/mem\n" + std::generic_category().message(EIO) + "\n"))
        << LastMessage();
    EXPECT_TRUE(Shown(30003));

    // A file without line ends gives one line of at most the store's window.
    CsvPreviewer other;
    ASSERT_TRUE(other.PreviewCsvFile(nullptr, UserFile("flat.csv", std::string(100000, 'z'))));
    ASSERT_EQ(other.Rows.size(), 1u);
    EXPECT_EQ(other.Rows[0][0].size(), static_cast<size_t>(CheckWindowChars));
    // The preview reads only what it shows: a line longer than the window is its last
    // row, the rest of that line and the lines after it are not read.
    const std::string head = "a,b\r\n" + std::string(CheckWindowChars, 'w');
    for (const std::string& rest : {std::string("\r\nc,d\r\n"), std::string("w\r\nc,d\r\n")}) {
        CsvPreviewer cut;
        ASSERT_TRUE(cut.PreviewCsvFile(nullptr, UserFile("cut.csv", head + rest)));
        EXPECT_EQ(cut.Rows.size(), rest[0] == 'w' ? 2u : 3u);
        EXPECT_EQ(cut.Rows[1][0], std::string(CheckWindowChars, 'w'));
    }

    EXPECT_FALSE(other.PreviewCsvFile(nullptr, UserPath("missing.csv")));
    EXPECT_TRUE(Shown(30003));
    EXPECT_EQ(other.Rows.size(), 1u) << "the list keeps what it showed";
}

// On the walk's shapes, CSV and TSV (read with "|" for its TABs): each record's fields
// cut at the delimiter, quote bytes and all, never at a second byte; without filling every delimiter becomes
// the replacement text, with it every record gets the widest record's field count, each field padded with
// blanks to its column's widest field in bytes.
TEST_F(TextConvertTest, DelimitedToTextOnTheWalkShapes) {
    for (const char delimiter : {',', '\t'}) {
        const std::vector<std::string> shapes = WalkShapeRecords(delimiter);
        std::vector<size_t> widths;
        for (const std::string& record : shapes) {
            const std::vector<std::string> fields = FieldsOf(record, delimiter);
            widths.resize(std::max(widths.size(), fields.size()));
            for (size_t f = 0; f < fields.size(); ++f) widths[f] = std::max(widths[f], fields[f].size());
        }
        for (const CsvToTxtOptions& o : {Options(1, "", 1), Options(2, J(u8"ソ"), 0), Options(2, "|", 1)}) {
            SCOPED_TRACE((delimiter == ',' ? "CSV, " : "TSV, ") + U(o.Moji) + (o.RecMent ? ", padded" : ""));
            std::vector<std::string> want;
            for (const std::string& record : shapes) {
                std::vector<std::string> fields = FieldsOf(record, delimiter);
                if (o.RecMent) {
                    fields.resize(widths.size());
                    for (size_t f = 0; f < fields.size(); ++f) fields[f].resize(widths[f], ' ');
                }
                std::string line;
                for (size_t f = 0; f < fields.size(); ++f) line += (f ? o.Replacement() : "") + fields[f];
                want.push_back(line);
            }
            // TABs are read as "|", which ポ's second byte is too.
            ASSERT_EQ(Open(delimiter == ',' ? "walk.csv" : "walk.tsv", WalkShapeBytes(delimiter),
                           WalkOpenAnswers(delimiter)),
                      1);
            ASSERT_EQ(App().FieldDelimiter, delimiter == ',' ? "," : "|");
            Ui().QueueAnswer(mb::IdNo); // the text opened keeps its user-defined character
            ASSERT_EQ(ToText(o), 1);
            EXPECT_EQ(Records(), want);
            S().Modified = 0;
            ASSERT_EQ(S().CloseWithPrompt(nullptr, 0), 1);
        }
    }
}

// On the walk's one-field shapes: each piece holds the whole characters between two
// positions (a character a position cuts is dropped, whatever its bytes: 東, 千 and 区
// end in bytes that could start a character, 表 and 能 in "\", ポ in "|"), its trailing
// blanks removed when asked; pieces past a record's end are empty.
TEST_F(TextConvertTest, FixedWidthToCsvOnTheWalkShapes) {
    const std::vector<std::string> shapes = WalkShapeRecords(',', true);
    const std::vector<std::vector<int>> cuts = {{2}, {1, 7, 8, 11, 14}, {6, 9, 13, 125, 200, 366, 367, 400}};
    for (const std::vector<int>& positions : cuts)
        for (const int spaceCut : {0, 1}) {
            SCOPED_TRACE(std::to_string(positions.size() + 1) + " pieces, blanks cut " +
                         std::to_string(spaceCut));
            std::vector<std::string> want;
            for (const std::string& record : shapes) {
                std::vector<std::string> pieces(positions.size() + 1);
                for (size_t i = 0, k = 0; i < record.size();) {
                    const size_t len = IsLeadByte(record[i]) ? 2 : 1;
                    while (k < positions.size() && static_cast<size_t>(positions[k]) <= i) ++k;
                    if (k == positions.size() || i + len <= static_cast<size_t>(positions[k]))
                        pieces[k] += record.substr(i, len);
                    i += len;
                }
                if (spaceCut)
                    for (std::string& piece : pieces)
                        while (!piece.empty() && piece.back() == ' ') piece.pop_back();
                want.push_back(JoinFields(pieces, ','));
            }
            ASSERT_EQ(Open("walk.txt", WalkShapeBytes(',', true), WalkOpenAnswers(',')), 1);
            ASSERT_EQ(S().FieldCount, 1);
            Ui().QueueAnswer(mb::IdNo); // the CSV opened keeps its user-defined character
            ASSERT_EQ(ToCsv(positions, spaceCut), 1);
            EXPECT_EQ(Records(), want);
            S().Modified = 0;
            ASSERT_EQ(S().CloseWithPrompt(nullptr, 0), 1);
        }
}

} // namespace
} // namespace dv::test
