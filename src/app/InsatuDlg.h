// "印刷": a live preview of one printed page, the printer, paper, orientation,
// margins, page range and options, and printing the grid page by page with the
// view's own renderer.
#pragma once

#include <memory>

#include <wx/bitmap.h>
#include <wx/cmndata.h>
#include <wx/cursor.h>
#include <wx/dcmemory.h>
#include <wx/dialog.h>

#include "app/PrintLayout.h"

class CChildView;
class wxCheckBox;
class wxRadioButton;
class wxSpinButton;
class wxStaticText;
class wxTextCtrl;
class wxWindow;

// The paper codes 1-41 and the wx paper ids.
wxPaperSize WxPaperOfCode(int code);
int CodeOfWxPaper(wxPaperSize paper);

class CInsatuDlg : public wxDialog {
public:
    CInsatuDlg(wxWindow* parent, CChildView& view, wxPrintData& printerSetup);
    ~CInsatuDlg() override;

    // Page grid, preview and print state.
    wxSize MinTrackSize;
    wxRect AreaRect, PageRect, PrintableRect;
    double DataWidthPx = 0, DataHeightPx = 0;
    int ScreenDpiX = 96, ScreenDpiY = 96;
    float PreviewScale = 1.0f;
    int MarginPx[4] = {};
    int RowsPerPage = 1, ColsPerPage = 1;
    int OffsetXmm = 0, OffsetYmm = 0, OffsetYmm5 = 5;
    int MarginMm[4] = {25, 10, 25, 10}; // left, right, top, bottom
    int PagesAcross = 1, PagesDown = 1;
    int CurrentPage = 1;
    int PaperCode = 9, Orientation = 1;
    int ShowMargins = 0, FitWidth = 0, FitActive = 0, ShowSelection = 0;
    wxCursor ArrowCursor, SizeWeCursor, SizeNsCursor;
    int DragLine = -1, DragDistance = 0;
    wxRect DragLineRect; // the strip the dragged line last covered
    int FromPage = 1, ToPage = 1;

    // A page device of the printer set-up's paper: the print-to-file printer, whose
    // size and resolution the layout takes. Null after an error message.
    std::unique_ptr<wxDC> CreatePrinterDc();
    int ComputeLayout();
    void UpdateLayout(int areaOrPage);
    void ShowPageCounts();
    int ReadBoundedNumber(wxTextCtrl* field, int min, int max);
    int HitMarginLine(wxPoint point) const;
    // Renders pages first..last of the grid onto a page-based device (printer or
    // PostScript file): StartPage/EndPage per page. 1 when every page was drawn.
    int RenderPages(wxDC& dc, int first, int last);
    // The print button's work: range, question, job. 1 printed, 0 not.
    int PrintPages();
    int CreateOffscreen(wxDC& dc, int width, int height);
    int TotalPages() const { return PagesAcross * PagesDown; }

    // Draws the current page into the preview (also used by the paint handler).
    void DrawPreview(wxDC& dc);

private:
    struct ViewState;
    void OnPreviewPaint(wxPaintEvent& event);
    void OnPreviewMouse(wxMouseEvent& event);
    void OnMarginField(int side);
    void OnPageField();
    void SetOrientation(int orientation);
    void PrinterSetup();
    void ShowPaper();
    void StoreOptions();
    // The page's drawing state of the view: record numbers and ruler off, the page's
    // first column and record, the selection only when asked for.
    void PreparePageState(int page);

    CChildView& view_;
    wxPrintData& setup_;
    wxWindow* preview_ = nullptr;
    wxBitmap PageBitmap, DragSaveBitmap;
    wxMemoryDC PageDc, DragSaveDc;
    wxTextCtrl* margins_[4] = {};
    wxSpinButton* marginSpins_[4] = {};
    wxTextCtrl* page_ = nullptr;
    wxSpinButton* pageSpin_ = nullptr;
    wxTextCtrl* from_ = nullptr;
    wxTextCtrl* to_ = nullptr;
    wxRadioButton* range_[3] = {};
    wxRadioButton* portrait_ = nullptr;
    wxRadioButton* landscape_ = nullptr;
    wxStaticText* printerName_ = nullptr;
    wxStaticText* paperName_ = nullptr;
    wxStaticText* paperSize_ = nullptr;
    wxStaticText* grid_ = nullptr;
    wxStaticText* total_ = nullptr;
    wxCheckBox* showMargins_ = nullptr;
    wxCheckBox* fit_ = nullptr;
    wxCheckBox* showSelection_ = nullptr;
    bool ready_ = false;
};
