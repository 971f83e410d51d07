/*
 * Makes Japanese test names: each value joins a surname and a given name drawn from fixed tables,
 * optionally with a sex field and a kana reading. The tables are written as UTF-8 literals and
 * converted by Sjis once, on first use, so the later joining works on converted text. For a run, a
 * private list of given names is first built for the wanted sexes, real or composed, with the sex
 * text already attached. One surname and one list entry are then drawn per record and appended to
 * the caller's list. The row counts are also written as plain numbers beside the draws, so tables
 * and numbers must change together.
 */
#include "shori/field/RandomNames.h"

#include <initializer_list>

#include "common/AppState.h"
#include "platform/Cp932.h"
#include "platform/CrtRand.h"
#include "shori/field/MakeRand.h"

namespace dv {

namespace {

// One table row as it stands in the source: pointers to string literals, which live as long as the
// program. The rows are only input for MakeTable and are gone once the table is built.
struct Utf8Row {
    const char8_t* Name;
    const char8_t* Reading;
};

// Converts both columns of each row and keeps the given order. Order matters to callers, because
// names are picked by position.
std::vector<NameRow> MakeTable(std::initializer_list<Utf8Row> rows) {
    std::vector<NameRow> table;
    table.reserve(rows.size());
    for (const Utf8Row& r : rows) table.push_back({Sjis(r.Name), Sjis(r.Reading)});
    return table;
}

} // namespace

// Holds exactly 200 rows, the number the surname draw in MakeRandomNames divides by. A row added
// here would not be drawn until that number grows, and a row removed would let the draw index past
// the end. Different spellings may share a reading, as 新井 and 荒井 do, so a reading is no key to a
// row.
const std::vector<NameRow>& RandomSurnameTable() {
    // A local static is built on the first call only, and the returned reference stays valid for
    // later calls.
    static const std::vector<NameRow> table = MakeTable({
        {u8"佐藤", u8"さとう"},     {u8"中野", u8"なかの"},     {u8"鈴木", u8"すずき"},
        {u8"原田", u8"はらだ"},     {u8"高橋", u8"たかはし"},   {u8"小野", u8"おの"},
        {u8"田中", u8"たなか"},     {u8"田村", u8"たむら"},     {u8"渡辺", u8"わたなべ"},
        {u8"竹内", u8"たけうち"},   {u8"伊藤", u8"いとう"},     {u8"金子", u8"かねこ"},
        {u8"山本", u8"やまもと"},   {u8"和田", u8"わだ"},       {u8"中村", u8"なかむら"},
        {u8"中山", u8"なかやま"},   {u8"小林", u8"こばやし"},   {u8"石田", u8"いしだ"},
        {u8"加藤", u8"かとう"},     {u8"上田", u8"うえだ"},     {u8"吉田", u8"よしだ"},
        {u8"森田", u8"もりた"},     {u8"山田", u8"やまだ"},     {u8"原", u8"はら"},
        {u8"佐々木", u8"ささき"},   {u8"柴田", u8"しばた"},     {u8"山口", u8"やまぐち"},
        {u8"酒井", u8"さかい"},     {u8"斎藤", u8"さいとう"},   {u8"工藤", u8"くどう"},
        {u8"松本", u8"まつもと"},   {u8"横山", u8"よこやま"},   {u8"井上", u8"いのうえ"},
        {u8"宮崎", u8"みやざき"},   {u8"木村", u8"きむら"},     {u8"宮本", u8"みやもと"},
        {u8"林", u8"はやし"},       {u8"内田", u8"うちだ"},     {u8"清水", u8"しみず"},
        {u8"高木", u8"たかぎ"},     {u8"山崎", u8"やまざき"},   {u8"安藤", u8"あんどう"},
        {u8"森", u8"もり"},         {u8"谷口", u8"たにぐち"},   {u8"阿部", u8"あべ"},
        {u8"大野", u8"おおの"},     {u8"池田", u8"いけだ"},     {u8"丸山", u8"まるやま"},
        {u8"橋本", u8"はしもと"},   {u8"今井", u8"いまい"},     {u8"山下", u8"やました"},
        {u8"高田", u8"たかだ"},     {u8"石川", u8"いしかわ"},   {u8"藤本", u8"ふじもと"},
        {u8"中島", u8"なかじま"},   {u8"武田", u8"たけだ"},     {u8"前田", u8"まえだ"},
        {u8"村田", u8"むらた"},     {u8"藤田", u8"ふじた"},     {u8"上野", u8"うえの"},
        {u8"小川", u8"おがわ"},     {u8"杉山", u8"すぎやま"},   {u8"後藤", u8"ごとう"},
        {u8"増田", u8"ますだ"},     {u8"岡田", u8"おかだ"},     {u8"菅原", u8"すがわら"},
        {u8"長谷川", u8"はせがわ"}, {u8"平野", u8"ひらの"},     {u8"村上", u8"むらかみ"},
        {u8"大塚", u8"おおつか"},   {u8"近藤", u8"こんどう"},   {u8"小島", u8"こじま"},
        {u8"石井", u8"いしい"},     {u8"千葉", u8"ちば"},       {u8"齊藤", u8"さいとう"},
        {u8"久保", u8"くぼ"},       {u8"坂本", u8"さかもと"},   {u8"松井", u8"まつい"},
        {u8"遠藤", u8"えんどう"},   {u8"岩崎", u8"いわさき"},   {u8"青木", u8"あおき"},
        {u8"桜井", u8"さくらい"},   {u8"藤井", u8"ふじい"},     {u8"木下", u8"きのした"},
        {u8"西村", u8"にしむら"},   {u8"野口", u8"のぐち"},     {u8"福田", u8"ふくだ"},
        {u8"松尾", u8"まつお"},     {u8"太田", u8"おおた"},     {u8"野村", u8"のむら"},
        {u8"三浦", u8"みうら"},     {u8"菊地", u8"きくち"},     {u8"藤原", u8"ふじわら"},
        {u8"佐野", u8"さの"},       {u8"岡本", u8"おかもと"},   {u8"大西", u8"おおにし"},
        {u8"松田", u8"まつだ"},     {u8"杉本", u8"すぎもと"},   {u8"中川", u8"なかがわ"},
        {u8"新井", u8"あらい"},     {u8"浜田", u8"はまだ"},     {u8"小池", u8"こいけ"},
        {u8"市川", u8"いちかわ"},   {u8"浅野", u8"あさの"},     {u8"古川", u8"ふるかわ"},
        {u8"荒木", u8"あらき"},     {u8"水野", u8"みずの"},     {u8"大久保", u8"おおくぼ"},
        {u8"小松", u8"こまつ"},     {u8"熊谷", u8"くまがい"},   {u8"島田", u8"しまだ"},
        {u8"野田", u8"のだ"},       {u8"小山", u8"こやま"},     {u8"田辺", u8"たなべ"},
        {u8"高野", u8"たかの"},     {u8"川村", u8"かわむら"},   {u8"山内", u8"やまうち"},
        {u8"星野", u8"ほしの"},     {u8"西田", u8"にしだ"},     {u8"大谷", u8"おおたに"},
        {u8"菊池", u8"きくち"},     {u8"黒田", u8"くろだ"},     {u8"西川", u8"にしかわ"},
        {u8"堀", u8"ほり"},         {u8"五十嵐", u8"いがらし"}, {u8"尾崎", u8"おざき"},
        {u8"北村", u8"きたむら"},   {u8"望月", u8"もちづき"},   {u8"安田", u8"やすだ"},
        {u8"永田", u8"ながた"},     {u8"中田", u8"なかた"},     {u8"内藤", u8"ないとう"},
        {u8"川口", u8"かわぐち"},   {u8"松村", u8"まつむら"},   {u8"平田", u8"ひらた"},
        {u8"西山", u8"にしやま"},   {u8"川崎", u8"かわさき"},   {u8"平井", u8"ひらい"},
        {u8"飯田", u8"いいだ"},     {u8"大島", u8"おおしま"},   {u8"吉川", u8"よしかわ"},
        {u8"岩本", u8"いわもと"},   {u8"本田", u8"ほんだ"},     {u8"片山", u8"かたやま"},
        {u8"久保田", u8"くぼた"},   {u8"本間", u8"ほんま"},     {u8"沢田", u8"さわだ"},
        {u8"早川", u8"はやかわ"},   {u8"辻", u8"つじ"},         {u8"横田", u8"よこた"},
        {u8"関", u8"せき"},         {u8"岡崎", u8"おかざき"},   {u8"吉村", u8"よしむら"},
        {u8"荒井", u8"あらい"},     {u8"渡部", u8"わたなべ"},   {u8"大石", u8"おおいし"},
        {u8"岩田", u8"いわた"},     {u8"鎌田", u8"かまた"},     {u8"中西", u8"なかにし"},
        {u8"成田", u8"なりた"},     {u8"服部", u8"はっとり"},   {u8"宮田", u8"みやた"},
        {u8"樋口", u8"ひぐち"},     {u8"小田", u8"おだ"},       {u8"福島", u8"ふくしま"},
        {u8"石橋", u8"いしばし"},   {u8"川上", u8"かわかみ"},   {u8"河野", u8"こうの"},
        {u8"永井", u8"ながい"},     {u8"篠原", u8"しのはら"},   {u8"松岡", u8"まつおか"},
        {u8"須藤", u8"すとう"},     {u8"田口", u8"たぐち"},     {u8"萩原", u8"はぎわら"},
        {u8"山中", u8"やまなか"},   {u8"高山", u8"たかやま"},   {u8"森本", u8"もりもと"},
        {u8"大沢", u8"おおさわ"},   {u8"土屋", u8"つちや"},     {u8"小西", u8"こにし"},
        {u8"矢野", u8"やの"},       {u8"南", u8"みなみ"},       {u8"広瀬", u8"ひろせ"},
        {u8"栗原", u8"くりはら"},   {u8"小沢", u8"おざわ"},     {u8"伊東", u8"いとう"},
        {u8"秋山", u8"あきやま"},   {u8"松原", u8"まつばら"},   {u8"石原", u8"いしはら"},
        {u8"三宅", u8"みやけ"},     {u8"松下", u8"まつした"},   {u8"福井", u8"ふくい"},
        {u8"馬場", u8"ばば"},       {u8"大森", u8"おおもり"},   {u8"大橋", u8"おおはし"},
        {u8"奥村", u8"おくむら"},   {u8"松浦", u8"まつうら"},   {u8"岡", u8"おか"},
        {u8"吉岡", u8"よしおか"},   {u8"内山", u8"うちやま"},
    });
    return table;
}

// 陽向 keeps the half-width blank after it.
const std::vector<NameRow>& RandomMaleNameTable() {
    // Holds 115 rows, which kMaleCount must match. The blank after 陽向 is in the name column only;
    // its reading ひなた has none.
    static const std::vector<NameRow> table = MakeTable({
        {u8"一輝", u8"かずてる"},     {u8"一男", u8"かずお"},     {u8"一郎", u8"いちろう"},
        {u8"瑛太", u8"えいた"},       {u8"英樹", u8"ひでき"},     {u8"海斗", u8"かいと"},
        {u8"学", u8"まなぶ"},         {u8"貴大", u8"たかひろ"},   {u8"輝", u8"てる"},
        {u8"義雄", u8"よしお"},       {u8"空", u8"そら"},         {u8"勲", u8"いさお"},
        {u8"健", u8"たけし"},         {u8"健一", u8"けんいち"},   {u8"健太", u8"けんた"},
        {u8"健太郎", u8"けんたろう"}, {u8"功", u8"いさお"},       {u8"幸雄", u8"ゆきお"},
        {u8"康平", u8"こうへい"},     {u8"弘", u8"ひろし"},       {u8"浩", u8"ひろし"},
        {u8"浩一", u8"こういち"},     {u8"浩二", u8"こうじ"},     {u8"浩之", u8"ひろゆき"},
        {u8"剛", u8"たけし"},         {u8"三郎", u8"さぶろう"},   {u8"実", u8"みのる"},
        {u8"修", u8"おさむ"},         {u8"秀樹", u8"ひでき"},     {u8"秀雄", u8"ひでお"},
        {u8"駿", u8"しゅん"},         {u8"淳", u8"じゅん"},       {u8"勝", u8"まさる"},
        {u8"勝利", u8"まさとし"},     {u8"匠", u8"たくみ"},       {u8"昇", u8"のぼる"},
        {u8"昭", u8"あきら"},         {u8"昭一", u8"しょういち"}, {u8"昭三", u8"しょうぞう"},
        {u8"昭二", u8"しょうじ"},     {u8"進", u8"すすむ"},       {u8"崇", u8"たかし"},
        {u8"正", u8"ただし"},         {u8"正一", u8"しょういち"}, {u8"正三", u8"しょうぞう"},
        {u8"正治", u8"しょうじ"},     {u8"正男", u8"まさお"},     {u8"正二", u8"しょうじ"},
        {u8"正夫", u8"まさお"},       {u8"正雄", u8"まさお"},     {u8"清", u8"きよし"},
        {u8"誠", u8"まこと"},         {u8"聡", u8"さとし"},       {u8"太陽", u8"それいゆ"},
        {u8"大介", u8"だいすけ"},     {u8"大貴", u8"だいき"},     {u8"大輝", u8"だいき"},
        {u8"大樹", u8"だいき"},       {u8"大地", u8"だいち"},     {u8"大輔", u8"だいすけ"},
        {u8"大和", u8"やまと"},       {u8"大翔", u8"ひろと"},     {u8"拓海", u8"たくみ"},
        {u8"拓哉", u8"たくや"},       {u8"拓也", u8"たくや"},     {u8"達也", u8"たつや"},
        {u8"辰男", u8"たつお"},       {u8"辰雄", u8"たつお"},     {u8"智也", u8"ともや"},
        {u8"直樹", u8"なおき"},       {u8"直人", u8"なおと"},     {u8"哲也", u8"てつや"},
        {u8"徹", u8"とおる"},         {u8"博", u8"ひろし"},       {u8"博之", u8"ひろゆき"},
        {u8"武", u8"たけし"},         {u8"武雄", u8"たけお"},     {u8"勉", u8"つとむ"},
        {u8"豊", u8"ゆたか"},         {u8"稔", u8"みのる"},       {u8"明", u8"あきら"},
        {u8"茂", u8"しげる"},         {u8"優", u8"ゆう"},         {u8"優太", u8"ゆうた"},
        {u8"優斗", u8"ゆうと"},       {u8"勇", u8"いさむ"},       {u8"悠希", u8"はるき"},
        {u8"悠真", u8"ゆうま"},       {u8"悠人", u8"はると"},     {u8"悠太", u8"ゆうた"},
        {u8"悠斗", u8"ゆうと"},       {u8"祐介", u8"ゆうすけ"},   {u8"雄太", u8"ゆうた"},
        {u8"雄大", u8"たけひろ"},     {u8"洋平", u8"ようへい"},   {u8"陽向 ", u8"ひなた"},
        {u8"陽斗", u8"はると"},       {u8"翼", u8"つばさ"},       {u8"陸", u8"りく"},
        {u8"隆", u8"たかし"},         {u8"竜", u8"りゅう"},       {u8"竜也", u8"たつや"},
        {u8"亮", u8"りょう"},         {u8"亮太", u8"りょうた"},   {u8"涼太", u8"りょうた"},
        {u8"蓮", u8"れん"},           {u8"和彦", u8"かずひこ"},   {u8"和夫", u8"かずお"},
        {u8"和也", u8"かずや"},       {u8"翔", u8"しょう"},       {u8"翔太", u8"しょうた"},
        {u8"翔平", u8"しょうへい"},   {u8"颯", u8"そう"},         {u8"颯真", u8"そうま"},
        {u8"颯太", u8"そうた"},
    });
    return table;
}

// Holds 135 rows, which kFemaleCount must match. Names in kana stand in the name column as they
// are written, while the reading is hiragana throughout, as in キミ with きみ.
const std::vector<NameRow>& RandomFemaleNameTable() {
    static const std::vector<NameRow> table = MakeTable({
        {u8"あゆみ", u8"あゆみ"}, {u8"きみ", u8"きみ"},     {u8"きよ", u8"きよ"},
        {u8"さくら", u8"さくら"}, {u8"はる", u8"はる"},     {u8"ひなた", u8"ひなた"},
        {u8"めぐみ", u8"めぐみ"}, {u8"ゆかり", u8"ゆかり"}, {u8"キミ", u8"きみ"},
        {u8"キヨ", u8"きよ"},     {u8"トミ", u8"とみ"},     {u8"ハナ", u8"はな"},
        {u8"ハル", u8"はる"},     {u8"フミ", u8"ふみ"},     {u8"マサ", u8"まさ"},
        {u8"ヨシ", u8"よし"},     {u8"亜美", u8"あみ"},     {u8"愛", u8"あい"},
        {u8"愛子", u8"あいこ"},   {u8"愛美", u8"えみ"},     {u8"愛莉", u8"えり"},
        {u8"葵", u8"あおい"},     {u8"茜", u8"あかね"},     {u8"杏", u8"あんず"},
        {u8"杏奈", u8"あんな"},   {u8"栄子", u8"えいこ"},   {u8"悦子", u8"えつこ"},
        {u8"佳奈", u8"かな"},     {u8"花音", u8"かおん"},   {u8"絵美", u8"えみ"},
        {u8"紀子", u8"のりこ"},   {u8"久子", u8"ひさこ"},   {u8"久美子", u8"くみこ"},
        {u8"京子", u8"きょうこ"}, {u8"琴音", u8"ことね"},   {u8"君子", u8"きみこ"},
        {u8"啓子", u8"けいこ"},   {u8"恵", u8"めぐみ"},     {u8"恵子", u8"けいこ"},
        {u8"恵美", u8"えみ"},     {u8"恵美子", u8"えみこ"}, {u8"結愛", u8"ゆあ"},
        {u8"結衣", u8"ゆい"},     {u8"結菜", u8"ゆいな"},   {u8"光子", u8"みつこ"},
        {u8"孝子", u8"たかこ"},   {u8"幸子", u8"さちこ"},   {u8"弘子", u8"ひろこ"},
        {u8"浩子", u8"ひろこ"},   {u8"香織", u8"かおり"},   {u8"沙織", u8"さおり"},
        {u8"彩", u8"あや"},       {u8"彩夏", u8"あやか"},   {u8"彩花", u8"あやか"},
        {u8"彩香", u8"あやか"},   {u8"彩乃", u8"あやの"},   {u8"菜々子", u8"ななこ"},
        {u8"菜月", u8"なつき"},   {u8"菜摘", u8"なつみ"},   {u8"詩織", u8"しおり"},
        {u8"七海", u8"ななみ"},   {u8"純子", u8"じゅんこ"}, {u8"順子", u8"じゅんこ"},
        {u8"勝子", u8"かつこ"},   {u8"昭子", u8"あきこ"},   {u8"照子", u8"てるこ"},
        {u8"信子", u8"のぶこ"},   {u8"心優", u8"みゆ"},     {u8"真央", u8"まお"},
        {u8"真由", u8"まゆ"},     {u8"真由美", u8"まゆみ"}, {u8"成美", u8"しげみ"},
        {u8"正子", u8"まさこ"},   {u8"清子", u8"きよこ"},   {u8"静子", u8"しずこ"},
        {u8"節子", u8"せつこ"},   {u8"千夏", u8"ちか"},     {u8"千尋", u8"ちひろ"},
        {u8"千代", u8"ちよ"},     {u8"千代子", u8"ちよこ"}, {u8"早紀", u8"さき"},
        {u8"智子", u8"ともこ"},   {u8"智美", u8"ともみ"},   {u8"直子", u8"なおこ"},
        {u8"直美", u8"なおみ"},   {u8"貞子", u8"さだこ"},   {u8"典子", u8"のりこ"},
        {u8"桃子", u8"ももこ"},   {u8"瞳", u8"ひとみ"},     {u8"奈々", u8"なな"},
        {u8"八重子", u8"やえこ"}, {u8"美羽", u8"みう"},     {u8"美紀", u8"みき"},
        {u8"美月", u8"みづき"},   {u8"美香", u8"みか"},     {u8"美咲", u8"みさき"},
        {u8"美桜", u8"みお"},     {u8"美代子", u8"みよこ"}, {u8"美智子", u8"みちこ"},
        {u8"美穂", u8"みほ"},     {u8"美優", u8"みゆ"},     {u8"百花", u8"ももか"},
        {u8"敏子", u8"としこ"},   {u8"舞", u8"まい"},       {u8"楓", u8"かえで"},
        {u8"文子", u8"ふみこ"},   {u8"芳子", u8"よしこ"},   {u8"萌", u8"もえ"},
        {u8"麻衣", u8"まい"},     {u8"麻衣子", u8"まいこ"}, {u8"麻美", u8"あさみ"},
        {u8"未来", u8"みく"},     {u8"明日香", u8"あすか"}, {u8"明美", u8"あけみ"},
        {u8"優衣", u8"ゆい"},     {u8"優花", u8"ゆうか"},   {u8"優子", u8"ゆうこ"},
        {u8"優奈", u8"ゆうな"},   {u8"友美", u8"ともみ"},   {u8"由佳", u8"ゆか"},
        {u8"由美", u8"ゆみ"},     {u8"由美子", u8"ゆみこ"}, {u8"裕子", u8"ゆうこ"},
        {u8"裕美", u8"ひろみ"},   {u8"洋子", u8"ようこ"},   {u8"遥", u8"はるか"},
        {u8"陽菜", u8"はるな"},   {u8"陽子", u8"ようこ"},   {u8"理恵", u8"りえ"},
        {u8"里奈", u8"りな"},     {u8"良子", u8"よしこ"},   {u8"玲奈", u8"れいな"},
        {u8"和子", u8"かずこ"},   {u8"莉子", u8"りこ"},     {u8"凜", u8"りん"},
    });
    return table;
}

// First halves of the composed sample names, used for both sexes. AddGivenNames goes through them
// in this order and stops adding at its count, so the last ones are not reached: men's names end
// within 八 and women's names end with 九.
const std::vector<NameRow>& NamePrefixTable() {
    static const std::vector<NameRow> table = MakeTable({
        {u8"一", u8"いち"},
        {u8"次", u8"つぎ"},
        {u8"三", u8"みつ"},
        {u8"四", u8"よつ"},
        {u8"五", u8"いつ"},
        {u8"六", u8"むつ"},
        {u8"七", u8"しち"},
        {u8"八", u8"はち"},
        {u8"九", u8"きゅう"},
        {u8"十", u8"じゅう"},
        {u8"松", u8"まつ"},
        {u8"竹", u8"たけ"},
        {u8"梅", u8"うめ"},
    });
    return table;
}

// Second halves of the composed men's names. With 13 prefixes these 15 endings give 195 pairs,
// enough for the 115 wanted; fewer than nine endings would leave the list short.
const std::vector<NameRow>& MaleNameSuffixTable() {
    static const std::vector<NameRow> table = MakeTable({
        {u8"男", u8"お"},
        {u8"雄", u8"お"},
        {u8"夫", u8"お"},
        {u8"彦", u8"ひこ"},
        {u8"郎", u8"ろう"},
        {u8"太", u8"た"},
        {u8"輝", u8"てる"},
        {u8"也", u8"や"},
        {u8"矢", u8"や"},
        {u8"久", u8"ひさ"},
        {u8"人", u8"ひと"},
        {u8"貴", u8"たか"},
        {u8"隆", u8"たか"},
        {u8"樹", u8"き"},
        {u8"平", u8"へい"},
    });
    return table;
}

// Second halves of the composed women's names. The 135 wanted are exactly nine prefixes times
// these 15 endings, so the list runs from 一子 to 九海. Fewer than eleven endings could not fill it.
const std::vector<NameRow>& FemaleNameSuffixTable() {
    static const std::vector<NameRow> table = MakeTable({
        {u8"子", u8"こ"},
        {u8"姫", u8"き"},
        {u8"乃", u8"の"},
        {u8"美", u8"み"},
        {u8"恵", u8"え"},
        {u8"穂", u8"ほ"},
        {u8"絵", u8"え"},
        {u8"江", u8"え"},
        {u8"華", u8"か"},
        {u8"香", u8"か"},
        {u8"奈", u8"な"},
        {u8"菜", u8"な"},
        {u8"夏", u8"か"},
        {u8"花", u8"か"},
        {u8"海", u8"み"},
    });
    return table;
}

namespace {

// Lengths of the given name lists, the same for real and sample names. The same draw therefore
// hits the same position in either mode. A count above the number of table rows would make the
// copy in AddGivenNames read past the table.
constexpr size_t kMaleCount = 115, kFemaleCount = 135;

// Appends `count` given names of one sex: the table's rows, or sample names made of
// each prefix with each ending in order until there are `count`; a sex text follows
// each name as a field of its own.
void AddGivenNames(const std::vector<NameRow>& real, const std::vector<NameRow>& endings, size_t count,
                   bool sample, const std::string& sex, std::vector<NameRow>& out) {
    // Where this call's names begin. When both sexes are wanted, the women's call starts at 115,
    // and both the count test and the sex text must leave the men's entries before it alone.
    const size_t first = out.size();
    if (!sample) {
        // The rows are copied, so the sex text added below changes this run's list and not the
        // shared table.
        out.insert(out.end(), real.begin(), real.begin() + static_cast<ptrdiff_t>(count));
    } else {
        // The ending changes fastest: 一男, 一雄, 一夫 and so on, then 次男. After `count` names the
        // remaining pairs are passed over. For men, seven prefixes give 105 names and 八 gives the
        // last ten, ending with 八久.
        for (const NameRow& p : NamePrefixTable())
            for (const NameRow& x : endings)
                if (out.size() - first < count) out.push_back({p.Name + x.Name, p.Reading + x.Reading});
    }
    // An empty sex text means no field at all, so no delimiter is added either.
    if (sex.empty()) return;
    const std::string& d = App().FieldDelimiter;
    // Only the name gets the sex text. The reading stays as it was, because MakeRandomNames writes
    // it after the sex field.
    for (size_t i = first; i < out.size(); ++i) out[i].Name += d + sex;
}

} // namespace

// Appends one value per record to whatever RandomValues already holds and returns 1. A count of
// zero or less appends nothing. Draws are independent, so names can repeat. AsSample affects given
// names only; surnames come from the real table in both modes.
int MakeRandomNames(const MakeRandOptions& o, int RandomRecordCount, TextList& RandomValues) {
    // Seeding comes before the first draw and once per run, not per record, so the records
    // continue one sequence.
    SeedRandomFromClock();
    const std::string& d = App().FieldDelimiter;
    static const std::string fullBlank = Sjis(u8"　");
    // Stands between surname and given name, and again between their readings. With 3 it is the
    // field delimiter, so each of the two becomes a field of its own; any value outside 1 to 3
    // joins them directly, as in 佐藤健.
    const std::string separator = o.SepaName == 1   ? fullBlank
                                  : o.SepaName == 2 ? std::string(" ")
                                  : o.SepaName == 3 ? d
                                                    : std::string();
    // The first index is the kind of text, the second is 0 for male and 1 for female.
    static const std::string sexTexts[3][2] = {
        {"M", "F"}, {Sjis(u8"男性"), Sjis(u8"女性")}, {Sjis(u8"男"), Sjis(u8"女")}};
    // A kind outside 0 to 2 falls back to M and F, which keeps the index inside the table.
    const int sexType = o.SexType >= 0 && o.SexType < 3 ? o.SexType : 0;

    std::vector<NameRow> given;
    given.reserve(kMaleCount + kFemaleCount);
    // Seibetu 0 takes men only, 1 women only, and any other value both. Whatever the value, at
    // least one of the two calls runs, so the list is not empty.
    if (o.Seibetu != 1)
        AddGivenNames(RandomMaleNameTable(), MaleNameSuffixTable(), kMaleCount, o.AsSample == 1,
                      o.AddSex == 1 ? sexTexts[sexType][0] : std::string(), given);
    // Women follow the men when both are wanted, at positions 115 to 249.
    if (o.Seibetu != 0)
        AddGivenNames(RandomFemaleNameTable(), FemaleNameSuffixTable(), kFemaleCount, o.AsSample == 1,
                      o.AddSex == 1 ? sexTexts[sexType][1] : std::string(), given);

    const std::vector<NameRow>& surnames = RandomSurnameTable();
    // The divisor of the given name draw: 115, 135 or 250, and so not zero. With both sexes each
    // name is one of 250, which makes women somewhat more frequent, about 54 in 100.
    const int n = static_cast<int>(given.size());
    std::string value;
    for (int i = 0; i < RandomRecordCount; ++i) {
        // The surname is drawn first, then the given name.
        const NameRow& s = surnames[static_cast<size_t>(CrtRand() % 200)];
        // A draw of 300 gives position 50, 清, when both sexes are listed, but position 70, 直人,
        // when only men are.
        const NameRow& g = given[static_cast<size_t>(CrtRand() % n)];
        // The given name may already carry its sex field, so that field follows the full name
        // directly.
        value = s.Name + separator + g.Name;
        // The reading comes last and uses the same separator. With a blank as separator, M and F
        // and a comma as delimiter, 佐藤 and 健 give "佐藤 健,M,さとう たけし". With separator 3 the same
        // record has five fields, so the number of columns depends on the options.
        if (o.AddRubi == 1) value += d + s.Reading + separator + g.Reading;
        RandomValues.Append(value);
    }
    return 1;
}

} // namespace dv
