/*
 * Shows sample lines from the first selected record in a grid with draggable columns, and rewrites
 * the target records in the order the columns end up in. The constructor makes the columns and
 * InitShori adds the rows. Dragging changes only the display position, so cells and labels stay
 * addressed by field number until OnStart reads the positions back.
 */
#include "shori/field/FieldEditDlg.h"

#include <wx/grid.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "common/Message.h"
#include "document/WorkStore.h"
#include "platform/Cp932.h"
#include "platform/WxText.h"
#include "shori/field/FieldEdit.h"
#include "view/MainStore.h"

namespace dv {

namespace {
constexpr int kSampleRows = 10;
}

CFieldEdit::CFieldEdit(wxWindow* parent)
    : CShoriDlgFrame(parent, WxFromUtf8("フィールド位置編集"),
                     {.Section = "", .Features = FontButton | RecordRange, .TargetMode = Target::None}) {
    Body()->Add(new wxStaticText(
                    this, wxID_ANY,
                    WxFromUtf8("リスト上部の列見出しをドラッグ＆ドロップして自由に位置を変更してください。")),
                0, wxBOTTOM, 4);
    // A read-only grid stands in for a list whose columns the user drags: its column
    // order is what the run takes.
    grid_ = new wxGrid(this, 1069, wxDefaultPosition, wxSize(560, 240));
    const int fields = MainStore() ? MainStore()->FieldCount : 0;
    grid_->CreateGrid(0, fields);
    grid_->EnableEditing(false);
    grid_->EnableDragColMove(true);
    grid_->EnableDragRowSize(false);
    grid_->SetRowLabelSize(0);
    // A label belongs to its column, so a dragged column keeps showing its original field number.
    for (int k = 0; k < fields; ++k) grid_->SetColLabelValue(k, wxString::Format("%d", k + 1));
    Body()->Add(grid_, 1, wxEXPAND);
}

bool CFieldEdit::InitShori() {
    ShowOwnTargetRecords();
    WorkStore& store = *MainStore();
    const auto rows = ReadSampleRows(store, store.SelFirstRecord, kSampleRows);
    grid_->AppendRows(static_cast<int>(rows.size()));
    for (size_t r = 0; r < rows.size(); ++r)
        for (size_t k = 0; k < rows[r].size(); ++k)
            grid_->SetCellValue(static_cast<int>(r), static_cast<int>(k),
                                WxFromUtf8(Cp932ToUtf8(rows[r][k])));
    // With false the fitted widths do not become minimum widths, and the user can still narrow a
    // column.
    grid_->AutoSizeColumns(false);
    for (int k = 0; k < grid_->GetNumberCols(); ++k) grid_->SetColSize(k, grid_->GetColSize(k) + 15);
    return true;
}

void CFieldEdit::OnStart() {
    std::vector<int> order(static_cast<size_t>(grid_->GetNumberCols()));
    // GetColAt gives the column shown at position p. With three columns and the last dragged to
    // the front, order is {2, 0, 1}.
    for (size_t p = 0; p < order.size(); ++p) order[p] = grid_->GetColAt(static_cast<int>(p));
    if (IsUnchangedOrder(order)) {
        MessageBoxById(static_cast<wxWindow*>(this), "", 30022, mb::IconInformation);
        return;
    }
    WorkStore& store = *MainStore();
    RunShori([&] { return ReorderFields(store, this, ViewRecordRange(store), order) == 1; });
}

} // namespace dv
