#include "app/MyStatusBar.h"

#include <algorithm>

#include <wx/dcclient.h>
#include <wx/gauge.h>

#include "app/CommandIds.h"
#include "app/MainFrame.h"
#include "common/AppState.h"
#include "common/Numbers.h"
#include "document/WorkStore.h"
#include "platform/WxText.h"

namespace {

struct PaneLayout {
    int Id;
    const char* Label;
    const char* Sample; // fixes the pane's width; null: the longest record length
};

// The twelve panes, left to right.
const PaneLayout kPanes[] = {
    {420, "プログレス", "999999999999999999999999999999"},
    {120, "処理時間", "00:00:00.999"},
    {561, "ファイル種別", "TXT"},
    {591, "フィールド区切り文字", ","},
    {121, "レコード数", "99,999,999,999"},
    {592, "選択開始レコード", "99,999,999,999"},
    {593, "選択終了レコード", "99,999,999,999"},
    {122, "最多フィールド数", "9,999"},
    {123, "最少フィールド数", "9,999"},
    {124, "最長レコード長", nullptr},
    {125, "最短レコード長", nullptr},
    {126, "更新の有無", "*"},
};

// The width of a pane's sample in `dc`'s font, every digit drawn as the widest digit of
// the font, so that any figure of the sample's form fits.
int SampleWidth(wxDC& dc, const char* sample) {
    wxString text = dv::WxFromUtf8(sample ? sample : dv::FormatGroupedNumber(dv::MaxRecordBytes).c_str());
    wxUniChar widest = '0';
    for (wxUniChar d = '1'; d <= '9'; d = d.GetValue() + 1)
        if (dc.GetTextExtent(wxString(d)).x > dc.GetTextExtent(wxString(widest)).x) widest = d;
    for (auto it = text.begin(); it != text.end(); ++it)
        if (*it >= '0' && *it <= '9') *it = widest;
    return dc.GetTextExtent(text).x;
}

} // namespace

MyStatusBar::MyStatusBar(wxWindow* parent) : wxStatusBar(parent, wxID_ANY, wxSTB_DEFAULT_STYLE) {
    int styles[FieldCount];
    natural_.assign(FieldCount, -1);
    least_.assign(FieldCount, 0);
    styles[InfoField] = wxSB_FLAT;
    wxClientDC dc(this);
    dc.SetFont(GetFont());
    for (int i = 0; i < FieldCount - 1; ++i) {
        natural_[i + 1] = std::max(24, SampleWidth(dc, kPanes[i].Sample) + 12);
        // Given way, a pane still shows a short figure.
        least_[i + 1] = std::min(natural_[i + 1], std::max(24, SampleWidth(dc, "9,999") + 12));
        styles[i + 1] = wxSB_SUNKEN;
    }
    // The modified mark keeps its width; the size grip's is added once the bar is sized.
    markWidth_ = natural_[ModifiedPane];
    natural_[ModifiedPane] += 20;
    least_[ModifiedPane] = natural_[ModifiedPane];
    // The elapsed time is short and read whole.
    least_[ElapsedTimePane] = natural_[ElapsedTimePane];
    // The information area keeps room for a short text whole (a search's "該当なし").
    least_[InfoField] = SampleWidth(dc, "該当なし") + 6;
    SetFieldsCount(FieldCount, natural_.data());
    SetStatusStyles(FieldCount, styles);
    progress_ =
        new wxGauge(this, ProgressId, 100, wxDefaultPosition, wxDefaultSize, wxGA_HORIZONTAL | wxGA_SMOOTH);
    Bind(wxEVT_SIZE, &MyStatusBar::OnSize, this);
    Bind(wxEVT_MOTION, &MyStatusBar::OnMouseMove, this);
    Bind(wxEVT_LEFT_DCLICK, &MyStatusBar::OnDoubleClick, this);
    PlaceProgress();
}

const char* MyStatusBar::PaneLabel(int field) {
    return field >= ProgressPane && field < FieldCount ? kPanes[field - 1].Label : "";
}

void MyStatusBar::SetInformation(const std::string& textUtf8) {
    statusInfoText_ = textUtf8;
    SetStatusText(dv::WxFromUtf8(textUtf8), InfoField);
}

void MyStatusBar::OnDrawInformation(wxDC& dc, const wxString& text, const wxRect& rect) {
    dv::AppState& app = dv::App();
    const wxColour previous = dc.GetTextForeground();
    dc.SetTextForeground(InformationTextColour());
    // One line, cut to the area: the tip holds the whole text.
    wxString line = text;
    line.Replace("\n", " ");
    infoShown_ = wxControl::Ellipsize(line, dc, wxELLIPSIZE_END, std::max(0, rect.width));
    dc.DrawLabel(infoShown_, rect, wxALIGN_LEFT | wxALIGN_CENTER_VERTICAL);
    app.StatusInfoText = text.utf8_string();
    dc.SetTextForeground(previous);
}

void MyStatusBar::DrawField(wxDC& dc, int i, int textHeight) {
    // The look's colours: the bar's background behind every pane (the fields are drawn
    // from the left, so the first one paints the whole bar but the size grip).
    dc.SetBrush(wxBrush(GetBackgroundColour()));
    dc.SetPen(*wxTRANSPARENT_PEN);
    if (i == InfoField) {
        const wxSize size = GetClientSize();
        dc.DrawRectangle(0, 0, std::max(0, size.x - 20), size.y);
    }
    wxRect rect;
    if (i != InfoField || !GetFieldRect(i, rect)) {
        dc.SetTextForeground(GetForegroundColour());
        wxStatusBar::DrawField(dc, i, textHeight);
        return;
    }
    // At the least size the panes may leave the information area no room.
    if (rect.width <= 0) return;
    wxDCClipper clip(dc, rect);
    OnDrawInformation(dc, GetStatusText(i), rect.Deflate(2, 0));
}

wxColour MyStatusBar::InformationTextColour() const {
    const CMainFrame* frame = CMainFrame::Get();
    const bool black = frame && frame->ApplicationLook == dv::cmd::ID_VIEW_APPLOOK_OFF_2007_BLACK;
    return dv::FromRef(black ? dv::App().ListSelectedTextColor : dv::App().ListTextColor);
}

std::vector<int> MyStatusBar::FitPaneWidths(const std::vector<int>& natural, const std::vector<int>& least,
                                            const std::vector<int>& needed, int room) {
    std::vector<int> widths = natural;
    const int count = static_cast<int>(widths.size());
    widths[InfoField] = -1;
    // The information area keeps its least width.
    int excess = least[InfoField] - room;
    for (int i = ProgressPane; i < count; ++i) excess += widths[i];
    if (excess <= 0) return widths;
    // The progress pane first, down to a short bar.
    const int bar = std::min(excess, widths[ProgressPane] - least[ProgressPane]);
    widths[ProgressPane] -= bar;
    excess -= bar;
    // Then the figure panes, each in proportion to what it can give down to a floor:
    // first down to what its text needs (an empty pane gives all), then the others down
    // to a short figure and to nothing, the record count, the figure a user looks for,
    // keeping its digits; last it too. The elapsed time and the modified mark keep their
    // widths.
    auto text = [&](int i) { return std::min(needed[i], natural[i]); };
    for (int pass = 0; pass < 4 && excess > 0; ++pass) {
        auto lowest = [&](int i) {
            if (i == ElapsedTimePane) return least[i];
            if (pass == 0 || (i == RecordCountPane && pass < 3)) return text(i);
            return pass == 1 ? std::min(text(i), least[i]) : 0;
        };
        int spare = 0;
        for (int i = ElapsedTimePane; i < count - 1; ++i) spare += std::max(0, widths[i] - lowest(i));
        if (spare <= 0) continue;
        const int take = std::min(excess, spare);
        int taken = 0;
        for (int i = ElapsedTimePane; i < count - 1; ++i) {
            const int can = std::max(0, widths[i] - lowest(i));
            const int cut = static_cast<int>(static_cast<long long>(take) * can / spare);
            widths[i] -= cut;
            taken += cut;
        }
        // What the rounding left, from the left.
        for (int i = ElapsedTimePane; i < count - 1 && taken < take; ++i)
            if (widths[i] > lowest(i)) --widths[i], ++taken;
        excess -= taken;
    }
    return widths;
}

void MyStatusBar::FitPanes() {
    const int room = GetClientSize().x;
    if (room <= 0 || natural_.empty()) return;
    // The modified mark beside the size grip, as wide as the bar is high.
    natural_[ModifiedPane] = least_[ModifiedPane] =
        markWidth_ + (ShowsSizeGrip() ? GetSizeGripRect().width : 0);
    // What each pane's text needs, as its sample does.
    std::vector<int> needed(FieldCount, 0);
    wxClientDC dc(this);
    dc.SetFont(GetFont());
    for (int i = ProgressPane; i < FieldCount; ++i)
        if (const wxString text = GetStatusText(i); !text.empty()) needed[i] = dc.GetTextExtent(text).x + 12;
    std::vector<int> widths;
    auto fit = [&](int width) {
        widths = FitPaneWidths(natural_, least_, needed, width);
        // Against the bar's own widths, whatever set them last.
        bool same = true;
        for (int i = 0; i < FieldCount; ++i) same &= GetStatusWidth(i) == widths[i];
        if (!same) SetStatusWidths(FieldCount, widths.data());
    };
    fit(room);
    // The bar's borders between the panes come out of the information area: where that
    // leaves it less than its least width, the panes give way for them too.
    wxRect info;
    if (!GetFieldRect(InfoField, info) || info.width >= least_[InfoField]) return;
    int panes = 0;
    for (int i = ProgressPane; i < FieldCount; ++i) panes += widths[i];
    const int borders = room - panes - info.width;
    if (borders > 0) fit(room - borders);
}

void MyStatusBar::DrawFieldText(wxDC& dc, const wxRect& rect, int i, int textHeight) {
    if (i < ElapsedTimePane) return wxStatusBar::DrawFieldText(dc, rect, i, textHeight);
    wxString text = GetStatusText(i);
    if (text.empty()) return;
    // The last pane's text stands left of the size grip, which lies over its right part.
    int right = rect.GetRight();
    if (i == FieldCount - 1 && ShowsSizeGrip()) right = std::min(right, GetSizeGripRect().GetLeft() - 1);
    const int room = right - rect.x + 1 - 2 * 2;
    if (room <= 0) return;
    int width = dc.GetTextExtent(text).x;
    SetEllipsizedFlag(i, width > room);
    if (width > room) {
        text = wxControl::Ellipsize(text, dc, wxELLIPSIZE_END, room);
        width = dc.GetTextExtent(text).x;
    }
    const int x = rect.x + 2 + (room - width) / 2;
    const int y = rect.y + (rect.height - textHeight) / 2;
    wxDCClipper clip(dc, rect);
    dc.DrawText(text, x + 1, y + 1);
}

void MyStatusBar::DoUpdateStatusText(int field) {
    // A pane's new text may need room that an empty or shorter one gave.
    if (field > InfoField) FitPanes();
    wxStatusBar::DoUpdateStatusText(field);
}

void MyStatusBar::OnSize(wxSizeEvent& event) {
    FitPanes();
    PlaceProgress();
    event.Skip();
    // The information text is cut to the area's new width.
    Refresh();
}

void MyStatusBar::PlaceProgress() {
    wxRect r;
    if (progress_ && GetFieldRect(ProgressPane, r)) progress_->SetSize(r.Deflate(1));
}

int MyStatusBar::FieldAt(const wxPoint& pt) const {
    wxRect progress;
    if (GetFieldRect(ProgressPane, progress) && pt.x < progress.x) return InfoField;
    for (int f = ProgressPane; f < FieldCount; ++f) {
        wxRect r;
        if (GetFieldRect(f, r) && r.Contains(pt)) return f;
    }
    return -1;
}

void MyStatusBar::OnMouseMove(wxMouseEvent& event) {
    const int field = FieldAt(event.GetPosition());
    // The information text's tip holds its whole text, data loaded or not.
    dv::PaneData data;
    if (field != InfoField && (!ReadPaneData || !ReadPaneData(data))) {
        UnsetToolTip();
        lastTipField_ = -1;
        return;
    }
    const std::string pane = field > 0 ? GetStatusText(field).utf8_string() : std::string();
    const std::string tip = dv::StatusPaneTip(field, data, pane, statusInfoText_);
    if (tip.empty()) {
        UnsetToolTip();
    } else if (field != lastTipField_ || GetToolTipText() != dv::WxFromUtf8(tip)) {
        SetToolTip(dv::WxFromUtf8(tip));
    }
    lastTipField_ = field;
    event.Skip();
}

void MyStatusBar::OnDoubleClick(wxMouseEvent& event) {
    dv::PaneData data;
    if (ReadPaneData && ApplyJump && ReadPaneData(data)) {
        const dv::PaneJump jump = dv::PaneDoubleClick(FieldAt(event.GetPosition()), data);
        if (jump.Scroll || jump.Select) ApplyJump(jump);
    }
    event.Skip();
}
