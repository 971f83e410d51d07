/*
 * Exercises the list control helpers against real wxWidgets controls: sorting, deleting, column
 * sizing, dropped files, CSV preview and export, loading a picture and reading radio buttons. The
 * fixture gives each test a new frame with a seven-column report list, and the tests compare cell
 * texts read back from the control. Files go to fixed names in the temporary folder and are
 * removed at the end of a test. One test shows the frame, because it compares pixels on the
 * screen.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include <wx/evtloop.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/radiobut.h>

#include "common/AppState.h"
#include "platform/Cp932.h"
#include "platform/WxUi.h"
#include "support/GuiFixtures.h"
#include "support/ScreenPixels.h"
#include "view/ListCtrl.h"

namespace dv {
namespace {

namespace fs = std::filesystem;

// Holds plain pointers: the list is a child of the frame and is destroyed with it, so neither is
// deleted here.
class ListTest : public ::testing::Test {
protected:
    void SetUp() override {
        frame = new wxFrame(nullptr, wxID_ANY, "lists");
        list = new wxListCtrl(frame, wxID_ANY, wxDefaultPosition, wxSize(400, 300), wxLC_REPORT);
        for (int c = 0; c < 7; ++c) list->InsertColumn(c, wxString::Format("c%d", c));
    }
    // A top-level window is closed down with Destroy() rather than delete, so that wxWidgets can
    // finish with its pending events first.
    void TearDown() override { frame->Destroy(); }
    // Appends a row. At least one cell is needed, since the first creates the item; columns
    // without a cell stay empty.
    void AddRow(const std::vector<wxString>& cells) {
        long r = list->InsertItem(list->GetItemCount(), cells[0]);
        for (size_t c = 1; c < cells.size(); ++c) list->SetItem(r, static_cast<long>(c), cells[c]);
    }
    // Reads one column from top to bottom as UTF-8, which lets a test compare order and content at
    // once.
    std::vector<std::string> Column(int c) {
        std::vector<std::string> out;
        for (long r = 0; r < list->GetItemCount(); ++r) out.push_back(list->GetItemText(r, c).utf8_string());
        return out;
    }
    wxFrame* frame = nullptr;
    wxListCtrl* list = nullptr;
};

// Column 7 is past the last index, 6, so that call returns 0. The second sort runs in descending
// byte order: "b" is 0x62, "a" 0x61 and "B" 0x42, so the capital comes last, which an order
// ignoring case would not give. Column 2 shows that the other cells moved along.
TEST_F(ListTest, SortByColumnMovesWholeRowsInByteOrder) {
    AddRow({"1", "a", "x"});
    AddRow({"2", "B", "y"});
    AddRow({"3", "b", "z"});
    EXPECT_EQ(SortListByColumn(frame, list, 7, 1), 0);
    EXPECT_EQ(SortListByColumn(frame, list, 1, 0), 1);
    EXPECT_EQ(Column(1), (std::vector<std::string>{"b", "a", "B"}));
    EXPECT_EQ(Column(2), (std::vector<std::string>{"z", "x", "y"}));
    // The sort column kept in the application state must be cleared once the sort is done.
    EXPECT_EQ(App().ListSortColumn, nullptr);
}

// Selecting indexes 1 and 3 removes row2 and row4, and the numbers in the first column close up to
// 1, 2, 3.
TEST_F(ListTest, DeleteSelectedRenumbersAndSizes) {
    for (int i = 1; i <= 5; ++i) AddRow({wxString::Format("%d", i), wxString::Format("row%d", i)});
    list->SetItemState(1, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    list->SetItemState(3, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    DeleteSelectedListItems(list);
    EXPECT_EQ(Column(0), (std::vector<std::string>{"1", "2", "3"}));
    EXPECT_EQ(Column(1), (std::vector<std::string>{"row1", "row3", "row5"}));
    // The width is that of the widest text plus 15 pixels. Measuring "row1" also covers "row3" and
    // "row5" as long as the font's digits are equally wide.
    EXPECT_EQ(list->GetColumnWidth(1), list->GetTextExtent("row1").x + 15);
}

// Columns sized again paint the header again, so that it shows the widths the rows are
// drawn with. The toolkit's list brings its header up to date only at an idle time,
// which may not come until the next input (after a menu's command, after a dialog
// closed): here no idle time comes, only the window system's events are taken. The
// header on the screen is then the one a full repaint shows.
TEST_F(ListTest, SizedColumnsRepaintTheHeaderWithoutAnIdleTime) {
    frame->SetSize(600, 300);
    frame->Show();
    AddRow({"1", "a"});
    AutoSizeListColumns(list);
    // Lets the header be painted with the narrow width first; otherwise there would be no old
    // picture that could wrongly remain.
    test::Pump(40);
    AddRow({"2", "a much longer text than the column had"});
    wxWindow* header = nullptr;
    // The header is an internal child window without a public accessor here, so it is found by its
    // place: at the top of the list and less than half its height.
    for (wxWindow* w : list->GetChildren())
        if (w->GetPosition().y == 0 && w->GetSize().y < list->GetSize().y / 2) header = w;
    ASSERT_TRUE(header);
    AutoSizeListColumns(list);
    // What the server has sent is taken (paints and sizes, no input), and what waits to
    // be painted is painted, however long a loaded machine takes.
    const auto uiEventsOnly = [header] {
        wxEventLoop loop;
        // YieldFor works on a running loop, so this one is made the active loop while the events
        // are taken.
        wxEventLoopActivator active(&loop);
        // Painting in the first pass may cause further events, which the second pass takes.
        for (int i = 0; i < 2; ++i) {
            xwin::Sync();
            loop.YieldFor(wxEVT_CATEGORY_UI);
            wxGetTopLevelParent(header)->Update();
        }
        xwin::Sync();
    };
    uiEventsOnly();
    const wxImage shown = test::ScreenPixels(header->GetScreenRect());
    header->Refresh();
    uiEventsOnly();
    const wxImage repainted = test::ScreenPixels(header->GetScreenRect());
    ASSERT_TRUE(shown.IsOk() && repainted.IsOk());
    // wxImage stores three bytes per pixel, red, green and blue, hence the factor 3.
    EXPECT_EQ(memcmp(shown.GetData(), repainted.GetData(), 3ul * shown.GetWidth() * shown.GetHeight()), 0)
        << "the header shows the widths from before";
}

// Three rows are expected: a.csv once although dropped twice, b.txt found inside the dropped
// folder, and .hidden as a row of its own without its c.txt.
TEST_F(ListTest, DroppedFilesAndFoldersMakeOneRowPerFile) {
    const fs::path dir = fs::temp_directory_path() / "dv_drop";
    fs::remove_all(dir);
    fs::create_directories(dir / "sub" / ".hidden");
    std::ofstream(dir / "a.csv") << std::string(1025, 'x');
    std::ofstream(dir / "sub" / "b.txt") << "b";
    std::ofstream(dir / "sub" / ".hidden" / "c.txt") << "c";
    wxArrayString dropped;
    dropped.Add((dir / "a.csv").string());
    dropped.Add((dir / "a.csv").string()); // twice: one row
    dropped.Add((dir / "sub").string());
    EXPECT_EQ(AddDroppedFilesToList(dropped, list), 1);
    ASSERT_EQ(list->GetItemCount(), 3);
    EXPECT_EQ(list->GetItemText(0, 1).utf8_string(), dir.string() + "/");
    EXPECT_EQ(list->GetItemText(0, 2).utf8_string(), "a.csv");
    // Sizes round up to whole kilobytes: 1025 bytes is one more than 1 KB and shows as 2 KB.
    EXPECT_EQ(list->GetItemText(0, 3).utf8_string(), "2 KB");
    std::vector<std::string> names = Column(2);
    // Folders are listed in no fixed order, so the names are sorted before they are compared.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{".hidden", "a.csv", "b.txt"})); // hidden folder: one row
    fs::remove_all(dir);
}

TEST_F(ListTest, PreviewHighlightsTheKeyColumnAndExportWritesCsv) {
    const fs::path csv = fs::temp_directory_path() / "dv_prev.csv";
    std::ofstream(csv, std::ios::binary) << Sjis(u8"名前,住所\r\n山田,東京\r\n");
    auto* preview = new CPreviewListCtrl(frame, wxID_ANY);
    int fields = 0;
    EXPECT_EQ(LoadCsvPreviewList(frame, csv.string(), preview, fields, 1), 1);
    EXPECT_EQ(fields, 2);
    EXPECT_EQ(preview->GetItemCount(), 2);
    EXPECT_EQ(preview->GetItemText(1, 1).utf8_string(), "東京");
    // The key column counts from 1 while list columns count from 0, so key column 2 highlights
    // column index 1 and column 0 gets no attribute.
    preview->SetKeyColumn(2);
    EXPECT_EQ(preview->DrawKeyColumnHighlight(0, 0), nullptr);
    ASSERT_NE(preview->DrawKeyColumnHighlight(0, 1), nullptr);
    EXPECT_EQ(preview->DrawKeyColumnHighlight(0, 1)->GetBackgroundColour().GetRGB(),
              static_cast<wxUint32>(App().ListKeyColumnBk));

    AddRow({"1 2", wxString::FromUTF8("東,京")});
    const fs::path out = fs::temp_directory_path() / "dv_list.csv";
    // Two of the seven columns are written, under the given titles instead of the list's own. The
    // expected bytes show the space in "1 2" and the comma in the second cell dropped, with CP932
    // text and CR LF line ends.
    EXPECT_EQ(SaveListToCsv(frame, list, out.string(), 2, {"No", "名前"}), 1);
    std::ifstream in(out, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(text, Sjis(u8"No,名前\r\n12,東京\r\n"));
    fs::remove(csv);
    fs::remove(out);
}

TEST_F(ListTest, PictureFromAnOpenFile) {
    // The PNG handler must be registered before SaveFile, which needs it to write the picture.
    wxImage::AddHandler(new wxPNGHandler);
    const fs::path png = fs::temp_directory_path() / "dv_pic.png";
    wxImage(3, 2).SaveFile(png.string(), wxBITMAP_TYPE_PNG);
    const auto size = static_cast<size_t>(fs::file_size(png));
    std::FILE* f = std::fopen(png.string().c_str(), "rb");
    ASSERT_NE(f, nullptr);
    wxBitmap pic = LoadPictureFromFile(wxBitmap(), f, size);
    EXPECT_TRUE(pic.IsOk());
    EXPECT_EQ(pic.GetSize(), wxSize(3, 2));
    // The first load left the file position at the end, so this one gets no bytes and returns an
    // invalid bitmap.
    EXPECT_FALSE(LoadPictureFromFile(wxBitmap(), f, 10).IsOk()); // nothing left to read
    std::fclose(f);
    fs::remove(png);
}

// wxRB_GROUP on the first button starts the group that the next three join. Checking one clears
// the others, so the index moves from 2 to 0.
TEST_F(ListTest, CheckedRadioIndex) {
    wxRadioButton* b[4];
    for (int i = 0; i < 4; ++i)
        b[i] = new wxRadioButton(frame, wxID_ANY, "r", wxDefaultPosition, wxDefaultSize,
                                 i == 0 ? wxRB_GROUP : 0);
    b[2]->SetValue(true);
    EXPECT_EQ(GetCheckedRadioIndex(b, 4), 2);
    b[0]->SetValue(true);
    EXPECT_EQ(GetCheckedRadioIndex(b, 4), 0);
}

} // namespace
} // namespace dv
