#include "common/ShoriNames.h"

#include <iterator>

#include "platform/Cp932.h"

namespace dv {
namespace {

// The processing names by processing number, in UTF-8; the end mark is the empty row.
// Sized by its rows, so that a name added without raising ShoriNameCount is caught
// below with the numbers, not as a bare count of initializers.
constexpr const char8_t* kShoriNames[] = {
    u8"追加読込み",
    u8"改行を挿入して開く（改行挿入）",
    u8"改行を除去して保存（改行除去）",
    u8"ＣＳＶ ⇒ ＴＸＴ",
    u8"ＴＸＴ ⇒ ＣＳＶ",
    u8"ソート",
    u8"重複レコードの処理",
    u8"条件指定レコード削除",
    u8"レコード長編集",
    u8"フィールド位置編集",
    u8"フィールド結合",
    u8"他ファイルのフィールド追加",
    u8"フィールド分割",
    u8"文字追加",
    u8"他ファイル参照置換",
    u8"フィールド長編集",
    u8"複数文字列の置換",
    u8"単一文字列の置換",
    u8"複数ファイル文字列処理",
    u8"囲み文字列処理",
    u8"ランダムデータの作成",
    u8"文字種変換",
    u8"他ファイル参照レコード削除",
    u8"他ファイル参照レコード更新",
    u8"まとめて開く（ファイル合体）",
    u8"フィルターレコード削除",
    u8"ＣＳＶ ⇒ ＸＬＳ",
    u8"ＸＬＳ ⇒ ＣＳＶ",
    u8"レコード個別ファイル化",
    u8"レコード結合",
    u8"レコード分割",
    u8"マッチングファイル作成",
    u8"ファイル結合",
    u8"ファイル２分割",
    u8"レコードシャッフル",
    u8"ハッシュ確認（比較）",
    u8"ファイル名一括変更",
    u8"レコード振り分け",
    u8"レコード長指定分割",
    u8"文字列カウント",
    u8"指定文字種抽出",
    u8"レコード指定回数複写",
    u8"レコード逆転",
    u8"フィールド逆転",
    u8"行列逆転",
    u8"新旧漢字一括置換",
    u8"ファイルリスト",
    u8"連続文字削除",
    u8"フィールド振り分け",
    u8"フィールド削除",
    u8"重複振り分け",
    u8"フィールド左詰め",
    u8"空欄レコード削除",
    u8"フィールド虫食い",
    u8"フィールドシャッフル",
    u8"指定文字種削除",
    u8"漢数字置換",
    u8"文字列逆転",
    u8"文字シャッフル",
    u8"複数ファイル検索",
    u8"前後指定検索置換",
    u8"誤認識文字置換",
    u8"キー項目集計",
    u8"文章比較",
    u8"レコード抽出",
    u8"フィールド演算",
    u8"文字削除",
    u8"他ファイルのレコード連結",
    u8"複数条件指定レコード削除",
    u8"ファイル複数分割",
    u8"ファイル縦分割",
    u8"CSVプレビュー",
    u8"項目カウント",
    u8"多列ファイル分割",
    u8"多列ファイル結合",
    u8"連続カウント",
    u8"フィールド集計",
    u8"住所処理",
    u8"フィールド統計",
    u8"フィールド移動",
    u8"絞込みレコード削除",
    u8"チェックデジット確認",
    u8"文字数カウント",
    u8"DOC ⇒ TXT. PDF",
    u8"フィールド置換",
    u8"脚注作成",
    u8"フィールド連結",
    u8"まとめて列位置編集",
    u8"経過日数",
    u8"同一文字追加",
    u8"日付時刻一括作成",
    u8"", // end mark
};
// The first processing number whose row is empty (the end mark, when every name is there).
constexpr int FirstRowWithoutName() {
    int i = 0;
    while (i < static_cast<int>(std::size(kShoriNames)) && kShoriNames[i][0] != u8'\0') ++i;
    return i;
}

// Instantiated with the first processing number without a name and the count of rows,
// so that the compiler's message names them: "ShoriNamesComplete<91, 93>" says that
// processing 91 has no name (an empty row in its place) and that the table has 93 rows.
template <int FirstWithoutName, int Rows> struct ShoriNamesComplete {
    static_assert(FirstWithoutName >= ShoriNameCount,
                  "kShoriNames: the processing number given as the first template argument has no name "
                  "(add it before the empty end mark), or ShoriNameCount is larger than the count of names");
    static_assert(FirstWithoutName <= ShoriNameCount,
                  "kShoriNames: the names go on past ShoriNameCount (src/common/ShoriNames.h) up to the "
                  "processing number given as the first template argument: raise ShoriNameCount to it");
    static_assert(FirstWithoutName != ShoriNameCount || Rows == ShoriNameCount + 1,
                  "kShoriNames: the empty end mark must follow the last name, and be the last row");
    static constexpr bool Value = true;
};
static_assert(ShoriNamesComplete<FirstRowWithoutName(), static_cast<int>(std::size(kShoriNames))>::Value);

} // namespace

const char* ShoriNameUtf8(int number) {
    if (number < 0 || number >= ShoriNameCount) return "";
    return reinterpret_cast<const char*>(kShoriNames[number]);
}

const std::vector<std::string>& ShoriNameTable() {
    static const std::vector<std::string> table = [] {
        std::vector<std::string> rows;
        rows.reserve(std::size(kShoriNames));
        for (const char8_t* name : kShoriNames) rows.push_back(Sjis(name));
        return rows;
    }();
    return table;
}

} // namespace dv
