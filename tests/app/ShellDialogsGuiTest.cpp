#include <gtest/gtest.h>

#include <wx/dcmemory.h>
#include <wx/dcps.h>
#include <wx/display.h>
#include <wx/listctrl.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <utility>
#include <vector>

#include "app/FrameCommands.h"
#include "app/InsatuDlg.h"
#include "app/MenuDlg.h"
#include "app/PropertyDlg.h"
#include "app/RecentDlg.h"
#include "app/ShellCommands.h"
#include "common/AppState.h"
#include "common/Paths.h"
#include "common/StringTable.h"
#include "platform/WxUi.h"
#include "support/FakeUi.h"
#include "support/GuiFixtures.h"
#include "support/WindowManager.h"
#include "tools/ListOutput.h"

namespace dv::test {
namespace {

wxMouseEvent Mouse(wxEventType type, wxWindow* w, wxPoint p) {
    wxMouseEvent e(type);
    e.SetEventObject(w);
    e.SetPosition(p);
    e.m_x = p.x;
    e.m_y = p.y;
    return e;
}

TEST(MenuDialog, MiddleOfThePictureChoosesTheProcessingShown) {
    CMenuDlg dlg(nullptr);
    ASSERT_EQ(dlg.Current, 0);
    dlg.CallAfter([&dlg] {
        const wxRect area = dlg.PictureArea();
        const wxPoint middle(dlg.GetClientSize().x / 2, area.y + area.height / 2);
        wxMouseEvent down = Mouse(wxEVT_LEFT_DOWN, &dlg, middle);
        dlg.ProcessWindowEvent(down);
    });
    dlg.ShowModal();
    EXPECT_EQ(dlg.Result, 0);
}

wxKeyEvent Key(wxWindow* w, int code, bool alt = false) {
    wxKeyEvent e(wxEVT_CHAR_HOOK);
    e.SetEventObject(w);
    e.m_keyCode = code;
    e.m_altDown = alt;
    return e;
}

// From the keyboard: the arrows step through the processings, Alt with an arrow is left
// to the list (it opens it), Return chooses the processing shown and Escape leaves
// without one.
TEST(MenuDialog, KeysStepChooseAndLeave) {
    struct Case {
        const char* What;
        std::vector<std::pair<int, bool>> Keys; // key code, Alt held
        int Current, Result, Code;
    };
    const Case cases[] = {
        {"Return chooses the one shown",
         {{WXK_DOWN, false}, {WXK_DOWN, false}, {WXK_RETURN, false}},
         2,
         2,
         wxID_OK},
        {"keypad Enter too", {{WXK_RIGHT, false}, {WXK_NUMPAD_ENTER, false}}, 1, 1, wxID_OK},
        {"Alt+Down opens the list, steps nothing",
         {{WXK_DOWN, true}, {WXK_ESCAPE, false}},
         0,
         -1,
         wxID_CANCEL},
        {"Escape leaves",
         {{WXK_DOWN, false}, {WXK_UP, false}, {WXK_DOWN, false}, {WXK_ESCAPE, false}},
         1,
         -1,
         wxID_CANCEL},
    };
    for (const Case& c : cases) {
        CMenuDlg dlg(nullptr);
        dlg.CallAfter([&dlg, &c] {
            for (const auto& [code, alt] : c.Keys) {
                if (!dlg.IsModal()) break;
                wxKeyEvent key = Key(&dlg, code, alt);
                dlg.ProcessWindowEvent(key);
            }
            if (dlg.IsModal()) dlg.EndModal(wxID_ABORT);
        });
        EXPECT_EQ(dlg.ShowModal(), c.Code) << c.What;
        EXPECT_EQ(dlg.Current, c.Current) << c.What;
        EXPECT_EQ(dlg.Result, c.Result) << c.What;
    }
}

TEST(MenuDialog, SplitterDragIsStoredWithinItsLimits) {
    {
        CMenuDlg dlg(nullptr);
        dlg.Show();
        Pump();
        const int s = dlg.SplitterY();
        wxMouseEvent down = Mouse(wxEVT_LEFT_DOWN, &dlg, wxPoint(50, s));
        dlg.ProcessWindowEvent(down);
        EXPECT_TRUE(dlg.Dragging);
        wxMouseEvent up = Mouse(wxEVT_LEFT_UP, &dlg, wxPoint(50, 0));
        dlg.ProcessWindowEvent(up);
        EXPECT_EQ(dlg.HLine, 20);
        // The right third steps to the next processing.
        const wxRect area = dlg.PictureArea();
        const int y = area.y + area.height / 2;
        if (y > 50 && y < dlg.SplitterY() - 40) {
            wxMouseEvent next = Mouse(wxEVT_LEFT_DOWN, &dlg, wxPoint(dlg.GetClientSize().x * 5 / 6, y));
            dlg.ProcessWindowEvent(next);
            EXPECT_EQ(dlg.Current, 1);
        }
    }
    EXPECT_EQ(App().GetProfile().GetInt("MenuDlg", "HLine", 0), 20);
    EXPECT_EQ(App().GetProfile().GetString("MenuDlg", "RemText", ""), "16777215");
    App().GetProfile().WriteInt("MenuDlg", "HLine", 66);
}

std::string Text(const wxRect& r) {
    return std::to_string(r.x) + "," + std::to_string(r.y) + " " + std::to_string(r.width) + "x" +
           std::to_string(r.height);
}

// Waits until the window manager has framed a shown window and placed it (the server
// has it on the screen, in its frame), and what the server told of it is taken.
void WaitFramed(wxTopLevelWindow& w) {
    const unsigned long xid = xwin::WindowOf(w.GetHandle());
    EXPECT_TRUE(WaitUntil([&] { return w.IsShownOnScreen() && xwin::Viewable(xid); }))
        << "the window never came on the screen in its frame";
    Pump(2);
}

// Under a window manager, as on a desktop: the menu opens again where and as large as it
// was left, however often a processing is chosen with Return and opens its own window,
// and a stored place that no longer fits the screen is brought back whole onto it. (Runs
// on a display of its own: see tests/CMakeLists.txt.)
TEST(UnderAWindowManager, MenuOpensWhereAndAsLargeAsItWasLeft) {
    WindowManager wm;
    ASSERT_TRUE(WindowManager::Running()) << "openbox is needed (scripts/deps.sh)";
    wxFrame main(nullptr, wxID_ANY, "main", wxPoint(0, 0), wxSize(900, 600));
    main.Show();
    WaitFramed(main);
    Profile& profile = App().GetProfile();
    // Opens the menu, chooses with Return, and lets the processing's window (here a
    // refusal) come and go; gives where the menu stood and its client size.
    auto session = [&main] {
        wxRect shown;
        wxSize client;
        {
            CMenuDlg dlg(&main);
            dlg.CallAfter([&] {
                WaitFramed(dlg);
                shown = dlg.GetScreenRect();
                client = dlg.GetClientSize();
                wxKeyEvent key = Key(&dlg, WXK_RETURN);
                dlg.ProcessWindowEvent(key);
            });
            EXPECT_EQ(dlg.ShowModal(), wxID_OK);
        }
        auto refusal = MakeMessageDialog(&main, "現在のファイルタイプでは、この処理はできません", "Dravelton",
                                         mb::Ok | mb::IconError);
        refusal->CallAfter([&refusal] {
            WaitFramed(*refusal);
            refusal->EndModal(wxID_OK);
        });
        refusal->ShowModal();
        return std::make_pair(shown, client);
    };
    const wxRect desk = wxDisplay(0u).GetClientArea();

    struct Case {
        const char* What;
        int PX, PY, SX, SY;
    };
    const Case cases[] = {
        {"a place on the screen", 100, 50, 0, 0},
        {"too large and off the screen", 5000, -300, 3000, 3000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        profile.WriteInt("MenuDlg", "PX", c.PX);
        profile.WriteInt("MenuDlg", "PY", c.PY);
        profile.WriteInt("MenuDlg", "SX", c.SX);
        profile.WriteInt("MenuDlg", "SY", c.SY);
        const auto [first, firstClient] = session();
        EXPECT_TRUE(desk.Contains(first)) << Text(first);
        for (int round = 0; round < 3; ++round) {
            const auto [again, client] = session();
            EXPECT_EQ(Text(again), Text(first)) << "round " << round;
            EXPECT_EQ(client, firstClient) << "round " << round;
        }
    }
    for (const char* name : {"PX", "PY", "SX", "SY"}) profile.WriteInt("MenuDlg", name, 0);
}

using PropertyWindow = ViewWindow;

TEST_F(PropertyWindow, CountsFillTheListsOnce) {
    Load("a,b\r\nc\r\na,b,c,d\r\n");
    CPropertyDlg dlg(frame, *view);
    dlg.Show();
    dlg.CompleteCounts();
    // "," three times first; then a, b, c as they first appear with their counts.
    ASSERT_EQ(dlg.Occurrences()->GetItemCount(), 5);
    EXPECT_EQ(dlg.Occurrences()->GetItemText(0, 1), ",");
    EXPECT_EQ(dlg.Occurrences()->GetItemText(0, 0), "     4");
    ASSERT_EQ(dlg.Histogram()->GetItemCount(), 4);
    EXPECT_EQ(dlg.Histogram()->GetItemText(1, 0), "2");
    EXPECT_EQ(dlg.Histogram()->GetItemText(1, 1), "1");
    EXPECT_EQ(dlg.Histogram()->GetItemText(2, 1), "0");
    EXPECT_EQ(dlg.Measures()->GetItemText(5, 2), "1");
    dlg.Hide();
}

// The counts over a working copy cut behind the program's back tell the read failure
// with its reason (the records lost), as every reader of the data does: never a
// memory failure that did not happen.
TEST_F(PropertyWindow, ACutCopyFailsTheCountsWithTheReadFailure) {
    std::string data;
    for (int i = 0; i < 2000; ++i) data += "a,b" + std::to_string(i) + (i % 2 ? "\r\n" : ",c\r\n");
    Load(data);
    view->Store.DocumentPath = folder.Path + "/in.csv";
    std::filesystem::resize_file(view->Store.WorkingPath, data.size() / 2);
    ui.Messages.clear();
    CPropertyDlg dlg(frame, *view);
    dlg.Show();
    dlg.CompleteCounts();
    dlg.Hide();
    ASSERT_FALSE(ui.Messages.empty());
    for (const auto& m : ui.Messages) {
        EXPECT_TRUE(m.Text.starts_with("in.csv\n")) << m.Text;
        EXPECT_NE(m.Text.find("以降が失われました"), std::string::npos) << m.Text;
        EXPECT_EQ(m.Text.find(LoadStringById(30001)), std::string::npos) << m.Text;
    }
}

TEST_F(PropertyWindow, EqualFieldCountsNeedNoSearch) {
    Load("a,b\r\nc,d\r\n");
    CPropertyDlg dlg(frame, *view);
    dlg.FillHistogram();
    ASSERT_EQ(dlg.Histogram()->GetItemCount(), 1);
    EXPECT_EQ(dlg.Histogram()->GetItemText(0, 1), "2");
    const size_t shown = ui.Messages.size();
    dlg.FindMostAndFewest();
    ASSERT_EQ(ui.Messages.size(), shown + 1);
    EXPECT_EQ(ui.Messages.back().Text, LoadStringById(30063));
}

class ListRecent : public RecentFileList {
public:
    std::vector<std::string> Paths;
    std::string Entry(int index) override {
        return index >= 0 && index < static_cast<int>(Paths.size()) ? Paths[static_cast<size_t>(index)] : "";
    }
    void Add(const std::string& path) override { Paths.insert(Paths.begin(), path); }
    void Remove(int index) override { Paths.erase(Paths.begin() + index); }
};

TEST(RecentDialog, CheckedRowsGoAndTheRestAreRenumbered) {
    ListRecent recent;
    recent.Paths = {"/a/1.csv", "/a/2.csv", "/a/3.csv", "/a/4.csv", "/a/5.csv"};
    CRecentDlg dlg(nullptr, recent);
    ASSERT_EQ(dlg.List()->GetItemCount(), 5);
    dlg.List()->CheckItem(1, true);
    dlg.List()->CheckItem(3, true);
    dlg.DeleteChecked();
    EXPECT_EQ(recent.Paths, (std::vector<std::string>{"/a/1.csv", "/a/3.csv", "/a/5.csv"}));
    ASSERT_EQ(dlg.List()->GetItemCount(), 3);
    EXPECT_EQ(dlg.List()->GetItemText(2, 0), "3");
    EXPECT_EQ(dlg.List()->GetItemText(2, 1), "/a/5.csv");
    dlg.DeleteAll();
    EXPECT_TRUE(recent.Paths.empty());
    dlg.DeleteAll(); // an empty list changes nothing
    EXPECT_EQ(dlg.List()->GetItemCount(), 0);
}

using DesktopPaths = ViewWindow;

// The five ways the program hands a file or folder to the desktop: where the desktop
// cannot open it, each tells its own failure with the path and the desktop's reason;
// where it can, each says nothing.
TEST_F(DesktopPaths, EachTellsAFailedOpenWithTheReasonAndNothingElse) {
    Load("a,b\r\n");
    view->Store.DocumentPath = folder.Path + "/in.csv"; // as the frame names the data it opened
    const std::string program = folder.Path + "/program/", data = folder.Path + "/in.csv";
    wxFileName::Mkdir(wxString::FromUTF8(program), 0700);
    std::ofstream(program + "Manual.pdf") << "%PDF-1.4\n";
    const std::string keptProgram = App().ProgramFolder;
    App().ProgramFolder = program;
    ListRecent recent;
    recent.Paths = {data};
    struct Case {
        const char* name;
        std::function<void()> run;
        std::string opened; // empty: a workbook the program wrote
        std::string told;
    };
    const Case cases[] = {
        {"ヘルプ", [] { CHelpDlg(nullptr).ShowModal(); }, program + "Manual.pdf",
         "取扱説明書を開けませんでした"},
        {"保存場所表示", [this] { ShowDocumentFolder(view->Store, nullptr); }, folder.Path,
         LoadStringById(30048)},
        {"保存場所を表示しますか はい",
         [this] {
             ui.QueueAnswer(mb::IdYes);
             OfferToShowFolder(nullptr, folder.Path + "/program");
         },
         folder.Path + "/program", LoadStringById(30048)},
        {"最近使ったファイルの管理",
         [&recent] {
             CRecentDlg dlg(nullptr, recent);
             wxListEvent activated(wxEVT_LIST_ITEM_ACTIVATED, dlg.List()->GetId());
             activated.m_itemIndex = 0;
             dlg.List()->GetEventHandler()->ProcessEvent(activated);
         },
         folder.Path, LoadStringById(30048)},
        {"Excelに出力",
         [] {
             ExportFileListToExcel(nullptr, {{"a", "b", "c", "d", "e"}}, 5);
         },
         "", LoadStringById(30069)},
    };
    for (const bool opens : {false, true}) {
        ui.DesktopOpens = opens;
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (opens ? ": opens" : ": fails"));
            ui.Messages.clear();
            ui.OpenedWithDesktop.clear();
            c.run();
            // The split's question comes first.
            const size_t asked = ui.Messages.empty() || ui.Messages[0].Text != LoadStringById(30116) ? 0 : 1;
            ASSERT_EQ(ui.OpenedWithDesktop.size(), 1u);
            const std::string& opened = ui.OpenedWithDesktop[0];
            if (!c.opened.empty()) {
                EXPECT_EQ(opened, c.opened);
            }
            EXPECT_EQ(ui.PendingAnswers(), 0u);
            if (opens) {
                EXPECT_EQ(ui.Messages.size(), asked);
                continue;
            }
            ASSERT_EQ(ui.Messages.size(), asked + 1);
            const std::string& text = ui.Messages.back().Text;
            EXPECT_NE(text.find(c.told), std::string::npos) << text;
            EXPECT_NE(text.find(opened), std::string::npos) << text;
            EXPECT_NE(text.find(ui.DesktopFailure), std::string::npos) << text;
        }
    }
    ui.DesktopOpens = true;
    App().ProgramFolder = keptProgram;
    // The workbooks written for the desktop stay in the work folder until the program
    // ends; the tests after this one in the process expect it empty.
    std::filesystem::remove_all(WorkFolderPath() + "/excel");
}

using PrintWindow = ViewWindow;

// Draws the preview once, as the paint would, so that the rows per page are known.
void DrawPreviewOnce(CInsatuDlg& dlg) {
    wxBitmap bitmap(std::max(1, dlg.AreaRect.width), std::max(1, dlg.AreaRect.height));
    wxMemoryDC dc(bitmap);
    dlg.DrawPreview(dc);
}

TEST_F(PrintWindow, ThreePagesGoToAFileAndTheViewIsLeftAsItWas) {
    auto records = [](int n) {
        std::string data;
        for (int i = 0; i < n; ++i) data.append("r").append(std::to_string(i)).append(",abc,def\r\n");
        return data;
    };
    Load(records(400));
    wxPrintData setup;
    int rows = 0;
    {
        CInsatuDlg probe(frame, *view, setup);
        probe.Show();
        Pump();
        DrawPreviewOnce(probe);
        rows = probe.RowsPerPage;
        probe.Hide();
    }
    ASSERT_GT(rows, 2);
    Load(records(2 * rows + 1));
    view->Store.TopRecord = 5;
    view->Store.SelFirstRecord = 2;
    view->Store.SelLastRecord = 3;
    App().DspRno = 1;
    view->RecalcLayout();
    Pump();
    const int font = App().FontSize, charWidth = view->Grid.CharWidth, column = view->Grid.FirstVisibleColumn;
    // What the pages' drawing notes in the view: the record-number width, the field ends
    // (hit tests) and the rows shown.
    const int rnoWidth = view->Grid.RnoWidth, shownRows = view->Grid.VisibleRows;
    const auto fieldEnds = view->Grid.FieldEndX;
    const auto shownEnds = view->Geometry().Grid.FieldEndX;
    ASSERT_GT(rnoWidth, 0);

    {
        CInsatuDlg dlg(frame, *view, setup);
        dlg.Show();
        Pump();
        DrawPreviewOnce(dlg);
        ASSERT_EQ(dlg.TotalPages(), 3);

        const std::string path = folder.Path + "/out.ps";
        wxPrintData toFile;
        toFile.SetFilename(wxString::FromUTF8(path));
        toFile.SetPrintMode(wxPRINT_MODE_FILE);
        {
            wxPostScriptDC dc(toFile);
            ASSERT_TRUE(dc.StartDoc("test"));
            EXPECT_EQ(dlg.RenderPages(dc, 1, dlg.TotalPages()), 1);
            dc.EndDoc();
        }
        std::ifstream in(path);
        std::stringstream text;
        text << in.rdbuf();
        int pages = 0;
        for (size_t at = text.str().find("%%Page:"); at != std::string::npos;
             at = text.str().find("%%Page:", at + 1))
            ++pages;
        EXPECT_EQ(pages, 3);

        EXPECT_EQ(view->Store.TopRecord, 5);
        EXPECT_EQ(view->Store.SelFirstRecord, 2);
        EXPECT_EQ(view->Store.SelLastRecord, 3);
        EXPECT_EQ(App().FontSize, font);
        EXPECT_EQ(view->Grid.CharWidth, charWidth);
        EXPECT_EQ(view->Grid.FirstVisibleColumn, column);
        EXPECT_EQ(view->Grid.RnoWidth, rnoWidth);
        EXPECT_EQ(view->Grid.VisibleRows, shownRows);
        EXPECT_EQ(view->Grid.FieldEndX, fieldEnds);
        dlg.Hide();
    }
    // Once the print window is gone the view is laid out from its own window again.
    EXPECT_EQ(view->Geometry().Grid.FieldEndX, shownEnds);
    EXPECT_EQ(view->Grid.RnoWidth, rnoWidth);
    App().DspRno = 0;
}

} // namespace
} // namespace dv::test
