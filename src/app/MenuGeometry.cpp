/*
 * Stateless arithmetic and text building; a stored splitter percentage and a dropped position pass
 * through the same clamp.
 */
#include "app/MenuGeometry.h"

#include <algorithm>

#include "app/ProcessingTable.h"
#include "common/RemText.h"
#include "platform/Cp932.h"

namespace dv {

MenuPlacement PlaceMenuWindow(int px, int py, int clientWidth, int clientHeight, int frameWidth,
                              int frameHeight, const DesktopArea& desktop) {
    // The outer max keeps the size at least 1 even when the frame alone exceeds the desktop.
    const int w = std::max(1, std::min(clientWidth, desktop.Width - frameWidth)),
              h = std::max(1, std::min(clientHeight, desktop.Height - frameHeight));
    if (px == 0 && py == 0) return {true, 0, 0, w, h};
    // With X 0, desktop width 1000, w 300 and frame 10, px 900 becomes 690.
    const int x = std::max(desktop.X, std::min(px, desktop.X + desktop.Width - (w + frameWidth))),
              y = std::max(desktop.Y, std::min(py, desktop.Y + desktop.Height - (h + frameHeight)));
    return {false, x, y, w, h};
}

int ClampSplitterPercent(int percent) {
    return std::clamp(percent, 20, 80);
}

int SplitterPercent(int y, int clientHeight) {
    // The height test avoids dividing by zero; 10 of 500 gives 2, raised to 20.
    return ClampSplitterPercent(clientHeight > 0 ? y * 100 / clientHeight : 66);
}

MenuZone HitMenuZone(int x, int y, int width, int s, int current, int itemCount) {
    if (s - 3 < y && y < s + 3) return MenuZone::Splitter;
    // With s at 91 or less no y passes, leaving only the splitter.
    if (!(50 < y && y < s - 40)) return MenuZone::None;
    // At width 300 the zones are 11-99, 101-199 and 201-289; 100 and 200 hit none.
    if (10 < x && x < width / 3 && current > 0) return MenuZone::Previous;
    if (2 * width / 3 < x && x < width - 10 && current < itemCount - 1) return MenuZone::Next;
    if (width / 3 < x && x < 2 * width / 3) return MenuZone::Choose;
    return MenuZone::None;
}

std::string MenuExplanation(int number) {
    std::string text = ProcessingTitle(number) + "\r\n" + Cp932ToUtf8(GetRemText(number + 1));
    int lines = static_cast<int>(std::count(text.begin(), text.end(), '\n'));
    // Text already holding 60 line ends or more stays uncut.
    for (; lines < 60; ++lines) text += "\r\n";
    return text;
}

} // namespace dv
