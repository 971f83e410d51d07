// The main window with the real grid view: a file opened as the command line does,
// the title and status panes it fills, the ribbon's search group and the processing
// numbers the view runs, and the menu events the frame hands to the view.
#include <gtest/gtest.h>

#include <wx/button.h>
#include <wx/clipbrd.h>
#include <wx/combobox.h>
#include <wx/dcmemory.h>
#include <wx/dcscreen.h>
#include <wx/dialog.h>
#include <wx/filename.h>
#include <wx/image.h>
#include <wx/uiaction.h>
#include <wx/utils.h>

#include <cstdlib>
#include <fstream>

#include "app/CommandIds.h"
#include "app/Dispatcher.h"
#include "app/MainFrame.h"
#include "app/MainView.h"
#include "app/MyRibbonBar.h"
#include "app/ProcessingCombo.h"
#include "common/AppState.h"
#include "office/commands/OfficeCommands.h"
#include "platform/WxText.h"
#include "support/FakeUi.h"
#include "support/GuiFixtures.h"
#include "support/Releases.h"
#include "support/SjisText.h"
#include "view/ChildView.h"
#include "view/MainStore.h"

namespace {

using dv::test::FakeUi;
using dv::test::J;

using dv::test::Pump;

FakeUi& Ui() {
    return static_cast<FakeUi&>(dv::App().GetUi());
}

struct MainWindow : ::testing::Test {
    dv::test::TempFolder folder{"mainview"};
    CMainFrame* frame = nullptr;
    CChildView* view = nullptr;
    std::string path;

    void SetUp() override {
        path = folder.Path + "/会員 一覧.csv";
        std::ofstream out(path, std::ios::binary);
        out << J(u8"1,山田太郎,東京都\r\n2,佐藤花子,大阪府\r\n3,鈴木一郎,東京都\r\n");
        out.close();
        frame = new CMainFrame();
        ASSERT_TRUE(frame->Created());
        view = dv::CreateMainView(*frame);
        frame->Show();
        Pump();
    }
    void TearDown() override {
        if (frame) {
            if (view && view->Store.IsLoaded()) {
                view->Store.Modified = 0;
                frame->Document()->CloseWithPrompt(frame, false);
            }
            frame->Destroy();
            Pump();
        }
    }
};

TEST_F(MainWindow, CommandLineFileIsShownWithTitleAndPanes) {
    ASSERT_EQ(frame->ViewWindow(), view);
    ASSERT_EQ(dv::MainStore(), &view->Store);
    EXPECT_FALSE(frame->CommandState(dv::cmd::ID_FILE_SAVE).first);
    EXPECT_TRUE(frame->CommandState(dv::cmd::ID_FILE_OPEN).first);

    ASSERT_TRUE(frame->Document()->OpenFiles(frame, {path}))
        << (Ui().Messages.empty() ? "" : Ui().Messages.back().Text);
    ASSERT_TRUE(view->Store.IsLoaded());
    EXPECT_EQ(view->Store.RecordCount, 3);
    EXPECT_EQ(view->Store.FieldCount, 3);
    EXPECT_EQ(view->Store.DocumentPath, path);
    EXPECT_NE(Ui().FrameTitle.find("会員 一覧.csv"), std::string::npos) << Ui().FrameTitle;
    EXPECT_EQ(Ui().Panes[static_cast<size_t>(dv::StatusPane::RecordCount)], "3");

    frame->RefreshCommandStates();
    EXPECT_TRUE(frame->CommandState(dv::cmd::ID_FILE_SAVE).first);
    EXPECT_FALSE(frame->CommandState(dv::cmd::ID_FILE_OPEN).first);
    // The search group and the view's processing numbers are live.
    for (int id : {554, 555, 585, 586, 653, 563, 603, 648}) EXPECT_TRUE(frame->CommandState(id).first) << id;
    EXPECT_FALSE(frame->CommandState(654).first); // only while the hit list is shown
    for (int n : dv::ViewProcessingNumbers()) EXPECT_TRUE(dv::Dispatcher().HasRunner(n)) << n;

    // A status-pane double-click jumps through the document.
    dv::PaneJump jump;
    jump.Scroll = true;
    jump.TopRecord = 2;
    jump.Select = true;
    jump.Record = 2;
    frame->Document()->ApplyPaneJump(jump);
    EXPECT_EQ(view->Store.TopRecord, 2);
    EXPECT_EQ(view->Store.SelFirstRecord, 2);
    EXPECT_EQ(view->Store.TopRecordOffset, view->Store.GetRecordOffset(2));
    view->Store.TopRecord = 0;
    view->Store.TopRecordOffset = 0;
    view->Store.SelFirstRecord = view->Store.SelLastRecord = -1;
    view->RecalcLayout();

    // A picture of the window with its data, in the build folder.
    dv::test::SaveScreen(frame->GetScreenRect(), "MainWindow.png");
}

// The shell composes the command families at start-up: every processing number of the
// table and every workbook output has what runs for it.
TEST_F(MainWindow, EveryProcessingAndWorkbookOutputIsAttached) {
    for (const dv::ProcessingEntry& e : dv::ProcessingTable())
        EXPECT_TRUE(dv::Dispatcher().HasRunner(e.Number)) << e.Number << " " << e.IdName;
    for (int id : {dv::cmd::ID_FILE_TO_EXCEL, dv::cmd::ID_EXCEL_OUT})
        EXPECT_TRUE(frame->HasCommand(id)) << id;
}

TEST_F(MainWindow, SearchSettingsAndProcessingNumbersReachTheView) {
    ASSERT_TRUE(frame->Document()->OpenWorkingFile(frame, path));
    dv::App().SearchCombineMode = 0;
    frame->ExecuteCommand(564); // OR
    EXPECT_EQ(dv::App().SearchCombineMode, 1);
    EXPECT_TRUE(frame->CommandState(564).second);
    EXPECT_FALSE(frame->CommandState(563).second);
    frame->ExecuteCommand(650);
    EXPECT_EQ(dv::App().HitLen, 3);
    EXPECT_TRUE(frame->CommandState(650).second);

    // Record reversal (processing 42, the view's quick operation) runs as a processing.
    view->Store.SelFirstRecord = 0;
    view->Store.SelLastRecord = 2;
    Ui().QueueAnswer(dv::mb::IdYes);
    frame->RunProcessing(42);
    std::string line;
    ASSERT_TRUE(view->Store.ReadRecord(0, line));
    EXPECT_EQ(line, J(u8"3,鈴木一郎,東京都"));
    EXPECT_TRUE(view->Store.UndoAvailable);
    frame->ExecuteCommand(dv::cmd::ID_EDIT_UNDO);
    ASSERT_TRUE(view->Store.ReadRecord(0, line));
    EXPECT_EQ(line, J(u8"1,山田太郎,東京都"));

    // The click-cut buttons switch the view's mode on and off.
    frame->ExecuteCommand(908);
    EXPECT_EQ(view->ClickCutMode, 1);
    EXPECT_TRUE(frame->CommandState(908).second);
    frame->ExecuteCommand(907);
    EXPECT_EQ(view->ClickCutMode, 0);
    frame->ExecuteCommand(907);
    EXPECT_EQ(view->ClickCutMode, -1);

    // While a cell is edited nothing of the search group runs.
    view->EditRecord = 0;
    EXPECT_FALSE(frame->CommandState(555).first);
    view->EditRecord = -1;
}

TEST_F(MainWindow, ColourButtonsRecolourTheGridAndTheProfile) {
    ASSERT_TRUE(frame->Document()->OpenWorkingFile(frame, path));
    CMyRibbonBar* ribbon = frame->RibbonBar();
    const auto& slots = dv::ColourSlots();
    const int bk =
        static_cast<int>(std::find_if(slots.begin(), slots.end(),
                                      [](const auto& s) { return s.Member == &dv::AppState::BkCol; }) -
                         slots.begin());
    // What the palette does: the button takes the colour, then its command runs.
    ribbon->SetColourButton(bk, 0x336699);
    frame->ExecuteCommand(dv::cmd::ID_BK_COL);
    Pump();
    EXPECT_EQ(dv::App().BkCol, 0x336699);
    EXPECT_EQ(dv::App().GetProfile().GetInt("Last", "BkCol", 0), 0x336699);
    // The grid's background, right of the data, is drawn in the new colour.
    wxColour pixel;
    ASSERT_TRUE(view->GridDC.GetPixel(view->GridImageWidth - 4, view->GridImageHeight / 2, &pixel));
    EXPECT_EQ(dv::ToRef(pixel), 0x336699);
    ribbon->SetColourButton(bk, 0xFFFFFF);
    frame->ExecuteCommand(dv::cmd::ID_BK_COL);
}

TEST_F(MainWindow, TheViewHasTheKeysAfterStartAndAfterADialog) {
    ASSERT_TRUE(frame->Document()->OpenWorkingFile(frame, path));
    Pump();
    EXPECT_EQ(wxWindow::FindFocus(), view) << "after start-up";

    // A ribbon box the user types in keeps the keys.
    frame->RibbonBar()->SearchTermCombo1->SetFocus();
    Pump();
    frame->FocusViewUnlessTyping();
    EXPECT_NE(wxWindow::FindFocus(), view);

    // After a processing chosen from the list and its dialog, the view has them again.
    dv::Dispatcher().Attach(5, [this](dv::UiOwner) {
        wxDialog dlg(frame, wxID_ANY, "dialog");
        new wxButton(&dlg, wxID_OK, "OK");
        dlg.CallAfter([&dlg] { dlg.EndModal(wxID_OK); });
        dlg.ShowModal();
    });
    CProcessingCombo* list = frame->RibbonBar()->ProcessingCombo;
    list->SetFocus();
    Pump();
    list->SetSelection(5);
    wxCommandEvent chosen(wxEVT_COMBOBOX, list->GetId());
    list->ProcessWindowEvent(chosen);
    dv::Dispatcher().Attach(5, nullptr);
    Pump();
    EXPECT_EQ(wxWindow::FindFocus(), view) << "after a dialog";
}

TEST_F(MainWindow, OpeningAnotherFileAsksToSaveModifiedData) {
    ASSERT_TRUE(frame->Document()->OpenWorkingFile(frame, path));
    view->Store.Modified = 1;
    Ui().QueueAnswer(dv::mb::IdCancel);
    EXPECT_FALSE(frame->Document()->OpenWorkingFile(frame, path));
    EXPECT_TRUE(view->Store.IsLoaded());
    Ui().QueueAnswer(dv::mb::IdNo);
    EXPECT_TRUE(frame->Document()->OpenWorkingFile(frame, path));
    EXPECT_EQ(Ui().PendingAnswers(), 0u);
}

} // namespace

TEST_F(MainWindow, HomePageDisplayAndCopyCommandsReachTheGrid) {
    ASSERT_TRUE(frame->Document()->OpenWorkingFile(frame, path));
    dv::AppState& app = dv::App();
    app.FontSize = 10;
    app.FontBold = 0;
    app.DspKeta = 2;
    view->RecalcLayout();
    const int charHeight = view->CharHeight;
    frame->ExecuteCommand(dv::cmd::ID_FONT_08 + 20 - 8);
    Pump();
    EXPECT_EQ(app.FontSize, 20);
    EXPECT_GT(view->CharHeight, charHeight); // laid out again with the new font
    EXPECT_TRUE(frame->CommandState(dv::cmd::ID_FONT_MID).second);
    frame->ExecuteCommand(dv::cmd::ID_FONT_BOLD);
    EXPECT_EQ(app.FontBold, 1);
    frame->ExecuteCommand(dv::cmd::ID_KETA_FIELD);
    EXPECT_EQ(app.DspKeta, 3);
    EXPECT_TRUE(frame->CommandState(dv::cmd::ID_KETA_FIELD).second);

    // Nothing selected: the copy is disabled and leaves the clipboard alone.
    Ui().Clipboard = "kept";
    frame->RefreshCommandStates();
    EXPECT_FALSE(frame->CommandState(dv::cmd::ID_TXT_COPY_BTN).first);
    frame->ExecuteCommand(dv::cmd::ID_TXT_COPY_BTN);
    EXPECT_EQ(Ui().Clipboard, "kept");
    frame->ExecuteCommand(dv::cmd::ID_ALL_SEL_BTN);
    frame->ExecuteCommand(dv::cmd::ID_SEL_FIELD_ALL);
    EXPECT_EQ(view->Store.SelLastRecord, 2);
    frame->ExecuteCommand(dv::cmd::ID_TAB_COPY_BTN);
    EXPECT_EQ(Ui().Clipboard, "1\t山田太郎\t東京都\n2\t佐藤花子\t大阪府\n3\t鈴木一郎\t東京都\n");

    // While a field is edited in place the frame's commands stand still.
    view->EditRecord = 0;
    EXPECT_FALSE(frame->CommandState(dv::cmd::ID_FONT_BOLD).first);
    EXPECT_FALSE(frame->CommandState(dv::cmd::ID_CSV_TO_TSV).first);
    view->EditRecord = -1;
    EXPECT_TRUE(frame->CommandState(dv::cmd::ID_CSV_TO_TSV).first);

    CMyRibbonBar* ribbon = frame->RibbonBar();
    ribbon->SetActivePage(ribbon->CategoryPage(0));
    frame->RefreshCommandStates();
    Pump(40);
    dv::test::SaveScreen(frame->GetScreenRect(), "HomePage.png");
    app.FontSize = 10;
    app.FontBold = 0;
}

namespace {

void SetDesktopClipboard(const wxString& text) {
    wxClipboardLocker lock;
    ASSERT_TRUE(!!lock);
    wxTheClipboard->SetData(new wxTextDataObject(text));
}

wxString DesktopClipboard() {
    wxClipboardLocker lock;
    wxTextDataObject data;
    return !!lock && wxTheClipboard->GetData(data) ? data.GetText() : wxString();
}

} // namespace

// The editing keys, pressed in a search box of the ribbon, edit its text: Ctrl+V pastes
// the clipboard into it, Ctrl+A, Ctrl+C and Ctrl+X select, copy and cut its text, Ctrl+Z
// and Ctrl+Y are the box's undo and redo, Tab goes to the other box; none reaches the grid
// or its data.
TEST_F(MainWindow, EditingKeysInTheRibbonSearchBoxesEditTheBox) {
    ASSERT_TRUE(frame->Document()->OpenWorkingFile(frame, path));
    int dataUndos = 0;
    const auto enabled = [] { return std::make_pair(true, false); };
    frame->AttachCommand(
        dv::cmd::ID_EDIT_UNDO, [&dataUndos] { ++dataUndos; }, enabled);
    frame->AttachCommand(
        dv::cmd::ID_EDIT_REDO, [&dataUndos] { ++dataUndos; }, enabled);
    CMyRibbonBar* ribbon = frame->RibbonBar();
    ribbon->SetActivePage(ribbon->CategoryPage(0));
    Pump();
    const wxString term = wxString::FromUTF8("大島");
    wxUIActionSimulator sim;
    // A key pressed as the user does, taken once its release came.
    const auto press = [&sim](int key, int modifiers = wxMOD_NONE) {
        dv::test::Releases released;
        sim.Char(key, modifiers);
        dv::test::WaitUntil([&] { return released.Keys > 0; });
        Pump();
    };
    for (wxComboBox* box : {ribbon->SearchTermCombo1, ribbon->SearchTermCombo2}) {
        SCOPED_TRACE(box == ribbon->SearchTermCombo1 ? "語句1" : "語句2");
        box->SetValue("");
        box->SetFocus();
        Pump();
        ASSERT_EQ(wxGetTopLevelParent(wxWindow::FindFocus()), frame);
        ASSERT_TRUE(dv::test::TakeTheKeyboard(frame));
        // What the grid's paste would take.
        Ui().Clipboard = "9,x,y\n";

        SetDesktopClipboard(term);
        press('v', wxMOD_CONTROL);
        EXPECT_EQ(box->GetValue(), term);

        press('a', wxMOD_CONTROL);
        long from = -1, to = -1;
        box->GetSelection(&from, &to);
        EXPECT_EQ(from, 0);
        EXPECT_EQ(to, 2);

        SetDesktopClipboard("other");
        press('c', wxMOD_CONTROL);
        EXPECT_EQ(DesktopClipboard(), term);

        SetDesktopClipboard("other");
        press('x', wxMOD_CONTROL);
        EXPECT_EQ(box->GetValue(), "");
        EXPECT_EQ(DesktopClipboard(), term);

        // Undo and redo are the box's (the toolkit's boxes here keep no undo: they do
        // nothing), never the data's.
        box->SetValue(term);
        press('z', wxMOD_CONTROL);
        press('y', wxMOD_CONTROL);
        if (!box->CanUndo()) {
            EXPECT_EQ(box->GetValue(), term);
        }

        // Tab goes on to the other search box.
        press(WXK_TAB);
        EXPECT_EQ(wxWindow::FindFocus(),
                  box == ribbon->SearchTermCombo1 ? ribbon->SearchTermCombo2 : ribbon->SearchTermCombo1);

        EXPECT_EQ(dataUndos, 0);
        EXPECT_EQ(view->Store.RecordCount, 3);
        EXPECT_EQ(view->Store.Modified, 0);
        EXPECT_EQ(view->Store.SelFirstRecord, -1);
    }
}
