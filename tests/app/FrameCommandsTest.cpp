// The frame's own commands: their enabled and pressed states, the display settings,
// selection, copy, the repeat and the document's folder.
#include <gtest/gtest.h>

#include <string>

#include "app/CommandIds.h"
#include "app/FrameCommands.h"
#include "common/AppState.h"
#include "document/StoreFixture.h"
#include "view/ViewCommands.h"

namespace dv {
namespace {

// Exercises the frame's command layer with plain data. FrameCommandState turns a FrameViewState
// and the app's settings into an optional pair, enabled first and pressed second, and the tests of
// states build both by hand. The tests on the store fixture run the commands themselves and check
// what they leave in the settings, the store and the clipboard. Within a test the steps build on
// each other, so reordering them changes what later lines start from.
TEST(FrameCommands, EnabledOverTheDataStates) {
    // The order here fixes the columns of every Enabled string below: a command added here needs a
    // digit at the same position in each row. In "ready CSV" the single 0 is the eleventh digit,
    // ID_TSV_TO_CSV.
    const int ids[] = {cmd::ID_ALL_SEL_BTN,   cmd::ID_SEL_CLS_BTN,  cmd::ID_SEL_FIELD_ALL,
                       cmd::ID_SEL_FIELD_CLS, cmd::ID_TXT_COPY_BTN, cmd::ID_REC_DEL,
                       cmd::ID_KETA_BYTE,     cmd::ID_RNO_BTN,      cmd::ID_PATH_BTN,
                       cmd::ID_CSV_TO_TSV,    cmd::ID_TSV_TO_CSV,   cmd::ID_RE_SHORI,
                       cmd::ID_FONT_BOLD};
    struct Case {
        const char* Name;
        DataState Data;
        const char* Enabled; // one digit per command above
    };
    auto data = [](bool loaded, bool editing, bool split, bool count, int fields, const char* delimiter) {
        DataState s;
        s.Loaded = loaded;
        s.Editing = editing;
        s.MultiSplitMode = split;
        s.StringCountOpen = count;
        s.FieldCount = fields;
        s.Delimiter = delimiter;
        return s;
    };
    const Case cases[] = {
        {"ready CSV", data(true, false, false, false, 3, ","), "1111111111011"},
        {"no data", data(false, false, false, false, 0, ","), "0000000000011"},
        {"editing", data(true, true, false, false, 3, ","), "0000000000000"},
        {"split mode", data(true, false, true, false, 1, ","), "0000000000011"},
        {"string-count window", data(true, false, false, true, 3, ","), "0000000001011"},
        {"one field", data(true, false, false, false, 1, ","), "1111111110011"},
        {"TAB data", data(true, false, false, false, 3, "|"), "1111111110111"},
    };
    test::TestApp t;
    // The repeat is enabled only with a stored processing number; without this line the twelfth
    // digit would be 0 in every row.
    t.profile.WriteInt("Last", "ShoriNo", 12);
    for (const Case& c : cases) {
        FrameViewState v;
        v.Data = c.Data;
        // A record and a field are selected in each case, so that a 0 comes from the data state
        // and not from a missing selection.
        v.RecordSelected = true;
        v.CurrentField = 0;
        std::string got;
        for (int id : ids) got += FrameCommandState(id, v, t.app)->first ? '1' : '0';
        EXPECT_EQ(got, c.Enabled) << c.Name;
    }
    // A command that is not the frame's gives an empty optional, which differs from a disabled
    // one; the loop above may dereference only because each of its ids is known.
    EXPECT_FALSE(FrameCommandState(cmd::ID_FILE_OPEN, {}, t.app).has_value());
}

TEST(FrameCommands, SelectionStatesFollowTheSelection) {
    test::TestApp t;
    FrameViewState v;
    v.Data.Loaded = true;
    v.Data.FieldCount = 3;
    EXPECT_FALSE(FrameCommandState(cmd::ID_SEL_CLS_BTN, v, t.app)->first);
    EXPECT_FALSE(FrameCommandState(cmd::ID_REC_DEL_2, v, t.app)->first);
    EXPECT_FALSE(FrameCommandState(cmd::ID_TAB_COPY_BTN, v, t.app)->first);
    // Marking all fields leaves nothing for this command to add, so it goes disabled although data
    // are loaded.
    v.AllFieldsMarked = true;
    EXPECT_FALSE(FrameCommandState(cmd::ID_SEL_FIELD_ALL, v, t.app)->first);
    // Without a stored processing the repeat is disabled.
    EXPECT_FALSE(FrameCommandState(cmd::ID_RE_SHORI, v, t.app)->first);
    EXPECT_EQ(LastProcessingNumber(t.app), -1);
    // 0 counts as a stored number, so "none" has to be -1 and a test for non-zero would miss it.
    t.profile.WriteInt("Last", "ShoriNo", 0);
    EXPECT_EQ(LastProcessingNumber(t.app), 0);
}

TEST(FrameCommands, PressedStates) {
    struct Case {
        int Id;
        // A pointer to member lets one table set a different setting in each row.
        int AppState::*Member;
        int Value;
        bool Pressed;
    };
    // The font rows sit on the edges of the ranges: 14 is still small, 15 and 23 are middle, 24 is
    // big. Command 716 stands for exactly 10 points.
    const Case cases[] = {
        {cmd::ID_KETA_BYTE, &AppState::DspKeta, 0, true},
        {cmd::ID_KETA_BYTE, &AppState::DspKeta, 3, false},
        {cmd::ID_KETA_FIELD, &AppState::DspKeta, 1, true},
        {cmd::ID_FONT_SMALL, &AppState::FontSize, 14, true},
        {cmd::ID_FONT_MID, &AppState::FontSize, 15, true},
        {cmd::ID_FONT_MID, &AppState::FontSize, 23, true},
        {cmd::ID_FONT_BIG, &AppState::FontSize, 23, false},
        {cmd::ID_FONT_BIG, &AppState::FontSize, 24, true},
        {716, &AppState::FontSize, 10, true},
        {716, &AppState::FontSize, 11, false},
        {cmd::ID_ALIGN_C, &AppState::AlignField, 1, true},
        {cmd::ID_ALIGN_R, &AppState::AlignField, 1, false},
        {cmd::ID_FONT_MINCHO, &AppState::FontName, 1, true},
        {cmd::ID_FONT_GOTHIC, &AppState::FontName, 1, false},
        {cmd::ID_FIELD_ALIGN, &AppState::FieldAlign, 1, true},
        {cmd::ID_RNO_BTN, &AppState::DspRno, 0, false},
    };
    for (const Case& c : cases) {
        // A fresh app per row keeps one row's setting from leaking into the next. The view state
        // stays empty, as pressed states don't need loaded data.
        test::TestApp t;
        t.app.*c.Member = c.Value;
        EXPECT_EQ(FrameCommandState(c.Id, {}, t.app)->second, c.Pressed) << c.Id << " " << c.Value;
    }
}

class FrameStoreCommands : public test::StoreTest {};

TEST_F(FrameStoreCommands, DisplaySettings) {
    AppState& app = AppObj();
    app.FontSize = 12;
    EXPECT_EQ(ApplyFrameDisplayCommand(app, S(), 718, false), ViewUpdate::None); // 12 points already
    EXPECT_EQ(ApplyFrameDisplayCommand(app, S(), cmd::ID_FONT_30, false), ViewUpdate::LayoutScrollLeft);
    EXPECT_EQ(app.FontSize, 30);

    // The ruler in field units shows it even when it was hidden; written at once.
    app.DspKeta = 0;
    // 0 becomes 3: 1 for field units, as in PressedStates, plus 2 for showing the ruler.
    EXPECT_EQ(ApplyFrameDisplayCommand(app, S(), cmd::ID_KETA_FIELD, false), ViewUpdate::Layout);
    EXPECT_EQ(app.DspKeta, 3);
    EXPECT_EQ(Prof().GetInt("Last", "DspKeta", -1), 3);

    // Aligned fields take the line width of the aligned columns, and back.
    S().TotalFieldWidth = 90;
    S().MeasuredLongestLine = 40;
    app.FieldAlign = 0;
    EXPECT_EQ(ApplyFrameDisplayCommand(app, S(), cmd::ID_FIELD_ALIGN, false), ViewUpdate::Redraw);
    EXPECT_EQ(S().LongestLine, 90);
    ApplyFrameDisplayCommand(app, S(), cmd::ID_FIELD_ALIGN, false);
    EXPECT_EQ(app.FieldAlign, 0);
    EXPECT_EQ(S().LongestLine, 40);

    app.FontBold = 0;
    // The last argument says that a field is being edited; the command is then refused and the
    // setting stays.
    EXPECT_EQ(ApplyFrameDisplayCommand(app, S(), cmd::ID_FONT_BOLD, true), ViewUpdate::None); // editing
    EXPECT_EQ(app.FontBold, 0);
    app.AlignField = 2;
    // Right alignment is 2 already, so nothing needs redrawing; left is 0 and does change it.
    EXPECT_EQ(ApplyFrameDisplayCommand(app, S(), cmd::ID_ALIGN_R, false), ViewUpdate::None);
    EXPECT_EQ(ApplyFrameDisplayCommand(app, S(), cmd::ID_ALIGN_L, false), ViewUpdate::Redraw);
    EXPECT_EQ(app.AlignField, 0);
}

TEST_F(FrameStoreCommands, SelectionAndCopy) {
    ASSERT_EQ(Open("a.csv", "a,b,c,d\r\ne,f,g,h\r\n"), 1);
    // Copy with nothing selected leaves the clipboard alone.
    Ui().Clipboard = "kept";
    EXPECT_EQ(CopyMarkedFields(S(), nullptr, cmd::ID_TXT_COPY_BTN), 0);
    EXPECT_EQ(Ui().Clipboard, "kept");

    EXPECT_TRUE(ApplyFrameSelectionCommand(S(), cmd::ID_SEL_FIELD_ALL));
    // The data have four fields, yet the mark reaches the last slot of the array.
    EXPECT_EQ(S().FieldMarks[MaxFields - 1], 1); // fields added later are marked too
    EXPECT_EQ(S().CurrentField, 0);
    EXPECT_TRUE(ApplyFrameSelectionCommand(S(), cmd::ID_SEL_FIELD_CLS));
    EXPECT_EQ(S().CurrentField, -1);
    EXPECT_EQ(S().FieldMarks[0], 0);
    EXPECT_TRUE(ApplyFrameSelectionCommand(S(), cmd::ID_ALL_SEL_BTN));
    // Record numbers are 0-based: 1 is the second of two records, and -1 below means none
    // selected.
    EXPECT_EQ(S().SelLastRecord, 1);
    EXPECT_TRUE(ApplyFrameSelectionCommand(S(), cmd::ID_SEL_CLS_BTN));
    EXPECT_EQ(S().SelFirstRecord, -1);

    S().FieldMarks[1] = S().FieldMarks[3] = 1;
    S().CurrentField = 1;
    // The record selection was cleared above, so both records are copied, each with its marked
    // fields 1 and 3 only.
    EXPECT_EQ(CopyMarkedFields(S(), nullptr, cmd::ID_TXT_COPY_BTN), 1);
    EXPECT_EQ(Ui().Clipboard, "b,d\nf,h\n");
    EXPECT_EQ(CopyMarkedFields(S(), nullptr, cmd::ID_TAB_COPY_BTN), 1);
    EXPECT_EQ(Ui().Clipboard, "b\td\nf\th\n");
}

TEST_F(FrameStoreCommands, UntitledDataHaveNoFolder) {
    ASSERT_EQ(Open("a.csv", "a\r\n"), 1);
    // Opening gave the data a real path; this one stands for data never saved, for which a message
    // is shown.
    S().DocumentPath = UserPath("Untitled.csv");
    ShowDocumentFolder(S(), nullptr);
    EXPECT_TRUE(Shown(30312));
}

} // namespace
} // namespace dv
