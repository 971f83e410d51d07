/*
 * Checks the arithmetic of the menu window and the print layout against fixed numbers. Where a
 * test loops over a table, a wrong case is reported with its label and the rest still run. The
 * print layout tests take their input from A4, change what the case needs and only then call
 * ComputeLayout.
 */
#include <gtest/gtest.h>

#include "app/MenuGeometry.h"
#include "app/PrintLayout.h"

namespace dv {
namespace {

TEST(MenuGeometry, PlacementSplitterAndZones) {
    // A client size with a frame 2 wider and 26 higher round it, on a desktop whose client
    // area starts below a 30 pixel panel.
    const DesktopArea desk{0, 30, 1366, 738};
    struct Placed {
        const char* What;
        int PX, PY, Width, Height;
        MenuPlacement Place;
    };
    // The frame counts towards the fit. The desktop ends at 1366 across and 30 + 738 = 768 down,
    // so X is pulled back to 1366 - 600 - 2 = 764 and Y to 768 - 500 - 26 = 242. The largest
    // client size is 1366 - 2 = 1364 by 738 - 26 = 712.
    const Placed placed[] = {
        {"0, 0 centres", 0, 0, 600, 500, {true, 0, 0, 600, 500}},
        {"a place that fits stays", 100, 50, 600, 500, {false, 100, 50, 600, 500}},
        {"far right and above: pulled back whole", 5000, -300, 600, 500, {false, 764, 30, 600, 500}},
        {"below the screen", 100, 700, 600, 500, {false, 100, 242, 600, 500}},
        {"taller than the screen with its frame: as tall as it can be",
         300,
         200,
         900,
         1000,
         {false, 300, 30, 900, 712}},
        {"too large and centred: cut down", 0, 0, 3000, 3000, {true, 0, 0, 1364, 712}},
    };
    for (const Placed& c : placed) {
        const MenuPlacement p = PlaceMenuWindow(c.PX, c.PY, c.Width, c.Height, 2, 26, desk);
        EXPECT_EQ(p.Centre, c.Place.Centre) << c.What;
        EXPECT_EQ(p.X, c.Place.X) << c.What;
        EXPECT_EQ(p.Y, c.Place.Y) << c.What;
        EXPECT_EQ(p.Width, c.Place.Width) << c.What;
        EXPECT_EQ(p.Height, c.Place.Height) << c.What;
    }

    EXPECT_EQ(SplitterPercent(0, 600), 20);
    EXPECT_EQ(SplitterPercent(600, 600), 80);
    EXPECT_EQ(SplitterPercent(300, 600), 50);
    EXPECT_EQ(ClampSplitterPercent(5), 20);

    // Width 600, splitter at 400: the picture lies between y 50 and 360.
    struct Case {
        int x, y, current, count;
        MenuZone zone;
    };
    // Entries count from 0, so entry 0 has no Previous and entry 90 of 91 has no Next.
    const Case cases[] = {
        {300, 200, 0, 91, MenuZone::Choose},   {100, 200, 0, 91, MenuZone::None},
        {100, 200, 5, 91, MenuZone::Previous}, {500, 200, 5, 91, MenuZone::Next},
        {500, 200, 90, 91, MenuZone::None},    {300, 398, 5, 91, MenuZone::Splitter},
        {300, 40, 5, 91, MenuZone::None},      {300, 370, 5, 91, MenuZone::None},
    };
    for (const Case& c : cases)
        EXPECT_EQ(HitMenuZone(c.x, c.y, 600, 400, c.current, c.count), c.zone) << c.x << "," << c.y;
}

TEST(MenuGeometry, ExplanationIsPaddedToSixtyLines) {
    const std::string text = MenuExplanation(0);
    EXPECT_EQ(text.find("≪処理 1≫　"), 0u);
    EXPECT_GE(std::count(text.begin(), text.end(), '\n'), 60);
}

// Paper size and margins keep the defaults of PrintLayoutInput, and the expected numbers rely on
// them.
PrintLayoutInput A4(double dataWidthPx, double dataHeightPx) {
    PrintLayoutInput in;
    in.AreaWidth = 628;
    in.AreaHeight = 828;
    in.ScreenDpiX = in.ScreenDpiY = 96;
    in.DataWidthPx = dataWidthPx;
    in.DataHeightPx = dataHeightPx;
    return in;
}

TEST(PrintLayoutTest, PageGrid) {
    // Printable 175 x 262 mm at 96 dpi: 661.4 x 990.2 pixels.
    struct Case {
        const char* what;
        double width, height;
        bool fit;
        int across, down;
        bool fitActive;
    };
    // 2000 / 661.4 is just over 3, so wide data takes 4 columns. Fitted, it shrinks to about 0.33
    // and its 4000 pixels of height to about 1323, which needs 2 pages of 990.2. Fitting does not
    // enlarge, so FitActive stays false for data 300 wide.
    const Case cases[] = {
        {"one page", 300, 400, false, 1, 1, false},
        {"wide data", 2000, 400, false, 4, 1, false},
        {"fitting wide data", 2000, 4000, true, 1, 2, true},
        {"fitting narrow data changes nothing", 300, 400, true, 1, 1, false},
    };
    for (const Case& c : cases) {
        PrintLayoutInput in = A4(c.width, c.height);
        in.FitWidth = c.fit;
        const PrintLayout out = ComputeLayout(in);
        EXPECT_EQ(out.PagesAcross, c.across) << c.what;
        EXPECT_EQ(out.PagesDown, c.down) << c.what;
        EXPECT_EQ(out.FitActive, c.fitActive) << c.what;
    }
    // The preview paper keeps the A4 proportion inside the area, centred.
    const PrintLayout out = ComputeLayout(A4(300, 400));
    EXPECT_EQ(out.PageWidth, 565);
    EXPECT_EQ(out.PageHeight, 800);
    // At 254 dpi a pixel is 0.1 mm: 350 mm of data on 175 mm of paper is exactly two
    // pages wide and still takes a third column.
    PrintLayoutInput exact = A4(3500, 100);
    exact.ScreenDpiX = exact.ScreenDpiY = 254;
    EXPECT_EQ(ComputeLayout(exact).PagesAcross, 3);
    EXPECT_EQ(out.PageLeft, (628 - out.PageWidth) / 2);
}

TEST(PrintLayoutTest, MarginsThatLeaveNoPaperStillGiveAPage) {
    PrintLayoutInput in = A4(1000, 1000);
    in.PaperWidthMm = 40;
    // The two margins take 100 mm from 40 mm of paper, so the printable width would be -60 mm.
    in.MarginMm[MarginLeft] = in.MarginMm[MarginRight] = 50;
    const PrintLayout out = ComputeLayout(in);
    EXPECT_GE(out.PagesAcross, 1);
    EXPECT_GT(out.PageWidth, 0);
}

TEST(PrintLayoutTest, BoundedNumbersHitLinesRangesAndDrags) {
    struct Bounded {
        const char* text;
        int min, max, value;
        const char* replacement;
    };
    // A value of -1 marks a number out of range; the replacement is then the nearer bound, written
    // with its thousands comma.
    const Bounded bounded[] = {{"60", 5, 50, -1, "50"},
                               {"3", 5, 50, -1, "5"},
                               {"25", 5, 50, 25, ""},
                               {"1,234", 1, 5000, 1234, ""},
                               {"6,000", 1, 5000, -1, "5,000"}};
    for (const Bounded& b : bounded) {
        const BoundedNumber n = ReadBoundedNumber(b.text, b.min, b.max);
        EXPECT_EQ(n.Value, b.value) << b.text;
        EXPECT_EQ(n.Replacement, b.replacement) << b.text;
    }

    // The last four arguments are left, top, width and height, so the lines lie at x 100, y 50, x
    // 500 and y 650, numbered 0 to 3 in that order. Two pixels off still hits, three miss.
    EXPECT_EQ(HitMarginLine(101, 300, 100, 50, 400, 600), 0);
    EXPECT_EQ(HitMarginLine(300, 52, 100, 50, 400, 600), 1);
    EXPECT_EQ(HitMarginLine(498, 300, 100, 50, 400, 600), 2);
    EXPECT_EQ(HitMarginLine(300, 651, 100, 50, 400, 600), 3);
    EXPECT_EQ(HitMarginLine(300, 300, 100, 50, 400, 600), -1);
    EXPECT_EQ(HitMarginLine(103, 300, 100, 50, 400, 600), -1);

    // Choice 3 takes the two ends in either order, so 5 to 3 becomes 3 to 5. Choice 2 takes the
    // current page, 7, and ignores the ends.
    EXPECT_EQ(PrintRange(3, 1, 5, 3, 10).First, 3);
    EXPECT_EQ(PrintRange(3, 1, 5, 3, 10).Last, 5);
    EXPECT_EQ(PrintRange(2, 7, 1, 9, 10).Count(), 1);
    EXPECT_EQ(PrintRange(2, 7, 1, 9, 10).First, 7);
    EXPECT_FALSE(PrintRange(1, 1, 1, 1, 99).AsksFirst());
    EXPECT_TRUE(PrintRange(1, 1, 1, 1, 100).AsksFirst());
    // Pages count from 1, columns and rows from 0: (5 - 1) % 3 and (5 - 1) / 3 are both 1.
    EXPECT_EQ(PageColumn(5, 3), 1);
    EXPECT_EQ(PageRow(5, 3), 1);

    // 49 mm dragged becomes 50; the drag limits convert back inside the fields' range.
    const float scale = 0.5f;
    // One mm is about 1.89 pixels here. The extra half mm makes up for the cut to whole pixels:
    // 49.5 mm gives 93 pixels, which is 49.2 mm and not less than 49.
    const int px49 = static_cast<int>(49.5f / 25.4f * 96 * scale);
    EXPECT_EQ(DraggedMarginMm(px49, 96, scale), 50);
    EXPECT_EQ(DraggedMarginMm(static_cast<int>(20.5f / 25.4f * 96 * scale), 96, scale), 20);
    const DragLimits limits = MarginDragLimits(5, 96, scale);
    EXPECT_LE(DraggedMarginMm(limits.Max, 96, scale), 50);
    EXPECT_GE(DraggedMarginMm(limits.Min, 96, scale), 5);

    EXPECT_EQ(PageNumberText(1234), "- 1,234 -");
    EXPECT_STREQ(PaperName(9), "A4Sheet, 210x297mm");
    EXPECT_STREQ(PaperName(42), "etc.");
}

} // namespace
} // namespace dv
