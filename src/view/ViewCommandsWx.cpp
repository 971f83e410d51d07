/*
 * Connects the grid window to the view commands. InstallViewCommands registers handlers by command
 * number, some with a test that enables them, and fills the view's callbacks for editing and field
 * drags; RunDispatchedViewCommand starts the operations that arrive by processing number. Both use
 * one Wiring per view, which holds the hooks, the cell editor and the frame link and is kept alive
 * by the handlers that captured it. The workers change the store and report the result, after
 * which the grid is laid out again or redrawn.
 */
#include "view/ViewCommandsWx.h"

#include <wx/dataobj.h>
#include <wx/dnd.h>
#include <wx/menu.h>
#include <wx/utils.h>

#include <memory>

#include "common/AppState.h"
#include "common/DateTime.h"
#include "common/Message.h"
#include "common/ProgressScope.h"
#include "platform/WxText.h"
#include "view/CellEditWnd.h"
#include "view/ChildView.h"
#include "view/FieldRewrite.h"
#include "view/Search.h"
#include "view/SearchList.h"
#include "view/ShoriSub.h"
#include "view/Shuffle.h"
#include "view/SmallDialogs.h"
#include "view/TextDrop.h"
#include "view/ViewCommands.h"
#include "view/ViewFrameLink.h"

namespace dv {

namespace {

// The grid window's services for the quick operations.
class ViewQuickHooks : public QuickViewHooks {
public:
    explicit ViewQuickHooks(CChildView& view) : view_(view) {}
    UiOwner Owner() override { return &view_; }
    void RecalcLayout() override { view_.RecalcLayout(); }
    void RedrawGrid() override { view_.RedrawGrid(); }
    void ScrollToCell(int record, int column) override { view_.ScrollToCell(record, column, 0); }
    bool ShiftKeyDown() override { return wxGetKeyState(WXK_SHIFT); }
    bool AskBaseDate(DateValue& date) override {
        CDateDlg dlg(&view_);
        // Cancel or an invalid date returns false and leaves the caller's date untouched.
        if (dlg.ShowModal() != wxID_OK || !dlg.SelectedDate.IsValid()) return false;
        const wxDateTime& d = dlg.SelectedDate;
        // wxDateTime counts months from 0, so March arrives as 2 and is passed on as 3.
        date = MakeDateValue(d.GetYear(), static_cast<int>(d.GetMonth()) + 1, d.GetDay());
        return true;
    }
    bool AskFirstSerialNumber(int& first) override {
        CRecMentDlg dlg(&view_);
        // One entry dialog serves three uses here, told apart by EntryMode: 1 for the top record,
        // 2 for the number of copies, 3 for the first serial number.
        dlg.EntryMode = 3;
        if (dlg.ShowModal() != wxID_OK) return false;
        first = dlg.EntryResult;
        return true;
    }

private:
    CChildView& view_;
};

// Text and files dropped on the view.
class CMyDropTarget : public wxDropTarget {
public:
    explicit CMyDropTarget(CChildView& view) : view_(view) {
        // The composite owns both parts and the drop target owns the composite, so files_ and
        // text_ are plain pointers that must not be deleted here. Files are added as the preferred
        // format.
        auto* all = new wxDataObjectComposite;
        files_ = new wxFileDataObject;
        text_ = new wxTextDataObject;
        all->Add(files_, true);
        all->Add(text_);
        SetDataObject(all);
    }
    // Files are copied in, text is moved.
    wxDragResult OnDragOver(wxCoord, wxCoord, wxDragResult def) override { return def; }
    bool OnDrop(wxCoord, wxCoord) override { return true; }
    wxDragResult OnData(wxCoord, wxCoord, wxDragResult def) override {
        // GetData fills the composite and must come before its parts are read; the received format
        // then tells which of the two holds the drop.
        if (!GetData()) return wxDragNone;
        auto* all = static_cast<wxDataObjectComposite*>(GetDataObject());
        if (all->GetReceivedFormat() == wxDataFormat(wxDF_FILENAME)) {
            std::vector<std::string> paths;
            for (const auto& n : files_->GetFilenames()) paths.push_back(PathFromWx(n));
            view_.OnDropFiles(paths);
            return def;
        }
        // Dropped text arrives as Unicode here: converted, then pasted as CR LF lines.
        const std::string data = ToCrLfLines(Utf8ToShiftJis(text_->GetText().utf8_string()));
        if (PasteText(view_.Store, &view_, data)) view_.RecalcLayout();
        // The source keeps its data.
        return wxDragNone;
    }

private:
    CChildView& view_;
    wxFileDataObject* files_;
    wxTextDataObject* text_;
};

// What the handlers of one view share. It cannot be copied because the address of frameLink is
// registered with the processing dialogs.
struct Wiring {
    explicit Wiring(CChildView& v) : view(v), hooks(v), editor(v), frameLink(v) {}
    // The processing dialogs go back to the default link when the view goes.
    ~Wiring() {
        // Another view may have registered its own link since, and that one must stay.
        if (&FrameLink() == &frameLink) SetShoriFrameLink(nullptr);
    }
    Wiring(const Wiring&) = delete;
    Wiring& operator=(const Wiring&) = delete;
    CChildView& view;
    ViewQuickHooks hooks;
    CellEditor editor;
    ViewFrameLink frameLink;
};

int Quick(Wiring& w, int type, int argument) {
    return RunQuickOperation(w.view.Store, w.view.ClickedCell.Record, w.view.ClickedCell.Field, &w.hooks,
                             type, argument);
}

// A rewrite can shift or remove columns, so the clicked field is dropped before the layout; the
// clicked record stays. A result of 0 leaves the view as it is.
void AfterRewrite(CChildView& v, int done) {
    if (!done) return;
    v.ClickedCell.Field = -1;
    v.RecalcLayout();
}

void RunQuickCommand(Wiring& w, const QuickCommand& q) {
    CChildView& v = w.view;
    switch (q.Command) {
    case cmd::RecDel:
    case cmd::RecDel2:
        // Redrawn whatever the result, because DeleteRecords clears the selection and may move the
        // top record even after a cancelled operation.
        DeleteRecords(v.Store, v.Grid, v.ClickedCell.Record, v.ClickedCell.Field, &w.hooks, q.Type);
        v.RedrawGrid();
        return;
    case cmd::InsertTextLeft:
    case cmd::InsertTextRight: {
        CTextInsDlg dlg(&v);
        if (dlg.ShowModal() != wxID_OK) return;
        Quick(w, q.Type, 0);
        return;
    }
    default:
        if (q.Pad)
            RunPadOperation(v.Store, v.ClickedCell.Record, v.ClickedCell.Field, &w.hooks, q.Type);
        else
            Quick(w, q.Type, 0);
    }
}

void CopyRecordsNTimes(Wiring& w) {
    App().CurrentShoriNo = 41;
    CRecMentDlg dlg(&w.view);
    dlg.EntryMode = 2;
    if (dlg.ShowModal() != wxID_OK) return;
    Quick(w, 3, dlg.EntryResult);
}

void RunShuffle(Wiring& w, int mode) {
    ProgressScope progress;
    CShuffle shuffle(w.view.Store,
                     QuickTarget::Of(w.view.Store, w.view.ClickedCell.Record, w.view.ClickedCell.Field), mode,
                     &w.hooks);
    shuffle.ConfirmAndShuffle();
}

std::shared_ptr<Wiring> WiringOf(CChildView& view) {
    // The map holds weak pointers so that it does not keep a Wiring alive; the handlers stored in
    // the view do that. An expired entry, for instance when a new view gets the address of a
    // destroyed one, is replaced by a fresh Wiring.
    static std::map<CChildView*, std::weak_ptr<Wiring>> wired;
    auto it = wired.find(&view);
    if (it != wired.end())
        if (auto w = it->second.lock()) return w;
    auto w = std::make_shared<Wiring>(view);
    wired[&view] = w;
    return w;
}

} // namespace

void RunSearchCommand(CChildView& view, int forward, int withinFields) {
    // No search starts while a cell is being edited. After a negative result from RunSearch the
    // grid is not redrawn.
    if (view.EditRecord >= 0) return;
    if (RunSearch(view.Store, view.Grid, &view, forward, withinFields) >= 0) view.RedrawGrid();
}
void OnSearchPrev(CChildView& view) {
    RunSearchCommand(view, 0, 0);
}
void OnSearchNext(CChildView& view) {
    RunSearchCommand(view, 1, 0);
}
void OnSearchSelPrev(CChildView& view) {
    RunSearchCommand(view, 0, 1);
}
void OnSearchSelNext(CChildView& view) {
    RunSearchCommand(view, 1, 1);
}

void OnMenuSelect(int item) {
    App().GetUi().SetStatusInfo(MenuHint(item));
}

bool OnEraseBkgnd(CChildView& view) {
    // The grid image covers the window while data are loaded.
    return view.Store.IsLoaded();
}

// True means that the number was recognised, not that the operation ran: a declined question or a
// cancelled dialog also returns true. Processing numbers differ from the quick operation types: 42
// runs type 4 and 57 runs type 19.
bool RunDispatchedViewCommand(CChildView& view, int shoriNo) {
    auto w = WiringOf(view);
    switch (shoriNo) {
    case 41:
        CopyRecordsNTimes(*w);
        return true;
    case 42:
        // The selection goes in by reference, so that a selection widened to all records is
        // already in the store when the operation reads it.
        if (ConfirmRecordReversal(&view, view.Store.SelFirstRecord, view.Store.SelLastRecord,
                                  view.Store.RecordCount))
            Quick(*w, 4, 0);
        return true;
    case 43:
        Quick(*w, 6, 0);
        return true;
    case 44:
        switch (ChooseTransposeTarget(&view, view.Store.RecordCount)) {
        case TransposeTarget::View:
            Quick(*w, 5, 0);
            break;
        case TransposeTarget::File:
            TransposeToFile(view.Store, &view);
            break;
        case TransposeTarget::Cancelled:
            break;
        }
        return true;
    case 45:
        Quick(*w, 7, 0);
        return true;
    case 57:
        Quick(*w, 19, 0);
        return true;
    case 34:
        RunShuffle(*w, 0);
        return true;
    case 54:
        RunShuffle(*w, 1);
        return true;
    case 58:
        RunShuffle(*w, 2);
        return true;
    default:
        return false;
    }
}

void InstallViewCommands(CChildView& view) {
    auto w = WiringOf(view);
    CChildView* v = &view;
    auto loaded = [v] { return v->Store.IsLoaded(); };

    // Quick operations of the context menus.
    for (int id = 300; id < 1000; ++id) {
        const QuickCommand* q = FindQuickCommand(id);
        if (!q) continue;
        // Copied so that the handler holds its own values and does not depend on the table entry.
        // The captured w keeps the Wiring alive for as long as the handler exists.
        const QuickCommand entry = *q;
        view.SetCommandHook(
            id, [w, entry] { RunQuickCommand(*w, entry); }, loaded);
    }
    // Radio items of the context menu.
    for (int id : {861, 862, 863, 864, 865, 866, 867, 872, 873, 874, 875, 876, 877,
                   878, 879, 880, 881, 882, 883, 911, 912, 913, 914, 915, 916})
        view.SetCommandHook(id, [id] { ApplyRadioCommand(App(), id); });

    // Deleting or keeping fields; the Delete key.
    for (int mode : {1, 2})
        view.SetCommandHook(
            mode == 1 ? cmd::FieldDelete : cmd::FieldKeep,
            [v, mode] { AfterRewrite(*v, DeleteOrKeepMarkedFields(v->Store, v, mode)); }, loaded);
    view.SetCommandHook(
        cmd::DeleteKey,
        [w, v] {
            switch (ChooseDeleteKeyAction(v->Store, v)) {
            case DeleteKeyAction::Fields:
                AfterRewrite(*v, RunWithoutFields(v->Store, v, 1));
                break;
            case DeleteKeyAction::Records:
                DeleteRecords(v->Store, v->Grid, v->ClickedCell.Record, v->ClickedCell.Field, &w->hooks, 2);
                v->RedrawGrid();
                break;
            case DeleteKeyAction::Nothing:
                break;
            }
        },
        loaded);

    // Field cut, copy and paste.
    view.SetCommandHook(
        cmd::FieldCut, [v] { TakeMarkedFields(v->Store, v->Grid, v, 1); }, loaded);
    view.SetCommandHook(
        cmd::FieldCopy, [v] { TakeMarkedFields(v->Store, v->Grid, v, 0); }, loaded);
    view.SetCommandHook(
        cmd::FieldPasteLeft, [v] { AfterRewrite(*v, PasteTakenFields(v->Store, v->Grid, v, -1)); }, loaded);
    view.SetCommandHook(
        cmd::FieldPasteRight, [v] { AfterRewrite(*v, PasteTakenFields(v->Store, v->Grid, v, 1)); }, loaded);

    // Pasting text and the samples.
    view.SetCommandHook(cmd::Paste, [v] {
        // No test for loaded data here: with nothing loaded the text is opened as new data. The
        // samples below work the same way.
        if (PasteClipboardText(v->Store, v)) v->RecalcLayout();
    });
    for (int numbered : {0, 1})
        view.SetCommandHook(numbered ? cmd::SampleNumbers : cmd::SampleNoNumbers, [v, numbered] {
            if (PasteText(v->Store, v, SampleText(numbered))) v->RecalcLayout();
        });

    // Held delimiters.
    for (int id = cmd::DelimiterFirst; id <= cmd::DelimiterLast; ++id)
        view.SetCommandHook(
            id,
            [v, id] {
                // A refusal (-1) has already redrawn through the callback, so just a change (1) is
                // redrawn here. The command is enabled for loaded data whose held delimiter is not
                // a comma.
                if (ChangeHeldDelimiter(v->Store, v->Grid, v, id, [v] { v->RedrawGrid(); }) == 1)
                    v->RedrawGrid();
            },
            [v] { return v->Store.IsLoaded() && App().FieldDelimiter != ","; });

    // Clipboard copies and saving the clipboard.
    for (int id : {755, 756, 757, 758, 759, 760, 762, 763})
        view.SetCommandHook(
            id, [v, id] { CopySelectionCommand(v->Store, v, id); }, loaded);
    view.SetCommandHook(cmd::SaveClipboard, [v] { SaveClipboardTextToFile(v); });

    // Top record, cell text to a search term, cell display.
    view.SetCommandHook(
        cmd::TopRecord,
        [v] {
            CRecMentDlg dlg(v);
            dlg.EntryMode = 1;
            if (dlg.ShowModal() != wxID_OK) return;
            v->Store.TopRecord = TopRecordForEntry(v->Store, v->Grid, dlg.EntryResult);
            // The offset belongs to the top record and must follow it before the redraw, as in
            // SetTop of the store commands.
            v->Store.TopRecordOffset = v->Store.GetRecordOffset(v->Store.TopRecord);
            v->RedrawGrid();
        },
        loaded);
    for (int which : {1, 2})
        view.SetCommandHook(
            which == 1 ? cmd::CellToTerm1 : cmd::CellToTerm2,
            [v, which] {
                wxRect rect;
                std::string text;
                const int r = v->ClickedCell.Record, f = v->ClickedCell.Field;
                // Besides a record above the top one, a cell for which GetCellRect reports failure
                // is ignored. The rectangle and text it fills are not used; CopyCellToSearchTerm
                // reads the field from the store.
                if (r < v->Store.TopRecord || !v->GetCellRect(r, f, rect, text)) return;
                CopyCellToSearchTerm(v->Store, r, f, which);
            },
            loaded);
    view.SetCommandHook(cmd::CellDsp, [v] {
        if (ApplyDisplayCommand(App(), cmd::CellDsp, v->EditRecord >= 0)) v->RecalcLayout();
    });

    // In-place editing.
    view.SetCommandHook(
        cmd::EditFieldText, [w] { w->editor.OnEditFieldText(); }, loaded);
    view.SetCommandHook(cmd::EditNext, [w] { w->editor.OnEditNextField(); });
    view.SetCommandHook(cmd::EditPrevious, [w] { w->editor.OnEditPreviousField(); });
    // The editor is reached through the captured Wiring, so the view's callbacks cannot outlive
    // the editor they call.
    view.StartCellEdit = [w](int r, int f) { w->editor.StartFieldEdit(r, f); };
    view.EndCellEdit = [w] { w->editor.EndFieldEdit(); };
    view.NearEditHandle = [w](int x, int y) { return w->editor.IsNearEditGrip(x, y); };

    // Field workers of the grid's drags and click-cut.
    view.PasteFields = [v](int target, int after) {
        // The flag becomes a side: 1 after the target, -1 before it. Unlike JoinFields and
        // ClickCut below, nothing is laid out or redrawn here; the result goes back to the caller.
        return dv::PasteFields(v->Store, v->Grid, v, target, after ? 1 : -1);
    };
    view.JoinFields = [v](int target, int before, int keep) {
        const int done = dv::JoinFields(v->Store, v, target, before, keep);
        if (done) v->RecalcLayout();
        return done;
    };
    view.ClickCut = [v](int r, int f, int column) {
        const int done = dv::ClickCut(v->Store, v, r, f, column, v->ClickCutMode);
        if (done) v->RedrawGrid();
        return done;
    };
    view.ShowTimeHook = [] { ShowProcessingTime(App()); };

    // Search.
    view.SetCommandHook(
        cmd::ID_SEARCH_NEXT, [v] { OnSearchNext(*v); }, loaded);
    view.SetCommandHook(
        cmd::ID_SEARCH_PREV, [v] { OnSearchPrev(*v); }, loaded);
    view.SetCommandHook(
        cmd::ID_SEARCH_SEL_NEXT, [v] { OnSearchSelNext(*v); }, loaded);
    view.SetCommandHook(
        cmd::ID_SEARCH_SEL_PREV, [v] { OnSearchSelPrev(*v); }, loaded);
    view.SetCommandHook(
        cmd::ID_SEARCH_LIST, [v] { ToggleSearchList(wxGetTopLevelParent(v), *v); },
        [v] {
            return v->Store.IsLoaded() && v->EditRecord < 0 && !v->Grid.MultiSplitMode &&
                   !App().StringCountOpen;
        });
    view.SetCommandHook(
        cmd::ID_RE_SEARCH, [v] { ReSearch(*v); }, [] { return App().SearchListVisible != 0; });

    // The processing dialogs' target range, caption and redraw.
    SetShoriFrameLink(&w->frameLink);

    // Hints of the highlighted menu item; text and file drops.
    view.Bind(wxEVT_MENU_HIGHLIGHT, [](wxMenuEvent& e) {
        // Skip lets other handlers see the highlight event as well.
        e.Skip();
        OnMenuSelect(CChildView::CommandOfMenuItem(e.GetMenuId()));
    });
    view.Bind(wxEVT_ERASE_BACKGROUND, [v](wxEraseEvent& e) {
        // While data are loaded the event is consumed, so the background is not erased before the
        // grid image is drawn, which would flicker. Otherwise the default erasing runs.
        if (!OnEraseBkgnd(*v)) e.Skip();
    });
    // The window takes ownership of the drop target and deletes it.
    view.SetDropTarget(new CMyDropTarget(view));
}

} // namespace dv
