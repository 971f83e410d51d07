/*
 * Shows the loaded records as a grid and turns keys, wheel, scroll bars and dropped files into
 * moves or commands. DrawGrid draws the visible rows into off-screen images, one for the grid and
 * one for the record numbers, and OnPaint copies them to the window. RecalcLayout measures the
 * font, has Geo compute the layout and draws; RedrawGrid draws again with the layout as it is. A
 * move therefore changes Store.TopRecord or Grid.FirstVisibleColumn and then calls RedrawGrid. Geo
 * calculates from copied figures, which CopyLayoutIn refreshes.
 */
#include "view/ChildView.h"

#include <wx/dcclient.h>
#include <wx/display.h>
#include <wx/dnd.h>
#include <wx/fontenum.h>
#include <wx/image.h>
#include <wx/weakref.h>

#include <algorithm>
#include <cstdio>

#include "common/AppState.h"
#include "common/Message.h"
#include "common/SjisChar.h"
#include "common/StringTable.h"
#include "document/IndexEntry.h"
#include "platform/Ascii.h"
#include "platform/Cp932.h"
#include "platform/PathNames.h"
#include "platform/TempFiles.h"
#include "platform/WxCommandGate.h"
#include "platform/WxText.h"
#include "view/MainStore.h"

namespace {

// A negative colour, one that is not set, is shown as middle grey.
wxColour Rgb(int32_t c) {
    return dv::FromRef(c < 0 ? 0x808080 : c);
}

// Pale yellow of multi-split mode and click-cut mode.
constexpr int32_t ModeBackground = 0xBDF9FF;

class ViewDropTarget : public wxFileDropTarget {
public:
    explicit ViewDropTarget(CChildView* view) : view_(view) {}
    bool OnDropFiles(wxCoord, wxCoord, const wxArrayString& names) override {
        std::vector<std::string> paths;
        paths.reserve(names.size());
        for (const auto& n : names) paths.push_back(dv::PathFromWx(n));
        // Taken up from the event loop once the drop has ended: a question asked inside
        // it would find the pointer and the keys still held by the program dragging.
        view_->CallAfter([view = wxWeakRef<CChildView>(view_), paths] {
            // The weak reference turns null when the view is destroyed, so a call that comes too
            // late does nothing.
            if (view) view->OnDropFiles(paths);
        });
        return true;
    }

private:
    CChildView* view_;
};

} // namespace

// The face for index 0 (gothic) or another (mincho): the two classic faces when
// installed, else the IPA faces.
wxString GridFaceName(int face) {
    // The lookup runs once, at the first use, and the result stays for the life of the program; a
    // face installed later is not noticed.
    static const wxString gothic = [] {
        wxString ms = dv::W("ＭＳ ゴシック");
        return wxFontEnumerator::IsValidFacename(ms) ? ms : wxString("IPAGothic");
    }();
    static const wxString mincho = [] {
        wxString ms = dv::W("ＭＳ 明朝");
        return wxFontEnumerator::IsValidFacename(ms) ? ms : wxString("IPAMincho");
    }();
    return face == 0 ? gothic : mincho;
}

namespace {
// Set when a view is created while the application state exists, and null again once that view is
// gone.
CChildView* mainGridView = nullptr;
}

CChildView* MainGridView() {
    return mainGridView;
}

// Geo is built from Grid and the members after it from Geo. C++ initialises members in the order
// of their declaration, so the class must keep declaring them in this order.
CChildView::CChildView(wxWindow* parent)
    : wxWindow(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize,
               wxWANTS_CHARS | wxVSCROLL | wxHSCROLL | wxFULL_REPAINT_ON_RESIZE | wxBORDER_NONE),
      Geo(Grid), CharHeight(Geo.CharHeight), CharDescent(Geo.CharDescent), ThumbScaled(Geo.ThumbScaled),
      ThumbRange(Geo.ThumbRange), DraggedSplit(Geo.DraggedSplit), FieldRightX(Geo.FieldRightX),
      RulerCellRight(Geo.RulerCellRight), RulerHandles(Geo.RulerHandles),
      EditRowFieldPos(Geo.EditRowFieldPos), SplitPositions(Geo.SplitPositions), SplitCount(Geo.SplitCount) {
    Store.SetObserver(this);
    // With this style wx does not erase the window before a paint, so OnPaint has to cover the
    // whole client area itself.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    // Letters stand here in upper case, because PreTranslateMessage raises the typed key before it
    // compares.
    ViewAccel = {
        {wxMOD_CONTROL, WXK_HOME, ID_JUMP_TOP},        {wxMOD_CONTROL, WXK_END, ID_JUMP_END},
        {wxMOD_NONE, WXK_HOME, ID_LINE_START},         {wxMOD_NONE, WXK_END, ID_LINE_END},
        {wxMOD_CONTROL, 'R', ID_SELECT_ALL_RECORDS},   {wxMOD_CONTROL, 'S', ID_SELECT_FROM_SECOND},
        {wxMOD_CONTROL, 'F', ID_SELECT_ALL_FIELDS},    {wxMOD_CONTROL, 'A', ID_SELECT_ALL},
        {wxMOD_SHIFT, 'R', ID_CLEAR_RECORD_SELECTION}, {wxMOD_SHIFT, 'F', ID_CLEAR_FIELD_SELECTION},
        {wxMOD_NONE, WXK_DELETE, ID_DELETE_SELECTION}, {wxMOD_CONTROL, 'V', ID_PASTE},
        {wxMOD_CONTROL, 'C', ID_COPY_RECORDS},
    };
    PreCreateWindow();

    Bind(wxEVT_PAINT, &CChildView::OnPaint, this);
    Bind(wxEVT_SIZE, &CChildView::OnSize, this);
    // This event comes before wxEVT_KEY_DOWN. A key that an accelerator used is not skipped and so
    // never reaches WindowProc, which is how plain Home and End become line commands.
    Bind(wxEVT_CHAR_HOOK, [this](wxKeyEvent& e) {
        if (!PreTranslateMessage(e)) e.Skip();
    });
    Bind(wxEVT_KEY_DOWN, &CChildView::WindowProc, this);
    Bind(wxEVT_MOUSEWHEEL, &CChildView::WindowProc, this);
    for (auto type : {wxEVT_SCROLLWIN_TOP, wxEVT_SCROLLWIN_BOTTOM, wxEVT_SCROLLWIN_LINEUP,
                      wxEVT_SCROLLWIN_LINEDOWN, wxEVT_SCROLLWIN_PAGEUP, wxEVT_SCROLLWIN_PAGEDOWN,
                      wxEVT_SCROLLWIN_THUMBTRACK, wxEVT_SCROLLWIN_THUMBRELEASE})
        Bind(type, &CChildView::WindowProc, this);
    Bind(wxEVT_LEFT_DOWN, &CChildView::OnLButtonDown, this);
    Bind(wxEVT_LEFT_UP, &CChildView::OnLButtonUp, this);
    Bind(wxEVT_MOTION, &CChildView::OnMouseMove, this);
    Bind(wxEVT_LEFT_DCLICK, &CChildView::OnLButtonDblClk, this);
    Bind(wxEVT_RIGHT_UP, &CChildView::OnRButtonUp, this);
    // Another window took the mouse, so no button release will come: the selection and drags in
    // progress are ended here. wx expects a window that captures the mouse to handle this event.
    Bind(wxEVT_MOUSE_CAPTURE_LOST, [this](wxMouseCaptureLostEvent&) {
        SelectingRecords = 0;
        DraggedField = -1;
        DropGap = -2;
        DraggedSplit = -1;
    });
    Bind(wxEVT_MENU, [this](wxCommandEvent& e) { RunViewCommand(CommandOfMenuItem(e.GetId())); });
    // The window takes ownership of the drop target and deletes it.
    SetDropTarget(new ViewDropTarget(this));
}

CChildView::~CChildView() {
    // The shared pointers are cleared only where they still name this view, so the end of one view
    // does not unregister another.
    if (dv::MainStore() == &Store) dv::MainStore() = nullptr;
    if (dv::MainGrid() == &Grid) dv::MainGrid() = nullptr;
    if (mainGridView == this) mainGridView = nullptr;
    Store.SetObserver(nullptr);
    if (HasCapture()) ReleaseMouse();
}

// The toolkit's message boxes stand over the main frame without an owner.
dv::UiOwner CChildView::MainWindow() const {
    return nullptr;
}

void CChildView::SetCommandHook(int id, std::function<void()> run, std::function<bool()> enabled) {
    // A second hook for the same command replaces the first.
    CommandHooks[id] = CommandHook{std::move(run), std::move(enabled)};
}

void CChildView::OnPaint(wxPaintEvent&) {
    wxPaintDC dc(this);
    const wxSize client = GetClientSize();
    const bool mode = Grid.MultiSplitMode || ClickCutMode >= 0;
    // Data being opened have no grid image yet (the font and the layout come with the
    // first layout): while the open asks its questions the view shows the background.
    // Copying the unprepared image left the window unpainted until it was resized.
    const bool drawn = Store.IsLoaded() && Grid.CharWidth > 0;
    // The fill comes first when there is no image to copy or when the image may not cover the
    // window. At 8 pixels a column and 10 columns scrolled, an image of 800 counts as 720 here, so
    // a client 800 wide is filled.
    if (!drawn || client.x > GridImageWidth - Grid.CharWidth * Grid.FirstVisibleColumn ||
        client.y > GridImageHeight) {
        dc.SetBrush(wxBrush(Rgb(mode ? ModeBackground : 0xFFFFFF)));
        dc.SetPen(*wxTRANSPARENT_PEN);
        dc.DrawRectangle(wxPoint(0, 0), client);
    }
    if (drawn) {
        // The grid image starts to the right of the record numbers. Positions in it are thus
        // smaller than window positions by RnoWidth, which GetCellRect adds and DrawRuler takes
        // off.
        dc.Blit(Grid.RnoWidth, 0, client.x, GridImageHeight, &GridDC, 0, 0);
        if (Grid.RnoWidth > 0) dc.Blit(0, 0, Grid.RnoWidth, client.y, &RnoDC, 0, 0);
    }
    // The frame is drawn on the window, not into the image, so it is gone with the next paint once
    // EditRect is empty.
    if (EditRecord >= 0 && !EditRect.IsEmpty()) DrawEditFrame(dc);
}

void CChildView::OnSize(wxSizeEvent& event) {
    // A new size means a new layout, which starts again at the first column.
    if (Store.IsLoaded()) {
        Grid.FirstVisibleColumn = 0;
        RecalcLayout();
    }
    event.Skip();
}

// ---- Creation and images --------------------------------------------------------------

bool CChildView::PreCreateWindow() {
    // Without an application state the view works unregistered, and MainGridView does not return
    // it.
    if (dv::HasApp()) {
        dv::MainStore() = &Store;
        dv::MainGrid() = &Grid;
        mainGridView = this;
    }
    if (!CreateOffscreenImages()) return false;
    FillGridBackground(GridDC, GridBitmap.GetSize());
    LoadCursors();
    return true;
}

// The images are made as large as the display, at least 640 by 480, so that resizing the window
// needs no new ones. The record numbers get an eighth of the width, 240 pixels on a display of
// 1920.
int CChildView::CreateOffscreenImages() {
    wxSize screen = wxGetDisplaySize();
    screen.x = std::max(screen.x, 640);
    screen.y = std::max(screen.y, 480);
    GridBitmap = wxBitmap(screen.x, screen.y);
    RnoBitmap = wxBitmap(std::max(screen.x / 8, 16), screen.y);
    StripBitmap = wxBitmap(3, screen.y);
    if (!GridBitmap.IsOk() || !RnoBitmap.IsOk() || !StripBitmap.IsOk()) {
        dv::MessageBoxById(this, "", 30001, dv::mb::Ok | dv::mb::IconError);
        return 0;
    }
    // The bitmaps stay selected into these contexts, and DrawGrid and OnPaint work on the contexts
    // alone.
    GridDC.SelectObject(GridBitmap);
    RnoDC.SelectObject(RnoBitmap);
    StripDC.SelectObject(StripBitmap);
    GridImageWidth = screen.x;
    GridImageHeight = screen.y;
    return 1;
}

void CChildView::LoadCursors() {
    ArrowCursor = wxCursor(wxCURSOR_ARROW);
    HandCursor = wxCursor(wxCURSOR_HAND);
    SizeCursor = wxCursor(wxCURSOR_SIZEWE);
    // The drop cursors: a word (move or copy) above an arrow: down for a gap,
    // right at a bar (before) or left at a bar (after) for a handle.
    auto make = [](const char* word, int arrow) {
        // The inner block ends the drawing context before the bitmap is converted, since a bitmap
        // still selected into one is not ready for reading.
        wxBitmap bmp(32, 32);
        {
            wxMemoryDC dc(bmp);
            dc.SetBackground(*wxWHITE_BRUSH);
            dc.Clear();
            dc.SetTextForeground(*wxBLACK);
            dc.SetFont(wxFont(wxFontInfo(7).FaceName(GridFaceName(0))));
            dc.DrawText(dv::W(word), 0, 0);
            dc.SetPen(*wxBLACK_PEN);
            dc.SetBrush(*wxBLACK_BRUSH);
            if (arrow == 0) {
                dc.DrawLine(16, 14, 16, 30);
                wxPoint head[] = {{11, 24}, {21, 24}, {16, 31}};
                dc.DrawPolygon(3, head);
            } else if (arrow < 0) {
                dc.DrawLine(4, 22, 24, 22);
                wxPoint head[] = {{20, 17}, {20, 27}, {27, 22}};
                dc.DrawPolygon(3, head);
                dc.DrawRectangle(28, 14, 3, 16);
            } else {
                dc.DrawRectangle(1, 14, 3, 16);
                dc.DrawLine(8, 22, 28, 22);
                wxPoint head[] = {{12, 17}, {12, 27}, {5, 22}};
                dc.DrawPolygon(3, head);
            }
        }
        wxImage img = bmp.ConvertToImage();
        // White turns transparent, so only the black word and arrow show. The hot spot at (16, 30)
        // is by the tip of the downward arrow.
        img.SetMaskColour(255, 255, 255);
        img.SetOption(wxIMAGE_OPTION_CUR_HOTSPOT_X, 16);
        img.SetOption(wxIMAGE_OPTION_CUR_HOTSPOT_Y, 30);
        return wxCursor(img);
    };
    MoveDropCursor = make("移動", 0);
    CopyDropCursor = make("コピー", 0);
    MoveBeforeCursor = make("移動", -1);
    MoveAfterCursor = make("移動", 1);
    CopyBeforeCursor = make("コピー", -1);
    CopyAfterCursor = make("コピー", 1);
}

void CChildView::ClearGridImage() {
    // The mode is left before the fill, because FillGridBackground chooses its colour by it.
    Grid.MultiSplitMode = 0;
    FillGridBackground(GridDC, wxSize(GridImageWidth, GridImageHeight));
    Refresh();
    Update();
}

void CChildView::LeaveSplitMode() {
    if (Grid.MultiSplitMode == 0) return;
    Grid.MultiSplitMode = 0;
    ClearStatusInfo();
}

void CChildView::ResetScrollBars() {
    Grid.FirstVisibleColumn = 0;
    SetScrollPos(wxVERTICAL, 0);
    SetScrollPos(wxHORIZONTAL, 0);
}

// ---- Layout -------------------------------------------------------------------------------

void CChildView::CopyLayoutIn() {
    // Geo calculates from its own copies of these figures. Code that changed the store, a setting
    // or the window size has to run this before it asks Geo for a position, or the answer belongs
    // to the old state.
    const dv::AppState& app = dv::App();
    Geo.HasData = Store.IsLoaded();
    Geo.RecordCount = Store.RecordCount;
    Geo.FieldCount = Store.FieldCount;
    Geo.LongestLine = Store.LongestLine;
    Geo.DspRno = app.DspRno;
    Geo.DspKeta = app.DspKeta;
    Geo.FieldAlign = app.FieldAlign;
    Geo.TopRecord = Store.TopRecord;
    Geo.ClientWidth = GetClientSize().x;
    Geo.ClientHeight = GetClientSize().y;
}

void CChildView::UpdateScrollBars() {
    // A thumb of 1 in a range of VScrollMax + 1 lets the positions run from 0 to VScrollMax.
    // ThumbFromTop turns the top record into such a position. When the records do not fill the
    // rows, the range of 0 takes the bar away.
    if (Geo.VScrollShown && Store.RecordCount >= Grid.VisibleRows)
        SetScrollbar(wxVERTICAL, Geo.ThumbFromTop(Store.TopRecord), 1, Geo.VScrollMax + 1);
    else
        SetScrollbar(wxVERTICAL, 0, 0, 0);
    // With MaxFirstColumn 30 the range is 31 and the bar can stand at 0 to 30, each position being
    // a first column.
    SetScrollbar(wxHORIZONTAL, Grid.FirstVisibleColumn, 1, Grid.MaxFirstColumn + 1);
}

void CChildView::RecalcLayout() {
    if (!Store.IsLoaded()) {
        // Data dropped (a close, a refused open or commit): the panes show that nothing
        // is loaded, not the figures of the data before.
        SetScrollbar(wxVERTICAL, 0, 0, 0);
        SetScrollbar(wxHORIZONTAL, 0, 0, 0);
        Refresh();
        Update();
        Store.UpdateStatusPanes();
        return;
    }
    // The font comes first, because the layout is built on the character size measured here.
    SelectGridFont(GridDC);
    CopyLayoutIn();
    const wxSize client = GetClientSize();
    Geo.ComputeLayout(client.x, client.y);
    // ComputeLayout may have moved the top record, so the store takes it over before anything is
    // drawn.
    Store.TopRecord = Geo.TopRecord;
    GridImageWidth = client.x;
    GridImageHeight = GridBitmap.GetHeight();
    FillGridBackground(GridDC, wxSize(GridImageWidth, GridImageHeight));
    if (ResetHorzScroll) Grid.FirstVisibleColumn = 0;
    UpdateScrollBars();
    // Scrolling sideways shifts the starting x to the left: with 10 columns of 8 pixels scrolled
    // it is 3 - 80 = -77, and what lies left of 0 falls outside the image.
    DrawGrid(GridDC, &RnoDC, 3 - Grid.FirstVisibleColumn * Grid.CharWidth, 3);
    Refresh();
    Update();
    Store.UpdateStatusPanes();
}

void CChildView::RedrawGrid() {
    // Before the first layout there are no rows to draw. A change of font, data or window size
    // needs RecalcLayout instead, since nothing here computes the layout again.
    if (Grid.VisibleRows <= 0) return;
    FillGridBackground(GridDC, wxSize(GridImageWidth, GridImageHeight));
    if (!Store.IsLoaded()) {
        Store.UpdateStatusPanes();
        return;
    }
    SelectGridFont(GridDC);
    DrawGrid(GridDC, &RnoDC, 3 - Grid.FirstVisibleColumn * Grid.CharWidth, 3);
    Refresh();
    Update();
    UpdateScrollBars();
    Store.UpdateStatusPanes();
}

wxFont CChildView::CachedFont(int size, bool bold, int face) {
    // Size, weight and face are packed into one number without overlap: size 12, bold, face 1
    // gives (24 + 1) * 2 + 1 = 51. Fonts are kept because each redraw asks for the same few.
    const int key = (size * 2 + (bold ? 1 : 0)) * 2 + (face != 0 ? 1 : 0);
    auto it = fontCache_.find(key);
    if (it == fontCache_.end())
        it = fontCache_.emplace(key, wxFont(wxFontInfo(size).FaceName(GridFaceName(face)).Bold(bold))).first;
    return it->second;
}

// Selects the font into `dc` and returns the one that was there, which the caller puts back when
// it has finished. Sizes below 5 are raised to 5.
wxFont CChildView::CreateGridFont(wxFont& font, wxDC& dc, int size, int bold, int face) {
    wxFont previous = dc.GetFont();
    font = CachedFont(std::max(size, 5), bold != 0, face);
    dc.SetFont(font);
    return previous;
}

// Measures the grid font for the layout and puts the earlier font of `dc` back; DrawGrid selects
// the font again for its own drawing.
void CChildView::SelectGridFont(wxDC& dc) {
    const dv::AppState& app = dv::App();
    wxFont font;
    wxFont previous = CreateGridFont(font, dc, app.FontSize, app.FontBold, app.FontName);
    wxCoord w = 0, h = 0, descent = 0;
    dc.GetTextExtent("0", &w, &h, &descent);
    // A measurement that gives nothing leaves the earlier metrics in place, so the column width
    // does not become 0.
    if (w > 0 && h > 0) {
        Grid.CharWidth = w;
        CharHeight = h;
        CharDescent = descent;
        // Whether the font's own advances keep to the byte columns: one column for
        // single-byte characters, two for double-byte ones. Otherwise text is placed
        // character by character.
        const int narrow = dc.GetTextExtent(dv::W("Wiｱ")).x;
        const int wide = dc.GetTextExtent(dv::W("漢")).x;
        // With a digit 8 pixels wide, the three single-byte characters must take 24 and the
        // double-byte one 16 for DrawRun to draw whole texts at once.
        fontOnGrid_ = narrow == 3 * w && wide == 2 * w;
    }
    if (previous.IsOk()) dc.SetFont(previous);
}

void CChildView::FillGridBackground(wxDC& dc, wxSize size) {
    const dv::AppState& app = dv::App();
    const bool mode = Grid.MultiSplitMode || ClickCutMode >= 0;
    dc.SetBrush(wxBrush(Rgb(mode ? ModeBackground : app.BkCol)));
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.DrawRectangle(wxPoint(0, 0), size);
}

wxString CChildView::ToUi(std::string_view cp932) const {
    // Bytes below 0x80 alone mean that no double-byte character is present, as its lead byte would
    // be higher, so the conversion can be left out.
    bool ascii =
        std::all_of(cp932.begin(), cp932.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    if (ascii) return wxString::FromAscii(cp932.data(), cp932.size());
    return dv::WxFromUtf8(dv::Cp932ToUtf8(cp932, " "));
}

// ---- The renderer ---------------------------------------------------------------------------

int CChildView::DrawGrid(wxDC& dc, wxDC* rnoDc, int x, int y) {
    // Draws the visible rows, then the ruler over them, the split lines and the border of the
    // record numbers. `x` and `y` are the start of the first column in the grid image, `x` being
    // negative when scrolled; record numbers go to `rnoDc` at fixed positions. Rows end after
    // VisibleRows or when the file gives no more lines.
    const dv::AppState& app = dv::App();
    wxFont font;
    const wxFont previous = CreateGridFont(font, dc, app.FontSize, app.FontBold, app.FontName);
    const wxFont previousRno = rnoDc ? rnoDc->GetFont() : wxFont();
    const int clientH = GetClientSize().y;
    const int cw = std::max(Grid.CharWidth, 1), ch = std::max(CharHeight, 1);
    CopyLayoutIn();

    // Record-number column.
    const int digits = dv::DecimalDigits(Store.RecordCount);
    Geo.ComputeRnoWidth();
    wxFont rnoFont;
    if (rnoDc && Grid.RnoWidth > 0) {
        rnoDc->SetBrush(wxBrush(Rgb(app.RnoBkCol)));
        rnoDc->SetPen(*wxTRANSPARENT_PEN);
        rnoDc->DrawRectangle(0, 0, Grid.RnoWidth, clientH);
        CreateGridFont(rnoFont, *rnoDc, app.FontSize, 0, app.FontName);
    }
    const bool ruler = Geo.RulerShown();
    // A ruler takes up one row, so the records start one character height lower.
    const int firstTop = y + (ruler ? ch : 0);

    // Corner cell.
    if (app.DspRno && ruler && Grid.RnoWidth > 0 && rnoDc) {
        rnoDc->SetBrush(wxBrush(Rgb(dv::ShadeLighter(app.KetaCol, 32))));
        rnoDc->DrawRectangle(0, 0, Grid.RnoWidth - 1, ch);
        const wxFont small = CachedFont(std::max(app.FontSize * 3 / 4, 5), false, app.FontName);
        rnoDc->SetFont(small);
        rnoDc->SetTextForeground(Rgb(app.KetaBkCol));
        const wxString mark = dv::W("■");
        wxSize ext = rnoDc->GetTextExtent(mark);
        rnoDc->DrawText(mark, (Grid.RnoWidth - 1 - ext.x) / 2, (ch - ext.y) / 2);
        rnoDc->SetPen(wxPen(Rgb(app.KetaCol)));
        rnoDc->DrawLine(0, ch, Grid.RnoWidth - 1, ch);
        // The corner mark used a smaller font, and the record numbers that follow need the normal
        // one.
        rnoDc->SetFont(rnoFont);
    }

    // Callers change TopRecord without its offset, so the offset is looked up anew. The top is
    // held at the last record for this, and without records the offset is 0.
    Store.TopRecordOffset =
        Store.RecordCount > 0 ? Store.GetRecordOffset(std::min(Store.TopRecord, Store.RecordCount - 1)) : 0;
    std::vector<int> firstRow;
    int firstRowFields = 0;
    const char delim = app.FieldDelimiter.empty() ? ',' : app.FieldDelimiter[0];
    const int halfDelim = dc.GetTextExtent(ToUi(app.FieldDelimiter)).x / 2;
    const wxPen cellPen(Rgb(app.CellCol));
    dc.SetPen(cellPen);
    dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
    const dv::SelectionRef sel = Selection();
    const int imageRight = GridImageWidth;

    // The file is positioned once, and the rows are then read one after the other. Nothing inside
    // the loop may move the position.
    if (Store.WorkingFile && Store.RecordCount > 0 && Store.WorkingFile->Seek(Store.TopRecordOffset)) {
        std::string_view line;
        int64_t length = 0;
        for (int i = 0; i < Grid.VisibleRows && Store.WorkingFile->ReadLineView(line, length); ++i) {
            const int r = Store.TopRecord + i;
            const int top = firstTop + i * ch, bottom = top + ch;
            const bool selected = sel.InRecordRange(r);
            if (selected) {
                dc.SetBrush(wxBrush(Rgb(app.SelLineCol)));
                dc.SetPen(*wxTRANSPARENT_PEN);
                dc.DrawRectangle(x, top, cw * Store.LongestLine + halfDelim, ch);
                dc.SetPen(cellPen);
            }
            if (Grid.RnoWidth > 0 && rnoDc) {
                if (selected) {
                    rnoDc->SetBrush(wxBrush(Rgb(app.SelLineCol)));
                    rnoDc->SetPen(*wxTRANSPARENT_PEN);
                    rnoDc->DrawRectangle(0, top, Grid.RnoWidth, ch);
                }
                char num[24];
                // Numbers count from 1 and are padded to the width of the largest: with 1000
                // records the eighth appears as "   8".
                std::snprintf(num, sizeof num, "%*d", digits, r + 1);
                rnoDc->SetTextForeground(Rgb(app.RnoCol));
                rnoDc->DrawText(num, 3, top);
                if (app.CellDsp) {
                    rnoDc->SetPen(wxPen(Rgb(dv::ShadeDarker(app.RnoBkCol, 32))));
                    rnoDc->DrawLine(0, bottom, Grid.RnoWidth, bottom);
                }
            }
            const int fieldsInLine = Store.CountFieldsInLine(line);
            // Aligned, a record is laid out with as many fields as the data have, so that a short
            // one still fills the columns; otherwise it has just its own fields.
            const int n = app.FieldAlign ? Store.FieldCount : fieldsInLine;
            if (i == 0) firstRowFields = fieldsInLine;
            const auto fields = dv::LayoutRow(line, delim, std::min(n, dv::MaxGridFields),
                                              app.FieldAlign != 0, app.AlignField, Store.FieldWidths.data());
            // Geo takes note of each row, with the flag for the row being edited. The first row
            // also fills `firstRow`, from which the field ruler is drawn later.
            Geo.NoteRow(fields, top, r == EditRecord, i == 0 ? &firstRow : nullptr);
            if (i == 0 && !app.FieldAlign) firstRowFields = static_cast<int>(fields.size());
            int cur = x;
            for (int f = 0; f < static_cast<int>(fields.size()); ++f) {
                const dv::RowField& rf = fields[f];
                const int start = x + cw * rf.Start, end = x + cw * rf.End;
                cur = end;
                // Fields fully outside the image are not drawn, yet the loop goes on through them,
                // because the delimiters and the line end are placed after the last field.
                if (end >= 0 && start <= imageRight) {
                    bool opaque = false;
                    int32_t bk = 0;
                    // Four colours tell the marked fields apart: by whether the record is selected
                    // too, and by whether the field is the current one.
                    if (Store.CurrentField > -1 && sel.IsMarked(f)) {
                        opaque = true;
                        bk = selected ? (f == Store.CurrentField ? app.SelShadowLineCol : app.SelFieldLineCol)
                                      : (f == Store.CurrentField ? app.SelFieldShadowCol : app.SelFieldCol);
                    }
                    // The clicked cell comes after the marks, so its darker colour wins over them.
                    if (r == ClickedCell.Record && f == ClickedCell.Field) {
                        opaque = true;
                        bk = dv::ShadeDarker(app.SelFieldCol, 32);
                    }
                    if (opaque) {
                        dc.SetBrush(wxBrush(Rgb(bk)));
                        dc.SetPen(*wxTRANSPARENT_PEN);
                        dc.DrawRectangle(start, top, end - start, ch);
                        dc.SetPen(cellPen);
                    }
                    const bool edited = r == EditRecord && f == EditField;
                    dc.SetTextForeground(edited ? *wxWHITE : Rgb(app.TextCol));
                    const std::string_view text = line.substr(rf.TextBegin, rf.TextEnd - rf.TextBegin);
                    const int tx = start + cw * rf.PadBefore;
                    if (text.size() > 500)
                        DrawLongText(dc, text, tx, top);
                    else if (!text.empty())
                        DrawRun(dc, text, tx, top);
                }
                if (app.CellDsp && f == 0) dc.DrawLine(x, top, x, bottom);
                // A delimiter takes one column after its field. With cell lines shown, the line
                // runs through the middle of that column and the character itself is not drawn.
                if (rf.Delim) {
                    cur = end + cw;
                    if (app.CellDsp) {
                        dc.DrawLine(cur - halfDelim, top, cur - halfDelim, bottom);
                    } else if (end >= 0 && end <= imageRight) {
                        dc.SetTextForeground(Rgb(app.SepaCol));
                        dc.DrawText(ToUi(app.FieldDelimiter), end, top);
                    }
                }
            }
            if (app.CellDsp) {
                const int right = cur + cw + halfDelim;
                dc.DrawLine(right, top, right, bottom);
                if (i == 0) dc.DrawLine(x, top, right, top);
                dc.DrawLine(x, bottom, right, bottom);
            } else if (app.KaigyoCol != 0xFFFFFF) {
                DrawLineEndMark(dc, cur, top);
            }
        }
    }
    dc.SetTextForeground(Rgb(app.TextCol));
    // The ruler is drawn after the rows, since it needs the fields found in the first of them.
    if (ruler) DrawRuler(dc, font, x, firstRow, firstRowFields);
    if (Grid.MultiSplitMode) {
        // Colours hold red in the lowest byte, so 0x0000FF is red.
        dc.SetPen(wxPen(Rgb(0x0000FF)));
        for (int s = 0; s < SplitCount; ++s) {
            const int sx = x + cw * SplitPositions[s] - 2;
            dc.DrawLine(sx, 0, sx, clientH);
        }
    }
    if (app.DspRno && rnoDc) {
        rnoDc->SetPen(wxPen(Rgb(app.RnoLineCol)));
        rnoDc->DrawLine(Grid.RnoWidth - 1, 0, Grid.RnoWidth - 1, clientH);
    }
    if (previous.IsOk()) dc.SetFont(previous);
    if (rnoDc && previousRno.IsOk()) rnoDc->SetFont(previousRno);
    return 1;
}

// Draws a long field in pieces of at most 500 bytes, so that pieces left of the image can be
// passed over and drawing stops at its right edge. At most 120 pieces are drawn.
void CChildView::DrawLongText(wxDC& dc, std::string_view text, int x, int top) {
    const int cw = std::max(Grid.CharWidth, 1);
    size_t pos = 0;
    for (int chunk = 0; chunk < 120 && pos < text.size() && x <= GridImageWidth; ++chunk) {
        size_t n = 0;
        while (n < 500 && pos + n < text.size()) {
            size_t step = dv::IsLeadByte(static_cast<unsigned char>(text[pos + n])) ? 2 : 1;
            // A piece never cuts a double-byte character: with 499 bytes taken and a lead byte
            // next, 501 would be too many and the piece ends at 499.
            if (n + step > 500) break;
            n += step;
        }
        // A lead byte at the very end of the text counted as 2 above, which is taken back here to
        // stay inside the text.
        n = std::min(n, text.size() - pos);
        const int width = cw * static_cast<int>(n);
        if (x + width >= 0) DrawRun(dc, text.substr(pos, n), x, top);
        x += width;
        pos += n;
    }
}

void CChildView::DrawRun(wxDC& dc, std::string_view text, int x, int top) {
    // When the font keeps to the byte columns the text is drawn in one go. Otherwise each
    // character is set at its own column, which stops small differences in width from adding up
    // along the line.
    if (fontOnGrid_) {
        dc.DrawText(ToUi(text), x, top);
        return;
    }
    const int cw = std::max(Grid.CharWidth, 1);
    for (size_t i = 0; i < text.size() && x <= GridImageWidth;) {
        const size_t n =
            dv::IsLeadByte(static_cast<unsigned char>(text[i])) ? std::min<size_t>(2, text.size() - i) : 1;
        // Blanks are not drawn, only counted, because the background is already there.
        if (x + cw * static_cast<int>(n) >= 0 && text[i] != ' ') dc.DrawText(ToUi(text.substr(i, n)), x, top);
        x += cw * static_cast<int>(n);
        i += n;
    }
}

void CChildView::DrawLineEndMark(wxDC& dc, int x0, int y0) {
    // The bent arrow is made of quarters of the row height. For a height of 16, q is 4 and h is 2:
    // the stem goes down from x0 + 8 to y0 + 10, bends, and ends at the left at y0 + 12, where the
    // head is.
    const int q = std::max(CharHeight / 4, 1), h = q / 2;
    const wxPen old = dc.GetPen();
    dc.SetPen(wxPen(Rgb(dv::App().KaigyoCol)));
    wxPoint stem[] = {
        {x0 + 2 * q, y0}, {x0 + 2 * q, y0 + 2 * q + h}, {x0 + q + h, y0 + 3 * q}, {x0, y0 + 3 * q}};
    dc.DrawLines(4, stem);
    wxPoint head[] = {{x0 + q, y0 + 2 * q}, {x0, y0 + 3 * q}, {x0 + q, y0 + 4 * q}};
    dc.DrawLines(3, head);
    dc.SetPen(old);
}

void CChildView::DrawRuler(wxDC& dc, wxFont& font, int x, const std::vector<int>& firstRow,
                           int firstRowFields) {
    const dv::AppState& app = dv::App();
    const int cw = std::max(Grid.CharWidth, 1), ch = CharHeight;
    dc.SetPen(wxPen(Rgb(app.KetaCol)));
    if (app.DspKeta == 2) {
        dc.SetBrush(wxBrush(Rgb(app.KetaBkCol)));
        dc.SetPen(*wxTRANSPARENT_PEN);
        dc.DrawRectangle(0, 0, GridImageWidth, ch);
        dc.SetPen(wxPen(Rgb(app.KetaCol)));
        // Only the visible columns get ticks and labels.
        const int firstCol = std::max(1, Grid.FirstVisibleColumn - 1);
        const int lastCol =
            std::min(Store.LongestLine - 1, Grid.FirstVisibleColumn + GridImageWidth / cw + 1);
        for (int i = firstCol; i <= lastCol; ++i) {
            // In a row of 16 pixels a tick at a ten starts at 0, at a five at 8 and elsewhere at
            // 12; all of them end at the bottom.
            const int h = i % 10 == 0 ? 0 : i % 5 == 0 ? ch / 2 : ch / 4 * 3;
            const int tx = x + cw * i - 2;
            dc.DrawLine(tx, h, tx, ch);
        }
        dc.SetFont(CachedFont(std::max(app.FontSize / 2, 5), false, app.FontName));
        dc.SetTextForeground(Rgb(app.KetaCol));
        // Labels start one ten before the first visible column, so that one partly scrolled out is
        // still drawn. With FirstVisibleColumn 37 the first n is 20, labelled 21, as columns count
        // from 1.
        for (int n = std::max(0, (Grid.FirstVisibleColumn / 10 - 1) * 10);
             n < Store.LongestLine && n <= lastCol; n += 10)
            dc.DrawText(wxString::Format("%d", n + 1), x + cw * n + 2, 0);
        dc.DrawLine(0, ch, x + cw * Store.LongestLine, ch);
    } else if (app.DspKeta == 3) {
        dc.SetFont(CachedFont(std::max(app.FontSize - 2, 5), false, app.FontName));
        const wxBrush handleBrush(Rgb(dv::ShadeLighter(app.KetaCol, 64)));
        const auto cells = Geo.LayoutFieldRuler(Store.FieldWidths.data(), firstRow, firstRowFields,
                                                app.FontSize, DraggedField > -1);
        const dv::SelectionRef sel = Selection();
        for (int i = 0; i < static_cast<int>(cells.size()); ++i) {
            const auto& c = cells[i];
            // A cell outside the image is left out together with its two handles.
            if (c.Right < 0 || c.Left > GridImageWidth) continue;
            wxColour paper, ink;
            if (sel.IsMarked(i)) {
                paper = Rgb(i == Store.CurrentField ? app.SelFieldShadowCol : app.SelFieldCol);
                ink = *wxWHITE;
            } else if (i % 2 == 0) {
                paper = Rgb(app.KetaBkCol);
                ink = Rgb(app.KetaCol);
            } else {
                paper = Rgb(app.KetaCol);
                ink = Rgb(app.KetaBkCol);
            }
            dc.SetBrush(wxBrush(paper));
            dc.SetPen(*wxTRANSPARENT_PEN);
            dc.DrawRectangle(c.Left, 0, c.Right - c.Left, ch);
            // A cell no wider than one character gets no number.
            if (c.Right - c.Left > cw) {
                dc.SetTextForeground(ink);
                const wxString label = wxString::Format("%d", i + 1);
                const wxSize ext = dc.GetTextExtent(label);
                dc.DrawText(label, c.Left + (c.Right - c.Left - ext.x) / 2, (ch - ext.y) / 2);
            }
            dc.SetBrush(handleBrush);
            dc.SetPen(wxPen(Rgb(app.KetaCol)));
            for (int side = 0; side < 2; ++side) {
                const dv::GridRect& h = RulerHandles[2 * i + side];
                // The handles are kept in window positions, for hit tests on the mouse, so the
                // width of the record numbers is taken off to draw them in the image.
                if (!h.IsEmpty())
                    dc.DrawRectangle(h.Left - Grid.RnoWidth, h.Top, h.Right - h.Left, h.Bottom - h.Top);
            }
        }
        // A DropGap of -2 means no place to drop, -1 the place before the first field; other
        // values are looked up by DropMarkerX.
        if (DraggedField > -1 && DropGap != -2) {
            const int xm = DropGap == -1 ? x : Geo.DropMarkerX(DropGap);
            dc.SetBrush(wxBrush(Rgb(dv::ShadeDarker(app.KetaCol, 64))));
            dc.SetPen(*wxTRANSPARENT_PEN);
            dc.DrawRectangle(xm - 2, 0, 4, ch);
        }
        dc.SetPen(wxPen(Rgb(app.KetaCol)));
        const int lastRight = cells.empty() ? 0 : cells.back().Right;
        dc.DrawLine(0, ch, lastRight, ch);
        // An odd count ends on a cell with the paper colour KetaBkCol, unless it is marked, and
        // this line closes its right side.
        if (cells.size() % 2 == 1) dc.DrawLine(lastRight, ch, lastRight, 0);
    }
    dc.SetTextForeground(Rgb(app.TextCol));
    wxFont plain = font;
    plain.SetWeight(wxFONTWEIGHT_NORMAL);
    // The context is left with this font; DrawGrid puts back the one it found at its start.
    dc.SetFont(plain);
}

void CChildView::DrawEditFrame(wxDC& dc) {
    const wxPen pen(Rgb(dv::ShadeDarker(dv::App().EditFieldCol, 64)));
    dc.SetPen(pen);
    const int l = EditRect.GetLeft(), t = EditRect.GetTop(), r = EditRect.GetRight() + 1,
              b = EditRect.GetBottom() + 1;
    wxPoint outline[] = {{l - 2, t - 3}, {r + 3, t - 3}, {r + 3, b + 1}, {l - 2, b + 1}, {l - 2, t - 3}};
    dc.DrawLines(5, outline);
    dc.SetBrush(wxBrush(Rgb(0x0000FF)));
    // The circle must stay where dv::IsNearEditGrip looks for it. For a cell from y 20 to 36 the
    // centre is (17 + 37) / 2 = 27 here, and 20 + 10 - 3 = 27 there; both have it 3 to the right
    // of the cell.
    dc.DrawCircle(r + 3, (t - 3 + b + 1) / 2, 3);
}

// ---- Moving the view ----------------------------------------------------------------------

void CChildView::ScrollToCell(int record, int column, int select) {
    CopyLayoutIn();
    int top = Store.TopRecord, col = Grid.FirstVisibleColumn;
    Geo.ScrollToCellPosition(record, column, top, col);
    Store.TopRecord = top;
    Grid.FirstVisibleColumn = col;
    // The selection is changed before the redraw, which then shows the record as selected.
    if (select) Store.SelFirstRecord = Store.SelLastRecord = record;
    RedrawGrid();
}

void CChildView::SetMultiSplitMode(wxWindow* owner, int on) {
    if (!on && SplitCount > 0) {
        // Leaving the mode with split lines set asks first, and an answer other than Yes keeps
        // both the mode and the lines.
        if (dv::MessageBoxById(owner, "", 30013, dv::mb::YesNo | dv::mb::IconQuestion) != dv::mb::IdYes)
            return;
        SplitCount = 0;
    }
    if (on)
        SetStatusInfo(dv::LoadStringById(30012));
    else
        SetStatusInfo("");
    Grid.MultiSplitMode = on;
    RecalcLayout();
}

// ---- Hit tests -------------------------------------------------------------------------------

int CChildView::RowFromPoint(int y) {
    Geo.HasData = Store.IsLoaded();
    Geo.TopRecord = Store.TopRecord;
    Geo.RecordCount = Store.RecordCount;
    return Geo.RowFromPoint(y);
}

int CChildView::FieldFromPoint(int x, int y) {
    if (!Store.IsLoaded() || x < Grid.RnoWidth) return -1;
    // Aligned fields stand at the same columns in each row, so x is enough. Without alignment the
    // record under y has to be read and its own fields counted up to the column.
    if (dv::App().FieldAlign) return Geo.AlignedFieldFromPoint(x);
    const int r = RowFromPoint(y);
    std::string line;
    if (r < 0 || !Store.ReadRecord(r, line)) return -1;
    const char delim = dv::App().FieldDelimiter.empty() ? ',' : dv::App().FieldDelimiter[0];
    return dv::FieldAtColumn(line, delim, Geo.ColumnUnderX(x) + 1);
}

int CChildView::RulerFieldFromPoint(int x) {
    return Geo.RulerFieldFromPoint(x);
}
int CChildView::HitRulerHandle(wxPoint point) {
    return Geo.HitRulerHandle(point.x, point.y);
}
int CChildView::HitSplitLine(int x) {
    return Geo.HitSplitLine(x);
}
int CChildView::SnapSplitColumn(int x) {
    return Geo.SnapSplitColumn(x);
}

int CChildView::GetCellRect(int record, int field, wxRect& rect, std::string& text) {
    // Works only for rows in view, as the frame comes from positions kept from the last drawing.
    // EditRowFieldPos holds one edited row, so `rect` fits the cell only if that drawing ran with
    // EditRecord set to this record.
    if (record < Store.TopRecord || record > Store.TopRecord + Grid.VisibleRows - 1) return 0;
    if (field < 0 || field >= dv::MaxGridFields) return 0;
    std::string line;
    if (!Store.ReadRecord(record, line)) return 0;
    // A field past those of the data still has a place in the grid and gives an empty text.
    text = field < Store.FieldCount ? Store.GetFieldOfRecord(record, field) : std::string();
    const dv::GridPoint a = EditRowFieldPos[field], b = EditRowFieldPos[field + 1];
    // The left edge of the next field bounds this one. wxRect made from two points includes both,
    // hence the 1 taken off on each side.
    rect = wxRect(wxPoint(Grid.RnoWidth + a.X, a.Y), wxPoint(Grid.RnoWidth + b.X - 1, a.Y + CharHeight - 1));
    return 1;
}

int CChildView::GetCharPosition(int x, int y, int& record, int& column) {
    if (!Store.IsLoaded()) return 0;
    CopyLayoutIn();
    Geo.CharPosition(x, y, record, column);
    return 1;
}

// Returns text from a single record, at most 40 bytes, even if the points lie on different
// records. Record numbers count from 1 here and columns from 0; a place outside the text gives an
// empty string.
std::string CChildView::GetTextBetween(int record1, int column1, int record2, int column2) {
    int record, from, to;
    if (record1 < record2) {
        record = record1;
        from = column1;
        to = -1;
    } else if (record2 < record1) {
        record = record2;
        from = column2;
        to = column1;
    } else {
        record = record1;
        from = std::min(column1, column2);
        to = std::max(column1, column2);
    }
    std::string line;
    if (record < 1 || !Store.ReadRecord(record - 1, line)) return {};
    if (to < 0) to = static_cast<int>(line.size()) - 1;
    if (from < 0 || from >= static_cast<int>(line.size())) return {};
    // A start on a trail byte moves back onto its lead byte.
    for (int i = 0; i < from;) {
        const int step = dv::IsLeadByte(static_cast<unsigned char>(line[i])) ? 2 : 1;
        // With two double-byte characters and a start at 1, the first step reaches 2, past the
        // start, so the start becomes 0.
        if (i + step > from) {
            from = i;
            break;
        }
        i += step;
    }
    const int limit = std::min(to - from + 1, 40);
    int n = 0;
    while (n < limit && from + n < static_cast<int>(line.size())) {
        const int step = dv::IsLeadByte(static_cast<unsigned char>(line[from + n])) ? 2 : 1;
        // A double-byte character that would go past the limit is left out whole.
        if (n + step > limit) break;
        n += step;
    }
    return line.substr(from, n);
}

// ---- Scrolling and keys ------------------------------------------------------------------------

void CChildView::WindowProc(wxEvent& event) {
    const wxEventType type = event.GetEventType();
    if (type == wxEVT_KEY_DOWN) {
        auto& key = static_cast<wxKeyEvent&>(event);
        // Keys are passed on by default, also when no data are loaded. The moving keys take this
        // back below, while Escape, Home and End are handled and still passed on.
        event.Skip();
        if (!Store.IsLoaded()) return;
        dv::GridKey k = dv::GridKey::Other;
        switch (key.GetKeyCode()) {
        case WXK_ESCAPE:
            k = dv::GridKey::Escape;
            break;
        case WXK_HOME:
            k = dv::GridKey::Home;
            break;
        case WXK_END:
            k = dv::GridKey::End;
            break;
        case WXK_UP:
            k = dv::GridKey::Up;
            break;
        case WXK_DOWN:
            k = dv::GridKey::Down;
            break;
        case WXK_PAGEUP:
            k = dv::GridKey::PageUp;
            break;
        case WXK_PAGEDOWN:
            k = dv::GridKey::PageDown;
            break;
        case WXK_LEFT:
            k = dv::GridKey::Left;
            break;
        case WXK_RIGHT:
            k = dv::GridKey::Right;
            break;
        default:
            return;
        }
        if (k != dv::GridKey::Escape && k != dv::GridKey::Home && k != dv::GridKey::End) event.Skip(false);
        int top = Store.TopRecord;
        if (dv::ApplyGridKey(Selection(), top, Grid.VisibleRows, k, key.ShiftDown(), key.ControlDown())) {
            Store.TopRecord = top;
            RedrawGrid();
        }
        return;
    }
    if (type == wxEVT_MOUSEWHEEL) {
        auto& wheel = static_cast<wxMouseEvent&>(event);
        // While a cell is being edited the grid must not move, since the edit box would stay
        // behind at its old place. The scroll bars follow the same rule.
        if (!Store.IsLoaded() || EditRecord >= 0) return;
        const bool anyButton = wheel.LeftIsDown() || wheel.RightIsDown() || wheel.MiddleIsDown();
        const int mods = wheel.GetModifiers();
        CopyLayoutIn();
        if (mods == wxMOD_CONTROL && !anyButton) {
            dv::AppState& app = dv::App();
            // The wheel with Ctrl changes the font size, and a new size needs a full layout, not
            // just a redraw.
            const int size = dv::GridGeometry::WheelFontSize(app.FontSize, wheel.GetWheelRotation());
            if (size != app.FontSize) {
                app.FontSize = size;
                RecalcLayout();
                SetScrollPos(wxHORIZONTAL, 0);
            }
            return;
        }
        Store.TopRecord = Geo.WheelTop(wheel.GetWheelRotation(), mods == wxMOD_SHIFT && !anyButton);
        RedrawGrid();
        return;
    }
    // Scroll bars.
    auto& scroll = static_cast<wxScrollWinEvent&>(event);
    if (!Store.IsLoaded() || EditRecord >= 0) return;
    dv::ScrollCode code = dv::ScrollCode::EndScroll;
    if (type == wxEVT_SCROLLWIN_TOP)
        code = dv::ScrollCode::Top;
    else if (type == wxEVT_SCROLLWIN_BOTTOM)
        code = dv::ScrollCode::Bottom;
    else if (type == wxEVT_SCROLLWIN_LINEUP)
        code = dv::ScrollCode::LineUp;
    else if (type == wxEVT_SCROLLWIN_LINEDOWN)
        code = dv::ScrollCode::LineDown;
    else if (type == wxEVT_SCROLLWIN_PAGEUP)
        code = dv::ScrollCode::PageUp;
    else if (type == wxEVT_SCROLLWIN_PAGEDOWN)
        code = dv::ScrollCode::PageDown;
    else if (type == wxEVT_SCROLLWIN_THUMBTRACK)
        code = dv::ScrollCode::ThumbTrack;
    else if (type == wxEVT_SCROLLWIN_THUMBRELEASE)
        code = dv::ScrollCode::ThumbPosition;
    CopyLayoutIn();
    if (scroll.GetOrientation() == wxVERTICAL) {
        const int top = Geo.VScroll(code, scroll.GetPosition());
        // Dragging the thumb sends many events, and those that leave the top record as it was
        // cause no redraw.
        if (top != Store.TopRecord) {
            Store.TopRecord = top;
            RedrawGrid();
        }
    } else {
        const int col = Geo.HScroll(code, scroll.GetPosition());
        if (col != Grid.FirstVisibleColumn) {
            Grid.FirstVisibleColumn = col;
            RedrawGrid();
        }
    }
}

bool CChildView::PreTranslateMessage(wxKeyEvent& event) {
    // During an edit no accelerator runs, so keys such as Delete and Ctrl+C go to the text and not
    // to the records.
    if (EditRecord != -1) return false;
    const int mods = event.GetModifiers() & (wxMOD_CONTROL | wxMOD_SHIFT | wxMOD_ALT);
    int code = event.GetKeyCode();
    // Typed letters may arrive in either case, so they are raised to match the table.
    if (code >= 0 && code < 0x80) code = dv::AsciiUpper(static_cast<char>(code));
    for (const Accel& a : ViewAccel) {
        // The modifiers must match exactly: Ctrl+Shift+R is neither Ctrl+R nor Shift+R.
        if (a.KeyCode == code && a.Modifiers == mods) {
            RunViewCommand(a.Command);
            return true;
        }
    }
    return false;
}

void CChildView::OnJumpTop() {
    if (!Store.IsLoaded()) return;
    Store.TopRecord = 0;
    RedrawGrid();
}

void CChildView::OnJumpEnd() {
    if (!Store.IsLoaded()) return;
    // The last record ends up in the bottom row: 100 records with 20 rows give 80, and fewer
    // records than rows give 0.
    Store.TopRecord = std::max(0, Store.RecordCount - Grid.VisibleRows);
    RedrawGrid();
}

void CChildView::OnLineStart() {
    if (!Store.IsLoaded()) return;
    Grid.FirstVisibleColumn = 0;
    RedrawGrid();
}

void CChildView::OnLineEnd() {
    if (!OnUpdateLineEnd()) return;
    // Goes to the end of the first selected record, but no further than the bar can scroll.
    Grid.FirstVisibleColumn =
        std::min(Store.GetRecordTextLength(Store.SelFirstRecord, -1, ""), Grid.MaxFirstColumn);
    RedrawGrid();
}

namespace {
// Sends a menu command to the window with the focus, which during an edit is normally the edit box
// with its own copy, cut and paste.
void SendToFocus(int id) {
    wxWindow* focus = wxWindow::FindFocus();
    if (!focus) return;
    wxCommandEvent e(wxEVT_MENU, id);
    focus->GetEventHandler()->ProcessEvent(e);
}
} // namespace

void CChildView::OnEditCopy() {
    if (EditRecord >= 0) SendToFocus(wxID_COPY);
}
void CChildView::OnEditCut() {
    if (EditRecord >= 0) SendToFocus(wxID_CUT);
}
void CChildView::OnEditPaste() {
    if (EditRecord >= 0) SendToFocus(wxID_PASTE);
}

// ---- Dropped files ---------------------------------------------------------------------------

void CChildView::OnDropFiles(const std::vector<std::string>& paths) {
    // Dropped while a command runs (its wait window, a message of it): taken up once the
    // command has ended, its question then coming on its own.
    if (!dv::MayStartNow([view = wxWeakRef<CChildView>(this), paths] {
            if (view) view->OnDropFiles(paths);
        }))
        return;
    // This lives until the function returns and so covers the questions and the opening of the
    // files.
    dv::CommandScope command;
    size_t n = paths.size();
    if (n > static_cast<size_t>(dv::MaxAppendFiles)) {
        dv::MessageBoxById(this, "", 30112, dv::mb::Ok | dv::mb::IconInformation);
        n = dv::MaxAppendFiles;
    }
    std::string folder;
    std::vector<std::string> names;
    bool unreadable = false;
    for (size_t i = 0; i < n; ++i) {
        // A name the toolkit could not carry (one the encoding of a locale other than
        // UTF-8 lacks) reaches us empty.
        if (paths[i].empty()) {
            unreadable = true;
            continue;
        }
        std::string itsFolder, name;
        if (!dv::SplitFolderAndName(paths[i], itsFolder, name)) break;
        // OpenFiles takes one folder and bare names, and the first path gives the folder.
        if (folder.empty()) folder = itsFolder;
        if (dv::GetPathStatus(paths[i]).IsDirectory) continue; // folders are skipped
        names.push_back(name);
    }
    if (unreadable)
        dv::App().GetUi().MessageBox(this,
                                     "ドロップされたファイルの名前を、このシステムの文字コードで"
                                     "読み取れないため開けません",
                                     dv::AppState::AppName(), dv::mb::Ok | dv::mb::IconWarning);
    if (names.empty()) return;
    if (Store.IsLoaded()) {
        char prefix[64];
        std::snprintf(prefix, sizeof prefix, "%d個のファイルが、", static_cast<int>(names.size()));
        const int answer =
            dv::MessageBoxById(this, prefix, 30054, dv::mb::YesNoCancel | dv::mb::IconQuestion);
        // A cancelled question leaves the loaded data alone. With No they are closed first, and if
        // that is refused nothing is opened.
        if (answer == dv::mb::IdCancel || answer == 0) return;
        // Yes appends: each file appended in place starts on a line of its own.
        if (answer == dv::mb::IdNo && !Store.CloseWithPrompt(this, 0)) return;
    }
    Store.OpenFiles(this, static_cast<int>(names.size()), folder, names, 1);
}

// ---- Target range -------------------------------------------------------------------------

int CChildView::SetupTargetRange(dv::TargetRangeDialog& dlg) {
    // The calls in this section follow one pattern: Range gives a helper, the helper does the
    // step, and FinishRange gets it before the result is returned. ApplySavedSelection is the one
    // that returns without FinishRange.
    auto r = Range();
    int result = r.SetupTargetRange(dlg);
    FinishRange(r);
    return result;
}

int CChildView::ShowTargetRecords(dv::TargetRangeDialog& dlg) {
    auto r = Range();
    int result = r.ShowTargetRecords(dlg);
    FinishRange(r);
    return result;
}

int CChildView::ShowTargetFields(dv::TargetRangeDialog& dlg, int forbidAll) {
    auto r = Range();
    int result = r.ShowTargetFields(dlg, forbidAll);
    FinishRange(r);
    return result;
}

int CChildView::ApplySavedSelection(int records, int fields) {
    auto r = Range();
    return r.ApplySavedSelection(records, fields);
}

void CChildView::SelectAllFieldsForDialog(dv::TargetRangeDialog& dlg) {
    auto r = Range();
    r.SelectAllFieldsForDialog(dlg);
    FinishRange(r);
}

void CChildView::SelectSingleField(int field) {
    auto r = Range();
    r.SelectSingleField(field);
    FinishRange(r);
}

void CChildView::MarkField(int field) {
    auto r = Range();
    r.MarkField(field);
    FinishRange(r);
}

void CChildView::OnTargetAllRecords(dv::TargetRangeDialog& dlg) {
    auto r = Range();
    r.OnTargetAllRecords(dlg);
    FinishRange(r);
}

void CChildView::OnTargetFromSecondRecord(dv::TargetRangeDialog& dlg) {
    auto r = Range();
    r.OnTargetFromSecondRecord(dlg);
    FinishRange(r);
}

void CChildView::OnTargetAllRecordsKeep(dv::TargetRangeDialog& dlg) {
    auto r = Range();
    r.OnTargetAllRecordsKeep(dlg);
    FinishRange(r);
}

void CChildView::OnTargetFromSecondRecordKeep(dv::TargetRangeDialog& dlg) {
    auto r = Range();
    r.OnTargetFromSecondRecordKeep(dlg);
    FinishRange(r);
}

void CChildView::OnTargetAllFields(dv::TargetRangeDialog& dlg) {
    SelectAllFieldsForDialog(dlg);
}

int CChildView::OnFieldSpinDelta(int position, int delta) {
    auto r = Range();
    int result = r.OnFieldSpinDelta(position, delta);
    FinishRange(r);
    return result;
}

int CChildView::OnFieldSpinScrollTo(int position, int delta) {
    const int value = position + delta;
    // The field is brought into view before it is selected; position 4 with a delta of -1 means
    // field 3.
    EnsureFieldVisible(value);
    SelectSingleField(value);
    return 0;
}

void CChildView::ShowRecordAtOffset(int64_t offset, int column) {
    if (!Store.IsLoaded() || Store.RecordCount <= 0 || offset < 0) return;
    // The record whose span holds the offset: the last record starting at or before it.
    int lo = 0, hi = Store.RecordCount - 1;
    while (lo < hi) {
        // The middle is rounded up because `lo` may be set to it: for 3 and 4 it is 4, while
        // rounding down would give 3 again and never end.
        const int mid = lo + (hi - lo + 1) / 2;
        const int64_t at = Store.GetRecordOffset(mid);
        // An entry that cannot be read is no record's start: the record is not known.
        if (at < 0) return Store.ShowDataReadFailure(this, IndexEntryFailure(Store.IndexFile.get(), mid));
        if (at <= offset)
            lo = mid;
        else
            hi = mid - 1;
    }
    std::string line;
    // With a single record the loop has read nothing, so the start is looked up and checked here
    // once more.
    const int64_t start = Store.GetRecordOffset(lo);
    if (start < 0) return Store.ShowDataReadFailure(this, IndexEntryFailure(Store.IndexFile.get(), lo));
    if (!Store.ReadRecord(lo, line)) return Store.ShowDataReadFailure(this);
    // The record's span is its text and the two bytes after it: one that starts at 100 with 10
    // bytes holds the offsets 100 to 111, and 112 is ignored.
    if (offset >= start + static_cast<int64_t>(line.size()) + 2) return;
    const int first = Store.SelFirstRecord, last = Store.SelLastRecord;
    ScrollToCell(lo, static_cast<int>(offset - start) + column, 1);
    // ScrollToCell has selected and drawn the record. The earlier selection is put back without a
    // redraw, so the record looks selected until the next one.
    Store.SelFirstRecord = first;
    Store.SelLastRecord = last;
}

// ---- Small helpers ------------------------------------------------------------------------

void CChildView::Capture() {
    // wx allows a window to capture the mouse once at a time and release it only while held, so
    // both helpers look first.
    if (!HasCapture()) CaptureMouse();
}

void CChildView::Release() {
    if (HasCapture()) ReleaseMouse();
}

void CChildView::SetStatusInfo(const std::string& utf8) {
    dv::App().GetUi().SetStatusInfo(utf8);
}

void CChildView::ClearStatusInfo() {
    dv::App().GetUi().SetStatusInfo("");
    // Unlike SetStatusInfo with an empty text, this also forgets the text kept in the application
    // state.
    dv::App().StatusInfoText.clear();
}

bool CChildView::CtrlDown() const {
    // This is the state of the key at the moment of the call, which can differ from that of the
    // event being handled.
    return wxGetKeyState(WXK_CONTROL);
}
