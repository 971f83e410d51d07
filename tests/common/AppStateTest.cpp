#include <gtest/gtest.h>

#include "support/FakeUi.h"

namespace dv {
namespace {

TEST(AppState, EmptyProfileGivesTheDefaults) {
    test::TestApp t;
    t.app.LoadSettings();
    const AppState& a = t.app;
    const struct {
        const char* Name;
        int Value, Expected;
    } cases[] = {
        {"DspRno", a.DspRno, 1},
        {"DspKeta", a.DspKeta, 3},
        {"CellDsp", a.CellDsp, 1},
        {"FieldAlign", a.FieldAlign, 1},
        {"AlignField", a.AlignField, 0},
        {"FontSize", a.FontSize, 12},
        {"FontName", a.FontName, 0},
        {"FontBold", a.FontBold, 0},
        {"52First", a.Week52First, 1},
        {"52MonFirst", a.Week52MonFirst, 0},
        {"DelSpcType", a.DelSpcType, 0},
        {"DelSpcPos", a.DelSpcPos, 0},
        {"RemBtm", a.RemBtm, 1},
        {"And", a.SearchCombineMode, 0},
        {"HitLen", a.HitLen, 60},
        {"refRemText", a.refRemText, 0},
        {"refRemBk", a.refRemBk, 0xFFFFFF},
        {"SelFieldCol", a.SelFieldCol, 0xCBA88D},
        {"SelLineCol", a.SelLineCol, 0xFFE7CE},
        {"CellCol", a.CellCol, 0xDEDEDE},
        {"CurrentShoriNo", a.CurrentShoriNo, -1},
        {"CurrentEraStartYear", a.CurrentEraStartYear, 2019},
    };
    for (const auto& c : cases) EXPECT_EQ(c.Value, c.Expected) << c.Name;
    EXPECT_EQ(a.CommaRep, ",");
    EXPECT_EQ(a.FieldDelimiter, ",");
}

TEST(AppState, OutOfRangeValuesAreClampedWhenRead) {
    const struct {
        const char* Name;
        int Stored, Expected;
        int AppState::*Member;
    } cases[] = {
        {"FontSize", 5, 8, &AppState::FontSize},     {"FontSize", 31, 30, &AppState::FontSize},
        {"FontSize", 30, 30, &AppState::FontSize},   {"FontSize", 8, 8, &AppState::FontSize},
        {"DelSpcType", 3, 0, &AppState::DelSpcType}, {"DelSpcType", 2, 2, &AppState::DelSpcType},
        {"DelSpcPos", 9, 0, &AppState::DelSpcPos},   {"DelSpcPos", 1, 1, &AppState::DelSpcPos},
        {"52First", 6, 6, &AppState::Week52First},   {"52MonFirst", 11, 11, &AppState::Week52MonFirst},
    };
    for (const auto& c : cases) {
        test::TestApp t;
        t.profile.WriteInt("Last", c.Name, c.Stored);
        t.app.LoadSettings();
        EXPECT_EQ(t.app.*c.Member, c.Expected) << c.Name << " " << c.Stored;
    }
}

TEST(AppState, SelectionColoursAreDerivedWhenLoaded) {
    const struct {
        Colour Field, Line, Shadow, FieldLine, ShadowLine;
    } cases[] = {
        {0xCBA88D, 0xFFE7CE, 0x8B684D, 0xE5C7AD, 0xC5A78D},
        {0x20A030, 0x000000, 0x006000, 0x105018, 0x003000},
        {0x000000, 0xFFFFFF, 0x808080, 0x7F7F7F, 0xBFBFBF},
        {NoColour, 0x000000, 0x808080, 0x7F7F7F, 0x404040},
    };
    for (const auto& c : cases) {
        test::TestApp t;
        t.profile.WriteInt("Last", "SelFieldCol", c.Field);
        t.profile.WriteInt("Last", "SelLineCol", c.Line);
        t.app.LoadSettings();
        EXPECT_EQ(t.app.SelFieldShadowCol, c.Shadow) << std::hex << c.Field;
        EXPECT_EQ(t.app.SelFieldLineCol, c.FieldLine) << std::hex << c.Field;
        EXPECT_EQ(t.app.SelShadowLineCol, c.ShadowLine) << std::hex << c.Field;
    }
}

TEST(AppState, ExitWritesBackTheDisplaySettingsButNotWhatCommandsStoreThemselves) {
    test::TestApp t;
    AppState& a = t.app;
    a.FontSize = 20;
    a.Week52First = 5;
    a.HitLen = 3;
    a.SearchCombineMode = 2;
    a.RemBtm = 0;
    a.DelSpcPos = 2;
    a.TextCol = 0x123456;
    a.CommaRep = std::string(1, '@');
    a.DspKeta = 0;
    a.refRemText = 0x0000FF;
    a.refRemBk = 0x00FF00;
    a.SaveSettings();

    EXPECT_EQ(t.profile.GetInt("Last", "FontSize", 0), 20);
    EXPECT_EQ(t.profile.GetInt("Last", "52First", 0), 5);
    EXPECT_EQ(t.profile.GetInt("Last", "HitLen", 0), 3);
    EXPECT_EQ(t.profile.GetInt("Last", "And", 0), 2);
    EXPECT_EQ(t.profile.GetInt("Last", "RemBtm", 1), 0);
    EXPECT_EQ(t.profile.GetInt("Last", "DelSpcPos", 0), 2);
    EXPECT_EQ(t.profile.GetInt("Last", "TextCol", 0), 0x123456);
    EXPECT_EQ(t.profile.GetString("Sys", "CommaRep", ""), "@");
    for (const char* name : {"DspKeta", "refRemText", "refRemBk"})
        EXPECT_FALSE(t.profile.Has("Last", name)) << name;
    EXPECT_FALSE(t.profile.Has("Sys", "Gen00"));

    // What was written reads back as it was.
    a.FontSize = 12;
    a.Week52First = 1;
    a.TextCol = 0;
    a.CommaRep = std::string(1, ',');
    a.LoadSettings();
    EXPECT_EQ(a.FontSize, 20);
    EXPECT_EQ(a.Week52First, 5);
    EXPECT_EQ(a.TextCol, 0x123456);
    EXPECT_EQ(a.CommaRep, "@");
}

// Six-digit dates count from the latest era: the built-in 2019 one or a later user era.
TEST(AppState, EraStartYearIsTheLatestEra) {
    const struct {
        std::vector<std::array<const char*, 3>> Rows; // initial, start date, name per row
        int Year;
    } cases[] = {
        {{}, 2019},
        {{{"X", "20100101", "過去"}}, 2019},
        {{{"X", "20300101", "未来"}}, 2030},
        {{{"X", "20300101", "未来"}, {"Y", "20450401", "遠未"}}, 2045},
        // Rows after the first empty initial are not in use.
        {{{"X", "20300101", "未来"}, {"", "", ""}, {"Z", "20600101", "後世"}}, 2030},
    };
    for (const auto& c : cases) {
        test::TestApp t;
        for (size_t r = 0; r < c.Rows.size(); ++r)
            for (int col = 0; col < 3; ++col)
                t.profile.WriteString("SYS", "Gen" + std::to_string(r) + std::to_string(col), c.Rows[r][col]);
        t.app.LoadSettings();
        EXPECT_EQ(t.app.CurrentEraStartYear, c.Year);
        if (!c.Rows.empty()) {
            EXPECT_EQ(t.app.UserEraTable[0].StartDate, c.Rows[0][1]);
        }
    }
}

} // namespace
} // namespace dv
