/*
 * Answers questions about a quick operation from its type number alone: whether it exists, how it
 * is classed and which texts go with it. Two constant tables hold the full confirmation names and
 * the samples of the banded types, and range tests cover the rest. The class tests and the status
 * text accept whole bands, gaps included, so only IsKnownType tells whether a number exists. No
 * function changes any state, so the order of calls does not matter.
 */
#include "view/QuickOps.h"

#include <iterator>

namespace dv::quick {
namespace {

// Both ends belong to the range, so In(type, 901, 901) takes just 901.
bool In(int type, int lo, int hi) {
    return type >= lo && type <= hi;
}

// Name points to a string literal, so a pointer returned by a lookup stays valid for the whole
// run.
struct Named {
    int Type;
    const char* Name;
};

// Plain confirmation names.
constexpr Named kNames[] = {
    {1, "『一連番号フィールド挿入』"},
    {2, "『選択レコード削除』"},
    {3, "『レコード複写』"},
    {4, "『レコード逆転』"},
    {5, "『行列逆転』"},
    {6, "『フィールド逆転』"},
    {7, "『新旧漢字一括置換』"},
    {8, "『前部の'0'を削除』"},
    {9, "『前部に'0'を付加』"},
    {10, "『桁区切りを付加』"},
    {11, "『桁区切りを削除』"},
    {12, "『電話番号としてハイフンを付加』"},
    {13, "『ハイフンを削除』"},
    {15, "『全角・半角スペースを削除』"},
    {16, "『全角スペースを削除』"},
    {17, "『半角スペースを削除』"},
    {18, "『テキスト比較(合致判定)』"},
    {19, "『文字列逆転』"},
    {101, "『フィールド追加（左）』"},
    {102, "『フィールド追加（右）』"},
    {103, "『指定文字列挿入（左）』"},
    {104, "『指定文字列挿入（右）』"},
    {105, "『フィールド№挿入』"},
    {151, "『前部に半角スペースを付加』"},
    {152, "『数字として全部に半角スペース付加』"},
    {153, "『下の2条件でスペース削除』"},
    {182, "『テキスト比較(合致判定～空白・ハイフン・（）無視)』"},
    {183, "『テキスト比較(合致判定～旧字体・新字体を区別せず)』"},
    {184, "『テキスト比較(合致判定～大文字・小文字区別せず)』"},
    {185, "『テキスト比較(同位置合致文字数)』"},
    {186, "『テキスト比較(相違度計算)』"},
    {205, "『選択レコードを残して他を削除』"},
    {805, "『数字左側の'0'を削除』"},
    {1020, "『漢字桁区切りを削除』"},
};

// Samples of the banded names.
constexpr Named kSamples[] = {
    {1001, "1億2345万6789"},
    {1002, "1億2345万6789円"},
    {1003, "1億2345万7000"},
    {1004, "1億2345万7000円"},
    {1005, "1億2346万"},
    {1006, "1億2346万円"},
    {2000, ",東京都"},
    {2001, "東京都"},
    {2002, " 東京都"},
    {2003, "_東京都"},
    {3000, "ランダム"},
    {3001, "20990101"},
    {3002, "2099/1/1"},
    {3003, "2099/01/01"},
    {3004, "2099.1.1"},
    {3005, "2099.01.01"},
    {3006, "2099年1月1日"},
    {3007, "2099年01月01日"},
    {3011, "H990101"},
    {3012, "H99/1/1"},
    {3013, "H99/01/01"},
    {3014, "H99.1.1"},
    {3015, "H99.01.01"},
    {3016, "H99年1月1日"},
    {3017, "H99年01月01日"},
    {3018, "平成99年1月1日"},
    {3019, "平成99年01月01日"},
    {3028, "フィールド分離 [2099 01 01]"},
    {3029, "フィールド分離 [H09 01 01]"},
    {3101, "月曜日"},
    {3102, "月"},
    {3103, "(月)"},
    {3106, "Monday"},
    {3107, "Mon."},
    {3108, "(Mon.)"},
    {3200, "今日現在"},
    {3201, "1月1日現在"},
    {3202, "4月1日現在"},
    {3209, "基準日指定"},
    {3301, "第n週"},
    {3302, "20XX年第n週"},
    {4001, "10進数 → 2進数"},
    {4002, "10進数 → 8進数"},
    {4003, "10進数 → 16進数"},
    {4004, "2進数 → 10進数"},
    {4005, "8進数 → 10進数"},
    {4006, "16進数 → 10進数"},
    {5000, "ランダム"},
    {5001, "9:23:45 PM"},
    {5002, "午後 9時23分45秒"},
    {5003, "21:23:45"},
    {5004, "21時23分45秒"},
    {5009, "フィールド分離 [21 23 45]"},
};

const char* Find(const Named* table, size_t n, int type) {
    // The first row wins if a type is listed twice; otherwise the order of the rows has no effect.
    for (size_t i = 0; i < n; ++i)
        if (table[i].Type == type) return table[i].Name;
    // Null means "not listed", which IsKnownType and ConfirmationName rely on.
    return nullptr;
}

const char* PlainName(int type) {
    return Find(kNames, std::size(kNames), type);
}
const char* Sample(int type) {
    return Find(kSamples, std::size(kSamples), type);
}

} // namespace

bool IsKnownType(int type) {
    if (PlainName(type) || Sample(type)) return true;
    // These numbers have no row in either table, so they are admitted by range. A new type without
    // a row is refused unless it is added here.
    return In(type, 3401, 3412) || In(type, 901, 901) || In(type, 911, 918);
}

// The classes overlap: 18, 101 to 104 and 182 to 186 are field types as well, while 1, 5 and 105
// are whole-file types only.
bool IsWholeFileType(int type) {
    return type == 1 || type == 5 || type == 18 || In(type, 101, 105) || In(type, 182, 186);
}

bool IsFieldType(int type) {
    // The bands are wider than the tables: 14 and 3020 pass here although IsKnownType refuses
    // both.
    return In(type, 6, 19) || In(type, 101, 104) || type == 153 || In(type, 182, 186) || type == 805 ||
           In(type, 1001, 1006) || type == 1020 || In(type, 2000, 2003) || In(type, 3000, 3029) ||
           In(type, 3101, 3108) || In(type, 3200, 3209) || In(type, 3301, 3302) || In(type, 3401, 3412) ||
           In(type, 4001, 4006) || In(type, 5000, 5009);
}

int RibbonShoriNo(int type) {
    // The results do not follow the order of the types (5 gives 44, 6 gives 43), so each pair is
    // written out instead of computed.
    switch (type) {
    case 3:
        return 41;
    case 4:
        return 42;
    case 5:
        return 44;
    case 6:
        return 43;
    case 7:
        return 45;
    case 19:
        return 57;
    default:
        return -1;
    }
}

// Tries the plain name first, then the band without samples, then a sample with the heading of its
// band.
std::string ConfirmationName(int type) {
    if (const char* name = PlainName(type)) return name;
    // All twelve types share this one text. It must come before the sample lookup, which would
    // find no row and give an empty name.
    if (In(type, 3401, 3412)) return "『第n日挿入』\n";
    const char* sample = Sample(type);
    // Unlisted numbers inside a band end here, as do the check types: 3020 and 901 both give an
    // empty text.
    if (!sample) return {};
    std::string head;
    if (In(type, 1001, 1006)) return std::string("『漢字桁区切りを付加』(123456789 → ") + sample + ")\n";
    // The sample continues the code 13, so 2000 ends in "13,東京都)" and 2001 in "13東京都)".
    if (In(type, 2000, 2003)) return std::string("『コードの付加』(東京都 ⇒ 13") + sample + ")\n";
    if (In(type, 3000, 3029))
        head = "『日付形式変更』(";
    else if (In(type, 3101, 3108))
        head = "『曜日挿入』(";
    else if (In(type, 3200, 3209))
        head = "『年齢挿入』(";
    else if (In(type, 3301, 3302))
        head = "『52週挿入』(";
    else if (In(type, 4001, 4006))
        head = "『基数変換』(";
    else if (In(type, 5000, 5009))
        head = "『時刻形式変更』(";
    // Every sample row falls in a band tested above, so head is filled by now. A row added outside
    // them would show its sample with no heading.
    return head + sample + ")\n";
}

// The wording is kept apart from kNames because it differs in places: type 10 is "付加" there and
// "挿入" here.
std::string StatusText(int type) {
    switch (type) {
    case 1:
        return "一連番号フィールド作成";
    case 2:
        return "選択レコード削除";
    case 3:
        return "レコード複写";
    case 4:
        return "レコード逆転処理";
    case 5:
        return "行列逆転処理";
    case 6:
        return "フィールド逆転処理";
    case 7:
        return "新旧漢字一括置換";
    case 8:
        return "前部の'0'を削除";
    case 10:
        return "桁区切りを挿入";
    case 11:
        return "桁区切りを削除";
    case 12:
        return "電話番号としてハイフンを付加";
    case 13:
        return "ハイフンを削除";
    case 15:
        return "全角・半角スペースを削除";
    case 16:
        return "全角スペースを削除";
    case 17:
        return "半角スペースを削除";
    case 19:
        return "文字列逆転";
    case 101:
        return "左にフィールド追加";
    case 102:
        return "右にフィールド追加";
    case 103:
        return "左に指定文字列挿入";
    case 104:
        return "右に指定文字列挿入";
    case 105:
        return "フィールド№レコード作成";
    case 153:
        return "下の2条件でスペース削除";
    case 205:
        return "選択レコードを残して他を削除";
    case 805:
        return "数字左側の'0'を削除";
    case 1020:
        return "漢字桁区切りを削除";
    default:
        break;
    }
    // Whole bands share one text, so an unlisted number such as 3020 gets one too.
    if (type == 18 || In(type, 182, 186)) return "テキスト比較";
    if (In(type, 1001, 1006)) return "漢字桁区切りを挿入";
    if (In(type, 2000, 2003)) return "コードを付加";
    if (In(type, 3000, 3029)) return "日付形式変更";
    if (In(type, 3101, 3108)) return "曜日挿入";
    if (In(type, 3200, 3209)) return "年齢挿入";
    if (In(type, 3301, 3302)) return "52週挿入";
    if (In(type, 3401, 3412)) return "第n日挿入";
    if (In(type, 4001, 4006)) return "基数変換";
    if (In(type, 5000, 5009)) return "時刻形式変更";
    // The pad types 9, 151 and 152 and the check types reach this point and get an empty text.
    return {};
}

} // namespace dv::quick
