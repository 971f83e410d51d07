// The grid view in a real window: a generated file is opened, keys and mouse
// clicks go through the window system, and the selection and the top record are
// checked. A picture of the view is saved in the build folder.
#include <gtest/gtest.h>
#include <wx/filename.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/uiaction.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "common/AppState.h"
#include "common/StringTable.h"
#include "platform/Cp932.h"
#include "support/FakeUi.h"
#include "view/ChildView.h"

namespace {

std::string WriteSample(int records) {
    const std::string path = wxFileName::CreateTempFileName("gridview").utf8_string() + ".csv";
    std::ofstream out(path, std::ios::binary);
    const std::string kana = dv::Sjis(u8"東京都");
    for (int i = 0; i < records; ++i)
        out << i + 1 << ",name" << i % 7 << "," << kana << ",x" << std::string(i % 5, 'y') << "," << i * 3
            << "\r\n";
    return path;
}

void Pump() {
    for (int i = 0; i < 20; ++i) wxYield();
}

struct GridWindow : ::testing::Test {
    wxFrame* frame = nullptr;
    CChildView* view = nullptr;
    std::string path;
    std::string runDir;
    void SetUp() override {
        // The work folder lives under $XDG_RUNTIME_DIR: the view's clean-up at its
        // end sweeps only this test's folder.
        runDir = wxFileName::CreateTempFileName("gridrun").utf8_string();
        std::remove(runDir.c_str());
        ASSERT_TRUE(wxFileName::Mkdir(wxString::FromUTF8(runDir)));
        setenv("XDG_RUNTIME_DIR", runDir.c_str(), 1);
        dv::App().DspKeta = 3;
        dv::App().DspRno = 1;
        dv::App().FieldAlign = 1;
        frame = new wxFrame(nullptr, wxID_ANY, "grid", wxPoint(0, 0), wxSize(800, 600));
        view = new CChildView(frame);
        frame->Show();
        Pump();
        path = WriteSample(1000);
        ASSERT_EQ(view->OpenWorkingFile(nullptr, path, 1, ""), 1);
        view->SetFocus();
        Pump();
    }
    void TearDown() override {
        frame->Destroy();
        Pump();
        std::remove(path.c_str());
        wxFileName::Rmdir(wxString::FromUTF8(runDir), wxPATH_RMDIR_RECURSIVE);
    }
    // Screen point of a window point of the view.
    wxPoint Screen(int x, int y) { return view->ClientToScreen(wxPoint(x, y)); }
    void Click(int x, int y, int modifiers = wxMOD_NONE) {
        wxUIActionSimulator sim;
        sim.MouseMove(Screen(x, y));
        Pump();
        if (modifiers & wxMOD_CONTROL) sim.KeyDown(WXK_CONTROL);
        if (modifiers & wxMOD_SHIFT) sim.KeyDown(WXK_SHIFT);
        sim.MouseClick();
        if (modifiers & wxMOD_SHIFT) sim.KeyUp(WXK_SHIFT);
        if (modifiers & wxMOD_CONTROL) sim.KeyUp(WXK_CONTROL);
        Pump();
    }
    void Key(int key, int modifiers = wxMOD_NONE) {
        wxUIActionSimulator sim;
        sim.Char(key, modifiers);
        Pump();
    }
    void SaveShot(const char* name) {
        const wxSize client = view->GetClientSize();
        wxBitmap shot(client.x, client.y);
        {
            wxMemoryDC dc(shot);
            dc.SetBackground(*wxWHITE_BRUSH);
            dc.Clear();
            dc.Blit(view->RnoWidth, 0, client.x, client.y, &view->GridDC, 0, 0);
            if (view->RnoWidth > 0) dc.Blit(0, 0, view->RnoWidth, client.y, &view->RnoDC, 0, 0);
        }
        if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG)) wxImage::AddHandler(new wxPNGHandler);
        shot.SaveFile(wxString::FromUTF8(std::string(GRID_SHOT_DIR "/") + name), wxBITMAP_TYPE_PNG);
    }
};

TEST_F(GridWindow, OpensAFileAndLaysItOut) {
    EXPECT_EQ(view->RecordCount, 1000);
    EXPECT_EQ(view->FieldCount, 5);
    EXPECT_GT(view->VisibleRows, 10);
    EXPECT_EQ(view->TopRecord, 0);
    EXPECT_EQ(view->RnoWidth, view->CharWidth * 5); // four digits and one
    EXPECT_EQ(dv::App().MainView, view);
    // The first field's right edge follows its width (4 bytes: "1000").
    EXPECT_EQ(view->FieldRightX[0], 3 + view->CharWidth * 4);
    SaveShot("grid_view.png");
}

TEST_F(GridWindow, KeysMoveTheSelectionAndTheTopRecord) {
    const int middle = view->VisibleRows / 2;
    Key(WXK_DOWN);
    EXPECT_EQ(view->SelFirstRecord, middle + 1);
    EXPECT_EQ(view->SelLastRecord, middle + 1);
    Key(WXK_DOWN, wxMOD_SHIFT);
    EXPECT_EQ(view->SelLastRecord, middle + 2);
    Key(WXK_END, wxMOD_CONTROL);
    EXPECT_EQ(view->TopRecord, 1000 - view->VisibleRows);
    Key(WXK_HOME, wxMOD_CONTROL);
    EXPECT_EQ(view->TopRecord, 0);
    Key(WXK_PAGEDOWN);
    EXPECT_EQ(view->TopRecord, view->VisibleRows);
    Key(WXK_ESCAPE);
    EXPECT_EQ(view->SelFirstRecord, -1);
    EXPECT_EQ(view->CurrentField, -1);
    Key(WXK_RIGHT); // a current field first: the middle one, then one to the right
    EXPECT_EQ(view->CurrentField, 3);
    EXPECT_EQ(view->FieldMarks[3], 1);
    EXPECT_EQ(view->FieldMarks[2], 0);
}

TEST_F(GridWindow, MouseSelectsRecordsFieldsAndEverything) {
    const int ch = view->CharHeight, cw = view->CharWidth;
    const int rowY = [&](int row) { return 3 + ch + row * ch + ch / 2; }(0);
    // A click on the third row selects that record.
    Click(view->RnoWidth + cw * 2, rowY + 2 * ch);
    EXPECT_EQ(view->SelFirstRecord, 2);
    EXPECT_EQ(view->SelLastRecord, 2);
    // Shift+click further down extends the range.
    Click(view->RnoWidth + cw * 2, rowY + 6 * ch, wxMOD_SHIFT);
    EXPECT_EQ(view->SelFirstRecord, 2);
    EXPECT_EQ(view->SelLastRecord, 6);
    // A click on the ruler cell of the second field marks it alone.
    const int secondField = view->RnoWidth + (view->RulerCellRight[0] + view->RulerCellRight[1]) / 2;
    Click(secondField, ch / 2);
    EXPECT_EQ(view->CurrentField, 1);
    EXPECT_EQ(view->FieldMarks[1], 1);
    EXPECT_EQ(view->FieldMarks[0], 0);
    SaveShot("grid_view_selection.png");
    // Two clicks on the corner cell select everything, then clear everything.
    Click(2, 2);
    EXPECT_EQ(view->SelFirstRecord, 0);
    EXPECT_EQ(view->SelLastRecord, 999);
    EXPECT_EQ(view->FieldMarks[4], 1);
    Pump();
    wxMilliSleep(600); // not a double click
    Click(2, 2);
    EXPECT_EQ(view->SelFirstRecord, -1);
    EXPECT_EQ(view->FieldMarks[1], 0);
}

TEST_F(GridWindow, ThumbAndWheelScrollTheRecords) {
    wxScrollWinEvent track(wxEVT_SCROLLWIN_THUMBTRACK, 500, wxVERTICAL);
    view->WindowProc(track);
    EXPECT_EQ(view->TopRecord, 500);
    wxMouseEvent wheel(wxEVT_MOUSEWHEEL);
    wheel.m_wheelRotation = -120;
    view->WindowProc(wheel);
    EXPECT_EQ(view->TopRecord, 501);
    wheel.m_shiftDown = true;
    view->WindowProc(wheel);
    EXPECT_EQ(view->TopRecord, 501 + view->VisibleRows);
    const int size = dv::App().FontSize;
    wxMouseEvent ctrlWheel(wxEVT_MOUSEWHEEL);
    ctrlWheel.m_wheelRotation = 120;
    ctrlWheel.m_controlDown = true;
    view->WindowProc(ctrlWheel);
    EXPECT_EQ(dv::App().FontSize, std::min(size + 1, 30));
    dv::App().FontSize = size;
}

dv::test::FakeUi& Ui() {
    return static_cast<dv::test::FakeUi&>(dv::App().GetUi());
}

TEST_F(GridWindow, DroppedFilesAreAppendedAfterTheQuestionAndFoldersSkipped) {
    // The loaded data end without a line break; the dropped records still start a line.
    const std::string extra = wxFileName::CreateTempFileName("griddrop").utf8_string() + ".csv";
    {
        std::ofstream out(extra, std::ios::binary);
        out << "a,b\r\nc,d\r\n";
    }
    // A folder beside the file: items dropped together come from one folder.
    const std::string folder = extra + ".d";
    ASSERT_TRUE(wxFileName::Mkdir(wxString::FromUTF8(folder)));
    ASSERT_EQ(view->CloseWithPrompt(nullptr, 0), 1);
    {
        std::ofstream out(path, std::ios::binary);
        out << "1,x\r\n2,y";
    }
    ASSERT_EQ(view->OpenWorkingFile(nullptr, path, 1, ""), 1);
    ASSERT_EQ(view->RecordCount, 2);
    Ui().Messages.clear();
    Ui().QueueAnswer(dv::mb::IdCancel);
    view->OnDropFiles({extra});
    EXPECT_EQ(view->RecordCount, 2);
    ASSERT_EQ(Ui().Messages.size(), 1u);
    EXPECT_EQ(Ui().Messages[0].Text, std::string("1個のファイルが、") + dv::LoadStringById(30054));

    Ui().QueueAnswer(dv::mb::IdYes);
    view->OnDropFiles({folder, extra}); // the folder is skipped: one file
    EXPECT_EQ(Ui().Messages.back().Text, std::string("1個のファイルが、") + dv::LoadStringById(30054));
    EXPECT_EQ(view->RecordCount, 4);
    std::string line;
    ASSERT_TRUE(view->ReadRecord(1, line));
    EXPECT_EQ(line, "2,y");
    ASSERT_TRUE(view->ReadRecord(2, line));
    EXPECT_EQ(line, "a,b");

    // More than 1,000 names: the message, then only the first 1,000 are taken.
    Ui().Messages.clear();
    std::vector<std::string> many(1001, folder);
    view->OnDropFiles(many); // folders only: nothing is opened
    ASSERT_EQ(Ui().Messages.size(), 1u);
    EXPECT_EQ(Ui().Messages[0].Text, dv::LoadStringById(30112));
    EXPECT_EQ(view->RecordCount, 4);
    std::remove(extra.c_str());
    wxFileName::Rmdir(wxString::FromUTF8(folder));
}

} // namespace
