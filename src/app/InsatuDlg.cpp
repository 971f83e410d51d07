/*
 * Runs the print dialog with a live preview and prints, both through the view's own grid renderer.
 * A change of paper, margins, fit or window size goes through UpdateLayout, which measures the
 * paper with a printer DC and lets dv::ComputeLayout derive page counts, page rectangle and scale.
 * The repaint that follows draws one page and sets ColsPerPage and RowsPerPage, which RenderPages
 * reuses, so the paper follows the last preview. Drawing a page overwrites view and settings
 * values, so DrawPreview and RenderPages keep a ViewState copy and put it back.
 */
#include "app/InsatuDlg.h"

#include <algorithm>
#include <cmath>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/dcbuffer.h>
#include <wx/dcclient.h>
#include <wx/dcps.h>
#include <wx/dcscreen.h>
#include <wx/display.h>
#include <wx/paper.h>
#include <wx/print.h>
#include <wx/printdlg.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/spinbutt.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "common/AppState.h"
#include "common/Desktop.h"
#include "common/Message.h"
#include "common/Numbers.h"
#include "platform/WxText.h"
#include "view/ChildView.h"

namespace {

using dv::W;

const char* const kSection = "Insatu";

// The index is the paper code minus one: A4 is at index 8 and has code 9. The code is written to
// the profile, so entries must keep their places.
const wxPaperSize kPapers[41] = {wxPAPER_LETTER,
                                 wxPAPER_LETTERSMALL,
                                 wxPAPER_TABLOID,
                                 wxPAPER_LEDGER,
                                 wxPAPER_LEGAL,
                                 wxPAPER_STATEMENT,
                                 wxPAPER_EXECUTIVE,
                                 wxPAPER_A3,
                                 wxPAPER_A4,
                                 wxPAPER_A4SMALL,
                                 wxPAPER_A5,
                                 wxPAPER_B4,
                                 wxPAPER_B5,
                                 wxPAPER_FOLIO,
                                 wxPAPER_QUARTO,
                                 wxPAPER_10X14,
                                 wxPAPER_11X17,
                                 wxPAPER_NOTE,
                                 wxPAPER_ENV_9,
                                 wxPAPER_ENV_10,
                                 wxPAPER_ENV_11,
                                 wxPAPER_ENV_12,
                                 wxPAPER_ENV_14,
                                 wxPAPER_CSHEET,
                                 wxPAPER_DSHEET,
                                 wxPAPER_ESHEET,
                                 wxPAPER_ENV_DL,
                                 wxPAPER_ENV_C5,
                                 wxPAPER_ENV_C3,
                                 wxPAPER_ENV_C4,
                                 wxPAPER_ENV_C6,
                                 wxPAPER_ENV_C65,
                                 wxPAPER_ENV_B4,
                                 wxPAPER_ENV_B5,
                                 wxPAPER_ENV_B6,
                                 wxPAPER_ENV_ITALY,
                                 wxPAPER_ENV_MONARCH,
                                 wxPAPER_ENV_PERSONAL,
                                 wxPAPER_FANFOLD_US,
                                 wxPAPER_FANFOLD_STD_GERMAN,
                                 wxPAPER_FANFOLD_LGL_GERMAN};

} // namespace

// A code outside 1..41 gives A4 instead of reading past the table.
wxPaperSize WxPaperOfCode(int code) {
    return code >= 1 && code <= 41 ? kPapers[code - 1] : wxPAPER_A4;
}

// Returns 0 for a paper that the table does not hold; the dialog raises that to 1 before using it
// as a code.
int CodeOfWxPaper(wxPaperSize paper) {
    for (int i = 0; i < 41; ++i)
        if (kPapers[i] == paper) return i + 1;
    return 0;
}

// What drawing a page changes in the view, kept and put back: the display settings, the
// font's measures, the selection, the rows and the positions the drawing notes (record
// number width, field ends, scroll range).
struct CInsatuDlg::ViewState {
    int DspRno, DspKeta, FontSize, FirstVisibleColumn, CharWidth, CharHeight, CharDescent, CurrentField,
        ClickedField, SelFirstRecord, SelLastRecord, VisibleRows, TopRecord, GridImageWidth, RnoWidth,
        MaxFirstColumn, ThumbScaled, ThumbRange;
    int64_t TopRecordOffset;
    // Taking the type from the grid keeps this a full copy even if the grid's member changes its
    // type.
    decltype(dv::GridState::FieldEndX) FieldEndX;

    // Has to be built before the first SelectGridFont or PreparePageState of a drawing, because
    // those already overwrite values kept here.
    explicit ViewState(CChildView& v) {
        const dv::AppState& app = dv::App();
        DspRno = app.DspRno;
        DspKeta = app.DspKeta;
        FontSize = app.FontSize;
        FirstVisibleColumn = v.Grid.FirstVisibleColumn;
        CharWidth = v.Grid.CharWidth;
        CharHeight = v.CharHeight;
        CharDescent = v.CharDescent;
        CurrentField = v.Store.CurrentField;
        ClickedField = v.ClickedCell.Field;
        SelFirstRecord = v.Store.SelFirstRecord;
        SelLastRecord = v.Store.SelLastRecord;
        VisibleRows = v.Grid.VisibleRows;
        TopRecord = v.Store.TopRecord;
        GridImageWidth = v.GridImageWidth;
        RnoWidth = v.Grid.RnoWidth;
        MaxFirstColumn = v.Grid.MaxFirstColumn;
        ThumbScaled = v.ThumbScaled;
        ThumbRange = v.ThumbRange;
        TopRecordOffset = v.Store.TopRecordOffset;
        FieldEndX = v.Grid.FieldEndX;
    }
    // Mirrors the constructor: a value added there must be added here too. There is no destructor
    // that restores, so each way out of a drawing has to call this itself.
    void Restore(CChildView& v) const {
        dv::AppState& app = dv::App();
        app.DspRno = DspRno;
        app.DspKeta = DspKeta;
        app.FontSize = FontSize;
        v.Grid.FirstVisibleColumn = FirstVisibleColumn;
        v.Grid.CharWidth = CharWidth;
        v.CharHeight = CharHeight;
        v.CharDescent = CharDescent;
        v.Store.CurrentField = CurrentField;
        v.ClickedCell.Field = ClickedField;
        v.Store.SelFirstRecord = SelFirstRecord;
        v.Store.SelLastRecord = SelLastRecord;
        v.Grid.VisibleRows = VisibleRows;
        v.Store.TopRecord = TopRecord;
        v.GridImageWidth = GridImageWidth;
        v.Grid.RnoWidth = RnoWidth;
        v.Grid.MaxFirstColumn = MaxFirstColumn;
        v.ThumbScaled = ThumbScaled;
        v.ThumbRange = ThumbRange;
        v.Store.TopRecordOffset = TopRecordOffset;
        v.Grid.FieldEndX = FieldEndX;
    }
};

// Builds the controls, then fills them from the printer set-up and the profile, then binds the
// events. `ready_` is set near the end, so size events that arrive earlier do not start a layout
// with half the values missing.
CInsatuDlg::CInsatuDlg(wxWindow* parent, CChildView& view, wxPrintData& printerSetup)
    : wxDialog(parent, wxID_ANY, W("印刷"), wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER | wxMAXIMIZE_BOX),
      view_(view), setup_(printerSetup) {
    dv::Profile& profile = dv::App().GetProfile();
    auto* top = new wxBoxSizer(wxHORIZONTAL);
    auto* side = new wxBoxSizer(wxVERTICAL);

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(new wxButton(this, wxID_OK, W("印刷実行(&S)")), 0, wxRIGHT, 6);
    buttons->Add(new wxButton(this, wxID_CANCEL, W("中止(&C)")));
    side->Add(buttons, 0, wxALL, 6);

    auto* printer = new wxStaticBoxSizer(wxVERTICAL, this, W("1 プリンタ："));
    wxWindow* b1 = printer->GetStaticBox();
    auto* setupRow = new wxBoxSizer(wxHORIZONTAL);
    setupRow->Add(new wxButton(b1, 1001, W("設定(&P)")), 0, wxRIGHT, 8);
    portrait_ = new wxRadioButton(b1, 1002, W("縦"), wxDefaultPosition, wxDefaultSize, wxRB_GROUP);
    landscape_ = new wxRadioButton(b1, 1003, W("横"));
    setupRow->Add(portrait_, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 4);
    setupRow->Add(landscape_, 0, wxALIGN_CENTER_VERTICAL);
    printer->Add(setupRow, 0, wxALL, 3);
    auto* info = new wxFlexGridSizer(2, 2, 6);
    info->Add(new wxStaticText(b1, wxID_ANY, W("プリンタ名：")));
    printerName_ = new wxStaticText(b1, wxID_ANY, "");
    info->Add(printerName_);
    info->Add(new wxStaticText(b1, wxID_ANY, W("用紙：")));
    paperName_ = new wxStaticText(b1, wxID_ANY, "A4");
    info->Add(paperName_);
    info->Add(new wxStaticText(b1, wxID_ANY, W("サイズ：")));
    paperSize_ = new wxStaticText(b1, wxID_ANY, "");
    info->Add(paperSize_);
    printer->Add(info, 0, wxALL, 3);
    side->Add(printer, 0, wxEXPAND | wxALL, 4);

    auto* range = new wxStaticBoxSizer(wxVERTICAL, this, W("2 印刷範囲："));
    wxWindow* b2 = range->GetStaticBox();
    const char* rangeLabels[3] = {"すべてのページ(&A)", "現在のページ(&N)", "ページ指定(&R)"};
    for (int i = 0; i < 3; ++i) {
        range_[i] = new wxRadioButton(b2, 1010 + i, W(rangeLabels[i]), wxDefaultPosition, wxDefaultSize,
                                      i == 0 ? wxRB_GROUP : 0);
        range->Add(range_[i], 0, wxALL, 2);
    }
    auto* fromTo = new wxBoxSizer(wxHORIZONTAL);
    fromTo->Add(new wxStaticText(b2, wxID_ANY, W("開始：")), 0, wxALIGN_CENTER_VERTICAL);
    from_ = new wxTextCtrl(b2, 1014, "1", wxDefaultPosition, wxSize(60, -1));
    fromTo->Add(from_, 0, wxRIGHT, 4);
    fromTo->Add(new wxStaticText(b2, wxID_ANY, W("- 終了：")), 0, wxALIGN_CENTER_VERTICAL);
    to_ = new wxTextCtrl(b2, 1015, "1", wxDefaultPosition, wxSize(60, -1));
    fromTo->Add(to_);
    range->Add(fromTo, 0, wxALL, 2);
    side->Add(range, 0, wxEXPAND | wxALL, 4);

    auto* margins = new wxStaticBoxSizer(wxVERTICAL, this, W("3 余白：(max : 50mm)"));
    wxWindow* b3 = margins->GetStaticBox();
    auto* marginGrid = new wxFlexGridSizer(3, 4, 6);
    const char* marginLabels[4] = {"左", "右", "上", "下"};
    const char* keys[4] = {"MarginLmm", "MarginRmm", "MarginTmm", "MarginBmm"};
    const int defaults[4] = {25, 10, 25, 10};
    // The rows are shown top, bottom, left, right, while the arrays and the control ids use the
    // order left, right, top, bottom.
    const int order[4] = {dv::MarginTop, dv::MarginBottom, dv::MarginLeft, dv::MarginRight};
    for (int side4 : order) {
        // The profile may hold any number, so the value is brought into 0..50 before it is shown.
        MarginMm[side4] = std::clamp(profile.GetInt(kSection, keys[side4], defaults[side4]), 0, 50);
        marginGrid->Add(new wxStaticText(b3, wxID_ANY, W(marginLabels[side4])), 0, wxALIGN_CENTER_VERTICAL);
        margins_[side4] = new wxTextCtrl(b3, 1020 + side4, wxString::Format("%d", MarginMm[side4]),
                                         wxDefaultPosition, wxSize(50, -1));
        marginSpins_[side4] =
            new wxSpinButton(b3, 1030 + side4, wxDefaultPosition, wxDefaultSize, wxSP_VERTICAL);
        marginGrid->Add(margins_[side4]);
        marginGrid->Add(marginSpins_[side4], 0, wxEXPAND);
    }
    margins->Add(marginGrid, 0, wxALL, 3);
    showMargins_ = new wxCheckBox(b3, 1040, W("余白を表示(&M)"));
    margins->Add(showMargins_, 0, wxALL, 3);
    side->Add(margins, 0, wxEXPAND | wxALL, 4);

    auto* pages = new wxStaticBoxSizer(wxVERTICAL, this, W("4 プレビュー："));
    wxWindow* b4 = pages->GetStaticBox();
    grid_ = new wxStaticText(b4, wxID_ANY, "");
    pages->Add(grid_, 0, wxALL, 3);
    auto* pageRow = new wxBoxSizer(wxHORIZONTAL);
    page_ = new wxTextCtrl(b4, 1050, "1", wxDefaultPosition, wxSize(60, -1));
    pageSpin_ = new wxSpinButton(b4, 1051, wxDefaultPosition, wxDefaultSize, wxSP_VERTICAL);
    pageSpin_->SetRange(1, 1);
    total_ = new wxStaticText(b4, wxID_ANY, "");
    pageRow->Add(page_);
    pageRow->Add(pageSpin_, 0, wxEXPAND | wxRIGHT, 4);
    pageRow->Add(total_, 0, wxALIGN_CENTER_VERTICAL);
    pages->Add(pageRow, 0, wxALL, 3);
    side->Add(pages, 0, wxEXPAND | wxALL, 4);

    auto* options = new wxStaticBoxSizer(wxVERTICAL, this, W("5 オプション："));
    fit_ = new wxCheckBox(options->GetStaticBox(), 1060, W("幅を用紙に合せる(&H)"));
    showSelection_ = new wxCheckBox(options->GetStaticBox(), 1061, W("選択を表示する(&F)"));
    options->Add(fit_, 0, wxALL, 3);
    options->Add(showSelection_, 0, wxALL, 3);
    side->Add(options, 0, wxEXPAND | wxALL, 4);
    top->Add(side, 0, wxEXPAND);

    preview_ = new wxWindow(this, 1070, wxDefaultPosition, wxSize(420, 520));
    // wxAutoBufferedPaintDC expects this style; without it the system would also erase the
    // background and the preview would flicker.
    preview_->SetBackgroundStyle(wxBG_STYLE_PAINT);
    top->Add(preview_, 1, wxEXPAND | wxRIGHT | wxBOTTOM | wxTOP, 2);
    SetSizerAndFit(top);
    // The fitted size becomes the lower limit, so the window cannot be made too small for its
    // controls. StoreOptions also saves it as the size of a maximized dialog.
    MinTrackSize = GetSize();
    SetMinSize(MinTrackSize);

    // Printer, paper and orientation from the printer set-up record.
    PaperCode = std::max(1, CodeOfWxPaper(setup_.GetPaperId()));
    Orientation = setup_.GetOrientation() == wxLANDSCAPE ? 2 : 1;
    (Orientation == 2 ? landscape_ : portrait_)->SetValue(true);
    ShowPaper();
    // Print to file and the desktop's printers have no unprintable edge.
    OffsetXmm = OffsetYmm = 0;
    // The bottom margin has a lower limit 5 mm above the others, because the page number is drawn
    // in the band below the data.
    OffsetYmm5 = OffsetYmm + 5;
    // Both extents are measured with the view's screen font, before a page drawing changes it.
    // They are doubles because 200,000,000 records of 16 pixels make 3,200,000,000, more than a
    // 32-bit int holds.
    DataWidthPx = static_cast<double>(view.Grid.CharWidth) * view.Store.LongestLine;
    DataHeightPx = static_cast<double>(view.Store.RecordCount) * view.CharHeight;
    for (int s = 0; s < 4; ++s) {
        const int lowest = s < 2 ? OffsetXmm : s == dv::MarginTop ? OffsetYmm : OffsetYmm5;
        // A stored margin below the limit is raised, so a saved bottom margin of 0 opens as 5.
        MarginMm[s] = std::max(MarginMm[s], lowest);
        margins_[s]->ChangeValue(wxString::Format("%d", MarginMm[s]));
        marginSpins_[s]->SetRange(lowest, 50);
        marginSpins_[s]->SetValue(MarginMm[s]);
    }
    // The range choice is stored from 1 to 3, while the button array starts at 0.
    const int hani = std::clamp(profile.GetInt(kSection, "Hani", 1), 1, 3);
    range_[hani - 1]->SetValue(true);
    FitWidth = profile.GetInt(kSection, "FitCheck", 0) ? 1 : 0;
    ShowSelection = profile.GetInt(kSection, "DspSel", 0) ? 1 : 0;
    ShowMargins = profile.GetInt(kSection, "DspYohaku", 0) ? 1 : 0;
    fit_->SetValue(FitWidth);
    showSelection_->SetValue(ShowSelection);
    showMargins_->SetValue(ShowMargins);
    const wxSize ppi = wxScreenDC().GetPPI();
    ScreenDpiX = std::max(1, ppi.x);
    ScreenDpiY = std::max(1, ppi.y);

    const int px = profile.GetInt(kSection, "PX", 0), py = profile.GetInt(kSection, "PY", 0);
    const wxRect desk = wxDisplay(static_cast<unsigned>(0)).GetGeometry();
    // Position 0,0 is also what missing entries give, so it counts as nothing stored and the
    // dialog is centred with its fitted size. A position beyond the first display is dropped the
    // same way, for instance after a change to a smaller screen.
    if (px < desk.width && py < desk.height && (px != 0 || py != 0))
        SetSize(px, py, std::max(MinTrackSize.x, profile.GetInt(kSection, "SX", 640)),
                std::max(MinTrackSize.y, profile.GetInt(kSection, "SY", 480)));
    else
        CentreOnParent();
    // Comes after the normal size is set, so that leaving the maximized state has a size to return
    // to.
    if (profile.GetInt(kSection, "Zoomed", 0) == 1) Maximize();

    // Reactions.
    portrait_->Bind(wxEVT_RADIOBUTTON, [this](wxCommandEvent&) { SetOrientation(1); });
    landscape_->Bind(wxEVT_RADIOBUTTON, [this](wxCommandEvent&) { SetOrientation(2); });
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { PrinterSetup(); }, 1001);
    for (int i = 0; i < 3; ++i)
        range_[i]->Bind(wxEVT_RADIOBUTTON,
                        [i](wxCommandEvent&) { dv::App().GetProfile().WriteInt(kSection, "Hani", i + 1); });
    for (int s = 0; s < 4; ++s) {
        margins_[s]->Bind(wxEVT_TEXT, [this, s](wxCommandEvent&) { OnMarginField(s); });
        // The field is read once more when it loses the focus. Skip() passes the event on, which
        // the text control needs for its own focus handling.
        margins_[s]->Bind(wxEVT_KILL_FOCUS, [this, s](wxFocusEvent& e) {
            OnMarginField(s);
            e.Skip();
        });
        marginSpins_[s]->Bind(wxEVT_SPIN, [this, s](wxSpinEvent& e) {
            // SetValue raises wxEVT_TEXT, unlike ChangeValue, so the arrows take the same path
            // through OnMarginField as typing does.
            margins_[s]->SetValue(wxString::Format("%d", e.GetPosition()));
        });
    }
    page_->Bind(wxEVT_TEXT, [this](wxCommandEvent&) { OnPageField(); });
    pageSpin_->Bind(wxEVT_SPIN, [this](wxSpinEvent& e) {
        // Raises wxEVT_TEXT as well, so OnPageField takes over the new page.
        page_->SetValue(dv::WxFromUtf8(dv::FormatGroupedNumber(e.GetPosition())));
    });
    fit_->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) {
        FitWidth = fit_->GetValue() ? 1 : 0;
        UpdateLayout(0);
    });
    showSelection_->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) {
        ShowSelection = showSelection_->GetValue() ? 1 : 0;
        preview_->Refresh();
    });
    showMargins_->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) {
        ShowMargins = showMargins_->GetValue() ? 1 : 0;
        preview_->Refresh();
    });
    preview_->Bind(wxEVT_PAINT, &CInsatuDlg::OnPreviewPaint, this);
    // The preview area follows the window, and with it the scale, so the whole layout is computed
    // again.
    preview_->Bind(wxEVT_SIZE, [this](wxSizeEvent& e) {
        AreaRect = wxRect(wxPoint(0, 0), preview_->GetClientSize());
        UpdateLayout(1);
        e.Skip();
    });
    for (auto type : {wxEVT_MOTION, wxEVT_LEFT_DOWN, wxEVT_LEFT_UP})
        preview_->Bind(type, &CInsatuDlg::OnPreviewMouse, this);
    // wxWidgets requires this handler in a window that captures the mouse. The drag ends here
    // without changing the margin.
    preview_->Bind(wxEVT_MOUSE_CAPTURE_LOST, [this](wxMouseCaptureLostEvent&) { DragLine = -1; });
    Bind(
        wxEVT_BUTTON,
        [this](wxCommandEvent&) {
            // On 0 the dialog stays open, for instance when the question about many pages is
            // answered with no.
            if (PrintPages()) EndModal(wxID_OK);
        },
        wxID_OK);

    ArrowCursor = *wxSTANDARD_CURSOR;
    SizeWeCursor = wxCursor(wxCURSOR_SIZEWE);
    SizeNsCursor = wxCursor(wxCURSOR_SIZENS);
    // UpdateLayout returns at once until this is set, so it must come before the first call below.
    ready_ = true;
    AreaRect = wxRect(wxPoint(0, 0), preview_->GetClientSize());
    UpdateLayout(1);
}

CInsatuDlg::~CInsatuDlg() {
    // Runs after a cancel too, so the options and the window place are kept either way. The
    // margins are not among them; PrintPages writes those.
    StoreOptions();
    // The pages were drawn by the view's own renderer: the view is laid out and drawn
    // again from its window, so that nothing of a page's geometry stays behind.
    view_.RecalcLayout();
}

void CInsatuDlg::StoreOptions() {
    dv::Profile& profile = dv::App().GetProfile();
    profile.WriteInt(kSection, "FitCheck", FitWidth);
    profile.WriteInt(kSection, "DspSel", ShowSelection);
    profile.WriteInt(kSection, "DspYohaku", ShowMargins);
    const bool zoomed = IsMaximized();
    // A maximized dialog saves its smallest size instead of the screen-wide rectangle, and the
    // separate Zoomed entry brings the maximized state back.
    const wxRect r = zoomed ? wxRect(GetPosition(), MinTrackSize) : GetRect();
    profile.WriteInt(kSection, "PX", std::max(0, r.x));
    profile.WriteInt(kSection, "PY", std::max(0, r.y));
    profile.WriteInt(kSection, "SX", r.width);
    profile.WriteInt(kSection, "SY", r.height);
    profile.WriteInt(kSection, "Zoomed", zoomed ? 1 : 0);
}

void CInsatuDlg::ShowPaper() {
    const wxString name = setup_.GetPrinterName();
    printerName_->SetLabel(name.empty() ? W("既定のプリンタ") : name);
    paperName_->SetLabel(W(dv::PaperName(PaperCode)));
}

// The PostScript DC serves as the measure of the chosen paper. Returns null after showing a
// message when it reports no size or resolution, since the layout divides by the resolution.
std::unique_ptr<wxDC> CInsatuDlg::CreatePrinterDc() {
    auto dc = std::make_unique<wxPostScriptDC>(setup_);
    if (!dc->IsOk() || dc->GetSize().x <= 0 || dc->GetPPI().x <= 0) {
        dv::App().GetUi().MessageBox(this, "CreateDC At SetPaperSize\nプリンタの情報を取得できませんでした",
                                     dv::AppState::AppName(), dv::mb::IconError);
        return nullptr;
    }
    return dc;
}

// Returns 0 and leaves the previous layout untouched when there is no printer DC, otherwise 1 with
// the page rectangle, page counts, scale and pixel margins replaced together.
int CInsatuDlg::ComputeLayout() {
    const std::unique_ptr<wxDC> printerDc = CreatePrinterDc();
    if (!printerDc) return 0;
    // The print-to-file printer prints to the paper's edges.
    OffsetXmm = OffsetYmm = 0;
    OffsetYmm5 = OffsetYmm + 5;
    const wxSize size = printerDc->GetSize(), ppi = printerDc->GetPPI();
    // Pixels divided by dots per inch give inches, and 25.4 turns them into millimetres: 4960
    // pixels at 600 dpi are about 210 mm.
    const double w = size.x / static_cast<double>(ppi.x) * 25.4,
                 h = size.y / static_cast<double>(ppi.y) * 25.4;
    paperSize_->SetLabel(wxString::Format("%.1f X %.1fmm", w, h));
    dv::PrintLayoutInput in;
    in.PaperWidthMm = w;
    in.PaperHeightMm = h;
    in.AreaWidth = AreaRect.width;
    in.AreaHeight = AreaRect.height;
    in.ScreenDpiX = ScreenDpiX;
    in.ScreenDpiY = ScreenDpiY;
    std::copy(MarginMm, MarginMm + 4, in.MarginMm);
    in.DataWidthPx = DataWidthPx;
    in.DataHeightPx = DataHeightPx;
    in.FitWidth = FitWidth != 0;
    // The namespace has to be written out, since the method has the same name and would hide the
    // function.
    const dv::PrintLayout out = dv::ComputeLayout(in);
    // The layout places the page relative to the preview area, so the area's origin is added.
    PageRect = wxRect(AreaRect.x + out.PageLeft, AreaRect.y + out.PageTop, out.PageWidth, out.PageHeight);
    PagesAcross = out.PagesAcross;
    PagesDown = out.PagesDown;
    FitActive = out.FitActive ? 1 : 0;
    // Reads PagesAcross and PagesDown, so it has to follow their assignment.
    ShowPageCounts();
    PreviewScale = out.PreviewScale;
    std::copy(out.MarginPx, out.MarginPx + 4, MarginPx);
    return 1;
}

void CInsatuDlg::UpdateLayout(int areaOrPage) {
    if (!ready_) return;
    // ComputeLayout overwrites both counts, so the old ones are kept for the comparison.
    const int across = PagesAcross, down = PagesDown;
    if (!ComputeLayout()) return;
    if (across != PagesAcross || down != PagesDown) {
        pageSpin_->SetRange(1, TotalPages());
        // Wider margins or larger paper change the number of pages. If page 12 of 12 is shown and
        // 8 remain, page 8 is shown; ChangeValue raises no event, so OnPageField does not run in
        // between.
        if (CurrentPage > TotalPages()) {
            CurrentPage = TotalPages();
            page_->ChangeValue(dv::WxFromUtf8(dv::FormatGroupedNumber(CurrentPage)));
        }
    }
    (void)areaOrPage; // the whole preview is one window: both redraw it
    preview_->Refresh();
}

void CInsatuDlg::ShowPageCounts() {
    grid_->SetLabel(W("(横 ") + dv::WxFromUtf8(dv::FormatGroupedNumber(PagesAcross)) + W(" × 縦 ") +
                    dv::WxFromUtf8(dv::FormatGroupedNumber(PagesDown)) + W(" ページ)"));
    total_->SetLabel(W("/ ") + dv::WxFromUtf8(dv::FormatGroupedNumber(TotalPages())) + W(" ページ"));
    // The end page follows the total and replaces what was typed there. DrawPreview can cause this
    // too, when it corrects the number of pages down.
    to_->ChangeValue(dv::WxFromUtf8(dv::FormatGroupedNumber(TotalPages())));
    pageSpin_->SetRange(1, std::max(1, TotalPages()));
}

// Gives -1 while the dialog is hidden, which the callers take as a sign to change nothing.
// Corrected text is put back with ChangeValue, because SetValue would call the text handler from
// within itself.
int CInsatuDlg::ReadBoundedNumber(wxTextCtrl* field, int min, int max) {
    if (!IsShown()) return -1;
    const dv::BoundedNumber n = dv::ReadBoundedNumber(dv::Utf8FromWx(field->GetValue()), min, max);
    if (!n.Replacement.empty()) field->ChangeValue(dv::WxFromUtf8(n.Replacement));
    return n.Value;
}

// Tests against the printable area noted by the last DrawPreview, so the lines are found where
// they were last painted.
int CInsatuDlg::HitMarginLine(wxPoint p) const {
    return dv::HitMarginLine(p.x, p.y, PrintableRect.x, PrintableRect.y, PrintableRect.width,
                             PrintableRect.height);
}

void CInsatuDlg::OnMarginField(int side) {
    // Indexes 0 and 1 are left and right and share one limit; top and bottom have one each.
    const int lowest = side < 2 ? OffsetXmm : side == dv::MarginTop ? OffsetYmm : OffsetYmm5;
    const int v = ReadBoundedNumber(margins_[side], lowest, 50);
    if (v < 0) return;
    MarginMm[side] = v;
    marginSpins_[side]->SetValue(v);
    UpdateLayout(0);
}

void CInsatuDlg::OnPageField() {
    const int v = ReadBoundedNumber(page_, 1, TotalPages());
    if (v < 0) return;
    CurrentPage = v;
    // Setting the spin button raises no event, so this does not lead back to the page field.
    pageSpin_->SetValue(v);
    preview_->Refresh();
}

void CInsatuDlg::SetOrientation(int orientation) {
    if (orientation == Orientation) return;
    Orientation = orientation;
    // Has to precede UpdateLayout, which creates its printer DC from this record and reads the
    // turned paper size from it.
    setup_.SetOrientation(orientation == 2 ? wxLANDSCAPE : wxPORTRAIT);
    UpdateLayout(1);
    dv::App().GetProfile().WriteInt(kSection, "Orientation", orientation);
}

void CInsatuDlg::PrinterSetup() {
    wxPageSetupDialogData data(setup_);
    // The margins are set in this dialog's own fields, so the system's page set-up must not offer
    // a second place for them.
    data.EnableMargins(false);
    wxPageSetupDialog dlg(this, &data);
    if (dlg.ShowModal() != wxID_OK) return;
    // Kept to see whether the layout is affected: another printer with the same paper and
    // orientation changes the labels and needs no new page division here.
    const int oldCode = PaperCode, oldOrientation = Orientation;
    setup_ = dlg.GetPageSetupDialogData().GetPrintData();
    PaperCode = std::max(1, CodeOfWxPaper(setup_.GetPaperId()));
    Orientation = setup_.GetOrientation() == wxLANDSCAPE ? 2 : 1;
    ShowPaper();
    if (oldCode != PaperCode || oldOrientation != Orientation) {
        (Orientation == 2 ? landscape_ : portrait_)->SetValue(true);
        dv::App().GetProfile().WriteInt(kSection, "PaperSize", PaperCode);
        // Setting a radio button from code raises no event, so the layout is requested here.
        UpdateLayout(1);
    }
}

int CInsatuDlg::CreateOffscreen(wxDC& dc, int width, int height) {
    // A bitmap must not be selected in a DC while it is created again, so the old one is released
    // first.
    PageDc.SelectObject(wxNullBitmap);
    // A bitmap cannot have a side of 0, hence the lower limit of 1. A failure, usually for lack of
    // memory, is left to the caller to report.
    if (!PageBitmap.Create(std::max(1, width), std::max(1, height), dc)) return 0;
    PageDc.SelectObject(PageBitmap);
    return PageDc.IsOk() ? 1 : 0;
}

// Sets the view up to show one page. It overwrites view and settings values without keeping them,
// so the caller must hold a ViewState. ColsPerPage and RowsPerPage must already be set.
void CInsatuDlg::PreparePageState(int page) {
    dv::AppState& app = dv::App();
    app.DspRno = 0;
    // Clears all but the unit bit, so 3 becomes 1 and 2 becomes 0.
    app.DspKeta &= 1; // the ruler hidden, its unit kept
    const int c = dv::PageColumn(page, PagesAcross), r = dv::PageRow(page, PagesAcross);
    // Page column 2 with 80 characters across starts at character 160.
    view_.Grid.FirstVisibleColumn = c * ColsPerPage;
    // The selection is removed for this drawing and comes back with ViewState::Restore.
    if (!ShowSelection) {
        view_.Store.CurrentField = -1;
        view_.ClickedCell.Field = -1;
        view_.Store.SelFirstRecord = view_.Store.SelLastRecord = -1;
    }
    view_.Grid.VisibleRows = RowsPerPage;
    // Page row 3 with 50 records down starts at record 150.
    view_.Store.TopRecord = r * RowsPerPage;
}

// Paints the area, the page with its shadow, the grid inside the margins, the page number and the
// margin lines. The grid is drawn at the view's scale into an off-screen bitmap and then shrunk,
// so the division into columns and rows does not depend on the window's size alone.
void CInsatuDlg::DrawPreview(wxDC& dc) {
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(wxBrush(wxColour(247, 247, 247)));
    dc.DrawRectangle(AreaRect);
    dc.SetBrush(wxBrush(wxColour(128, 128, 128)));
    dc.DrawRectangle(PageRect.x + 5, PageRect.y + 5, PageRect.width, PageRect.height);
    dc.SetPen(wxPen(wxColour(192, 192, 192)));
    dc.SetBrush(*wxWHITE_BRUSH);
    dc.DrawRectangle(PageRect);
    const wxRect printable(PageRect.x + MarginPx[dv::MarginLeft], PageRect.y + MarginPx[dv::MarginTop],
                           PageRect.width - MarginPx[dv::MarginLeft] - MarginPx[dv::MarginRight],
                           PageRect.height - MarginPx[dv::MarginTop] - MarginPx[dv::MarginBottom]);
    // Stored before the test for data, so margin lines can be found with the mouse even when no
    // grid is drawn.
    PrintableRect = printable;
    if (view_.Store.IsLoaded() && printable.width > 0 && printable.height > 0 && PreviewScale > 0) {
        const ViewState kept(view_);
        dv::AppState& app = dv::App();
        // Turns the printable area back into view pixels: 300 pixels at scale 0.5 stand for 600.
        int g = static_cast<int>(static_cast<float>(printable.width) / PreviewScale);
        int hpx = static_cast<int>(static_cast<float>(printable.height) / PreviewScale);
        wxMemoryDC probe;
        wxBitmap one(1, 1);
        // A memory DC needs a bitmap selected before it can measure text; one pixel is enough for
        // that.
        probe.SelectObject(one);
        if (FitActive && DataWidthPx > 0) {
            // Shrinks or enlarges the font so that the longest line fits the page width. With size
            // 16, a width of 600 and data 1200 pixels wide, the size becomes 8.
            app.FontSize = std::max(1, static_cast<int>(app.FontSize * g / DataWidthPx));
            view_.SelectGridFont(probe);
            const int oldG = g;
            // Character widths are whole pixels, so the new font seldom gives exactly the wanted
            // width. The width is taken from the real font and the height follows in proportion:
            // if 150 characters come out 5 pixels wide, 600 becomes 750 and a height of 800
            // becomes 1000.
            g = view_.Grid.CharWidth * view_.Store.LongestLine;
            hpx = static_cast<int>(static_cast<int64_t>(g) * hpx / std::max(1, oldG));
        } else {
            view_.SelectGridFont(probe);
        }
        const int cw = std::max(1, view_.Grid.CharWidth), ch = std::max(1, view_.CharHeight);
        ColsPerPage = std::max(1, g / cw);
        RowsPerPage = std::max(1, hpx / ch);
        // Rounds up: 101 records at 50 rows give 100 / 50 + 1 = 3 pages. Without records the
        // result is 1.
        const int down = std::max(1, (view_.Store.RecordCount - 1) / RowsPerPage + 1);
        // The rows that really fit replace the layout's figure, and the labels are brought in line
        // with it.
        if (down != PagesDown) {
            PagesDown = down;
            ShowPageCounts();
        }
        if (!CreateOffscreen(dc, ColsPerPage * cw, RowsPerPage * ch)) {
            // The view needs its own state back before the message box runs its event loop, in
            // which the view may be painted.
            kept.Restore(view_);
            dv::MessageBoxById(this, "", 30001, dv::mb::IconError);
            return;
        }
        // The number of pages may just have shrunk, so the page is limited again for the drawing.
        PreparePageState(std::min(CurrentPage, TotalPages()));
        view_.GridImageWidth = ColsPerPage * cw;
        view_.FillGridBackground(PageDc, PageBitmap.GetSize());
        // Shifts the grid left so that the page's first character lands at x = 3: with 8-pixel
        // characters and first column 75 the origin is 3 - 600 = -597.
        view_.DrawGrid(PageDc, nullptr, 3 - cw * view_.Grid.FirstVisibleColumn, 3);
        kept.Restore(view_);
        // The bitmap has to leave the DC before it is converted to an image.
        PageDc.SelectObject(wxNullBitmap);
        const wxImage image =
            PageBitmap.ConvertToImage().Scale(printable.width, printable.height, wxIMAGE_QUALITY_HIGH);
        dc.DrawBitmap(wxBitmap(image), printable.x, printable.y);
    }
    // The page number in the band below the printable area.
    wxFont font(wxFontInfo(std::max(1.0f, PreviewScale * 10)).FaceName(GridFaceName(dv::App().FontName)));
    dc.SetFont(font);
    const wxString number = dv::WxFromUtf8(dv::PageNumberText(CurrentPage));
    // The height comes from a fixed sample, so it does not depend on the number shown.
    const int h = dc.GetTextExtent("- 1 -").y;
    const int w = dc.GetTextExtent(number).x;
    dc.SetTextForeground(*wxBLACK);
    dc.SetBackgroundMode(wxTRANSPARENT);
    // Centres the number between the margins and leaves half a line between it and the page's
    // lower edge.
    dc.DrawText(number, printable.x + (printable.width - w) / 2, PageRect.GetBottom() - h - h / 2);
    if (ShowMargins) {
        dc.SetPen(wxPen(*wxRED, 1, wxPENSTYLE_DOT));
        dc.DrawLine(PageRect.x, printable.y, PageRect.GetRight(), printable.y);
        // GetBottom() and GetRight() are the last pixels inside the rectangle, so 1 is added to
        // put the line just outside the data.
        dc.DrawLine(PageRect.x, printable.GetBottom() + 1, PageRect.GetRight(), printable.GetBottom() + 1);
        dc.DrawLine(printable.x, PageRect.y, printable.x, PageRect.GetBottom());
        dc.DrawLine(printable.GetRight() + 1, PageRect.y, printable.GetRight() + 1, PageRect.GetBottom());
    }
}

void CInsatuDlg::OnPreviewPaint(wxPaintEvent&) {
    wxAutoBufferedPaintDC dc(preview_);
    if (DragLine >= 0 && DragSaveBitmap.IsOk()) {
        // While a margin line is dragged only the saved page and the line are drawn.
        dc.DrawBitmap(DragSaveBitmap, 0, 0);
        dc.SetPen(wxPen(*wxRED, 1, wxPENSTYLE_DOT));
        if (DragLine == 0 || DragLine == 2) {
            // DragDistance counts inwards from the page edge that belongs to the line, so it is
            // added on the left and subtracted on the right.
            const int x = DragLine == 0 ? PageRect.x + DragDistance : PageRect.GetRight() - DragDistance;
            dc.DrawLine(x, PageRect.y, x, PageRect.GetBottom());
        } else {
            const int y = DragLine == 1 ? PageRect.y + DragDistance : PageRect.GetBottom() - DragDistance;
            dc.DrawLine(PageRect.x, y, PageRect.GetRight(), y);
        }
        return;
    }
    DrawPreview(dc);
}

void CInsatuDlg::OnPreviewMouse(wxMouseEvent& event) {
    // The lines can be dragged only while they are shown.
    if (!ShowMargins) return;
    const wxPoint p = event.GetPosition();
    // Line index 0 left, 1 top, 2 right, 3 bottom; the margins are kept left, right, top, bottom.
    static const int sideOf[4] = {dv::MarginLeft, dv::MarginTop, dv::MarginRight, dv::MarginBottom};
    if (event.GetEventType() == wxEVT_LEFT_DOWN) {
        DragLine = HitMarginLine(p);
        if (DragLine >= 0) {
            // The page is drawn once into this bitmap when the drag begins. Drawing the grid and
            // scaling it for each mouse movement would be much slower than copying the bitmap.
            DragSaveBitmap = wxBitmap(std::max(1, AreaRect.width), std::max(1, AreaRect.height));
            DragSaveDc.SelectObject(DragSaveBitmap);
            DrawPreview(DragSaveDc);
            // Releases the bitmap so that the paint handler can draw it.
            DragSaveDc.SelectObject(wxNullBitmap);
            // With the mouse captured, movements and the button's release also arrive from outside
            // the preview.
            if (!preview_->HasCapture()) preview_->CaptureMouse();
        }
        return;
    }
    if (event.GetEventType() == wxEVT_MOTION) {
        if (DragLine < 0) {
            const int hit = HitMarginLine(p);
            preview_->SetCursor(hit < 0 ? ArrowCursor : hit == 0 || hit == 2 ? SizeWeCursor : SizeNsCursor);
            return;
        }
        const bool vertical = DragLine == 0 || DragLine == 2;
        // The distance from the page edge of the dragged line, positive towards the middle of the
        // page for all four lines.
        int distance = DragLine == 0   ? p.x - PageRect.x
                       : DragLine == 2 ? PageRect.GetRight() - p.x
                       : DragLine == 1 ? p.y - PageRect.y
                                       : PageRect.GetBottom() - p.y;
        const int lowest = vertical ? OffsetXmm : DragLine == 1 ? OffsetYmm : OffsetYmm5;
        const dv::DragLimits limits =
            dv::MarginDragLimits(lowest, vertical ? ScreenDpiX : ScreenDpiY, PreviewScale);
        // std::clamp is undefined when its lower bound exceeds the upper, so the upper one is
        // raised to at least the lower.
        DragDistance = std::clamp(distance, limits.Min, std::max(limits.Min, limits.Max));
        // Only the strips under the old and the new line are drawn again.
        const wxRect old = DragLineRect;
        if (vertical) {
            const int x = DragLine == 0 ? PageRect.x + DragDistance : PageRect.GetRight() - DragDistance;
            DragLineRect = wxRect(x - 2, PageRect.y, 5, PageRect.height);
        } else {
            const int y = DragLine == 1 ? PageRect.y + DragDistance : PageRect.GetBottom() - DragDistance;
            DragLineRect = wxRect(PageRect.x, y - 4, PageRect.width, 9);
        }
        // The rectangle is empty at the first movement of a drag, because releasing the button
        // clears it.
        if (!old.IsEmpty()) preview_->RefreshRect(old, false);
        preview_->RefreshRect(DragLineRect, false);
        return;
    }
    if (event.GetEventType() == wxEVT_LEFT_UP && DragLine >= 0) {
        if (preview_->HasCapture()) preview_->ReleaseMouse();
        DragLineRect = wxRect();
        const bool vertical = DragLine == 0 || DragLine == 2;
        const int side = sideOf[DragLine];
        const int lowest = vertical ? OffsetXmm : side == dv::MarginTop ? OffsetYmm : OffsetYmm5;
        // Rounding between pixels and millimetres may leave the allowed range, so the result is
        // limited once more.
        const int mm = std::clamp(
            dv::DraggedMarginMm(DragDistance, vertical ? ScreenDpiX : ScreenDpiY, PreviewScale), lowest, 50);
        // Must be reset before UpdateLayout, or the next paint would show the saved page again
        // instead of the new layout.
        DragLine = -1;
        MarginMm[side] = mm;
        marginSpins_[side]->SetValue(mm);
        // Neither this nor the spin button's SetValue raises an event, so the layout is computed
        // once, below.
        margins_[side]->ChangeValue(wxString::Format("%d", mm));
        UpdateLayout(0);
    }
}

namespace {

// One print job over the dialog's page renderer.
class GridPrintout : public wxPrintout {
public:
    GridPrintout(CInsatuDlg& dlg, int first, int last)
        : wxPrintout(W("ドラベルトン")), dlg_(dlg), first_(first), last_(last) {}
    // The framework counts pages from 1 whatever the range is: pages 5 to 8 are offered as 1 to 4.
    bool HasPage(int page) override { return page >= 1 && page <= last_ - first_ + 1; }
    void GetPageInfo(int* minPage, int* maxPage, int* from, int* to) override {
        *minPage = *from = 1;
        *maxPage = *to = last_ - first_ + 1;
    }
    bool OnPrintPage(int page) override {
        wxDC* dc = GetDC();
        // For a range that starts at 5, framework page 2 is page 6, passed as 6 and -6. Page
        // numbers begin at 1, so the second value is below 0 and selects the single-page mode.
        // Returning false makes the framework cancel the job.
        return dc && dlg_.RenderPages(*dc, first_ + page - 1, -(first_ + page - 1)) == 1;
    }

private:
    CInsatuDlg& dlg_;
    int first_, last_;
};

} // namespace

int CInsatuDlg::RenderPages(wxDC& dc, int first, int last) {
    // A negative `last` draws page `first` alone, without starting a page (the print
    // framework starts it).
    const bool framed = last >= 0;
    if (!framed) last = first;
    if (!view_.Store.IsLoaded()) return 0;
    const wxSize paper = dc.GetSize();
    const wxSize ppi = dc.GetPPI();
    const int PW = paper.x, PH = paper.y, DX = std::max(1, ppi.x), DY = std::max(1, ppi.y);
    // Millimetres times dpi over 25.4, kept in whole numbers: 25 mm at 600 dpi are 150000 / 254 =
    // 590 pixels.
    const int L = MarginMm[dv::MarginLeft] * DX * 10 / 254, R = MarginMm[dv::MarginRight] * DX * 10 / 254;
    const int T = MarginMm[dv::MarginTop] * DY * 10 / 254, B = MarginMm[dv::MarginBottom] * DY * 10 / 254;
    const int PWid = std::max(1, PW - R - L);
    dv::AppState& app = dv::App();
    const ViewState kept(view_);
    // The font is chosen twice. This first choice measures the character width on the printer,
    // from which the size is scaled so that ColsPerPage characters fill the width between the
    // margins. With size 16, 50-pixel characters, 75 columns and 4700 pixels, the size becomes
    // 75200 / 3750 = 20.
    view_.SelectGridFont(dc);
    app.FontSize = std::max(1, static_cast<int>(static_cast<int64_t>(app.FontSize) * PWid /
                                                std::max(1, view_.Grid.CharWidth * ColsPerPage)));
    view_.SelectGridFont(dc);
    // Replaces the font's own line height by an equal share of the printable height, so that the
    // page takes the same RowsPerPage records as in the preview.
    view_.CharHeight = std::max(1, (PH - B - T) / std::max(1, RowsPerPage));
    const int yBottom = PH;
    wxFont numberFont(wxFontInfo(10).FaceName(GridFaceName(app.FontName)));
    int done = 1;
    for (int p = first; p <= last; ++p) {
        if (framed) dc.StartPage();
        // Needed for each page, as it moves the first column and the top record.
        PreparePageState(p);
        view_.GridImageWidth = PW;
        view_.FillGridBackground(dc, wxSize(PW, PH));
        const int c = dv::PageColumn(p, PagesAcross);
        // Each page column moves the grid left by one printable width: with L = 590 and PWid =
        // 4134 the second column starts at -3544.
        view_.DrawGrid(dc, nullptr, L - c * PWid, T);
        dc.SetPen(*wxTRANSPARENT_PEN);
        dc.SetBrush(*wxWHITE_BRUSH);
        // Covers what the shifted grid drew into the side margins, which belongs to the
        // neighbouring pages. This must follow DrawGrid and precede the page number.
        dc.DrawRectangle(0, 0, L, PH);
        dc.DrawRectangle(PW - R, 0, R, PH);
        dc.SetFont(numberFont);
        dc.SetTextForeground(*wxBLACK);
        dc.SetBackgroundMode(wxTRANSPARENT);
        const wxString number = dv::WxFromUtf8(dv::PageNumberText(p));
        const wxSize ext = dc.GetTextExtent(number);
        // The band is two and a half text lines high and ends at the paper's edge. For a line of
        // 40 pixels it is 100 high, and the number starts 30 below its top.
        const int bandTop = yBottom - 2 * ext.y - ext.y / 2;
        dc.DrawText(number, L + (PWid - ext.x) / 2, bandTop + (yBottom - bandTop - ext.y) / 2);
        if (framed) dc.EndPage();
        // A failing DC ends the loop early, but the view is still restored below before 0 is
        // returned.
        if (!dc.IsOk()) {
            done = 0;
            break;
        }
    }
    kept.Restore(view_);
    return done;
}

// Returns 1 when the pages were printed or written to a file, and 0 when the user declined or
// printing failed; the dialog closes on 1.
int CInsatuDlg::PrintPages() {
    // Read directly and not through the method, so the text in the fields stays as typed. The
    // total number of pages is passed to dv::PrintRange along with both values.
    FromPage = std::max(1, dv::ReadBoundedNumber(dv::Utf8FromWx(from_->GetValue()), 1, 1 << 30).Value);
    ToPage = std::max(1, dv::ReadBoundedNumber(dv::Utf8FromWx(to_->GetValue()), 1, 1 << 30).Value);
    dv::Profile& profile = dv::App().GetProfile();
    // The margins are stored before the question below, so they are kept even if the user declines
    // to print.
    profile.WriteInt(kSection, "MarginLmm", MarginMm[dv::MarginLeft]);
    profile.WriteInt(kSection, "MarginRmm", MarginMm[dv::MarginRight]);
    profile.WriteInt(kSection, "MarginTmm", MarginMm[dv::MarginTop]);
    profile.WriteInt(kSection, "MarginBmm", MarginMm[dv::MarginBottom]);
    int hani = 1;
    for (int i = 0; i < 3; ++i)
        if (range_[i]->GetValue()) hani = i + 1;
    const dv::PageRange range = dv::PrintRange(hani, CurrentPage, FromPage, ToPage, TotalPages());
    if (range.AsksFirst() &&
        dv::App().GetUi().MessageBox(this, "100ページ以上あります\n印刷を開始してもよろしいですか",
                                     dv::AppState::AppName(),
                                     dv::mb::YesNo | dv::mb::IconQuestion) != dv::mb::IdYes)
        return 0;
    wxPrintDialogData data(setup_);
    wxPrinter printer(&data);
    GridPrintout printout(*this, range.First, range.Last);
    // Without a chosen printer the desktop's print dialog offers its printers and
    // printing to a file; the desktop's printing would otherwise wait for a printer.
    bool printed = printer.Print(this, &printout, setup_.GetPrinterName().empty());
    // A job the user cancelled reports a different code, so it does not end up in the file.
    if (!printed && wxPrinter::GetLastError() == wxPRINTER_ERROR) {
        // No printer: printing to a file is the printer. The pages go to a PostScript
        // file on the desktop.
        const std::string path = dv::GetDesktopOutputPath(this, "ドラベルトン.ps");
        if (path.empty()) return 0;
        // A copy, so that the file name and the file mode do not stay in the dialog's printer
        // set-up.
        wxPrintData toFile(setup_);
        toFile.SetFilename(dv::WxFromPath(path));
        toFile.SetPrintMode(wxPRINT_MODE_FILE);
        wxPostScriptDC dc(toFile);
        if (!dc.IsOk() || !dc.StartDoc(W("ドラベルトン"))) return 0;
        // A last page that is not negative makes RenderPages start and end each page itself, as no
        // print framework is involved here.
        printed = RenderPages(dc, range.First, range.Last) == 1;
        dc.EndDoc();
    }
    // The print framework ran its own modal loop over the windows: the view is laid out
    // and painted again now, not at its next event.
    view_.RecalcLayout();
    if (wxWindow* frame = wxGetTopLevelParent(&view_)) frame->Refresh();
    return printed ? 1 : 0;
}
