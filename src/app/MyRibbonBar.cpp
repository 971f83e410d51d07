#include "app/MyRibbonBar.h"

#include <algorithm>
#include <functional>
#include <map>
#include <utility>

#include <wx/artprov.h>
#include <wx/bmpbuttn.h>
#include <wx/colordlg.h>
#include <wx/combobox.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/display.h>
#include <wx/eventfilter.h>
#include <wx/menu.h>
#include <wx/popupwin.h>
#include <wx/ribbon/art.h>
#include <wx/ribbon/buttonbar.h>
#include <wx/ribbon/page.h>
#include <wx/ribbon/panel.h>
#include <wx/ribbon/toolbar.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/weakref.h>

#include "app/AppSettings.h"
#include "app/CommandIds.h"
#include "app/ProcessingCombo.h"
#include "app/ProcessingTable.h"
#include "common/Message.h"
#include "office/commands/OfficeCommands.h"
#include "platform/Cp932.h"
#include "platform/WxPopupMenu.h"
#include "platform/WxText.h"
#include "platform/WxWait.h"
#include "view/ViewCommands.h"

namespace {

namespace cmd = dv::cmd;

using dv::W;

// Ribbon labels show the mnemonic letter without its "&".
wxString Label(const char* caption) {
    return wxStripMenuCodes(W(caption), wxStrip_Mnemonics);
}

// A square icon in the colour of the command's category, with a short badge text.
wxBitmap MakeIcon(int size, const wxColour& tint, const wxString& badge) {
    wxBitmap bmp(size, size);
    wxMemoryDC dc(bmp);
    dc.SetBackground(*wxWHITE_BRUSH);
    dc.Clear();
    dc.SetBrush(wxBrush(tint));
    dc.SetPen(wxPen(tint.ChangeLightness(70)));
    dc.DrawRoundedRectangle(1, 1, size - 2, size - 2, size / 6);
    if (!badge.empty()) {
        // A single character stays legible on the small pictures.
        wxFont font(wxFontInfo(size >= 32 ? 10 : badge.length() == 1 ? 8 : 6).Bold());
        dc.SetFont(font);
        dc.SetTextForeground(*wxWHITE);
        wxSize ext = dc.GetTextExtent(badge);
        dc.DrawText(badge, (size - ext.x) / 2, (size - ext.y) / 2);
    }
    dc.SelectObject(wxNullBitmap);
    bmp.SetMask(new wxMask(bmp, *wxWHITE));
    return bmp;
}

wxBitmap Swatch(int size, dv::Colour c) {
    wxBitmap bmp(size, size);
    wxMemoryDC dc(bmp);
    dc.SetBrush(c == dv::NoColour ? *wxTRANSPARENT_BRUSH : wxBrush(dv::FromRef(c)));
    dc.SetPen(*wxBLACK_PEN);
    dc.SetBackground(*wxWHITE_BRUSH);
    dc.Clear();
    dc.DrawRectangle(0, 0, size, size);
    dc.SelectObject(wxNullBitmap);
    return bmp;
}

const wxColour kCategoryTint[CMyRibbonBar::CategoryCount] = {
    wxColour(70, 110, 170), wxColour(60, 130, 80),  wxColour(170, 90, 50),   wxColour(120, 80, 160),
    wxColour(40, 130, 150), wxColour(160, 120, 30), wxColour(110, 110, 110), wxColour(180, 70, 110),
};

// The index of a category in CategoryNames, or -1.
int CategoryIndex(const std::string& name) {
    for (int i = 0; i < CMyRibbonBar::CategoryCount; ++i)
        if (name == CMyRibbonBar::CategoryNames[i]) return i;
    return -1;
}

// The goal-phrase category groups its commands under drop-down group buttons.
struct GoalGroup {
    int Id;
    const char* Caption;
    std::vector<int> Numbers;
};
const std::vector<GoalGroup>& GoalGroups() {
    static const std::vector<GoalGroup> groups = {
        {cmd::ID_CHANGE_BTN, "変換", {3, 1003, 4, 21, 26, 27, 83, 44, 45}},
        {cmd::ID_UNION_BTN, "結合", {10, 29, 32, 74, 67, 86}},
        {cmd::ID_SEP_BTN, "分割", {12, 30, 33, 38, 69, 70, 73}},
        {cmd::ID_ADD_BTN, "追加", {0, 1, 13, 15, 11, 41, 85, 88, 89, 90, 20}},
        {cmd::ID_DEL_BTN, "削除", {6, 7, 22, 25, 47, 49, 55, 68, 80, 19}},
        {cmd::ID_SEIKEI_BTN, "整形", {5, 8, 9, 42, 43, 51, 79}},
        {cmd::ID_REP_BTN, "置換", {16, 17, 14, 60, 84, 56}},
        {cmd::ID_TOTUGO_BTN, "突合", {23, 31, 64}},
        {cmd::ID_FURIWAKE_BTN, "振り分け", {37, 48, 50, 28}},
        {cmd::ID_CNT_BTN, "数取", {39, 40, 72, 75, 82}},
        {cmd::ID_TOTAL_BTN, "集計", {62, 65, 77, 78}},
        {cmd::ID_OCR_BTN, "OCR", {61}},
        {cmd::ID_ETC_BTN, "その他", {18, 24, 34, 35, 36, 46, 59, 63, 81, 87}},
    };
    return groups;
}

// The rows of group `groupId`'s numbers. A number without a row is a fault of the
// tables: named (the tests fail on it) and left out.
std::vector<const dv::ProcessingEntry*> GroupEntries(int groupId) {
    std::vector<const dv::ProcessingEntry*> entries;
    for (const auto& g : GoalGroups())
        if (g.Id == groupId)
            for (int n : g.Numbers) {
                const dv::ProcessingEntry* e = dv::FindProcessing(n);
                if (e)
                    entries.push_back(e);
                else
                    wxFAIL_MSG(wxString::Format(
                        "goal group %s: processing %d has no row in ProcessingTable.cpp", W(g.Caption), n));
            }
    return entries;
}

// The caption of a frame command; a command missing from the frame's table is named.
const char* FrameCaption(int id) {
    const dv::FrameCommand* c = dv::FindFrameCommand(id);
    wxCHECK_MSG(c, "",
                wxString::Format("command %d has no row in the frame commands (ProcessingTable.cpp)", id));
    return c->Caption;
}

// Seven columns of colours offered by each colour button.
const dv::Colour kPalette[] = {
    0x000000, 0x404040, 0x808080, 0xC0C0C0, 0xDEDEDE, 0xF7F7F7, 0xFFFFFF, //
    0x0000FF, 0x0080FF, 0x00FFFF, 0x00FF00, 0xFFFF00, 0xFF0000, 0xFF00FF, //
    0x000080, 0x004080, 0x008080, 0x008000, 0x808000, 0x800000, 0x800080, //
    0xCBA88D, 0xFFE7CE, 0xB5F7E7, 0xFFBF68, 0xEADBD0, 0xC0FFFF, 0xFFC0FF, //
};

// A panel of the ribbon. Folded for want of room, a panel shows its buttons in a popup
// when clicked; the toolkit moves them into the popup while it is open, and shows or
// hides them when a change of size unfolds or folds the panel. A panel unfolded while
// its buttons stand in the popup would show none, and they would come back hidden: so
// the popup closes before the panel changes size. The popup takes the panel's best
// size, which is no wider than the screen: the buttons take a narrower layout there.
// A bar of buttons whose narrowest layout (three rows) is still wider than the screen
// shows in a popup of its own instead: its buttons in several bars, one below the other,
// each as wide as the screen holds (a popup of rows).
class CRibbonPanel : public wxRibbonPanel {
public:
    CRibbonPanel(wxWindow* parent, const wxString& label, const wxBitmap& icon = wxNullBitmap,
                 long style = wxRIBBON_PANEL_DEFAULT_STYLE)
        : wxRibbonPanel(parent, wxID_ANY, label, icon, wxDefaultPosition, wxDefaultSize, style) {
        // Before the toolkit's own handling of the click, which opens its popup.
        Bind(wxEVT_LEFT_DOWN, [this](wxMouseEvent& e) {
            if (rowsPopup_) {
                CloseRowsPopup();
                return;
            }
            // A second click closes the toolkit's popup.
            if (GetExpandedPanel()) FocusOffExpandedChildren();
            if (!IsMinimised() || GetExpandedPanel() || !OpenRowsPopup()) e.Skip();
        });
    }

    // Closes the toolkit's popup. Its controls go back into the ribbon; one of them that
    // keeps the keyboard focus as it goes (a search box typed in) would leave the popup's
    // window with a focus it no longer holds, which the toolkit does not survive: the
    // popup's panel takes the focus first.
    void HideExpandedPopup() {
        if (!GetExpandedPanel()) return;
        FocusOffExpandedChildren();
        HideExpanded();
    }
    ~CRibbonPanel() override { CloseRowsPopup(); }

    // A button of the panel's bar as it was added, for the popup of rows.
    struct Button {
        int Id;
        wxString Label;
        wxBitmap Large, Small, LargeOff, SmallOff;
        wxRibbonButtonKind Kind;
        wxString Help;
    };
    std::vector<Button> Buttons;
    // Whether the command of a button is enabled and shown pressed.
    std::function<std::pair<bool, bool>(int id)> ButtonState;

    // The popup of rows while it is open, else nullptr.
    wxWindow* RowsPopup() const { return rowsPopup_; }
    // Out of sight at once; the window goes once the event in hand is done.
    void CloseRowsPopup() {
        wxWindow* popup = std::exchange(rowsPopup_, nullptr);
        if (!popup) return;
        if (popup->IsShown()) dv::HideAndRepaintBelow(*popup);
        popup->Destroy();
    }

    // Measures the panel from its content, once, while it stands whole with its controls
    // shown (realised on a page that has not folded it yet). The toolkit's own figures
    // depend on what it did since: once a panel has folded, shown its popup (its controls
    // move there) or been realised on a hidden page, the size its sizer needs comes out
    // near nothing. The page's layout takes these figures, so that it depends on its
    // width alone.
    void MeasureWhole() {
        if (measured_ || !m_art) return;
        wxSize content;
        if (wxSizer* sizer = GetSizer())
            content = sizer->CalcMin();
        else if (GetChildren().GetCount() == 1)
            content = GetChildren().GetFirst()->GetData()->GetMinSize();
        wxClientDC dc(this);
        leastWhole_ = m_art->GetPanelSize(dc, this, content, nullptr);
        folded_ = m_minimised_size;
        sized_ = GetSizer() != nullptr;
        measured_ = true;
    }
    // The toolkit decides from its own figure whether the panel shows folded at the size
    // the page gives it: that figure is kept at the measured one.
    void KeepMeasure() {
        if (measured_) m_smallest_unminimised_size = leastWhole_;
    }
    bool Realize() override {
        const bool ok = wxRibbonPanel::Realize();
        KeepMeasure();
        return ok;
    }
    // The size at which the panel shows as its folded button.
    wxSize FoldedSize() const { return folded_; }
    // Its narrowest size but folded: its smallest layout, or what its sizer needs.
    wxSize LeastWholeSize() const { return leastWhole_; }
    // Laid out by a sizer: it has one layout only.
    bool SizerLaidOut() const { return sized_; }
    // Whether the panel may fold (set once realised, on a page that decides the folding
    // itself).
    void AllowFolding(bool allow) {
        if (allow)
            m_flags &= ~wxRIBBON_PANEL_NO_AUTO_MINIMISE;
        else
            m_flags |= wxRIBBON_PANEL_NO_AUTO_MINIMISE;
    }

protected:
    void DoSetSize(int x, int y, int width, int height, int sizeFlags) override {
        const wxSize now = GetSize();
        if ((width >= 0 && width != now.x) || (height >= 0 && height != now.y)) {
            HideExpandedPopup();
            CloseRowsPopup();
        }
        wxRibbonPanel::DoSetSize(x, y, width, height, sizeFlags);
    }

    wxSize DoGetBestSize() const override {
        const wxSize best = wxRibbonPanel::DoGetBestSize();
        const int room = wxDisplay(this).GetClientArea().GetWidth();
        auto* bar = GetChildren().GetCount() == 1
                        ? wxDynamicCast(GetChildren().GetFirst()->GetData(), wxRibbonControl)
                        : nullptr;
        if (best.x <= room || !bar || !m_art) return best;
        wxSize outer = best;
        ShrinkWithin(bar, room, bar->GetBestSize(), outer);
        return outer;
    }

private:
    void FocusOffExpandedChildren() {
        wxRibbonPanel* expanded = GetExpandedPanel();
        for (wxWindow* w = wxWindow::FindFocus(); w && expanded; w = w->GetParent())
            if (w->GetParent() == expanded) {
                expanded->SetFocus();
                return;
            }
    }

    // The bar's layout as wide as `room` allows with its panel's borders, or its
    // narrowest; the size of the panel round it in `outer`.
    wxSize WidestWithin(wxRibbonButtonBar* bar, int room, wxSize& outer) {
        const wxSize inner = bar->GetBestSize();
        wxClientDC dc(this);
        outer = m_art->GetPanelSize(dc, this, inner, nullptr);
        return ShrinkWithin(bar, room, inner, outer);
    }
    // Takes the bar's next smaller layouts from `inner` while the panel round it
    // (`outer`, which it updates) is wider than `room`; the layout reached.
    wxSize ShrinkWithin(wxRibbonControl* bar, int room, wxSize inner, wxSize& outer) const {
        wxClientDC dc(const_cast<CRibbonPanel*>(this));
        while (outer.x > room) {
            const wxSize smaller = bar->GetNextSmallerSize(wxHORIZONTAL, inner);
            if (smaller.x >= inner.x) break;
            inner = smaller;
            outer = m_art->GetPanelSize(dc, this, inner, nullptr);
        }
        return inner;
    }

    // Opens the popup of rows when the panel's one bar is too wide for the screen in
    // every layout; false when the toolkit's popup holds it.
    bool OpenRowsPopup() {
        auto* bar = GetChildren().GetCount() == 1
                        ? wxDynamicCast(GetChildren().GetFirst()->GetData(), wxRibbonButtonBar)
                        : nullptr;
        const int room = wxDisplay(this).GetClientArea().GetWidth();
        wxSize outer;
        if (!bar || !m_art || Buttons.empty()) return false;
        WidestWithin(bar, room, outer);
        if (outer.x <= room) return false;

        auto* popup = new wxFrame(nullptr, wxID_ANY, GetLabel(), wxDefaultPosition, wxDefaultSize,
                                  wxFRAME_NO_TASKBAR | wxBORDER_NONE);
        auto* panel = new CRibbonPanel(popup, GetLabel(), m_minimised_icon, wxRIBBON_PANEL_NO_AUTO_MINIMISE);
        panel->SetArtProvider(m_art);
        // The fewest rows whose bars each fit: the buttons shared out in order, whole
        // columns of three to a bar.
        const size_t count = Buttons.size();
        wxSize content;
        for (size_t rows = 2; rows <= count; ++rows) {
            panel->DestroyChildren();
            const size_t columns = (count + 2) / 3;
            const size_t perBar = std::max<size_t>(1, (columns + rows - 1) / rows) * 3;
            auto* sizer = new wxBoxSizer(wxVERTICAL);
            content = wxSize();
            bool fits = true;
            for (size_t first = 0; first < count; first += perBar) {
                // Made in the ribbon, which keeps the buttons' pictures, then moved.
                auto* rowBar = new wxRibbonButtonBar(this);
                for (size_t i = first; i < std::min(count, first + perBar); ++i) {
                    const Button& b = Buttons[i];
                    rowBar->AddButton(b.Id, b.Label, b.Large, b.Small, b.LargeOff, b.SmallOff, b.Kind,
                                      b.Help);
                    if (ButtonState) {
                        const auto [enabled, checked] = ButtonState(b.Id);
                        rowBar->EnableButton(b.Id, enabled);
                        if (b.Kind == wxRIBBON_BUTTON_TOGGLE) rowBar->ToggleButton(b.Id, checked);
                    }
                }
                rowBar->Reparent(panel);
                rowBar->Show();
                rowBar->Realize();
                wxSize rowOuter;
                const wxSize inner = WidestWithin(rowBar, room, rowOuter);
                fits &= rowOuter.x <= room;
                rowBar->SetMinSize(inner);
                sizer->Add(rowBar, 0, wxALIGN_LEFT);
                content.x = std::max(content.x, inner.x);
                content.y += inner.y;
            }
            panel->SetSizer(sizer);
            if (fits) break;
        }
        wxClientDC dc(panel);
        outer = m_art->GetPanelSize(dc, panel, content, nullptr);
        popup->SetClientSize(outer);
        panel->SetSize(outer);
        panel->Realize();
        panel->Layout();
        popup->Move(
            GetExpandedPosition(wxRect(GetScreenPosition(), GetSize()), outer, m_preferred_expand_direction)
                .GetTopLeft());
        // A command chosen in the popup goes on from the folded panel, as from the
        // toolkit's popup.
        auto goOn = [this](wxRibbonButtonBarEvent& e) {
            wxRibbonButtonBarEvent command(e);
            ProcessWindowEvent(command);
        };
        popup->Bind(wxEVT_RIBBONBUTTONBAR_CLICKED, goOn);
        popup->Bind(wxEVT_RIBBONBUTTONBAR_DROPDOWN_CLICKED, goOn);
        // Another program's window taken to the front closes it, as it does the toolkit's.
        popup->Bind(wxEVT_ACTIVATE, [this, popup](wxActivateEvent& e) {
            e.Skip();
            if (!e.GetActive())
                CallAfter([this, popup] {
                    if (rowsPopup_ == popup && !wxGetActiveWindow()) CloseRowsPopup();
                });
        });
        rowsPopup_ = popup;
        popup->Show();
        return true;
    }

    bool measured_ = false;
    bool sized_ = false;
    wxSize leastWhole_, folded_;
    wxFrame* rowsPopup_ = nullptr;
};

// The home page: its panels fold one after the other, in the order given, as the window
// narrows, each whole or folded to its button, so that every panel stands within the
// page at any width the frame allows and the page never shows its scroll arrows. (The
// toolkit's own folding takes the widest panel first and cannot fold a panel laid out by
// a sizer: that one would be cut inside its box.)
class CHomePage : public wxRibbonPage {
public:
    CHomePage(wxRibbonBar* parent, const wxString& label) : wxRibbonPage(parent, wxID_ANY, label) {
        Bind(wxEVT_IDLE, &CHomePage::OnIdle, this);
    }

    // The panels in the order they fold, the first first.
    std::vector<CRibbonPanel*> FoldOrder;

    // A page resized while another one was shown gets no size event: it is laid out
    // for its size when it shows.
    bool Show(bool show = true) override {
        const bool changed = wxRibbonPage::Show(show);
        if (show) Layout();
        return changed;
    }

    bool Realize() override {
        const bool ok = wxRibbonPage::Realize();
        for (CRibbonPanel* panel : FoldOrder) {
            panel->MeasureWhole();
            panel->AllowFolding(true);
        }
        Layout();
        return ok;
    }

    bool Layout() override {
        if (!m_art || FoldOrder.empty()) return wxRibbonPage::Layout();
        std::vector<CRibbonPanel*> panels;
        for (wxWindow* child : GetChildren())
            if (auto* panel = dynamic_cast<CRibbonPanel*>(child); panel && panel->IsShown())
                panels.push_back(panel);
        for (CRibbonPanel* panel : panels) panel->KeepMeasure();
        const int gap = m_art->GetMetric(wxRIBBON_ART_PANEL_X_SEPARATION_SIZE);
        const int left = m_art->GetMetric(wxRIBBON_ART_PAGE_BORDER_LEFT_SIZE);
        const int top = m_art->GetMetric(wxRIBBON_ART_PAGE_BORDER_TOP_SIZE);
        const int room = GetSize().x - left - m_art->GetMetric(wxRIBBON_ART_PAGE_BORDER_RIGHT_SIZE);
        const int height =
            std::max(0, GetSize().y - top - m_art->GetMetric(wxRIBBON_ART_PAGE_BORDER_BOTTOM_SIZE));
        if (GetSize().x <= 0 || height <= 0) return true;
        // Each panel at its narrowest layout but folded.
        std::vector<wxSize> sizes;
        for (CRibbonPanel* panel : panels) sizes.emplace_back(panel->LeastWholeSize().x, height);
        auto total = [&] {
            int w = gap * std::max<int>(0, static_cast<int>(sizes.size()) - 1);
            for (const wxSize& s : sizes) w += s.x;
            return w;
        };
        auto indexOf = [&](CRibbonPanel* panel) {
            return static_cast<size_t>(std::find(panels.begin(), panels.end(), panel) - panels.begin());
        };
        // Too wide: some panels fold. Of the sets of panels that make the page fit, the
        // one that folds the panels early in the order rather than late (the first one,
        // the search commands, always among them): a panel late in the order stays whole
        // whenever folding earlier ones makes room.
        const size_t order = std::min<size_t>(FoldOrder.size(), 16);
        std::vector<size_t> at(order);
        for (size_t k = 0; k < order; ++k) at[k] = indexOf(FoldOrder[k]);
        auto widthWith = [&](unsigned set) {
            int w = total();
            for (size_t k = 0; k < order; ++k)
                if ((set >> k & 1u) && at[k] < panels.size())
                    w += FoldOrder[k]->FoldedSize().x - sizes[at[k]].x;
            return w;
        };
        unsigned chosen = 0;
        if (total() > room) {
            chosen = (1u << order) - 1;
            for (unsigned set = 1; set < chosen; set += 2)
                if (widthWith(set) <= room) chosen = set;
        }
        std::vector<bool> folded(panels.size(), false);
        for (size_t k = 0; k < order; ++k)
            if ((chosen >> k & 1u) && at[k] < panels.size() &&
                FoldOrder[k]->FoldedSize().IsFullySpecified()) {
                sizes[at[k]] = wxSize(FoldOrder[k]->FoldedSize().x, height);
                folded[at[k]] = true;
            }
        // The room left goes to wider layouts, the panel that folds last first.
        for (bool grew = true; grew;) {
            grew = false;
            for (auto it = FoldOrder.rbegin(); it != FoldOrder.rend(); ++it) {
                const size_t i = indexOf(*it);
                if (i == panels.size() || folded[i] || (*it)->SizerLaidOut()) continue;
                const wxSize next = (*it)->GetNextLargerSize(wxHORIZONTAL, sizes[i]);
                if (next.x <= sizes[i].x || total() - sizes[i].x + next.x > room) continue;
                sizes[i] = next;
                grew = true;
            }
        }
        if (total() > room) {
            // Narrower than every panel folded: the toolkit's scrolling.
            return wxRibbonPage::Layout();
        }
        if (m_scroll_buttons_visible) {
            // The page was narrowed for the scroll arrows: hiding them gives it back its
            // full width (and lays it out for that already). The sizes measured above are
            // for the narrower page, so it is laid out again at the size it has now.
            HideScrollButtons();
            return Layout();
        }
        int x = left;
        laidOut_ = GetSize();
        placed_.clear();
        for (size_t i = 0; i < panels.size(); ++i) {
            panels[i]->SetSize(x, top, sizes[i].x, height);
            placed_.emplace_back(panels[i], panels[i]->GetRect());
            x += sizes[i].x + gap;
        }
        Refresh();
        return true;
    }

private:
    void OnIdle(wxIdleEvent& event) {
        event.Skip();
        // Sized or its panels moved without this page's layout (a size the toolkit gave
        // it while hidden, its own layout of the page): they are placed again.
        bool moved = GetSize() != laidOut_;
        for (const auto& [panel, rect] : placed_) moved |= panel->GetRect() != rect;
        if (moved && IsShown()) Layout();
    }

    std::vector<std::pair<wxWindow*, wxRect>> placed_;
    wxSize laidOut_; // the page's size when it was laid out
};

constexpr int kMenuComboId = cmd::ID_MENU_COMBO;
constexpr int kSearchText1Id = cmd::ID_SEARCH_TEXT1;
constexpr int kSearchText2Id = cmd::ID_SEARCH_TEXT2;

} // namespace

const char* const CMyRibbonBar::HitLenCaptions[5] = {
    "前後80バイト(&1)", "前後160バイト(&2)", "前後240バイト(&3)", "前後320バイト(&4)", "前後400バイト(&5)",
};

const char* const CMyRibbonBar::CategoryNames[CategoryCount] = {
    "ホーム", "ファイル", "レコード", "フィールド", "文字", "他ファイル", "外部処理", "（逆引き）",
};

const CMyRibbonBar::ProcessingPanel CMyRibbonBar::ProcessingPanels[7] = {
    {"ファイル", "ファイル単位の処理"},
    {"レコード", "レコード単位の処理"},
    {"フィールド", "フィールド単位の処理"},
    {"文字", "文字単位の処理"},
    {"他ファイル", "他のファイルと連携した処理"},
    {"外部処理", "ファイル内容"},
    {"外部処理", "ファイル名"},
};

// Closes the popup of a folded panel as a menu closes: once one of its commands is chosen
// (a button or tool clicked), on Escape in the main window or the popup, on a click
// anywhere else in the program's windows, and when the main window moves or is minimised
// (the popup stands below the panel). The toolkit closes it only when it loses the
// keyboard focus, which it does not get unless the user clicks in it.
class CMyRibbonBar::PopupCloser : public wxEventFilter {
public:
    explicit PopupCloser(CMyRibbonBar& bar) : bar_(bar) { wxEvtHandler::AddFilter(this); }
    ~PopupCloser() override { wxEvtHandler::RemoveFilter(this); }

    int FilterEvent(wxEvent& event) override {
        const wxEventType type = event.GetEventType();
        if (type == wxEVT_KILL_FOCUS) return OnFocusLeaving(event);
        const bool click = type == wxEVT_LEFT_DOWN || type == wxEVT_RIGHT_DOWN || type == wxEVT_MIDDLE_DOWN;
        const bool escape = (type == wxEVT_CHAR_HOOK || type == wxEVT_KEY_DOWN) &&
                            static_cast<wxKeyEvent&>(event).GetKeyCode() == WXK_ESCAPE;
        const bool moved = type == wxEVT_MOVE || type == wxEVT_ICONIZE;
        const bool chosen = type == wxEVT_RIBBONBUTTONBAR_CLICKED || type == wxEVT_RIBBONTOOLBAR_CLICKED;
        if (!click && !escape && !moved && !chosen) return Event_Skip;
        auto* window = wxDynamicCast(event.GetEventObject(), wxWindow);
        wxRibbonPanel* folded = window ? bar_.FoldedPanelWithPopup() : nullptr;
        if (!folded) return Event_Skip;
        wxWindow* popup = PopupOf(folded);
        wxWindow* frame = wxGetTopLevelParent(&bar_);
        wxWindow* top = wxGetTopLevelParent(window);
        // A click on the folded panel itself closes the popup by the toolkit.
        const bool close = click    ? top != popup && window != folded
                           : escape ? top == popup || top == frame
                           : chosen ? top == popup
                                    : window == frame;
        if (!close) return Event_Skip;
        // The command goes on as it came.
        bar_.CloseFoldedPopup(folded);
        return escape ? Event_Processed : Event_Skip;
    }

private:
    // The toolkit closes its popup as soon as the popup's panel loses the focus, also to
    // a control within the popup (a search box clicked): that closing is left out, and
    // the popup closes once the focus has gone to no window of the popup (another
    // program's window came to the front, say).
    int OnFocusLeaving(wxEvent& event) {
        auto* window = wxDynamicCast(event.GetEventObject(), wxWindow);
        wxRibbonPanel* folded = window ? bar_.FoldedPanelWithPopup() : nullptr;
        wxWindow* popup = folded ? PopupOf(folded) : nullptr;
        if (!popup || wxGetTopLevelParent(window) != popup) return Event_Skip;
        bar_.CallAfter([this, folded = wxWeakRef<wxRibbonPanel>(folded), popup = wxWeakRef<wxWindow>(popup)] {
            if (!folded || !popup || PopupOf(folded.get()) != popup.get()) return;
            wxWindow* focus = wxWindow::FindFocus();
            if (!focus || wxGetTopLevelParent(focus) != popup.get()) bar_.CloseFoldedPopup(folded.get());
        });
        return window == folded->GetExpandedPanel() ? Event_Processed : Event_Skip;
    }

    CMyRibbonBar& bar_;
};

CMyRibbonBar::CMyRibbonBar(wxWindow* parent)
    : wxRibbonBar(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                  wxRIBBON_BAR_FLOW_HORIZONTAL | wxRIBBON_BAR_SHOW_PAGE_LABELS |
                      wxRIBBON_BAR_SHOW_PANEL_EXT_BUTTONS | wxRIBBON_BAR_SHOW_TOGGLE_BUTTON) {
    Bind(wxEVT_RIBBONBUTTONBAR_DROPDOWN_CLICKED, &CMyRibbonBar::OnDropdown, this);
    // The click of a toggle button reaches the ribbon before the frame's command.
    Bind(wxEVT_RIBBONBUTTONBAR_CLICKED, [this](wxRibbonButtonBarEvent& e) {
        NoteToggleClicked(e.GetId(), e.GetInt() != 0);
        e.Skip();
    });
    Bind(wxEVT_RIBBONTOOLBAR_CLICKED, [this](wxRibbonToolBarEvent& e) {
        NoteToggleClicked(e.GetId(), e.GetInt() != 0);
        e.Skip();
    });
    popupCloser_ = std::make_unique<PopupCloser>(*this);
}

void CMyRibbonBar::NoteToggleClicked(int id, bool shown) {
    for (ButtonRef& b : buttons_)
        if (b.Id == id && b.Toggle) b.Checked = shown;
}

CMyRibbonBar::~CMyRibbonBar() = default;

wxWindow* CMyRibbonBar::PopupOf(wxRibbonPanel* folded) {
    if (auto* panel = dynamic_cast<CRibbonPanel*>(folded); panel && panel->RowsPopup())
        return panel->RowsPopup();
    return folded->GetExpandedPanel() ? wxGetTopLevelParent(folded->GetExpandedPanel()) : nullptr;
}

void CMyRibbonBar::CloseFoldedPopup(wxRibbonPanel* folded) {
    if (auto* panel = dynamic_cast<CRibbonPanel*>(folded); panel && panel->RowsPopup()) {
        panel->CloseRowsPopup();
        return;
    }
    // Out of sight at once, as a menu before its command runs, and the main window
    // painted where it stood: the command may show a message or work without taking
    // events. The buttons go back into the panel once the event in hand is done, since
    // its window may be one of them.
    if (wxRibbonPanel* expanded = folded->GetExpandedPanel())
        if (wxWindow* popup = wxGetTopLevelParent(expanded); popup->IsShown())
            dv::HideAndRepaintBelow(*popup);
    CallAfter([panel = wxWeakRef<wxRibbonPanel>(folded)] {
        if (!panel) return;
        if (auto* own = dynamic_cast<CRibbonPanel*>(panel.get()))
            own->HideExpandedPopup();
        else
            panel->HideExpanded();
        // The mouse left the panel and its buttons with the popup: none stays lit as
        // under it. (The panel last: it takes its buttons' leaving as the mouse within it.)
        std::vector<wxWindow*> lit(panel->GetChildren().begin(), panel->GetChildren().end());
        lit.push_back(panel.get());
        for (wxWindow* window : lit) {
            wxMouseEvent leave(wxEVT_LEAVE_WINDOW);
            leave.SetPosition(wxPoint(-1, -1));
            leave.SetEventObject(window);
            window->ProcessWindowEvent(leave);
        }
    });
}

wxRibbonPanel* CMyRibbonBar::FoldedPanelWithPopup() {
    for (wxRibbonPage* page : categoryPages_)
        for (wxWindow* child : page ? page->GetChildren() : wxWindowList())
            if (auto* panel = wxDynamicCast(child, wxRibbonPanel); panel && PopupOf(panel)) return panel;
    return nullptr;
}

void CMyRibbonBar::ApplyLabelColours(const wxColour& text) {
    wxRibbonArtProvider* art = GetArtProvider();
    for (int id : {wxRIBBON_ART_TAB_LABEL_COLOUR, wxRIBBON_ART_TAB_ACTIVE_LABEL_COLOUR,
                   wxRIBBON_ART_TAB_HOVER_LABEL_COLOUR, wxRIBBON_ART_PANEL_LABEL_COLOUR,
                   wxRIBBON_ART_PANEL_HOVER_LABEL_COLOUR, wxRIBBON_ART_PANEL_MINIMISED_LABEL_COLOUR,
                   wxRIBBON_ART_BUTTON_BAR_LABEL_COLOUR})
        art->SetColour(id, text);
    // The active tab is drawn light in every look.
    art->SetColour(wxRIBBON_ART_TAB_ACTIVE_LABEL_COLOUR, *wxBLACK);
    // A disabled command's label: halfway between the text and the page behind it, so
    // that it reads as disabled on light and dark looks alike.
    const wxColour back = art->GetColour(wxRIBBON_ART_PAGE_BACKGROUND_COLOUR);
    auto half = [](unsigned char a, unsigned char b) { return static_cast<unsigned char>((a + b) / 2); };
    art->SetColour(wxRIBBON_ART_BUTTON_BAR_LABEL_DISABLED_COLOUR,
                   wxColour(half(text.Red(), back.Red()), half(text.Green(), back.Green()),
                            half(text.Blue(), back.Blue())));
    // The panels' own labels ("語句1", ...).
    for (wxRibbonPage* page : categoryPages_)
        for (wxWindow* panel : page ? page->GetChildren() : wxWindowList())
            for (wxWindow* child : panel->GetChildren())
                if (auto* label = dynamic_cast<wxStaticText*>(child)) label->SetForegroundColour(text);
    Refresh();
}

wxRibbonButtonBar* CMyRibbonBar::AddCommandBar(wxRibbonPanel* panel) {
    return new wxRibbonButtonBar(panel);
}

wxArtID CMyRibbonBar::CommandArt(int id) {
    // The common commands take the desktop's own pictures.
    static const std::map<int, wxArtID> art = {
        {cmd::ID_FILE_OPEN, wxART_FILE_OPEN},
        {RecentFilesButtonId, wxART_FOLDER_OPEN},
        {cmd::ID_FILE_SAVE, wxART_FILE_SAVE},
        {cmd::ID_FILE_SAVE_AS, wxART_FILE_SAVE_AS},
        {cmd::ID_FILE_CLOSE, wxART_CLOSE},
        {cmd::ID_FILE_PRINT, wxART_PRINT},
        {cmd::ID_PROPERTY, wxART_INFORMATION},
        {cmd::ID_EDIT_UNDO, wxART_UNDO},
        {cmd::ID_EDIT_REDO, wxART_REDO},
        {cmd::ID_NAVI_BTN, wxART_LIST_VIEW},
        {cmd::ID_HELP_DSP, wxART_HELP},
        {cmd::ID_KAN_SET, wxART_EXECUTABLE_FILE},
        {cmd::ID_OLDNEW_KANRI, wxART_LIST_VIEW},
        {cmd::ID_RECENT_KANRI, wxART_FOLDER_OPEN},
        {cmd::ID_APP_ABOUT, wxART_TIP},
        {cmd::ID_SHOW_MENU, wxART_GO_UP},
        {cmd::ID_CELL_DSP, wxART_REPORT_VIEW},
        {cmd::ID_SEARCH_PREV, wxART_GO_BACK},
        {cmd::ID_SEARCH_NEXT, wxART_GO_FORWARD},
        {cmd::ID_SEARCH_SEL_PREV, wxART_GO_UP},
        {cmd::ID_SEARCH_SEL_NEXT, wxART_GO_DOWN},
        {cmd::ID_SEARCH_LIST, wxART_FIND},
        {cmd::ID_RE_SEARCH, wxART_FIND_AND_REPLACE},
        {cmd::ID_SEARCH_CLS, wxART_DELETE},
    };
    auto it = art.find(id);
    return it == art.end() ? wxArtID() : it->second;
}

void CMyRibbonBar::AddCommand(wxRibbonButtonBar* bar, int id, const char* caption, int kind, wxColour tint,
                              const char* badge, const char* label) {
    wxBitmap large, small;
    if (const wxArtID art = CommandArt(id); !art.empty()) {
        large = wxArtProvider::GetBitmap(art, wxART_TOOLBAR, wxSize(32, 32));
        small = wxArtProvider::GetBitmap(art, wxART_TOOLBAR, wxSize(16, 16));
    }
    if (!large.IsOk() || !small.IsOk()) {
        large = MakeIcon(32, tint, W(badge));
        small = MakeIcon(16, tint, W(badge));
    }
    // Disabled buttons show a faded grey picture, not only a tint of the colours.
    const CRibbonPanel::Button b{id,
                                 Label(label ? label : caption),
                                 large,
                                 small,
                                 large.ConvertToDisabled(),
                                 small.ConvertToDisabled(),
                                 static_cast<wxRibbonButtonKind>(kind),
                                 Label(caption)};
    bar->AddButton(b.Id, b.Label, b.Large, b.Small, b.LargeOff, b.SmallOff, b.Kind, b.Help);
    buttons_.push_back({bar, id, true, false, nullptr, kind == wxRIBBON_BUTTON_TOGGLE});
    // Kept for the panel's popup of rows, which shows the buttons as the bar does.
    if (auto* panel = dynamic_cast<CRibbonPanel*>(bar->GetParent())) {
        panel->Buttons.push_back(b);
        if (!panel->ButtonState)
            panel->ButtonState = [this, bar](int command) {
                for (const ButtonRef& ref : buttons_)
                    if (ref.Bar == bar && ref.Id == command) return std::make_pair(ref.Enabled, ref.Checked);
                return std::make_pair(true, false);
            };
    }
}

wxRibbonPage* CMyRibbonBar::CategoryPage(int index) {
    return index >= 0 && index < static_cast<int>(categoryPages_.size()) ? categoryPages_[index] : nullptr;
}

void CMyRibbonBar::LoadDefinition() {
    categoryPages_.assign(CategoryCount, nullptr);
    // Without an application button the file commands come first, on the "ファイル" page.
    const int pageOrder[CategoryCount] = {1, 0, 2, 3, 4, 5, 6, 7};
    for (int cat : pageOrder)
        categoryPages_[cat] = cat == 0 ? new CHomePage(this, W(CategoryNames[cat]))
                                       : new wxRibbonPage(this, wxID_ANY, W(CategoryNames[cat]));

    auto tint = [](int cat) { return kCategoryTint[cat]; };
    // The badge: the processing's number, or the first character of its caption when it
    // has none.
    auto number = [](const dv::ProcessingEntry& e) {
        return e.Number >= 1000 ? W(e.Caption).Left(1).utf8_string() : std::to_string(e.Number + 1);
    };

    // "ファイル": the file commands and the recent-file list, then its processings.
    {
        auto* panel = new CRibbonPanel(categoryPages_[1], W("ファイル"));
        auto* bar = AddCommandBar(panel);
        const wxColour t = tint(1);
        AddCommand(bar, cmd::ID_FILE_OPEN, "開く", wxRIBBON_BUTTON_NORMAL, t, "");
        AddCommand(bar, RecentFilesButtonId, "最近処理したファイル", wxRIBBON_BUTTON_DROPDOWN, t, "");
        for (int id : {cmd::ID_FILE_SAVE, cmd::ID_FILE_SAVE_AS, cmd::ID_FILE_CLOSE, cmd::ID_FILE_PRINT,
                       cmd::ID_PROPERTY})
            AddCommand(bar, id, FrameCaption(id), wxRIBBON_BUTTON_NORMAL, t, "");
        // The document's folder and the workbook outputs of the loaded data.
        AddCommand(bar, cmd::ID_PATH_BTN, "保存場所表示", wxRIBBON_BUTTON_NORMAL, t, "所");
        AddCommand(bar, cmd::ID_FILE_TO_EXCEL, "Excelファイルに保存", wxRIBBON_BUTTON_NORMAL, t, "X");
        AddCommand(bar, cmd::ID_EXCEL_OUT, "Excelに出力", wxRIBBON_BUTTON_NORMAL, t, "X");
        for (const auto& e : dv::ProcessingTable())
            if (std::string(e.Category) == "ファイル" && !*e.Panel)
                AddCommand(bar, e.CommandId, e.Caption, wxRIBBON_BUTTON_NORMAL, t, number(e).c_str());

        // The system settings, the kanji-form table, the recent list and the version.
        auto* settingsBar = AddCommandBar(new CRibbonPanel(categoryPages_[1], W("設定")));
        for (int id : {cmd::ID_KAN_SET, cmd::ID_OLDNEW_KANRI, cmd::ID_RECENT_KANRI, cmd::ID_APP_ABOUT})
            AddCommand(settingsBar, id, FrameCaption(id), wxRIBBON_BUTTON_NORMAL, t, "");
    }

    // "ホーム": processing choice, display, operations, search.
    {
        wxRibbonPage* page = categoryPages_[0];
        const wxColour t = tint(0);
        // The panels of this page fold in the order the page is given below; until the page
        // is realised none folds on its own.
        const long whole = wxRIBBON_PANEL_DEFAULT_STYLE | wxRIBBON_PANEL_NO_AUTO_MINIMISE;
        auto icon = [&t](const char* label) { return MakeIcon(16, t, W(label).Left(1)); };
        auto* choice = new CRibbonPanel(page, W("処理選択"), icon("処理選択"), whole);
        auto* choiceBar = AddCommandBar(choice);
        AddCommand(choiceBar, cmd::ID_NAVI_BTN, "一覧 表示", wxRIBBON_BUTTON_NORMAL, t, "");
        // The open list is as wide as its entries.
        ProcessingCombo = new CProcessingCombo(choice, kMenuComboId, wxSize(150, -1));
        for (int n = 0; n < 1000 && *dv::ProcessingName(n); ++n)
            ProcessingCombo->Append(dv::WxFromUtf8(dv::ProcessingTitle(n)));
        auto* choiceSizer = new wxBoxSizer(wxHORIZONTAL);
        choiceSizer->Add(choiceBar, 0, wxALIGN_CENTER_VERTICAL);
        choiceSizer->Add(ProcessingCombo, 0, wxALIGN_CENTER_VERTICAL | wxALL, 4);
        choice->SetSizer(choiceSizer);

        // "表示": one colour tool per grid colour; its drop-down offers the palette.
        auto* display = new CRibbonPanel(page, W("表示"), icon("表示"), whole);
        // The display settings beside the colours: ruler units, aligned fields, record
        // numbers, font size, face and weight, alignment in the cells, full screen; rows of
        // five, four and five tools, the narrowest.
        auto* displayBar =
            AddToolCommands(display,
                            {
                                {cmd::ID_KETA_BYTE, "バイト単位(F7)", "B", wxRIBBON_BUTTON_TOGGLE},
                                {cmd::ID_KETA_FIELD, "フィールド単位(F8)", "F", wxRIBBON_BUTTON_TOGGLE},
                                {cmd::ID_FIELD_ALIGN, "フィールドを揃えて表示", "揃", wxRIBBON_BUTTON_TOGGLE},
                                {cmd::ID_RNO_BTN, "レコード№(左端WClick)", "№", wxRIBBON_BUTTON_TOGGLE},
                                {cmd::ID_VIEW_FULLSCREEN, "フルスクリーン", "全", wxRIBBON_BUTTON_NORMAL},
                                {0, "", "", 0},
                                {cmd::ID_FONT_SMALL, "サイズ小(8～14)", "小", wxRIBBON_BUTTON_DROPDOWN},
                                {cmd::ID_FONT_MID, "サイズ中(15～23)", "中", wxRIBBON_BUTTON_DROPDOWN},
                                {cmd::ID_FONT_BIG, "サイズ大(24～30)", "大", wxRIBBON_BUTTON_DROPDOWN},
                                {cmd::ID_FONT_MINCHO, "明朝", "明", wxRIBBON_BUTTON_TOGGLE},
                                {0, "", "", 0},
                                {cmd::ID_FONT_GOTHIC, "ゴシック", "ゴ", wxRIBBON_BUTTON_TOGGLE},
                                {cmd::ID_FONT_BOLD, "太字", "太", wxRIBBON_BUTTON_TOGGLE},
                                {cmd::ID_ALIGN_L, "左揃え(&L)", "左", wxRIBBON_BUTTON_TOGGLE},
                                {cmd::ID_ALIGN_C, "中央揃え(&C)", "央", wxRIBBON_BUTTON_TOGGLE},
                                {cmd::ID_ALIGN_R, "右揃え(&R)", "右", wxRIBBON_BUTTON_TOGGLE},
                            },
                            t);
        auto* colourBar = new wxRibbonToolBar(display);
        // Captions in the order of the colour commands.
        static const char* const captions[] = {
            "文字色(&T)",
            "レコード№文字色(&T)",
            "レコード№背景色(&B)",
            "レコード№境界線色(&L)",
            "桁目盛り色(&M)",
            "桁目盛り背景色(&B)",
            "背景色(&B)",
            "セル色(&C)",
            "フィールド区切り文字色(&S)",
            "改行色(&L)",
            "編集フィールド色(&E)",
            "選択レコード色(&R)",
            "選択フィールド色(&F)",
        };
        const auto& commands = dv::ColourCommands();
        colours_.clear();
        for (size_t i = 0; i < commands.size(); ++i)
            colours_.push_back({commands[i].Id, captions[i], commands[i].Member});
        // Tools are laid out in rows by group: three groups give three rows.
        for (size_t i = 0; i < colours_.size(); ++i) {
            RibbonColourButton& c = colours_[i];
            c.Bar = colourBar;
            if (i == 5 || i == 9) colourBar->AddSeparator();
            colourBar->AddHybridTool(c.Id, Swatch(16, 0), Label(c.Caption));
        }
        colourBar->SetRows(3, 3);
        // Selection and copy, the repeat and the conversions: small tools too, so that the labelled buttons
        // of "操作" and "検索操作" keep their room.
        auto* selectBar = AddToolCommands(
            display,
            {
                {cmd::ID_ALL_SEL_BTN, "全レコード選択 (Ctrl+A)", "全", wxRIBBON_BUTTON_NORMAL},
                {cmd::ID_SEL_CLS_BTN, "レコード選択解除 (Shift + R)", "解", wxRIBBON_BUTTON_NORMAL},
                {cmd::ID_REC_DEL, "選択レコード削除", "削", wxRIBBON_BUTTON_NORMAL},
                {cmd::ID_REC_DEL_2, "選択レコード以外削除", "残", wxRIBBON_BUTTON_NORMAL},
                {0, "", "", 0},
                {cmd::ID_SEL_FIELD_ALL, "全フィールド選択", "列", wxRIBBON_BUTTON_NORMAL},
                {cmd::ID_SEL_FIELD_CLS, "フィールド選択解除 (Shift + F)", "外", wxRIBBON_BUTTON_NORMAL},
                {cmd::ID_TXT_COPY_BTN, "コピー", "写", wxRIBBON_BUTTON_NORMAL},
                {cmd::ID_TAB_COPY_BTN, "TAB区切りコピー", "T", wxRIBBON_BUTTON_NORMAL},
                {0, "", "", 0},
                {cmd::ID_RE_SHORI, "再表示", "再", wxRIBBON_BUTTON_NORMAL},
                {cmd::ID_CSV_TO_TSV, "ＣＳＶ→ＴＳＶ", "→T", wxRIBBON_BUTTON_NORMAL},
                {cmd::ID_TSV_TO_CSV, "ＴＳＶ→ＣＳＶ", "→C", wxRIBBON_BUTTON_NORMAL},
            },
            t);
        auto* displaySizer = new wxBoxSizer(wxHORIZONTAL);
        displaySizer->Add(selectBar, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 2);
        displaySizer->Add(displayBar, 0, wxALIGN_CENTER_VERTICAL);
        displaySizer->Add(colourBar, 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 2);
        display->SetSizer(displaySizer);
        colourBar->Bind(wxEVT_RIBBONTOOLBAR_DROPDOWN_CLICKED, &CMyRibbonBar::OnColourDropdown, this);

        auto* ops = new CRibbonPanel(page, W("操作"), icon("操作"), whole);
        auto* opsBar = AddCommandBar(ops);
        for (int id : {cmd::ID_EDIT_UNDO, cmd::ID_EDIT_REDO})
            AddCommand(opsBar, id, FrameCaption(id), wxRIBBON_BUTTON_NORMAL, t, "");
        AddCommand(opsBar, cmd::ID_CELL_DSP, FrameCaption(cmd::ID_CELL_DSP), wxRIBBON_BUTTON_TOGGLE, t, "",
                   "セル表示");
        AddCommand(opsBar, cmd::ID_KETA_BTN, FrameCaption(cmd::ID_KETA_BTN), wxRIBBON_BUTTON_TOGGLE, t, "桁");
        AddCommand(opsBar, cmd::ID_BUNKATU_MODE, FrameCaption(cmd::ID_BUNKATU_MODE), wxRIBBON_BUTTON_TOGGLE,
                   t, "分", "複数分割");
        AddCommand(opsBar, cmd::ID_CLICK_CUT_L, "クリック・カットモード(左)", wxRIBBON_BUTTON_TOGGLE, t, "左",
                   "カット左");
        AddCommand(opsBar, cmd::ID_CLICK_CUT_R, "クリック・カットモード(右)", wxRIBBON_BUTTON_TOGGLE, t, "右",
                   "カット右");
        AddCommand(opsBar, LookButtonId, "スタイル", wxRIBBON_BUTTON_DROPDOWN, t, "ス");
        for (int id : {cmd::ID_SHOW_MENU, cmd::ID_HELP_DSP})
            AddCommand(opsBar, id, FrameCaption(id), wxRIBBON_BUTTON_NORMAL, t, "");

        auto* search = new CRibbonPanel(page, W("検索"), icon("検索"), whole);
        auto* grid = new wxFlexGridSizer(2, 4, 4);
        SearchTermCombo1 =
            new wxComboBox(search, kSearchText1Id, wxEmptyString, wxDefaultPosition, wxSize(110, -1));
        SearchTermCombo2 =
            new wxComboBox(search, kSearchText2Id, wxEmptyString, wxDefaultPosition, wxSize(110, -1));
        // Tab and Shift+Tab go from one search box to the other (the frame's Tab moves the
        // in-place edit of the grid).
        for (wxComboBox* box : {SearchTermCombo1, SearchTermCombo2})
            box->Bind(wxEVT_CHAR_HOOK,
                      [other = box == SearchTermCombo1 ? SearchTermCombo2 : SearchTermCombo1](wxKeyEvent& e) {
                          if (e.GetKeyCode() == WXK_TAB && (e.GetModifiers() & ~wxMOD_SHIFT) == 0)
                              other->SetFocus();
                          else
                              e.Skip();
                      });
        grid->Add(new wxStaticText(search, wxID_ANY, W("語句1")), 0, wxALIGN_CENTER_VERTICAL);
        grid->Add(SearchTermCombo1);
        grid->Add(new wxStaticText(search, wxID_ANY, W("語句2")), 0, wxALIGN_CENTER_VERTICAL);
        grid->Add(SearchTermCombo2);
        auto* searchSizer = new wxBoxSizer(wxHORIZONTAL);
        searchSizer->Add(grid, 0, wxALL | wxALIGN_CENTER_VERTICAL, 4);
        search->SetSizer(searchSizer);
        // The search commands as small tools in three rows (directions, combine modes, terms
        // and the hit list), the full caption as each one's tip: so every panel of the page
        // is whole in the first window (1200 pixels wide); in a narrower one this panel folds
        // first, then the search boxes, the processing choice, the operations and the
        // display settings.
        auto* searchOps = new CRibbonPanel(page, W("検索操作"), icon("検索操作"), whole);
        static_cast<CHomePage*>(page)->FoldOrder = {searchOps, search, choice, ops, display};
        AddToolCommands(searchOps,
                        {
                            {554, "前を検索", "前", wxRIBBON_BUTTON_NORMAL},
                            {555, "後を検索", "後", wxRIBBON_BUTTON_NORMAL},
                            {586, "選択フィールドのみ前へ検索", "↑", wxRIBBON_BUTTON_NORMAL},
                            {585, "選択フィールドのみ後へ検索", "↓", wxRIBBON_BUTTON_NORMAL},
                            {0, "", "", 0},
                            {563, "AND検索", "A", wxRIBBON_BUTTON_TOGGLE},
                            {564, "OR検索", "O", wxRIBBON_BUTTON_TOGGLE},
                            {584, "NOR検索", "N", wxRIBBON_BUTTON_TOGGLE},
                            {587, "XOR検索", "X", wxRIBBON_BUTTON_TOGGLE},
                            {0, "", "", 0},
                            {603, "検索語句交換", "⇅", wxRIBBON_BUTTON_NORMAL},
                            {557, "検索履歴クリア", "消", wxRIBBON_BUTTON_NORMAL},
                            {653, "一覧表示 検索", "一", wxRIBBON_BUTTON_TOGGLE},
                            {654, "再検索(&R)", "再", wxRIBBON_BUTTON_NORMAL},
                            {HitLenButtonId, "一覧の前後表示", "B", wxRIBBON_BUTTON_DROPDOWN},
                        },
                        t);
    }

    // The processing categories: their panels, buttons in number order. A row naming
    // a category or panel that is none of the lists is a fault of the tables: named
    // (the tests fail on it) and left without a button.
    std::map<std::pair<std::string, std::string>, std::pair<wxRibbonButtonBar*, int>> bars;
    for (const ProcessingPanel& p : ProcessingPanels) {
        const int cat = CategoryIndex(p.Category);
        wxCHECK2_MSG(cat >= 0, continue,
                     wxString::Format("panel %s: no category %s", W(p.Name), W(p.Category)));
        // A panel folded for want of room shows its name's first character.
        auto* panel =
            new CRibbonPanel(categoryPages_[cat], W(p.Name), MakeIcon(16, tint(cat), W(p.Name).Left(1)));
        bars[{p.Category, p.Name}] = {AddCommandBar(panel), cat};
    }
    for (const auto& e : dv::ProcessingTable()) {
        if (!*e.Panel && std::string(e.Category) == "ファイル") continue; // beside the file commands
        auto it = bars.find({e.Category, e.Panel});
        if (it == bars.end()) {
            wxFAIL_MSG(wxString::Format("%s: category %s, panel %s is none of CMyRibbonBar::ProcessingPanels",
                                        e.IdName, W(e.Category), W(e.Panel)));
            continue;
        }
        const auto [bar, cat] = it->second;
        AddCommand(bar, e.CommandId, e.Caption, wxRIBBON_BUTTON_NORMAL, tint(cat), number(e).c_str());
    }

    // "（逆引き）": the goal phrases under their group buttons.
    {
        auto* panel = new CRibbonPanel(categoryPages_[7], W("処理別"));
        auto* bar = AddCommandBar(panel);
        for (const auto& g : GoalGroups()) {
            bar->AddDropdownButton(g.Id, W(g.Caption), MakeIcon(32, tint(7), W(g.Caption).Left(1)));
            buttons_.push_back({bar, g.Id});
        }
    }
    Realize();
}

std::vector<int> CMyRibbonBar::GroupCommands(int groupId) const {
    std::vector<int> ids;
    for (const dv::ProcessingEntry* e : GroupEntries(groupId)) ids.push_back(e->CommandId);
    return ids;
}

wxRibbonToolBar* CMyRibbonBar::AddToolCommands(wxRibbonPanel* panel, std::initializer_list<ToolCommand> tools,
                                               wxColour tint) {
    auto* bar = new wxRibbonToolBar(panel);
    for (const ToolCommand& c : tools) {
        // Each group of tools takes a row.
        if (c.Id == 0) {
            bar->AddSeparator();
            continue;
        }
        // The desktop's own picture where the command has one.
        wxBitmap picture;
        if (const wxArtID art = CommandArt(c.Id); !art.empty())
            picture = wxArtProvider::GetBitmap(art, wxART_TOOLBAR, wxSize(16, 16));
        if (!picture.IsOk()) picture = MakeIcon(16, tint, W(c.Badge));
        bar->AddTool(c.Id, picture, picture.ConvertToDisabled(), Label(c.Caption),
                     static_cast<wxRibbonButtonKind>(c.Kind));
        buttons_.push_back({nullptr, c.Id, true, false, bar, c.Kind == wxRIBBON_BUTTON_TOGGLE});
    }
    bar->SetRows(3, 3);
    bar->Bind(wxEVT_RIBBONTOOLBAR_DROPDOWN_CLICKED, &CMyRibbonBar::OnToolDropdown, this);
    return bar;
}

void CMyRibbonBar::OnToolDropdown(wxRibbonToolBarEvent& event) {
    if (wxRibbonToolBar* bar = event.GetBar()) bar->UnsetToolTip();
    wxMenu menu;
    if (BuildCommandMenu(event.GetId(), menu)) dv::PopupMenuThenRun(menu, [&] { event.PopupMenu(&menu); });
}

bool CMyRibbonBar::BuildCommandMenu(int id, wxMenu& menu) {
    menuCommands_.clear();
    if (!FillGroupMenu(id, menu) && FillDropdownMenu) FillDropdownMenu(id, menu);
    if (menu.GetMenuItemCount() == 0) return false;
    // A chosen item goes on as its command; a folded panel's popup that offered the menu
    // closes first.
    menu.Bind(wxEVT_MENU, [this](wxCommandEvent& e) {
        if (wxRibbonPanel* folded = FoldedPanelWithPopup()) CloseFoldedPopup(folded);
        wxCommandEvent command(wxEVT_MENU, CommandOfMenuItem(e.GetId()));
        command.SetEventObject(this);
        ProcessWindowEvent(command);
    });
    return true;
}

void CMyRibbonBar::OnDropdown(wxRibbonButtonBarEvent& event) {
    // The button's tooltip must not stay over its menu.
    if (wxRibbonButtonBar* bar = event.GetBar()) bar->UnsetToolTip();
    wxMenu menu;
    if (BuildCommandMenu(event.GetId(), menu)) dv::PopupMenuThenRun(menu, [&] { event.PopupMenu(&menu); });
}

int CMyRibbonBar::MenuItemId(int commandId) {
    // Menu items take ids below 0x7FFF only; larger commands get a stand-in.
    if (commandId < kMenuStandInFirst) return commandId;
    const int id = kMenuStandInFirst + static_cast<int>(menuCommands_.size());
    menuCommands_[id] = commandId;
    return id;
}

int CMyRibbonBar::CommandOfMenuItem(int menuId) const {
    auto it = menuCommands_.find(menuId);
    return it == menuCommands_.end() ? menuId : it->second;
}

bool CMyRibbonBar::FillGroupMenu(int groupId, wxMenu& menu) {
    const auto group = GroupEntries(groupId);
    for (const dv::ProcessingEntry* e : group) {
        wxMenuItem* item = menu.Append(MenuItemId(e->CommandId), W(e->Goal));
        // The same enabling as the command's own button.
        if (lastQuery_) item->Enable(lastQuery_(e->CommandId).first);
    }
    return !group.empty();
}

void CMyRibbonBar::OnColourDropdown(wxRibbonToolBarEvent& event) {
    if (wxRibbonToolBar* bar = event.GetBar()) bar->UnsetToolTip();
    for (auto& c : colours_)
        if (c.Id == event.GetId()) ShowPalette(c);
}

void CMyRibbonBar::ShowPalette(RibbonColourButton& button) {
    if (palette_) palette_->Destroy();
    auto* popup = palette_ = new wxPopupTransientWindow(this, wxBORDER_SIMPLE);
    auto* panel = new wxPanel(popup);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    auto* grid = new wxGridSizer(7, 2, 2);
    auto apply = [this, &button, popup](dv::Colour c) {
        for (size_t k = 0; k < ColourButtons.size(); ++k)
            if (ColourButtons[k] == &button) SetColourButton(static_cast<int>(k), c);
        popup->Dismiss();
        // The colour's command then applies it; it reads the colour back from the button.
        wxRibbonToolBarEvent cmd(wxEVT_RIBBONTOOLBAR_CLICKED, button.Id, button.Bar);
        cmd.SetEventObject(button.Bar);
        button.Bar->ProcessWindowEvent(cmd);
    };
    for (dv::Colour c : kPalette) {
        auto* b = new wxBitmapButton(panel, wxID_ANY, Swatch(16, c), wxDefaultPosition, wxDefaultSize,
                                     wxBU_EXACTFIT);
        b->Bind(wxEVT_BUTTON, [apply, c](wxCommandEvent&) { apply(c); });
        grid->Add(b);
    }
    sizer->Add(grid, 0, wxALL, 4);
    auto* more = new wxButton(panel, wxID_ANY, W("その他の色"));
    more->SetToolTip(W("その他の色"));
    more->Bind(wxEVT_BUTTON, [this, apply, &button, popup](wxCommandEvent&) {
        wxColourData data;
        data.SetColour(dv::FromRef(button.Current));
        popup->Dismiss();
        wxColourDialog dlg(this, &data);
        if (dlg.ShowModal() == wxID_OK) apply(dv::ToRef(dlg.GetColourData().GetColour()));
    });
    sizer->Add(more, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 4);
    panel->SetSizerAndFit(sizer);
    popup->SetClientSize(panel->GetSize());
    wxRect r = button.Bar->GetToolRect(button.Id);
    popup->Position(button.Bar->ClientToScreen(r.GetBottomLeft()), wxSize(0, 0));
    popup->Popup();
}

bool CMyRibbonBar::SetupRibbonBar() {
    SearchTermCombo1 = SearchTermCombo2 = nullptr;
    if (GetPageCount() == 0) {
        dv::MessageBoxById(GetParent(), "", 30077, dv::mb::IconError);
        return false;
    }
    for (size_t p = 0; p < GetPageCount(); ++p) {
        wxRibbonPage* page = GetPage(static_cast<int>(p));
        if (!page->GetLabel().StartsWith(W("ホー"))) continue;
        // The colour buttons of the "表示" panel, tied to the colours in loading order.
        for (auto& c : colours_) {
            if (!c.Bar || !c.Bar->FindById(c.Id)) return false;
        }
        const auto& slots = dv::ColourSlots();
        for (size_t k = 0; k < slots.size(); ++k) {
            ColourButtons[k] = nullptr;
            for (auto& c : colours_)
                if (c.Member == slots[k].Member) ColourButtons[k] = &c;
            if (!ColourButtons[k]) return false;
            SetColourButton(static_cast<int>(k), dv::App().*slots[k].Member);
        }
        SearchTermCombo1 = static_cast<wxComboBox*>(page->FindWindow(kSearchText1Id));
        SearchTermCombo2 = static_cast<wxComboBox*>(page->FindWindow(kSearchText2Id));
        if (!SearchTermCombo1 || !SearchTermCombo2) return false;
        LoadSearchHistory();
    }
    const int category = dv::App().GetProfile().GetInt("Last", "Category", 0);
    if (wxRibbonPage* page = CategoryPage(category)) SetActivePage(page);
    return true;
}

void CMyRibbonBar::SetColourButton(int index, dv::Colour colour) {
    RibbonColourButton* b = ColourButtons[index];
    if (!b) return;
    b->Current = colour;
    b->Bar->SetToolNormalBitmap(b->Id, Swatch(16, colour));
    b->Bar->Refresh();
}

dv::Colour CMyRibbonBar::ColourButtonColour(int commandId) const {
    for (const auto& c : colours_)
        if (c.Id == commandId) return c.Current;
    return dv::NoColour;
}

void CMyRibbonBar::ShowAllRibbonCategories(bool show) {
    ShowPanels(!ArePanelsShown());
    for (size_t p = 0; p < GetPageCount(); ++p) ShowPage(p, show);
    Realize();
    if (GetParent()) GetParent()->Layout();
}

bool CMyRibbonBar::ActivateRibbonCategory(const std::string& prefixUtf8) {
    const wxString prefix = dv::WxFromUtf8(prefixUtf8);
    for (size_t p = 0; p < GetPageCount(); ++p) {
        if (GetPage(static_cast<int>(p))->GetLabel().StartsWith(prefix)) {
            if (!ArePanelsShown()) ShowPanels(true);
            SetActivePage(p);
            return true;
        }
    }
    return false;
}

void CMyRibbonBar::StoreActiveCategory() {
    const int active = GetActivePage();
    if (active < 0) return;
    for (int cat = 0; cat < CategoryCount; ++cat)
        if (categoryPages_[cat] == GetPage(active)) dv::App().GetProfile().WriteInt("Last", "Category", cat);
}

void CMyRibbonBar::LoadSearchHistory() {
    wxComboBox* boxes[2] = {SearchTermCombo1, SearchTermCombo2};
    for (int box = 0; box < 2; ++box) {
        if (!boxes[box]) continue;
        boxes[box]->Clear();
        for (const auto& term : dv::SearchHistoryItems(dv::App().GetProfile(), box))
            boxes[box]->Append(dv::WxFromUtf8(dv::Cp932ToUtf8(term)));
        if (boxes[box]->GetCount() > 0) boxes[box]->SetSelection(0);
    }
}

void CMyRibbonBar::AddSearchHistory(int box, const std::string& term) {
    dv::AddSearchHistory(dv::App().GetProfile(), box, term);
}

void CMyRibbonBar::UpdateCommandStates(const StateQuery& query) {
    lastQuery_ = query;
    for (auto& b : buttons_) {
        auto [enabled, checked] = query(b.Id);
        if (enabled != b.Enabled) {
            if (b.Tools)
                b.Tools->EnableTool(b.Id, enabled);
            else
                b.Bar->EnableButton(b.Id, enabled);
            b.Enabled = enabled;
        }
        if (checked != b.Checked) {
            if (b.Tools)
                b.Tools->ToggleTool(b.Id, checked);
            else
                b.Bar->ToggleButton(b.Id, checked);
            b.Checked = checked;
        }
    }
    const bool comboEnabled = query(kMenuComboId).first;
    if (ProcessingCombo && ProcessingCombo->IsEnabled() != comboEnabled)
        ProcessingCombo->Enable(comboEnabled);
}

std::vector<int> CMyRibbonBar::CommandIds() const {
    std::vector<int> ids;
    for (const auto& b : buttons_) ids.push_back(b.Id);
    return ids;
}

bool CMyRibbonBar::IsButtonEnabled(int id) const {
    for (const auto& b : buttons_)
        if (b.Id == id) return b.Enabled;
    return false;
}
