/*
 * Checks the sorting of string lists by CP932 character value, the texts made from lists (file
 * sizes, CSV), the CSV preview and the clipboard. The comparison takes its column and direction
 * from the app state, so a sort has to clear the column pointer when it ends. The preview and
 * clipboard calls are given no app, yet their messages and text show up in the TestApp's ui, which
 * is why a TestApp is made first.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "common/Clipboard.h"
#include "common/ListSort.h"
#include "platform/Cp932.h"
#include "support/FakeUi.h"

namespace dv {
namespace {

using Strings = std::vector<std::string>;

TEST(ListSort, OrdersByCharacterValueWithAndWithoutCase) {
    test::TestApp t;
    const std::string kana = "\xB1";        // half-width katakana ｱ
    const std::string kanji = Sjis(u8"亜"); // 0x88 0x9F: a double-byte character
    const std::string wide = Sjis(u8"Ａ");  // 0x82 0x60
    struct Case {
        Strings In;
        int Ascending, CaseSensitive;
        Strings Out;
    } cases[] = {
        {{"a", "B", "b"}, 0, 1, {"b", "a", "B"}},
        {{"a", "B", "b"}, 1, 1, {"B", "a", "b"}},
        {{"b", "_", "A"}, 1, 0, {"_", "A", "b"}}, // letters compare as lower case
        {{"ab", "a", ""}, 1, 1, {"", "a", "ab"}},
        // Characters compare as values: a double-byte character follows every
        // single byte, half-width katakana included.
        {{kanji, kana, "z"}, 1, 1, {"z", kana, kanji}},
        {{kanji, wide, "Z"}, 0, 0, {kanji, wide, "Z"}},
        // Full-width letters fold too: Ａ sorts with ａ, before ｂ.
        {{Sjis(u8"ｂ"), wide, Sjis(u8"ａ")}, 1, 0, {wide, Sjis(u8"ａ"), Sjis(u8"ｂ")}},
    };
    // A count of 0 sorts the whole array. With case, "B" (0x42) comes before "a" (0x61); without
    // case, "_" (0x5F) comes before "A", which compares as 0x61.
    for (const auto& c : cases) {
        Strings a = c.In;
        EXPECT_EQ(SortStringArray(t.app, a, 0, c.Ascending, c.CaseSensitive), 1);
        EXPECT_EQ(a, c.Out);
        // The column pointer refers to a caller's array. Left set, it would dangle here once a
        // goes out of scope.
        EXPECT_EQ(t.app.ListSortColumn, nullptr);
    }
}

TEST(ListSort, PartialCountEmptyArrayAndNullState) {
    test::TestApp t;
    Strings a{"c", "b", "a"};
    // A count of 2 sorts just the first two entries: c, b become b, c, and the smaller "a" stays
    // last.
    EXPECT_EQ(SortStringArray(t.app, a, 2, 1, 1), 1);
    EXPECT_EQ(a, (Strings{"b", "c", "a"}));
    Strings empty;
    EXPECT_EQ(SortStringArray(t.app, empty, 0, 1, 1), 0);

    // The compared values are row indexes into the column, not keys. Index 9 lies past the two
    // keys and has to compare as equal.
    int64_t i0 = 0, i1 = 1, i9 = 9;
    EXPECT_EQ(CompareSortKeys(t.app, &i0, &i1), 0); // no column set
    Strings keys{"b", "a"};
    t.app.ListSortColumn = &keys;
    t.app.ListSortAscending = 1;
    EXPECT_GT(CompareSortKeys(t.app, &i0, &i1), 0);
    EXPECT_EQ(CompareSortKeys(t.app, &i0, &i9), 0);
    EXPECT_EQ(SortCompareCallback(nullptr, &i0, &i1), 0);
    // keys is destroyed before t, so the pointer is cleared first.
    t.app.ListSortColumn = nullptr;
}

TEST(ListSort, IndexOrderMovesWholeRows) {
    test::TestApp t;
    Strings keys{"30", "10", "20"};
    // The result lists row numbers in sorted order: "10" is row 1, "20" row 2 and "30" row 0.
    EXPECT_EQ(SortIndexByKeys(t.app, keys, 1, 1), (std::vector<int64_t>{1, 2, 0}));
    EXPECT_EQ(SortIndexByKeys(t.app, keys, 0, 1), (std::vector<int64_t>{0, 2, 1}));
}

TEST(ListText, FileSizesAndCsvExport) {
    // Sizes round up to whole units of 1024 bytes: 5000000 / 1024 is 4882.8, shown as 4,883.
    EXPECT_EQ(FormatFileSizeKb(0), "0 KB");
    EXPECT_EQ(FormatFileSizeKb(1), "1 KB");
    EXPECT_EQ(FormatFileSizeKb(1025), "2 KB");
    EXPECT_EQ(FormatFileSizeKb(5000000), "4,883 KB");
    const std::string hyo = Sjis(u8"表");
    std::vector<Strings> rows{{"1 2", "1,234", hyo + " x"}, {"3", "only"}};
    // "1 2" and "1,234" lose their blank and comma, while the name keeps its blank. The short row
    // is filled up to three columns, hence its final comma.
    EXPECT_EQ(ListToCsvText(rows, 3, {"No", "Value", "Name"}),
              "No,Value,Name\r\n12,1234," + hyo + " x\r\n3,only,\r\n");
}

TEST(ListText, CsvPreviewRefusalsAndRows) {
    test::TestApp t;
    auto dir = std::filesystem::temp_directory_path();
    const std::string csv = (dir / "dv_preview.CSV").string();
    const std::string one = (dir / "dv_onefield.csv").string();
    {
        std::ofstream f(csv, std::ios::binary);
        // Row 20 alone has four fields and lies beyond the ten rows kept, so a field count of 4
        // shows that the count does not stop with the preview.
        for (int i = 0; i < 25; ++i) f << i << ",b" << (i == 20 ? ",c,d" : "") << "\r\n";
        std::ofstream(one, std::ios::binary) << "a\r\nb\r\n";
    }
    std::vector<Strings> rows;
    int fields = 0;
    EXPECT_EQ(ReadCsvPreview(nullptr, csv, true, 10, 30000, rows, fields), 1);
    EXPECT_EQ(rows.size(), 10u);
    EXPECT_EQ(fields, 4);
    EXPECT_EQ(rows[3], (Strings{"3", "b"}));
    EXPECT_EQ(ReadCsvPreview(nullptr, one, true, 10, 30000, rows, fields), 0);
    EXPECT_TRUE(t.ui.Saw(one + "\nこのファイルには、フィールドが１つしかありません"));
    // No such .txt file exists, yet the extension is what gets refused: it is checked before the
    // file is opened.
    EXPECT_EQ(ReadCsvPreview(nullptr, one + ".txt", true, 10, 30000, rows, fields), 0);
    EXPECT_TRUE(t.ui.Saw("CSVファイル以外のファイルはセットできません"));
    EXPECT_EQ(ReadCsvPreview(nullptr, (dir / "dv_missing.csv").string(), false, 10, 30000, rows, fields), 0);
    EXPECT_TRUE(t.ui.Saw("ファイルのオープンに失敗しました"));
    EXPECT_EQ(rows.size(), 10u); // refusals leave the rows alone
    std::filesystem::remove(csv);
    std::filesystem::remove(one);
}

TEST(Clipboard, ConvertsAtTheBoundaryAndAppends) {
    test::TestApp t;
    EXPECT_EQ(GetClipboardText(), "");
    const std::string data = Sjis(u8"表\tソ\n");
    EXPECT_EQ(SetClipboardText(nullptr, data, 1), 1); // empty clipboard: just the text
    EXPECT_EQ(t.ui.Clipboard, "表\tソ\n");
    EXPECT_EQ(SetClipboardText(nullptr, Sjis(u8"追加"), 1), 1);
    EXPECT_EQ(t.ui.Clipboard, "表\tソ\n追加");
    // The explicit length carries bytes past the NUL into the clipboard. Reading stops at the NUL,
    // and the emoji, which CP932 cannot hold, becomes a blank.
    t.ui.Clipboard = std::string("😀x\0tail", 9);
    EXPECT_EQ(GetClipboardText(), " x");
}

} // namespace
} // namespace dv
