// The grid view in a real window: a generated file is opened, keys and mouse
// clicks go through the window system, and the selection and the top record are
// checked. A picture of the view is saved in the build folder.
#include <gtest/gtest.h>
#include <wx/dataobj.h>
#include <wx/filename.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/uiaction.h>

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <wx/menu.h>

#include "common/AppState.h"
#include "common/StringTable.h"
#include "platform/Cp932.h"
#include "platform/WxText.h"
#include "support/FakeUi.h"
#include "support/GuiFixtures.h"
#include "support/ProgramFolder.h"
#include "support/Releases.h"
#include "view/ChildView.h"
#include "view/MainStore.h"
#include "view/SearchBoxes.h"
#include "view/ViewCommands.h"
#include "view/ViewCommandsWx.h"
#include "view/ViewFrameLink.h"

namespace {

std::string WriteSample(const std::string& folder, int records) {
    const std::string path = folder + "/sample.csv";
    std::ofstream out(path, std::ios::binary);
    const std::string kana = dv::Sjis(u8"東京都");
    for (int i = 0; i < records; ++i)
        out << i + 1 << ",name" << i % 7 << "," << kana << ",x" << std::string(i % 5, 'y') << "," << i * 3
            << "\r\n";
    return path;
}

using dv::test::Pump;
using dv::test::Releases;
using dv::test::TakeTheKeyboard;
using dv::test::WaitUntil;

struct GridWindow : ::testing::Test {
    wxFrame* frame = nullptr;
    CChildView* view = nullptr;
    std::string path;
    dv::test::TempFolder files{"gridview"};
    void SetUp() override {
        dv::App().DspKeta = 3;
        dv::App().DspRno = 1;
        dv::App().FieldAlign = 1;
        frame = new wxFrame(nullptr, wxID_ANY, "grid", wxPoint(0, 0), wxSize(800, 600));
        view = new CChildView(frame);
        frame->Show();
        Pump();
        path = WriteSample(files.Path, 1000);
        ASSERT_EQ(view->Store.OpenWorkingFile(nullptr, path, 1, ""), 1);
        view->SetFocus();
        Pump();
    }
    void TearDown() override {
        frame->Destroy();
        Pump();
    }
    // Screen point of a window point of the view.
    wxPoint Screen(int x, int y) { return view->ClientToScreen(wxPoint(x, y)); }
    // Each waits until the program has taken the input (its release came).
    void Click(int x, int y, int modifiers = wxMOD_NONE) {
        wxUIActionSimulator sim;
        sim.MouseMove(Screen(x, y));
        Pump();
        Releases released;
        if (modifiers & wxMOD_CONTROL) sim.KeyDown(WXK_CONTROL);
        if (modifiers & wxMOD_SHIFT) sim.KeyDown(WXK_SHIFT);
        sim.MouseClick();
        if (modifiers & wxMOD_SHIFT) sim.KeyUp(WXK_SHIFT);
        if (modifiers & wxMOD_CONTROL) sim.KeyUp(WXK_CONTROL);
        WaitUntil([&] { return released.Buttons > 0; });
        Pump();
    }
    void Key(int key, int modifiers = wxMOD_NONE) {
        ASSERT_TRUE(TakeTheKeyboard(view));
        wxUIActionSimulator sim;
        Releases released;
        sim.Char(key, modifiers);
        WaitUntil([&] { return released.Keys > 0; });
        Pump();
    }
    // Point in the middle of field f of visible row `row` (aligned fields).
    wxPoint Cell(int row, int f) {
        const int left = f == 0 ? 3 : view->FieldRightX[f - 1] + view->Grid.CharWidth;
        return {view->Grid.RnoWidth + (left + view->FieldRightX[f]) / 2,
                3 + view->CharHeight * (row + 1) + view->CharHeight / 2};
    }
    wxPoint Handle(int f, bool right = true) {
        const dv::GridRect& h = view->RulerHandles[2 * f + (right ? 1 : 0)];
        return {(h.Left + h.Right) / 2, (h.Top + h.Bottom) / 2};
    }
    static wxMouseEvent Mouse(wxEventType type, wxPoint p, bool ctrl = false) {
        wxMouseEvent e(type);
        e.m_x = p.x;
        e.m_y = p.y;
        e.m_controlDown = ctrl;
        e.m_leftDown = type != wxEVT_LEFT_UP;
        return e;
    }
    void SaveShot(const char* name) {
        const wxSize client = view->GetClientSize();
        wxBitmap shot(client.x, client.y);
        {
            wxMemoryDC dc(shot);
            dc.SetBackground(*wxWHITE_BRUSH);
            dc.Clear();
            dc.Blit(view->Grid.RnoWidth, 0, client.x, client.y, &view->GridDC, 0, 0);
            if (view->Grid.RnoWidth > 0) dc.Blit(0, 0, view->Grid.RnoWidth, client.y, &view->RnoDC, 0, 0);
        }
        if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG)) wxImage::AddHandler(new wxPNGHandler);
        shot.SaveFile(wxString::FromUTF8(dv::test::FromProgramFolder(GRID_SHOT_DIR) + "/" + name),
                      wxBITMAP_TYPE_PNG);
    }
};

TEST_F(GridWindow, OpensAFileAndLaysItOut) {
    EXPECT_EQ(view->Store.RecordCount, 1000);
    EXPECT_EQ(view->Store.FieldCount, 5);
    EXPECT_GT(view->Grid.VisibleRows, 10);
    EXPECT_EQ(view->Store.TopRecord, 0);
    EXPECT_EQ(view->Grid.RnoWidth, view->Grid.CharWidth * 5); // four digits and one
    EXPECT_EQ(dv::MainStore(), &view->Store);
    // The first field's right edge follows its width (4 bytes: "1000").
    EXPECT_EQ(view->FieldRightX[0], 3 + view->Grid.CharWidth * 4);
    SaveShot("grid_view.png");
}

// A commit whose output the store refuses to load (a record of 2,001 fields) leaves no
// data loaded, and the status bar says so: every pane empty, none of the figures of the
// data before.
TEST_F(GridWindow, PanesShowNothingAfterARefusedCommit) {
    auto& panes = dynamic_cast<dv::test::FakeUi&>(dv::App().GetUi()).Panes;
    view->Store.Modified = 1;
    view->Store.UpdateStatusPanes();
    EXPECT_EQ(panes[static_cast<size_t>(dv::StatusPane::RecordCount)], "1,000");
    ASSERT_EQ(view->Store.BeginOutput(nullptr), 1);
    std::string wide = "x";
    for (int i = 0; i < 2000; ++i) wide += ",x";
    view->Store.OutputFile->WriteLine(wide);
    EXPECT_EQ(view->Store.CommitOutput(nullptr, 0), 0);
    Pump();
    ASSERT_FALSE(view->Store.IsLoaded());
    for (size_t p = 0; p < panes.size(); ++p) EXPECT_EQ(panes[p], "") << "pane " << p;
}

TEST_F(GridWindow, KeysMoveTheSelectionAndTheTopRecord) {
    const int middle = view->Grid.VisibleRows / 2;
    Key(WXK_DOWN);
    EXPECT_EQ(view->Store.SelFirstRecord, middle + 1);
    EXPECT_EQ(view->Store.SelLastRecord, middle + 1);
    Key(WXK_DOWN, wxMOD_SHIFT);
    EXPECT_EQ(view->Store.SelLastRecord, middle + 2);
    Key(WXK_END, wxMOD_CONTROL);
    EXPECT_EQ(view->Store.TopRecord, 1000 - view->Grid.VisibleRows);
    Key(WXK_HOME, wxMOD_CONTROL);
    EXPECT_EQ(view->Store.TopRecord, 0);
    Key(WXK_PAGEDOWN);
    EXPECT_EQ(view->Store.TopRecord, view->Grid.VisibleRows);
    Key(WXK_ESCAPE);
    EXPECT_EQ(view->Store.SelFirstRecord, -1);
    EXPECT_EQ(view->Store.CurrentField, -1);
    Key(WXK_RIGHT); // a current field first: the middle one, then one to the right
    EXPECT_EQ(view->Store.CurrentField, 3);
    EXPECT_EQ(view->Store.FieldMarks[3], 1);
    EXPECT_EQ(view->Store.FieldMarks[2], 0);
}

TEST_F(GridWindow, MouseSelectsRecordsFieldsAndEverything) {
    const int ch = view->CharHeight, cw = view->Grid.CharWidth;
    const int rowY = [&](int row) { return 3 + ch + row * ch + ch / 2; }(0);
    // A click on the third row selects that record.
    Click(view->Grid.RnoWidth + cw * 2, rowY + 2 * ch);
    EXPECT_EQ(view->Store.SelFirstRecord, 2);
    EXPECT_EQ(view->Store.SelLastRecord, 2);
    // Shift+click further down extends the range.
    Click(view->Grid.RnoWidth + cw * 2, rowY + 6 * ch, wxMOD_SHIFT);
    EXPECT_EQ(view->Store.SelFirstRecord, 2);
    EXPECT_EQ(view->Store.SelLastRecord, 6);
    // A click on the ruler cell of the second field marks it alone.
    const int secondField = view->Grid.RnoWidth + (view->RulerCellRight[0] + view->RulerCellRight[1]) / 2;
    Click(secondField, ch / 2);
    EXPECT_EQ(view->Store.CurrentField, 1);
    EXPECT_EQ(view->Store.FieldMarks[1], 1);
    EXPECT_EQ(view->Store.FieldMarks[0], 0);
    SaveShot("grid_view_selection.png");
    // Two clicks on the corner cell select everything, then clear everything.
    Click(2, 2);
    EXPECT_EQ(view->Store.SelFirstRecord, 0);
    EXPECT_EQ(view->Store.SelLastRecord, 999);
    EXPECT_EQ(view->Store.FieldMarks[4], 1);
    Pump();
    wxMilliSleep(600); // not a double click
    Click(2, 2);
    EXPECT_EQ(view->Store.SelFirstRecord, -1);
    EXPECT_EQ(view->Store.FieldMarks[1], 0);
}

TEST_F(GridWindow, ThumbAndWheelScrollTheRecords) {
    wxScrollWinEvent track(wxEVT_SCROLLWIN_THUMBTRACK, 500, wxVERTICAL);
    view->WindowProc(track);
    EXPECT_EQ(view->Store.TopRecord, 500);
    wxMouseEvent wheel(wxEVT_MOUSEWHEEL);
    wheel.m_wheelRotation = -120;
    view->WindowProc(wheel);
    EXPECT_EQ(view->Store.TopRecord, 501);
    wheel.m_shiftDown = true;
    view->WindowProc(wheel);
    EXPECT_EQ(view->Store.TopRecord, 501 + view->Grid.VisibleRows);
    const int size = dv::App().FontSize;
    wxMouseEvent ctrlWheel(wxEVT_MOUSEWHEEL);
    ctrlWheel.m_wheelRotation = 120;
    ctrlWheel.m_controlDown = true;
    view->WindowProc(ctrlWheel);
    EXPECT_EQ(dv::App().FontSize, std::min(size + 1, 30));
    dv::App().FontSize = size;
}

// One search term in the first box, as the shell's boxes would hold it.
struct OneTerm : dv::SearchBoxes {
    std::string Term;
    std::string GetSearchTerm(int box) override { return box == 0 ? Term : std::string(); }
};

// Every command that scrolls the grid, on a file far wider and longer than the window:
// afterwards the grid's hit tests, its ruler and its scroll bars all find the record and
// the field where the grid's state says they are shown.
TEST_F(GridWindow, EveryScrollShowsWhereTheGridStateSays) {
    const std::string wide = files.Path + "/wide.csv";
    {
        std::ofstream out(wide, std::ios::binary);
        for (int r = 0; r < 1000; ++r) {
            for (int f = 0; f < 60; ++f)
                out << (f ? "," : "") << "f" << f << "_" << r << std::string(f % 4, 'w');
            out << "\r\n";
        }
    }
    view->Store.Modified = 0;
    ASSERT_EQ(view->Store.CloseWithPrompt(frame, 0), 1);
    ASSERT_EQ(view->Store.OpenWorkingFile(nullptr, wide, 1, ""), 1);
    Pump();
    ASSERT_EQ(view->Store.FieldCount, 60);
    ASSERT_GT(view->Grid.MaxFirstColumn, 0);
    dv::ViewFrameLink link(*view);
    OneTerm boxes;
    const auto offsetOf = [&](int record, int field) {
        std::string line;
        EXPECT_TRUE(view->Store.ReadRecord(record, line));
        const std::string text = "f" + std::to_string(field) + "_" + std::to_string(record);
        return view->Store.GetRecordOffset(record) + static_cast<int64_t>(line.find(text));
    };
    constexpr int selected = -2; // the record the command selected
    struct Caller {
        const char* name;
        std::function<void()> scroll;
        int record, field; // -1: none to check
    } callers[] = {
        {"a dialog's field spin", [&] { view->OnFieldSpinScrollTo(44, 1); }, -1, 44},
        {"the frame link's field scroll, back to the left",
         [&] {
             link.EnsureFieldVisible(3);
             link.RedrawGrid();
         },
         -1, 2},
        {"the frame link's record scroll",
         [&] {
             link.EnsureRecordVisible(700);
             link.RedrawGrid();
         },
         700, -1},
        {"the dialog frame's scroll buttons to the right end",
         [&] {
             link.SetFirstVisibleColumn(link.MaxFirstColumn());
             link.RedrawGrid();
         },
         -1, 59},
        {"the dialog frame's scroll button home",
         [&] {
             link.SetFirstVisibleColumn(0);
             link.RedrawGrid();
         },
         -1, 0},
        {"a search",
         [&] {
             view->Store.SelFirstRecord = view->Store.SelLastRecord = -1;
             boxes.Term = "f10_850w";
             dv::RunSearchCommand(*view, 1, 0);
         },
         850, -1},
        {"the top-record command",
         [&] {
             view->Store.TopRecord = dv::TopRecordForEntry(view->Store, view->Grid, 120);
             view->RedrawGrid();
         },
         119, -1},
        {"a record shown at a byte offset", [&] { link.ShowRecordAtOffset(offsetOf(300, 50), 0); }, 300, 50},
        {"the key Down below the last row",
         [&] {
             view->Store.SelFirstRecord = view->Store.SelLastRecord =
                 view->Store.TopRecord + view->Grid.VisibleRows - 1;
             Key(WXK_DOWN);
         },
         selected, -1},
        {"the line-end command", [&] { view->RunViewCommand(ID_LINE_END); }, selected, -1},
        {"the horizontal scroll bar's right end",
         [&] {
             wxScrollWinEvent e(wxEVT_SCROLLWIN_BOTTOM, 0, wxHORIZONTAL);
             view->WindowProc(e);
         },
         -1, 59},
        {"a narrower window",
         [&] {
             frame->SetSize(wxSize(500, 400));
             Pump();
         },
         -1, 0},
    };
    for (const Caller& c : callers) {
        SCOPED_TRACE(c.name);
        c.scroll();
        Pump();
        const int ch = view->CharHeight, cw = view->Grid.CharWidth;
        const int record = c.record == selected ? view->Store.SelLastRecord : c.record;
        if (record >= 0) {
            ASSERT_TRUE(dv::RecordShown(record, view->Store.TopRecord, view->Grid.VisibleRows))
                << view->Store.TopRecord;
            const int y = 3 + ch * (record - view->Store.TopRecord + 1) + ch / 2;
            EXPECT_EQ(view->RowFromPoint(y), record);
            int at = 0, column = 0;
            ASSERT_EQ(view->GetCharPosition(view->Grid.RnoWidth + 1, y, at, column), 1);
            EXPECT_EQ(at, record + 1);
            EXPECT_EQ(column, view->Grid.FirstVisibleColumn);
        }
        EXPECT_EQ(view->GetScrollPos(wxVERTICAL), view->Geometry().ThumbFromTop(view->Store.TopRecord));
        EXPECT_EQ(view->GetScrollPos(wxHORIZONTAL), view->Grid.FirstVisibleColumn);
        if (c.field >= 0) {
            // The field starts inside the grid's visible part, and a point just inside it
            // finds the field in the rows and in the ruler.
            const int start = c.field == 0 ? 0 : view->Grid.FieldEndX[static_cast<size_t>(c.field - 1)];
            EXPECT_GE(start, 0);
            EXPECT_LT(start + 2 * cw, view->GetClientSize().x - view->Grid.RnoWidth);
            const int x = view->Grid.RnoWidth + start + cw;
            EXPECT_EQ(view->FieldFromPoint(x, 3 + ch + ch / 2), c.field);
            EXPECT_EQ(view->RulerFieldFromPoint(x), c.field);
        }
    }
    SaveShot("grid_view_far.png");
}

dv::test::FakeUi& Ui() {
    return static_cast<dv::test::FakeUi&>(dv::App().GetUi());
}

TEST_F(GridWindow, RightClickChoosesTheSubMenuAndItemsFollowTheirHooks) {
    view->Store.SelFirstRecord = 2;
    view->Store.SelLastRecord = 4;
    view->Store.FieldMarks[1] = 1;
    view->Store.CurrentField = 1;
    view->RedrawGrid();
    bool onSelected = false;
    wxPoint p = Cell(3, 0); // an unmarked cell of a selected record
    EXPECT_EQ(view->ContextMenuAt(p.x, p.y, onSelected), static_cast<int>(ViewMenu::SelRecord));
    EXPECT_TRUE(onSelected);
    EXPECT_EQ(view->ClickedCell.Record, 3);
    EXPECT_EQ(view->ClickedCell.Field, 0);
    p = Cell(8, 1);
    EXPECT_EQ(view->ContextMenuAt(p.x, p.y, onSelected), static_cast<int>(ViewMenu::SelField));
    EXPECT_FALSE(onSelected);
    p = Cell(8, 0);
    EXPECT_EQ(view->ContextMenuAt(p.x, p.y, onSelected), static_cast<int>(ViewMenu::View));
    p = Cell(8, 4);
    EXPECT_EQ(view->ContextMenuAt(p.x + 200, p.y, onSelected), -1); // right of the text: no menu
    EXPECT_EQ(view->ContextMenuAt(2, p.y, onSelected), static_cast<int>(ViewMenu::Rno));
    p = Cell(0, 3);
    EXPECT_EQ(view->ContextMenuAt(p.x, 2, onSelected), static_cast<int>(ViewMenu::Keta));
    EXPECT_EQ(view->ContextMenuAt(p.x, view->CharHeight / 2 + 4, onSelected),
              static_cast<int>(ViewMenu::SelField));
    EXPECT_EQ(view->Store.CurrentField, 3); // the ruler field becomes current and the only mark
    EXPECT_EQ(view->Store.FieldMarks[1], 0);
    EXPECT_EQ(view->Store.FieldMarks[3], 1);

    // Items without a hook are shown disabled; a hook enables them.
    std::unique_ptr<wxMenu> menu(view->BuildContextMenu(ViewMenu::SelField, false));
    ASSERT_NE(menu->FindItem(529), nullptr);
    EXPECT_FALSE(menu->FindItem(529)->IsEnabled());
    EXPECT_TRUE(menu->FindItem(635)->IsEnabled()); // a selection command the view runs itself
    EXPECT_TRUE(menu->FindItem(867)->IsCheckable());
    int deleted = 0;
    view->SetCommandHook(529, [&] { ++deleted; });
    view->SetCommandHook(33824, [] {});
    menu.reset(view->BuildContextMenu(ViewMenu::SelField, false));
    EXPECT_TRUE(menu->FindItem(529)->IsEnabled());
    EXPECT_FALSE(menu->FindItem(CChildView::MenuItemId(33824))->IsEnabled()); // nothing copied or cut yet
    view->RunViewCommand(529);
    EXPECT_EQ(deleted, 1);
    menu.reset(view->BuildContextMenu(ViewMenu::Keta, false));
    EXPECT_TRUE(menu->FindItem(ID_KETA_FIELD)->IsChecked());
    EXPECT_FALSE(menu->FindItem(ID_KETA_BYTE)->IsChecked());
    menu.reset(view->BuildContextMenu(ViewMenu::View, false));
    ASSERT_NE(menu->FindItem(532), nullptr);
    EXPECT_FALSE(menu->FindItem(532)->IsEnabled()); // comma data: no held delimiter
}

TEST_F(GridWindow, FieldDragsMoveJoinOrClearTheFieldSelection) {
    std::vector<std::pair<int, int>> pastes;
    bool pasteFails = false;
    view->PasteFields = [&](int target, int after) {
        pastes.emplace_back(target, after);
        if (pasteFails) return 0;
        std::string line;
        while (view->Store.WorkingFile->ReadLine(line)) view->Store.OutputFile->WriteLine(line);
        return 1;
    };
    std::vector<std::array<int, 3>> joins;
    view->JoinFields = [&](int target, int before, int keep) {
        joins.push_back({target, before, keep});
        return 1;
    };
    auto down = [&](wxPoint p, bool ctrl = false) {
        wxMouseEvent e = Mouse(wxEVT_LEFT_DOWN, p, ctrl);
        view->OnLButtonDown(e);
    };
    auto move = [&](wxPoint p, bool ctrl = false) {
        wxMouseEvent e = Mouse(wxEVT_MOTION, p, ctrl);
        view->OnMouseMove(e);
    };
    auto up = [&](wxPoint p, bool ctrl = false) {
        wxMouseEvent e = Mouse(wxEVT_LEFT_UP, p, ctrl);
        view->OnLButtonUp(e);
    };
    // Press the handle of field 3, drag into the gap after field 5, release.
    down(Handle(2));
    EXPECT_EQ(view->DraggedField, 2);
    EXPECT_EQ(view->Store.CurrentField, 2);
    const wxPoint gap(view->Grid.RnoWidth + view->RulerCellRight[4], 5);
    move(gap);
    EXPECT_EQ(view->DropGap, 4);
    EXPECT_EQ(Ui().StatusInfos.back(), "選択フィールドを第5フィールドの後に移動します");
    up(gap);
    ASSERT_EQ(pastes.size(), 1u);
    EXPECT_EQ(pastes[0], std::make_pair(4, 1));
    EXPECT_EQ(view->Store.Modified, 1);
    EXPECT_EQ(view->Store.UndoAvailable, 1);
    EXPECT_EQ(view->DraggedField, -1);
    EXPECT_EQ(view->DropGap, -2);

    // A Ctrl drop before the first field whose worker fails: the copied list is
    // filled, the output dropped, the data and the undo level stay.
    pasteFails = true;
    view->Store.UndoAvailable = 0;
    view->Store.FieldMarks[1] = view->Store.FieldMarks[3] = 1;
    view->Store.CurrentField = 1;
    view->RedrawGrid();
    down(Handle(1));
    const wxPoint before(view->Grid.RnoWidth - 2, 5);
    move(before, true);
    EXPECT_EQ(view->DropGap, -1);
    EXPECT_EQ(Ui().StatusInfos.back(),
              "選択フィールドを第1フィールドの前にコピーします(Ctrlキー押しながらのときは、コピー)");
    up(before, true);
    EXPECT_EQ(pastes.back(), std::make_pair(0, 0));
    EXPECT_EQ(view->Grid.CopiedFields[0], 1);
    EXPECT_EQ(view->Grid.CopiedFields[1], 3);
    EXPECT_EQ(view->Grid.CopiedFields[2], -1);
    EXPECT_EQ(view->Grid.MovedFields[0], -1);
    EXPECT_EQ(view->Store.UndoAvailable, 0);
    EXPECT_EQ(view->Store.OutputFile, nullptr);
    pasteFails = false;
    view->Selection().ClearMarks();

    // With Ctrl onto the right handle of field 5: join after its text, keeping the sources.
    view->Store.FieldMarks[2] = 1;
    view->Store.CurrentField = 2;
    view->RedrawGrid();
    down(Handle(2));
    move(Handle(4), true);
    EXPECT_EQ(Ui().StatusInfos.back(), "選択フィールドを第5フィールドの後にコピー結合します");
    up(Handle(4), true);
    ASSERT_EQ(joins.size(), 1u);
    EXPECT_EQ(joins[0], (std::array<int, 3>{4, 0, 1}));

    // A click on the handle of a marked field clears the field selection.
    down(Handle(2));
    up(Handle(2));
    EXPECT_EQ(view->Store.FieldMarks[2], 0);
    EXPECT_EQ(view->Store.CurrentField, -1);
    EXPECT_EQ(pastes.size(), 2u);
}

TEST_F(GridWindow, DoubleClicksToggleTheRulerAndTheRecordNumbers) {
    auto dclick = [&](int x, int y) {
        wxMouseEvent e = Mouse(wxEVT_LEFT_DCLICK, {x, y});
        view->OnLButtonDblClk(e);
    };
    const int x = Cell(0, 2).x;
    dclick(x, 2); // on the ruler: hidden at once in the profile
    EXPECT_EQ(dv::App().DspKeta, 1);
    EXPECT_EQ(dv::App().GetProfile().GetInt("Last", "DspKeta", 0), 1);
    dclick(x, 2); // the top edge shows it again
    EXPECT_EQ(dv::App().DspKeta, 3);
    const int before = dv::App().GetProfile().GetInt("Last", "DspRno", -5);
    dclick(2, Cell(4, 0).y); // the left edge toggles the record numbers, not stored
    EXPECT_EQ(dv::App().DspRno, 0);
    EXPECT_EQ(view->Grid.RnoWidth, 0);
    EXPECT_EQ(dv::App().GetProfile().GetInt("Last", "DspRno", -5), before);
    dclick(2, Cell(4, 0).y);
    EXPECT_EQ(dv::App().DspRno, 1);
}

TEST_F(GridWindow, MultiSplitModeAddsMovesAndAsksBeforeDroppingSplits) {
    view->SetMultiSplitMode(frame, 1);
    EXPECT_EQ(Ui().StatusInfos.back(), dv::LoadStringById(30012));
    EXPECT_EQ(view->Grid.MultiSplitMode, 1);
    auto dclick = [&](int x) {
        wxMouseEvent e = Mouse(wxEVT_LEFT_DCLICK, {x, Cell(3, 0).y});
        view->OnLButtonDblClk(e);
    };
    const int cw = view->Grid.CharWidth;
    dclick(view->Grid.RnoWidth - 5); // left of the first column: column 1
    dclick(view->Grid.RnoWidth + 3 + cw * 6 + 1);
    ASSERT_EQ(view->SplitCount, 2);
    EXPECT_EQ(view->SplitPositions[0], 1);
    EXPECT_EQ(view->SplitPositions[1], 6);
    SaveShot("grid_view_split.png");
    // Dragging the second split onto the first removes it.
    wxMouseEvent press = Mouse(wxEVT_LEFT_DOWN, {view->Grid.RnoWidth + cw * 6 + 1, 40});
    view->OnLButtonDown(press);
    EXPECT_EQ(view->DraggedSplit, 1);
    wxMouseEvent release = Mouse(wxEVT_LEFT_UP, {view->Grid.RnoWidth + cw * 1 + 1, 40});
    view->OnLButtonUp(release);
    EXPECT_EQ(view->SplitCount, 1);
    EXPECT_EQ(view->DraggedSplit, -1);
    // Leaving with positions set asks; No keeps the mode and the positions.
    Ui().QueueAnswer(dv::mb::IdNo);
    view->SetMultiSplitMode(frame, 0);
    EXPECT_EQ(Ui().Messages.back().Text, dv::LoadStringById(30013));
    EXPECT_EQ(view->Grid.MultiSplitMode, 1);
    EXPECT_EQ(view->SplitCount, 1);
    Ui().QueueAnswer(dv::mb::IdYes);
    view->SetMultiSplitMode(frame, 0);
    EXPECT_EQ(view->Grid.MultiSplitMode, 0);
    EXPECT_EQ(view->SplitCount, 0);
}

TEST_F(GridWindow, TheStoresChangesResetTheGridsOwnState) {
    // A processing makes an undo level.
    std::string line;
    ASSERT_EQ(view->Store.BeginOutput(nullptr), 1);
    ASSERT_TRUE(view->Store.WorkingFile->Seek(0));
    while (view->Store.WorkingFile->ReadLine(line)) view->Store.OutputFile->WriteLine(line + ",z");
    ASSERT_EQ(view->Store.CommitOutput(nullptr, 0), 1);
    // Fields taken, the split mode on and the grid scrolled right, then the undo: the data
    // are opened anew, the grid forgets the fields, leaves the mode and scrolls back.
    view->Grid.CopiedFields[0] = 1;
    view->Grid.MovedFields[0] = 2;
    view->SetMultiSplitMode(frame, 1);
    view->Grid.FirstVisibleColumn = 3;
    view->Store.UndoRedo(frame, 1);
    ASSERT_EQ(view->Store.RedoAvailable, 1);
    EXPECT_EQ(view->Grid.CopiedFields[0], -1);
    EXPECT_EQ(view->Grid.MovedFields[0], -1);
    EXPECT_EQ(view->Grid.MultiSplitMode, 0);
    EXPECT_EQ(view->Grid.FirstVisibleColumn, 0);
    // A close leaves the mode and scrolls back too.
    view->SetMultiSplitMode(frame, 1);
    view->Grid.FirstVisibleColumn = 3;
    view->Store.Modified = 0;
    ASSERT_EQ(view->Store.CloseWithPrompt(frame, 0), 1);
    EXPECT_FALSE(view->Store.IsLoaded());
    EXPECT_EQ(view->Grid.MultiSplitMode, 0);
    EXPECT_EQ(view->Grid.FirstVisibleColumn, 0);
    EXPECT_EQ(dv::MainStore(), &view->Store);
    EXPECT_EQ(dv::MainGrid(), &view->Grid);
}

TEST_F(GridWindow, DroppedFilesAreAppendedAfterTheQuestionAndFoldersSkipped) {
    // The loaded data end without a line break; the dropped records still start a line.
    const std::string extra = files.Path + "/drop.csv";
    {
        std::ofstream out(extra, std::ios::binary);
        out << "a,b\r\nc,d\r\n";
    }
    // A folder beside the file: items dropped together come from one folder.
    const std::string folder = extra + ".d";
    ASSERT_TRUE(wxFileName::Mkdir(wxString::FromUTF8(folder)));
    ASSERT_EQ(view->Store.CloseWithPrompt(nullptr, 0), 1);
    {
        std::ofstream out(path, std::ios::binary);
        out << "1,x\r\n2,y";
    }
    ASSERT_EQ(view->Store.OpenWorkingFile(nullptr, path, 1, ""), 1);
    ASSERT_EQ(view->Store.RecordCount, 2);
    Ui().Messages.clear();
    Ui().QueueAnswer(dv::mb::IdCancel);
    view->OnDropFiles({extra});
    EXPECT_EQ(view->Store.RecordCount, 2);
    ASSERT_EQ(Ui().Messages.size(), 1u);
    EXPECT_EQ(Ui().Messages[0].Text, std::string("1個のファイルが、") + dv::LoadStringById(30054));

    Ui().QueueAnswer(dv::mb::IdYes);
    view->OnDropFiles({folder, extra}); // the folder is skipped: one file
    EXPECT_EQ(Ui().Messages.back().Text, std::string("1個のファイルが、") + dv::LoadStringById(30054));
    EXPECT_EQ(view->Store.RecordCount, 4);
    std::string line;
    ASSERT_TRUE(view->Store.ReadRecord(1, line));
    EXPECT_EQ(line, "2,y");
    ASSERT_TRUE(view->Store.ReadRecord(2, line));
    EXPECT_EQ(line, "a,b");

    // More than 1,000 names: the message, then only the first 1,000 are taken.
    Ui().Messages.clear();
    std::vector<std::string> many(1001, folder);
    view->OnDropFiles(many); // folders only: nothing is opened
    ASSERT_EQ(Ui().Messages.size(), 1u);
    EXPECT_EQ(Ui().Messages[0].Text, dv::LoadStringById(30112));
    EXPECT_EQ(view->Store.RecordCount, 4);

    // A file named in CP932 bytes (ソ.csv), in a folder whose name ends in a 0x5C byte
    // (表), opens under its own bytes.
    const std::string byteFolder = files.Path + "/" + dv::Sjis(u8"表");
    const std::string byteName = byteFolder + "/" + dv::Sjis(u8"ソ") + ".csv";
    ASSERT_EQ(::mkdir(byteFolder.c_str(), 0700), 0);
    std::ofstream(byteName, std::ios::binary) << "p,q\r\n";
    Ui().UnqueuedAnswer = dv::mb::IdNo;
    ASSERT_EQ(view->Store.CloseWithPrompt(nullptr, 0), 1);
    Ui().UnqueuedAnswer.reset();
    view->OnDropFiles({byteName});
    EXPECT_EQ(view->Store.DocumentPath, byteName);
    EXPECT_EQ(view->Store.RecordCount, 1);
}

// A file copied from Windows keeps its name's CP932 bytes. Dropped (the toolkit hands over
// the text/uri-list it got), it opens under those bytes, its name shows in the title, and
// a save writes into that very file, not into one under another name.
TEST_F(GridWindow, ANameThatIsNotUtf8OpensByADropAndIsSavedUnderItsBytes) {
    const std::string name = "\x83\x65\x83\x58\x83\x67.csv"; // テスト.csv
    const std::string dropped = files.Path + "/" + name;
    std::ofstream(dropped, std::ios::binary) << "a,b\r\n1,2\r\n";
    std::string uris = "file://";
    for (unsigned char c : dropped) {
        char hex[4];
        std::snprintf(hex, sizeof hex, "%%%02X", c);
        uris += c >= 0x80 || c <= 0x20 || c == '%' ? std::string(hex) : std::string(1, static_cast<char>(c));
    }
    uris += "\r\n";
    wxFileDataObject data;
    ASSERT_TRUE(data.SetData(uris.size() + 1, uris.c_str()));
    std::vector<std::string> paths;
    for (const auto& n : data.GetFilenames()) paths.push_back(dv::PathFromWx(n));
    ASSERT_EQ(paths, std::vector<std::string>{dropped});

    ASSERT_EQ(view->Store.CloseWithPrompt(nullptr, 0), 1);
    Ui().Messages.clear();
    view->OnDropFiles(paths);
    EXPECT_TRUE(Ui().Messages.empty()) << Ui().Messages[0].Text;
    EXPECT_EQ(view->Store.DocumentPath, dropped);
    EXPECT_EQ(view->Store.RecordCount, 2);
    EXPECT_NE(dv::WxFromUtf8(Ui().FrameTitle).utf8_string().find("テスト.csv"), std::string::npos)
        << dv::ShownText(Ui().FrameTitle);

    std::ofstream(dropped, std::ios::binary | std::ios::trunc) << "old";
    ASSERT_EQ(view->Store.SaveDataTo(nullptr, view->Store.DocumentPath, 0), 1)
        << (Ui().Messages.empty() ? std::string() : Ui().Messages.back().Text);
    std::ifstream in(dropped, std::ios::binary);
    const std::string text{std::istreambuf_iterator<char>(in), {}};
    EXPECT_EQ(text, "a,b\r\n1,2\r\n");
    size_t count = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(files.Path)) ++count;
    EXPECT_EQ(count, 2u) << "the sample and the dropped file, nothing beside them";
}

} // namespace
