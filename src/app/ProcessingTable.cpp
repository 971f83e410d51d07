/*
 * Describes the program's commands in two constant tables and decides from a DataState whether a
 * command may run. A processing is looked up by its number or command id, and its entry then leads
 * to two separate tests. CheckPrecondition answers with a Refusal that names the message to show,
 * empty when nothing stands in the way; IsEnabled answers only yes or no. They use different
 * conditions: an edit in progress counts for IsEnabled but not for CheckPrecondition. The
 * functions keep nothing between calls, so the caller must pass the current state each time.
 */
#include "app/ProcessingTable.h"

#include "common/ShoriNames.h"

#include <cstdio>

namespace dv {
namespace {

using Pre = Precondition;
using Rule = EnableRule;

// The numbers run from 0 to 90 in order, followed by 1003 and 1028, so a number is not always the
// position in the table. The last two columns are the precondition and the enable rule, and
// neither follows from the other: entry 2 passes its precondition whenever data are loaded, while
// its rule also wants no edit in progress, no split mode and no string count. A changed
// requirement may therefore have to be entered in both columns.
const ProcessingEntry kTable[] = {
    {0, 33791, "ID_ADD_READ", "ファイル", "", "≪処理１≫　追加読み込み(&R)",
     "ファイルの末尾に他のファイルを追加したい", Pre::None, Rule::Always},
    {1, 33808, "ID_INSERT_NR", "ファイル", "", "≪処理２≫　改行を挿入して開く(&I)",
     "改行のないファイルに改行を挿入したい", Pre::NoDataOpen, Rule::NoData},
    {2, 33809, "ID_DELETE_NR", "ファイル", "", "≪処理３≫　改行を除去して保存(&D)", "", Pre::Loaded,
     Rule::Ready},
    {3, 33785, "ID_CSV_TO_TXT", "ファイル", "ファイル単位の処理", "ＣＳＶ⇒ＴＸＴ",
     "CSVファイルをテキストファイルに変換したい", Pre::CsvMulti, Rule::Csv},
    {4, 33786, "ID_TXT_TO_CSV", "ファイル", "ファイル単位の処理", "ＴＸＴ⇒ＣＳＶ",
     "テキストファイルをCSVファイルに変換したい", Pre::TxtToCsv, Rule::TxtToCsv},
    {5, 318, "ID_SORT2_SHORI", "レコード", "レコード単位の処理", "ソート",
     "レコードを昇順または降順に並べ替えたい", Pre::Ready, Rule::Ready},
    {6, 33771, "ID_JUUFUKU_SHORI", "レコード", "レコード単位の処理", "重複レコードの処理",
     "重複しないレコードを残したり、重複するレコードを削除したい", Pre::Ready, Rule::Ready},
    {7, 33772, "ID_JOUKEN_SHORI", "レコード", "レコード単位の処理", "条件指定レコード削除",
     "指定フィールドの中に指定文字列が含まれるレコードを削除したい", Pre::Ready, Rule::Ready},
    {8, 33794, "ID_LINE_SHORI", "レコード", "レコード単位の処理", "レコード長編集",
     "レコード長を一定にするため、末尾にスペースを追加したい", Pre::Single, Rule::Single},
    {9, 33777, "ID_FIELD_MOVE_SHORI", "フィールド", "フィールド単位の処理", "フィールド位置編集",
     "レコード内の列を見出しのスライドだけで自由に変更したい", Pre::Multi, Rule::Multi},
    {10, 33778, "ID_FIELD_UNION_SHORI", "フィールド", "フィールド単位の処理", "フィールド結合",
     "複数のフィールドを結合したい", Pre::TwoFields, Rule::TwoFields},
    {11, 33783, "ID_FIELD_JOIN_SHORI", "他ファイル", "他のファイルと連携した処理",
     "他ファイルのフィールド追加", "別ファイルと突合して、項目が合致するレコードを末尾に追加したい",
     Pre::Multi, Rule::Multi},
    {12, 33779, "ID_FIELD_CUT_SHORI", "フィールド", "フィールド単位の処理", "フィールド分割",
     "一つのフィールドを指定文字や位置を基準にして分割したい", Pre::Ready, Rule::Ready},
    {13, 33780, "ID_FIELD_MOJI_SHORI", "文字", "文字単位の処理", "文字追加",
     "フィールドの前や後に文字を追加したい", Pre::Ready, Rule::Ready},
    {14, 33787, "ID_CODE_SHORI", "他ファイル", "他のファイルと連携した処理", "他ファイル参照置換",
     "指定フィールドの文字列を、他のファイルを探して置換したい", Pre::Multi, Rule::Multi},
    {15, 33796, "ID_FIELD_LEN_SHORI", "フィールド", "フィールド単位の処理", "フィールド長編集",
     "フィールドを指定した長さに揃えて、余白に文字を追加したい", Pre::Ready, Rule::Ready},
    {16, 33781, "ID_MULTI_SHORI", "文字", "文字単位の処理", "複数文字列の置換",
     "複数の文字列を別々に一括で置換したい", Pre::Ready, Rule::Ready},
    {17, 33782, "ID_SINGLE_SHORI", "文字", "文字単位の処理", "単一文字列の置換",
     "フィールド内の位置を細かく指定して、文字列置換をしたい", Pre::Ready, Rule::Ready},
    {18, 33812, "ID_FUKUSU_CHIKAN", "外部処理", "ファイル内容", "複数ファイル文字列処理",
     "複数のファイルに含まれる文字列をファイルを開かずに置換したい", Pre::FileStrings, Rule::FileStrings},
    {19, 33832, "ID_BOX_DEL", "文字", "文字単位の処理", "囲み文字列処理",
     "フィールド内のカッコなどで囲まれた文字列を丸ごと削除したい", Pre::Ready, Rule::Ready},
    {20, 33830, "ID_MAKE_RAND", "フィールド", "フィールド単位の処理", "ランダムデータ作成",
     "サンプルデータやテストデータが欲しい", Pre::Ready, Rule::Ready},
    {21, 32789, "ID_CHANGE_TYPE", "文字", "文字単位の処理", "文字種変換",
     "全角から半角、カタカナからひらがなに変換したい", Pre::Ready, Rule::Ready},
    {22, 320, "ID_LINE_DEL_EXT", "他ファイル", "他のファイルと連携した処理", "他ファイル参照レコード削除",
     "別ファイルと突き合わせて条件に合致するレコードを削除したい", Pre::Multi, Rule::Multi},
    {23, 321, "ID_LINE_UPD_EXT", "他ファイル", "他のファイルと連携した処理", "他ファイル参照レコード更新",
     "外部ファイルと突き合わせて新規を追加、更新を上書きしたい", Pre::Multi, Rule::Multi},
    {24, 338, "ID_BATCH_OPEN", "ファイル", "", "まとめて開く(&B)",
     "フォルダ内のすべてのファイルをまとめて開きたい", Pre::NoDataBatch, Rule::NoData},
    {25, 342, "ID_FILTER_SHORI", "レコード", "レコード単位の処理", "フィルターレコード削除",
     "フィルター文字列を指定してレコードを削除したい", Pre::Multi, Rule::Multi},
    {26, 341, "ID_CSV_TO_XLS", "外部処理", "ファイル内容", "ＣＳＶ⇒ＸＬＳ",
     "CSVファイルをExcelファイルに変換したい", Pre::None, Rule::Files},
    {27, 340, "ID_XLS_TO_CSV", "外部処理", "ファイル内容", "ＸＬＳ⇒ＣＳＶ",
     "ExcelファイルをCSVファイルに変換したい", Pre::None, Rule::Files},
    {28, 350, "ID_REC_TO_FILE", "レコード", "レコード単位の処理", "レコード個別ファイル化",
     "区切りファイルをＸＭＬファイルに変換したい", Pre::Ready, Rule::Ready},
    {29, 414, "ID_REC_UNION", "レコード", "レコード単位の処理", "レコード結合",
     "複数のレコードを１つのレコードに結合したい", Pre::Ready, Rule::Ready},
    {30, 415, "ID_REC_SEP", "レコード", "レコード単位の処理", "レコード分割",
     "フィールドを指定し、それ以降を新しいレコードにしたい", Pre::Multi, Rule::Multi},
    {31, 416, "ID_MATCHING", "他ファイル", "他のファイルと連携した処理", "マッチングファイル作成",
     "外部ファイルと突き合わせて新規と既存を振り分けたい", Pre::Multi, Rule::Multi},
    {32, 477, "ID_FILE_UNION", "外部処理", "ファイル内容", "ファイル結合",
     "ファイル末尾に別なファイルを次々結合したい", Pre::None, Rule::Files},
    {33, 481, "ID_FILE_SEPA", "外部処理", "ファイル内容", "ファイル２分割",
     "位置を確認してファイルを２分割したい", Pre::None, Rule::Files},
    {34, 627, "ID_SHUFFLE_REC", "レコード", "レコード単位の処理", "レコードシャッフル",
     "整然とセットされているレコードを乱れた配置にしたい", Pre::Ready, Rule::Ready},
    {35, 487, "ID_FILE_HASH", "外部処理", "ファイル内容", "ハッシュ確認（比較）",
     "ファイル内容が同じか知りたい", Pre::None, Rule::Files},
    {36, 488, "ID_RENAME", "外部処理", "ファイル名", "ファイル名一括変更",
     "ファイル名に文字を一括して追加したい", Pre::None, Rule::Files},
    {37, 490, "ID_FURIWAKE", "レコード", "レコード単位の処理", "レコード振り分け",
     "レコードが多くなってきたので項目別のファイルを作成したい", Pre::Ready, Rule::Ready},
    {38, 498, "ID_REC_SEP_EXT", "レコード", "レコード単位の処理", "レコード長指定分割",
     "バイト数を指定してレコードを分割したい", Pre::Ready, Rule::Ready},
    {39, 500, "ID_MOJI_CNT", "文字", "文字単位の処理", "文字列カウント", "文字列の出現回数を数えたい",
     Pre::Ready, Rule::StringCount},
    {40, 517, "ID_MOJI_TYPE", "文字", "文字単位の処理", "指定文字種抽出",
     "カタカナの人名など文字種の出現回数を数えたい", Pre::Ready, Rule::Ready},
    {41, 466, "ID_REC_ADD", "レコード", "レコード単位の処理", "レコード指定回数複写",
     "レコードをコピーして、一度に多くのレコードを追加したい", Pre::Ready, Rule::Ready},
    {42, 492, "ID_REV_RECORD", "レコード", "レコード単位の処理", "レコード逆転",
     "ファイル内のレコードの順番を逆にしたい", Pre::Ready, Rule::Ready},
    {43, 493, "ID_REV_FIELD", "フィールド", "フィールド単位の処理", "フィールド逆転",
     "レコード内のフィールド位置を逆にしたい　※ 2フィールド選択時", Pre::Multi, Rule::TwoFields},
    {44, 518, "ID_LINE_COLUMN", "ファイル", "ファイル単位の処理", "行列逆転",
     "レコードとフィールドを一気に入れ替えたい", Pre::Multi, Rule::Multi},
    {45, 502, "ID_DO_OLD_NEW", "文字", "文字単位の処理", "新旧漢字一括置換",
     "旧字体を一気に新字体に置換したい", Pre::Ready, Rule::Ready},
    {46, 522, "ID_FILE_LIST", "外部処理", "ファイル名", "ファイルリスト",
     "フォルダ内のファイル数やサイズなどの一覧が欲しい", Pre::None, Rule::Files},
    {47, 33775, "ID_FIELD_MOJI_DEL", "文字", "文字単位の処理", "連続文字削除",
     "指定フィールドの末尾の空白を削除したい", Pre::Ready, Rule::Ready},
    {48, 611, "ID_FIELD_FURIWAKE", "フィールド", "フィールド単位の処理", "フィールド振り分け",
     "フィールド内の文字で、フィールドを追加作成して振り分けたい", Pre::Multi, Rule::Multi},
    {49, 610, "ID_FIELD_DEL", "フィールド", "フィールド単位の処理", "フィールド削除",
     "条件を指定して一度に多くのフィールドを削除したい", Pre::Multi, Rule::Multi},
    {50, 613, "ID_DBL_FURIWAKE", "フィールド", "フィールド単位の処理", "重複振り分け",
     "フィールド内容が同じレコードの指定フィールドテキストを横に並べたい", Pre::Multi, Rule::Multi},
    {51, 614, "ID_FIELD_LEFT", "フィールド", "フィールド単位の処理", "フィールド左詰め",
     "指定した範囲のフィールドの中身を左詰めしたい", Pre::Multi, Rule::Multi},
    {52, 625, "ID_DEL_BLANK_REC", "レコード", "レコード単位の処理", "空欄レコード削除", "", Pre::Ready,
     Rule::Ready},
    {53, 32772, "ID_FIELD_BLANK", "フィールド", "フィールド単位の処理", "フィールド虫食い", "", Pre::Ready,
     Rule::Ready},
    {54, 628, "ID_SHUFFLE_FIELD", "フィールド", "フィールド単位の処理", "フィールドシャッフル", "",
     Pre::Multi, Rule::Multi},
    {55, 658, "ID_MOJI_TYPE_DEL", "文字", "文字単位の処理", "指定文字種削除",
     "指定フィールド内の指定した文字種だけを削除したい", Pre::Ready, Rule::Ready},
    {56, 659, "ID_KAN_SUJI", "文字", "文字単位の処理", "漢数字置換", "漢数字をアラビア数字に一括置換したい",
     Pre::Ready, Rule::Ready},
    {57, 661, "ID_REV_CHAR", "文字", "文字単位の処理", "文字列逆転", "", Pre::Ready, Rule::Ready},
    {58, 647, "ID_SHUFFLE_MOJI", "文字", "文字単位の処理", "文字シャッフル", "", Pre::Multi, Rule::Multi},
    {59, 662, "ID_FUKUSU_SEARCH", "外部処理", "ファイル内容", "複数ファイル検索",
     "多くのファイル内の中を文字列を指定して検索したい", Pre::None, Rule::Files},
    {60, 664, "ID_ZENGO_REP", "文字", "文字単位の処理", "前後指定検索置換",
     "前後の文字を指定して、確認の上、置換したい", Pre::Ready, Rule::Ready},
    {61, 669, "ID_GO_NINSIKI", "文字", "文字単位の処理", "誤認識文字置換", "誤認識した文字を探して置換したい",
     Pre::Ready, Rule::Ready},
    {62, 672, "ID_KEY_TOTAL", "フィールド", "フィールド単位の処理", "キー項目集計",
     "項目別の出現件数やフィールドに書き込まれた数字などを集計したい", Pre::Multi, Rule::Multi},
    {63, 677, "ID_HIKAKU_BUN", "外部処理", "ファイル内容", "文章比較",
     "２つの文章を比較してコピペしたものか判別したい", Pre::None, Rule::Files},
    {64, 679, "ID_PICK_REC", "外部処理", "ファイル内容", "レコード抽出",
     "保存ファイルから条件を指定してレコードを抽出したい", Pre::None, Rule::Files},
    {65, 681, "ID_FIELD_ENZAN", "フィールド", "フィールド単位の処理", "フィールド演算",
     "指定フィールド間の数値を合計したい", Pre::Multi, Rule::Multi},
    {66, 694, "ID_MOJI_DEL", "文字", "文字単位の処理", "文字削除", "", Pre::Ready, Rule::Ready},
    {67, 709, "ID_REC_JOIN", "他ファイル", "他のファイルと連携した処理", "他ファイルのレコード連結",
     "レコードを横に次々に繋げたい", Pre::Ready, Rule::Ready},
    {68, 746, "ID_LINE_DEL_MLT", "レコード", "レコード単位の処理", "複数条件指定レコード削除",
     "ひとつのフィールド内の条件を複数指定してレコードを削除したい", Pre::Ready, Rule::Ready},
    {69, 748, "ID_FILE_SEPA_MLT", "外部処理", "ファイル内容", "ファイル複数分割",
     "ファイルが大きすぎるので何個かのファイルに分けたい", Pre::None, Rule::Files},
    {70, 750, "ID_FILE_SEPA_TATE", "ファイル", "ファイル単位の処理", "ファイル縦分割",
     "前後のフィールド群に分けて２つのファイルにしたい", Pre::Multi, Rule::Multi},
    {71, 764, "ID_CSV_PREVIEW", "外部処理", "ファイル内容", "ＣＳＶプレビュー", "", Pre::None, Rule::Files},
    {72, 767, "ID_COUNTING", "フィールド", "フィールド単位の処理", "項目カウント",
     "都道府県別・年齢別の人数を集計したい", Pre::Multi, Rule::Multi},
    {73, 771, "ID_FILE_SEPA_EXT", "外部処理", "ファイル内容", "多列ファイル分割",
     "フィールドが多過ぎて開けないファイルを分割したい", Pre::None, Rule::Files},
    {74, 772, "ID_FILE_UNION_EXT", "外部処理", "ファイル内容", "多列ファイル結合",
     "ファイルをヨコに結合して、フィールド数の多いファイルを作りたい", Pre::None, Rule::Files},
    {75, 773, "ID_DBL_COUNT", "フィールド", "フィールド単位の処理", "連続カウント",
     "指定フィールドが連続する件数を数えたい", Pre::Ready, Rule::Ready},
    {76, 774, "ID_FIELD_TOTAL", "フィールド", "フィールド単位の処理", "フィールド集計", "", Pre::Multi,
     Rule::Multi},
    {77, 783, "ID_ADDRESS", "フィールド", "フィールド単位の処理", "住所処理",
     "住所を市町村と大字以下に分けたい", Pre::Ready, Rule::Ready},
    {78, 784, "ID_FIELD_TOUKEI", "フィールド", "フィールド単位の処理", "フィールド統計",
     "生徒の成績から偏差値を出したい", Pre::Ready, Rule::Ready},
    {79, 795, "ID_FIELD_MOVE", "フィールド", "フィールド単位の処理", "フィールド移動",
     "指定フィールドのテキストを条件を満たした複数のフィールドへ移動させたい", Pre::Multi, Rule::Multi},
    {80, 831, "ID_LINE_DEL_GREP", "レコード", "レコード単位の処理", "絞込みレコード削除",
     "フィールドごとに条件を指定して絞込んでレコードを削除したい", Pre::Ready, Rule::Ready},
    {81, 871, "ID_CHECK_DIGIT", "文字", "文字単位の処理", "チェックデジット",
     "チェックデジットが正しいか確認したい", Pre::Multi, Rule::Multi},
    {82, 896, "ID_CHAR_CNT", "フィールド", "フィールド単位の処理", "文字数カウント",
     "各フィールド内の文字数を数えたい", Pre::Ready, Rule::Ready},
    {83, 33012, "ID_DOC_TO_TXT", "外部処理", "ファイル内容", "DOC ⇒ TXT. PDF",
     "DOCファイルをテキストファイルやPDFに変換したい", Pre::None, Rule::Files},
    {84, 897, "ID_FIELD_REP", "フィールド", "フィールド単位の処理", "フィールド置換",
     "指定した文字列以外のフィールド内の文字列をすべて置換したい", Pre::Multi, Rule::Multi},
    {85, 898, "ID_FOOT_NOTE", "レコード", "レコード単位の処理", "脚注作成",
     "文章作成後に一括して、脚注を作成したい", Pre::Ready, Rule::Ready},
    {86, 899, "ID_FIELD_CONNE", "フィールド", "フィールド単位の処理", "フィールド連結",
     "括り文字のあるフィールドを連結したい", Pre::Multi, Rule::Multi},
    {87, 900, "ID_FIELD_EDIT_EXT", "外部処理", "ファイル内容", "まとめて列位置編集",
     "多数あるファイルの列位置を同じにしたい", Pre::None, Rule::Files},
    {88, 901, "ID_KEIKA_DAYS_BTN", "フィールド", "フィールド単位の処理", "経過日数",
     "期間を指定して経過日数を求めたい", Pre::Ready, Rule::Ready},
    {89, 902, "ID_ADD_SAME_MOJI", "フィールド", "フィールド単位の処理", "同一文字追加",
     "代表レコードのみにセットされている文字をすべてのレコードにセットしたい", Pre::Multi, Rule::Multi},
    {90, 903, "ID_DATE_TIME_BAT", "フィールド", "フィールド単位の処理", "日付時刻一括作成",
     "日付や時刻を一括追加したい", Pre::Ready, Rule::Ready},
    {1003, 560, "ID_TSV_TO_TXT", "ファイル", "ファイル単位の処理", "ＴＳＶ⇒ＴＸＴ",
     "TAB区切りファイルをテキストファイルに変換したい", Pre::TsvMulti, Rule::Tsv},
    {1028, 418, "ID_CSV_TO_XML", "ファイル", "ファイル単位の処理", "ＣＳＶ⇒ＸＭＬ", "", Pre::Multi,
     Rule::Csv},
};

// Commands that are not processings: they have an enable rule but no precondition. None of these
// ids occurs in the processing table, so a command id leads to one entry at most. Two ids, 636 and
// 33793, share one caption and rule, and the name or the caption can be empty.
const FrameCommand kFrameCommands[] = {
    {57601, "ID_FILE_OPEN", "開く", Rule::NoData},
    {57603, "ID_FILE_SAVE", "上書き保存", Rule::Ready},
    {57604, "ID_FILE_SAVE_AS", "名前を付けて保存", Rule::Ready},
    {57602, "ID_FILE_CLOSE", "閉じる", Rule::Ready},
    {57607, "ID_FILE_PRINT", "印刷", Rule::Always},
    {33795, "ID_PROPERTY", "プロパティ", Rule::Ready},
    {57643, "ID_EDIT_UNDO", "元に戻す", Rule::Undo},
    {57644, "ID_EDIT_REDO", "やり直し", Rule::Redo},
    {33790, "ID_BUNKATU_MODE", "複数分割 モード", Rule::SplitMode},
    {704, "ID_CELL_DSP", "セル表示(F9)", Rule::Ready},
    {636, "ID_KETA_BTN", "桁目盛り", Rule::Ready},
    {33793, "", "桁目盛り", Rule::Ready},
    {361, "ID_MENU_COMBO", "処理一覧", Rule::NoStringCount},
    {337, "ID_SHOW_NAVI", "一覧 表示", Rule::NoStringCount},
    {312, "ID_SHOW_MENU", "リボン最小化", Rule::NoStringCount},
    {323, "ID_NAVI_BTN", "一覧 表示", Rule::Always},
    {314, "ID_HELP_DSP", "ヘルプ", Rule::Always},
    {57670, "ID_HELP", "ヘルプ", Rule::Always},
    {596, "ID_KAN_SET", "システムの環境設定", Rule::Always},
    {514, "ID_OLDNEW_KANRI", "旧字体・新字体の管理", Rule::Always},
    {335, "ID_RECENT_KANRI", "最近使ったファイルの管理", Rule::Always},
    {57664, "ID_APP_ABOUT", "バージョン情報", Rule::Always},
    {427, "ID_VIEW_FULLSCREEN", "フルスクリーン", Rule::Always},
    {554, "ID_SEARCH_PREV", "", Rule::Ready},
    {555, "ID_SEARCH_NEXT", "", Rule::Ready},
    {566, "ID_ALL_SEL_BTN", "全レコード選択 (Ctrl+A)", Rule::Ready},
    {590, "ID_PATH_BTN", "保存場所表示", Rule::Ready},
    {339, "ID_FILE_TO_EXCEL", "Excelファイルに保存", Rule::Multi},
    {413, "ID_EXCEL_OUT", "Excelに出力", Rule::Multi},
};

} // namespace

// The span points into a constant table that lives as long as the program, so callers may keep it
// and the pointers to its entries.
std::span<const FrameCommand> FrameCommandTable() {
    return kFrameCommands;
}

// Null for an id that is not a frame command, among them the ids of the processings; the caller
// has to test for it.
const FrameCommand* FindFrameCommand(int id) {
    for (const auto& c : kFrameCommands)
        if (c.Id == id) return &c;
    return nullptr;
}

// Text that accompanies MsgTwoFieldsNeeded when fewer than two fields are selected; the other
// refusals here carry a message number alone.
const char* const TwoFieldsPrefix = "フィールドが";

std::span<const ProcessingEntry> ProcessingTable() {
    return kTable;
}

// Searches by number instead of indexing, because 1003 stands at position 91. Null when no entry
// has the number.
const ProcessingEntry* FindProcessing(int number) {
    for (const auto& e : kTable)
        if (e.Number == number) return &e;
    return nullptr;
}

// The way back from a menu or button command to its processing. The first match wins, so a command
// id used twice would hide the later entry.
const ProcessingEntry* FindProcessingByCommand(int commandId) {
    for (const auto& e : kTable)
        if (e.CommandId == commandId) return &e;
    return nullptr;
}

// The name comes from ShoriNameUtf8 and not from the captions in the table above, so changing a
// caption there does not change what this returns.
const char* ProcessingName(int number) {
    return ShoriNameUtf8(number);
}

std::string ProcessingTitle(int number) {
    char head[32];
    std::snprintf(head, sizeof head, "≪処理 %d≫　", number + 1);
    return head + std::string(ProcessingName(number));
}

// The cases with an extra condition test it first and then call this function again with
// Pre::Multi, so a change to Multi also changes CsvMulti, TsvMulti and TwoFields.
Refusal CheckPrecondition(Precondition pre, const DataState& s) {
    // Every failed check shows 30052 without data and 30079 with data.
    const Refusal refused{s.Loaded ? MsgWrongFileType : MsgNoFile};
    const bool windowsFree = !s.MultiSplitMode && !s.StringCountOpen;
    // Unlike the variable of the same name in IsEnabled, this one does not look at Editing.
    const bool ready = s.Loaded && windowsFree;
    switch (pre) {
    case Pre::None:
        return {};
    // This case and the next refuse under the same condition, loaded data, and differ only in the
    // message.
    case Pre::NoDataOpen:
        return s.Loaded ? Refusal{MsgFileAlreadySet} : Refusal{};
    case Pre::NoDataBatch:
        return s.Loaded ? Refusal{MsgWrongFileType} : Refusal{};
    case Pre::Loaded:
        return s.Loaded ? Refusal{} : refused;
    case Pre::Ready:
        return ready ? Refusal{} : refused;
    // The test is for "not 1", so a field count of 0 passes as well.
    case Pre::Multi:
        return ready && s.FieldCount != 1 ? Refusal{} : refused;
    case Pre::Single:
        return ready && s.FieldCount == 1 ? Refusal{} : refused;
    // Three comma-separated fields pass. Comma data with a single field get past the delimiter but
    // are refused by Multi, with the wrong file type message.
    case Pre::CsvMulti:
        if (s.Delimiter != ",") return refused;
        return CheckPrecondition(Pre::Multi, s);
    // Every delimiter except the comma is accepted, not just the tab.
    case Pre::TsvMulti:
        if (s.Delimiter == ",") return refused;
        return CheckPrecondition(Pre::Multi, s);
    // The selection is tested before anything else, so with fewer than two selected fields the
    // two-field message appears even when no data are loaded.
    case Pre::TwoFields:
        if (s.SelectedFields < 2) return Refusal{MsgTwoFieldsNeeded, TwoFieldsPrefix};
        return CheckPrecondition(Pre::Multi, s);
    // In split mode the answer is yes at once, before the data or the field count are looked at.
    // Outside it, loaded data with exactly one field and no open string count are needed.
    case Pre::TxtToCsv:
        if (s.MultiSplitMode) return {};
        return s.Loaded && !s.StringCountOpen && s.FieldCount == 1 ? Refusal{} : refused;
    // Without loaded data this passes whatever the other flags say; the split mode and the string
    // count only matter once data are loaded.
    case Pre::FileStrings:
        return !s.Loaded || windowsFree ? Refusal{} : refused;
    }
    // The cases above all return, so only a value without a case gets here, and it is let through.
    // IsEnabled does the opposite and answers false.
    return {};
}

// A number that is not in the table is not refused, so an empty Refusal does not prove that the
// processing exists.
Refusal CheckPrecondition(int number, const DataState& s) {
    const ProcessingEntry* e = FindProcessing(number);
    return e ? CheckPrecondition(e->Pre, s) : Refusal{};
}

// Most rules build on the two values computed first. With three comma-separated fields loaded and
// an edit in progress, ready is false and so is multi: Rule::Csv gives false, although the
// precondition CsvMulti would pass for the same state.
bool IsEnabled(EnableRule rule, const DataState& s) {
    const bool ready = s.Loaded && !s.Editing && !s.MultiSplitMode && !s.StringCountOpen;
    const bool multi = ready && s.FieldCount != 1;
    switch (rule) {
    case Rule::Always:
        return true;
    case Rule::NoData:
        return !s.Loaded;
    // Needs no loaded data; only an edit in progress disables these commands.
    case Rule::Files:
        return !s.Editing;
    case Rule::Ready:
    // Gives the same answer as Ready. The rule is separate so that IsChecked can recognise the
    // string count command, which is disabled and checked while the count is open.
    case Rule::StringCount:
        return ready;
    case Rule::Multi:
        return multi;
    case Rule::Single:
        return ready && s.FieldCount == 1;
    case Rule::Csv:
        return s.Delimiter == "," && multi;
    case Rule::Tsv:
        return s.Delimiter != "," && multi;
    case Rule::TwoFields:
        return s.SelectedFields >= 2 && multi;
    // The order of the tests matters: split mode enables the command even during an edit, which
    // would disable it outside that mode.
    case Rule::TxtToCsv:
        if (s.MultiSplitMode) return true;
        if (!s.Loaded || s.Editing) return false;
        return !s.StringCountOpen && s.FieldCount == 1;
    // Follows the precondition of the same name and adds the edit in progress, which counts only
    // when data are loaded.
    case Rule::FileStrings:
        if (!s.Loaded) return true;
        return !s.Editing && !s.MultiSplitMode && !s.StringCountOpen;
    // Does not use ready, because that is false in split mode: the command stays available while
    // the mode is on.
    case Rule::SplitMode:
        return s.Loaded && !s.Editing && !s.StringCountOpen && s.FieldCount == 1;
    case Rule::NoStringCount:
        return !s.StringCountOpen;
    // Undo and redo depend on their own flags alone, so an edit in progress or an open string
    // count does not disable them here.
    case Rule::Undo:
        return s.UndoAvailable;
    case Rule::Redo:
        return s.RedoAvailable;
    }
    return false;
}

// Processing 39 is the one table entry with this rule, so no other command is ever shown as
// checked through this function.
bool IsChecked(EnableRule rule, const DataState& s) {
    return rule == Rule::StringCount && s.StringCountOpen;
}

} // namespace dv
