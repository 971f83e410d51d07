#include <gtest/gtest.h>

#include <wx/checkbox.h>
#include <wx/listctrl.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <fstream>

#include "common/AppState.h"
#include "support/FakeUi.h"
#include "support/GuiFixtures.h"
#include "tools/FilePropDlg.h"
#include "tools/HikakuBunDlg.h"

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
    EXPECT_TRUE(Ui().Saw(dir.Path + "/missing.txt\nファイル情報の取得に失敗しました"));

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
