// The file and folder choosers hand over the chosen names as the bytes the file system
// has: names in CP932 (trail bytes 0x5C and 0x7C), in EUC-JP and of bytes that are no
// text come back as they are, chosen through the toolkit's own chooser on the screen.
#include <gtest/gtest.h>

#include <gtk/gtk.h>
#include <wx/dialog.h>
#include <wx/timer.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/WxUi.h"

namespace dv::test {
namespace {

namespace fs = std::filesystem;

// The shown chooser, once its folder is read: its names selected and the choice
// accepted, as a user's clicks do. Picks up the chooser by the toolkit's own widget.
class ChooserDriver : public wxTimer {
public:
    ChooserDriver(std::vector<std::string> paths) : paths_(std::move(paths)) { Start(50); }
    void Notify() override {
        if (++ticks_ > 400) { // 20 s: give up and let the test fail
            Stop();
            if (GtkFileChooser* c = Shown()) gtk_dialog_response(GTK_DIALOG(c), GTK_RESPONSE_CANCEL);
            return;
        }
        GtkFileChooser* chooser = Shown();
        if (!chooser) return;
        for (const std::string& p : paths_) gtk_file_chooser_select_filename(chooser, p.c_str());
        GSList* chosen = gtk_file_chooser_get_filenames(chooser);
        const guint count = g_slist_length(chosen);
        g_slist_free_full(chosen, g_free);
        if (count < paths_.size()) return; // its folder is still being read
        Stop();
        gtk_dialog_response(GTK_DIALOG(chooser), GTK_RESPONSE_ACCEPT);
    }

private:
    static GtkFileChooser* Shown() {
        for (wxWindow* w : wxTopLevelWindows)
            if (auto* d = dynamic_cast<wxDialog*>(w);
                d && d->IsShown() && d->GetHandle() && GTK_IS_FILE_CHOOSER(d->GetHandle()))
                return GTK_FILE_CHOOSER(d->GetHandle());
        return nullptr;
    }
    std::vector<std::string> paths_;
    int ticks_ = 0;
};

struct FileChoosers : ::testing::Test {
    fs::path dir = fs::temp_directory_path() / ("dv-choosers-" + std::to_string(::getpid()));
    void SetUp() override {
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    std::string Make(const std::string& name) {
        const std::string path = dir.string() + "/" + name;
        std::ofstream(path, std::ios::binary) << "a,b\r\n";
        return path;
    }
};

TEST_F(FileChoosers, OpenFilesGivesEachNamesBytes) {
    const std::vector<std::string> paths = {
        Make("\x83\x5C\x81\x5B\x83\x67.csv"), // ソート in CP932: trail byte 0x5C
        Make("\x83\x7C\x83\x93\x83\x76.csv"), // ポンプ in CP932: trail byte 0x7C
        Make("\xC6\xFC\xCB\xDC.csv"),         // 日本 in EUC-JP
        Make("\xFF\xFE\x80.csv"),             // bytes that are no text
        Make("名前.csv"),                     // UTF-8
    };
    WxUi ui;
    ChooserDriver driver(paths);
    std::vector<std::string> chosen = ui.ChooseOpenFiles(nullptr, "", {{"CSV", "*.csv"}}, dir.string(), true);
    std::vector<std::string> expected = paths;
    std::sort(chosen.begin(), chosen.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(chosen, expected);
}

TEST_F(FileChoosers, AFolderIsGivenByItsBytes) {
    const std::string folder = dir.string() + "/\x95\x5C"; // 表 in CP932: trail byte 0x5C
    fs::create_directory(folder);
    WxUi ui;
    ChooserDriver driver({folder});
    EXPECT_EQ(ui.ChooseFolder(nullptr, "", dir.string()), folder);
}

} // namespace
} // namespace dv::test
