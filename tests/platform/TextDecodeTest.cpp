// A text's character set decided from its bytes, and its decoding.
#include <gtest/gtest.h>

#include <fstream>
#include <iconv.h>
#include <iterator>
#include <string>
#include <vector>

#include "platform/Cp932.h"
#include "platform/TextDecode.h"
#include "shori/field/RandomNames.h"

namespace dv::test {
namespace {

std::string U(const char8_t* s) {
    return reinterpret_cast<const char*>(s);
}

// UTF-8 `text` in the character set `to` (a converter's name); empty when it has no form.
std::string Encoded(const std::string& text, const char* to) {
    iconv_t cd = iconv_open(to, "UTF-8");
    std::string out(text.size() * 4 + 16, '\0');
    char* in = const_cast<char*>(text.data());
    char* o = out.data();
    size_t left = text.size(), room = out.size();
    const bool ok = iconv(cd, &in, &left, &o, &room) != static_cast<size_t>(-1) &&
                    iconv(cd, nullptr, nullptr, &o, &room) != static_cast<size_t>(-1);
    iconv_close(cd);
    out.resize(ok ? static_cast<size_t>(o - out.data()) : 0);
    return out;
}

struct Decided {
    bool Ok;
    TextCode Code;
    char Separator;
    std::string Reason;
};

Decided Decide(const std::string& bytes, size_t block = 0) {
    TextDecision d;
    if (block == 0) block = bytes.size() + 1;
    for (size_t at = 0; at < bytes.size(); at += block)
        d.Feed(bytes.data() + at, std::min(block, bytes.size() - at));
    const bool ok = d.Finish();
    return {ok, d.Code, d.Separator, d.Reason};
}

// Texts that business systems hand over as workbooks: each decided in its code and decoded into its
// characters, or refused naming the codes it decodes in. Blocks of one byte and of the
// whole decide alike.
TEST(TextDecodeTest, ATextIsReadInTheCodeItsBytesProveOrRefusedNamingTheCandidates) {
    const std::string goods = U(u8"商品名,価格\r\n鉛筆,100\r\nコード,名称\r\n001,りんご\r\n");
    const std::string names = U(u8"名前,数量\r\nりんご,3\r\nみかん,5\r\n");
    const std::string katakana = U(u8"カタカナ,テスト\r\nサンプル,データ\r\n");
    const std::string halfKana = U(u8"ﾅｶ,ﾆｼ\r\nﾃｽ,ﾏｽ\r\n");
    const std::string extensions = U(u8"①,②,髙\r\nⅠ,㈱,﨑\r\n");
    const std::string business = U(u8"ｺｰﾄﾞ\t氏名\t金額\r\n001\tﾔﾏﾀﾞ ﾀﾛｳ\t1,200\r\n002\t表示\t\\500\r\n");
    std::string le = "\xFF\xFE", be = "\xFE\xFF", bare;
    for (char c : std::string("a,b\r\n1,2\r\n"))
        le += std::string{c, '\0'}, be += std::string{'\0', c}, bare += std::string{c, '\0'};
    const struct {
        const char* Name;
        std::string Bytes;
        bool Ok;
        TextCode Code;
        std::string Text; // decoded, or the reason's candidates
        char Separator = ',';
    } cases[] = {
        {"EUC-JP that reads as CP932 too", Encoded(goods, "EUC-JP"), true, TextCode::EucJp, goods},
        {"EUC-JP of katakana alone", Encoded(katakana, "EUC-JP"), true, TextCode::EucJp, katakana},
        {"ISO-2022-JP", Encoded(names, "ISO-2022-JP"), true, TextCode::Iso2022Jp, names},
        {"CP932", Encoded(names, "CP932"), true, TextCode::Cp932, names},
        {"CP932 of katakana alone", Encoded(katakana, "CP932"), true, TextCode::Cp932, katakana},
        {"CP932 with NEC and IBM extensions", Encoded(extensions, "CP932"), true, TextCode::Cp932,
         extensions},
        {"CP932 business data, 0x5C trail bytes, TAB", Encoded(business, "CP932"), true, TextCode::Cp932,
         business, '\t'},
        {"UTF-8", names, true, TextCode::Utf8, names},
        {"UTF-8 with a mark", "\xEF\xBB\xBF" + names, true, TextCode::Utf8, names},
        {"ASCII", "a,b\r\n", true, TextCode::Utf8, "a,b\r\n"},
        {"UTF-16LE", le, true, TextCode::Utf16Le, "a,b\r\n1,2\r\n"},
        {"UTF-16BE", be, true, TextCode::Utf16Be, "a,b\r\n1,2\r\n"},
        {"UTF-16LE without a mark", bare, true, TextCode::Utf16Le, "a,b\r\n1,2\r\n"},
        {"CP932 half-width katakana that reads as UTF-8 and EUC-JP", Encoded(halfKana, "CP932"), false,
         TextCode::Cp932, U(u8"文字コードを決められません（CP932 または UTF-8 または EUC-JP）")},
        {"bytes of no code", "\x81\x20\xFF,a\r\n", false, TextCode::Cp932, U(u8"文字コードが読めません")},
        {"control characters", "a\x01b,c\r\n", false, TextCode::Cp932, U(u8"ブックとして読めません")},
        {"an escape outside ISO-2022-JP", "a\x1B[0m,b\r\n", false, TextCode::Cp932,
         U(u8"ブックとして読めません")},
        {"UTF-16LE without a mark, a Latin-1 letter beside ASCII", std::string("c\0a\0f\0\xE9\0\r\0\n\0", 12),
         true, TextCode::Utf16Le, U(u8"café\r\n")},
        {"UTF-16LE without a mark, one letter", std::string("A\0", 2), true, TextCode::Utf16Le, "A"},
        {"EUC-JP with a user-defined character beside kanji", "\xC5\xEC\xB5\xFE\xFE\xFE\r\n", true,
         TextCode::EucJp, U(u8"東京\uE3AB\r\n")},
        // Bytes that decode only into characters no spreadsheet takes from them: EUC-JP's
        // user-defined area alone, UTF-16 whose zero bytes stand beside no ASCII character.
        {"FE FE", "\xFE\xFE", false, TextCode::Cp932, U(u8"ブックとして読めません")},
        {"FE FE and a line end", "\xFE\xFE\xF5\xA1\r\n", false, TextCode::Cp932,
         U(u8"ブックとして読めません")},
        {"FF 00", std::string("\xFF\0", 2), false, TextCode::Cp932, U(u8"ブックとして読めません")},
        {"E3 00 00 E3", std::string("\xE3\0\0\xE3", 4), false, TextCode::Cp932,
         U(u8"ブックとして読めません")},
        // Zero bytes that prove no order of UTF-16, whose bytes read as UTF-16LE.
        {"binary bytes that read as UTF-16 in no proven order", std::string("\0\1\2\3 not a workbook", 20),
         false, TextCode::Cp932, U(u8"ブックとして読めません")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        ASSERT_FALSE(c.Bytes.empty());
        for (size_t block : {size_t{0}, size_t{1}, size_t{7}}) {
            const Decided d = Decide(c.Bytes, block);
            ASSERT_EQ(d.Ok, c.Ok) << d.Reason;
            if (!c.Ok) {
                EXPECT_EQ(d.Reason, c.Text);
                continue;
            }
            EXPECT_EQ(d.Code, c.Code) << TextCodeName(d.Code);
            EXPECT_EQ(d.Separator, c.Separator);
            std::string text;
            ASSERT_TRUE(DecodeText(c.Bytes, d.Code, text));
            EXPECT_EQ(text, c.Text);
        }
    }
}

// Real CP932 data is never refused nor read as another code: the address dictionary's
// municipalities and postal lines as files of three fields and three lines, and the
// random names as short files of three fields (name, given name, reading).
// One table names the codes for the user, for the converter, for a page's declaration
// and for the detector.
TEST(TextDecodeTest, ACodeIsKnownByEachOfItsNamesInAnyCase) {
    for (TextCode code : {TextCode::Cp932, TextCode::Utf8, TextCode::EucJp, TextCode::Iso2022Jp,
                          TextCode::Utf16Le, TextCode::Utf16Be}) {
        TextCode named = code == TextCode::Cp932 ? TextCode::Utf8 : TextCode::Cp932;
        EXPECT_TRUE(TextCodeOfName(TextCodeName(code), named) && named == code) << TextCodeName(code);
    }
    const struct {
        const char* Name;
        TextCode Code;
    } names[] = {{"Shift_JIS", TextCode::Cp932}, {"WINDOWS-31J", TextCode::Cp932},
                 {"x-sjis", TextCode::Cp932},    {"utf8", TextCode::Utf8},
                 {"X-EUC-JP", TextCode::EucJp},  {"iso-2022-jp", TextCode::Iso2022Jp}};
    for (const auto& n : names) {
        TextCode code = TextCode::Utf16Be;
        EXPECT_TRUE(TextCodeOfName(n.Name, code) && code == n.Code) << n.Name;
    }
    TextCode code = TextCode::Utf16Be;
    for (const char* other : {"", "latin1", "shift_jis2", "utf"})
        EXPECT_FALSE(TextCodeOfName(other, code)) << other;
}

TEST(TextDecodeTest, RealCp932DataIsReadAsCp932) {
    std::ifstream in(std::string(DRAVELTON_RES_DIR) + "/MakeRand.dll", std::ios::binary);
    ASSERT_TRUE(in);
    std::string dictionary((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    dictionary.erase(0, 1397);
    std::vector<std::string> files;
    std::string file;
    int lines = 0;
    for (size_t at = 0; at < dictionary.size();) {
        size_t end = dictionary.find("\r\n", at);
        if (end == std::string::npos) end = dictionary.size();
        const std::string line = dictionary.substr(at, end - at);
        at = end + 2;
        if (line.size() < 13 || line[0] < '0' || line[0] > '9') continue;
        // "ppppppp" "ccccc" town, or "ccccc" city.
        file += line.size() > 12 && line[5] >= '0' && line[5] <= '9'
                    ? line.substr(0, 7) + "," + line.substr(7, 5) + "," + line.substr(12)
                    : line.substr(0, 5) + "," + line.substr(5) + ",1";
        file += "\r\n";
        if (++lines % 3 == 0) files.push_back(std::move(file)), file.clear();
    }
    ASSERT_GT(files.size(), 30'000u);
    const auto& surnames = RandomSurnameTable();
    for (const auto* given : {&RandomMaleNameTable(), &RandomFemaleNameTable()})
        for (size_t i = 0; i < given->size(); ++i) {
            const NameRow& s = surnames[i % surnames.size()];
            files.push_back(s.Name + "," + (*given)[i].Name + "," + s.Reading + (*given)[i].Reading + "\r\n");
        }
    size_t wrong = 0;
    for (const std::string& f : files) {
        const Decided d = Decide(f);
        bool high = false;
        for (char c : f) high = high || static_cast<unsigned char>(c) >= 0x80;
        if (!d.Ok || (high && d.Code != TextCode::Cp932)) {
            if (++wrong <= 5)
                ADD_FAILURE() << Cp932ToUtf8(f) << " -> " << (d.Ok ? TextCodeName(d.Code) : d.Reason);
        }
    }
    EXPECT_EQ(wrong, 0u) << "of " << files.size();
}

} // namespace
} // namespace dv::test
