/*
 * Lists files with their CRC, MD5 and SHA-256 digests and compares one listed file with another.
 * Files come in through the file chooser or by drop, and both ways end in AddFilesToHashList,
 * which hashes them and appends rows. From then on the list's cells are the only store: comparing,
 * copying, changing case and sorting read the texts back from them, so the column order set up in
 * InitShori is relied on throughout. CompareRow hashes the second file and hands both sets of
 * values to CCompHash, which puts them in pairs and marks those that agree.
 */
#include "tools/FilePropDlg.h"

#include <algorithm>
#include <string_view>

#include <wx/artprov.h>
#include <wx/button.h>
#include <wx/dcmemory.h>
#include <wx/dnd.h>
#include <wx/image.h>
#include <wx/listctrl.h>
#include <wx/menu.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "common/AppState.h"
#include "common/Clipboard.h"
#include "common/FileDialogs.h"
#include "common/Message.h"
#include "platform/PathNames.h"
#include "platform/TempFiles.h"
#include "platform/WxText.h"
#include "tools/FileHash.h"
#include "tools/ListOutputWx.h"
#include "view/ListCtrl.h"

namespace dv {

namespace {

constexpr int kListId = 1069;
constexpr int kSetFilesId = 1019;
constexpr int kGuideId = 1000;
constexpr int kCompareItem = 486;
constexpr int kCopyItem = 485;
constexpr int kLowerItem = 484;
// The largest number of paths taken from one drop; the rest is left out after a message.
constexpr int kMaxDropped = 1000;

const char* const kSection = "FileProp";

// The blue ring of a pair of digests that agree.
wxBitmap RingBitmap() {
    wxBitmap bmp(20, 20, 32);
    bmp.UseAlpha();
    wxMemoryDC dc(bmp);
    dc.SetBackground(*wxWHITE_BRUSH);
    dc.Clear();
    dc.SetPen(wxPen(wxColour(0, 70, 220), 3));
    dc.SetBrush(*wxTRANSPARENT_BRUSH);
    // With radius 7 and a pen 3 wide the ring reaches 8.5 from the centre, from 1.5 to 18.5, and
    // so fits the 20 pixels.
    dc.DrawCircle(10, 10, 7);
    // The bitmap has to be released from the drawing context before it is handed out and used
    // elsewhere.
    dc.SelectObject(wxNullBitmap);
    return bmp;
}

// No picture: the mark of a pair of digests that differ stays empty.
wxBitmap BlankBitmap() {
    wxImage image(20, 20);
    image.InitAlpha();
    // Alpha 0 in each of the 400 pixels makes the picture fully transparent. It has the ring's
    // size, so both kinds of mark take the same room.
    std::fill_n(image.GetAlpha(), 20 * 20, static_cast<unsigned char>(0));
    return wxBitmap(image);
}

// The width of `digits` hexadecimal digits in a window's font, each the widest digit
// of either case, so that a digest of any file shows whole. Whole runs are measured:
// the width of one digit alone is rounded.
int HexDigitsWidth(const wxWindow& window, int digits) {
    // If a digit were 7.4 pixels wide, 64 of them would need about 474, while a single width
    // rounded to 7 would give only 448.
    int widest = 0;
    for (const char c : std::string_view("0123456789ABCDEFabcdef"))
        widest = std::max(widest, window.GetTextExtent(wxString(c, static_cast<size_t>(digits))).x);
    return widest;
}

// The row under a point of the list's client area, -1 for none. Item rectangles are
// in client coordinates on every port (hit tests are not, under a header).
int RowAt(wxListCtrl* list, const wxPoint& at) {
    // Only rows that can be on screen are tested, which keeps a long list quick. With row 10 on
    // top, 20 rows per page and 100 items, rows 10 to 31 are tried; the 2 extra ones allow for
    // rows cut off at the lower edge. An empty list runs no loop and gives -1.
    const long top = std::max(0L, list->GetTopItem());
    const long end = std::min<long>(list->GetItemCount(), top + list->GetCountPerPage() + 2);
    for (long r = top; r < end; ++r) {
        wxRect rect;
        if (list->GetItemRect(r, rect) && rect.Contains(at)) return static_cast<int>(r);
    }
    return -1;
}

} // namespace

CFileProp::CFileProp(wxWindow* parent)
    : CShoriDlgFrame(parent, W("ハッシュ確認"),
                     Options{kSection, FontButton, Target::None, 0, fid::ScrollLeft, fid::ScrollRight, "",
                             W("戻る(&C)")}) {
    MessageOwner = static_cast<wxWindow*>(this);
    wxBoxSizer* body = Body();
    guide_ = new wxStaticText(this, kGuideId,
                              W(" 「ファイルセット」をクリックしてファイルをセットしてください。　"));
    body->Add(guide_, 0, wxBOTTOM, 4);
    list_ = new wxListCtrl(this, kListId, wxDefaultPosition, wxDefaultSize,
                           wxLC_REPORT | wxLC_SINGLE_SEL | wxLC_HRULES | wxLC_VRULES);
    // Wide enough for the number, the path column's header, the three digests (8, 32
    // and 64 hexadecimal digits) and a vertical scroll bar: the path column gives way
    // to the digests down to its header (AutoSizeListColumns), and more room for it
    // would take the dialog past the screen's width in a larger font.
    const auto cell = [this](int textWidth) { return textWidth + 15; }; // as AutoSizeListColumns
    // "9999" leaves room for row numbers of four digits. The window's own border is added because
    // the minimum size includes it.
    const int width = cell(list_->GetTextExtent("9999").x) + cell(list_->GetTextExtent(W("ファイルパス")).x) +
                      cell(HexDigitsWidth(*list_, 8)) + cell(HexDigitsWidth(*list_, 32)) +
                      cell(HexDigitsWidth(*list_, 64)) + wxSystemSettings::GetMetric(wxSYS_VSCROLL_X, list_) +
                      list_->GetWindowBorderSize().x;
    list_->SetMinSize(wxSize(width, 300));
    body->Add(list_, 1, wxEXPAND);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    auto* set = new wxButton(this, kSetFilesId, W("ファイルセット(&F)"));
    set->SetBitmap(wxArtProvider::GetBitmapBundle(wxART_FILE_OPEN, wxART_BUTTON));
    buttons->Add(set, 0, wxRIGHT, 6);
    buttons->Add(
        CreateOutputMenuButton(this, [this](int item) { RunListOutput(this, list_, item, kSection, ""); }));
    body->Add(buttons, 0, wxTOP, 6);

    Bind(
        wxEVT_BUTTON,
        [this](wxCommandEvent&) {
            std::string folder;
            std::vector<std::string> names;
            const int n = SelectFilesToOpen(folder, names, 0);
            // The separator is added here because AddFilesToHashList puts folder and name together
            // without one. With no file chosen the list stays unchanged.
            if (n > 0) AddFilesToHashList(folder + "/", n, names);
        },
        kSetFilesId);
    list_->Bind(wxEVT_CONTEXT_MENU, &CFileProp::OnContextMenu, this);
    list_->Bind(wxEVT_LIST_COL_CLICK, [this](wxListEvent& e) { SortByColumn(e.GetColumn()); });
    // The list takes ownership of the drop target. The target calls back into this dialog, which
    // as the list's parent outlives it.
    list_->SetDropTarget(
        new PathDropTarget([this](const std::vector<std::string>& paths) { AddDroppedFiles(paths); }));
}

bool CFileProp::InitShori() {
    FileHashSettings saved;
    saved.Load(App().GetProfile());
    // Taken over before any file is listed, so the menu's check mark agrees with the saved choice
    // from the start.
    LowerCase = saved.Komoji;
    // The column numbers are used as plain numbers elsewhere: 1 is the path, 2 to 4 are the
    // digests. A new or moved column means changing the loops and cell reads in the methods below.
    list_->InsertColumn(0, "No", wxLIST_FORMAT_CENTRE, 60);
    list_->InsertColumn(1, W("ファイルパス"), wxLIST_FORMAT_LEFT, 60);
    list_->InsertColumn(2, "CRC", wxLIST_FORMAT_LEFT, 60);
    list_->InsertColumn(3, "MD5", wxLIST_FORMAT_LEFT, 60);
    list_->InsertColumn(4, "SHA256", wxLIST_FORMAT_LEFT, 60);
    AutoSizeListColumns(list_); // the headers readable before any file is listed
    sortColumn_ = -1;
    // One direction per column, used by SortByColumn; 0 is the value passed at the first click.
    sortAscending_.fill(0);
    Layout();
    return true;
}

// Appends to the rows already there. Folder and name are joined as they stand, so the folder must
// end with its separator. At most `count` names are used, and never more than the vector holds.
void CFileProp::AddFilesToHashList(const std::string& folder, int count,
                                   const std::vector<std::string>& names) {
    const int n0 = list_->GetItemCount();
    {
        BusyScope busy(App().GetUi());
        for (int i = 0; i < count && i < static_cast<int>(names.size()); ++i) {
            std::string crc, md5, sha;
            // A file that cannot be hashed gets no row, and the remaining files still follow.
            if (!HashFile(folder + names[static_cast<size_t>(i)], crc, md5, sha)) continue;
            // Numbers go on from the rows present before the call: with 3 rows listed, the first
            // new file gets 4.
            const long row = list_->InsertItem(list_->GetItemCount(), wxString::Format("%d", n0 + i + 1));
            list_->SetItem(row, 1, WxFromUtf8(folder + names[static_cast<size_t>(i)]));
            list_->SetItem(row, 2, crc);
            list_->SetItem(row, 3, md5);
            list_->SetItem(row, 4, sha);
        }
    }
    AutoSizeListColumns(list_);
    // The hint now points to the context menu, which has something to work on once files are
    // listed.
    guide_->SetLabel(W("　リストを右クリックするとメニューが表示されます。　　　　"));
}

void CFileProp::AddDroppedFiles(const std::vector<std::string>& paths) {
    size_t n = paths.size();
    // The message comes first, then the work goes on with the first 1000 paths; a drop of 1200
    // leaves out the last 200.
    if (n > kMaxDropped) {
        MessageBoxById(static_cast<wxWindow*>(this), "", 30112, mb::IconInformation);
        n = kMaxDropped;
    }
    std::string folder;
    std::vector<std::string> names;
    for (size_t i = 0; i < n; ++i) {
        const std::string& p = paths[i];
        std::string itsFolder, name;
        // A path that cannot be split ends the collecting; the names gathered before it are still
        // added.
        if (!SplitFolderAndName(p, itsFolder, name)) break;
        // The first path gives the folder for the whole drop, so the paths are taken to lie side
        // by side. It is stored before the directory test, so a directory in first place still
        // supplies it.
        if (i == 0) folder = itsFolder;
        if (GetPathStatus(p).IsDirectory) continue;
        names.push_back(name);
    }
    if (!names.empty()) AddFilesToHashList(folder, static_cast<int>(names.size()), names);
}

void CFileProp::OnContextMenu(wxContextMenuEvent& event) {
    wxPoint at = event.GetPosition();
    // A menu opened from the keyboard has no mouse position. It then appears in the list's corner,
    // and the row found there is the one it acts on.
    at = at == wxDefaultPosition ? wxPoint(0, 0) : list_->ScreenToClient(at);
    // Kept before the menu opens, so the commands act on the row that was clicked and not on the
    // selected one.
    clickedRow_ = RowAt(list_, at);
    guide_->Hide();
    wxMenu menu;
    menu.Append(kCompareItem, W("この値を指定したファイルの値と比較(&C)"));
    menu.Append(kCopyItem, W("この値をクリップボードへコピー(&V)"));
    menu.AppendSeparator();
    menu.AppendCheckItem(kLowerItem, W("すべての値を小文字で表示(&L)"));
    // Comparing and copying need a row; the change of case works on the whole list and stays
    // enabled, even below the last row.
    menu.Enable(kCompareItem, clickedRow_ >= 0);
    menu.Enable(kCopyItem, clickedRow_ >= 0);
    menu.Check(kLowerItem, LowerCase != 0);
    // Waits until the menu is closed. When it is dismissed without a choice, no case matches and
    // nothing happens.
    switch (list_->GetPopupMenuSelectionFromUser(menu, at)) {
    case kCompareItem:
        CompareRow(clickedRow_);
        break;
    case kCopyItem:
        CopyRow(clickedRow_);
        break;
    case kLowerItem:
        ToggleLowerCase();
        break;
    default:
        break;
    }
}

void CFileProp::CompareRow(int row) {
    if (row < 0 || row >= list_->GetItemCount()) return;
    const std::string path = SelectFileToOpen("すべてのファイル(*.*)|*.*||", "比較するファイルを指定");
    if (path.empty()) return;
    std::string crc, md5, sha;
    {
        // The braces end the busy state before the comparison dialog opens and waits for the user.
        BusyScope busy(App().GetUi());
        if (!HashFile(path, crc, md5, sha)) return;
    }
    auto cell = [this, row](int c) { return Utf8FromWx(list_->GetItemText(row, c)); };
    // The order is fixed by CCompHash: the listed file's text and then the other file's, for the
    // path, CRC, MD5 and SHA-256 in turn.
    CCompHash compare(this, {cell(1), path, cell(2), crc, cell(3), md5, cell(4), sha});
    compare.ShowModal();
}

void CFileProp::CopyRow(int row) {
    if (row < 0 || row >= list_->GetItemCount()) return;
    auto cell = [this, row](int c) { return Utf8FromWx(list_->GetItemText(row, c)); };
    // Three lines in the order CRC, MD5, SHA-256, without labels, path or a final line break.
    SetClipboardText(static_cast<wxWindow*>(this), cell(2) + "\n" + cell(3) + "\n" + cell(4), 0);
}

void CFileProp::ToggleLowerCase() {
    LowerCase = LowerCase ? 0 : 1;
    FileHashSettings chosen;
    chosen.Komoji = LowerCase;
    // Saved at once, so that InitShori finds the choice when the dialog is opened again.
    chosen.Save(App().GetProfile());
    // The digests shown are converted as text, so no file is read again, and a file changed or
    // deleted since then keeps its listed values.
    for (long r = 0; r < list_->GetItemCount(); ++r)
        for (int c = 2; c <= 4; ++c)
            list_->SetItem(r, c, DigestCase(Utf8FromWx(list_->GetItemText(r, c)), LowerCase));
    // Letters of the two cases differ in width, so the columns are fitted again.
    AutoSizeListColumns(list_);
}

void CFileProp::SortByColumn(int column) {
    // The number column is left out: it tells a row's position and is written anew after a sort.
    if (column < 1 || column > 4) return;
    // Every click sorts, the first on a column too: in the column's stored direction,
    // which then flips.
    sortColumn_ = column;
    // The direction flips only after a sort that returned 1 on at least two rows. A click on an
    // empty list or a single row leaves it alone, so the next real sort still uses the stored
    // value.
    if (SortListByColumn(this, list_, column, sortAscending_[static_cast<size_t>(column)]) == 1 &&
        list_->GetItemCount() >= 2) {
        sortAscending_[static_cast<size_t>(column)] ^= 1;
        RenumberListRows(list_);
    }
}

// ---------------------------------------------------------------------------

CCompHash::CCompHash(wxWindow* parent, const std::array<std::string, 8>& texts)
    : wxDialog(parent, wxID_ANY, W("ハッシュ比較"), wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER) {
    auto* outer = new wxBoxSizer(wxVERTICAL);
    auto* grid = new wxFlexGridSizer(3, wxSize(6, 4));
    // The grid's columns are label, mark and edit; the extra width of a resized dialog goes to the
    // edits.
    grid->AddGrowableCol(2);
    // Every edit as wide as a SHA-256 digest of the widest digits needs.
    auto edit = [this](int id, const std::string& text) {
        auto* e = new wxTextCtrl(this, id, WxFromUtf8(text), wxDefaultPosition, wxDefaultSize, wxTE_READONLY);
        // Never below 560 pixels, and wider when the font needs more for 64 digits. The height of
        // -1 leaves the control's own.
        e->SetMinSize(wxSize(std::max(560, e->GetSizeFromTextSize(HexDigitsWidth(*e, 64)).x), -1));
        return e;
    };
    grid->Add(new wxStaticText(this, wxID_ANY, W("上段 : ")), 0, wxALIGN_CENTER_VERTICAL);
    // The path lines have no mark, but the grid fills its cells in turn, so an empty one must take
    // the middle place.
    grid->AddSpacer(0);
    grid->Add(edit(1001, texts[0]), 1, wxEXPAND);
    grid->Add(new wxStaticText(this, wxID_ANY, W("下段 : ")), 0, wxALIGN_CENTER_VERTICAL);
    grid->AddSpacer(0);
    grid->Add(edit(1002, texts[1]), 1, wxEXPAND);
    const char* labels[] = {"CRC32", "MD5", "SHA256"};
    const int markIds[] = {1017, 1018, 1009};
    const wxBitmap ring = RingBitmap(), blank = BlankBitmap();
    for (int k = 0; k < 3; ++k) {
        // The pairs follow the two paths: k = 0 takes texts 2 and 3, k = 1 takes 4 and 5, k = 2
        // takes 6 and 7.
        const std::string& upper = texts[static_cast<size_t>(2 + 2 * k)];
        const std::string& lower = texts[static_cast<size_t>(3 + 2 * k)];
        // The result is kept in a member as well as shown, and the picture and the tooltip below
        // both go by it.
        marked_[static_cast<size_t>(k)] = SameDigest(upper, lower);
        grid->Add(new wxStaticText(this, wxID_ANY, labels[k]), 0, wxALIGN_CENTER_VERTICAL | wxTOP, 8);
        auto* mark = new wxBitmapButton(this, markIds[k], marked_[static_cast<size_t>(k)] ? ring : blank,
                                        wxDefaultPosition, wxSize(30, 30), wxBORDER_NONE);
        if (marked_[static_cast<size_t>(k)]) mark->SetToolTip(W("値が合致しています"));
        grid->Add(mark, 0, wxALIGN_CENTER_VERTICAL | wxTOP, 8);
        auto* pair = new wxBoxSizer(wxVERTICAL);
        // The control ids run on in the same way, from 1003 and 1004 for CRC32 to 1007 and 1008
        // for SHA256.
        pair->Add(edit(1003 + 2 * k, upper), 0, wxEXPAND);
        pair->Add(edit(1004 + 2 * k, lower), 0, wxEXPAND | wxTOP, 2);
        grid->Add(pair, 1, wxEXPAND | wxTOP, 8);
    }
    outer->Add(grid, 1, wxEXPAND | wxALL, 10);
    auto* back = new wxButton(this, wxID_CANCEL, W("戻る(&C)"));
    outer->Add(back, 0, wxALIGN_RIGHT | wxRIGHT | wxBOTTOM, 10);
    // Escape then does the same as the back button and ends the modal dialog.
    SetEscapeId(wxID_CANCEL);
    // Comes last, because the fitted size and the minimum size are worked out from the controls
    // added so far.
    SetSizerAndFit(outer);
}

} // namespace dv
