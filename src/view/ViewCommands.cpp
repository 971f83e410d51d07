// The view commands' tables and the commands that need no working file.
#include "view/ViewCommands.h"

#include <algorithm>
#include <array>
#include <unordered_map>
#include <vector>

#include "common/AppState.h"
#include "common/Message.h"
#include "common/SjisPos.h"
#include "document/WorkStore.h"
#include "platform/Cp932.h"
#include "view/GridState.h"
#include "view/TextDrop.h"

namespace dv {

namespace {

// Entry with the third member off. The table's braced entries, 530, 689 and 690, are the ones that
// switch it on.
constexpr QuickCommand Q(int command, int type) {
    return {command, type, false};
}

// Built once, on the first call, and not changed afterwards, so the pointers that FindQuickCommand
// hands out stay valid.
const std::vector<QuickCommand>& QuickCommands() {
    static const std::vector<QuickCommand> table = [] {
        std::vector<QuickCommand> t = {
            Q(604, 105),      Q(348, 1),        Q(465, 2),    Q(526, 205),  {530, 9, true}, Q(528, 8),
            Q(778, 805),      Q(562, 10),       Q(602, 11),   Q(622, 1020), Q(623, 12),     Q(624, 13),
            {689, 151, true}, {690, 152, true}, Q(645, 16),   Q(646, 17),   Q(644, 15),     Q(691, 153),
            Q(660, 18),       Q(683, 182),      Q(687, 183),  Q(686, 184),  Q(675, 185),    Q(676, 186),
            Q(779, 2000),     Q(768, 2001),     Q(769, 2002), Q(770, 2003), Q(848, 3028),   Q(849, 3029),
            Q(832, 3000),     Q(820, 3101),     Q(821, 3102), Q(822, 3103), Q(823, 3106),   Q(824, 3107),
            Q(825, 3108),     Q(850, 3200),     Q(851, 3201), Q(852, 3202), Q(854, 3209),   Q(855, 3301),
            Q(856, 3302),     Q(796, 4001),     Q(800, 4002), Q(798, 4003), Q(797, 4004),   Q(801, 4005),
            Q(799, 4006),     Q(847, 5009),     Q(833, 5000), Q(909, 101),  Q(910, 102),    Q(917, 103),
            Q(918, 104),      Q(705, 901),      Q(785, 911),  Q(786, 912),  Q(787, 913),    Q(788, 914),
            Q(789, 915),      Q(790, 916),      Q(869, 917),  Q(870, 918),
        };
        // Runs in which command and type rise together: 616..621 become 1001..1006, and the last
        // loop maps 826..829 to 5001..5004. A new command must not fall inside one of these runs,
        // as the search returns the first match.
        for (int i = 0; i < 6; ++i) t.push_back(Q(616 + i, 1001 + i));
        for (int i = 0; i < 7; ++i) t.push_back(Q(802 + i, 3001 + i));
        for (int i = 0; i < 9; ++i) t.push_back(Q(809 + i, 3011 + i));
        for (int i = 0; i < 12; ++i) t.push_back(Q(884 + i, 3401 + i));
        for (int i = 0; i < 4; ++i) t.push_back(Q(826 + i, 5001 + i));
        return t;
    }();
    return table;
}

} // namespace

// A null result is the normal answer for a command that is not in the table, so callers must test
// for it.
const QuickCommand* FindQuickCommand(int command) {
    for (const QuickCommand& q : QuickCommands())
        if (q.Command == command) return &q;
    return nullptr;
}

// Maps a menu number to its place in the radio group. IsRadioChecked holds the same ranges in
// reverse; change both together or the check mark will show on the wrong item. Nothing is written
// to the profile here.
bool ApplyRadioCommand(AppState& app, int command) {
    // Value 0 sits at the end of its group: 861..866 stand for 1..6 and 867 for 0, so it cannot
    // follow the subtraction below.
    if (command == 867) {
        app.Week52First = 0;
    } else if (command >= 861 && command <= 866) {
        app.Week52First = command - 860;
    } else if (command >= 872 && command <= 883) {
        app.Week52MonFirst = command - 872;
    } else if (command >= 911 && command <= 913) {
        app.DelSpcType = command - 911;
    } else if (command >= 914 && command <= 916) {
        app.DelSpcPos = command - 914;
    } else {
        return false;
    }
    return true;
}

bool IsRadioChecked(const AppState& app, int command) {
    if (command == 867) return app.Week52First == 0;
    if (command >= 861 && command <= 866) return app.Week52First == command - 860;
    if (command >= 872 && command <= 883) return app.Week52MonFirst == command - 872;
    if (command >= 911 && command <= 913) return app.DelSpcType == command - 911;
    if (command >= 914 && command <= 916) return app.DelSpcPos == command - 914;
    return false;
}

std::string ClipboardTextAsLines(std::string_view text) {
    std::string lines = ToCrLfLines(text);
    // Tested after the line ends are unified, so a text ending in a lone LF does not gain a second
    // line end. An empty text becomes one empty line.
    if (!lines.ends_with("\r\n")) lines += "\r\n";
    return lines;
}

std::string PastePreview(const std::string& text) {
    // The limit counts CP932 bytes, so 50 double-byte characters just fit. The ellipsis is added
    // after the conversion because it is not part of the CP932 text.
    if (text.size() <= 100) return Cp932ToUtf8(text, " ");
    return Cp932ToUtf8(LeftByByteLength(100, text), " ") + "…";
}

// Twenty lines of ten fields with five blanks each. With numbered set, the line number comes first
// as an eleventh field.
std::string SampleText(int numbered) {
    std::string out;
    for (int n = 1; n <= 20; ++n) {
        if (numbered) out += std::to_string(n) + ",";
        for (int f = 0; f < 10; ++f) {
            if (f) out += ',';
            out += "     ";
        }
        out += "\r\n";
    }
    return out;
}

// Record commands leave the field marks alone and field commands leave the record range alone.
// False means that the command is not a selection command or that it needs a clicked record and
// got none; the selection is then unchanged.
bool ApplySelectionCommand(WorkStore& s, int command, int clickedRecord) {
    auto allRecords = [&] {
        s.SelFirstRecord = 0;
        s.SelLastRecord = s.RecordCount - 1;
    };
    auto allFields = [&] {
        // Marks the whole array, also past the fields the data has, so readers must stop at the
        // field count as MarkedFieldsText does. A current field already chosen is kept.
        s.FieldMarks.fill(1);
        if (s.CurrentField == -1) s.CurrentField = 0;
    };
    // -1 in both ends stands for no record selected.
    auto noRecords = [&] { s.SelFirstRecord = s.SelLastRecord = -1; };
    auto noFields = [&] {
        s.FieldMarks.fill(0);
        s.CurrentField = -1;
    };
    switch (command) {
    case 577:
        allRecords();
        break;
    case 673:
        s.SelFirstRecord = 1;
        s.SelLastRecord = s.RecordCount - 1;
        break;
    case 635:
        allFields();
        break;
    case 494:
        allRecords();
        allFields();
        break;
    case 578:
        noRecords();
        break;
    case 579:
        noFields();
        break;
    case 496:
        noRecords();
        noFields();
        break;
    case 776:
        if (clickedRecord < 0) return false;
        s.SelFirstRecord = clickedRecord;
        s.SelLastRecord = s.RecordCount - 1;
        break;
    case 777:
        if (clickedRecord < 0) return false;
        s.SelFirstRecord = 0;
        s.SelLastRecord = clickedRecord;
        break;
    default:
        return false;
    }
    return true;
}

int TopRecordForEntry(const WorkStore& s, const GridState& grid, int entry) {
    // The entry is 1-based. The top is held back so that the last page stays full: 1,000 records
    // with 30 visible rows and entry 990 give 970, not 989. The outer max comes last because fewer
    // records than rows make the difference negative.
    return std::max(std::min(std::max(entry - 1, 0), s.RecordCount - grid.VisibleRows), 0);
}

// The cases that break go on to store DspKeta in the profile; CellDsp and HideRno return at once
// and store nothing here. False means an unknown command, or HideRno during editing.
bool ApplyDisplayCommand(AppState& app, int command, int editing) {
    switch (command) {
    case cmd::CellDsp:
        app.CellDsp = app.CellDsp ? 0 : 1;
        return true;
    case cmd::HideRno:
        if (editing) return false;
        app.DspRno = app.DspRno ? 0 : 1;
        return true;
    case cmd::HideKeta:
        // Moves between 2/3 and 0/1 in steps of two, so the choice made by KetaByte or KetaField
        // survives: 3 becomes 1 and the next call brings back 3.
        app.DspKeta = app.DspKeta == 2 || app.DspKeta == 3 ? app.DspKeta - 2 : app.DspKeta + 2;
        break;
    case cmd::KetaByte:
        app.DspKeta = 2;
        break;
    case cmd::KetaField:
        app.DspKeta = 3;
        break;
    default:
        return false;
    }
    app.GetProfile().WriteInt("Last", "DspKeta", app.DspKeta);
    return true;
}

std::string MenuHint(int item) {
    // Must stay ahead of the table, whose first-time construction joins it into several hints.
    static const std::string match = "比較した結果、合致したときは、○。不合致のときは、●になります";
    static const std::unordered_map<int, std::string> hints = {
        {499, "クリップボードからテキストを読み込んでビューに貼り付けます"},
        {594, "指定したフィールド内のテキストを編集します"},
        {631, "指定したフィールドテキストを検索語句1へセットします"},
        {632, "指定したフィールドテキストを検索語句2へセットします"},
        {469, "最上段に表示するレコード番号を指定します"},
        {465, "選択範囲のレコードを削除します"},
        {526, "選択範囲のレコードを残して他のレコードを削除します"},
        {604, "第1レコードとしてフィールド№を挿入します（１～）"},
        {348, "第1フィールドとしてレコード数に合せた桁数の一連番号を挿入します（１～）"},
        {577, "すべてのレコードを選択します"},
        {635, "すべてのフィールドを選択します"},
        {494, "すべてのレコードとすべてのフィールドを選択します"},
        {578, "すべてのレコードの選択を解除します"},
        {579, "すべてのフィールドの選択を解除します"},
        {530, "最長フィールドの長さになるようにテキストの前に0を付けます"},
        {528, "テキストの前にある連続した0を削除します"},
        {562, "千の単位ごとに桁区切りのコンマを挿入します　※ TAB区切りの時のみ処理可"},
        {602, "桁区切りのコンマを削除します　※ TAB区切りの時のみ処理可"},
        {616, "そのままの数字に漢字桁区切りを付けます"},
        {617, "そのままの数字に漢字桁区切りを付けて、末尾に円を付加します"},
        {618, "百の位で四捨五入した数字に漢字桁区切りを付けます"},
        {619, "百の位で四捨五入した数字に漢字桁区切りを付けて、末尾に円を付加します"},
        {620, "千の位で四捨五入した数字に漢字桁区切りを付けます"},
        {621, "千の位で四捨五入した数字に漢字桁区切りを付けて、末尾に円を付加します"},
        {622, "漢字桁区切り除去して数字のみにします"},
        {623, "数字のみの電話番号にハイフンを付けます"},
        {624, "フィールドテキストからハイフンを除去します"},
        {660, match},
        {683, "空白・ハイフン・（）無視して" + match},
        {687, "旧字体・新字体を区別せずに" + match},
        {686, "大文字・小文字区別せずに" + match},
        {675, "文字列内の同じ位置にある文字が合致した数をカウントします"},
        {676, "レーベンシュタイン距離を計算します。相違点がないときは、0になります"},
        {529, "指定したフィールドを削除します"},
        {595, "分割モードを解除します"},
        {33792, "レコード№を非表示にします"},
        {33820, "指定したフィールドをコピーします"},
        {33821, "指定したフィールドを切り取ります"},
        {33824, "コピーしたフィールドを右クリックフィールドの左に新規フィールドとして追加します"},
        {33825, "コピーしたフィールドを右クリックフィールドの右に新規フィールドとして追加します"},
    };
    auto it = hints.find(item);
    // An item without a hint gives an empty string, not an error.
    return it == hints.end() ? std::string() : it->second;
}

bool ConfirmRecordReversal(UiOwner owner, int& selFirst, int& selLast, int recordCount) {
    // The test for >= 0 keeps an empty selection (-1, -1) from passing as one record. It returns
    // true without a question, so the caller still has to deal with it.
    if (selFirst >= 0 && selFirst == selLast) {
        int answer = MessageBoxById(owner, "1レコードしか選択されていないときは、処理できません\n", 30004,
                                    mb::YesNo | mb::IconQuestion);
        if (answer != mb::IdYes) return false;
        // A Yes widens the caller's own range to all records through the references; a No leaves
        // it as it was.
        selFirst = 0;
        selLast = recordCount - 1;
    }
    return true;
}

// Up to and including 2,000 records the view is used unasked. From 2,001 on the choice is between
// a file and giving up; the view is no longer offered.
TransposeTarget ChooseTransposeTarget(UiOwner owner, int recordCount) {
    if (recordCount <= 2000) return TransposeTarget::View;
    int answer = MessageBoxById(owner, "", 30135, mb::YesNo | mb::IconQuestion);
    return answer == mb::IdYes ? TransposeTarget::File : TransposeTarget::Cancelled;
}

} // namespace dv
