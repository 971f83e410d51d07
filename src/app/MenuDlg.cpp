/*
 * Lets the user page through the processings and leaves the index of the chosen one in Result. The
 * list, the arrow keys, clicks and the context menu all move Current, and ShowProcessing then
 * loads the matching picture and explanation. HLine, the height of the splitter in percent of the
 * client area, feeds the layout, the painting and the mouse zones, so the three agree. The
 * constructor reads colours, splitter and placement from the profile, and the destructor writes
 * them back, whether or not a processing was chosen.
 */
#include "app/MenuDlg.h"

#include <algorithm>
#include <cstdio>
#include <memory>

#include <wx/choice.h>
#include <wx/colordlg.h>
#include <wx/dcbuffer.h>
#include <wx/display.h>
#include <wx/menu.h>
#include <wx/sizer.h>
#include <wx/statline.h>
#include <wx/textctrl.h>

#include "app/ProcessingTable.h"
#include "common/AppState.h"
#include "common/Message.h"
#include "platform/WxPopupMenu.h"
#include "platform/WxText.h"
#include "view/ListCtrl.h"

namespace {

using dv::W;

// Ids of the context menu: OnRightUp appends the entries under them and OnCommand acts on them.
constexpr int kNext = 472, kPrevious = 473, kChoose = 474, kPictureBk = 470, kExplanationBk = 471,
              kExplanationText = 475;
const char* const kSection = "MenuDlg";
// The client area the menu opens with the first time, and its smallest.
const wxSize kOpeningClient(640, 610);

// Colours are kept as decimal text, so the default is text as well; 16777215 is 0xFFFFFF, white.
// Text that does not start with a number gives 0.
int32_t ReadColour(const char* name, const char* def) {
    const std::string s = dv::App().GetProfile().GetString(kSection, name, def);
    return static_cast<int32_t>(std::atol(s.c_str()));
}

} // namespace

CMenuDlg::CMenuDlg(wxWindow* parent)
    : wxDialog(parent, wxID_ANY, W("処理選択メニュー"), wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER) {
    dv::Profile& profile = dv::App().GetProfile();
    HLine = dv::ClampSplitterPercent(profile.GetInt(kSection, "HLine", 66));
    PictureBkColour = ReadColour("ImageBk", "");
    ExplanationBkColour = ReadColour("RemBk", "");
    ExplanationTextColour = ReadColour("RemText", "16777215");
    // wxAutoBufferedPaintDC needs this style: OnPaint then draws the whole background itself, with
    // no separate erasing before it.
    SetBackgroundStyle(wxBG_STYLE_PAINT);

    combo_ = new wxChoice(this, 1028);
    // The list ends at the first empty name, so a gap in the table would hide what follows it.
    // Entries are added in table order, which makes the list index equal to the processing number;
    // Current relies on that.
    for (int i = 0; i < 1000 && *dv::ProcessingName(i); ++i) {
        combo_->Append(dv::WxFromUtf8(dv::ProcessingTitle(i)));
        ItemCount = i + 1;
    }
    line_ = new wxStaticLine(this, 428);
    text_ = new wxTextCtrl(this, 1001, "", wxDefaultPosition, wxDefaultSize,
                           wxTE_MULTILINE | wxTE_READONLY | wxTE_RICH2 | wxBORDER_NONE);
    text_->SetBackgroundColour(dv::FromRef(ExplanationBkColour));
    text_->SetForegroundColour(dv::FromRef(ExplanationTextColour));
    // Selecting from code sends no wxEVT_CHOICE, so the first processing has to be shown
    // explicitly.
    combo_->SetSelection(0);
    ShowProcessing(0);

    SetClientSize(kOpeningClient);
    MinTrackSize = kOpeningClient;
    StoredX = profile.GetInt(kSection, "PX", 0);
    StoredY = profile.GetInt(kSection, "PY", 0);
    StoredWidth = profile.GetInt(kSection, "SX", 0);
    StoredHeight = profile.GetInt(kSection, "SY", 0);
    // Uses MinTrackSize and the four stored values, which must therefore be set before this call.
    PlaceWindow();
    // The window manager's frame is known only once the window shows (before, the
    // toolkit guesses it from other windows): the window is placed again then.
    Bind(wxEVT_SHOW, [this](wxShowEvent& e) {
        // The flag limits this to the first showing; a later one must not move a window the user
        // has placed.
        if (e.IsShown() && !placedShown_) {
            placedShown_ = true;
            PlaceWindow();
        }
        e.Skip();
    });
    // The size handler is bound only below, so the sizes set so far have not arranged the controls
    // yet.
    LayoutControls();

    Bind(wxEVT_PAINT, &CMenuDlg::OnPaint, this);
    Bind(wxEVT_SIZE, [this](wxSizeEvent& e) {
        LayoutControls();
        e.Skip();
    });
    Bind(wxEVT_MOTION, &CMenuDlg::OnMotion, this);
    Bind(wxEVT_LEFT_DOWN, &CMenuDlg::OnLeftDown, this);
    Bind(wxEVT_LEFT_UP, &CMenuDlg::OnLeftUp, this);
    Bind(wxEVT_RIGHT_UP, &CMenuDlg::OnRightUp, this);
    Bind(wxEVT_MENU, &CMenuDlg::OnCommand, this);
    // wxWidgets expects a window that captures the mouse to handle its loss. The drag is dropped
    // and HLine keeps its old value.
    Bind(wxEVT_MOUSE_CAPTURE_LOST, [this](wxMouseCaptureLostEvent&) { Dragging = false; });
    combo_->Bind(wxEVT_CHOICE, [this](wxCommandEvent&) {
        const int sel = combo_->GetSelection();
        // Choosing the entry already shown is ignored, which saves loading its picture again.
        // Current is set before the display changes.
        if (sel >= 0 && sel != Current) ShowProcessing(Current = sel);
    });
    Bind(wxEVT_CHAR_HOOK, [this](wxKeyEvent& e) {
        // The arrow keys step through the processings, as the context menu shows; with
        // a modifier they are the list's own (Alt+Down opens it). Return chooses the
        // processing shown, as a click on its picture does: the list takes Return only
        // while it is open, to pick an entry, and then the dialog does not see it.
        if (e.HasAnyModifiers()) {
            e.Skip();
            return;
        }
        switch (e.GetKeyCode()) {
        case WXK_ESCAPE:
            if (IsModal()) EndModal(wxID_CANCEL);
            break;
        case WXK_RETURN:
        case WXK_NUMPAD_ENTER:
            Choose();
            break;
        case WXK_DOWN:
        case WXK_RIGHT:
            Step(1);
            break;
        case WXK_UP:
        case WXK_LEFT:
            Step(-1);
            break;
        default:
            // This hook sees keys before the controls do, so keys it does not use, such as Tab,
            // must be passed on or they would be lost.
            e.Skip();
        }
    });
    // The focus is set from the event loop, after the constructor has finished.
    CallAfter([this] { combo_->SetFocus(); });
}

CMenuDlg::~CMenuDlg() {
    dv::Profile& profile = dv::App().GetProfile();
    profile.WriteInt(kSection, "HLine", HLine);
    // Written as decimal text, the form ReadColour parses.
    profile.WriteString(kSection, "ImageBk", std::to_string(PictureBkColour));
    profile.WriteString(kSection, "RemBk", std::to_string(ExplanationBkColour));
    profile.WriteString(kSection, "RemText", std::to_string(ExplanationTextColour));
    // Where the frame stood (as Move places it) and the client size (as SetClientSize
    // sets it).
    const wxPoint at = GetPosition();
    const wxSize client = GetClientSize();
    profile.WriteInt(kSection, "PX", at.x);
    profile.WriteInt(kSection, "PY", at.y);
    profile.WriteInt(kSection, "SX", client.x);
    profile.WriteInt(kSection, "SY", client.y);
}

void CMenuDlg::PlaceWindow() {
    // Sizes are the client's: the frame round it is the window manager's, and a size
    // with the frame, set when the frame is not yet known, would grow or shrink by the
    // difference at every opening.
    const wxRect desk = wxDisplay(this).GetClientArea();
    // Both stored dimensions must be positive to count. At the first opening they are 0, and the
    // opening size is used.
    const wxSize client =
        StoredWidth > 0 && StoredHeight > 0 ? wxSize(StoredWidth, StoredHeight) : MinTrackSize;
    // What the window manager adds round the client area: a window of 656 by 649 with a client
    // area of 640 by 610 gives 16 by 39.
    const wxSize frame = GetSize() - GetClientSize();
    const dv::MenuPlacement place = dv::PlaceMenuWindow(StoredX, StoredY, client.x, client.y, frame.x,
                                                        frame.y, {desk.x, desk.y, desk.width, desk.height});
    // Never smaller than it opens, unless the screen is.
    SetMinClientSize(wxSize(std::min(MinTrackSize.x, place.Width), std::min(MinTrackSize.y, place.Height)));
    // Comes after the minimum was lowered where needed: with a place.Height of 500 the minimum
    // height is 500, not 610, and does not stand against this size.
    SetClientSize(place.Width, place.Height);
    if (place.Centre)
        CentreOnParent();
    else
        Move(place.X, place.Y);
}

// Integer arithmetic, rounded down: at 66 percent of a height of 610 the splitter lies at 402.
int CMenuDlg::SplitterY() const {
    return HLine * GetClientSize().y / 100;
}

wxRect CMenuDlg::PictureArea() const {
    const int top = combo_->GetSize().y;
    // With the splitter at 402 and a list 25 high, the picture gets 377 pixels. A splitter above
    // the lower edge of the list gives height 0, which OnPaint treats as nothing to draw.
    return wxRect(0, top, GetClientSize().x, std::max(0, SplitterY() - top));
}

void CMenuDlg::LayoutControls() {
    if (!combo_) return;
    const wxSize c = GetClientSize();
    const int s = SplitterY();
    // The height of -1 leaves the list at its default height, which PictureArea reads back as the
    // top of the picture.
    combo_->SetSize(0, 0, c.x, -1);
    line_->SetSize(0, s + 2, c.x, 2);
    // With the splitter at 402 in a client area of 640 by 610, the line lies at 404 and the text
    // starts at 408, 630 wide and 202 high. The lower limits of 0 keep a tiny window from
    // producing negative sizes.
    text_->SetSize(5, s + 6, std::max(0, c.x - 10), std::max(0, c.y - s - 6));
    Refresh();
}

// Changes only the picture and the text. Current and the selection in the list are up to the
// callers, as in Step.
void CMenuDlg::ShowProcessing(int number) {
    char name[32];
    // File names count from 1 with at least two digits: processing 0 uses Image/01.jpg. The folder
    // is joined without a separator, so ProgramFolder must end with one.
    std::snprintf(name, sizeof name, "Image/%02d.jpg", number + 1);
    const std::string path = dv::App().ProgramFolder + name;
    if (std::FILE* f = std::fopen(path.c_str(), "rb")) {
        std::fseek(f, 0, SEEK_END);
        const long size = std::ftell(f);
        std::fseek(f, 0, SEEK_SET);
        // The size comes from seeking to the end, so the file has to be rewound before this call.
        // A failed ftell gives -1, which is passed as 0.
        picture_ = dv::LoadPictureFromFile(picture_, f, size > 0 ? static_cast<size_t>(size) : 0);
        std::fclose(f);
        if (!picture_.IsOk()) dv::MessageBoxById(this, "イメージの", 30050, dv::mb::IconError);
    }
    text_->SetValue(dv::WxFromUtf8(dv::MenuExplanation(number)));
    text_->ShowPosition(0);
    Refresh();
    // Refresh only marks the window as needing paint; Update paints at once, before the next event
    // is handled.
    Update();
}

void CMenuDlg::OnPaint(wxPaintEvent&) {
    wxAutoBufferedPaintDC dc(this);
    dc.SetBackground(wxBrush(GetBackgroundColour()));
    dc.Clear();
    const wxRect area = PictureArea();
    if (!picture_.IsOk() || area.IsEmpty()) return;
    dc.SetBrush(wxBrush(dv::FromRef(PictureBkColour)));
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.DrawRectangle(area);
    const int pw = picture_.GetWidth(), ph = picture_.GetHeight();
    if (pw <= 0 || ph <= 0) return;
    int w = pw, h = ph;
    // Pictures are only ever shrunk, by the smaller factor, to keep their proportions. One of 800
    // by 600 in an area of 640 by 377 has factors 0.8 and about 0.628, so it is drawn 502 by 377.
    // A smaller picture keeps its own size.
    if (pw >= area.width || ph >= area.height) {
        const double fx = static_cast<double>(area.width) / pw, fy = static_cast<double>(area.height) / ph;
        if (fy > fx) {
            w = area.width;
            h = static_cast<int>(ph * fx);
        } else {
            h = area.height;
            w = static_cast<int>(fy * pw);
        }
    }
    // A very flat picture can round down to 0: 1000 by 1 in a width of 640 gives height 0. Scale
    // needs at least 1.
    const wxImage scaled =
        picture_.ConvertToImage().Scale(std::max(1, w), std::max(1, h), wxIMAGE_QUALITY_HIGH);
    dc.DrawBitmap(wxBitmap(scaled), area.x + (area.width - w) / 2, area.y + (area.height - h) / 2);
}

void CMenuDlg::SetHint(const char* hint, const wxCursor& cursor) {
    SetCursor(cursor);
    // The title bar serves as the hint line. It is rebuilt from the plain title, so hints never
    // add up, and an empty hint restores it.
    SetTitle(W("処理選択メニュー") + W(hint));
}

void CMenuDlg::OnMotion(wxMouseEvent& event) {
    const wxPoint p = event.GetPosition();
    // During a drag the pointer may be anywhere, yet the splitter's hint and cursor stay. The
    // splitter itself moves only on release, in OnLeftUp.
    const dv::MenuZone zone =
        Dragging ? dv::MenuZone::Splitter
                 : dv::HitMenuZone(p.x, p.y, GetClientSize().x, SplitterY(), Current, ItemCount);
    switch (zone) {
    case dv::MenuZone::Splitter:
        SetHint("　　上下にドラッグ＆ドロップして、境界を変更できます", wxCursor(wxCURSOR_SIZENS));
        break;
    case dv::MenuZone::Previous:
        SetHint("　　前の処理を表示します", wxCursor(wxCURSOR_POINT_LEFT));
        break;
    case dv::MenuZone::Next:
        SetHint("　　次の処理を表示します", wxCursor(wxCURSOR_POINT_RIGHT));
        break;
    case dv::MenuZone::Choose:
        SetHint("　　この処理を選択します", wxCursor(wxCURSOR_HAND));
        break;
    case dv::MenuZone::None:
        SetHint("", *wxSTANDARD_CURSOR);
        break;
    }
}

void CMenuDlg::OnLeftDown(wxMouseEvent& event) {
    const wxPoint p = event.GetPosition();
    const dv::MenuZone zone = dv::HitMenuZone(p.x, p.y, GetClientSize().x, SplitterY(), Current, ItemCount);
    if (zone == dv::MenuZone::Splitter) {
        Dragging = true;
        // With the capture, the release reaches OnLeftUp even when the button goes up outside the
        // window.
        if (!HasCapture()) CaptureMouse();
        return;
    }
    if (Dragging) return;
    if (zone == dv::MenuZone::Previous) Step(-1);
    if (zone == dv::MenuZone::Next) Step(1);
    if (zone == dv::MenuZone::Choose) Choose();
}

void CMenuDlg::OnLeftUp(wxMouseEvent& event) {
    if (!Dragging) return;
    Dragging = false;
    if (HasCapture()) ReleaseMouse();
    // Stored as a percentage, so the split keeps its proportion when the window is resized.
    HLine = dv::SplitterPercent(event.GetPosition().y, GetClientSize().y);
    LayoutControls();
}

void CMenuDlg::OnRightUp(wxMouseEvent& event) {
    wxMenu menu;
    // The keys named after the tab are handled by the key hook set in the constructor.
    menu.Append(kNext, W("次の処理説明(&N)\t↓ →"));
    menu.Append(kPrevious, W("前の処理説明(&P)\t← ↑"));
    menu.Append(kChoose, W("この処理画面を表示(&G)"));
    menu.AppendSeparator();
    menu.Append(kPictureBk, W("イメージ背景色変更(&I)"));
    menu.Append(kExplanationBk, W("説明欄背景色変更(&R)"));
    menu.Append(kExplanationText, W("説明テキスト色変更(&T)"));
    // The same limits as in Step, so an enabled entry has somewhere to go.
    menu.Enable(kPrevious, Current >= 1);
    menu.Enable(kNext, Current < ItemCount - 1);
    dv::PopupMenuThenRun(menu, [&] { PopupMenu(&menu, event.GetPosition()); });
}

void CMenuDlg::OnCommand(wxCommandEvent& event) {
    switch (event.GetId()) {
    case kNext:
        Step(1);
        break;
    case kPrevious:
        Step(-1);
        break;
    case kChoose:
        Choose();
        break;
    case kPictureBk:
        ChangeColour(PictureBkColour);
        break;
    case kExplanationBk:
        ChangeColour(ExplanationBkColour);
        break;
    case kExplanationText:
        ChangeColour(ExplanationTextColour);
        break;
    default:
        event.Skip();
    }
}

void CMenuDlg::Step(int delta) {
    const int next = Current + delta;
    // Stops at both ends instead of wrapping round: with 3 entries, a step forward from 2 does
    // nothing.
    if (next < 0 || next >= ItemCount) return;
    Current = next;
    combo_->SetSelection(Current);
    ShowProcessing(Current);
}

void CMenuDlg::Choose() {
    // Result is -1 until this runs, and Escape leaves it alone. A modal caller also gets wxID_OK;
    // otherwise the window is only hidden, and Result can still be read.
    Result = Current;
    if (IsModal())
        EndModal(wxID_OK);
    else
        Hide();
}

// Takes the member by reference, so one method serves the three colours. Cancelling the colour
// dialog leaves it unchanged. The picture's background needs no call of its own, as the repaint at
// the end picks it up.
void CMenuDlg::ChangeColour(int32_t& colour) {
    wxColourData data;
    data.SetChooseFull(true);
    data.SetColour(dv::FromRef(colour));
    wxColourDialog dlg(this, &data);
    if (dlg.ShowModal() != wxID_OK) return;
    colour = dv::ToRef(dlg.GetColourData().GetColour());
    text_->SetBackgroundColour(dv::FromRef(ExplanationBkColour));
    text_->SetForegroundColour(dv::FromRef(ExplanationTextColour));
    text_->SetValue(text_->GetValue()); // the rich text takes the colours again
    Refresh();
    Update();
}
