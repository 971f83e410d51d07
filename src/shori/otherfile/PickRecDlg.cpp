/*
 * Builds and drives a dialog that picks records out of listed comma-separated files by conditions
 * on their fields and writes the matches to one CSV result. The constructor lays out the controls
 * and binds events, and InitShori then fills them from the stored parameters in params_. The first
 * file put into the empty list supplies the preview, the column count, the titles and the range of
 * the field spins, and until then the start button stays disabled. One panel of controls serves
 * all conditions, so its contents must go back into params_ before another condition is shown.
 * Starting a run and saving a set-up both pass through the same checking step, which copies the
 * controls into params_.
 */
#include "shori/otherfile/PickRecDlg.h"

#include <algorithm>
#include <cstdio>
#include <ctime>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/datetime.h>
#include <wx/filename.h>
#include <wx/listctrl.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "common/AppState.h"
#include "common/FileDialogs.h"
#include "common/Message.h"
#include "common/Paths.h"
#include "common/SjisChar.h"
#include "common/SjisPos.h"
#include "document/WorkStore.h"
#include "platform/Ascii.h"
#include "platform/Cp932.h"
#include "platform/PathNames.h"
#include "platform/Profile.h"
#include "platform/TempFiles.h"
#include "platform/WxText.h"
#include "shori/common/FieldLoop.h"
#include "shori/otherfile/OtherFile.h"
#include "view/ListCtrl.h"

namespace dv {

namespace {

// These values are column positions in files_, so the order must match the InsertColumn calls.
// ColPath is kept at width 0 and is the column that code reads paths from.
enum FileColumn { ColOrder, ColName, ColDate, ColPath };
// Both arrays are indexed by condition, counted from 0. The fourth spin has no fixed id, so code
// reaches the spins through fieldSpins_ and not by looking an id up.
constexpr std::array<int, PickConditionCount> kFieldIds = {1001, 1007, 1009, wxID_ANY, 1014};
constexpr std::array<int, PickConditionCount> kSelectorIds = {1077, 1078, 1080, 1082, 1083};
constexpr int kFileNameId = 1012;

// Local time as twelve digits, four for the year and two each for month, day, hour and minute,
// which with the terminator fits the 32 bytes.
std::string NowText() {
    const std::time_t t = std::time(nullptr);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y%m%d%H%M", std::localtime(&t));
    return buf;
}

// The caption of a condition selector: "【n】―" for the shown condition, " n" for the others.
wxString SelectorLabel(int index, bool shown) {
    // The index counts from 0 and the caption from 1, so index 2 gives "【3】―" when shown and " 3"
    // otherwise.
    const wxString n = wxString::Format("%d", index + 1);
    return shown ? WxFromUtf8("【") + n + WxFromUtf8("】―") : " " + n;
}

} // namespace

// Only builds and binds; no stored value is put into a control here, that is left to InitShori.
// Handlers capture this and read the members when they run, so a handler may be written before the
// control it uses exists.
CPickRec::CPickRec(wxWindow* parent)
    : CShoriDlgFrame(parent, W("レコード抽出"),
                     Options{.Section = PickRecParams::Section, .Features = FontButton | UnitSwitch}) {
    wxBoxSizer* body = Body();
    auto* columns = new wxBoxSizer(wxHORIZONTAL);
    auto* left = new wxBoxSizer(wxVERTICAL);
    auto* right = new wxBoxSizer(wxVERTICAL);
    // Each column as wide as its controls need, so that the dialog fits a small screen.
    columns->Add(left, 0, wxEXPAND | wxRIGHT, 6);
    columns->Add(right, 1, wxEXPAND);
    body->Add(columns, 1, wxEXPAND);

    // 1 the files.
    auto* fileBox = new wxStaticBoxSizer(wxVERTICAL, this, W("1 対象ファイル"));
    // Controls inside a static box are made children of the box window itself, as wxWidgets asks
    // for with wxStaticBoxSizer. The same is done for the other boxes below.
    wxWindow* fb = fileBox->GetStaticBox();
    auto* fileButtons = new wxBoxSizer(wxHORIZONTAL);
    auto* add = new wxButton(fb, 1002, W("ファイルのセット(&F)"));
    add->SetToolTip(
        W("他のファイルを選択して下のリストにセットします　※リストへの直接ドラッグ＆ドロップも可"));
    auto* remove = new wxButton(fb, 1021, W("リストから削除(&Q)"));
    remove->SetToolTip(W("選択ファイルをリストから削除します"));
    fileButtons->Add(add, 0, wxRIGHT, 4);
    fileButtons->Add(remove);
    fileBox->Add(fileButtons, 0, wxALL, 4);
    files_ = new wxListCtrl(fb, 1069, wxDefaultPosition, wxSize(360, 150),
                            wxLC_REPORT | wxLC_HRULES | wxLC_VRULES);
    files_->InsertColumn(ColOrder, W("読込み順"), wxLIST_FORMAT_CENTRE, 60);
    files_->InsertColumn(ColName, W("ファイル名"), wxLIST_FORMAT_LEFT, 60);
    files_->InsertColumn(ColDate, W("更新日"), wxLIST_FORMAT_CENTRE, 60);
    files_->InsertColumn(ColPath, W("パス"), wxLIST_FORMAT_LEFT, 0);
    AutoSizeListColumns(files_); // the headers readable before any file is listed
    // AutoSizeListColumns gives the path column a width as well, so it is set back to 0 after each
    // sizing to keep the full paths out of sight.
    files_->SetColumnWidth(ColPath, 0);
    // The list takes ownership of the drop target, so it is not deleted by this class.
    files_->SetDropTarget(new PathDropTarget([this](const std::vector<std::string>& p) { OnDropped(p); }));
    fileBox->Add(files_, 1, wxEXPAND | wxALL, 4);
    left->Add(fileBox, 1, wxEXPAND | wxBOTTOM, 4);

    // 2 sampling.
    auto* sampleBox = new wxStaticBoxSizer(wxVERTICAL, this, W("2 対象レコード"));
    wxWindow* sb = sampleBox->GetStaticBox();
    allRec_ = new wxRadioButton(sb, 1065, W("全レコード(&Z)"), wxDefaultPosition, wxDefaultSize, wxRB_GROUP);
    sampled_ = new wxRadioButton(sb, 1066, W("下に該当するレコード(&R)"));
    startRec_ = MakeSpin(sb, 1008, 1, 99, 1);
    kankaku_ = MakeSpin(sb, 1013, 1, 99, 1);
    // The choice on one line, the sampling's start and step below it.
    auto* choice = new wxBoxSizer(wxHORIZONTAL);
    choice->Add(allRec_, 0, wxALL | wxALIGN_CENTER_VERTICAL, 3);
    choice->Add(sampled_, 0, wxALL | wxALIGN_CENTER_VERTICAL, 3);
    sampleBox->Add(choice);
    auto* sampling = new wxBoxSizer(wxHORIZONTAL);
    sampling->Add(new wxStaticText(sb, wxID_ANY, W("開始")), 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 24);
    sampling->Add(startRec_, 0, wxALL, 2);
    sampling->Add(new wxStaticText(sb, wxID_ANY, W("(1～99)　間隔")), 0, wxALIGN_CENTER_VERTICAL);
    sampling->Add(kankaku_, 0, wxALL, 2);
    sampling->Add(new wxStaticText(sb, wxID_ANY, W("(1～99)")), 0, wxALIGN_CENTER_VERTICAL);
    sampleBox->Add(sampling);
    left->Add(sampleBox, 0, wxEXPAND | wxBOTTOM, 4);
    // Changing the start or the step by hand selects sampling. Setting a spin from code sends no
    // wxEVT_SPINCTRL, so InitShori can fill both without disturbing the stored choice.
    for (wxSpinCtrl* s : {startRec_, kankaku_})
        s->Bind(wxEVT_SPINCTRL, [this](wxSpinEvent&) { sampled_->SetValue(true); });

    auto* settings = new wxBoxSizer(wxHORIZONTAL);
    auto* save = new wxButton(this, 1024, W("現在の設定を保存(&H)"));
    save->SetToolTip(W("現在の設定を保存します"));
    auto* load = new wxButton(this, 1026, W("保存した設定を読込(&L)"));
    load->SetToolTip(W("保存されている設定を読込みます"));
    lastSettings_ = new wxButton(this, 1029, W("前回"), wxDefaultPosition, wxDefaultSize, wxBU_EXACTFIT);
    lastSettings_->SetToolTip(W("最後に読み込んだ設定を読込みます"));
    lastSettings_->Disable();
    settings->Add(save, 0, wxRIGHT, 4);
    settings->Add(load, 0, wxRIGHT, 4);
    settings->Add(lastSettings_);
    left->Add(settings, 0, wxBOTTOM, 4);

    // 3 conditions.
    auto* condBox = new wxStaticBoxSizer(wxVERTICAL, this, W("3 対照フィールド"));
    wxWindow* cb = condBox->GetStaticBox();
    auto* condRows = new wxFlexGridSizer(PickConditionCount, wxSize(4, 2));
    for (int i = 0; i < PickConditionCount; ++i) {
        // wxRB_GROUP on the first button opens a group that lasts until the next button with that
        // style. The AND/OR, range and method buttons share this parent, so each set needs its own
        // flag; without it, choosing AND would unmark the selected condition.
        selectors_[i] = new wxRadioButton(cb, kSelectorIds[i], "", wxDefaultPosition, wxDefaultSize,
                                          i == 0 ? wxRB_GROUP : 0);
        // The range is 0 to 0 until a first file is listed, when SetFirstFile widens it to the
        // number of columns. Field 0 means that the condition is not used.
        fieldSpins_[i] = MakeSpin(cb, kFieldIds[i], 0, 0, 0, MaxFields);
        fieldSpins_[i]->Disable();
        auto* one = new wxBoxSizer(wxVERTICAL);
        one->Add(selectors_[i]);
        one->Add(fieldSpins_[i]);
        condRows->Add(one);
        selectors_[i]->Bind(wxEVT_RADIOBUTTON, [this, i](wxCommandEvent&) { SelectCondition(i); });
        wxSpinCtrl* spin = fieldSpins_[i];
        // Marks in the preview the column this condition refers to. The column count is read at
        // the time of the event, since it changes with the first file, and fields_ itself is only
        // created further down.
        auto highlight = [this, spin] {
            fields_->SetKeyColumn(std::clamp(spin->GetValue(), 0, params_.OutputFieldCount));
            fields_->Refresh();
        };
        spin->Bind(wxEVT_SPINCTRL, [highlight](wxSpinEvent&) { highlight(); });
        // Moving the focus between the spins also moves the mark, even when no value changes. Skip
        // passes the focus event on, which the native control needs for its own focus handling.
        spin->Bind(wxEVT_SET_FOCUS, [highlight](wxFocusEvent& e) {
            highlight();
            e.Skip();
        });
    }
    condBox->Add(condRows, 0, wxALL, 2);
    auto* andOr = new wxBoxSizer(wxHORIZONTAL);
    and_ = new wxRadioButton(cb, 1089, "AND", wxDefaultPosition, wxDefaultSize, wxRB_GROUP);
    or_ = new wxRadioButton(cb, 1079, "OR");
    and_->SetToolTip(
        W("【複数の対照フィールド指定時】\nすべての対照フィールドの条件に合致した\nレコードを抽出します"));
    or_->SetToolTip(
        W("【複数の対照フィールド指定時】\nいずれかの対照フィールドの条件に合致した\nレコードを抽出します"));
    andOr->Add(and_, 0, wxRIGHT, 8);
    andOr->Add(or_);
    condBox->Add(andOr, 0, wxALL, 2);

    panelTitle_ = new wxStaticText(cb, 1000, "");
    condBox->Add(panelTitle_, 0, wxALL, 2);
    auto* panel = new wxBoxSizer(wxVERTICAL);
    auto* rangeCol = new wxBoxSizer(wxVERTICAL);
    rangeCol->Add(new wxStaticText(cb, wxID_ANY, W("(1) 対照範囲 の文字列 (α)")));
    // The position k of a label is the number stored as RangeType, and StoreCondition tests for 1
    // and 2 by that number. Reordering the labels would change the meaning of stored settings.
    const char* rangeLabels[4] = {"フィールド内のすべての文字列", "先頭から区切り文字までの文字列",
                                  "区切り文字の後の文字列", "下の位置の文字列"};
    const int rangeIds[4] = {1084, 1086, 1087, 1091};
    for (int k = 0; k < 4; ++k) {
        ranges_[k] = new wxRadioButton(cb, rangeIds[k], W(rangeLabels[k]), wxDefaultPosition, wxDefaultSize,
                                       k == 0 ? wxRB_GROUP : 0);
        rangeCol->Add(ranges_[k]);
    }
    auto* rightRow = new wxBoxSizer(wxHORIZONTAL);
    rightMoji_ = new wxTextCtrl(cb, 1011, "", wxDefaultPosition, wxSize(60, -1));
    rightRow->Add(rightMoji_);
    rightRow->Add(new wxStaticText(cb, wxID_ANY, W("(区切り文字)")), 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 4);
    rangeCol->Add(rightRow, 0, wxTOP, 2);
    auto* posRow = new wxBoxSizer(wxHORIZONTAL);
    start_ = MakeSpin(cb, 1003, 0, 99, 0);
    length_ = MakeSpin(cb, 1004, 1, 99, 1);
    posRow->Add(new wxStaticText(cb, wxID_ANY, W("開始位置")), 0, wxALIGN_CENTER_VERTICAL);
    posRow->Add(start_, 0, wxLEFT | wxRIGHT, 2);
    posRow->Add(new wxStaticText(cb, wxID_ANY, W("(0～99) 長さ")), 0, wxALIGN_CENTER_VERTICAL);
    posRow->Add(length_, 0, wxLEFT | wxRIGHT, 2);
    posRow->Add(new wxStaticText(cb, wxID_ANY, W("(1～99)")), 0, wxALIGN_CENTER_VERTICAL);
    auto* check = new wxButton(cb, 1023, W("確認(&K)"), wxDefaultPosition, wxDefaultSize, wxBU_EXACTFIT);
    check->SetToolTip(W("第1レコードの対象フィールド内の文字列でキー項目となる文字列を確認します"));
    posRow->Add(check, 0, wxLEFT, 4);
    rangeCol->Add(posRow, 0, wxTOP, 2);
    panel->Add(rangeCol, 0, wxBOTTOM, 6);

    auto* methodCol = new wxBoxSizer(wxVERTICAL);
    methodCol->Add(new wxStaticText(cb, wxID_ANY, W("(2) 対照方法")));
    // As with the ranges, the position k is the stored number, here Kijun: 0 and 1 compare with a
    // lower and an upper bound, 2 and 3 with the one text in moji_.
    const char* methodLabels[4] = {"右の範囲のとき（文字コード比較）", "右の範囲のとき（数値として比較）",
                                   "右の指定文字列を含むとき", "右の指定文字列と合致したとき"};
    const int methodIds[4] = {1068, 1071, 1072, 1073};
    char1_ = new wxTextCtrl(cb, 1054, "", wxDefaultPosition, wxSize(80, -1));
    char2_ = new wxTextCtrl(cb, 1056, "", wxDefaultPosition, wxSize(80, -1));
    num1_ = new wxTextCtrl(cb, 1060, "", wxDefaultPosition, wxSize(80, -1));
    num2_ = new wxTextCtrl(cb, 1062, "", wxDefaultPosition, wxSize(80, -1));
    moji_ = new wxTextCtrl(cb, 1010, "", wxDefaultPosition, wxSize(168, -1));
    wxTextCtrl* lows[2] = {char1_, num1_};
    wxTextCtrl* highs[2] = {char2_, num2_};
    for (int k = 0; k < 4; ++k) {
        methods_[k] = new wxRadioButton(cb, methodIds[k], W(methodLabels[k]), wxDefaultPosition,
                                        wxDefaultSize, k == 0 ? wxRB_GROUP : 0);
        auto* line = new wxBoxSizer(wxHORIZONTAL);
        line->Add(methods_[k], 0, wxALIGN_CENTER_VERTICAL);
        // Only the two range methods have bounds beside their button. The text for the other two
        // is a single box under the list, shared by both.
        if (k < 2) {
            line->Add(lows[k], 0, wxLEFT, 4);
            line->Add(new wxStaticText(cb, wxID_ANY, W("≦α≦")), 0, wxALIGN_CENTER_VERTICAL | wxLEFT | wxRIGHT,
                      2);
            line->Add(highs[k]);
        }
        methodCol->Add(line, 0, wxTOP, 1);
    }
    auto* mojiRow = new wxBoxSizer(wxHORIZONTAL);
    mojiRow->Add(new wxStaticText(cb, wxID_ANY, W("α∋ / α＝")), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 4);
    mojiRow->Add(moji_);
    mojiRow->Add(new wxStaticText(cb, wxID_ANY, W("(指定文字列)")), 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 4);
    methodCol->Add(mojiRow, 0, wxTOP, 2);
    panel->Add(methodCol);
    condBox->Add(panel, 0, wxALL, 2);
    right->Add(condBox, 0, wxEXPAND | wxBOTTOM, 4);

    // Touching a part of the panel chooses its radio button.
    for (wxSpinCtrl* s : {start_, length_})
        s->Bind(wxEVT_SPINCTRL, [this](wxSpinEvent&) { ranges_[3]->SetValue(true); });
    // The callable is copied into the handler, so it outlives this constructor. Skip is needed
    // here too, so that the text box still gets its normal focus handling.
    auto onFocus = [](wxTextCtrl* edit, std::function<void()> f) {
        edit->Bind(wxEVT_SET_FOCUS, [f](wxFocusEvent& e) {
            f();
            e.Skip();
        });
    };
    // The delimiter serves both range 1 and range 2. If one of them is already chosen it is left
    // alone, otherwise entering the box selects range 1.
    onFocus(rightMoji_, [this] {
        if (!ranges_[1]->GetValue() && !ranges_[2]->GetValue()) ranges_[1]->SetValue(true);
    });
    for (wxTextCtrl* e : {char1_, char2_}) onFocus(e, [this] { methods_[0]->SetValue(true); });
    for (wxTextCtrl* e : {num1_, num2_}) onFocus(e, [this] { methods_[1]->SetValue(true); });
    // Same rule for the text shared by methods 2 and 3: an existing choice of either is kept,
    // otherwise method 2 is selected.
    onFocus(moji_, [this] {
        if (!methods_[2]->GetValue() && !methods_[3]->GetValue()) methods_[2]->SetValue(true);
    });

    // 4 output.
    // The box's caption stays short and the text inside takes two lines: the column is
    // narrower than the whole text.
    auto* outBox = new wxStaticBoxSizer(wxVERTICAL, this, W("4 出力"));
    wxWindow* ob = outBox->GetStaticBox();
    outBox->Add(
        new wxStaticText(ob, wxID_ANY, W("(1) 出力フィールド\n上のリスト見出しにチェックのあるフィールド")),
        0, wxLEFT | wxRIGHT | wxTOP, 4);
    fields_ = new CPreviewListCtrl(ob, 1070, wxDefaultPosition, wxSize(-1, 100));
    outBox->Add(fields_, 1, wxEXPAND | wxALL, 4);
    auto* outButtons = new wxBoxSizer(wxHORIZONTAL);
    titlesButton_ = new wxButton(ob, 1027, W("見出しをファイル\nから読込み(&M)"));
    titlesButton_->SetToolTip(
        W("指定したファイルの第1レコードのフィールドをリストの見出しとしてセットします"));
    titlesButton_->Disable();
    auto* all = new wxButton(ob, 1017, W("すべてチェック(&W)"));
    all->SetToolTip(W("すべての見出しにチェックします"));
    auto* none = new wxButton(ob, 1018, W("すべて解除(&X)"));
    none->SetToolTip(W("すべての見出しのチェックを外します"));
    outButtons->Add(titlesButton_, 0, wxRIGHT, 4);
    outButtons->Add(all, 0, wxRIGHT | wxALIGN_CENTER_VERTICAL, 4);
    outButtons->Add(none, 0, wxALIGN_CENTER_VERTICAL);
    outBox->Add(outButtons, 0, wxALL, 4);
    left->Add(outBox, 1, wxEXPAND | wxBOTTOM, 4);

    using Place = OutputFolderChooser::Place;
    // The position of a choice is what params_.Folder stores: 0 for the new folder on the desktop,
    // 1 for the folder given in the text box. OnStart relies on 1 meaning the given folder.
    folder_ = std::make_unique<OutputFolderChooser>(
        this, right,
        OutputFolderChooser::Options{
            .Title = W("(2) 抽出結果ファイルの保存場所"),
            .Choices = {{Place::DesktopNewFolder, W("デスクトップの「新規フォルダ」(&Y)")},
                        {Place::Folder, W("右のフォルダ(&V)")}},
            .BrowseLabel = W("参照(&U)"),
            .OpenLabel = W("場所を開く(&O)"),
            .BrowseId = 1019,
            .OpenId = 1020});
    auto* nameBox = new wxStaticBoxSizer(wxHORIZONTAL, this, W("(3) 抽出結果ファイル名"));
    fileName_ = new wxTextCtrl(nameBox->GetStaticBox(), kFileNameId, "", wxDefaultPosition, wxSize(200, -1));
    // The caption shows the time at which the dialog was built. A click takes the time anew, so
    // the name set may be later than the caption.
    timeButton_ = new wxButton(nameBox->GetStaticBox(), 1022, WxFromUtf8(NowText()));
    timeButton_->SetToolTip(W("ファイル名に西暦年月日時分をセットします"));
    nameBox->Add(fileName_, 1, wxALL | wxALIGN_CENTER_VERTICAL, 2);
    nameBox->Add(new wxStaticText(nameBox->GetStaticBox(), wxID_ANY, ".CSV"), 0, wxALIGN_CENTER_VERTICAL);
    nameBox->Add(timeButton_, 0, wxLEFT, 8);
    right->Add(nameBox, 0, wxEXPAND | wxBOTTOM, 4);
    auto* optBox = new wxStaticBoxSizer(wxVERTICAL, this, W("(4) オプション"));
    addFileName_ =
        new wxCheckBox(optBox->GetStaticBox(), 1037, W("最終フィールドに抽出元ファイル名をつける(&T)"));
    addMidashi_ = new wxCheckBox(optBox->GetStaticBox(), 1040, W("見出しを第1レコードに出力する(&G)"));
    optBox->Add(addFileName_, 0, wxALL, 2);
    optBox->Add(addMidashi_, 0, wxALL, 2);
    right->Add(optBox, 0, wxEXPAND | wxBOTTOM, 4);

    Bind(
        wxEVT_BUTTON,
        [this](wxCommandEvent&) {
            std::string folder;
            std::vector<std::string> names;
            // AddSourceFiles puts folder and name together as they are, so JoinPath with an empty
            // name is used to end the folder with its separator.
            if (SelectFilesToOpen(folder, names, 0) > 0) AddSourceFiles(JoinPath(folder, ""), names);
        },
        1002);
    Bind(
        wxEVT_BUTTON,
        [this](wxCommandEvent&) {
            DeleteSelectedListItems(files_);
            files_->SetColumnWidth(ColPath, 0);
            // The output columns go only when the list becomes empty. If other files remain, the
            // columns stay those of the file that was listed first, even when that one was
            // removed.
            if (files_->GetItemCount() == 0) ClearOutputFields();
        },
        1021);
    files_->Bind(wxEVT_LIST_COL_CLICK, &CPickRec::OnFileHeaderClick, this);
    // A click on a heading of the preview toggles the output of that column. The column number can
    // be -1 for a click beside the headings, hence the lower bound.
    fields_->Bind(wxEVT_LIST_COL_CLICK, [this](wxListEvent& e) {
        const int c = e.GetColumn();
        if (c >= 0 && c < static_cast<int>(params_.OutputFlags.size()))
            SetOutputFlag(c, params_.OutputFlags[static_cast<size_t>(c)] ? 0 : 1);
    });
    for (int flag : {1, 0})
        Bind(
            wxEVT_BUTTON,
            [this, flag](wxCommandEvent&) {
                for (int c = 0; c < params_.OutputFieldCount; ++c) SetOutputFlag(c, flag);
            },
            flag ? 1017 : 1018);
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { OnTitlesFromFile(); }, 1027);
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { OnCheckButton(); }, 1023);
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { fileName_->ChangeValue(WxFromUtf8(NowText())); }, 1022);
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { SaveSettingsFile(); }, 1024);
    Bind(
        wxEVT_BUTTON,
        [this](wxCommandEvent&) {
            const std::string path =
                SelectFileToOpen("レコード抽出用設定ファイル(*.prs)|*.prs||", "ファイル名を指定");
            if (!path.empty() && LoadSettingsFile(path) == 1) {
                // Set after the load, because ApplySettings replaces params_ as a whole. A set-up
                // that was not read completely is not remembered as the last one.
                params_.LastPath = path;
                params_.SaveLastPath(App().GetProfile());
                lastSettings_->Enable();
            }
        },
        1026);
    Bind(
        wxEVT_BUTTON,
        [this](wxCommandEvent&) {
            // A copy, because loading overwrites params_ and with it the string LastPath.
            const std::string last = params_.LastPath;
            if (!last.empty()) LoadSettingsFile(last);
        },
        1029);
}

CPickRec::~CPickRec() = default;

// Loads the stored parameters and shows them, with the first condition in the panel. The field
// spins are not filled here: their range is still 0 to 0, and SetFirstFile sets them from
// params_.Cond once the columns are known.
bool CPickRec::InitShori() {
    params_.Load(App().GetProfile());
    (params_.AllRec ? allRec_ : sampled_)->SetValue(true);
    startRec_->SetValue(params_.StartRec);
    kankaku_->SetValue(params_.Kankaku);
    current_ = 0;
    selectors_[0]->SetValue(true);
    ShowCondition(0);
    for (int i = 0; i < PickConditionCount; ++i) selectors_[i]->SetLabel(SelectorLabel(i, i == 0));
    (params_.And ? and_ : or_)->SetValue(true);
    folder_->Select(params_.Folder == 1 ? 1 : 0);
    folder_->SetFolderText(params_.FolderPath);
    fileName_->ChangeValue(WxFromUtf8(params_.FileName));
    addFileName_->SetValue(params_.AddFileName != 0);
    addMidashi_->SetValue(params_.AddMidashi != 0);
    if (!params_.LastPath.empty()) lastSettings_->Enable();
    // The list is empty at this point, so there is nothing to start on and no column to choose.
    EnableFirstFileControls(false);
    // The selector captions and the panel title are empty until now, so the size of the dialog can
    // be worked out only after they are set.
    Layout();
    Fit();
    return true;
}

// Switches what needs the columns of a first file: start, titles from a file, and the field spins.
// The start button is not created by this constructor, so it is looked up by its id and may be
// absent.
void CPickRec::EnableFirstFileControls(bool on) {
    if (wxWindow* startButton = FindWindow(wxID_OK)) startButton->Enable(on);
    titlesButton_->Enable(on);
    for (wxSpinCtrl* s : fieldSpins_) s->Enable(on);
}

// Back to the state before a first file: no columns, flags, titles or kept line. The conditions in
// params_.Cond stay, so the next first file gets them again.
void CPickRec::ClearOutputFields() {
    fields_->SetRows({}, 0);
    params_.OutputFieldCount = 0;
    params_.OutputFlags.clear();
    params_.Titles.clear();
    firstLine_.clear();
    EnableFirstFileControls(false);
}

// Compares with the hidden path column, so two files of the same name in different folders both
// count as new.
bool CPickRec::IsFileListed(const std::string& path) const {
    for (long r = 0; r < files_->GetItemCount(); ++r)
        if (SamePathText(PathFromWx(files_->GetItemText(r, ColPath)), path)) return true;
    return false;
}

// Makes the output columns from a file. Every column starts selected and is titled by its number,
// so three columns give the flags 1, 1, 1 and the titles "1", "2", "3". Returns 0 if the preview
// cannot be loaded, and then leaves the flags and titles in params_ as they were.
int CPickRec::SetHeaderFile(const std::string& path) {
    int count = 0;
    if (!LoadCsvPreviewList(this, path, fields_, count, 0)) return 0;
    params_.OutputFieldCount = count;
    params_.OutputFlags.assign(static_cast<size_t>(count), 1);
    params_.Titles.clear();
    for (int c = 0; c < count; ++c) params_.Titles.push_back(std::to_string(c + 1));
    // Kept as read, in CP932 bytes, so that OnCheckButton can cut a sample out of it without
    // opening the file again.
    firstLine_ = ReadFirstLine(path);
    ShowTitles();
    return 1;
}

// Called while the list is still empty, for the file that is to become its first row. On failure
// the controls stay disabled and the caller goes on to the next file.
int CPickRec::SetFirstFile(const std::string& path) {
    if (!SetHeaderFile(path)) return 0;
    EnableFirstFileControls(true);
    for (int i = 0; i < PickConditionCount; ++i) {
        // The range must be set before the value: a spin control does not take a value outside its
        // range, and the old range may be 0 to 0 or belong to a file with fewer columns.
        SetSpinRange(fieldSpins_[i], 0, params_.OutputFieldCount);
        fieldSpins_[i]->SetValue(params_.Cond[i].Field);
    }
    return 1;
}

// Rewrites each heading as title plus check mark. Titles are held in CP932 and converted only for
// display. Flags and titles must both have an entry for each output column, which SetHeaderFile
// provides.
void CPickRec::ShowTitles() {
    for (int c = 0; c < params_.OutputFieldCount && c < fields_->GetColumnCount(); ++c) {
        wxListItem item;
        item.SetMask(wxLIST_MASK_TEXT);
        item.SetText(WxFromUtf8(Cp932ToUtf8(params_.Titles[static_cast<size_t>(c)])) +
                     (params_.OutputFlags[static_cast<size_t>(c)] ? W(" ☑") : W(" ☐")));
        fields_->SetColumn(c, item);
    }
    AutoSizeListColumns(fields_);
}

// A column outside the flags is ignored, so callers may pass one without a check. The headings are
// redrawn at once because the check mark is part of their text.
void CPickRec::SetOutputFlag(int column, int flag) {
    if (column < 0 || column >= static_cast<int>(params_.OutputFlags.size())) return;
    params_.OutputFlags[static_cast<size_t>(column)] = flag;
    ShowTitles();
}

// Appends the files not yet listed. The folder must end with its separator. The first file
// accepted into an empty list defines the output columns; if it cannot be previewed it is skipped
// and the next name is tried in its place.
void CPickRec::AddSourceFiles(const std::string& folder, const std::vector<std::string>& names) {
    const long before = files_->GetItemCount();
    int added = 0;
    for (const std::string& name : names) {
        const std::string path = folder + name;
        if (IsFileListed(path)) continue;
        if (files_->GetItemCount() == 0 && !SetFirstFile(path)) continue;
        wxFileName fn(WxFromPath(GetShortPathIfLong(path)));
        wxDateTime modified;
        // A file that is gone or whose times cannot be read gets no row. The long path was
        // shortened above just for this query; the row keeps the path as given.
        if (!fn.FileExists() || !fn.GetTimes(nullptr, &modified, nullptr)) continue;
        const long row =
            files_->InsertItem(files_->GetItemCount(), wxString::Format("%ld", before + added + 1));
        files_->SetItem(row, ColName, WxFromUtf8(name));
        files_->SetItem(row, ColDate, modified.Format("%Y/%m/%d %H:%M"));
        files_->SetItem(row, ColPath, WxFromPath(path));
        ++added;
    }
    if (added > 0) {
        AutoSizeListColumns(files_);
        files_->SetColumnWidth(ColPath, 0);
    }
}

// Takes at most MaxFilesAtOnce paths; a longer drop brings a message and the rest is left out.
// Folders are passed over, while a path that cannot be split ends the drop, with the files before
// it staying listed.
void CPickRec::OnDropped(const std::vector<std::string>& paths) {
    if (paths.size() > static_cast<size_t>(MaxFilesAtOnce))
        MessageBoxById(this, "", 30112, mb::Ok | mb::IconInformation);
    std::string folder;
    std::vector<std::string> names;
    for (size_t i = 0; i < paths.size() && i < static_cast<size_t>(MaxFilesAtOnce); ++i) {
        // Taken whole, each in its own folder.
        std::string folder, name;
        if (!SplitFolderAndName(paths[i], folder, name)) break;
        if (GetPathStatus(paths[i]).IsDirectory) continue;
        AddSourceFiles(folder, {name});
    }
}

// Sorts by name or date, and each click on the same heading reverses that column's direction. Rows
// are renumbered afterwards because their order is the order in which Sources hands the files to
// the run. The output columns are not rebuilt, whichever file comes first now.
void CPickRec::OnFileHeaderClick(wxListEvent& event) {
    const int c = event.GetColumn();
    if (c != ColName && c != ColDate) return;
    int& dir = c == ColName ? sortName_ : sortDate_;
    dir = dir ? 0 : 1;
    if (SortListByColumn(this, files_, c, dir)) RenumberListRows(files_);
}

std::vector<PickSource> CPickRec::Sources() const {
    // The column of paths holds each path's bytes; the shown name may differ from them.
    std::vector<PickSource> out;
    for (long r = 0; r < files_->GetItemCount(); ++r) {
        std::string path = PathFromWx(files_->GetItemText(r, ColPath));
        // Taken before the path is moved into the result on the next line.
        std::string name = NameOf(path);
        out.push_back({std::move(path), std::move(name)});
    }
    return out;
}

// Fills the shared panel from one stored condition. It changes neither current_ nor the selector
// captions nor the field spins; callers see to those. Text in the panel that was not stored before
// is lost.
void CPickRec::ShowCondition(int index) {
    const PickCondition& c = params_.Cond[static_cast<size_t>(index)];
    // Stored numbers can come from a profile or a set-up file, so they are clamped before they
    // index the buttons: a Kijun of 7 selects the last method, index 3.
    methods_[static_cast<size_t>(std::clamp(c.Kijun, 0, 3))]->SetValue(true);
    ranges_[static_cast<size_t>(std::clamp(c.RangeType, 0, 3))]->SetValue(true);
    SetDataText(char1_, c.CharRange1);
    SetDataText(char2_, c.CharRange2);
    SetDataText(num1_, c.NumRange1);
    SetDataText(num2_, c.NumRange2);
    SetDataText(rightMoji_, c.RightMoji);
    SetDataText(moji_, c.Moji);
    start_->SetValue(std::clamp(c.Start, 0, 99));
    length_->SetValue(std::clamp(c.Length, 1, 99));
    panelTitle_->SetLabel(
        WxFromUtf8("対照フィールド【" + std::to_string(index + 1) + "】内の対照範囲と対照方法"));
}

// Copies the panel into one condition and returns 1, or reports what is missing, moves the focus
// there and returns 0. The index must be the condition the panel shows. Values are stored as they
// are reached, so after a refusal those before the missing one are already in params_.
int CPickRec::StoreCondition(int index) {
    PickCondition& c = params_.Cond[static_cast<size_t>(index)];
    c.Field = std::clamp(fieldSpins_[static_cast<size_t>(index)]->GetValue(), 0, params_.OutputFieldCount);
    // Returns 0 so that a check can report, set the focus and leave the method in one statement.
    auto refuse = [this](const char* what, wxWindow* focus) {
        MessageBoxById(this, what, 30353, mb::Ok | mb::IconInformation);
        focus->SetFocus();
        return 0;
    };
    c.Kijun = 0;
    for (int k = 0; k < 4; ++k)
        if (methods_[static_cast<size_t>(k)]->GetValue()) c.Kijun = k;
    c.CharRange1 = DataText(char1_);
    c.CharRange2 = DataText(char2_);
    // Refused only if both bounds are empty; "A" with no upper bound is accepted. With field 0 the
    // condition is unused and no check applies, so it can be left half filled.
    if (c.Field >= 1 && c.Kijun == 0 && c.CharRange1.empty() && c.CharRange2.empty())
        return refuse("下限と上限の両方を", char1_);
    c.NumRange1 = DataText(num1_);
    c.NumRange2 = DataText(num2_);
    if (c.Field >= 1 && c.Kijun == 1 && c.NumRange1.empty() && c.NumRange2.empty())
        return refuse("下限と上限の両方を", num1_);
    c.RangeType = 0;
    for (int k = 0; k < 4; ++k)
        if (ranges_[static_cast<size_t>(k)]->GetValue()) c.RangeType = k;
    c.RightMoji = DataText(rightMoji_);
    // Ranges 1 and 2 are cut at the delimiter and mean nothing without one. The other two do not
    // use it, so an empty box passes there.
    if (c.Field >= 1 && (c.RangeType == 1 || c.RangeType == 2) && c.RightMoji.empty())
        return refuse("右の文字を", rightMoji_);
    c.Start = std::clamp(start_->GetValue(), 0, 99);
    c.Length = std::clamp(length_->GetValue(), 1, 99);
    c.Moji = DataText(moji_);
    if (c.Field >= 1 && (c.Kijun == 2 || c.Kijun == 3) && c.Moji.empty())
        return refuse("指定文字列を", moji_);
    return 1;
}

// Switches the panel to another condition. The old one must be stored first, since both use the
// same controls and ShowCondition overwrites them.
void CPickRec::SelectCondition(int index) {
    if (index == current_) return;
    if (!StoreCondition(current_)) {
        // The click has already moved the mark to the new selector, so a refusal puts it back on
        // the condition still shown. SetValue sends no radio event, so this does not call the
        // method again.
        selectors_[static_cast<size_t>(current_)]->SetValue(true);
        return;
    }
    ShowCondition(index);
    selectors_[static_cast<size_t>(current_)]->SetLabel(SelectorLabel(current_, false));
    selectors_[static_cast<size_t>(index)]->SetLabel(SelectorLabel(index, true));
    current_ = index;
    // The caption of the shown condition is wider than the others, so the row is laid out again.
    Layout();
}

// Copies all controls into params_ and returns 1 if they make a usable set-up, 0 after a message
// otherwise. Parts are written to the profile on the way, so the sampling values are kept even if
// a later check refuses.
int CPickRec::CheckAndStoreSettings() {
    Profile& profile = App().GetProfile();
    PickRecParams& p = params_;
    p.ByteMoji = ByteUnits(); // the unit button keeps it in the profile itself
    p.AllRec = allRec_->GetValue() ? 1 : 0;
    p.StartRec = std::clamp(startRec_->GetValue(), 1, 99);
    p.Kankaku = std::clamp(kankaku_->GetValue(), 1, 99);
    p.SaveSampling(profile);
    // At least one column must be selected for output.
    if (p.OutputFieldCount < 1 ||
        std::none_of(p.OutputFlags.begin(), p.OutputFlags.end(), [](int f) { return f; })) {
        MessageBoxById(this, "", 30456, mb::Ok | mb::IconError);
        return 0;
    }
    bool any = false;
    for (int i = 0; i < PickConditionCount; ++i) {
        // Each condition has its own field spin that can be changed without showing the condition,
        // so all of them are read here and not just the current one.
        p.Cond[static_cast<size_t>(i)].Field =
            std::clamp(fieldSpins_[static_cast<size_t>(i)]->GetValue(), 0, p.OutputFieldCount);
        any = any || p.Cond[static_cast<size_t>(i)].Field >= 1;
    }
    if (!any) {
        MessageBoxById(this, "", 30352, mb::Ok | mb::IconError);
        return 0;
    }
    p.And = and_->GetValue() ? 1 : 0;
    p.SaveAnd(profile);
    // Only the shown condition can differ from params_ apart from its field; the others were
    // stored when the user switched away from them.
    if (!StoreCondition(current_)) return 0;
    // Must follow StoreCondition, so that the bounds are parsed from the texts just taken over.
    for (PickCondition& c : p.Cond) c.ParseBounds();
    p.Folder = folder_->Selected();
    p.FolderPath = folder_->FolderText();
    std::string name = Utf8FromWx(fileName_->GetValue());
    p.FileName = name;
    p.AddFileName = addFileName_->GetValue() ? 1 : 0;
    p.AddMidashi = addMidashi_->GetValue() ? 1 : 0;
    // The profile keeps the name as typed. Only after this is a trailing ".csv" cut off, so
    // "abc.CSV" is remembered in full while the run gets "abc".
    p.Save(profile);
    if (EndsWithNoCase(name, ".csv")) name.resize(name.size() - 4);
    if (!ValidateFileName(name, this, kFileNameId)) return 0;
    p.FileName = name;
    return 1;
}

// Checks the settings, settles the target folder, runs the extraction and then offers to show the
// folder. Each step that fails or is refused ends the start with the dialog still open for
// correction.
void CPickRec::OnStart() {
    if (!CheckAndStoreSettings()) return;
    const std::vector<PickSource> sources = Sources();
    if (params_.Folder == 1 && params_.FolderPath.empty()) {
        Refuse(30088, folder_->FolderBox());
        return;
    }
    // The result must not name a listed file: the run would overwrite it while reading it.
    if (params_.Folder == 1 &&
        ResultIsSource(PickResultPath(params_.FolderPath, params_.FileName), sources)) {
        MessageBoxById(this, "抽出結果ファイルと抽出元ファイルを", 30131, mb::Ok | mb::IconError);
        fileName_->SetFocus();
        return;
    }
    std::string folder;
    if (!folder_->Resolve(folder)) return;
    // Built from the resolved folder, because with the first choice the folder is not known from
    // params_.
    const std::string result = PickResultPath(folder, params_.FileName);
    FilesRead read;
    // The run fills read with what it learned about the files, and the offer below needs it, so it
    // is made only after a successful run.
    if (!RunReadOnly([&] { return RunExtraction(this, params_, sources, result, &read) == 1; })) return;
    OfferToShowFolderAfterReading(this, folder, read);
}

// Shows what the start and length would cut out of the current condition's field in the first
// record. It uses the values in the controls, stored or not, and does nothing for field 0.
void CPickRec::OnCheckButton() {
    const int n = fieldSpins_[static_cast<size_t>(current_)]->GetValue();
    if (n <= 0) return;
    const std::string field(TokenView(firstLine_, n, ','));
    // Positions count from 0: in byte units start 2 and length 3 cut "CDE" out of "ABCDEFG", and a
    // start at or past the end gives an empty text. Bytes are those of CP932, so a cut may fall
    // inside a two-byte character; the other unit counts whole characters.
    const int start = std::clamp(start_->GetValue(), 0, 99);
    const int length = std::clamp(length_->GetValue(), 1, 99);
    std::string cut;
    if (ByteUnits())
        cut =
            static_cast<size_t>(start) < field.size() ? field.substr(static_cast<size_t>(start), length) : "";
    else
        cut = MidChars(field, start, length);
    MessageBoxById(this, Cp932ToUtf8(cut) + "\n", 30355, mb::Ok | mb::IconInformation);
}

// Takes the first record of another file as titles for the existing columns. The flags and the
// number of columns do not change.
void CPickRec::OnTitlesFromFile() {
    const std::string path = SelectFileToOpen("コンマ区切りファイル(*.csv)|*.csv|全てのファイル (*.*)|*.*||",
                                              "見出しのファイルを指定");
    if (path.empty()) return;
    OtherFileReader in;
    if (!OpenOtherFile(this, path, in)) return;
    std::string_view line;
    if (!in.Next(line)) {
        // No first line can mean an empty file or a failed read. The message for a file without
        // records is shown only if CheckReadToEnd confirms that reading reached the end.
        if (CheckReadToEnd(this, path + "\n", in))
            MessageBoxById(this, "ファイルの", 30702, mb::Ok | mb::IconError);
        return;
    }
    std::vector<std::string_view> segments;
    // One field more than there are commas: "a,b,c" has two commas and gives three titles.
    SplitFieldViews(line, ',', CountDelimiters(line, ',') + 1, segments);
    // Stops at the shorter of the two. With two titles for three columns the third keeps its
    // present title, and titles beyond the last column are dropped. The text is copied because the
    // segments are only views.
    for (int c = 0; c < params_.OutputFieldCount && c < static_cast<int>(segments.size()); ++c)
        params_.Titles[static_cast<size_t>(c)].assign(segments[static_cast<size_t>(c)]);
    ShowTitles();
}

// Saves under the same checks as a start, so a set-up that could not be run is not written either.
// The order of the listed files goes into it through Sources.
void CPickRec::SaveSettingsFile() {
    if (!CheckAndStoreSettings()) return;
    const std::string path =
        SelectFileToSave("レコード抽出用設定ファイル(*.prs)|*.prs||", "ファイル名を指定", "prs", "");
    if (path.empty()) return;
    if (WriteSettingsFile(this, path, params_, Sources()))
        MessageBoxById(this, "", 30458, mb::Ok | mb::IconInformation);
}

int CPickRec::LoadSettingsFile(const std::string& path) {
    PickSettings s;
    // Starts from the present parameters, so anything the reading leaves untouched keeps its
    // current value.
    s.Params = params_;
    if (!ReadSettingsFile(this, path, s)) return 0;
    // Applied even if the set-up turned out incomplete; the return value tells the caller whether
    // it was complete.
    ApplySettings(s);
    // What the set-up lists and is not there now is passed over, and named.
    NameMissingPlaces(this, s);
    return s.Complete ? 1 : 0;
}

// Replaces the whole dialog state with a set-up. The order matters: empty the list, take over the
// parameters, add the files, and only then restore titles and flags, since adding the first file
// resets both.
void CPickRec::ApplySettings(const PickSettings& s) {
    // The list has to be empty before files are added, because only then does AddSourceFiles build
    // the columns from the first of them.
    if (files_->GetItemCount() > 0) {
        files_->DeleteAllItems();
        ClearOutputFields();
    }
    const PickRecParams& q = s.Params;
    // The unit of positions stays as it is set in the dialog; the one in the set-up is not taken
    // over.
    const int byteMoji = params_.ByteMoji;
    params_ = q;
    params_.ByteMoji = byteMoji;
    (q.AllRec ? allRec_ : sampled_)->SetValue(true);
    startRec_->SetValue(q.StartRec);
    kankaku_->SetValue(q.Kankaku);
    for (int i = 0; i < PickConditionCount; ++i)
        fieldSpins_[static_cast<size_t>(i)]->SetValue(q.Cond[i].Field);
    ShowCondition(current_);
    (q.And ? and_ : or_)->SetValue(true);
    folder_->Select(q.Folder != 0 ? 1 : 0);
    folder_->SetFolderText(q.FolderPath);
    fileName_->ChangeValue(WxFromUtf8(q.FileName));
    addFileName_->SetValue(q.AddFileName != 0);
    addMidashi_->SetValue(q.AddMidashi != 0);
    // The assignment above also brought in the set-up's columns, but no file backs them yet. If
    // none of the listed files can be added, the count stays 0 and the loop over the columns does
    // nothing.
    params_.OutputFieldCount = 0;
    params_.OutputFlags.clear();
    params_.Titles.clear();
    for (const std::string& path : s.Paths) {
        std::string folder, name;
        // Paths that are no longer regular files are left out here; LoadSettingsFile names them
        // afterwards.
        if (!GetPathStatus(path).IsRegular || !SplitFolderAndName(path, folder, name)) continue;
        AddSourceFiles(folder, {name});
    }
    // Titles and flags of the columns the first file made.
    for (int c = 0; c < params_.OutputFieldCount; ++c) {
        // Read from q, as params_ now holds the defaults of the first file. With five stored
        // titles and three columns the first three are used; with two, the third column keeps its
        // title "3" and stays selected.
        if (c < static_cast<int>(q.Titles.size())) params_.Titles[static_cast<size_t>(c)] = q.Titles[c];
        if (c < static_cast<int>(q.OutputFlags.size()))
            params_.OutputFlags[static_cast<size_t>(c)] = q.OutputFlags[c];
    }
    ShowTitles();
}

} // namespace dv
