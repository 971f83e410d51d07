// The view's context menus and its command map: which sub-menu a right click
// opens, the items of each sub-menu with their greying and checks, and the
// commands the view runs itself. Items of commands that other parts of the
// program provide are enabled only once a hook is set in CommandHooks.
#include <wx/accel.h>
#include <wx/log.h>
#include <wx/menu.h>

#include <cstring>
#include <memory>

#include "common/AppState.h"
#include "common/Tables.h"
#include "platform/WxPopupMenu.h"
#include "platform/WxText.h"
#include "view/ChildView.h"
#include "view/ViewCommands.h"

namespace {

// One row of the static menu table. Rows of one menu appear in table order, because
// BuildContextMenu walks the whole table and keeps the rows whose Menu matches. A command number
// may stand in several menus, as 499 does, and each menu can grey it by its own rule.
struct MenuItem {
    ViewMenu Menu;
    // Rows with the same label in one menu share a single pop-up, matched by the text itself, so a
    // label spelled differently in one row would open a second pop-up. The pop-up takes the place
    // of its first row.
    const char* Group; // pop-up sub-menu label inside the menu; null: the menu itself
    // The number is the program's command number, before MenuItemId shifts it for the toolkit.
    int Id;            // 0: separator
    // UTF-8 text, null in a separator row. A TAB parts the caption from a key or mouse hint, which
    // MenuLabel may fold into the caption.
    const char* Label;
};

// Pastes the bare enumerator name after ViewMenu::, so SEP(View) becomes a row of the View menu.
// Group is null, so a separator made this way stands in the menu itself and not in a pop-up.
#define SEP(menu)                                                                                            \
    { ViewMenu::menu, nullptr, 0, nullptr }

// Items of the seven sub-menus. Labels as the program shows them.
const MenuItem MenuItems[] = {
    // NO_OPEN
    {ViewMenu::NoOpen, nullptr, 499, "貼り付け(&V)\tCtrl + V"},
    SEP(NoOpen),
    {ViewMenu::NoOpen, nullptr, 904, "サンプルをセット(Noなし)"},
    {ViewMenu::NoOpen, nullptr, 905, "サンプルをセット(Noあり)"},
    // VIEW
    {ViewMenu::View, nullptr, 594, "このフィールドテキストを編集(&E)\tWClick"},
    {ViewMenu::View, nullptr, 631, "このフィールドテキストを語句1へ(&1)"},
    {ViewMenu::View, nullptr, 632, "このフィールドテキストを語句2へ(&2)"},
    SEP(View),
    {ViewMenu::View, nullptr, 499, "貼り付け(&V)\tCtrl + V"},
    SEP(View),
    {ViewMenu::View, nullptr, 604, "第1レコードにフィールド№挿入(&Y)"},
    {ViewMenu::View, nullptr, 348, "第1フィールドに一連番号挿入(&N)"},
    SEP(View),
    {ViewMenu::View, nullptr, 577, "すべてのレコードを選択(&R)\tCtrl + R"},
    {ViewMenu::View, nullptr, 673, "第2レコードからすべてを選択(&2)\tCtrl + S"},
    {ViewMenu::View, nullptr, 635, "すべてのフィールドを選択(&F)\tCtrl + F"},
    {ViewMenu::View, nullptr, 494, "すべてを選択(&A)\tCtrl + A"},
    {ViewMenu::View, nullptr, 579, "フィールド選択を解除(&F)\tShift + F"},
    {ViewMenu::View, nullptr, 496, "すべての選択を解除(&A)\tEsc"},
    SEP(View),
    {ViewMenu::View, nullptr, 469, "最上段レコード指定(&J)"},
    // SEL_RECORD
    {ViewMenu::SelRecord, nullptr, 465, "選択レコード削除(&D)\tDelete"},
    {ViewMenu::SelRecord, nullptr, 526, "選択レコードを残して他を削除(&G)"},
    SEP(SelRecord),
    {ViewMenu::SelRecord, nullptr, 757, "選択レコードをクリップボードへコピー(&C)"},
    {ViewMenu::SelRecord, nullptr, 758, "選択レコードをTAB区切りにしてコピー(&T)"},
    {ViewMenu::SelRecord, nullptr, 759, "選択レコードをクリップボードへ追加コピー(&H)"},
    {ViewMenu::SelRecord, nullptr, 760, "選択レコードをTAB区切りにして追加コピー(&J)"},
    {ViewMenu::SelRecord, nullptr, 761, "クリップボード内のテキストをファイルに保存(&N)"},
    {ViewMenu::SelRecord, nullptr, 752, "選択レコードを名前を付けて保存(&S)"},
    {ViewMenu::SelRecord, nullptr, 499, "貼り付け(&V)\tCtrl + V"},
    SEP(SelRecord),
    {ViewMenu::SelRecord, nullptr, 776, "このレコードから最終レコードまでを選択(&9)\tCtrl + Shift + End"},
    {ViewMenu::SelRecord, nullptr, 777, "このレコードから第1レコードまでを選択(&1)\tCtrl + Shift + Home"},
    {ViewMenu::SelRecord, nullptr, 578, "レコード選択を解除(&R)\tShift + R"},
    {ViewMenu::SelRecord, nullptr, 496, "すべての選択を解除(&A)\tEsc"},
    // SEL_FIELD
    {ViewMenu::SelField, nullptr, 529, "選択フィールド削除(&D)\tDelete"},
    {ViewMenu::SelField, nullptr, 751, "選択フィールドを残して他を削除(&G)"},
    {ViewMenu::SelField, nullptr, 33821, "選択フィールドを切り取り(&X)"},
    {ViewMenu::SelField, nullptr, 33820, "選択フィールドをコピー(&E)"},
    {ViewMenu::SelField, nullptr, 33824, "このフィールドの左に貼り付け(&L) "},
    {ViewMenu::SelField, nullptr, 33825, "このフィールドの右に貼り付け(&R) "},
    SEP(SelField),
    {ViewMenu::SelField, "クリップボードへコピー", 757, "選択レコード(&0)"},
    {ViewMenu::SelField, "クリップボードへコピー", 762, "選択フィールド(&1)"},
    {ViewMenu::SelField, "クリップボードへコピー", 763, "選択フィールド[TAB区切りで](&2)"},
    {ViewMenu::SelField, "クリップボードへコピー", 755, "選択レコードの選択フィールド(&3)"},
    {ViewMenu::SelField, "クリップボードへコピー", 756, "選択レコードの選択フィールド[TAB区切りで](&4)"},
    {ViewMenu::SelField, nullptr, 761, "クリップボード内のテキストをファイルに保存(&N)"},
    {ViewMenu::SelField, nullptr, 499, "貼り付け(&V)\tCtrl + V"},
    SEP(SelField),
    {ViewMenu::SelField, "フィールド追加", 909, "左に追加(&L)"},
    {ViewMenu::SelField, "フィールド追加", 910, "右に追加(&R)"},
    {ViewMenu::SelField, "指定文字列挿入", 917, "左に追加(&L)"},
    {ViewMenu::SelField, "指定文字列挿入", 918, "右に追加(&R)"},
    {ViewMenu::SelField, "'0'の付加・削除", 530, "最大フィールド長に合せて前部に'0'を付加(&A)"},
    {ViewMenu::SelField, "'0'の付加・削除", 528, "前部の'0'を削除(&D)"},
    {ViewMenu::SelField, "'0'の付加・削除", 778, "数字左側の'0'を削除(&L)"},
    {ViewMenu::SelField, "スペースの付加・削除", 689, "最大フィールド長に合せて前部に半角スペースを付加(&T)"},
    {ViewMenu::SelField, "スペースの付加・削除", 690, "数字として前部に半角スペース付加(&N)"},
    {ViewMenu::SelField, "スペースの付加・削除", 645, "全角スペースを削除(&Z)"},
    {ViewMenu::SelField, "スペースの付加・削除", 646, "半角スペースを削除(&H)"},
    {ViewMenu::SelField, "スペースの付加・削除", 644, "全角と半角スペースを削除(&S)"},
    {ViewMenu::SelField, "スペースの付加・削除", 691, "下の2条件でスペース削除(&D)"},
    {ViewMenu::SelField, "スペースの付加・削除", 911, "　半角のみ(&1)"},
    {ViewMenu::SelField, "スペースの付加・削除", 912, "　全角のみ(&2)"},
    {ViewMenu::SelField, "スペースの付加・削除", 913, "　半角と全角(&3)"},
    {ViewMenu::SelField, "スペースの付加・削除", 914, "　前部のみ(&6)"},
    {ViewMenu::SelField, "スペースの付加・削除", 915, "　後部のみ(&7)"},
    {ViewMenu::SelField, "スペースの付加・削除", 916, "　前部と後部(&8)"},
    {ViewMenu::SelField, "数値", 562, ",(コンマ)を付加(&A)"},
    {ViewMenu::SelField, "数値", 602, ",(コンマ)を削除(&D)"},
    {ViewMenu::SelField, "数値", 616, "123456789 → 1億2345万6789(&1)"},
    {ViewMenu::SelField, "数値", 617, "123456789 → 1億2345万6789円(&2)"},
    {ViewMenu::SelField, "数値", 618, "123456789 → 1億2345万7000(&3)"},
    {ViewMenu::SelField, "数値", 619, "123456789 → 1億2345万7000円(&4)"},
    {ViewMenu::SelField, "数値", 620, "123456789 → 1億2346万(&5)"},
    {ViewMenu::SelField, "数値", 621, "123456789 → 1億2346万円(&6)"},
    {ViewMenu::SelField, "数値", 622, "1億2345万6789円 → 123456789(&D)"},
    {ViewMenu::SelField, "数値", 796, "10進数 → 2進数(&1)"},
    {ViewMenu::SelField, "数値", 800, "10進数 → 8進数(&2)"},
    {ViewMenu::SelField, "数値", 798, "10進数 → 16進数(&3)"},
    {ViewMenu::SelField, "数値", 797, "2進数 → 10進数(&5)"},
    {ViewMenu::SelField, "数値", 801, "8進数 → 10進数(&6)"},
    {ViewMenu::SelField, "数値", 799, "16進数 → 10進数(&7)"},
    {ViewMenu::SelField, "電話番号", 623, "電話番号としてハイフンを付加(&A)"},
    {ViewMenu::SelField, "電話番号", 624, "ハイフンを削除(&D)"},
    {ViewMenu::SelField, "都道府県", 779, "東京都 → 13,東京都(&0)\t[別フィールド]"},
    {ViewMenu::SelField, "都道府県", 768, "東京都 → 13東京都(&1)"},
    {ViewMenu::SelField, "都道府県", 769, "東京都 → 13 東京都(&2)"},
    {ViewMenu::SelField, "都道府県", 770, "東京都 → 13_東京都(&3)"},
    {ViewMenu::SelField, "日付", 802, "20990101(&1)"},
    {ViewMenu::SelField, "日付", 803, "2099/1/1(&2)"},
    {ViewMenu::SelField, "日付", 804, "2099/01/01(&3)"},
    {ViewMenu::SelField, "日付", 805, "2099.1.1(&4)"},
    {ViewMenu::SelField, "日付", 806, "2099.01.01(&5)"},
    {ViewMenu::SelField, "日付", 807, "2099年1月1日(&6)"},
    {ViewMenu::SelField, "日付", 808, "2099年01月01日(&7)"},
    {ViewMenu::SelField, "日付", 809, "H090101(&A)"},
    {ViewMenu::SelField, "日付", 810, "H9/1/1(&B)"},
    {ViewMenu::SelField, "日付", 811, "H09/01/01(&C)"},
    {ViewMenu::SelField, "日付", 812, "H9.1.1(&D)"},
    {ViewMenu::SelField, "日付", 813, "H09.01.01(&E)"},
    {ViewMenu::SelField, "日付", 814, "H9年1月1日(&F)"},
    {ViewMenu::SelField, "日付", 815, "H09年01月01日(&G)"},
    {ViewMenu::SelField, "日付", 816, "平成9年1月1日(&H)"},
    {ViewMenu::SelField, "日付", 817, "平成09年01月01日(&I)"},
    {ViewMenu::SelField, "日付", 848, "分離 [2099 01 01](&S)"},
    {ViewMenu::SelField, "日付", 849, "分離 [H09 01 01](&T)"},
    {ViewMenu::SelField, "日付", 832, "ランダム(&R)"},
    {ViewMenu::SelField, "曜日", 820, "月曜日(&1)"},
    {ViewMenu::SelField, "曜日", 821, "月(&2)"},
    {ViewMenu::SelField, "曜日", 822, "(月)(&3)"},
    {ViewMenu::SelField, "曜日", 823, "Monday(&6)"},
    {ViewMenu::SelField, "曜日", 824, "Mon.(&7)"},
    {ViewMenu::SelField, "曜日", 825, "(Mon)(&8)"},
    {ViewMenu::SelField, "年齢", 850, "今日現在(&0)"},
    {ViewMenu::SelField, "年齢", 851, "1月1日現在(&1)"},
    {ViewMenu::SelField, "年齢", 852, "4月1日現在(&2)"},
    {ViewMenu::SelField, "年齢", 854, "基準日指定(&9)"},
    {ViewMenu::SelField, "週", 855, "第n週(&A)"},
    {ViewMenu::SelField, "週", 856, "20XX年第n週(&B)"},
    {ViewMenu::SelField, "週", 867, "日曜(&0)"},
    {ViewMenu::SelField, "週", 861, "月曜(&1)"},
    {ViewMenu::SelField, "週", 862, "火曜(&2)"},
    {ViewMenu::SelField, "週", 863, "水曜(&3)"},
    {ViewMenu::SelField, "週", 864, "木曜(&4)"},
    {ViewMenu::SelField, "週", 865, "金曜(&5)"},
    {ViewMenu::SelField, "週", 866, "土曜(&6)"},
    {ViewMenu::SelField, "年度", 884, "1月1日から(&1)"},
    {ViewMenu::SelField, "年度", 885, "2月1日から(&2)"},
    {ViewMenu::SelField, "年度", 886, "3月1日から(&3)"},
    {ViewMenu::SelField, "年度", 887, "4月1日から(&4)"},
    {ViewMenu::SelField, "年度", 888, "5月1日から(&5)"},
    {ViewMenu::SelField, "年度", 889, "6月1日から(&6)"},
    {ViewMenu::SelField, "年度", 890, "7月1日から(&7)"},
    {ViewMenu::SelField, "年度", 891, "8月1日から(&8)"},
    {ViewMenu::SelField, "年度", 892, "9月1日から(&9)"},
    {ViewMenu::SelField, "年度", 893, "10月1日から(&A)"},
    {ViewMenu::SelField, "年度", 894, "11月1日から(&B)"},
    {ViewMenu::SelField, "年度", 895, "12月1日から(&C)"},
    {ViewMenu::SelField, "月", 872, "1月(&1)"},
    {ViewMenu::SelField, "月", 873, "2月(&2)"},
    {ViewMenu::SelField, "月", 874, "3月(&3)"},
    {ViewMenu::SelField, "月", 875, "4月(&4)"},
    {ViewMenu::SelField, "月", 876, "5月(&5)"},
    {ViewMenu::SelField, "月", 877, "6月(&6)"},
    {ViewMenu::SelField, "月", 878, "7月(&7)"},
    {ViewMenu::SelField, "月", 879, "8月(&8)"},
    {ViewMenu::SelField, "月", 880, "9月(&9)"},
    {ViewMenu::SelField, "月", 881, "10月(&A)"},
    {ViewMenu::SelField, "月", 882, "11月(&B)"},
    {ViewMenu::SelField, "月", 883, "12月(&C)"},
    {ViewMenu::SelField, "時刻", 826, "9:23:45 PM(&1)"},
    {ViewMenu::SelField, "時刻", 827, "午後 9時23分45秒(&2)"},
    {ViewMenu::SelField, "時刻", 828, "21:23:45(&3)"},
    {ViewMenu::SelField, "時刻", 829, "21時23分45秒(&4)"},
    {ViewMenu::SelField, "時刻", 847, "フィールド分離 [21 23 45](&S)"},
    {ViewMenu::SelField, "時刻", 833, "ランダム(&R)"},
    {ViewMenu::SelField, "比較", 660, "合致判定(&0)"},
    {ViewMenu::SelField, "比較", 683, "合致判定(&1)\t空白・ハイフン・（）無視"},
    {ViewMenu::SelField, "比較", 687, "合致判定(&2)\t旧字体・新字体を区別せず"},
    {ViewMenu::SelField, "比較", 686, "合致判定(&3)\t大文字・小文字区別せず"},
    {ViewMenu::SelField, "比較", 675, "同位置合致文字数(&S)"},
    {ViewMenu::SelField, "比較", 676, "相違度計算(&L)"},
    {ViewMenu::SelField, "データチェック", 705, "連番(&C)\t(Shift : ↑)"},
    {ViewMenu::SelField, "データチェック", 785, "空欄(&B)"},
    {ViewMenu::SelField, "データチェック", 786, "非空欄(&N)"},
    {ViewMenu::SelField, "データチェック", 787, "同じ文字列(&S)"},
    {ViewMenu::SelField, "データチェック", 788, "異なる文字列(&D)"},
    {ViewMenu::SelField, "データチェック", 789, "同じ文字種(&T)"},
    {ViewMenu::SelField, "データチェック", 790, "異なる文字種(&U)"},
    {ViewMenu::SelField, "データチェック", 869, "ソート[数値として](&1)"},
    {ViewMenu::SelField, "データチェック", 870, "ソート[文字として](&2)"},
    SEP(SelField),
    {ViewMenu::SelField, nullptr, 635, "すべてのフィールドを選択(&F)\tCtrl + F"},
    {ViewMenu::SelField, nullptr, 579, "フィールド選択を解除(&F)\tShift + F"},
    // KETA
    {ViewMenu::Keta, nullptr, 606, "バイト単位(&B)\tF7"},
    {ViewMenu::Keta, nullptr, 607, "フィールド単位(&F)\tF8"},
    SEP(Keta),
    {ViewMenu::Keta, nullptr, 33793, "桁目盛りの非表示(&H)\t上端WClick"},
    // RNO
    {ViewMenu::Rno, nullptr, 33792, "レコード№の非表示(&H)\t左端WClick"},
    SEP(Rno),
    {ViewMenu::Rno, nullptr, 577, "すべてのレコードを選択(&R)\tCtrl + R"},
    {ViewMenu::Rno, nullptr, 673, "第2レコードからすべてを選択(&2)\tCtrl + S"},
    {ViewMenu::Rno, nullptr, 578, "レコード選択を解除(&R)\tShift + R"},
    // BUNKATU_MODE
    {ViewMenu::BunkatuMode, nullptr, 595, "分割モード解除(&C)"},
};
#undef SEP

// The toolkit shows the text after a TAB only when it reads as a key ("F7"); any other
// hint ("Ctrl + R", "空白・ハイフン・（）無視") would vanish, so it stays in the label.
wxString MenuLabel(const char* utf8) {
    // Converted before the TAB is searched, so that the position found counts characters of the
    // wxString and can be used by Left and Mid below.
    wxString label = dv::W(utf8);
    const int tab = label.Find('\t');
    if (tab == wxNOT_FOUND) return label;
    wxLogNull quiet; // the toolkit logs every text it cannot read as a key
    // Only whether Create yields an entry matters here; the unique_ptr frees the entry at once.
    // "フィールド単位(&F)\tF8" reads as a key and is returned with its TAB.
    if (std::unique_ptr<wxAcceleratorEntry>(wxAcceleratorEntry::Create(label))) return label;
    // Two spaces take the place of the TAB: "貼り付け(&V)\tCtrl + V" becomes "貼り付け(&V)  Ctrl + V".
    return label.Left(static_cast<size_t>(tab)) + "  " + label.Mid(static_cast<size_t>(tab) + 1);
}

// Commands the view runs itself.
bool IsBuiltIn(int id) {
    // Keep this list in step with the cases of RunViewCommand. A number listed only here would
    // look enabled but find no case to run it; one with a case only there would be greyed in the
    // menus unless it had a hook. ID_PASTE, ID_COPY_RECORDS and ID_DELETE_SELECTION are absent on
    // purpose of the hook table: they work only through CommandHooks.
    switch (id) {
    case ID_JUMP_TOP:
    case ID_JUMP_END:
    case ID_LINE_START:
    case ID_LINE_END:
    case ID_SELECT_ALL_RECORDS:
    case ID_SELECT_FROM_SECOND:
    case ID_SELECT_ALL_FIELDS:
    case ID_SELECT_ALL:
    case ID_CLEAR_RECORD_SELECTION:
    case ID_CLEAR_FIELD_SELECTION:
    case ID_ALL_SEL_KAIJO:
    case ID_SELECT_TO_LAST:
    case ID_SELECT_TO_FIRST:
    case ID_RNO_HIDE:
    case ID_KETA_HIDE:
    case ID_KETA_BYTE:
    case ID_KETA_FIELD:
    case ID_BUNKATU_OFF:
    case ID_EDIT_COPY:
    case ID_EDIT_CUT:
    case ID_EDIT_PASTE:
        return true;
    default:
        return false;
    }
}

// The six items of the 比較 pop-up, which compare fields with one another and so need at least two
// marked fields. They carry no check mark; those items are told apart by checkedFor in
// BuildContextMenu.
bool IsFieldCheckItem(int id) {
    return id == 660 || id == 683 || id == 687 || id == 686 || id == 675 || id == 676;
}

} // namespace

bool CChildView::HasCommand(int id) const {
    if (IsBuiltIn(id)) return true;
    auto it = CommandHooks.find(id);
    // An entry whose Run is empty counts as no command. The lookup uses find, so asking about an
    // unknown number adds nothing to the table.
    return it != CommandHooks.end() && it->second.Run;
}

// Answers for the command alone; the conditions that depend on the menu and the clicked cell are
// added by enabledFor in BuildContextMenu.
bool CChildView::IsCommandEnabled(int id) const {
    if (!HasCommand(id)) return false;
    // Built-in commands are reported as enabled whatever the state of the data, and a hook stored
    // under such a number is not asked.
    if (IsBuiltIn(id)) return true;
    // HasCommand has succeeded and the number is not built in, so the entry exists and at() cannot
    // throw.
    const auto& enabled = CommandHooks.at(id).Enabled;
    return !enabled || enabled();
}

// Cases that return leave any redraw to the function they call. Only the selection commands leave
// the switch by break, to reach the shared redraw at the end. A new case must choose between the
// two.
void CChildView::RunViewCommand(int id) {
    switch (id) {
    case ID_JUMP_TOP:
        OnJumpTop();
        return;
    case ID_JUMP_END:
        OnJumpEnd();
        return;
    case ID_LINE_START:
        OnLineStart();
        return;
    case ID_LINE_END:
        OnLineEnd();
        return;
    case ID_EDIT_COPY:
        OnEditCopy();
        return;
    case ID_EDIT_CUT:
        OnEditCut();
        return;
    case ID_EDIT_PASTE:
        OnEditPaste();
        return;
    case ID_SELECT_ALL_RECORDS:
    case ID_SELECT_FROM_SECOND:
    case ID_SELECT_ALL_FIELDS:
    case ID_SELECT_ALL:
    case ID_CLEAR_RECORD_SELECTION:
    case ID_CLEAR_FIELD_SELECTION:
    case ID_ALL_SEL_KAIJO:
    case ID_SELECT_TO_LAST:
    case ID_SELECT_TO_FIRST:
        // The clicked record is the anchor for "from this record to the last" and "to the first";
        // ContextMenuAt stores it on a right click on a cell, and it is -1 before any cell was
        // clicked. A false result ends here without a redraw.
        if (!dv::ApplySelectionCommand(Store, id, ClickedCell.Record)) return;
        break;
    // Hiding or switching the ruler or the number column moves the grid itself, so a change needs
    // RecalcLayout and not just a redraw. The last argument tells the command whether a cell is
    // being edited in place.
    case ID_RNO_HIDE:
    case ID_KETA_HIDE:
    case ID_KETA_BYTE:
    case ID_KETA_FIELD:
        // The ruler kind goes to the profile at once, as the shell's ruler command does.
        if (dv::ApplyDisplayCommand(dv::App(), id, EditRecord >= 0)) RecalcLayout();
        return;
    case ID_BUNKATU_OFF:
        SetMultiSplitMode(GetParent(), 0);
        return;
    default: {
        auto it = CommandHooks.find(id);
        // Enabled is asked again at the moment of running, because an accelerator can bring a
        // command here without passing through a menu that would have greyed it.
        if (it != CommandHooks.end() && it->second.Run && IsCommandEnabled(id)) it->second.Run();
        return;
    }
    }
    // Reached only after a selection command that reported success.
    if (Store.IsLoaded()) RedrawGrid();
}

// Makes one sub-menu in a single pass over MenuItems, with checkedFor choosing the kind of item
// and enabledFor its greying, then adds the delimiter list to the View menu. The caller owns the
// returned menu and must delete it; the pop-ups inside belong to it and go with it.
wxMenu* CChildView::BuildContextMenu(ViewMenu which, bool onSelectedRecordCell) {
    dv::AppState& app = dv::App();
    const dv::SelectionRef sel = Selection();
    auto* menu = new wxMenu;
    // Pop-ups already made in this call, by label. The pointers are borrowed: AppendSubMenu hands
    // each pop-up to the menu.
    std::map<std::string, wxMenu*> groups;
    // With comma-separated data, the items that add or remove commas in numbers (562, 602) and the
    // whole delimiter list are greyed.
    const bool comma = app.FieldDelimiter == ",";
    std::string clip;
    // The clipboard is read only for the View menu. For the other menus the test stops at its
    // first half and gives true, so their paste item depends on its hook alone.
    const bool clipboardText = which != ViewMenu::View || app.GetUi().GetClipboardText(clip);
    // A first element of -1 marks an empty list; either list being filled is enough to allow a
    // field paste.
    const bool copiedOrMoved = Grid.CopiedFields[0] != -1 || Grid.MovedFields[0] != -1;

    // Tests the menu as well as the number, so an item becomes a check item only in the menu where
    // it shows a setting. The comparisons below give false or true, which turn into 0 or 1.
    auto checkedFor = [&](int id) -> int { // -1 not a check item, else 0/1
        if (which == ViewMenu::Keta && (id == ID_KETA_BYTE || id == ID_KETA_FIELD))
            return (id == ID_KETA_BYTE ? app.DspKeta == 2 : app.DspKeta == 3) ? 1 : 0;
        if (which != ViewMenu::SelField) return -1;
        // Maps the weekday items to 0 for Sunday through 6 for Saturday: 867 gives 0, 861 (月曜)
        // gives 1 and 866 (土曜) gives 6. Sunday needs its own case because its number follows
        // Saturday's.
        if (id == 867 || (id >= 861 && id <= 866)) return (id == 867 ? 0 : id - 860) == app.Week52First;
        // Months count from 0, so 4月 (875) is checked when Week52MonFirst is 3.
        if (id >= 872 && id <= 883) return id - 872 == app.Week52MonFirst;
        // This trio picks the kind of space and the next one the place in the text, the two
        // conditions item 691 refers to. They are compared with separate settings, so one item in
        // each trio can be checked at the same time.
        if (id >= 911 && id <= 913) return id - 911 == app.DelSpcType;
        if (id >= 914 && id <= 916) return id - 914 == app.DelSpcPos;
        return -1;
    };
    // Starts from IsCommandEnabled and can only switch off, so no rule here can enable a command
    // that has no hook.
    auto enabledFor = [&](int id) {
        bool on = IsCommandEnabled(id);
        if (id == ID_PASTE && !clipboardText) on = false;
        if (which == ViewMenu::View) {
            // These two rules hold for the View menu only; the same commands in the record and
            // field menus are not greyed by them.
            if (id == ID_CLEAR_FIELD_SELECTION && Store.CurrentField == -1) on = false;
            if (id == ID_ALL_SEL_KAIJO && Store.SelFirstRecord == -1) on = false;
        }
        if (which == ViewMenu::SelField) {
            // Pasting to the left or right of a field needs fields that were copied or cut before.
            if ((id == 33824 || id == 33825) && !copiedOrMoved) on = false;
            if (id == 529 && Store.CurrentField == -1) on = false;
            if (IsFieldCheckItem(id) && sel.MarkedFieldCount() < 2) on = false;
            if ((id == 562 || id == 602) && comma) on = false;
            // These copy the marked fields of the selected records, so they are offered only when
            // the clicked cell lies in a selected record.
            if ((id == 755 || id == 756) && !onSelectedRecordCell) on = false;
        }
        return on;
    };

    for (const MenuItem& item : MenuItems) {
        if (item.Menu != which) continue;
        wxMenu* target = menu;
        if (item.Group) {
            // A reference into the map, so the pop-up made below is stored for the later rows of
            // its group. Items 909 and 910 thus land in one "フィールド追加" pop-up, created at 909.
            auto& g = groups[item.Group];
            if (!g) {
                g = new wxMenu;
                menu->AppendSubMenu(g, dv::WxFromUtf8(item.Group));
            }
            target = g;
        }
        // Must come before the label is used, since a separator row has a null Label.
        if (item.Id == 0) {
            target->AppendSeparator();
            continue;
        }
        const int check = checkedFor(item.Id);
        // Only the toolkit sees the shifted number: 33824 becomes 13824. The check and greying
        // rules work on item.Id, and CommandOfMenuItem turns a chosen item back into its command.
        const int itemId = MenuItemId(item.Id);
        const wxString label = MenuLabel(item.Label);
        // The kind is fixed when the item is made; Check may be called only on a check item, hence
        // the same test again on the next line.
        wxMenuItem* mi = check >= 0 ? target->AppendCheckItem(itemId, label) : target->Append(itemId, label);
        if (check >= 0) mi->Check(check == 1);
        mi->Enable(enabledFor(item.Id));
    }
    if (which == ViewMenu::View) {
        // The held delimiters, offered only while the data are not comma-separated.
        auto* delims = new wxMenu;
        // One access key per candidate, by position: the first gets 1, the tenth A. There are 20
        // keys, so DelimiterCandidates must not grow past 20 without more of them.
        const char* keys = "123456789ABCDEFGHIJK";
        // One item per candidate, in the order of the delimiter commands.
        for (size_t i = 0; i < dv::DelimiterCandidates.size(); ++i) {
            // The command number follows from the position, so the order of DelimiterCandidates
            // must match the order of the delimiter commands.
            const int id = dv::cmd::DelimiterFirst + static_cast<int>(i);
            const char candidate = dv::DelimiterCandidates[i];
            wxString c(candidate);
            // A single ampersand in a menu label marks the access key and is not shown; doubled,
            // it appears as the character itself.
            if (c == "&") c = "&&";
            wxMenuItem* mi = delims->AppendCheckItem(id, c + "(&" + wxString(keys[i]) + ")");
            mi->Enable(!comma && IsCommandEnabled(id));
            // Compared as a one-character string, so a delimiter of more than one character checks
            // none of the items.
            mi->Check(!comma && app.FieldDelimiter == std::string(1, candidate));
        }
        menu->AppendSeparator();
        menu->AppendSubMenu(delims, dv::W("区切り文字"));
    }
    return menu;
}

// Tests the areas in a fixed order: whole-view states first, then the number column, the cells,
// and last the ruler. It is more than a query, since a hit on a cell or on the ruler's field row
// changes ClickedCell and redraws, and the ruler may also change the field selection.
int CChildView::ContextMenuAt(int x, int y, bool& onSelectedCell) {
    const dv::AppState& app = dv::App();
    onSelectedCell = false;
    if (!Store.IsLoaded()) return static_cast<int>(ViewMenu::NoOpen);
    // While split mode is on, the place of the click does not matter: leaving the mode is all that
    // is offered.
    if (Grid.MultiSplitMode) return static_cast<int>(ViewMenu::BunkatuMode);
    // The number column reaches 3 pixels past its width: with RnoWidth 40, x up to 42 belongs to
    // it. Testing it before the rows keeps a click on a record number from being taken for a cell.
    if (app.DspRno && x < Grid.RnoWidth + 3) return static_cast<int>(ViewMenu::Rno);
    const int r = RowFromPoint(y);
    if (r >= 0) {
        const int f = FieldFromPoint(x, y);
        // Leaves before ClickedCell is set, so the cell of the previous click is kept.
        if (f < 0) return -1; // right of the record's text: no menu
        ClickedCell = {r, f};
        RedrawGrid();
        const dv::SelectionRef sel = Selection();
        // Set before the marked-field test, because the field menu needs it too: it decides
        // whether items 755 and 756 are enabled.
        onSelectedCell = sel.InRecordRange(r);
        // A marked field takes precedence over a selected record: where the two cross, the field
        // menu opens.
        if (sel.IsMarked(f)) return static_cast<int>(ViewMenu::SelField);
        return static_cast<int>(onSelectedCell ? ViewMenu::SelRecord : ViewMenu::View);
    }
    // The ruler has two bands. With CharHeight 16, y below 11 opens the ruler's own menu, and y
    // from 11 to 18 goes on to the field band tested next.
    if (Geo.RulerShown() && y < CharHeight / 2 + 3) return static_cast<int>(ViewMenu::Keta);
    if (Geo.RulerShown() && y < CharHeight + 3) {
        const int f = RulerFieldFromPoint(x);
        // Only the field changes; the record stays that of the last cell click. The field may be
        // negative when the click hits no ruler field.
        ClickedCell.Field = f;
        if (f >= 0 && f != Store.CurrentField) {
            Store.CurrentField = f;
            // A right click on a field that is already marked keeps all the marks, so a command
            // can act on several fields. An unmarked field replaces the marks with itself alone.
            if (!Selection().IsMarked(f)) {
                Selection().ClearMarks();
                Store.FieldMarks[f] = 1;
            }
        }
        RedrawGrid();
        // Returned even when no field was hit. onSelectedCell is still false here, so the commands
        // on selected records' fields stay greyed.
        return static_cast<int>(ViewMenu::SelField);
    }
    // Also reached by a click above the rows when the ruler is not shown.
    return static_cast<int>(ViewMenu::View); // below the last record
}

// Finds the menu, builds it and pops it up. ContextMenuAt must run first, as it updates the
// clicked cell and the marks that BuildContextMenu reads for its greying.
void CChildView::OnRButtonUp(wxMouseEvent& event) {
    event.Skip();
    // No menu while a cell is edited in place or the string-count window is open; returning here
    // also leaves ClickedCell and the selection untouched.
    if (EditRecord >= 0 || dv::App().StringCountOpen) return;
    bool onSelectedCell = false;
    const int which = ContextMenuAt(event.GetX(), event.GetY(), onSelectedCell);
    if (which < 0) return;
    // Owns the menu to the end of the handler, so it outlives the pop-up call below, which works
    // on the same object.
    std::unique_ptr<wxMenu> menu(BuildContextMenu(static_cast<ViewMenu>(which), onSelectedCell));
    // The menu opens half a text row below the pointer, which leaves the clicked row partly in
    // sight.
    dv::PopupMenuThenRun(*menu, [&] { PopupMenu(menu.get(), event.GetX(), event.GetY() + CharHeight / 2); });
    ClearStatusInfo();
}
