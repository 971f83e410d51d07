// The conversion dialogs in a real window: what they refuse before a run, the drop
// rules of the document list, and their pictures for a person to look at.
#include <gtest/gtest.h>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/listctrl.h>
#include <wx/radiobut.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/timer.h>

#include <chrono>

#include <filesystem>
#include <fstream>
#include <functional>
#include <system_error>

#include "common/StringTable.h"
#include "office/FakeSuite.h"
#include "office/bridge/WorkbookWrite.h"
#include "office/bridge/XlsSub.h"
#include "office/commands/AddRead.h"
#include "office/commands/AddReadDlg.h"
#include "office/commands/BatchDlg.h"
#include "office/commands/CsvToXlsDlg.h"
#include "office/commands/DocToTxtDlg.h"
#include "office/commands/XlsToCsvDlg.h"
#include "office/suite/OfficeSuite.h"
#include "platform/Cp932.h"
#include "platform/Profile.h"
#include "platform/WxUi.h"
#include "support/FileFaults.h"
#include "support/GuiFixtures.h"
#include "support/ProgramFolder.h"
#include "view/ListCtrl.h"
#include "view/MainStore.h"
#include "view/XmlPreview.h"

namespace dv::test {
namespace {

FakeUi& Ui() {
    return dynamic_cast<FakeUi&>(App().GetUi());
}

bool Saw(int id) {
    return Ui().Saw(LoadStringById(id));
}

void Press(wxWindow* dlg, int id) {
    wxWindow* w = dlg->FindWindow(id);
    ASSERT_NE(w, nullptr);
    wxCommandEvent e(wxEVT_BUTTON, id);
    e.SetEventObject(w);
    w->ProcessWindowEvent(e);
}

void Picture(wxWindow* dlg, const char* name) {
    dlg->Raise();
    Pump(40);
    SaveScreen(dlg->GetScreenRect(), wxString::FromUTF8(FromProgramFolder(OFFICE_SHOT_DIR) + "/" + name));
}

// The program's own waiting window in place of the fake's waiting, for one test.
struct RealWaitWindow {
    WxUi wx;
    RealWaitWindow() {
        Ui().Waiter = [this](UiOwner owner, const std::function<bool(int)>& poll,
                             const std::function<std::string()>& text) {
            return wx.WaitFor(owner, poll, text);
        };
    }
    ~RealWaitWindow() { Ui().Waiter = nullptr; }
};

// The waiting window when it is open, and the text it shows.
wxWindow* OpenWaitWindow(std::string& text) {
    wxWindow* w = wxWindow::FindWindowByName(WaitWindowName);
    if (w)
        for (wxWindow* child : w->GetChildren())
            if (auto* label = dynamic_cast<wxStaticText*>(child)) text = label->GetLabel().utf8_string();
    return w;
}

TEST(OfficeDialogs, XlsToCsvLettersAndRangeRefusal) {
    App().CurrentShoriNo = 27;
    auto* dlg = new CXlsToCsv(nullptr);
    ASSERT_TRUE(dlg->PrepareShow());
    dlg->Show();
    Pump();
    EXPECT_EQ(dlg->Letters(0)->GetValue(), "A");
    EXPECT_EQ(dlg->Letters(1)->GetValue(), "NTO");
    EXPECT_EQ(dlg->Box(1).Text->GetValue(), "999");
    EXPECT_EQ(dlg->Box(3).Text->GetValue(), "9,999");
    dlg->Box(4).Text->SetValue("28");
    EXPECT_EQ(dlg->Letters(0)->GetValue(), "AB");
    Picture(dlg, "XlsToCsv.png");

    // An end before its start is refused before anything runs; values read so far stay.
    dlg->Box(2).Text->ChangeValue("50");
    dlg->Box(3).Text->ChangeValue("1,000");
    dlg->Box(4).Text->ChangeValue("9");
    dlg->Box(5).Text->ChangeValue("3");
    Ui().Messages.clear();
    Press(dlg, wxID_OK);
    EXPECT_TRUE(Saw(30087));
    EXPECT_EQ(App().GetProfile().GetInt("XlsToCsv", "LineE", 0), 1000);
    EXPECT_EQ(App().GetProfile().GetInt("XlsToCsv", "ColumnE", 0), 3);
    EXPECT_TRUE(dlg->IsShown());
    dlg->Destroy();
    Pump();
}

TEST(OfficeDialogs, CsvToXlsWithoutDataOffersOnlyFiles) {
    App().CurrentShoriNo = 26;
    auto* dlg = new CCsvToXls(nullptr);
    ASSERT_TRUE(dlg->PrepareShow());
    dlg->Show();
    Pump();
    EXPECT_FALSE(dlg->DataStart()->IsEnabled());
    // The folder choice without a folder is refused.
    dlg->Folder().Select(1);
    dlg->Folder().SetFolderText("");
    Ui().Messages.clear();
    Press(dlg, wxID_OK);
    EXPECT_TRUE(Saw(30088));
    dlg->Destroy();
    Pump();
}

// Both conversions store their output place at the start in their own codes (the
// workbooks to CSV: 0 = beside the sources; the other way: 1), a folder of the user's
// before the choice; without a folder nothing is stored and no chooser opens; with a
// place the chooser of the sources opens with the dialog's filter.
TEST(OfficeDialogs, ConversionsStoreTheirPlaceInTheirOwnCodes) {
    struct Case {
        bool toCsv;
        int place;
        const char* folder;
        int code; // stored; -1: nothing stored
    };
    const Case cases[] = {
        {true, 0, "", 0},  {true, 1, "/tmp/out", 1},  {true, 1, "", -1},
        {false, 0, "", 1}, {false, 1, "/tmp/out", 0}, {false, 1, "", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.toCsv ? "XlsToCsv " : "CsvToXls ") + std::to_string(c.place) + c.folder);
        const char* section = c.toCsv ? "XlsToCsv" : "CsvToXls";
        const char* key = c.toCsv ? "CSVFolder" : "XLSFolder";
        Profile& p = App().GetProfile();
        p.WriteInt(section, key, -1);
        p.WriteString(section, "FolderPath", "kept");
        CShoriDlgFrame* dlg = nullptr;
        OutputFolderChooser* folder = nullptr;
        if (c.toCsv) {
            App().CurrentShoriNo = 27;
            auto* d = new CXlsToCsv(nullptr);
            dlg = d, folder = &d->Folder();
            ASSERT_TRUE(dlg->PrepareShow());
            // A range that holds, whatever an earlier test stored.
            const char* range[6] = {"1", "1", "1", "1,000", "1", "3"};
            for (int i = 0; i < 6; ++i) d->Box(i).Text->ChangeValue(range[i]);
        } else {
            App().CurrentShoriNo = 26;
            auto* d = new CCsvToXls(nullptr);
            dlg = d, folder = &d->Folder();
            ASSERT_TRUE(dlg->PrepareShow());
        }
        dlg->Show();
        Pump();
        folder->Select(c.place);
        folder->SetFolderText(c.folder);
        Ui().Messages.clear();
        Ui().Choosers.clear();
        Press(dlg, wxID_OK);
        EXPECT_EQ(p.GetInt(section, key, -9), c.code);
        EXPECT_EQ(p.GetString(section, "FolderPath", ""), c.place == 1 && c.code >= 0 ? c.folder : "kept");
        if (c.code < 0) {
            EXPECT_TRUE(Saw(30088));
            EXPECT_TRUE(Ui().Choosers.empty());
        } else {
            ASSERT_EQ(Ui().Choosers.size(), 1u);
            EXPECT_EQ(Ui().Choosers[0].Title, "ファイルを指定(複数選択可)");
            ASSERT_FALSE(Ui().Choosers[0].Filters.empty());
            EXPECT_EQ(Ui().Choosers[0].Filters[0].Patterns, c.toCsv ? "*.xls;*.xlsx" : "*.csv");
        }
        EXPECT_TRUE(dlg->IsShown()); // nothing chosen: the dialog stays
        dlg->Destroy();
        Pump();
    }
}

TEST(OfficeDialogs, DocToTxtListAndEmptyRun) {
    TempFolder folder("doclist");
    for (const char* name : {"a.doc", "b.txt", "c.DOCX"}) std::ofstream(folder.Path + "/" + name) << "x";
    App().CurrentShoriNo = 83;
    App().GetProfile().WriteInt("DocToTxt", "Folder", 0);
    auto* dlg = new CDocToTxt(nullptr);
    bool ran = false;
    dlg->CallAfter([&] {
        // The scan of dropped files ends at the first file that is no document.
        dlg->AddDroppedFiles({folder.Path + "/a.doc", folder.Path + "/b.txt", folder.Path + "/c.DOCX"});
        dlg->AddDroppedFiles({folder.Path + "/c.DOCX"});
        ASSERT_EQ(dlg->List()->GetItemCount(), 2);
        EXPECT_EQ(dlg->List()->GetItemText(1, 0), "2");
        EXPECT_EQ(dlg->List()->GetItemText(1, 1).utf8_string(), "処理待ち");
        EXPECT_EQ(dlg->List()->GetItemText(0, 3), "1");

        // Neither kind of output: refused, the dialog stays.
        dynamic_cast<wxCheckBox*>(dlg->FindWindow(1037))->SetValue(false);
        dynamic_cast<wxCheckBox*>(dlg->FindWindow(1050))->SetValue(false);
        Ui().Messages.clear();
        Press(dlg, wxID_OK);
        EXPECT_TRUE(Ui().Saw("変換して作成する" + std::string(LoadStringById(30133))));

        // An emptied list runs nothing and reports that nothing was made.
        dlg->List()->DeleteAllItems();
        dynamic_cast<wxCheckBox*>(dlg->FindWindow(1037))->SetValue(true);
        Press(dlg, wxID_OK);
        EXPECT_TRUE(Ui().Saw("変換処理した件数は" + std::string(LoadStringById(30147))));
        ran = true;
    });
    EXPECT_EQ(dlg->ShowModal(), wxID_OK);
    EXPECT_TRUE(ran);
    dlg->Destroy();
    Pump();
}

// Batch open of a folder: the open list groups a.csv with the older a.xls (only a.csv
// is read), and the files become one untitled working file.
struct BatchOpenWindow : ViewWindow {};

TEST_F(BatchOpenWindow, FolderThroughTheOpenList) {
    TempFolder files("batch");
    std::ofstream(files.Path + "/a.xls") << "not read";
    std::ofstream(files.Path + "/a.csv") << "a1,a2\r\n";
    std::ofstream(files.Path + "/b.txt") << "b1\tb2\r\n";
    std::filesystem::last_write_time(files.Path + "/a.xls",
                                     std::filesystem::last_write_time(files.Path + "/a.csv") -
                                         std::chrono::hours(1));
    App().CurrentShoriNo = 24;
    Profile& p = App().GetProfile();
    p.WriteInt("Batch", "SetFile", 0);
    p.WriteString("Batch", "FolderPath", files.Path);
    p.WriteInt("Batch", "OpenJun", 1);
    p.WriteInt("Batch", "FirstRec", 1);
    auto* dlg = new CBatchDlg(frame);
    std::vector<std::string> listed;
    dlg->ConfirmNames = [&](const std::string& folder, std::vector<std::string>& names) {
        COpenList list(dlg, folder, names);
        wxListCtrl* rows = list.List();
        EXPECT_EQ(rows->GetItemCount(), 2);
        for (long r = 0; r < rows->GetItemCount(); ++r)
            listed.push_back(rows->GetItemText(r, 1).utf8_string() + "|" +
                             rows->GetItemText(r, 4).utf8_string());
        list.CallAfter([&list] {
            Picture(&list, "batch-open-list.png");
            Press(&list, wxID_OK);
        });
        if (list.ShowModal() != wxID_OK) return false;
        names = list.NamesToOpen();
        return true;
    };
    dlg->CallAfter([dlg] {
        EXPECT_TRUE(dlg->SetMode(0)->GetValue());
        Press(dlg, wxID_OK);
    });
    EXPECT_EQ(dlg->ShowModal(), wxID_OK);
    dlg->Destroy();
    Pump();
    std::sort(listed.begin(), listed.end());
    EXPECT_EQ(listed, (std::vector<std::string>{"a.csv|a.xls", "b.txt|"}));
    ASSERT_TRUE(view->Store.IsLoaded());
    EXPECT_EQ(view->Store.RecordCount, 2);
    EXPECT_EQ(Record(0), "a1,a2");
    EXPECT_EQ(Record(1), "b1,b2") << "the TABs of a text file become the data's commas";
    EXPECT_NE(view->Store.DocumentPath.find("Untitled.csv"), std::string::npos);
    view->Store.Modified = 0;
    view->Store.DocumentPath.clear();
}

// Appending a file whose write fails (the work disk full) changes nothing: the data stay as
// they were and are not marked modified; an append that is written marks them.
struct AppendWindow : ViewWindow {};

TEST_F(AppendWindow, FailedAppendLeavesTheDataUnmodified) {
    Load("a,b\r\n");
    const std::string other = folder.Path + "/more.csv";
    {
        std::ofstream out(other, std::ios::binary);
        for (int i = 0; i < 4000; ++i) out << "xxxxxxxxxx,yyyy\r\n";
    }
    App().CurrentShoriNo = 0;
    App().GetProfile().WriteInt(AddReadOptions::Section, "AddPos", 1);
    auto run = [&] {
        ui.QueueOpenFiles({other});
        auto* dlg = new CAddRead(frame);
        dlg->CallAfter([dlg] { Press(dlg, wxID_OK); });
        dlg->ShowModal();
        dlg->Destroy();
        Pump();
    };
    {
        FileSizeLimit limit(16 * 1024);
        run();
    }
    EXPECT_EQ(view->Store.RecordCount, 1);
    EXPECT_EQ(Record(0), "a,b");
    EXPECT_EQ(view->Store.Modified, 0) << "nothing was appended";
    run();
    EXPECT_EQ(view->Store.RecordCount, 4001);
    EXPECT_EQ(view->Store.Modified, 1);
    view->Store.Modified = 0;
}

// The XML sample: the Shift_JIS file is shown as text with its line ends; a file that
// cannot be read leaves the page empty.
TEST(OfficeDialogs, XmlSampleShowsTheFilesText) {
    TempFolder folder("xmlsample");
    const std::string path = folder.Path + "/sample.xml";
    std::ofstream(path, std::ios::binary)
        << Sjis(u8"<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\r\n<Root>\r\n"
                u8"<氏名>表ソ</氏名>\r\n</Root>\r\n");
    CXmlPreview dlg(nullptr);
    EXPECT_EQ(dlg.GetTitle().utf8_string(), "XMLサンプル");
    dlg.PageAddress = path;
    ASSERT_TRUE(dlg.Navigate());
    EXPECT_EQ(dlg.Page()->GetValue().utf8_string(),
              "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\n<Root>\n<氏名>表ソ</氏名>\n</Root>\n");
    dlg.PageAddress = folder.Path + "/missing.xml";
    EXPECT_FALSE(dlg.Navigate());
    EXPECT_TRUE(dlg.Page()->GetValue().empty());
}

TEST(OfficeDialogs, ListRowsForTheWorkbookExport) {
    auto* frame = new wxFrame(nullptr, wxID_ANY, "list");
    auto* list = new wxListCtrl(frame, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxLC_REPORT);
    for (int c = 0; c < 3; ++c) list->InsertColumn(c, wxString::Format("%d", c));
    list->InsertItem(0, "1");
    list->SetItem(0, 1, wxString::FromUTF8("売上"));
    list->SetItem(0, 2, "x");
    const ExportList rows{ListCells(list, 2)};
    ASSERT_EQ(rows.Rows.size(), 1u);
    EXPECT_EQ(rows.Rows[0], (std::vector<std::string>{"1", Utf8ToCp932("売上")}));
    frame->Destroy();
}

// A run of the office suite keeps the window alive: the waiting window tells which
// file is converted, timers fire while the suite runs, and 中止 kills the suite and
// its helpers at once and leaves the output as it was.
TEST(OfficeDialogs, SuiteRunKeepsTheWindowAliveAndStops) {
    TempFolder folder("suitewait");
    const std::string pidFile = folder.Path + "/helper.pid";
    const std::string script = folder.Path + "/fake-suite";
    std::ofstream(script) << "#!/bin/sh\nsleep 60 &\necho $! > '" << pidFile << "'\nsleep 60\n";
    std::filesystem::permissions(script, std::filesystem::perms::owner_all);
    OfficeSuite::SetProgram(script);
    OfficeSuite::SetTimeLimit(60'000);
    const std::string book = folder.Path + "/" + "売上.xlsx";
    std::ofstream(book) << "PK";
    const std::string out = folder.Path + "/book.csv";
    std::ofstream(out) << "old\r\n";

    RealWaitWindow waiting;
    auto* frame = new wxFrame(nullptr, wxID_ANY, "main", wxDefaultPosition, wxSize(600, 400));
    frame->Show();
    int ticks = 0;
    wxTimer tick;
    tick.Bind(wxEVT_TIMER, [&](wxTimerEvent&) { ++ticks; });
    tick.Start(100);
    std::string shown;
    wxTimer stopper;
    stopper.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        wxWindow* w = OpenWaitWindow(shown);
        // Stopped once the suite has started its helper.
        std::error_code ec;
        const auto pidBytes = std::filesystem::file_size(pidFile, ec);
        if (!w || ticks < 10 || ec || pidBytes == 0) return;
        stopper.Stop();
        Picture(w, "office-wait.png");
        Press(w, wxID_CANCEL);
    });
    stopper.Start(200);

    const auto t0 = std::chrono::steady_clock::now();
    CXlsSub xls(frame);
    EXPECT_EQ(xls.ReadWorkbooksToOneFile(1, {book}, out, 1, xls::ToEnd, 1, xls::ToEnd, 1, xls::ToEnd, 1, ","),
              0);
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(40));
    tick.Stop();
    stopper.Stop();
    OfficeSuite::SetProgram("");
    OfficeSuite::SetTimeLimit(0);
    EXPECT_TRUE(xls.Cancelled());
    EXPECT_GE(ticks, 10);
    EXPECT_EQ(shown, "変換中... 売上.xlsx");
    EXPECT_FALSE(Ui().Saw(LoadStringById(30092)));
    std::ifstream in(out);
    std::string line;
    std::getline(in, line);
    EXPECT_EQ(line, "old\r");
    ExpectHelperEnded(pidFile);
    frame->Destroy();
}

// Writing a workbook of many rows keeps the window alive: timers fire and the view
// reads the working file for its painting while the rows are written, the waiting window
// counts them, and 中止 stops the run, leaving the old workbook as it was.
struct WorkbookWindow : ViewWindow {};

TEST_F(WorkbookWindow, SaveKeepsTheWindowAliveAndStops) {
    const int records = 200000;
    std::string data;
    for (int r = 0; r < records; ++r)
        data += std::to_string(r) + ",name" + std::to_string(r % 97) + ",0" + std::to_string(r % 13) +
                ",text,more,12.5\r\n";
    Load(data);
    MainStore() = &view->Store;
    const std::string target = folder.Path + "/in.xlsx";
    std::ofstream(target) << "old";

    RealWaitWindow waiting;
    Ui().QueueAnswer(mb::IdYes); // replace in.xlsx
    int ticks = 0;
    bool viewReads = true;
    wxTimer tick;
    tick.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        ++ticks;
        view->Refresh();
        viewReads = viewReads && Record(1) == "1,name1,01,text,more,12.5";
    });
    tick.Start(100);
    std::string shown;
    wxTimer stopper;
    stopper.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        wxWindow* w = OpenWaitWindow(shown);
        if (!w || ticks < 3 || shown.find(" (0/") != std::string::npos) return; // no row written yet
        stopper.Stop();
        Picture(w, "workbook-wait.png");
        Press(w, wxID_CANCEL);
    });
    stopper.Start(100);

    CXlsSub xls(frame);
    EXPECT_EQ(xls.ExportToExcel(xls::SaveData, folder.Path + "/in.xls", 1, nullptr, 1, nullptr), 0);
    tick.Stop();
    stopper.Stop();
    EXPECT_TRUE(xls.Cancelled());
    EXPECT_GE(ticks, 3);
    EXPECT_TRUE(viewReads);
    EXPECT_EQ(shown.rfind("作成中... in.xlsx (", 0), 0u) << shown;
    EXPECT_NE(shown.find("/200000)"), std::string::npos) << shown;
    EXPECT_FALSE(Saw(30091));
    std::ifstream in(target);
    std::string old;
    std::getline(in, old);
    EXPECT_EQ(old, "old");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Path), {}), 2); // in.csv, in.xlsx
}

} // namespace
} // namespace dv::test
