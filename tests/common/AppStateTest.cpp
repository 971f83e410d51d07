/*
 * Checks how the application settings are filled from a profile, limited or derived on loading,
 * and stored again on saving. The usual path is to write values into an in-memory profile, call
 * the loading method and compare the fields, so the writes have to come before the load. Two
 * recording subclasses sit at the ends of that path: one logs the keys that pass through the
 * profile, the other counts colour loads, and both hand every call on to their base, so results
 * stay those of the real code. Application objects are kept to narrow scopes because one may exist
 * at a time.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "support/FakeUi.h"

namespace dv {
namespace {

// A profile that also logs the values read and written, in order.
class LoggingProfile : public MemoryProfile {
public:
    int GetInt(const std::string& section, const std::string& name, int def) override {
        Read.push_back(section + "/" + name);
        return MemoryProfile::GetInt(section, name, def);
    }
    std::string GetString(const std::string& section, const std::string& name,
                          const std::string& def) override {
        // Keys are logged as section/name before the base looks them up, so a read that falls back
        // to its default is logged too.
        Read.push_back(section + "/" + name);
        return MemoryProfile::GetString(section, name, def);
    }
    bool WriteInt(const std::string& section, const std::string& name, int value) override {
        Written.push_back(section + "/" + name);
        return MemoryProfile::WriteInt(section, name, value);
    }
    bool WriteString(const std::string& section, const std::string& name, const std::string& value) override {
        Written.push_back(section + "/" + name);
        return MemoryProfile::WriteString(section, name, value);
    }
    // Repeated calls append repeated entries, which lets a test count how often one key was used.
    // Writes a test makes itself to prepare the profile land in Written as well, but leave Read
    // alone.
    std::vector<std::string> Read, Written;
};

// An application object that counts the colour loads the shell would show on its ribbon.
class ColourCountingApp : public AppState {
public:
    using AppState::AppState;
    // Counts calls that arrive through the virtual function, including those AppState makes itself
    // while loading. The base still has to run, as it does the actual loading.
    void LoadColours(bool reset) override {
        ++Loads;
        Resets += reset ? 1 : 0;
        AppState::LoadColours(reset);
    }
    int Loads = 0, Resets = 0;
};

// The application is built on references to the other two members, so it must stay declared last:
// members are built in this order and destroyed in reverse.
struct LoggingApp {
    test::FakeUi ui;
    LoggingProfile profile;
    ColourCountingApp app{ui, profile};
};

// A record that is never loaded and one loaded from an empty profile hold the same
// defaults.
TEST(AppState, EmptyProfileGivesTheDefaults) {
    for (const bool load : {false, true}) {
        SCOPED_TRACE(load ? "loaded" : "never loaded");
        test::TestApp t; // one application object at a time
        if (load) t.app.LoadSettings();
        const AppState* a = &t.app;
        // The table copies the field values when it is built, so it has to come after the optional
        // load.
        const struct {
            const char* Name;
            int Value, Expected;
        } cases[] = {
            {"DspRno", a->DspRno, 1},
            {"DspKeta", a->DspKeta, 3},
            {"CellDsp", a->CellDsp, 1},
            {"FieldAlign", a->FieldAlign, 1},
            {"AlignField", a->AlignField, 0},
            {"FontSize", a->FontSize, 12},
            {"FontName", a->FontName, 0},
            {"FontBold", a->FontBold, 0},
            {"52First", a->Week52First, 1},
            {"52MonFirst", a->Week52MonFirst, 0},
            {"DelSpcType", a->DelSpcType, 0},
            {"DelSpcPos", a->DelSpcPos, 0},
            {"RemBtm", a->RemBtm, 1},
            {"And", a->SearchCombineMode, 0},
            {"HitLen", a->HitLen, 60},
            {"refRemText", a->refRemText, 0},
            {"refRemBk", a->refRemBk, 0xFFFFFF},
            {"SelFieldCol", a->SelFieldCol, 0xCBA88D},
            {"TextCol", a->TextCol, 0x000000},
            {"EditFieldCol", a->EditFieldCol, 0xB5F7E7},
            {"SelLineCol", a->SelLineCol, 0xFFE7CE},
            {"KetaCol", a->KetaCol, 0xFFBF68},
            {"RnoLineCol", a->RnoLineCol, 0x00FF00},
            {"CellCol", a->CellCol, 0xDEDEDE},
            {"CurrentShoriNo", a->CurrentShoriNo, -1},
            {"CurrentEraStartYear", a->CurrentEraStartYear, 2019},
        };
        for (const auto& c : cases) EXPECT_EQ(c.Value, c.Expected) << c.Name;
        EXPECT_EQ(a->CommaRep, ",");
        EXPECT_EQ(a->FieldDelimiter, ",");
    }
}

// Two rules apply to stored values out of range. FontSize moves to the nearer bound of 8 to 30, so
// 5 gives 8 and 31 gives 30. DelSpcType and DelSpcPos drop to 0 instead, so a DelSpcType of 3
// gives 0 and not 2. The remaining rows pass through unchanged, a DspKeta of 0 included, although
// its default is 3.
TEST(AppState, OutOfRangeValuesAreClampedWhenRead) {
    const struct {
        const char* Name;
        int Stored, Expected;
        // A pointer to member lets one loop check a different field in each row.
        int AppState::*Member;
    } cases[] = {
        {"FontSize", 5, 8, &AppState::FontSize},     {"FontSize", 40, 30, &AppState::FontSize},
        {"FontSize", 31, 30, &AppState::FontSize},   {"FontSize", 12, 12, &AppState::FontSize},
        {"FontSize", 30, 30, &AppState::FontSize},   {"FontSize", 8, 8, &AppState::FontSize},
        {"DelSpcType", 3, 0, &AppState::DelSpcType}, {"DelSpcType", 7, 0, &AppState::DelSpcType},
        {"DelSpcType", 2, 2, &AppState::DelSpcType}, {"DelSpcType", -1, 0, &AppState::DelSpcType},
        {"DelSpcPos", 9, 0, &AppState::DelSpcPos},   {"DelSpcPos", 1, 1, &AppState::DelSpcPos},
        {"HitLen", 3, 3, &AppState::HitLen},         {"DspKeta", 0, 0, &AppState::DspKeta},
        {"52First", 6, 6, &AppState::Week52First},   {"52MonFirst", 11, 11, &AppState::Week52MonFirst},
    };
    // Each row gets new objects, so a value stored for one row cannot affect the next.
    for (const auto& c : cases) {
        test::TestApp t;
        t.profile.WriteInt("Last", c.Name, c.Stored);
        t.app.LoadSettings();
        EXPECT_EQ(t.app.*c.Member, c.Expected) << c.Name << " " << c.Stored;
    }
}

// Colours are derived byte by byte. The shadow is the field less 0x40, not below 0: 0xCB gives
// 0x8B. Each line colour is the mean, rounded down, of the selected line with the field or its
// shadow: 0xCB and 0xFF give 0xE5, 0x8B and 0xFF give 0xC5. A black field or NoColour takes the
// fixed shadow 0x808080, and NoColour counts as 0xFF per byte in the mean, hence 0x7F against a
// black line.
TEST(AppState, SelectionColoursAreDerivedWhenLoaded) {
    const struct {
        Colour Field, Line, Shadow, FieldLine, ShadowLine;
    } cases[] = {
        {0xCBA88D, 0xFFE7CE, 0x8B684D, 0xE5C7AD, 0xC5A78D},
        {0x20A030, 0x000000, 0x006000, 0x105018, 0x003000},
        {0x305070, 0x000000, 0x001030, 0x182838, 0x000818}, // blue 0x30 floors at 0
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

TEST(AppState, StartUpReadsEachValueOnceAndLoadsTheColoursThroughTheShell) {
    LoggingApp a;
    a.profile.WriteString("SYS", "CommaRep", "@");
    a.profile.WriteInt("Last", "refRemBk", 0x00FF00);
    a.profile.WriteInt("Last", "refRemText", 0x0000FF);
    a.app.LoadSettings();
    EXPECT_EQ(a.app.Loads, 1); // the shell shows the colours on its ribbon then
    EXPECT_EQ(a.app.Resets, 0);
    EXPECT_EQ(a.app.CommaRep, "@");
    EXPECT_EQ(a.app.refRemBk, 0x00FF00);
    // The help-pane text colour is read with the help-pane font, not here.
    EXPECT_EQ(a.app.refRemText, 0);

    const auto& read = a.profile.Read;
    // The sum, 30, equals the 28 keys the exit test expects to be written plus DspKeta and
    // refRemBk, which are read but not written on exit.
    EXPECT_EQ(read.size(), 15u + 13u + 2u);
    // The size alone would still fit if one key were read twice and another left out; counting
    // each entry rules that out.
    for (const auto& r : read) EXPECT_EQ(std::count(read.begin(), read.end(), r), 1) << r;
    EXPECT_EQ(std::count(read.begin(), read.end(), "Last/refRemText"), 0);
    // Stops the test on a short log, where the unsigned size minus 2 would wrap around and index
    // far outside the vector.
    ASSERT_GE(read.size(), 2u);
    EXPECT_EQ(read[read.size() - 2], "Last/refRemBk");
    EXPECT_EQ(read.back(), "SYS/CommaRep");
}

TEST(AppState, ExitWritesBackInOrderAndLeavesOutWhatCommandsStoreThemselves) {
    // Lives outside the block so that what the first application saves is still there for the
    // second to load.
    LoggingProfile profile;
    { // one application object at a time: this one ends before the reading one starts
        test::FakeUi ui;
        AppState app(ui, profile);
        app.FontSize = 20;
        app.Week52First = 5;
        app.HitLen = 3;
        app.SearchCombineMode = 2;
        app.RemBtm = 0;
        app.DelSpcPos = 2;
        app.TextCol = 0x123456;
        app.CommaRep = "@";
        // This field and the two below get values only to show that saving leaves them out.
        app.DspKeta = 0;
        app.refRemText = 0x0000FF;
        app.refRemBk = 0x00FF00;
        app.SaveSettings();
    }

    // Fields the test never touched, such as BkCol, are listed too: saving writes them whether or
    // not they changed.
    const std::vector<std::string> expected = {
        "Last/And",          "Last/RemBtm",     "Last/CellDsp",     "Last/DspRno",    "Last/FieldAlign",
        "Last/FontSize",     "Last/HitLen",     "Last/FontName",    "Last/FontBold",  "Last/AlignField",
        "Last/52First",      "Last/52MonFirst", "Last/SelFieldCol", "Last/TextCol",   "Last/BkCol",
        "Last/EditFieldCol", "Last/SepaCol",    "Last/SelLineCol",  "Last/KaigyoCol", "Last/KetaCol",
        "Last/KetaBkCol",    "Last/RnoCol",     "Last/RnoLineCol",  "Last/RnoBkCol",  "Last/CellCol",
        "Last/DelSpcType",   "Last/DelSpcPos",  "SYS/CommaRep",
    };
    // Comparing the whole vector catches a changed order, a key written twice and an extra key
    // alike.
    EXPECT_EQ(profile.Written, expected);
    // DspKeta, the help-pane colours and the era table are stored by their commands.
    for (const char* name : {"DspKeta", "refRemText", "refRemBk"})
        EXPECT_FALSE(profile.Has("Last", name)) << name;
    EXPECT_FALSE(profile.Has("Sys", "Gen00"));

    // What was written reads back as it was.
    test::FakeUi ui;
    AppState b(ui, profile);
    b.LoadSettings();
    // The values set above lie inside the accepted ranges, as 20 does within 8 to 30; otherwise
    // the load would alter them and the round trip would not compare equal.
    EXPECT_EQ(b.FontSize, 20);
    EXPECT_EQ(b.Week52First, 5);
    EXPECT_EQ(b.HitLen, 3);
    EXPECT_EQ(b.SearchCombineMode, 2);
    EXPECT_EQ(b.RemBtm, 0);
    EXPECT_EQ(b.DelSpcPos, 2);
    EXPECT_EQ(b.TextCol, 0x123456);
    EXPECT_EQ(b.CommaRep, "@");
}

TEST(AppState, ResettingColoursStoresTheDefaultsSoThatExitWritesThemAgain) {
    test::TestApp t;
    t.profile.WriteInt("Last", "BkCol", 0x123456);
    t.app.LoadSettings();
    EXPECT_EQ(t.app.BkCol, 0x123456);
    t.app.LoadColours(true);
    EXPECT_EQ(t.app.BkCol, 0xFFFFFF);
    // The fallback passed here is 0, so getting white back proves that the reset stored the
    // default and did not merely remove the old value.
    EXPECT_EQ(t.profile.GetInt("Last", "BkCol", 0), 0xFFFFFF);
    EXPECT_EQ(t.app.SelFieldShadowCol, 0x8B684D); // derived again from the defaults
}

// Six-digit dates count from the latest era: the built-in 2019 one or a later user era.
TEST(AppState, EraStartYearIsTheLatestEra) {
    // An empty list stands for a profile without user eras, which leaves the built-in year 2019.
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
        {{{"A", "20300101", "甲乙"},
          {"B", "20400101", "丙丁"},
          {"C", "20500101", "戊己"},
          {"D", "20600101", "庚辛"},
          {"E", "20700101", "壬癸"}},
         2070},
    };
    for (const auto& c : cases) {
        test::TestApp t;
        // Row and column digits form the key, so the second row's start date goes to SYS/Gen11. In
        // the case with a gap, the row after it is really stored, under Gen20 to Gen22, and is
        // still ignored by the load.
        for (size_t r = 0; r < c.Rows.size(); ++r)
            for (int col = 0; col < 3; ++col)
                t.profile.WriteString("SYS", "Gen" + std::to_string(r) + std::to_string(col), c.Rows[r][col]);
        t.app.LoadEraTable();
        // The year is the first four digits of the start date: 20450401 gives 2045, while 20100101
        // is earlier than the built-in era and leaves 2019.
        EXPECT_EQ(t.app.CurrentEraStartYear, c.Year);
        // The case without rows has no first element to compare with, and indexing the empty
        // vector would be undefined.
        if (!c.Rows.empty()) {
            EXPECT_EQ(t.app.UserEraTable[0].StartDate, c.Rows[0][1]);
        }
    }
}

} // namespace
} // namespace dv
