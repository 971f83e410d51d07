/*
 * Works out the print preview and the page grid from plain numbers and keeps no state between
 * calls. ComputeLayout fits the paper into the preview area, counts the pages and yields
 * PreviewScale; the drag functions take such a scale to turn preview pixels into paper millimetres
 * and back. The other helpers check a typed number, find the margin line under the mouse and
 * choose the pages to print. Lengths are computed in float and then cut to whole units, so the
 * direction of rounding matters.
 */
#include "app/PrintLayout.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "common/Numbers.h"

namespace dv {

namespace {

int Trunc(float v) {
    return static_cast<int>(v);
}

} // namespace

PrintLayout ComputeLayout(const PrintLayoutInput& in) {
    PrintLayout out;
    const float W = static_cast<float>(in.PaperWidthMm), H = static_cast<float>(in.PaperHeightMm);
    // In an area of 428 x 428 pixels, 400 x 400 remain. An upright sheet of 210 x 297 mm would
    // need 400 * 297 / 210 = 565 pixels of height, so the height stays 400 and the width becomes
    // 282. Centred, the page lies at left 73, top 14.
    int w = in.AreaWidth - 28, h = in.AreaHeight - 28;
    if (H > W) {
        const int r = Trunc(static_cast<float>(w) * H / W);
        if (r < h)
            h = r;
        else
            w = Trunc(static_cast<float>(h) / (H / W));
    } else {
        const int r = Trunc(static_cast<float>(h) * W / H);
        if (r < w)
            w = r;
        else
            h = Trunc(static_cast<float>(w) / (W / H));
    }
    // An area of 28 pixels or less leaves nothing or a negative size; one pixel keeps the later
    // division by the page width valid.
    w = std::max(w, 1);
    h = std::max(h, 1);
    out.PageWidth = w;
    out.PageHeight = h;
    out.PageLeft = Trunc(static_cast<float>(in.AreaWidth - w) / 2);
    out.PageTop = Trunc(static_cast<float>(in.AreaHeight - h) / 2);

    const float dpiX = static_cast<float>(in.ScreenDpiX), dpiY = static_cast<float>(in.ScreenDpiY);
    int marginScreen[4];
    // Sides 0 and 1 are left and right and use the horizontal resolution, so this test depends on
    // the order of MarginSide.
    for (int side = 0; side < 4; ++side)
        marginScreen[side] = Trunc((side < 2 ? dpiX : dpiY) * static_cast<float>(in.MarginMm[side]) / 25.4f);

    const float printableW =
        std::max(1.0f, W - static_cast<float>(in.MarginMm[MarginLeft] + in.MarginMm[MarginRight]));
    const float printableH =
        std::max(1.0f, H - static_cast<float>(in.MarginMm[MarginTop] + in.MarginMm[MarginBottom]));
    // Data 1000 pixels wide at 96 dpi are 264.6 mm; over 175 mm of printable width that is 1.51,
    // cut to 1, plus one: 2 pages.
    out.PagesAcross = Trunc(static_cast<float>(in.DataWidthPx) / dpiX * 25.4f / printableW) + 1;
    out.PagesDown = Trunc(static_cast<float>(in.DataHeightPx) / dpiY * 25.4f / printableH) + 1;

    const float wMm = static_cast<float>(w) / dpiX * 25.4f, hMm = static_cast<float>(h) / dpiY * 25.4f;
    // With one column, a page holds as many data pixels in height as the data width times the
    // paper's height-to-width ratio. Data of 1000 x 3000 on a 282 x 400 page: 3000 / 1418 is 2.1,
    // so 3 pages down.
    if (in.FitWidth && out.PagesAcross > 1 && in.DataWidthPx > 0) {
        out.PagesAcross = 1;
        out.PagesDown =
            Trunc(static_cast<float>(in.DataHeightPx) / ((hMm / wMm) * static_cast<float>(in.DataWidthPx))) +
            1;
        out.FitActive = true;
    }
    // A page 282 pixels wide at 96 dpi measures 74.6 mm, which for 210 mm paper gives a scale of
    // 0.355. A 25 mm margin is 94 screen pixels and 33 on the preview.
    out.PreviewScale = wMm / W;
    for (int side = 0; side < 4; ++side)
        out.MarginPx[side] = Trunc(static_cast<float>(marginScreen[side]) * out.PreviewScale);
    return out;
}

// The text is read up to the first character that is no digit, so an empty field counts as 0 and
// is replaced by the lower limit when that is above 0. The limits are tested before the value is
// narrowed to int.
BoundedNumber ReadBoundedNumber(const std::string& text, int min, int max) {
    std::string digits;
    for (char c : text)
        if (c != ',') digits += c;
    const long long v = std::atoll(digits.c_str());
    BoundedNumber b;
    if (v < min) {
        b.Replacement = FormatGroupedNumber(min);
    } else if (v > max) {
        b.Replacement = FormatGroupedNumber(max);
    } else {
        b.Value = static_cast<int>(v);
    }
    return b;
}

// Only one coordinate is tested per line, so a line also catches points beyond the corners. The
// results are not MarginSide values: 1 is the top here but the right margin there.
int HitMarginLine(int px, int py, int x, int y, int width, int height) {
    if (std::abs(px - x) < 3) return 0;
    if (std::abs(py - y) < 3) return 1;
    if (std::abs(px - (x + width)) < 3) return 2;
    if (std::abs(py - (y + height)) < 3) return 3;
    return -1;
}

PageRange PrintRange(int hani, int currentPage, int fromPage, int toPage, int totalPages) {
    if (hani == 2) return {currentPage, currentPage};
    if (hani == 3) return {std::min(fromPage, toPage), std::max(fromPage, toPage)};
    return {1, std::max(1, totalPages)};
}

// At 96 dpi and scale 0.355, 67 pixels come to 49.9 mm, cut to 49. Without the step to 50, the
// upper drag limit would not give the full 50 mm.
int DraggedMarginMm(int distancePx, int dpi, float previewScale) {
    const int mm =
        static_cast<int>(static_cast<float>(distancePx) / static_cast<float>(dpi) * 25.4f / previewScale);
    return mm == 49 ? 50 : mm;
}

// The lower limit is rounded up and the upper one down, so that neither end leaves the range. For
// 5 mm at 96 dpi and scale 0.355 the exact distance is 6.7 pixels: 7 reads back as 5 mm, but 6
// would give 4.
DragLimits MarginDragLimits(int lowestMm, int dpi, float previewScale) {
    auto px = [&](int mm) {
        return static_cast<int>(
            std::ceil(static_cast<float>(mm) * static_cast<float>(dpi) / 25.4f * previewScale));
    };
    return {px(lowestMm), static_cast<int>(50.0f * static_cast<float>(dpi) / 25.4f * previewScale)};
}

std::string PageNumberText(int page) {
    return "- " + FormatGroupedNumber(page) + " -";
}

// The code is the position in the list plus one, so code 9 is "A4Sheet, 210x297mm"; the order must
// not change.
const char* PaperName(int code) {
    static const char* const names[41] = {"Letter, 81/2x11inch",
                                          "LetterSmall, 81/2x11inch",
                                          "Tabloid, 11x17inch",
                                          "Ledger, 17x11inch",
                                          "Legal, 81/2x14inch",
                                          "Statement, 51/2x81/2inch",
                                          "Executive, 71/4x101/2inch",
                                          "A3Sheet, 297x420mm",
                                          "A4Sheet, 210x297mm",
                                          "A4smallSheet, 210x297mm",
                                          "A5Sheet, 148x210mm",
                                          "B4Sheet, 250x354mm",
                                          "B5Sheet, 182x257mm",
                                          "Folio, 81/2x13inch",
                                          "Quarto, 215x275mm",
                                          "10x14inchSheet",
                                          "11x17inchSheet",
                                          "Note, 81/2x11inch",
                                          "#9Envelope, 37/8x87/8inch",
                                          "#10Envelope, 41/8x91/2inch",
                                          "#11Envelope, 41/2x103/8inch",
                                          "#12Envelope, 43/4x11inch",
                                          "#14Envelope, 5x111/2inch",
                                          "CSheet, 17x22inch",
                                          "DSheet, 22x34inch",
                                          "ESheet, 34x44inch",
                                          "DLEnvelope, 110x220mm",
                                          "C5Envelope, 162x229mm",
                                          "C3Envelope, 324x458mm",
                                          "C4Envelope, 229x324mm",
                                          "C6Envelope, 114x162mm",
                                          "C65Envelope, 114x229mm",
                                          "B4Envelope, 250x353mm",
                                          "B5Envelope, 176x250mm",
                                          "B6Envelope, 176x125mm",
                                          "ItalyEnvelope, 110x230mm",
                                          "MonarchEnvelope, 37/8x71/2inch",
                                          "63/4Envelope, 35/8x61/2inch",
                                          "USStdFanfold, 147/8x11inch",
                                          "GermanStdFanfold, 81/2x12inch",
                                          "GermanLegalFanfold, 81/2x13inch"};
    return code >= 1 && code <= 41 ? names[code - 1] : "etc.";
}

} // namespace dv
