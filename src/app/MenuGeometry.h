// The processing menu's decisions without a window: where it opens, the splitter
// position, what a point over the picture does, and the explanation text.
#pragma once

#include <string>

namespace dv {

// Placement from the stored "PX", "PY" (where the window's frame stood) and "SX", "SY"
// (its client size; 0 keeps the size it opens with): centred (on the main window) when
// PX and PY are both 0, else pulled back so that the whole window, with the frame the
// window manager puts round it (`frameWidth`, `frameHeight` more than the client), lies
// in the desktop's client area. A size larger than that is cut down to it. Width and
// Height are the client size to set.
struct MenuPlacement {
    bool Centre = false;
    int X = 0, Y = 0;
    int Width = 0, Height = 0;
};
struct DesktopArea {
    int X = 0, Y = 0, Width = 0, Height = 0;
};
MenuPlacement PlaceMenuWindow(int px, int py, int clientWidth, int clientHeight, int frameWidth,
                              int frameHeight, const DesktopArea& desktop);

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
