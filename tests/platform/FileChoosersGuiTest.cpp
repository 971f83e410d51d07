// The file and folder choosers hand over the chosen names as the bytes the file system
// has: names in CP932 (trail bytes 0x5C and 0x7C), in EUC-JP and of bytes that are no
// text come back as they are, chosen through the toolkit's own chooser on the screen;
// batch open reads files so chosen in the order of those bytes.
#include <gtest/gtest.h>

#include <gtk/gtk.h>
#include <wx/timer.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "common/AppState.h"
#include "office/commands/BatchDlg.h"
#include "platform/Profile.h"
#include "platform/WxUi.h"
#include "support/GuiFixtures.h"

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

// Batch open with files chosen in the toolkit's chooser: the real chooser in the place
// of the scripted one.
struct FileChoosersBatchOpen : ViewWindow {
    static void Press(wxWindow* dlg, int id) {
        wxWindow* w = dlg->FindWindow(id);
        ASSERT_NE(w, nullptr);
        wxCommandEvent e(wxEVT_BUTTON, id);
        e.SetEventObject(w);
        w->ProcessWindowEvent(e);
    }
};

// Files chosen in the toolkit's own chooser, three named in CP932 bytes (trail bytes
// 0x5C) and one in UTF-8, go through the open list and are read in the order of their
// bytes (the UTF-8 name last, though its Shift-JIS form 0x93FA comes before 表 0x955C),
// ascending and descending, and in the order the chooser gave them when read as given.
TEST_F(FileChoosersBatchOpen, ChosenFilesAreReadInTheOrderOfTheirBytes) {
    TempFolder files("batchorder");
    const std::pair<const char*, const char*> made[] = {
        {"\x83\x5C\x81\x5B\x83\x67.csv", "S"}, // ソート
        {"\x8F\x5A\x8F\x8A.csv", "J"},         // 住所
        {"\x95\x5C.csv", "H"},                 // 表
        {"日本.csv", "U"},
    };
    std::vector<std::string> paths;
    std::map<std::string, std::string> recordOf;
    for (const auto& [name, record] : made) {
        const std::string path = files.Path + "/" + name;
        std::ofstream(path, std::ios::binary) << record << "\r\n";
        paths.push_back(path);
        recordOf[path] = record;
    }
    const struct {
        const char* radio;
        std::vector<std::string> records; // empty: as the chooser gave them
    } cases[] = {
        {"ファイル名の昇順 (&U)", {"S", "J", "H", "U"}},
        {"ファイル名の降順 (&D)", {"U", "H", "J", "S"}},
        {"読取り順 (&Y)", {}},
    };
    App().CurrentShoriNo = 24;
    Profile& p = App().GetProfile();
    p.WriteInt("Batch", "SetFile", 1);
    p.WriteInt("Batch", "FirstRec", 1);
    std::vector<std::string> given;
    ui.OpenFilesChooser = [&] {
        WxUi real;
        ChooserDriver driver(paths);
        given = real.ChooseOpenFiles(nullptr, "", {}, "", true);
        return given;
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.radio);
        auto* dlg = new CBatchDlg(frame);
        dlg->ConfirmNames = [dlg](const std::string& folder, std::vector<std::string>& names) {
            COpenList list(dlg, folder, names);
            list.CallAfter([&list] { Press(&list, wxID_OK); });
            if (list.ShowModal() != wxID_OK) return false;
            names = list.NamesToOpen();
            return true;
        };
        dlg->CallAfter([dlg, &c] {
            auto* radio = dynamic_cast<wxRadioButton*>(dlg->FindWindowByLabel(wxString::FromUTF8(c.radio)));
            ASSERT_NE(radio, nullptr);
            radio->SetValue(true);
            Press(dlg, wxID_OK);
        });
        EXPECT_EQ(dlg->ShowModal(), wxID_OK);
        dlg->Destroy();
        Pump();
        ASSERT_EQ(given.size(), paths.size()) << "the chooser gave every file";
        std::vector<std::string> expected = c.records;
        if (expected.empty())
            for (const std::string& path : given) expected.push_back(recordOf[path]);
        std::vector<std::string> records;
        for (int r = 0; r < view->Store.RecordCount; ++r) records.push_back(Record(r));
        EXPECT_EQ(records, expected);
        view->Store.Modified = 0;
        view->Store.DocumentPath.clear();
        ASSERT_EQ(view->Store.CloseWithPrompt(nullptr, 0), 1);
    }
    ui.OpenFilesChooser = nullptr;
}

} // namespace
} // namespace dv::test
