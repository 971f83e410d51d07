// The mouse side of the grid view: selection by click, Shift-click, Ctrl-click
// and drag, the corner cell, field drags on the ruler handles, split columns in
// multi-split mode, click-cut, the string-count anchor and double-clicks.
#include <wx/dcclient.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "common/AppState.h"
#include "common/ProgressScope.h"
#include "view/ChildView.h"

// Turns presses, moves, releases and double-clicks into selections, field moves and joins, split
// lines and cell edits. A press tests the possible modes in a fixed order and leaves the chosen
// one in shared members such as DraggedField, DraggedSplit, SelectingRecords or EditResizing.
// Moves read these members to give feedback, and the release ends the mode, carrying out a pending
// drop, join or split change. During a field drag the moves keep DropGap current, and FieldDrop
// reads it from there, so the release resets it only after the drop. A split drag works likewise
// with SplitDragRect and the pixels saved in StripDC.
void CChildView::OnLButtonDown(wxMouseEvent& event) {
    event.Skip();
    if (FindFocus() != this) SetFocus();
    ClickedCell = {};
    const int x = event.GetX(), y = event.GetY();
    const bool shift = event.ShiftDown(), ctrl = event.ControlDown();
    const dv::AppState& app = dv::App();

    if (ClickCutMode >= 0 && Store.IsLoaded() && !Geo.OnRulerRow(y)) {
        const int r = RowFromPoint(y);
        const int f = r >= 0 ? FieldFromPoint(x, y) : -1;
        if (r >= 0 && f >= 0) {
            // One draw with the cell marked as edited records the row's field positions.
            EditRecord = r;
            // EditRecord and EditField are borrowed for this one draw and must go back to -1
            // before the next, or later mouse events would take a cell edit to be open.
            EditField = f;
            RedrawGrid();
            EditRecord = EditField = -1;
            wxRect rect;
            std::string text;
            if (GetCellRect(r, f, rect, text)) {
                RedrawGrid();
                // The click becomes a character column within the cell: with rect.x 100, CharWidth
                // 8 and x 125 it is 25 / 8 = 3. The max keeps a zero CharWidth from dividing.
                if (ClickCut && ClickCut(r, f, (x - rect.x) / std::max(Grid.CharWidth, 1)))
                    Store.Modified = 1;
                return;
            }
        }
    }
    // While a cell is being edited, a press either starts resizing the edit box or ends the edit.
    // It is used up either way and changes no selection.
    if (EditRecord >= 0) {
        if (NearEditHandle && NearEditHandle(x, y)) {
            EditResizing = 1;
            EditResizeX = x;
        } else if (EndCellEdit) {
            EndCellEdit();
        }
        return;
    }
    if (app.StringCountOpen) {
        GetCharPosition(x, y, CountAnchorRecord, CountAnchorColumn);
        return;
    }
    if (Grid.MultiSplitMode && SplitCount > 0) {
        const int s = HitSplitLine(x);
        if (s >= 0) {
            DraggedSplit = s;
            Capture();
            return;
        }
    }
    const dv::SelectionRef sel = Selection();
    // A handle hit carries two things: its absolute value is the field number plus one, its sign
    // the side of the field, and 0 means no handle. So -3 is field 2, front side. A press uses
    // only the field; the side matters when another field is dropped there.
    if (const int h = HitRulerHandle(event.GetPosition())) {
        const int f = std::abs(h) - 1;
        if (dv::HandlePress(sel, f)) RedrawGrid();
        DraggedField = f;
        Capture();
        SetCursor(SizeCursor);
        return;
    }
    // From here on the press is a selection. The corner comes first, then the ruler, then Ctrl on
    // the cells, and a plain press selects records. Presses that hit no field or record return
    // before the redraw.
    if (Geo.OnCornerCell(x, y)) {
        dv::CornerClick(sel);
    } else if (app.DspKeta == 3 && y < CharHeight + 3) {
        const int f = RulerFieldFromPoint(x);
        if (f < 0) return;
        dv::FieldClick(sel, f, shift, ctrl, LastDragField);
    } else if (ctrl) {
        const int f = FieldFromPoint(x, y);
        if (f < 0) return;
        if (shift)
            sel.MarkFieldRange(std::max(Store.CurrentField, 0), f, -1);
        else
            dv::FieldClick(sel, f, false, true, LastDragField);
    } else {
        const int r = RowFromPoint(y);
        if (r < 0) return;
        // Only a press that RecordPress accepts starts a record drag; the capture taken here is
        // given back in OnLButtonUp.
        if (dv::RecordPress(sel, r, shift, LastDragRecord)) {
            SelectingRecords = 1;
            Capture();
        }
    }
    RedrawGrid();
}

void CChildView::OnMouseMove(wxMouseEvent& event) {
    event.Skip();
    const int x = event.GetX(), y = event.GetY();
    const bool ctrl = event.ControlDown();
    const dv::AppState& app = dv::App();
    const dv::SelectionRef sel = Selection();

    if (EditRecord >= 0) {
        if (EditResizing) {
            // The box grows by the distance since the last accepted move: from 120 to 130 adds 10,
            // then back to 127 takes 3 off. A move too close to the left edge is ignored without
            // advancing EditResizeX, so the next accepted one makes up the whole distance and the
            // width stays in step with the pointer.
            if (x > EditRect.GetLeft() + Grid.CharWidth) {
                EditRect.width += x - EditResizeX;
                EditResizeX = x;
                Refresh();
                Update();
            }
        } else if (NearEditHandle && NearEditHandle(x, y)) {
            Capture();
            SetCursor(SizeCursor);
        } else {
            SetCursor(ArrowCursor);
            Release();
        }
        return;
    }
    // The anchor record is -1 unless a press has set it, so moving without a press counts nothing.
    if (app.StringCountOpen && CountAnchorRecord >= 0) {
        int r = 0, c = 0;
        GetCharPosition(x, y, r, c);
        if (SetCountTerm) SetCountTerm(GetTextBetween(CountAnchorRecord, CountAnchorColumn, r, c));
        return;
    }
    if (Grid.MultiSplitMode && SplitCount > 0) {
        if (DraggedSplit >= 0) {
            DrawSplitDragBar(x);
        } else if (HitSplitLine(x) >= 0) {
            Capture();
            SetCursor(SizeCursor);
        } else {
            SetCursor(ArrowCursor);
            Release();
        }
        return;
    }
    const char* verb = ctrl ? "コピー" : "移動";
    if (DraggedField >= 0) {
        const int h = HitRulerHandle(event.GetPosition());
        // The handle of another field means a join and wins over a gap between fields. OnLButtonUp
        // tests in the same order, so the action matches the cursor shown here. The dragged
        // field's own handle is no join target.
        if (h != 0 && std::abs(h) - 1 != DraggedField) {
            char text[160];
            std::snprintf(text, sizeof text, "選択フィールドを第%dフィールドの%s%s結合します", std::abs(h),
                          h < 0 ? "前に" : "後に", verb);
            SetStatusInfo(text);
            Capture();
            SetCursor(h < 0 ? (ctrl ? CopyBeforeCursor : MoveBeforeCursor)
                            : (ctrl ? CopyAfterCursor : MoveAfterCursor));
            return;
        }
        // DropGap is -2 for no drop, -1 for in front of the first field, and g >= 0 for behind
        // field g. The messages count fields from 1, hence g + 1.
        const int g = Geo.DropGapAt(x, DraggedField);
        // The status text and the redraw are needed only when the gap changes; the cursor below is
        // set on each move, so it follows the Ctrl key.
        if (g != DropGap) {
            char text[200] = "";
            if (g == -1)
                std::snprintf(text, sizeof text, "選択フィールドを第1フィールドの前に%sします", verb);
            else if (g >= 0)
                std::snprintf(text, sizeof text, "選択フィールドを第%dフィールドの後に%sします", g + 1, verb);
            std::string status = text;
            if (g != -2 && ctrl) status += "(Ctrlキー押しながらのときは、コピー)";
            SetStatusInfo(status);
            DropGap = g;
            RedrawGrid();
        }
        Capture();
        SetCursor(g == -2 ? SizeCursor : ctrl ? CopyDropCursor : MoveDropCursor);
        return;
    }
    if (app.DspKeta == 3 && y < CharHeight + 3) {
        if (HitRulerHandle(event.GetPosition()) != 0) {
            Capture();
            SetCursor(HandCursor);
            SetStatusInfo("ここをドラッグして、フィールドの移動や結合ができます");
            return;
        }
        SetCursor(ArrowCursor);
        Release();
        ClearStatusInfo();
        if (event.LeftIsDown()) {
            const int f = RulerFieldFromPoint(x);
            // LastDragField keeps moves within one field from marking and redrawing again. The
            // range starts at the current field, or at field 0 when there is none (-1).
            if (f >= 0 && f != LastDragField) {
                sel.MarkFieldRange(std::max(Store.CurrentField, 0), f, -1);
                LastDragField = f;
                RedrawGrid();
            }
        }
        return;
    }
    if (ctrl && event.LeftIsDown()) {
        const int f = FieldFromPoint(x, y);
        if (f >= 0 && f != LastDragField) {
            sel.MarkFieldRange(std::max(Store.CurrentField, 0), f, -1);
            LastDragField = f;
            RedrawGrid();
        }
        return;
    }
    if (SelectingRecords) {
        int top = Store.TopRecord;
        // The top record goes through a local copy and is stored only when the call reports a
        // change.
        if (dv::RecordDragTo(sel, RowFromPoint(y), top, Grid.VisibleRows, LastDragRecord)) {
            Store.TopRecord = top;
            RedrawGrid();
        }
        return;
    }
    if (Geo.OnCornerCell(x, y)) {
        SetStatusInfo("左上角をクリックして、全レコード・全フィールドを選択/解除することができます");
        return;
    }
    ClearStatusInfo();
}

void CChildView::OnLButtonUp(wxMouseEvent& event) {
    event.Skip();
    const bool ctrl = event.ControlDown();
    const int x = event.GetX();
    if (SelectingRecords) {
        SelectingRecords = 0;
        Release();
    }
    if (EditRecord < 0) {
        if (dv::App().StringCountOpen) CountAnchorRecord = -1;
        if (Grid.MultiSplitMode && DraggedSplit >= 0) {
            SetCursor(ArrowCursor);
            Release();
            const int p = SnapSplitColumn(x);
            if (p == -1) {
                for (int i = DraggedSplit; i + 1 < SplitCount; ++i) SplitPositions[i] = SplitPositions[i + 1];
                --SplitCount;
            } else if (p != -2) {
                SplitPositions[DraggedSplit] = p / std::max(Grid.CharWidth, 1);
            }
            // An empty rectangle says that no bar is on screen, so the next drag does not first
            // restore a stale strip.
            SplitDragRect = wxRect();
            DraggedSplit = -1;
            RedrawGrid();
        }
        if (DraggedField >= 0) {
            SetCursor(ArrowCursor);
            Release();
            const int h = HitRulerHandle(event.GetPosition());
            // The sign of the handle chooses the side of the join, and Ctrl keeps the source
            // fields. Only without a join is the gap considered, and only without a gap is the
            // release a plain click.
            if (h != 0 && std::abs(h) - 1 != DraggedField) {
                if (JoinFields) JoinFields(std::abs(h) - 1, h < 0 ? 1 : 0, ctrl ? 1 : 0);
            } else if (DropGap != -2) {
                FieldDrop(ctrl);
            } else if (h == DraggedField + 1 && Selection().IsMarked(DraggedField)) {
                // A click on the handle of a marked field clears the field selection.
                Selection().ClearMarks();
                Store.CurrentField = -1;
            }
            DraggedField = -1;
            DropGap = -2;
            ClearStatusInfo();
            RedrawGrid();
        }
    } else if (EditResizing) {
        EditResizing = 0;
        // Update paints at once, before the edit is started again on the same cell.
        Refresh();
        Update();
        if (StartCellEdit) StartCellEdit(EditRecord, EditField);
    }
}

void CChildView::FieldDrop(int ctrl) {
    // The marked fields, ascending, into the copied or the moved list.
    std::array<int, dv::MaxFields + 1>& filled = ctrl ? Grid.CopiedFields : Grid.MovedFields;
    std::array<int, dv::MaxFields + 1>& emptied = ctrl ? Grid.MovedFields : Grid.CopiedFields;
    int n = 0;
    for (int f = 0; f < std::min(Store.FieldCount, dv::MaxFields); ++f)
        if (Store.FieldMarks[f]) filled[n++] = f;
    filled[n] = -1;
    std::fill(emptied.begin(), emptied.begin() + std::min(Store.FieldCount, dv::MaxFields) + 1, -1);
    dv::ProgressScope progress;
    // The hook is tested first, so no output is begun without it. Once begun, the output must end
    // in DropOutput or CommitOutput.
    if (!PasteFields || !Store.BeginOutput(this)) return;
    Store.WorkingFile->Seek(0);
    // The gap in front of the first field has no field before it, so it is passed as target 0 with
    // side 0; each other gap is its field with side 1.
    if (!PasteFields(DropGap == -1 ? 0 : DropGap, DropGap == -1 ? 0 : 1)) {
        Store.DropOutput();
        return;
    }
    if (Store.CommitOutput(this, 0)) {
        if (ShowTimeHook) ShowTimeHook();
        dv::App().GetUi().SetProgressPos(0);
        Store.Modified = 1;
        ClickedCell.Field = -1;
        RecalcLayout();
    }
}

void CChildView::OnLButtonDblClk(wxMouseEvent& event) {
    event.Skip();
    dv::AppState& app = dv::App();
    const int x = event.GetX(), y = event.GetY();
    const int t = CharHeight + 3;
    const bool ruler = app.DspKeta > 1;
    if (Grid.MultiSplitMode && SplitCount < dv::MaxGridFields) {
        const int p = SnapSplitColumn(x);
        // This also rules out the negative results of SnapSplitColumn. The accepted pixel position
        // is stored as a character column.
        if (p > 1) {
            SplitPositions[SplitCount++] = p / std::max(Grid.CharWidth, 1);
            RedrawGrid();
        }
        return;
    }
    // The corner lies in both the top and the left strip, so it is taken out before either is
    // tested.
    if (app.DspRno && x < Grid.RnoWidth + 3 && ruler && y < t) return;
    // The top edge hides or shows the ruler, keeping its kind (written to the profile).
    if ((ruler && y < t) || (!ruler && y < CharHeight / 2 + 3)) {
        RunViewCommand(ID_KETA_HIDE);
        return;
    }
    // With the record numbers hidden, a narrow strip at the left edge still brings them back: 7
    // pixels for a CharWidth of 8.
    if ((app.DspRno && x < Grid.RnoWidth + 3) || (!app.DspRno && x < Grid.CharWidth / 2 + 3)) {
        app.DspRno = app.DspRno ? 0 : 1;
        RecalcLayout();
        return;
    }
    const int r = RowFromPoint(y);
    if (r >= 0 && StartCellEdit) StartCellEdit(r, FieldFromPoint(x, y));
}

void CChildView::DrawSplitDragBar(int x) {
    const wxSize client = GetClientSize();
    x = std::clamp(x, 0, client.x);
    wxClientDC dc(this);
    // The old bar must be wiped before StripDC is refilled, since it still holds the pixels from
    // under that bar.
    RestoreSplitStrip(dc);
    // The strip under the bar is what the images show there.
    const int gx = x - 1 - Grid.RnoWidth;
    StripDC.SetBrush(*wxWHITE_BRUSH);
    StripDC.SetPen(*wxTRANSPARENT_PEN);
    StripDC.DrawRectangle(0, 0, 3, client.y);
    if (gx >= 0)
        StripDC.Blit(0, 0, 3, client.y, &GridDC, gx, 0);
    else
        StripDC.Blit(0, 0, 3, client.y, &RnoDC, x - 1, 0);
    wxBitmap checker(2, 2);
    {
        // The block ends the memory DC, and so releases the bitmap, before the brush is made from
        // it.
        wxMemoryDC cdc(checker);
        cdc.SetPen(*wxWHITE_PEN);
        cdc.DrawPoint(0, 0);
        cdc.DrawPoint(1, 1);
        cdc.SetPen(wxPen(wxColour(255, 0, 255)));
        cdc.DrawPoint(1, 0);
        cdc.DrawPoint(0, 1);
    }
    dc.SetPen(wxPen(wxColour(0x80, 0x80, 0x80)));
    dc.SetBrush(wxBrush(checker));
    dc.DrawRectangle(x - 1, 0, 3, client.y);
    SplitDragRect = wxRect(x - 1, 0, 3, client.y);
}

void CChildView::RestoreSplitStrip(wxDC& dc) {
    if (SplitDragRect.IsEmpty()) return;
    dc.Blit(SplitDragRect.x, 0, 3, SplitDragRect.height, &StripDC, 0, 0);
}
