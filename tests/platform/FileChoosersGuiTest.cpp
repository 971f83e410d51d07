// The file and folder choosers hand over the chosen names as the bytes the file system
// has: names in CP932 (trail bytes 0x5C and 0x7C), in EUC-JP and of bytes that are no
// text come back as they are, chosen through the toolkit's own chooser on the screen.
#include <gtest/gtest.h>

#include <gtk/gtk.h>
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
        if (++ticks_ > 200) { // 10 s: take what is selected, and let the test tell what is missing
            Stop();
            if (GtkFileChooser* c = Shown()) gtk_dialog_response(GTK_DIALOG(c), GTK_RESPONSE_ACCEPT);
            return;
        }
        GtkFileChooser* chooser = Shown();
        if (!chooser) return;
        for (const std::string& p : paths_) gtk_file_chooser_select_filename(chooser, p.c_str());
        // Names that are not UTF-8 are chosen as a user does, in the chooser's list: all
        // of its rows, as Ctrl+A does.
        if (paths_.size() > 1) SelectAllRows(GTK_WIDGET(chooser));
        GSList* chosen = gtk_file_chooser_get_filenames(chooser);
        size_t found = 0;
        for (GSList* c = chosen; c; c = c->next)
            found += std::count(paths_.begin(), paths_.end(), std::string(static_cast<char*>(c->data)));
        g_slist_free_full(chosen, g_free);
        if (found < paths_.size()) return; // its folder is still being read
        Stop();
        gtk_dialog_response(GTK_DIALOG(chooser), GTK_RESPONSE_ACCEPT);
    }

private:
    static void SelectAllRows(GtkWidget* w) {
        if (GTK_IS_TREE_VIEW(w)) {
            GtkTreeSelection* sel = gtk_tree_view_get_selection(GTK_TREE_VIEW(w));
            if (gtk_tree_selection_get_mode(sel) == GTK_SELECTION_MULTIPLE)
                gtk_tree_selection_select_all(sel);
        }
        if (GTK_IS_CONTAINER(w)) {
            GList* children = gtk_container_get_children(GTK_CONTAINER(w));
            for (GList* c = children; c; c = c->next) SelectAllRows(GTK_WIDGET(c->data));
            g_list_free(children);
        }
    }
    // The toolkit's chooser on the screen: its own window, which the toolkit does not
    // count among the program's windows.
    static GtkFileChooser* Shown() {
        GtkFileChooser* found = nullptr;
        GList* windows = gtk_window_list_toplevels();
        for (GList* w = windows; w && !found; w = w->next)
            if (GTK_IS_FILE_CHOOSER(w->data) && gtk_widget_get_visible(GTK_WIDGET(w->data)))
                found = GTK_FILE_CHOOSER(w->data);
        g_list_free(windows);
        return found;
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
    std::vector<std::string> chosen = ui.ChooseOpenFiles(nullptr, "", {}, dir.string(), true);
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
