// The print dialog's arithmetic without a window: the page grid and the preview paper,
// bounded numbers of the fields, the margin lines under the mouse, the page range and
// a dragged margin in millimetres.
#pragma once

#include <string>

namespace dv {

enum MarginSide { MarginLeft = 0, MarginRight = 1, MarginTop = 2, MarginBottom = 3 };

struct PrintLayoutInput {
    double PaperWidthMm = 210, PaperHeightMm = 297; // the printer's paper
    int AreaWidth = 0, AreaHeight = 0;              // the preview area in pixels
    int ScreenDpiX = 96, ScreenDpiY = 96;
    int MarginMm[4] = {25, 10, 25, 10};       // left, right, top, bottom
    double DataWidthPx = 0, DataHeightPx = 0; // the whole data on screen
    bool FitWidth = false;
};

struct PrintLayout {
    int PageLeft = 0, PageTop = 0, PageWidth = 0, PageHeight = 0; // the paper inside the area
    int PagesAcross = 1, PagesDown = 1;
    bool FitActive = false;
    float PreviewScale = 1.0f; // preview paper mm / real paper mm
    int MarginPx[4] = {};      // margins on the preview paper
};

// The page grid: the data keep their on-screen size on paper, so the page columns are
// the data width over the printable width, plus one (also when it divides exactly).
// Fitting the width only ever shrinks. A printable width or height below 1 mm counts
// as 1 mm, so that every page holds something.
PrintLayout ComputeLayout(const PrintLayoutInput& in);

// The number of a field with every "," removed. Outside min..max, `replacement` is
// the nearest limit (grouped) for the field and the value is -1.
struct BoundedNumber {
    int Value = -1;
    std::string Replacement; // empty when the text stands
};
BoundedNumber ReadBoundedNumber(const std::string& text, int min, int max);

// Which line of the printable area (x, y, width, height) a point is on: 0 left,
// 1 top, 2 right, 3 bottom, tested in this order, less than 3 pixels away; -1 none.
int HitMarginLine(int px, int py, int x, int y, int width, int height);

// The pages to print: all (hani 1), the current page (2), or from-to (3; exchanged
// when from > to).
struct PageRange {
    int First = 1, Last = 1;
    int Count() const { return Last - First + 1; }
    bool AsksFirst() const { return Count() >= 100; }
};
PageRange PrintRange(int hani, int currentPage, int fromPage, int toPage, int totalPages);

// Column and row of page p (1-based) in a grid `across` pages wide, row by row.
inline int PageColumn(int page, int across) {
    return (page - 1) % across;
}
inline int PageRow(int page, int across) {
    return (page - 1) / across;
}

// A margin line dragged `distancePx` from the paper's edge, in mm: 49 becomes 50.
int DraggedMarginMm(int distancePx, int dpi, float previewScale);
// The distances a dragged line may take: from the lowest margin to 50 mm, both on the
// preview paper, so that the dropped margin is one the margin fields accept.
struct DragLimits {
    int Min = 0, Max = 0;
};
DragLimits MarginDragLimits(int lowestMm, int dpi, float previewScale);

// "- n -" with thousands separators.
std::string PageNumberText(int page);

// The paper name of a paper code 1-41, "etc." for any other.
const char* PaperName(int code);

} // namespace dv
