#include "shori/common/SortKeyHeaderWx.h"

#include <wx/dcmemory.h>
#include <wx/imaglist.h>
#include <wx/menu.h>

#include <utility>

#include "common/AppState.h"
#include "document/WorkStore.h"
#include "platform/Cp932.h"
#include "platform/WxText.h"
#include "shori/common/KeySort.h"
#include "view/ListCtrl.h"

namespace dv {

namespace {

constexpr int ImageWidth = 28;
constexpr int ImageHeight = 14;
constexpr int SampleRows = 10;

// One image: the key number with a triangle pointing up (ascending) or down; key 0
// is the neutral image. The background is drawn white and left out by the mask: the
// neutral image is empty, and the edges of a digit blend into a light header.
wxBitmap KeyImage(int key, bool up) {
    wxBitmap bmp(ImageWidth, ImageHeight);
    wxMemoryDC dc(bmp);
    dc.SetBackground(*wxWHITE_BRUSH);
    dc.Clear();
    if (key > 0) {
        dc.SetTextForeground(*wxBLACK);
        dc.SetFont(wxFont(wxFontInfo(wxSize(0, 12)).Bold()));
        dc.DrawText(wxString::Format("%d", key), 4, 0);
        dc.SetBrush(*wxBLUE_BRUSH);
        dc.SetPen(*wxBLUE_PEN);
        const wxPoint upTriangle[] = {{14, 11}, {24, 11}, {19, 3}};
        const wxPoint downTriangle[] = {{14, 3}, {24, 3}, {19, 11}};
        dc.DrawPolygon(3, up ? upTriangle : downTriangle);
    }
    dc.SelectObject(wxNullBitmap);
    bmp.SetMask(new wxMask(bmp, *wxWHITE));
    return bmp;
}

// Menu captions of the data types, codes 0 to 4.
const char* const TypeCaptions[] = {"数値としてソート(&N)", "文字列(大文字・小文字区別する)(&O)",
                                    "文字列(大文字・小文字区別しない)(&P)", "日付としてソート(&Y)",
                                    "時刻としてソート(&T)"};

} // namespace

wxImageList* CreateSortKeyImages() {
    auto* list = new wxImageList(ImageWidth, ImageHeight, true, 11);
    list->Add(KeyImage(0, true));
    for (int k = 1; k <= SortKeySet::SlotCount; ++k) {
        list->Add(KeyImage(k, true));
        list->Add(KeyImage(k, false));
    }
    return list;
}

SortKeyHeader::SortKeyHeader(wxWindow* parent, int id, SortKeySet& keys)
    : wxListCtrl(parent, id, wxDefaultPosition, wxSize(560, 200), wxLC_REPORT | wxLC_HRULES | wxLC_VRULES),
      keys_(keys) {
    images_ = CreateSortKeyImages();
    AssignImageList(images_, wxIMAGE_LIST_SMALL);
    Bind(wxEVT_LIST_COL_CLICK, &SortKeyHeader::OnColumnClick, this);
    // A key column dragged narrower than its marker springs back to show it. The
    // header sets the dragged width once more when it is next idle, after the end of
    // the drag is reported: the widths are checked in the header's idle time.
    wxWindow* header = this;
    for (wxWindow* child : GetChildren())
        if (child->GetName() == "wxlistctrlcolumntitles") header = child;
    Bind(wxEVT_LIST_COL_END_DRAG, [this](wxListEvent& e) {
        e.Skip();
        dragEnded_ = true;
    });
    header->Bind(wxEVT_IDLE, [this](wxIdleEvent& e) {
        e.Skip();
        if (std::exchange(dragEnded_, false)) KeepMarkersVisible();
    });
    ChooseFromMenu = [this](wxMenu& menu, const wxPoint& at) {
        return GetPopupMenuSelectionFromUser(menu, at);
    };
}

void SortKeyHeader::FillSampleRows(WorkStore* store) {
    ClearAll();
    if (!store || !store->IsLoaded()) return;
    const int fields = store->FieldCount;
    for (int f = 0; f < fields; ++f)
        InsertColumn(f, wxString::Format("%d", f + 1), f == 0 ? wxLIST_FORMAT_CENTRE : wxLIST_FORMAT_LEFT,
                     60);
    const char delimiter = App().FieldDelimiter.empty() ? ',' : App().FieldDelimiter[0];
    std::string line;
    for (int r = store->TopRecord, row = 0; r < store->RecordCount && row < SampleRows; ++r, ++row) {
        if (!store->ReadRecord(r, line)) break;
        const long item = InsertItem(row, WxFromUtf8(Cp932ToUtf8(FieldOfLine(line, 0, delimiter))), -1);
        for (int f = 1; f < fields; ++f)
            SetItem(item, f, WxFromUtf8(Cp932ToUtf8(FieldOfLine(line, f, delimiter))));
    }
    AutoSizeListColumns(this);
    RedrawImages();
}

void SortKeyHeader::RedrawImages() {
    for (int f = 0; f < GetColumnCount(); ++f) {
        wxListItem col;
        col.SetMask(wxLIST_MASK_IMAGE);
        col.SetImage(keys_.ImageOf(f));
        SetColumn(f, col);
    }
    KeepMarkersVisible();
}

int SortKeyHeader::MarkerWidth(int column) const {
    wxListItem col;
    col.SetMask(wxLIST_MASK_TEXT);
    GetColumn(column, col);
    // The header's margins on both sides and between picture and text.
    return ImageWidth + GetTextExtent(col.GetText()).x + 24;
}

void SortKeyHeader::KeepMarkersVisible() {
    for (int f = 0; f < GetColumnCount(); ++f)
        if (keys_.KeyNumberOf(f) > 0 && GetColumnWidth(f) < MarkerWidth(f)) SetColumnWidth(f, MarkerWidth(f));
    // The header is painted whole again, in line with the columns: after a key chosen
    // from the menu the list repainted only the part of it that the menu had covered.
    Refresh();
}

void SortKeyHeader::OnColumnClick(wxListEvent& event) {
    const wxPoint mouse = ScreenToClient(wxGetMousePosition());
    ShowKeyMenu(event.GetColumn(), wxPoint(mouse.x, 0));
}

void SortKeyHeader::ShowKeyMenu(int column, const wxPoint& at) {
    clicked_ = column;
    wxMenu menu;
    const int key = keys_.KeyNumberOf(column);
    menu.AppendRadioItem(sortmenu::None, WxFromUtf8("指定しない(&0)"));
    for (int k = 1; k <= SortKeySet::SlotCount; ++k)
        menu.AppendRadioItem(sortmenu::Key1 + k - 1,
                             WxFromUtf8("第" + std::to_string(k) + "ソートキー(&" + std::to_string(k) + ")"));
    menu.AppendSeparator();
    menu.AppendRadioItem(sortmenu::Ascending, WxFromUtf8("昇順(&U)"));
    menu.AppendRadioItem(sortmenu::Descending, WxFromUtf8("降順(&D)"));
    menu.AppendSeparator();
    for (int t = 0; t < 5; ++t) menu.AppendRadioItem(sortmenu::Type0 + t, WxFromUtf8(TypeCaptions[t]));
    menu.Check(key == 0 ? sortmenu::None : sortmenu::Key1 + key - 1, true);
    if (key != 0) {
        const SortKeySlot& s = keys_.Slots[static_cast<size_t>(key - 1)];
        menu.Check(s.Ascending != 0 ? sortmenu::Ascending : sortmenu::Descending, true);
        menu.Check(sortmenu::Type0 + s.DataType, true);
    } else {
        for (int id = sortmenu::Ascending; id <= sortmenu::Type0 + 4; ++id) menu.Enable(id, false);
    }
    const int chosen = ChooseFromMenu(menu, at);
    if (chosen != wxID_NONE) RunMenuCommand(chosen);
}

void SortKeyHeader::RunMenuCommand(int command) {
    if (clicked_ < 0) return;
    const SortKeySet::MenuResult r = keys_.ApplyMenuCommand(command, clicked_);
    if (r.Redraw) RedrawImages();
    if (r.SelectKeyOrder && KeyOrderChosen) KeyOrderChosen();
}

} // namespace dv
