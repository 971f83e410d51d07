// The processing menu's decisions without a window: where it opens, the splitter
// position, what a point over the picture does, and the explanation text.
#pragma once

#include <string>

namespace dv {

// Placement from the stored "PX", "PY": centred (on the main window) when both are 0,
// else pulled back so that the whole window lies in the desktop's client area. A size
// larger than the client area is cut down to it.
struct MenuPlacement {
    bool Centre = false;
    int X = 0, Y = 0;
    int Width = 0, Height = 0;
};
MenuPlacement PlaceMenuWindow(int px, int py, int width, int height, int desktopWidth, int desktopHeight);

// The splitter position in percent of the client height for a drop at y, 20 to 80.
int SplitterPercent(int y, int clientHeight);
// "HLine" as read: 20 to 80.
int ClampSplitterPercent(int percent);

// What the mouse at (x, y) of a client area `width` wide, with the splitter at s,
// does: drag the splitter, show the previous or the next processing, or choose the
// one shown. The side zones are offered only where there is a processing to go to.
enum class MenuZone { None, Splitter, Previous, Next, Choose };
MenuZone HitMenuZone(int x, int y, int width, int s, int current, int itemCount);

// "≪処理 n≫　name" and the help text of processing `number`, padded with line ends
// to 60 lines (UTF-8).
std::string MenuExplanation(int number);

} // namespace dv
