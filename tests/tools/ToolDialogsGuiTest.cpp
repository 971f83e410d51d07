#include <gtest/gtest.h>

#include <wx/checkbox.h>
#include <wx/filename.h>
#include <wx/listctrl.h>
#include <wx/settings.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <cerrno>
#include <fstream>
#include <system_error>

#include "common/AppState.h"
#include "support/FakeUi.h"
#include "support/GuiFixtures.h"
#include "support/ScreenPixels.h"
#include "tools/FilePropDlg.h"
#include "tools/HikakuBunDlg.h"
#include "view/ListCtrl.h"

namespace dv {
namespace {

test::FakeUi& Ui() {
    return static_cast<test::FakeUi&>(App().GetUi());
}

std::vector<std::string> Column(wxListCtrl* list, int c) {
    std::vector<std::string> out;
    for (long r = 0; r < list->GetItemCount(); ++r) out.push_back(list->GetItemText(r, c).utf8_string());
    return out;
}

// A file that cannot be hashed keeps its number from the others; a sort numbers the
// rows anew, in the column's stored direction (descending first); the lower-case
// option rewrites the digests and is remembered.
TEST(HashCheckDialog, RowsKeepTheirPlaceAndSortRenumbers) {
    test::TempFolder dir("hashdlg");
    std::ofstream(dir.Path + "/a.txt", std::ios::binary) << "abc";
    std::ofstream(dir.Path + "/c.txt", std::ios::binary) << "123456789";
    Ui().Messages.clear();
    App().GetProfile().WriteInt("FileProp", "Komoji", 0);
    CFileProp dlg(nullptr);
    ASSERT_TRUE(dlg.PrepareShow());
    dlg.AddFilesToHashList(dir.Path + "/", 3, {"a.txt", "missing.txt", "c.txt"});
    wxListCtrl* list = dlg.List();
    EXPECT_EQ(Column(list, 0), (std::vector<std::string>{"1", "3"}));
    EXPECT_EQ(Column(list, 2), (std::vector<std::string>{"352441C2", "CBF43926"}));
    ASSERT_EQ(Ui().Messages.size(), 1u); // the missing file's status message
    EXPECT_TRUE(Ui().Saw(dir.Path + "/missing.txt\n" + std::generic_category().message(ENOENT) +
                         "\nファイル情報の取得に失敗しました"));

    dlg.SortByColumn(2);
    EXPECT_EQ(Column(list, 2), (std::vector<std::string>{"CBF43926", "352441C2"}));
    EXPECT_EQ(Column(list, 0), (std::vector<std::string>{"1", "2"}));
    dlg.SortByColumn(2);
    EXPECT_EQ(Column(list, 2), (std::vector<std::string>{"352441C2", "CBF43926"}));

    dlg.ToggleLowerCase();
    EXPECT_EQ(Column(list, 2), (std::vector<std::string>{"352441c2", "cbf43926"}));
    EXPECT_EQ(App().GetProfile().GetInt("FileProp", "Komoji", 0), 1);
    dlg.AddFilesToHashList(dir.Path + "/", 1, {"a.txt"}); // the same file again, now lower-case
    EXPECT_EQ(Column(list, 3).back(), "900150983cd24fb0d6963f7d28e17f72");
    App().GetProfile().WriteInt("FileProp", "Komoji", 0);
}

// Every digest shows whole, with a long path and with more rows than the list shows
// (a vertical scroll bar): the list is wide enough for the number and three digests of
// the widest hexadecimal digit of its font, in either case, the path column gives way,
// and the dialog fits a 1366×768 screen. Rows of each digit repeated stand for the
// widest digests a file can have.
TEST(HashCheckDialog, DigestsShowWhole) {
    test::TempFolder dir("hashwidth");
    const std::string folder = dir.Path + "/" + std::string(60, 'f') + "/";
    ASSERT_TRUE(wxFileName::Mkdir(wxString::FromUTF8(folder), 0700));
    std::vector<std::string> names;
    for (const char* content : {"x81983", "x58010", "x35356"}) { // digests rich in A–F
        names.push_back(content + std::string(".txt"));
        std::ofstream(folder + names.back(), std::ios::binary) << content;
    }
    CFileProp dlg(nullptr);
    ASSERT_TRUE(dlg.PrepareShow());
    dlg.AddFilesToHashList(folder, static_cast<int>(names.size()), names);
    wxListCtrl* list = dlg.List();
    ASSERT_EQ(list->GetItemCount(), 3);
    for (const char digit : std::string("0123456789ABCDEFabcdef")) {
        const long row = list->InsertItem(list->GetItemCount(), "99");
        list->SetItem(row, 1, wxString::FromUTF8(folder + "a.txt"));
        for (const auto& [column, digits] : {std::pair{2, 8}, {3, 32}, {4, 64}})
            list->SetItem(row, column, wxString(digit, digits));
    }
    AutoSizeListColumns(list); // as after every addition
    int right = 0;             // where the last column ends
    for (int c = 0; c < list->GetColumnCount(); ++c) right += list->GetColumnWidth(c);
    const int room = list->GetClientSize().x - wxSystemSettings::GetMetric(wxSYS_VSCROLL_X, list);
    EXPECT_LE(right, room) << "the last column runs past the list's edge";
    for (int c = 2; c <= 4; ++c)
        for (long r = 0; r < list->GetItemCount(); ++r)
            EXPECT_GT(list->GetColumnWidth(c), list->GetTextExtent(list->GetItemText(r, c)).x) << c;
    EXPECT_LE(dlg.GetSize().x, 1366);
}

// The comparison shows every digest whole, whichever digits it is made of, and marks
// only the pairs that agree: the mark of a pair that differs stays empty.
TEST(HashComparisonDialog, DigestsShowWholeAndOnlyAgreeingPairsAreMarked) {
    for (const char digit : std::string("0123456789ABCDEFabcdef")) {
        SCOPED_TRACE(digit);
        const wxString crc(digit, 8), md5(digit, 32), sha(digit, 64);
        CCompHash dlg(nullptr,
                      {"/data/a.txt", "/data/b.txt", crc.utf8_string(), crc.utf8_string(), md5.utf8_string(),
                       "00000000000000000000000000000000", sha.utf8_string(), sha.utf8_string()});
        for (int id = 1001; id <= 1008; ++id) {
            auto* edit = dynamic_cast<wxTextCtrl*>(dlg.FindWindow(id));
            ASSERT_TRUE(edit);
            EXPECT_LE(edit->GetSizeFromTextSize(edit->GetTextExtent(edit->GetValue()).x).x, edit->GetSize().x)
                << id;
        }
        EXPECT_LE(dlg.GetSize().x, 1366);
    }
    CCompHash dlg(nullptr, {"/data/a.txt", "/data/b.txt", "352441C2", "352441c2", std::string(32, '0'),
                            std::string(32, '1'), std::string(64, 'a'), std::string(64, 'A')});
    EXPECT_EQ(dlg.Marked(), (std::array<bool, 3>{true, false, true}));
    dlg.Show();
    test::Pump(40);
    for (const auto& [id, marked] : {std::pair{1017, true}, {1018, false}, {1009, true}}) {
        SCOPED_TRACE(id);
        const wxImage mark = test::ScreenPixels(dlg.FindWindow(id)->GetScreenRect());
        ASSERT_TRUE(mark.IsOk());
        int blue = 0, dark = 0; // pixels of the ring, pixels of no picture at all
        for (int y = 0; y < mark.GetHeight(); ++y)
            for (int x = 0; x < mark.GetWidth(); ++x) {
                const int r = mark.GetRed(x, y), g = mark.GetGreen(x, y), b = mark.GetBlue(x, y);
                blue += b > 150 && r < 80 && g < 150;
                dark += r + g + b < 60;
            }
        EXPECT_EQ(blue > 0, marked);
        EXPECT_EQ(dark, 0) << "the mark shows a dark square";
    }
}

// A paste beyond 307,200 bytes is cut to the limit; an empty text refuses the
// comparison; two equal texts agree in everything.
TEST(TextComparisonDialog, LimitEmptyTextAndEqualTexts) {
    App().GetProfile().WriteInt("HikakuBun", "DspLSD", 1);
    CHikakuBun dlg(nullptr);
    ASSERT_TRUE(dlg.PrepareShow());
    auto* edit1 = dynamic_cast<wxTextCtrl*>(dlg.FindWindow(1001));
    auto* edit2 = dynamic_cast<wxTextCtrl*>(dlg.FindWindow(1007));
    ASSERT_TRUE(edit1 && edit2);

    edit1->SetValue(wxString(std::string(MaxComparedTextBytes + 5, 'x')));
    EXPECT_EQ(edit1->GetValue().size(), MaxComparedTextBytes);
    EXPECT_EQ(dlg.FindWindow(1002)->GetLabel().utf8_string(), "(307,200文字)");

    Ui().Messages.clear();
    dlg.Compare();
    ASSERT_EQ(Ui().Messages.size(), 1u);
    EXPECT_TRUE(Ui().Saw("文字が入力されていません"));

    const wxString text = wxString::FromUTF8("東京タワー\nTokyo Tower 2024");
    edit1->SetValue(text);
    edit2->SetValue(text);
    dlg.Compare();
    EXPECT_EQ(dlg.Texts[0], dlg.Texts[1]);
    EXPECT_EQ(dlg.CharCounts[0], 23); // the line end counts 2 (CR LF)
    EXPECT_EQ(dlg.FindWindow(1004)->GetLabel().utf8_string(), "100.00000%");
    EXPECT_EQ(dlg.FindWindow(1003)->GetLabel().utf8_string(), "0 (合致)");
    EXPECT_EQ(dlg.FindWindow(1006)->GetLabel().utf8_string(), "5"); // 東京 タワー Tokyo Tower 2024
    const wxString sha = dlg.FindWindow(1009)->GetLabel();
    EXPECT_EQ(sha.BeforeFirst('\n'), sha.AfterFirst('\n'));
    EXPECT_EQ(sha.BeforeFirst('\n').size(), 64u);
    App().GetProfile().WriteInt("HikakuBun", "DspLSD", 0);
}

} // namespace
} // namespace dv
