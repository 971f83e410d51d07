#include <gtest/gtest.h>

#include <wx/button.h>
#include <wx/radiobut.h>
#include <wx/textctrl.h>

#include <filesystem>

#include "common/AppState.h"
#include "common/Desktop.h"
#include "common/StringTable.h"
#include "platform/WxText.h"
#include "support/FakeUi.h"
#include "view/OutputFolderChooser.h"
#include "view/ShoriDlgFrame.h"

namespace dv {
namespace {

test::FakeUi& Ui() {
    return static_cast<test::FakeUi&>(App().GetUi());
}

class ChooserDlg : public CShoriDlgFrame {
public:
    ChooserDlg() : CShoriDlgFrame(nullptr, W("テスト"), Options{.Section = "ChooserTest"}) {
        chooser = std::make_unique<OutputFolderChooser>(
            this, Body(),
            OutputFolderChooser::Options{
                W("3 保存場所"),
                {{OutputFolderChooser::Place::Same, W("対象ファイルと同じ場所 (&H)")},
                 {OutputFolderChooser::Place::DesktopNewFolder, W("デスクトップの「新規フォルダ」 (&D)")},
                 {OutputFolderChooser::Place::Folder, W("右のフォルダ (&R)")}}});
    }
    std::unique_ptr<OutputFolderChooser> chooser;
};

bool Saw(int id) {
    return Ui().Saw(LoadStringById(id));
}

TEST(OutputFolderChooser, PlacesBrowseAndRefusals) {
    const auto desktop = std::filesystem::temp_directory_path() / ("dv-desk-" + std::to_string(::getpid()));
    std::filesystem::create_directories(desktop);
    SetDesktopFolderOverride(desktop.string());
    auto* dlg = new ChooserDlg();
    OutputFolderChooser& c = *dlg->chooser;
    std::string folder = "x";

    c.Select(0);
    EXPECT_TRUE(c.Resolve(folder));
    EXPECT_EQ(folder, "");

    // The own folder needs a text; the box gets the focus after the refusal.
    c.Select(2);
    EXPECT_FALSE(c.Resolve(folder));
    EXPECT_TRUE(Saw(30088));

    // Browsing fills the box and selects the own folder.
    c.Select(1);
    Ui().QueuePath("/data/out");
    wxCommandEvent browse(wxEVT_BUTTON, 1018);
    dlg->FindWindow(1018)->ProcessWindowEvent(browse);
    EXPECT_EQ(c.Selected(), 2);
    EXPECT_EQ(c.FolderText(), "/data/out");
    EXPECT_EQ(dynamic_cast<wxTextCtrl*>(dlg->FindWindow(fid::OutputFolder)), c.FolderBox());
    ASSERT_TRUE(c.Resolve(folder));
    EXPECT_EQ(folder, "/data/out");
    // A folder whose name is CP932 bytes (表: 95 5C, copied from Windows) comes back as
    // those bytes.
    Ui().QueuePath("/data/\x95\x5C");
    dlg->FindWindow(1018)->ProcessWindowEvent(browse);
    ASSERT_TRUE(c.Resolve(folder));
    EXPECT_EQ(folder, "/data/\x95\x5C");

    // The desktop choice makes the next new folder.
    c.Select(1);
    ASSERT_TRUE(c.Resolve(folder));
    EXPECT_EQ(folder, (desktop / "新規フォルダ").string());
    EXPECT_TRUE(std::filesystem::is_directory(folder));

    dlg->Destroy();
    SetDesktopFolderOverride("");
    std::filesystem::remove_all(desktop);
}

} // namespace
} // namespace dv
