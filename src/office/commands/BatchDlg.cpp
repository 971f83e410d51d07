/*
 * Lets the user open several files as one set of data, with a confirmation list in between.
 * CBatchDlg loads its controls from the profile in InitShori; OnStart checks and saves them, then
 * the member OpenFilesAsOne collects names, has ConfirmNames approve them and passes the result to
 * the free function of the same name. By default ConfirmNames shows a COpenList, which groups
 * files by base name and hands back one name per row. A refusal or failure at any step leaves the
 * batch dialog open.
 */
#include "office/commands/BatchDlg.h"

#include <algorithm>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/listctrl.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/spinbutt.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "common/AppState.h"
#include "common/Message.h"
#include "document/WorkStore.h"
#include "office/bridge/XlsSub.h"
#include "office/commands/WorkbookRangeWx.h"
#include "platform/Profile.h"
#include "platform/WxText.h"
#include "view/ListCtrl.h"
#include "view/MainStore.h"

namespace dv {

namespace {

// The open list's columns: titles and alignment.
struct OpenListColumn {
    const char* Title;
    wxListColumnFormat Format;
};
// The layout must match OpenListCells: the row number, then name, date and size for up to three
// files. File k, counted from 0 with the file to open first, starts at column 1 + 3k, so the
// second reference file starts at column 7.
constexpr OpenListColumn OpenListColumnTable[10] = {
    {"№", wxLIST_FORMAT_CENTRE},     {"開くファイル", wxLIST_FORMAT_LEFT}, {"更新日", wxLIST_FORMAT_LEFT},
    {"サイズ", wxLIST_FORMAT_RIGHT}, {"参考ファイル", wxLIST_FORMAT_LEFT}, {"更新日", wxLIST_FORMAT_LEFT},
    {"サイズ", wxLIST_FORMAT_RIGHT}, {"参考ファイル", wxLIST_FORMAT_LEFT}, {"更新日", wxLIST_FORMAT_LEFT},
    {"サイズ", wxLIST_FORMAT_RIGHT}};

} // namespace

// ---- The open list -------------------------------------------------------------------------

COpenList::COpenList(wxWindow* parent, const std::string& folder, const std::vector<std::string>& names)
    : wxDialog(parent, 333, W("ファイルの確認"), wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER) {
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    auto* path = new wxBoxSizer(wxHORIZONTAL);
    path->Add(new wxStaticText(this, wxID_ANY, W("フォルダパス：")), 0, wxALIGN_CENTER_VERTICAL);
    path->Add(new wxStaticText(this, wxID_ANY, WxFromUtf8(folder)), 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 4);
    sizer->Add(path, 0, wxALL, 8);
    list_ = new wxListCtrl(this, wxID_ANY, wxDefaultPosition, wxSize(860, 320),
                           wxLC_REPORT | wxLC_HRULES | wxLC_VRULES);
    for (int c = 0; c < 10; ++c)
        list_->InsertColumn(c, W(OpenListColumnTable[c].Title), OpenListColumnTable[c].Format);
    sizer->Add(list_, 1, wxEXPAND | wxLEFT | wxRIGHT, 8);
    sizer->Add(
        new wxStaticText(this, wxID_ANY,
                         W("※ 同名のCSVファイル・XLS(X)ファイルがあれば、一番最近のものを「開くファイル」と"
                           "してセットし、\n　その他は「参考ファイル」としてその右側に表示します。")),
        0, wxALL, 8);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(new wxButton(this, wxID_OK, W("処理継続(&G)")), 0, wxRIGHT, 8);
    buttons->Add(new wxButton(this, wxID_CANCEL, W("中止(&C)")), 0);
    sizer->Add(buttons, 0, wxALIGN_RIGHT | wxALL, 8);
    SetSizerAndFit(sizer);

    // FillOpenList: one row per group, the newest file to open.
    std::vector<OpenListFile> files;
    // The slots in rows are indexes into files, so both must come from this one call and stay
    // unchanged while the cells are built.
    const std::vector<OpenListRow> rows = FillOpenList(this, folder, names, files);
    long r = 0;
    for (const OpenListRow& row : rows) {
        const auto cells = OpenListCells(row, files);
        list_->InsertItem(r, WxFromUtf8(cells[0]));
        // Each file takes three columns, its name first: names keep their bytes.
        for (int c = 1; c < 10; ++c) {
            const std::string& cell = cells[static_cast<size_t>(c)];
            // The remainder is 1 for columns 1, 4 and 7, the name columns. Writing them with
            // SetPathCell lets the OK handler get column 1 back through PathCell.
            if (c % 3 == 1)
                SetPathCell(list_, r, c, cell);
            else
                list_->SetItem(r, c, WxFromUtf8(cell));
        }
        ++r;
    }
    AutoSizeListColumns(list_);
    Bind(
        wxEVT_BUTTON,
        [this](wxCommandEvent&) {
            // Names are taken from column 1 only, so reference files are left out. After a cancel
            // open_ stays empty, because nothing else fills it.
            open_.clear();
            for (long i = 0; i < list_->GetItemCount(); ++i) open_.push_back(PathCell(list_, i, 1));
            EndModal(wxID_OK);
        },
        wxID_OK);
    CentreOnParent();
}

// ---- The batch-open dialog --------------------------------------------------------------------

CBatchDlg::CBatchDlg(wxWindow* parent)
    : CShoriDlgFrame(parent, W("まとめて開く"),
                     Options{.Section = BatchOptions::Section,
                             .StartLabel = W("開始(&G)"),
                             .PreTranslate = PreTranslateKind::TipFirst}) {
    wxBoxSizer* body = Body();
    auto* set = new wxStaticBoxSizer(wxVERTICAL, this, W("1 読み取りファイル指定方法"));
    wxWindow* sb = set->GetStaticBox();
    auto* modes = new wxBoxSizer(wxHORIZONTAL);
    // Radio order on screen; the index is the set mode.
    setModes_[0] = new wxRadioButton(sb, wxID_ANY, W("下のフォルダから(&W)"), wxDefaultPosition,
                                     wxDefaultSize, wxRB_GROUP);
    // Modes 1 and 2 ask for files or a folder only after the start button is pressed; mode 0 alone
    // scans the folder in the box.
    setModes_[1] = new wxRadioButton(sb, wxID_ANY, W("ファイルを指定して(&M)"));
    setModes_[2] = new wxRadioButton(sb, wxID_ANY, W("フォルダを指定して(&F)"));
    for (wxRadioButton* r : setModes_) modes->Add(r, 0, wxALL, 4);
    set->Add(modes);
    auto* folderRow = new wxBoxSizer(wxHORIZONTAL);
    folderRow->Add(new wxStaticText(sb, wxID_ANY, W("フォルダ")), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 4);
    folder_ = new wxTextCtrl(sb, fid::OutputFolder, "", wxDefaultPosition, wxSize(360, -1));
    folder_->SetToolTip(
        W("「参照」ボタンからセットしたフォルダや\n「フォルダを指定して」で最後に指定したフォルダの"
          "パスがセットされます"));
    folderRow->Add(folder_, 1, wxALIGN_CENTER_VERTICAL);
    auto* browse = new wxButton(sb, wxID_ANY, W("参照(&S)"));
    browse->SetToolTip(W("フォルダを選択して「フォルダ」欄に\nフォルダのパスをセットします"));
    folderRow->Add(browse, 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 4);
    auto* open = new wxButton(sb, 1021, W("場所を開く(&O)"));
    folderRow->Add(open, 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 4);
    set->Add(folderRow, 0, wxEXPAND | wxALL, 4);
    body->Add(set, 0, wxEXPAND | wxTOP | wxBOTTOM, 4);
    browse->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        const std::string chosen = App().GetUi().ChooseFolder(this, "", PathFromWx(folder_->GetValue()));
        // An empty answer means the choice was cancelled, so the box keeps its path.
        if (!chosen.empty()) folder_->ChangeValue(WxFromPath(chosen));
    });
    // The button's command event propagates up from the static box, so binding on the dialog by id
    // 1021 catches it.
    Bind(wxEVT_BUTTON, &CShoriDlgFrame::OnOpenOutputFolder, this, 1021);

    auto* order = new wxStaticBoxSizer(wxHORIZONTAL, this, W("2 開く順番"));
    const char* orderLabels[3] = {"読取り順 (&Y)", "ファイル名の昇順 (&U)", "ファイル名の降順 (&D)"};
    for (int i = 0; i < 3; ++i) {
        orders_[i] = new wxRadioButton(order->GetStaticBox(), wxID_ANY, W(orderLabels[i]), wxDefaultPosition,
                                       wxDefaultSize, i == 0 ? wxRB_GROUP : 0);
        order->Add(orders_[i], 0, wxALL, 4);
    }
    body->Add(order, 0, wxEXPAND | wxTOP | wxBOTTOM, 4);

    auto* range = new wxStaticBoxSizer(wxVERTICAL, this, W("3 読み取り範囲"));
    auto* books = new wxStaticBoxSizer(wxVERTICAL, range->GetStaticBox(),
                                       W("(1) 読み取りファイルがExcelファイル(xls, xlsx)のとき"));
    wxWindow* bb = books->GetStaticBox();
    range_ = std::make_unique<WorkbookRangeBoxes>(bb, books, "全列範囲(&T)");
    range_->RangeButton(1)->SetToolTip(
        W("第1シートから最後のシートまでを読み取り範囲に設定します\n※ 「終了」を "
          "999シートにすると、最後のシートまでを範囲とします"));
    range_->RangeButton(2)->SetToolTip(W("1行目から最後の有効行までを読み取り範囲に設定します\n※ 「終了」を "
                                         "9,999行にすると、最後の有効行までを範囲とします"));
    range_->RangeButton(3)->SetToolTip(W("1列目から最後の有効列までを読み取り範囲に設定します\n※ 「終了」を "
                                         "9,999列にすると、最後の有効列までを範囲とします"));
    makeCsv_ = new wxCheckBox(bb, wxID_ANY, W("同名のCSVファイルを作成して、それを読み取る(&V)"));
    makeCsv_->SetToolTip(W("定期的に処理するときは、\nCSVファイルから読み取ると\n処理効率がよくなります"));
    spcBreak_ = new wxCheckBox(bb, wxID_ANY, W("空白行以下は無視する(&E)"));
    spcBreak_->SetToolTip(
        W("Excelファイルから読み込み時、\n行を削除しても有効行として\n残っている場合などのときは、\n"
          "ここにチェックしてください"));
    books->Add(makeCsv_, 0, wxALL, 4);
    books->Add(spcBreak_, 0, wxALL, 4);
    range->Add(books, 0, wxEXPAND | wxALL, 4);

    auto* texts = new wxStaticBoxSizer(wxHORIZONTAL, range->GetStaticBox(),
                                       W("(2) 読み取りファイルがExcelファイル以外のとき"));
    wxWindow* tb = texts->GetStaticBox();
    first_ = std::make_unique<NumberBox>();
    texts->Add(new wxStaticText(tb, wxID_ANY, W("読み取り開始レコード：")), 0,
               wxALIGN_CENTER_VERTICAL | wxALL, 4);
    first_->Create(tb, texts, 1, 10, 50);
    texts->Add(new wxStaticText(tb, wxID_ANY, W("(1～10)")), 0, wxALIGN_CENTER_VERTICAL | wxALL, 4);
    range->Add(texts, 0, wxEXPAND | wxALL, 4);
    body->Add(range, 0, wxEXPAND | wxTOP | wxBOTTOM, 4);

    // The list's names replace the collected ones, so a group such as a.csv and a.xlsx shrinks to
    // the one file to open. The assignment copies them, since list is destroyed on return.
    ConfirmNames = [this](const std::string& folder, std::vector<std::string>& names) {
        COpenList list(this, folder, names);
        if (list.ShowModal() != wxID_OK) return false;
        names = list.NamesToOpen();
        return true;
    };
}

// Defined here because the header only forward-declares WorkbookRangeBoxes, and unique_ptr needs
// the complete type to delete it.
CBatchDlg::~CBatchDlg() = default;

bool CBatchDlg::InitShori() {
    BatchOptions o;
    o.Load(App().GetProfile());
    // SetFile and OpenJun serve as array indexes, which works because the setting list of
    // BatchOptions names only 0, 1 and 2 for both.
    setModes_[o.SetFile]->SetValue(true);
    folder_->ChangeValue(WxFromPath(o.FolderPath));
    orders_[o.OpenJun]->SetValue(true);
    range_->Set(o.Range);
    makeCsv_->SetValue(o.MakeCSV != 0);
    spcBreak_->SetValue(o.SpcBreak != 0);
    first_->Set(o.FirstRec);
    Layout();
    Fit();
    return true;
}

// Groups are saved as they are read, so values before a refused one are kept: with mode 0 and an
// empty folder, the mode and the empty path are already stored when the start is refused. The
// final Save writes the complete settings.
void CBatchDlg::OnStart() {
    Profile& p = App().GetProfile();
    BatchOptions o;
    o.SetFile = setModes_[0]->GetValue() ? 0 : setModes_[2]->GetValue() ? 2 : 1;
    o.SaveGroup(p, BatchOptions::SetGroup);
    o.FolderPath = PathFromWx(folder_->GetValue());
    o.SaveGroup(p, BatchOptions::FolderGroup);
    // Only mode 0 needs the path; mode 2 just passes it to the folder choice, and mode 1 does not
    // use it.
    if (o.SetFile == 0 && o.FolderPath.empty()) {
        Refuse(30088, folder_);
        return;
    }
    o.OpenJun = orders_[0]->GetValue() ? 0 : orders_[2]->GetValue() ? 2 : 1;
    o.SaveGroup(p, BatchOptions::OrderGroup);
    // The callback saves one range row at a time under its own group number, RangeGroup + row. A
    // false result stops before the later settings are read.
    if (!range_->Read(this, o.Range, [&](int row) { o.SaveGroup(p, BatchOptions::RangeGroup + row); }))
        return;
    o.MakeCSV = makeCsv_->GetValue() ? 1 : 0;
    o.SpcBreak = spcBreak_->GetValue() ? 1 : 0;
    // Values out of range are pulled in without a message: 0 becomes 1 and 15 becomes 10.
    o.FirstRec = std::clamp(first_->Value(), 1, 10);
    o.Save(p);
    BusyScope busy(App().GetUi());
    if (OpenFilesAsOne(o)) EndModal(wxID_OK);
}

bool CBatchDlg::OpenFilesAsOne(const BatchOptions& options) {
    AppState& app = App();
    WorkStore* store = MainStore();
    if (!store) return false;
    std::string folder;
    std::vector<std::string> names;
    if (!CollectBatchNames(this, app.GetProfile(), options, folder, names)) return false;
    // Mode 2 may have chosen another folder and saved it in the profile while options stays const,
    // so the box is refreshed from there.
    if (options.SetFile != 1)
        folder_->ChangeValue(WxFromPath(app.GetProfile().GetString(BatchOptions::Section, "FolderPath", "")));
    // The order of the tests matters: calling an empty std::function would throw, and names is
    // checked last because the confirmation can change it.
    if (!ConfirmNames || !ConfirmNames(folder, names) || names.empty()) return false;
    CXlsSub xls(this);
    // The dv:: prefix selects the free function, which this member's name would hide. One CXlsSub
    // serves all workbooks of the run.
    if (!dv::OpenFilesAsOne(*store, this, options, folder, names, xls)) return false;
    FrameLink().RecalcLayout();
    store->UpdateStatusPanes();
    return true;
}

} // namespace dv
