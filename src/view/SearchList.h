// The modeless search-hit list "検索結果一覧": every occurrence of search term 1 with
// its context, in a property grid; a double-click shows the occurrence in the view.
#pragma once

#include <wx/dialog.h>
#include <wx/propgrid/propgrid.h>

#include <string>

#include "view/Search.h"

class CChildView;

namespace dv {

class CHitGridCtrl : public wxPropertyGrid {
public:
    CHitGridCtrl(wxWindow* parent, CChildView* view);
    ~CHitGridCtrl() override;

    SearchHitList Hits;
    int HitFontSize = 12;

    void ApplyHitGridFont();
    // The selected row's hit: its record selected and the middle of the hit centred.
    void ShowSelectedHit();
    void OnHitFontLarger();
    void OnHitFontSmaller();

private:
    void ChangeFontSize(int delta);
    CChildView* view_;

public:
    wxFont HitFont;
};

class CSearchList : public wxDialog {
public:
    CSearchList(wxWindow* parent, CChildView* view);
    ~CSearchList() override;

    std::string SearchTerm; // term of the last collection (CP932)
    int LeftColumnWidth = 40;
    CHitGridCtrl* Grid() const { return grid_; }

    // 1 when collected; 0 without data or without term 1.
    int CollectSearchHits();
    void FillHitGrid();
    void LayoutHitGrid();

    // The width of the widest hit line in the grid's font (the grid scrolls sideways to it).
    int WidestHitWidth();

private:
    void OnMoved(wxMoveEvent& event);
    // Closes the list as its close box does: hidden, the hits kept.
    void HideList();
    CChildView* view_;
    CHitGridCtrl* grid_ = nullptr;
    int widest_ = -1;    // of the lines filled, in the font measured; -1: to measure
    int widestFont_ = 0; // the font's pixel height when measured
};

// The list commands of the ribbon: show or hide the list (collecting when term 1 has
// changed), and collect again.
void ToggleSearchList(wxWindow* mainWindow, CChildView& view);
void ReSearch(CChildView& view);
CSearchList* TheSearchList();

} // namespace dv
