// The matching, record-extraction and side-by-side join dialogs on a real window: what
// their controls hand to the engines, the refusals before a run, and the list handlers.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <system_error>

#include <wx/dnd.h>
#include <wx/listctrl.h>
#include <wx/spinctrl.h>
#include <wx/textctrl.h>

#include "platform/Cp932.h"
#include "platform/WxText.h"
#include "shori/otherfile/MatchingDlg.h"
#include "shori/otherfile/PickRecDlg.h"
#include "shori/otherfile/RecJoinDlg.h"
#include "support/GuiFixtures.h"
#include "tools/FileRename.h"
#include "view/ListCtrl.h"

namespace dv::test {
namespace {

using OtherFileOutputsGui = ViewWindow;

void Drop(wxWindow* target, const std::vector<std::string>& paths) {
    auto* drop = dynamic_cast<wxFileDropTarget*>(target->GetDropTarget());
    ASSERT_NE(drop, nullptr);
    wxArrayString dropped;
    for (const auto& p : paths) dropped.Add(wxString::FromUTF8(p));
    drop->OnDropFiles(0, 0, dropped);
}

// A click on the button: the event starts at the button and rises to the dialog.
void Click(wxWindow* dlg, int id) {
    wxWindow* button = dlg->FindWindow(id);
    ASSERT_NE(button, nullptr);
    wxCommandEvent e(wxEVT_BUTTON, id);
    e.SetEventObject(button);
    button->GetEventHandler()->ProcessEvent(e);
}

void Picture(wxWindow* dlg, const char* name) {
    dlg->Raise();
    Pump(40);
    SaveScreen(dlg->GetScreenRect(), wxString::FromUTF8(name));
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string Write(const std::string& path, const std::u8string& text) {
    std::ofstream(path, std::ios::binary) << Sjis(text);
    return path;
}

TEST_F(OtherFileOutputsGui, MatchingTakesTheDroppedSourceAndItsFieldNames) {
    Load(Sjis(u8"001,鈴木\r\n002,佐藤\r\n"));
    const std::string source = Write(folder.Path + "/会員.csv", u8"番号,氏名\n002,佐藤\n009,高橋\n");
    std::filesystem::create_directories(folder.Path + "/out");
    auto* dlg = new CMatching(frame);
    ASSERT_TRUE(dlg->PrepareShow());
    dlg->Show();
    Pump();
    EXPECT_FALSE(dlg->FindWindow(wxID_OK)->IsEnabled());
    Drop(dlg->FindWindow(1069), {folder.Path, source});
    EXPECT_EQ(dlg->Source().SourcePath, source);
    EXPECT_EQ(dlg->Source().SourceFieldCount, 2);
    EXPECT_TRUE(dlg->FindWindow(wxID_OK)->IsEnabled());

    // A data number without its source number is refused before anything is written.
    dlg->DataSpin(0)->SetValue(1);
    Click(dlg, wxID_OK);
    EXPECT_TRUE(ui.Saw("対照元ファイルの対照フィールドがセットされていません"));
    // The copy button takes the data numbers and shows the source's field name.
    Click(dlg, 1023);
    EXPECT_EQ(dlg->SourceSpin(0)->GetValue(), 1);
    EXPECT_EQ(Utf8FromWx(dlg->NameEdit(0)->GetValue()), "番号");
    Picture(dlg, "matching.png");

    dlg->Folder().Select(2);
    dlg->Folder().SetFolderText(folder.Path + "/out");
    ui.QueueAnswer(mb::IdNo); // "正常に保存しました" without showing the place
    Click(dlg, wxID_OK);
    EXPECT_EQ(ReadFile(folder.Path + "/out/(新規)会員.csv"), Sjis(u8"番号,氏名\r\n009,高橋\r\n"));
    EXPECT_EQ(ReadFile(folder.Path + "/out/(重複)会員.csv"), Sjis(u8"002,佐藤\r\n"));
    EXPECT_EQ(view->Store.UndoAvailable, 0);
    dlg->Destroy();
    Pump();
}

TEST_F(OtherFileOutputsGui, RecordExtractionRefusesBadPlacesAndRunsFromTheList) {
    const std::string a = Write(folder.Path + "/a.csv", u8"no,name,city\n1,鈴木,東京\n2,佐藤,大阪\n");
    const std::string b = Write(folder.Path + "/b.csv", u8"3,田中,東京\n");
    auto* dlg = new CPickRec(frame);
    ASSERT_TRUE(dlg->PrepareShow());
    dlg->Show();
    Pump();
    Drop(dlg->FindWindow(1069), {a, folder.Path, b, a});
    ASSERT_EQ(dlg->FileList()->GetItemCount(), 2) << "the folder and the repeated file are passed over";
    EXPECT_EQ(dlg->Params().OutputFieldCount, 3);
    EXPECT_TRUE(dlg->FindWindow(wxID_OK)->IsEnabled());

    // The second column title clicked: not an output field any more.
    wxListEvent header(wxEVT_LIST_COL_CLICK, 1070);
    header.m_col = 1;
    dlg->OutputList()->GetEventHandler()->ProcessEvent(header);
    EXPECT_EQ(dlg->Params().OutputFlags, (std::vector<int>{1, 0, 1}));

    // Condition 3 on field 3: the specified text chooses "contains".
    dynamic_cast<wxRadioButton*>(dlg->FindWindow(1080))->SetValue(true);
    dlg->SelectCondition(2);
    dlg->FieldSpin(2)->SetValue(3);
    dlg->FindWindow(1010)->SetFocus();
    Pump(5);
    dynamic_cast<wxTextCtrl*>(dlg->FindWindow(1010))->ChangeValue(wxString::FromUTF8("東京"));
    Picture(dlg, "pickrec.png");

    // The folder of the box is empty: refused, nothing made on the desktop.
    dlg->Folder().Select(1);
    dlg->Folder().SetFolderText("");
    Click(dlg, wxID_OK);
    EXPECT_TRUE(ui.Saw("『フォルダ』が指定されていません"));
    // A result named like a listed file would overwrite it while it is read.
    ui.Messages.clear();
    dlg->Folder().SetFolderText(folder.Path);
    dlg->FileNameEdit()->ChangeValue("a.CSV");
    Click(dlg, wxID_OK);
    EXPECT_TRUE(ui.Saw("抽出結果ファイルと抽出元ファイルを同じにすることはできません"));
    EXPECT_EQ(ReadFile(a), Sjis(u8"no,name,city\n1,鈴木,東京\n2,佐藤,大阪\n"));

    dlg->FileNameEdit()->ChangeValue("out");
    ui.QueueAnswer(mb::IdNo);
    Click(dlg, wxID_OK);
    EXPECT_EQ(ReadFile(folder.Path + "/out.csv"), Sjis(u8"1,3\r\n1,東京,a.csv\r\n3,東京,b.csv\r\n"))
        << "titles \"1\" .. \"n\" until loaded";
    EXPECT_TRUE(dlg->IsShown()) << "the dialog stays open after a run";

    // Saved and loaded again: the list and the conditions come back.
    ui.QueuePath(folder.Path + "/set.prs");
    Click(dlg, 1024);
    EXPECT_TRUE(ui.Saw("処理正常終了"));
    Click(dlg, 1021 /* nothing selected: nothing removed */);
    dlg->FieldSpin(2)->SetValue(0);
    EXPECT_EQ(dlg->LoadSettingsFile(folder.Path + "/set.prs"), 1);
    EXPECT_EQ(dlg->FileList()->GetItemCount(), 2);
    EXPECT_EQ(dlg->FieldSpin(2)->GetValue(), 3);
    EXPECT_EQ(dlg->Params().OutputFlags, (std::vector<int>{1, 0, 1}));
    dlg->Destroy();
    Pump();
}

// A set-up's files come back under their own bytes in every code, are listed, run and
// saved again as they are; a file or the chosen folder that is not there is named.
TEST_F(OtherFileOutputsGui, RecordExtractionSetUpKeepsNamesInEveryCode) {
    const std::string hyo = "\x95\x5C.csv";                                // 表 in CP932
    const std::string sort = "\xA5\xBD\xA1\xBC\xA5\xC8.csv";               // ソート in EUC-JP
    const std::string sales = reinterpret_cast<const char*>(u8"売上.csv"); // UTF-8
    std::vector<PickSource> sources;
    int n = 0;
    for (const std::string& name : {hyo, sort, sales}) {
        ++n;
        const std::string path = folder.Path + "/" + name;
        std::ofstream(path, std::ios::binary) << n << "," << static_cast<char>('a' + n - 1) << "\n";
        sources.push_back({path, name});
    }
    const std::string gone = folder.Path + "/\x83\x5C.csv"; // ソ in CP932, not there
    const std::string noFolder = folder.Path + "/\x8C\x8B\x89\xCA";
    PickRecParams p;
    p.OutputFieldCount = 2;
    p.OutputFlags = {1, 1};
    p.Titles = {"a", "b"};
    p.Cond[0].Field = 1;
    p.Cond[0].Kijun = 1;
    p.Cond[0].NumRange1 = "1";
    p.Cond[0].NumRange2 = "9";
    p.Folder = 1;
    p.FolderPath = noFolder;
    p.FileName = "out";
    p.AddMidashi = 0;
    std::vector<PickSource> listed = sources;
    listed.insert(listed.begin() + 1, {gone, ""});
    const std::string prs = folder.Path + "/codes.prs";
    ASSERT_EQ(WriteSettingsFile(nullptr, prs, p, listed), 1);

    auto* dlg = new CPickRec(frame);
    ASSERT_TRUE(dlg->PrepareShow());
    dlg->Show();
    Pump();
    ui.Messages.clear();
    EXPECT_EQ(dlg->LoadSettingsFile(prs), 1);
    auto paths = [&] {
        std::vector<std::string> out;
        for (const PickSource& s : dlg->Sources()) out.push_back(s.Path + " " + s.Name);
        return out;
    };
    std::vector<std::string> expected;
    for (const PickSource& s : sources) expected.push_back(s.Path + " " + s.Name);
    EXPECT_EQ(paths(), expected);
    const std::string noSuch = std::generic_category().message(ENOENT);
    ASSERT_EQ(ui.Messages.size(), 1u);
    EXPECT_TRUE(ui.Saw(gone + "\n" + noSuch + "\n"));
    EXPECT_TRUE(ui.Saw(noFolder + "\n" + noSuch + "\n"));
    EXPECT_EQ(dlg->Folder().FolderText(), noFolder);

    // Run into a folder that is there: each line carries its file's name as its bytes.
    std::filesystem::create_directories(noFolder);
    ui.QueueAnswer(mb::IdNo);
    Click(dlg, wxID_OK);
    EXPECT_EQ(ReadFile(noFolder + "/out.csv"),
              "1,a," + hyo + "\r\n2,b," + sort + "\r\n3,c," + Sjis(u8"売上.csv") + "\r\n");

    // Saved again and loaded: the same files, the folder now there, nothing named.
    ui.QueuePath(folder.Path + "/again.prs");
    Click(dlg, 1024);
    ui.Messages.clear();
    EXPECT_EQ(dlg->LoadSettingsFile(folder.Path + "/again.prs"), 1);
    EXPECT_EQ(paths(), expected);
    EXPECT_TRUE(ui.Messages.empty());
    dlg->Destroy();
    Pump();
}

TEST_F(OtherFileOutputsGui, JoinListRowsMoveTogetherAndTheRunJoinsInListOrder) {
    Load(Sjis(u8"a,b\r\nc,d\r\n"));
    const std::string x = Write(folder.Path + "/x.csv", u8"x1\nx2\n");
    const std::string y = Write(folder.Path + "/y.csv", u8"y1,yy\n");
    auto* dlg = new CRecJoin(frame);
    ASSERT_TRUE(dlg->PrepareShow());
    dlg->Show();
    Pump();
    // A start with the list still empty does nothing: no question, no options stored,
    // the data as they were and the dialog open.
    App().GetProfile().WriteInt("RecJoin", "NoOverRec", 5);
    ui.Messages.clear();
    Click(dlg, wxID_OK);
    EXPECT_TRUE(ui.Messages.empty());
    EXPECT_EQ(App().GetProfile().GetInt("RecJoin", "NoOverRec", 0), 5);
    EXPECT_EQ(Record(0), "a,b");
    EXPECT_TRUE(dlg->IsShown());
    Drop(dlg->JoinFileList(), {x, folder.Path, y});
    wxListCtrl* list = dlg->JoinFileList();
    ASSERT_EQ(list->GetItemCount(), 2);
    EXPECT_EQ(list->GetItemText(1, 6), "2");
    // Row 2 moved up: its name, figures and path move together; the numbers stay.
    list->SetItemState(1, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    Click(dlg, 1037);
    EXPECT_EQ(list->GetItemText(0, 0), "1");
    EXPECT_EQ(list->GetItemText(0, 1), "y.csv");
    EXPECT_EQ(Utf8FromWx(list->GetItemText(0, 7)), y);
    EXPECT_EQ(list->GetItemText(1, 2), "2");
    Picture(dlg, "recjoin.png");

    ui.QueueAnswer(mb::IdYes);
    Click(dlg, wxID_OK);
    EXPECT_EQ(Record(0), "a,b,y1,yy,x1");
    EXPECT_EQ(Record(1), "c,d,,,x2");
    EXPECT_EQ(App().GetProfile().GetString("RecJoin", "Path0", ""), y);
    Pump();
}

TEST_F(OtherFileOutputsGui, JoinListDoubleClickDeletesAndRenumbers) {
    Load(Sjis(u8"a\r\n"));
    std::vector<std::string> files;
    for (int i = 0; i < 3; ++i)
        files.push_back(Write(folder.Path + "/f" + std::to_string(i) + ".csv", u8"v\n"));
    auto* dlg = new CRecJoin(frame);
    ASSERT_TRUE(dlg->PrepareShow());
    dlg->AddJoinFiles(folder.Path + "/", {"f0.csv", "f1.csv", "f2.csv"});
    wxListCtrl* list = dlg->JoinFileList();
    wxListEvent activated(wxEVT_LIST_ITEM_ACTIVATED, list->GetId());
    activated.m_itemIndex = 0;
    list->GetEventHandler()->ProcessEvent(activated);
    ASSERT_EQ(list->GetItemCount(), 2);
    EXPECT_EQ(list->GetItemText(0, 0), "1");
    EXPECT_EQ(list->GetItemText(0, 1), "f1.csv");
    EXPECT_EQ(list->GetColumnWidth(7), 0);
    // A listed file again: Yes skips it and goes on with the next.
    ui.QueueAnswer(mb::IdYes);
    dlg->AddJoinFiles(folder.Path + "/", {"f1.csv", "f0.csv"});
    EXPECT_TRUE(ui.Saw("このファイルは、すでにセットされています"));
    EXPECT_EQ(list->GetItemCount(), 3);
    EXPECT_EQ(list->GetItemText(2, 1), "f0.csv");
    dlg->Destroy();
    Pump();
}

// Each list that takes a file once, given a.csv, a.csv again and A.csv: the two names
// are two files on this system, so both are listed and the repeat alone is passed over.
TEST_F(OtherFileOutputsGui, FileListsTakeNamesDifferingOnlyInCaseAsTwoFiles) {
    Load(Sjis(u8"a\r\n"));
    const std::string dir = folder.Path + "/";
    Write(dir + "a.csv", u8"1,x\n");
    Write(dir + "A.csv", u8"2,y\n");
    const std::vector<std::string> names = {"a.csv", "a.csv", "A.csv"};
    using Names = std::vector<std::string>;
    const auto column = [](wxListCtrl* list, int c) {
        Names out;
        for (long r = 0; r < list->GetItemCount(); ++r) out.push_back(Utf8FromWx(list->GetItemText(r, c)));
        return out;
    };
    const auto fileList = [&] {
        auto* list = new wxListCtrl(frame, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxLC_REPORT);
        for (int c = 0; c < 7; ++c) list->InsertColumn(c, wxString::Format("%d", c));
        return list;
    };
    const struct {
        const char* Name;
        std::function<Names()> Listed;
    } callers[] = {
        {"side-by-side join",
         [&] {
             auto* dlg = new CRecJoin(frame);
             EXPECT_TRUE(dlg->PrepareShow());
             dlg->JoinFileList()->DeleteAllItems(); // the last run's files
             ui.QueueAnswer(mb::IdYes);
             dlg->AddJoinFiles(dir, names);
             const Names listed = column(dlg->JoinFileList(), 1);
             dlg->Destroy();
             return listed;
         }},
        {"record extraction",
         [&] {
             auto* dlg = new CPickRec(frame);
             EXPECT_TRUE(dlg->PrepareShow());
             dlg->AddSourceFiles(dir, names);
             const Names listed = column(dlg->FileList(), 1);
             dlg->Destroy();
             return listed;
         }},
        {"file list, added",
         [&] {
             wxListCtrl* list = fileList();
             for (const std::string& n : names) AddFileToList(list, dir, n);
             return column(list, 2);
         }},
        {"file list, dropped",
         [&] {
             wxListCtrl* list = fileList();
             wxArrayString dropped;
             for (const std::string& n : names) dropped.Add(WxFromPath(dir + n));
             AddDroppedFilesToList(dropped, list);
             return column(list, 2);
         }},
        {"rename list",
         [&] {
             RenameList list;
             for (const std::string& n : names) list.AddFile(folder.Path, n);
             Names listed;
             for (const RenameRow& r : list.Rows) listed.push_back(r.Original);
             return listed;
         }},
    };
    for (const auto& c : callers) {
        SCOPED_TRACE(c.Name);
        ui.Messages.clear();
        EXPECT_EQ(c.Listed(), (Names{"a.csv", "A.csv"}));
        EXPECT_EQ(ui.PendingAnswers(), 0u);
        Pump();
    }
}

TEST_F(OtherFileOutputsGui, JoinListStopsAtTwentyFiles) {
    Load(Sjis(u8"a\r\n"));
    std::vector<std::string> names;
    for (int i = 0; i < 21; ++i) {
        names.push_back(std::to_string(i) + ".csv");
        Write(folder.Path + "/" + names.back(), u8"v\n");
    }
    auto* dlg = new CRecJoin(frame);
    ASSERT_TRUE(dlg->PrepareShow());
    ui.Messages.clear(); // the last run's files that are gone were reported while opening
    dlg->AddJoinFiles(folder.Path + "/", names);
    EXPECT_EQ(dlg->JoinFileList()->GetItemCount(), 20);
    ASSERT_EQ(ui.Messages.size(), 1u);
    EXPECT_TRUE(ui.Saw("これ以上セットできません"));
    // A further add is refused at once.
    dlg->AddJoinFiles(folder.Path + "/", {names.back()});
    EXPECT_EQ(ui.Messages.size(), 2u);
    EXPECT_EQ(dlg->JoinFileList()->GetItemCount(), 20);
    dlg->Destroy();
    Pump();
}

} // namespace
} // namespace dv::test
