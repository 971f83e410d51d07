// The main window with the real grid view: a file opened as the command line does,
// the title and status panes it fills, the ribbon's search group and the processing
// numbers the view runs, and the menu events the frame hands to the view.
#include <gtest/gtest.h>

#include <wx/dcmemory.h>
#include <wx/dcscreen.h>
#include <wx/filename.h>
#include <wx/image.h>
#include <wx/utils.h>

#include <cstdlib>
#include <fstream>

#include "app/CommandIds.h"
#include "app/Dispatcher.h"
#include "app/MainFrame.h"
#include "app/MainView.h"
#include "app/MyRibbonBar.h"
#include "common/AppState.h"
#include "support/FakeUi.h"
#include "support/GuiFixtures.h"
#include "support/SjisText.h"
#include "view/ChildView.h"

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
            if (view && view->IsLoaded()) {
                view->Modified = 0;
                frame->Document()->CloseWithPrompt(frame, false);
            }
            frame->Destroy();
            Pump();
        }
    }
};

TEST_F(MainWindow, CommandLineFileIsShownWithTitleAndPanes) {
    ASSERT_EQ(frame->ViewWindow(), view);
    ASSERT_EQ(dv::App().MainView, view);
    EXPECT_FALSE(frame->CommandState(dv::cmd::ID_FILE_SAVE).first);
    EXPECT_TRUE(frame->CommandState(dv::cmd::ID_FILE_OPEN).first);

    ASSERT_TRUE(frame->Document()->OpenFiles(frame, {path}))
        << (Ui().Messages.empty() ? "" : Ui().Messages.back().Text);
    ASSERT_TRUE(view->IsLoaded());
    EXPECT_EQ(view->RecordCount, 3);
    EXPECT_EQ(view->FieldCount, 3);
    EXPECT_EQ(view->DocumentPath, path);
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
    EXPECT_EQ(view->TopRecord, 2);
    EXPECT_EQ(view->SelFirstRecord, 2);
    EXPECT_EQ(view->TopRecordOffset, view->GetRecordOffset(2));
    view->TopRecord = 0;
    view->TopRecordOffset = 0;
    view->SelFirstRecord = view->SelLastRecord = -1;
    view->RecalcLayout();

    // A picture of the window with its data, in the build folder.
    dv::test::SaveScreen(frame->GetScreenRect(), "MainWindow.png");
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
    view->SelFirstRecord = 0;
    view->SelLastRecord = 2;
    Ui().QueueAnswer(dv::mb::IdYes);
    frame->RunProcessing(42);
    std::string line;
    ASSERT_TRUE(view->ReadRecord(0, line));
    EXPECT_EQ(line, J(u8"3,鈴木一郎,東京都"));
    EXPECT_TRUE(view->UndoAvailable);
    frame->ExecuteCommand(dv::cmd::ID_EDIT_UNDO);
    ASSERT_TRUE(view->ReadRecord(0, line));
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

TEST_F(MainWindow, OpeningAnotherFileAsksToSaveModifiedData) {
    ASSERT_TRUE(frame->Document()->OpenWorkingFile(frame, path));
    view->Modified = 1;
    Ui().QueueAnswer(dv::mb::IdCancel);
    EXPECT_FALSE(frame->Document()->OpenWorkingFile(frame, path));
    EXPECT_TRUE(view->IsLoaded());
    Ui().QueueAnswer(dv::mb::IdNo);
    EXPECT_TRUE(frame->Document()->OpenWorkingFile(frame, path));
    EXPECT_EQ(Ui().PendingAnswers(), 0u);
}

} // namespace
