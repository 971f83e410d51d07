/*
 * Supplies the character tables for width, kana and romaji conversion and for characters that are
 * easily mistaken for each other. A pair table row is one CP932 string with both forms joined, and
 * the number returned with the rows is the byte length of the first form, so every row of a table
 * must start with a form of that length. Lookalike rows keep their three strings apart and finish
 * with an empty row. The tables are built on first use and kept in static vectors, so the views
 * handed out stay valid.
 */
#include "shori/char/CharTables.h"

#include <initializer_list>
#include <vector>

#include "platform/Cp932.h"

namespace dv {
namespace {

// The rows are written as UTF-8 and converted here, so the lengths given with the tables count
// CP932 bytes: 1 for an ASCII character, 2 for a kana or kanji.
std::vector<std::string> FromUtf8(std::initializer_list<const char8_t*> rows) {
    std::vector<std::string> out;
    out.reserve(rows.size());
    for (const char8_t* r : rows) out.push_back(Sjis(r));
    return out;
}

// The end row is part of the returned span, so its size is one more than the number of real rows:
// eight rows give nine.
std::vector<LookalikeRow> Lookalikes(std::initializer_list<std::array<const char8_t*, 3>> rows) {
    std::vector<LookalikeRow> out;
    out.reserve(rows.size() + 1);
    for (const auto& r : rows) out.push_back({Sjis(r[0]), Sjis(r[1]), Sjis(r[2])});
    out.push_back({}); // the end row
    return out;
}

} // namespace

PairTable AlphaWidthTable() {
    static const std::vector<std::string> rows = [] {
        std::vector<std::string> r;
        for (char8_t c = u8'a'; c <= u8'z'; ++c) {
            // The UTF-8 bytes of the full-width letter are built by hand. For "c" the last byte is
            // 0x81 + 2 = 0x83, which is U+FF43. Both alphabets stay below 0xC0 in that byte, so
            // the middle byte needs no carry. The closing 0 ends the string for the concatenation
            // below.
            const char8_t full[] = {0xEF, 0xBD, static_cast<char8_t>(0x81 + (c - u8'a')),
                                    0}; // ａ..ｚ U+FF41..
            // Each row is three bytes in CP932: the one-byte letter, then its two-byte full-width
            // form.
            r.push_back(Sjis(std::u8string(1, c) + full));
        }
        for (char8_t c = u8'A'; c <= u8'Z'; ++c) {
            const char8_t full[] = {0xEF, 0xBC, static_cast<char8_t>(0xA1 + (c - u8'A')),
                                    0}; // Ａ..Ｚ U+FF21..
            r.push_back(Sjis(std::u8string(1, c) + full));
        }
        return r;
    }();
    return {rows, 1};
}

PairTable DigitWidthTable() {
    // The zero comes last, so a row's index is not its digit: "1" is row 0 and "0" is row 9.
    static const std::vector<std::string> rows =
        FromUtf8({u8"1１", u8"2２", u8"3３", u8"4４", u8"5５", u8"6６", u8"7７", u8"8８", u8"9９", u8"0０"});
    return {rows, 1};
}

PairTable DigitKanjiTable() {
    static const std::vector<std::string> rows =
        FromUtf8({u8"1一", u8"2二", u8"3三", u8"4四", u8"5五", u8"6六", u8"7七", u8"8八", u8"9九", u8"0〇"});
    return {rows, 1};
}

PairTable SymbolWidthTable() {
    // The backslash is paired with the full-width yen sign, because Japanese fonts commonly show
    // byte 0x5C as a yen sign. The straight quotes and the backquote are paired with curly ones.
    static const std::vector<std::string> rows = FromUtf8(
        {u8"!！",  u8"\"”", u8"#＃", u8"$＄", u8"%％", u8"&＆", u8"'’",  u8"(（", u8")）", u8"*＊", u8"+＋",
         u8"-－",  u8".．", u8"/／", u8";；", u8":：", u8"<＜", u8"=＝", u8">＞", u8"?？", u8"@＠", u8"[［",
         u8"\\￥", u8"]］", u8"^＾", u8"_＿", u8"`‘",  u8"{｛", u8"|｜", u8"}｝", u8"~～"});
    return {rows, 1};
}

PairTable HiraKataTable() {
    // Both forms take two bytes, so a row can be split at 2 in either direction. CP932 has no
    // hiragana for ヴ, ヵ and ヶ, so they have no row.
    static const std::vector<std::string> rows = FromUtf8(
        {u8"ぁァ", u8"あア", u8"ぃィ", u8"いイ", u8"ぅゥ", u8"うウ", u8"ぇェ", u8"えエ", u8"ぉォ", u8"おオ",
         u8"かカ", u8"がガ", u8"きキ", u8"ぎギ", u8"くク", u8"ぐグ", u8"けケ", u8"げゲ", u8"こコ", u8"ごゴ",
         u8"さサ", u8"ざザ", u8"しシ", u8"じジ", u8"すス", u8"ずズ", u8"せセ", u8"ぜゼ", u8"そソ", u8"ぞゾ",
         u8"たタ", u8"だダ", u8"ちチ", u8"ぢヂ", u8"っッ", u8"つツ", u8"づヅ", u8"てテ", u8"でデ", u8"とト",
         u8"どド", u8"なナ", u8"にニ", u8"ぬヌ", u8"ねネ", u8"のノ", u8"はハ", u8"ばバ", u8"ぱパ", u8"ひヒ",
         u8"びビ", u8"ぴピ", u8"ふフ", u8"ぶブ", u8"ぷプ", u8"へヘ", u8"べベ", u8"ぺペ", u8"ほホ", u8"ぼボ",
         u8"ぽポ", u8"まマ", u8"みミ", u8"むム", u8"めメ", u8"もモ", u8"ゃャ", u8"やヤ", u8"ゅュ", u8"ゆユ",
         u8"ょョ", u8"よヨ", u8"らラ", u8"りリ", u8"るル", u8"れレ", u8"ろロ", u8"ゎヮ", u8"わワ", u8"ゐヰ",
         u8"ゑヱ", u8"をヲ", u8"んン"});
    return {rows, 2};
}

PairTable RomajiYouonLongTable() {
    // Three kana make six bytes. These rows have to be tried before the shorter ones for the long
    // vowel to drop: きょう gives KYO here, but KYO and then U from the two tables below.
    static const std::vector<std::string> rows =
        FromUtf8({u8"きゅうKYU", u8"きょうKYO", u8"しゅうSHU", u8"しょうSHO", u8"ちゅうCHU", u8"ちょうCHO",
                  u8"にゅうNYU", u8"にょうNYO", u8"ひゅうHYU", u8"ひょうHYO", u8"みゅうMYU", u8"みょうMYO",
                  u8"りゅうRYU", u8"りょうRYO", u8"ぎゅうGYU", u8"ぎょうGYO", u8"じゅうJU",  u8"じょうJO",
                  u8"びゅうBYU", u8"びょうBYO", u8"ぴゅうPYU", u8"ぴょうPYO"});
    return {rows, 6};
}

PairTable RomajiLongVowelTable() {
    // Long vowels and contracted sounds share this table because both are two kana, four bytes. It
    // has to come before the single kana: こう gives KO here, but KO and U one kana at a time.
    static const std::vector<std::string> rows =
        FromUtf8({u8"おうO",   u8"おおO",   u8"こうKO",  u8"そうSO",  u8"とうTO",  u8"のうNO",  u8"ほうHO",
                  u8"もうMO",  u8"ようYO",  u8"ろうRO",  u8"ごうGO",  u8"ぞうZO",  u8"どうDO",  u8"ぼうBO",
                  u8"ぽうPO",  u8"きゃKYA", u8"きゅKYU", u8"きょKYO", u8"しゃSHA", u8"しゅSHU", u8"しょSHO",
                  u8"ちゃCHA", u8"ちゅCHU", u8"ちょCHO", u8"にゃNYA", u8"にゅNYU", u8"にょNYO", u8"ひゃHYA",
                  u8"ひゅHYU", u8"ひょHYO", u8"みゃMYA", u8"みゅMYU", u8"みょMYO", u8"りゃRYA", u8"りゅRYU",
                  u8"りょRYO", u8"ぎゃGYA", u8"ぎゅGYU", u8"ぎょGYO", u8"びゃBYA", u8"びゅBYU", u8"びょBYO",
                  u8"ぴゃPYA", u8"ぴゅPYU", u8"ぴょPYO", u8"じゃJA",  u8"じゅJU",  u8"じょJO"});
    return {rows, 4};
}

PairTable RomajiKanaTable() {
    // The romaji part is one to three letters long, so its length is what remains of the row after
    // the first two bytes. Several kana share a spelling, such as じ and ぢ with JI or お and を with
    // O, so the table can't be reversed without ambiguity.
    static const std::vector<std::string> rows =
        FromUtf8({u8"しSHI", u8"ちCHI", u8"つTSU", u8"かKA", u8"きKI", u8"くKU", u8"けKE", u8"こKO", u8"さSA",
                  u8"すSU",  u8"せSE",  u8"そSO",  u8"たTA", u8"てTE", u8"とTO", u8"なNA", u8"にNI", u8"ぬNU",
                  u8"ねNE",  u8"のNO",  u8"はHA",  u8"ひHI", u8"ふFU", u8"へHE", u8"ほHO", u8"まMA", u8"みMI",
                  u8"むMU",  u8"めME",  u8"もMO",  u8"やYA", u8"ゆYU", u8"よYO", u8"らRA", u8"りRI", u8"るRU",
                  u8"れRE",  u8"ろRO",  u8"わWA",  u8"がGA", u8"ぎGI", u8"ぐGU", u8"げGE", u8"ごGO", u8"ざZA",
                  u8"じJI",  u8"ずZU",  u8"ぜZE",  u8"ぞZO", u8"だDA", u8"ぢJI", u8"づZU", u8"でDE", u8"どDO",
                  u8"ばBA",  u8"びBI",  u8"ぶBU",  u8"べBE", u8"ぼBO", u8"ぱPA", u8"ぴPI", u8"ぷPU", u8"ぺPE",
                  u8"ぽPO",  u8"あA",   u8"いI",   u8"うU",  u8"えE",  u8"おO",  u8"ゐI",  u8"ゑE",  u8"をO",
                  u8"んN"});
    return {rows, 2};
}

std::span<const LookalikeRow> OcrDigitLookalikeTable() {
    // The columns are the digit, the character it is confused with and a caption that names that
    // character. "1" has three rows, so a search by the first column must not stop at the first
    // hit.
    static const std::vector<LookalikeRow> rows = Lookalikes({{u8"0", u8"O", u8"オー"},
                                                              {u8"1", u8"l", u8"エル"},
                                                              {u8"1", u8"I", u8"アイ"},
                                                              {u8"1", u8"|", u8"記号"},
                                                              {u8"2", u8"Z", u8"ゼット"},
                                                              {u8"5", u8"S", u8"エス"},
                                                              {u8"6", u8"G", u8"ジー"},
                                                              {u8"8", u8"B", u8"ビー"}});
    return rows;
}

std::span<const LookalikeRow> OcrLetterLookalikeTable() {
    // The captions name the second column here too: "O" is listed with "0" and the caption ゼロ.
    static const std::vector<LookalikeRow> rows = Lookalikes({{u8"l", u8"1", u8"イチ"},
                                                              {u8"1", u8"|", u8"記号"},
                                                              {u8"B", u8"8", u8"ハチ"},
                                                              {u8"G", u8"6", u8"ロク"},
                                                              {u8"O", u8"0", u8"ゼロ"},
                                                              {u8"S", u8"5", u8"ゴ"},
                                                              {u8"Z", u8"2", u8"ニ"}});
    return rows;
}

std::span<const LookalikeRow> OcrKanaLookalikeTable() {
    // Many pairs look the same in an editor but are different characters: the first column holds
    // katakana or the long vowel mark, the second a kanji, hiragana, symbol or full-width
    // character. In the ヘ, ベ, ペ and リ rows the second one is hiragana. Retyping an entry with the
    // wrong character would pair it with itself, and the caption is the quickest way to tell which
    // one is meant.
    static const std::vector<LookalikeRow> rows = Lookalikes({
        {u8"イ", u8"丁", u8"てい"},     {u8"エ", u8"工", u8"く"},       {u8"エ", u8"士", u8"し"},
        {u8"エ", u8"土", u8"つち"},     {u8"オ", u8"才", u8"さい"},     {u8"カ", u8"力", u8"ちから"},
        {u8"キ", u8"干", u8"かん"},     {u8"ク", u8"刀", u8"かたな"},   {u8"タ", u8"夕", u8"ゆう"},
        {u8"チ", u8"千", u8"せん"},     {u8"テ", u8"天", u8"てん"},     {u8"ト", u8"卜", u8"ぼく"},
        {u8"ナ", u8"十", u8"じゅう"},   {u8"ニ", u8"二", u8"に"},       {u8"ヌ", u8"又", u8"また"},
        {u8"ネ", u8"衣", u8"ころも"},   {u8"ノ", u8"／", u8"しゃせん"}, {u8"ハ", u8"八", u8"はち"},
        {u8"バ", u8"心", u8"こころ"},   {u8"ヒ", u8"七", u8"しち"},     {u8"ヘ", u8"へ", u8"ひらかな"},
        {u8"ベ", u8"べ", u8"ひらかな"}, {u8"ペ", u8"ぺ", u8"ひらかな"}, {u8"ホ", u8"木", u8"き"},
        {u8"ボ", u8"求", u8"もとめる"}, {u8"マ", u8"々", u8"どう"},     {u8"ミ", u8"三", u8"さん"},
        {u8"ム", u8"ん", u8"ひらかな"}, {u8"メ", u8"〆", u8"しめ"},     {u8"モ", u8"去", u8"きょ"},
        {u8"モ", u8"毛", u8"け"},       {u8"ヨ", u8"主", u8"ぬし"},     {u8"ヨ", u8"３", u8"さん"},
        {u8"リ", u8"り", u8"ひらかな"}, {u8"ル", u8"几", u8"き"},       {u8"レ", u8"Ｌ", u8"える"},
        {u8"ロ", u8"口", u8"くち"},     {u8"ロ", u8"□", u8"しかく"},    {u8"ワ", u8"７", u8"しち"},
        {u8"ー", u8"一", u8"いち"},
    });
    return rows;
}

} // namespace dv
