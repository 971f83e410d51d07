#include "view/SearchList.h"

#include <wx/dcclient.h>
#include <wx/display.h>
#include <wx/menu.h>
#include <wx/propgrid/editors.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/utils.h>

#include <algorithm>

#include "common/AppState.h"
#include "common/Message.h"
#include "platform/Cp932.h"
#include "platform/WxPopupMenu.h"
#include "platform/WxText.h"
#include "view/ChildView.h"
#include "view/SearchBoxes.h"

namespace dv {

namespace {

wxColour Bgr(unsigned long c) {
    return wxColour(static_cast<unsigned char>(c & 0xFF), static_cast<unsigned char>((c >> 8) & 0xFF),
                    static_cast<unsigned char>((c >> 16) & 0xFF));
}

constexpr int IdShowHit = 657, IdLarger = 655, IdSmaller = 656;

// The hit rows open no edit box: a click selects the row, and a double-click anywhere
// on it reaches the grid, which shows the hit.
class HitRowEditor : public wxPGEditor {
public:
    wxString GetName() const override { return "HitRow"; }
    wxPGWindowList CreateControls(wxPropertyGrid*, wxPGProperty*, const wxPoint&,
                                  const wxSize&) const override {
        return wxPGWindowList(nullptr);
    }
    void UpdateControl(wxPGProperty*, wxWindow*) const override {}
    bool OnEvent(wxPropertyGrid*, wxPGProperty*, wxWindow*, wxEvent&) const override { return false; }
};

wxPGEditor* HitRowEditorClass() {
    static wxPGEditor* editor = wxPropertyGrid::RegisterEditorClass(new HitRowEditor);
    return editor;
}

} // namespace

// ---- CHitGridCtrl ---------------------------------------------------------------------------

CHitGridCtrl::CHitGridCtrl(wxWindow* parent, CChildView* view)
    : wxPropertyGrid(parent, 2, wxDefaultPosition, wxDefaultSize,
                     wxPG_DEFAULT_STYLE | wxPG_HIDE_MARGIN | wxPG_BOLD_MODIFIED),
      view_(view) {
    HitFontSize = std::clamp(App().GetProfile().GetInt("HitGrid", "FontSize", 12), 8, 30);
    // The rows are painted here and the paint event ends here. Passed on to the grid's
    // own handler in its event table, the rows of a list opened from the term box of a
    // Japanese X session (whose input method gives the grid an X window of its own)
    // never reached the screen: it kept what lay beneath.
    Bind(wxEVT_PAINT, [this](wxPaintEvent& e) { OnPaint(e); });
    Bind(wxEVT_PG_DOUBLE_CLICK, [this](wxPropertyGridEvent& e) {
        ShowSelectedHit();
        e.Skip();
    });
    Bind(wxEVT_RIGHT_UP, [this](wxMouseEvent&) {
        wxMenu menu;
        menu.Append(IdShowHit, W("ビューの中央に表示(&V)\tWClick"))->Enable(GetSelection() != nullptr);
        menu.Append(IdLarger, W("文字を大きく(&B)\tCtrl + Wheel ↑"))->Enable(HitFontSize < 30);
        menu.Append(IdSmaller, W("文字を小さく(&S)\tCtrl + Wheel ↓"))->Enable(HitFontSize > 8);
        PopupMenuThenRun(menu, [&] { PopupMenu(&menu); });
    });
    Bind(wxEVT_MENU, [this](wxCommandEvent& e) {
        if (e.GetId() == IdShowHit) ShowSelectedHit();
        if (e.GetId() == IdLarger) OnHitFontLarger();
        if (e.GetId() == IdSmaller) OnHitFontSmaller();
    });
    Bind(wxEVT_MOUSEWHEEL, [this](wxMouseEvent& e) {
        if (e.GetModifiers() == wxMOD_CONTROL) {
            e.GetWheelRotation() > 0 ? OnHitFontLarger() : OnHitFontSmaller();
            return;
        }
        e.Skip();
    });
}

CHitGridCtrl::~CHitGridCtrl() {
    if (!HasApp()) return;
    Profile& p = App().GetProfile();
    p.WriteInt("HitGrid", "FontSize", HitFontSize);
    p.WriteInt("HitGrid", "LeftColumnW", GetSplitterPosition());
}

void CHitGridCtrl::ApplyHitGridFont() {
    wxFont f = wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT);
    const int ppi = wxDisplay().GetPPI().y > 0 ? wxDisplay().GetPPI().y : 96;
    f.SetPixelSize(wxSize(0, HitFontSize * ppi / 72));
    HitFont = f;
    SetFont(HitFont);
    Refresh();
}

void CHitGridCtrl::ShowSelectedHit() {
    wxPGProperty* p = GetSelection();
    if (!p || !view_) return;
    long n = 0;
    if (!p->GetLabel().ToLong(&n) || n <= 0 || n > Hits.HitCount) return;
    view_->ScrollToCell(Hits.HitRecords[static_cast<size_t>(n - 1)],
                        HitCentreColumn(Hits, static_cast<int>(n - 1)), 1);
}

void CHitGridCtrl::ChangeFontSize(int delta) {
    const int size = std::clamp(HitFontSize + delta, 8, 30);
    if (size == HitFontSize) return;
    HitFontSize = size;
    ApplyHitGridFont();
    if (auto* list = dynamic_cast<CSearchList*>(GetParent())) list->LayoutHitGrid();
}

void CHitGridCtrl::OnHitFontLarger() {
    ChangeFontSize(1);
}
void CHitGridCtrl::OnHitFontSmaller() {
    ChangeFontSize(-1);
}

// ---- CSearchList ----------------------------------------------------------------------------

namespace {
CSearchList* g_searchList = nullptr;
}

CSearchList* TheSearchList() {
    return g_searchList;
}

CSearchList::CSearchList(wxWindow* parent, CChildView* view)
    : wxDialog(parent, wxID_ANY, W("検索結果一覧"), wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER),
      view_(view) {
    g_searchList = this;
    Profile& p = App().GetProfile();
    grid_ = new CHitGridCtrl(this, view);
    // Added to the grid's own extra styles (its native double buffering among them).
    grid_->SetExtraStyle(grid_->GetExtraStyle() | wxPG_EX_HELP_AS_TOOLTIPS);
    // The grid fills the client area whatever size the window takes, before and after it
    // is shown.
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(grid_, 1, wxEXPAND);
    SetSizer(sizer);
    const wxSize resourceSize = ConvertDialogToPixels(wxSize(165, 234));
    int x = p.GetInt("SearchList", "LastPX", 0), y = p.GetInt("SearchList", "LastPY", 0);
    if (x == 0 && y == 0) {
        SetSize(resourceSize);
        CentreOnParent();
    } else {
        const wxRect area = wxDisplay().GetClientArea();
        x = std::clamp(x, 0, std::max(area.width - resourceSize.x, 0));
        y = std::clamp(y, 0, std::max(area.height - resourceSize.y, 0));
        SetSize(x, y, std::max(p.GetInt("SearchList", "LastSX", resourceSize.x), 100),
                std::max(p.GetInt("SearchList", "LastSY", resourceSize.y), 100));
    }
    grid_->ApplyHitGridFont();
    LeftColumnWidth = p.GetInt("HitGrid", "LeftColumnW", 40);
    FillHitGrid();
    LayoutHitGrid();
    Bind(wxEVT_SIZE, [this](wxSizeEvent& e) {
        e.Skip();
        CallAfter([this] { LayoutHitGrid(); });
    });
    Bind(wxEVT_SHOW, [this](wxShowEvent& e) {
        e.Skip();
        if (e.IsShown()) CallAfter([this] { LayoutHitGrid(); });
    });
    Bind(wxEVT_MOVE, &CSearchList::OnMoved, this);
    Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent&) { HideList(); });
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { HideList(); }, wxID_CANCEL);
    // Escape closes the list as its close box does (it has no cancel button of its own).
    Bind(wxEVT_CHAR_HOOK, [this](wxKeyEvent& e) {
        if (e.GetKeyCode() == WXK_ESCAPE && e.GetModifiers() == wxMOD_NONE)
            HideList();
        else
            e.Skip();
    });
}

void CSearchList::HideList() {
    Hide();
    App().SearchListVisible = 0;
}

CSearchList::~CSearchList() {
    if (g_searchList == this) g_searchList = nullptr;
    if (!HasApp()) return;
    Profile& p = App().GetProfile();
    const wxRect r = GetRect();
    p.WriteInt("SearchList", "LastPX", r.x);
    p.WriteInt("SearchList", "LastPY", r.y);
    p.WriteInt("SearchList", "LastSX", r.width);
    p.WriteInt("SearchList", "LastSY", r.height);
}

int CSearchList::CollectSearchHits() {
    if (!view_) return 0;
    const std::string term = ShellSearchBoxes().GetSearchTerm(0);
    if (term.empty() || !view_->Store.IsLoaded()) return 0;
    SearchTerm = term;
    dv::CollectSearchHits(view_->Store, term, grid_->Hits);
    SetTitle(WxFromUtf8(SearchListTitle(grid_->Hits.HitCount)));
    return 1;
}

void CSearchList::FillHitGrid() {
    grid_->Clear();
    grid_->SetCellBackgroundColour(Bgr(0xE3FEFF));
    grid_->SetCellTextColour(Bgr(0x113523));
    grid_->SetCaptionBackgroundColour(Bgr(0xF3C8B6));
    grid_->SetCaptionTextColour(Bgr(0x316621));
    grid_->SetLineColour(Bgr(0xE2CFC0));
    auto* group = grid_->Append(new wxPropertyCategory(W("検索結果")));
    const SearchHitList& h = grid_->Hits;
    for (int i = 0; i < h.HitCount; ++i) {
        const wxString text = WxFromUtf8(Cp932ToUtf8(h.HitTexts[static_cast<size_t>(i)], " "));
        auto* row =
            new wxStringProperty(wxString::Format("%d", i + 1), wxString::Format("hit%d", i + 1), text);
        grid_->AppendIn(group, row);
        row->SetEditor(HitRowEditorClass());
        row->SetHelpString(text);
        grid_->SetPropertyReadOnly(row, true);
    }
    widest_ = -1;
}

int CSearchList::WidestHitWidth() {
    const int fontHeight = grid_->GetFont().GetPixelSize().y;
    if (widest_ >= 0 && widestFont_ == fontHeight) return widest_;
    wxClientDC dc(grid_);
    dc.SetFont(grid_->GetFont());
    widest_ = 0;
    for (wxPropertyGridIterator it = grid_->GetIterator(); !it.AtEnd(); ++it)
        if (!(*it)->IsCategory()) widest_ = std::max(widest_, dc.GetTextExtent((*it)->GetValueAsString()).x);
    widestFont_ = fontHeight;
    return widest_;
}

void CSearchList::LayoutHitGrid() {
    if (!grid_) return;
    Layout();
    if (grid_->GetSize() != GetClientSize()) grid_->SetSize(GetClientSize());
    // A hit line wider than the list scrolls sideways: the grid is made as wide as the
    // widest line. Else the grid keeps the columns' widths of the size it had when they
    // were last set (it was sized before it was shown): the hit column is made to reach
    // its right edge.
    const int splitter = std::max(LeftColumnWidth, 10);
    const int wanted = splitter + WidestHitWidth() + grid_->FromDIP(16);
    grid_->SetVirtualWidth(wanted > grid_->GetClientSize().x ? wanted : -1);
    grid_->GetState()->CheckColumnWidths();
    grid_->SetSplitterPosition(splitter);
    grid_->RefreshGrid();
    grid_->Refresh();
}

void CSearchList::OnMoved(wxMoveEvent& event) {
    event.Skip();
    // Only a move by the user's drag snaps to a screen edge.
    if (!wxGetMouseState().LeftIsDown()) return;
    const wxPoint cursor = wxGetMousePosition();
    const wxRect screen = wxDisplay().GetClientArea();
    const int w = screen.width, h = screen.height;
    if (cursor.x < 20)
        SetSize(0, 0, w / 5, h);
    else if (cursor.x > w - 20)
        SetSize(w - w / 5, 0, w / 5, h);
    else if (cursor.y < 20)
        SetSize(0, 0, w, h / 5);
    else if (cursor.y > h - 20)
        SetSize(0, h - h / 5, w, h / 5);
}

void ToggleSearchList(wxWindow* mainWindow, CChildView& view) {
    AppState& app = App();
    if (ShellSearchBoxes().GetSearchTerm(0).empty()) {
        MessageBoxById(mainWindow, "", 30341, mb::Ok | mb::IconError);
        return;
    }
    CSearchList* list = TheSearchList();
    if (!list) {
        list = new CSearchList(mainWindow, &view);
        app.SearchListVisible = 1;
        list->Show();
        list->CollectSearchHits();
        list->FillHitGrid();
        list->LayoutHitGrid();
        return;
    }
    if (app.SearchListVisible) {
        list->Hide();
        app.SearchListVisible = 0;
        return;
    }
    app.SearchListVisible = 1;
    list->Show();
    if (ShellSearchBoxes().GetSearchTerm(0) != list->SearchTerm) {
        list->CollectSearchHits();
        list->FillHitGrid();
    }
    list->LayoutHitGrid();
    // The keys go back to the main window; the aligned-field display is turned off.
    mainWindow->SetFocus();
    app.FieldAlign = 0;
    view.RecalcLayout();
}

void ReSearch(CChildView& /*view*/) {
    CSearchList* list = TheSearchList();
    if (!list || !App().SearchListVisible) return;
    list->CollectSearchHits();
    list->FillHitGrid();
    list->LayoutHitGrid();
}

} // namespace dv
