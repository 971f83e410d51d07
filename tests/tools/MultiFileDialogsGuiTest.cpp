/*
 * Drives the multi-file dialogs without running them modally: rows go in through the dialogs' own
 * methods, button events are sent to them directly, and the results are read from their lists,
 * from the disk and from the fake UI. Answers have to be queued before the event that raises the
 * prompt. The profile, the desktop folder override and the fake UI's messages outlive a dialog, so
 * a test sets or clears what it depends on first.
 */
#include <gtest/gtest.h>

#include <wx/frame.h>
#include <wx/listctrl.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>

#include "app/RecentDlg.h"
#include "app/ShellCommands.h"
#include "common/AppState.h"
#include "common/Desktop.h"
#include "office/commands/BatchDlg.h"
#include "office/commands/DocToTxtDlg.h"
#include "platform/Cp932.h"
#include "platform/PathNames.h"
#include "platform/WxText.h"
#include "support/FakeUi.h"
#include "support/GuiFixtures.h"
#include "tools/FileListDlg.h"
#include "tools/FileRenameDlg.h"
#include "tools/FileSetListWx.h"
#include "tools/FileUnionDlg.h"
#include "tools/SearchFileDlg.h"
#include "view/ListCtrl.h"

namespace dv {
namespace {

// The cast is unchecked, so it holds only while the application running these tests was set up
// with a FakeUi.
test::FakeUi& Ui() {
    return static_cast<test::FakeUi&>(App().GetUi());
}

// A cancel pressed while a search runs is only a stop request: it is asked about
// before the next file. No goes on and writes the result; Yes ends with no result.
TEST(SearchFileDialog, CancelDuringASearchAsksBeforeTheNextFile) {
    test::TempFolder dir("searchstop");
    SetDesktopFolderOverride(dir.Path);
    for (const char* n : {"a.txt", "b.txt", "c.txt"}) std::ofstream(dir.Path + "/" + n) << "xTx\r\n";
    for (int answer : {mb::IdNo, mb::IdYes}) {
        // The second round expects no result file, so the one written by the first round has to go
        // first.
        std::filesystem::remove(dir.Path + "/Result.txt");
        Ui().Messages.clear();
        CSearchFile dlg(nullptr);
        ASSERT_TRUE(dlg.PrepareShow());
        for (const char* n : {"a.txt", "b.txt", "c.txt"}) AddFileToList(dlg.List(), dir.Path + "/", n);
        static_cast<wxTextCtrl*>(dlg.FindWindow(1001))->SetValue("T");
        // The cancel arrives while the first file is searched.
        dlg.GetEventHandler()->QueueEvent(new wxCommandEvent(wxEVT_BUTTON, wxID_CANCEL));
        // After a No the search runs on to the offer to show the result, which needs its own
        // answer; after a Yes nothing is written and there is no offer.
        Ui().QueueAnswer(answer);
        if (answer == mb::IdNo) Ui().QueueAnswer(mb::IdNo); // do not show the result
        wxCommandEvent start(wxEVT_BUTTON, wxID_OK);
        // ProcessWindowEvent runs the whole search before it returns, while QueueEvent above only
        // posted the cancel; the cancel is therefore handled inside the search, when it lets
        // pending events through.
        dlg.ProcessWindowEvent(start);
        ASSERT_FALSE(Ui().Messages.empty());
        EXPECT_EQ(Ui().Messages[0].Text, "途中終了してもよろしいですか");
        EXPECT_EQ(std::filesystem::exists(dir.Path + "/Result.txt"), answer == mb::IdNo);
        EXPECT_TRUE(dlg.MayClose);
        EXPECT_EQ(Ui().PendingAnswers(), 0u);
    }
    SetDesktopFolderOverride("");
}

// Every list of files keeps the names' bytes: a CP932 folder holding a CP932 and a UTF-8
// name is listed, shown readably, sorted, and handed on as the very bytes listed.
TEST(ListedNames, ComeBackAsTheirBytes) {
    test::TempFolder dir("listednames");
    // The second byte of 表 is 0x5C, the ASCII backslash. Code that looked for separators byte by
    // byte would cut the folder name in two.
    const std::string folder = dir.Path + "/\x95\x5C/"; // 表 in CP932
    std::filesystem::create_directory(folder);
    // ソ ends in 0x5C too, and its bytes 0x83 0x5C are not valid UTF-8, so reading them as UTF-8
    // text and writing them back would lose them.
    const std::vector<std::string> names = {"\x83\x5C.csv",                               // ソ in CP932
                                            reinterpret_cast<const char*>(u8"売上.csv")}; // UTF-8
    std::vector<std::string> paths;
    for (const std::string& n : names) {
        std::ofstream(folder + n, std::ios::binary) << "1,a\r\n";
        paths.push_back(folder + n);
    }
    // A fixed recent list: an index past the last path gives an empty string, and Add and Remove
    // do nothing, so the dialog cannot change what the test compares.
    struct Recent : RecentFileList {
        std::vector<std::string> Paths;
        std::string Entry(int i) override { return i < static_cast<int>(Paths.size()) ? Paths[i] : ""; }
        void Add(const std::string&) override {}
        void Remove(int) override {}
    };
    // Each list: the names put in as a user does, the paths its command is given.
    const std::vector<std::pair<const char*, std::function<std::vector<std::string>(wxFrame*)>>> lists = {
        {"file set, sorted",
         [&](wxFrame* f) {
             auto* sizer = new wxBoxSizer(wxVERTICAL);
             wxListCtrl* list = AddFileSetList(f, sizer, "", "");
             for (const std::string& n : names) AddFileToList(list, folder, n);
             // The repeated name must add no row: the final comparison expects exactly two paths.
             AddFileToList(list, folder, names[0]); // listed already
             SortListByColumn(f, list, 2, 0);
             // The shown name is its row's: the bytes went with the sorted texts.
             for (long r = 0; r < list->GetItemCount(); ++r)
                 EXPECT_EQ(list->GetItemText(r, 2), WxFromUtf8(ShownText(PathCell(list, r, 2))));
             // Column 1 is compared twice, as shown text with 表 readable and, through ListCells,
             // as the stored bytes 0x95 0x5C.
             EXPECT_EQ(list->GetItemText(0, 1), WxFromUtf8(dir.Path + "/表/"));
             EXPECT_EQ(ListCells(list, 3)[0][1], dir.Path + "/\x95\x5C/");
             return FileSetPaths(list);
         }},
        {"search, restored",
         [&](wxFrame* f) {
             CSearchFile dlg(f);
             EXPECT_TRUE(dlg.PrepareShow());
             for (size_t i = 0; i < names.size(); ++i) {
                 App().GetProfile().WriteString("SearchFile", "Path" + std::to_string(i), folder);
                 App().GetProfile().WriteString("SearchFile", "Name" + std::to_string(i), names[i]);
             }
             // Path2 is emptied so that a value stored there earlier cannot add a third row.
             App().GetProfile().WriteString("SearchFile", "Path2", "");
             dlg.OnRestoreFileList();
             return FileSetPaths(dlg.List());
         }},
        {"union",
         [&](wxFrame* f) {
             CFileUnion dlg(f);
             EXPECT_TRUE(dlg.PrepareShow());
             dlg.AddUnionFiles(paths);
             return dlg.ListedPaths();
         }},
        {"documents",
         [&](wxFrame* f) {
             CDocToTxt dlg(f);
             EXPECT_TRUE(dlg.PrepareShow());
             dlg.AddFilesToList(folder, 2, names);
             std::vector<std::string> out;
             for (long r = 0; r < dlg.List()->GetItemCount(); ++r) out.push_back(PathCell(dlg.List(), r, 2));
             return out;
         }},
        {"batch open",
         [&](wxFrame* f) {
             COpenList dlg(f, folder, names);
             std::vector<std::string> out;
             for (long r = 0; r < dlg.List()->GetItemCount(); ++r)
                 out.push_back(folder + PathCell(dlg.List(), r, 1));
             return out;
         }},
        {"folder listing",
         [&](wxFrame* f) {
             CFileList dlg(f);
             EXPECT_TRUE(dlg.PrepareShow());
             dlg.ShowFolderInList(dir.Path);
             // The row is looked up by the folder's raw name bytes; entering it must give a folder
             // path with those same bytes, or the joined paths would differ from the expected
             // ones.
             long sub = -1;
             for (long r = 0; r < dlg.List()->GetItemCount(); ++r)
                 if (PathCell(dlg.List(), r, 0) == "\x95\x5C") sub = r;
             EXPECT_GE(sub, 0);
             dlg.OpenSubfolder(sub); // into 表
             std::vector<std::string> out;
             for (long r = 0; r < dlg.List()->GetItemCount(); ++r)
                 out.push_back(JoinPath(dlg.ShownFolder(), PathCell(dlg.List(), r, 0)));
             return out;
         }},
        {"rename",
         [&](wxFrame* f) {
             CFileRename dlg(f);
             EXPECT_TRUE(dlg.PrepareShow());
             dlg.AddFilesToRenameList(folder, names);
             std::vector<std::string> out;
             for (const RenameRow& r : dlg.Names.Rows) out.push_back(JoinPath(r.Folder, r.Original));
             return out;
         }},
        {"recent",
         [&](wxFrame* f) {
             Recent recent;
             recent.Paths = paths;
             CRecentDlg dlg(f, recent);
             std::vector<std::string> out;
             for (long r = 0; r < dlg.List()->GetItemCount(); ++r) out.push_back(PathCell(dlg.List(), r, 1));
             return out;
         }},
    };
    // The lists may order their rows differently, so both sides are sorted bytewise before
    // comparing: the name starting with 0x83 comes before the UTF-8 one, which starts with 0xE5.
    std::vector<std::string> expected = paths;
    std::sort(expected.begin(), expected.end());
    for (const auto& [label, listed] : lists) {
        SCOPED_TRACE(label);
        auto* frame = new wxFrame(nullptr, wxID_ANY, "names");
        std::vector<std::string> got = listed(frame);
        std::sort(got.begin(), got.end());
        EXPECT_EQ(got, expected);
        // A wxFrame is ended through Destroy rather than delete; the dialogs made on the stack
        // with it as parent are already gone when the callback returns.
        frame->Destroy();
    }
}

// The list shows the rename list: a rule and its undo reach the provisional column, and
// the start renames the files on disk.
TEST(FileRenameDialog, RulesShowInTheListAndApply) {
    test::TempFolder dir("renamedlg");
    for (const char* n : {"a.txt", "b.txt"}) std::ofstream(dir.Path + "/" + n) << n;
    Ui().Messages.clear();
    // Written before PrepareShow so that settings kept from an earlier run cannot change the
    // outcome; with ExtToo at 0 only the part before the extension changes, b.txt to B.txt.
    App().GetProfile().WriteInt("FileRename", "ExtToo", 0);
    App().GetProfile().WriteInt("FileRename", "SelOnly", 0);
    CFileRename dlg(nullptr);
    ASSERT_TRUE(dlg.PrepareShow());
    dlg.AddFilesToRenameList(dir.Path, {"a.txt", "b.txt"});
    Ui().QueueAnswer(mb::IdNo); // the same file again: stop adding
    dlg.AddFilesToRenameList(dir.Path, {"a.txt"});
    ASSERT_EQ(dlg.List()->GetItemCount(), 2);
    dlg.ChangeNameCase(true);
    EXPECT_EQ(dlg.List()->GetItemText(1, 2).utf8_string(), "B.txt");
    dlg.OnUndoNames();
    EXPECT_EQ(dlg.List()->GetItemText(1, 2).utf8_string(), "b.txt");
    // Redo brings back the upper-case names, since after the undo the start would have nothing to
    // rename.
    dlg.OnRedoNames();
    Ui().QueueAnswer(mb::IdYes); // apply
    wxCommandEvent start(wxEVT_BUTTON, wxID_OK);
    dlg.ProcessWindowEvent(start);
    EXPECT_TRUE(Ui().Saw("処理正常終了"));
    EXPECT_TRUE(std::filesystem::exists(dir.Path + "/A.txt"));
    EXPECT_TRUE(std::filesystem::exists(dir.Path + "/B.txt"));
    // This needs a case-sensitive file system: where case is ignored, a.txt would still be found
    // after the rename to A.txt.
    EXPECT_FALSE(std::filesystem::exists(dir.Path + "/a.txt"));
}

} // namespace
} // namespace dv
