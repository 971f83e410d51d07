// The address dictionary, address processing and random addresses: the load's failures,
// layout and entry order on small dictionaries the test writes; the name lookups against
// plain first-match scans, the four jobs and the random addresses on the real dictionary
// of res/.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "common/Tables.h"
#include "platform/CrtRand.h"
#include "shori/FieldFixture.h"
#include "shori/field/Address.h"
#include "shori/field/AddressDict.h"
#include "shori/field/RandAddress.h"
#include "support/ProgramFolder.h"

namespace dv::test {
namespace {

// The closing slash matters: the dictionary's name is appended straight to ProgramFolder, and
// UseFolder ends its folders the same way.
const std::string kRealFolder = FromProgramFolder(DRAVELTON_RES_DIR) + "/";

// A dictionary file: 1,397 header bytes, then the lines given (UTF-8), each ended by CR LF.
std::string DictBytes(const std::vector<std::u8string>& lines, size_t headerBytes = AddressHeaderBytes) {
    // The closing CR LF counts as part of the header, so the header is exactly headerBytes long. A
    // count below 2 would wrap around, as size_t is unsigned.
    std::string bytes(headerBytes - 2, '#');
    bytes += "\r\n";
    for (const auto& l : lines) bytes += J(l) + "\r\n";
    return bytes;
}

// Starts each test in its own program folder "prog" under root_, where WriteDict puts a small
// dictionary. A test that needs the real one switches ProgramFolder with UseRealDictionary or
// LoadReal before it loads.
class AddressTest : public FieldTest {
protected:
    AddressTest() { AppObj().ProgramFolder = UseFolder("prog"); }

    std::string UseFolder(const std::string& name) {
        const auto folder = root_ / name;
        std::filesystem::create_directories(folder);
        return folder.string() + "/";
    }
    // Writes wherever ProgramFolder points at the moment, so it must not follow UseRealDictionary
    // without a UseFolder between them: it would overwrite the dictionary in res/. Binary mode
    // keeps the CR LF pairs and the header length as DictBytes made them.
    void WriteDict(const std::string& bytes) {
        std::ofstream(AppObj().ProgramFolder + AddressDictionaryName, std::ios::binary) << bytes;
    }
    void UseRealDictionary() { AppObj().ProgramFolder = kRealFolder; }
    // EXPECT rather than ASSERT, because gtest's ASSERT macros return without a value and this
    // function returns one. The callers therefore check the pointer again with ASSERT_TRUE before
    // they use it.
    std::unique_ptr<AddressTables> LoadReal() {
        UseRealDictionary();
        auto t = LoadAddressTables(nullptr);
        EXPECT_TRUE(t) << LastMessage();
        return t;
    }
};

// ---- the dictionary ----

TEST_F(AddressTest, RefusesAMissingOrDamagedDictionary) {
    // The header one byte short moves everything forward by one: offset 1,397 then holds "CITY]"
    // instead of "[CITY]". The other damaged cases have the right header length but a wrong first
    // line, or end inside the header. The bytes "folder" are a marker for a directory in the
    // dictionary's place, not file content.
    struct Case {
        const char* what;
        std::string bytes; // empty: no file
        int message;
        const char8_t* prefix; // 30003: the path
        unsigned icon;
    } cases[] = {
        {"no file", "", 30328, u8"MakeRand.dll\n", mb::IconInformation},
        {"shorter than the header", std::string(1000, '#'), 30050, u8"住所データの", mb::IconError},
        {"header one byte short", DictBytes({u8"[CITY]", u8"13101千代田区"}, AddressHeaderBytes - 1), 30050,
         u8"住所データの", mb::IconError},
        {"blank after [CITY]", DictBytes({u8"[CITY] ", u8"13101千代田区"}), 30050, u8"住所データの",
         mb::IconError},
        {"[city]", DictBytes({u8"[city]"}), 30050, u8"住所データの", mb::IconError},
        {"a folder", "folder", 30003, u8"", mb::IconError},
    };
    const std::string path = AppObj().ProgramFolder + AddressDictionaryName;
    for (const auto& c : cases) {
        // Clears what the case before left, a file or an empty directory; without it the writing
        // and the create_directory of a later case would meet the old one.
        std::filesystem::remove(path);
        if (c.bytes == "folder")
            std::filesystem::create_directory(path);
        else if (!c.bytes.empty())
            WriteDict(c.bytes);
        // Each case must show exactly one message, so those of earlier cases go first; Messages[0]
        // below is then this case's.
        Ui().Messages.clear();
        EXPECT_FALSE(LoadAddressTables(nullptr)) << c.what;
        ASSERT_EQ(Ui().Messages.size(), 1u) << c.what;
        EXPECT_TRUE(Shown(c.message)) << c.what;
        const std::string prefix = c.message == 30003 ? path + "\n" : Chars(c.prefix);
        // rfind with position 0 tries only the start of the text, so this tests that the message
        // begins with the prefix. An empty prefix would match any text, which is why 30003 takes
        // the path instead.
        EXPECT_EQ(Ui().Messages[0].Text.rfind(prefix, 0), 0u) << c.what;
        EXPECT_EQ(Ui().Messages[0].Flags & mb::IconMask, c.icon) << c.what;
    }
}

TEST_F(AddressTest, LoadsEachPrefectureInReverseFileOrder) {
    // A postal line is seven bytes of postal code, five of municipality code, then the town. The
    // first two bytes of the municipality code are the prefecture, counted from 1, while the
    // tables count from 0: "1000001" "13101" "千代田" goes to index 12. Of the nine lines after
    // [POST], five go to index 12, one to index 0, and three make no entry.
    WriteDict(DictBytes({
        u8"[CITY]", u8"13101千代田区",
        u8"13101重複", // the same code again: the first name holds
        u8"13102中央区", u8"[POST]", u8"100000113101千代田", u8"100000513101丸の内", u8"104006113102銀座",
        u8"100000013101",       // 12 bytes: an empty town
        u8"999999900999無効",   // prefecture 00
        u8"999999948999無効",   // prefecture 48
        u8"0600000 1100大通",   // " 1" reads as 1; the code has no city line
        u8"1234567",            // no prefecture number
        u8"130000013999名無し", // a code without a city line: the code is the name
    }));
    const auto t = LoadAddressTables(nullptr);
    ASSERT_TRUE(t);
    EXPECT_TRUE(Ui().Messages.empty());
    for (int p = 0; p < AddressPrefectureCount; ++p)
        EXPECT_EQ(t->Counts[p], p == 12 ? 5 : p == 0 ? 1 : 0) << p;
    // The five entries of index 12 from the last line of the file back to the first: 1300000
    // stands last in the file and gets k = 0, 1000001 stands first and gets k = 4.
    struct Entry {
        const char* post;
        const char8_t* city;
        const char8_t* town;
    } tokyo[] = {
        {"1300000", u8"13999", u8"名無し"},    {"1000000", u8"千代田区", u8""},
        {"1040061", u8"中央区", u8"銀座"},     {"1000005", u8"千代田区", u8"丸の内"},
        {"1000001", u8"千代田区", u8"千代田"},
    };
    for (int k = 0; k < 5; ++k) {
        EXPECT_EQ(t->PostalCodes[12][k], tokyo[k].post) << k;
        EXPECT_EQ(U(t->CityName(12, k)), Chars(tokyo[k].city)) << k;
        EXPECT_EQ(U(t->Towns[12][k]), Chars(tokyo[k].town)) << k;
    }
    // The code without a city line is kept byte for byte, leading blank included, though its
    // prefecture was read as the number 1.
    EXPECT_EQ(t->CityName(0, 0), " 1100");
    EXPECT_EQ(U(t->Towns[0][0]), Chars(u8"大通"));

    // The counting pass alone: three city lines.
    auto file = TextStream::Open(AppObj().ProgramFolder + AddressDictionaryName, TextStream::Mode::Read);
    int cities = 0;
    AddressCounts counts{};
    ASSERT_EQ(ReadAddressDictionaryIndex(*file, cities, counts), 1);
    // Lines are counted, not different codes: 13101 stands twice and 13102 once.
    EXPECT_EQ(cities, 3);
}

// With no [POST] line the load still succeeds but makes no entries. The lookup then gives -1 for
// 千代田区 although a city line names it, so callers must expect tables that are valid and empty.
TEST_F(AddressTest, ADictionaryWithoutPostalLinesLoadsEmpty) {
    WriteDict(DictBytes({u8"[CITY]", u8"13101千代田区", u8"100000113101千代田"}));
    const auto t = LoadAddressTables(nullptr);
    ASSERT_TRUE(t);
    for (int c : t->Counts) EXPECT_EQ(c, 0);
    EXPECT_EQ(FindPrefectureByMunicipality(*t, J(u8"千代田区")), -1);
}

TEST_F(AddressTest, TheRealDictionaryHoldsEveryPrefecture) {
    const auto t = LoadReal();
    ASSERT_TRUE(t);
    int total = 0;
    for (int p = 0; p < AddressPrefectureCount; ++p) {
        EXPECT_GT(t->Counts[p], 0) << p;
        total += t->Counts[p];
    }
    // Ties the test to the dictionary in res/: replacing that file with one of another entry count
    // means changing this number too.
    EXPECT_EQ(total, 120497);
    EXPECT_TRUE(Ui().Messages.empty());
}

// The name lookups give what the plain scans give: prefectures from 0, entries from 0,
// the first municipality name that begins the text.
TEST_F(AddressTest, NameLookupsEqualFirstMatchScans) {
    const auto t = LoadReal();
    ASSERT_TRUE(t);
    // The municipality name must be the head of the text, not the reverse. A text shorter than the
    // name fails, since substr then gives fewer bytes than the name has.
    auto begins = [](std::string_view text, std::string_view head) {
        return text.substr(0, head.size()) == head;
    };
    auto scanPrefecture = [&](std::string_view text) {
        for (int p = 0; p < AddressPrefectureCount; ++p)
            for (int k = 0; k < t->Counts[p]; ++k)
                if (begins(text, t->CityName(p, k))) return p;
        return -1;
    };
    // Gives the position within one prefecture, the lowest k whose name begins the text. Load
    // order therefore decides between entries, and a faster lookup has to keep it.
    auto scanEntry = [&](int p, std::string_view text) {
        for (int k = 0; k < t->Counts[p]; ++k)
            if (begins(text, t->CityName(p, k))) return k;
        return -1;
    };
    // Each name is tried as it stands, with text after it, and with its last two bytes cut off.
    // The cut form no longer matches its own name but may still match a shorter one. The size test
    // keeps the cut from giving an empty text, which the list already has.
    std::vector<std::string> texts = {"", "x", J(u8"東京都千代田区"), J(u8"千代田")};
    for (const std::string& name : t->Names) {
        texts.push_back(name);
        texts.push_back(name + J(u8"１丁目"));
        if (name.size() > 2) texts.push_back(name.substr(0, name.size() - 2));
    }
    for (const std::string& text : texts) {
        const int p = scanPrefecture(text);
        ASSERT_EQ(t->FirstPrefectureOfNamePrefix(text), p) << U(text);
        // With no match p is -1 and would index Counts out of range. The check on prefecture 12
        // below runs for every text, so a missing entry is compared as well.
        if (p >= 0) {
            ASSERT_EQ(t->FirstEntryOfNamePrefix(p, text), scanEntry(p, text)) << U(text);
        }
        ASSERT_EQ(t->FirstEntryOfNamePrefix(12, text), scanEntry(12, text)) << U(text);
    }
}

// ---- address processing ----

TEST_F(AddressTest, FindsThePrefectureOfAMunicipality) {
    const auto t = LoadReal();
    ASSERT_TRUE(t);
    // The wanted number is the prefecture code less 1. 府中市 is in both 12 and 33, and 伊達市 in both 0
    // and 6: the town after the name decides, and without a town, or with only 大字, the lower
    // number is expected. A text that begins with the prefecture's name gives -1, because the
    // lookup wants the municipality first.
    struct Case {
        const char8_t* text;
        int want;
    } cases[] = {
        {u8"府中市", 12},
        {u8"府中市大字", 12},
        {u8"府中市本山町", 33},
        {u8"府中市大字本山", 33},
        {u8"府中市小国町", 33},
        {u8"府中市上下町", 33},
        {u8"府中市宮西町", 12},
        {u8"伊達市", 0},
        {u8"伊達市大字上長和町", 0},
        {u8"伊達市梅本町", 0},
        {u8"伊達市梁川町", 6},
        {u8"千代田区丸の内", 12},
        {u8"札幌市中央区北一条西", 0},
        {u8"那覇市", 46},
        {u8"東京都千代田区", -1},
        {u8"どこでもない", -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FindPrefectureByMunicipality(*t, J(c.text)), c.want) << U(J(c.text));
}

TEST_F(AddressTest, RunsTheFourJobs) {
    UseRealDictionary();
    // Jobs 0, 1 and 2 put the postal code, prefecture code or prefecture name before the address;
    // job 3 splits it. When nothing is found, job 0 and a separate prefecture name still add an
    // empty field, while job 1 and a joined name leave the text as it was. Job 3 keeps its field
    // count whatever is found: four, one more with AddPostNo, one fewer with UnderOoaza. So an
    // empty address with AddPostNo gives ",,,,", five empty fields.
    struct Case {
        AddressOptions o;
        const char8_t* in;
        const char8_t* out;
    } cases[] = {
        {{.Job = 0}, u8"東京都千代田区丸の内1-1", u8"100-0005,東京都千代田区丸の内1-1"},
        {{.Job = 0}, u8"千代田区大手町2", u8"100-0004,千代田区大手町2"},
        {{.Job = 0}, u8"府中市本山町1", u8"726-0001,府中市本山町1"},
        {{.Job = 0}, u8"", u8","},
        {{.Job = 0}, u8"どこか1-1", u8",どこか1-1"},
        {{.Job = 1, .PrefCodeForm = 0}, u8"東京都港区", u8"13,東京都港区"},
        {{.Job = 1, .PrefCodeForm = 1}, u8"東京都港区", u8"13東京都港区"},
        {{.Job = 1, .PrefCodeForm = 2}, u8"東京都港区", u8"13 東京都港区"},
        {{.Job = 1, .PrefCodeForm = 3}, u8"東京都港区", u8"13_東京都港区"},
        {{.Job = 1, .PrefCodeForm = 0}, u8"府中市本山町", u8"府中市本山町"},
        {{.Job = 2, .SeparatePrefName = 1}, u8"府中市本山町", u8"広島県,府中市本山町"},
        {{.Job = 2, .SeparatePrefName = 0}, u8"仙台市青葉区", u8"宮城県仙台市青葉区"},
        {{.Job = 2, .SeparatePrefName = 1}, u8"どこか", u8",どこか"},
        {{.Job = 2, .SeparatePrefName = 0}, u8"どこか", u8"どこか"},
        {{.Job = 3}, u8"東京都千代田区丸の内1-1", u8"東京都,千代田区,丸の内,1-1"},
        {{.Job = 3, .AddPostNo = 1}, u8"千代田区丸の内1-1", u8"100-0005,東京都,千代田区,丸の内,1-1"},
        {{.Job = 3, .UnderOoaza = 1}, u8"千代田区丸の内1-1", u8"東京都,千代田区,丸の内1-1"},
        {{.Job = 3}, u8"どこか1-1", u8",,,どこか1-1"},
        {{.Job = 3, .AddPostNo = 1}, u8"", u8",,,,"},
        {{.Job = 3}, u8"東京都どこか1", u8"東京都,,,どこか1"},
        // A town the dictionary does not know: the rest after the municipality.
        {{.Job = 3, .AddPostNo = 1}, u8"千代田区どこか1", u8",東京都,千代田区,,どこか1"},
        // "大字" is in neither field; one leading "字" of the rest goes.
        {{.Job = 3}, u8"府中市大字本山町字上1", u8"広島県,府中市,本山町,上1"},
        {{.Job = 3, .UnderOoaza = 1}, u8"府中市大字本山町字上1", u8"広島県,府中市,大字本山町字上1"},
        // Half-width katakana made full width before the town test.
        {{.Job = 3, .ToZenKata = 1}, u8"千代田区ﾏﾙﾉｳﾁ", u8"東京都,千代田区,,マルノウチ"},
    };
    for (const auto& c : cases) {
        // The address goes in field 2, behind an "x" that has to come out unchanged; Mark counts
        // fields from 1.
        Load({"x," + J(c.in)});
        SelectAll();
        Mark({2});
        ASSERT_EQ(Run([&] { return ProcessAddresses(S(), nullptr, c.o); }), 1) << U(J(c.in));
        EXPECT_EQ(U(Records()[0]), std::string("x,") + Chars(c.out))
            << "job " << c.o.Job << " " << U(J(c.in));
    }
}

TEST_F(AddressTest, LeavesRecordsOutsideTheRangeAndUnmarkedFields) {
    UseRealDictionary();
    // All four fields hold the same address, so work on a wrong record or field would show. Select
    // counts records from 0 and Mark fields from 1: only the second field of the second record may
    // change.
    Load({J(u8"千代田区丸の内,千代田区丸の内"), J(u8"千代田区丸の内,千代田区丸の内")});
    Select(1, 1);
    Mark({2});
    ASSERT_EQ(Run([&] { return ProcessAddresses(S(), nullptr, {.Job = 0}); }), 1);
    EXPECT_EQ(Records(),
              Recs({J(u8"千代田区丸の内,千代田区丸の内"), J(u8"千代田区丸の内,100-0005,千代田区丸の内")}));
}

TEST_F(AddressTest, StopsBeforeAnyOutput) {
    // A record that would pass 2,000 fields, a missing and a damaged dictionary: the data
    // stay as they were.
    std::string wide = "a";
    // Builds exactly 2,000 fields. Job 3 makes four out of the one marked field, so the result
    // would have 2,003.
    for (int i = 1; i < 2000; ++i) wide += ",a";
    struct Case {
        const char* what;
        std::string dict; // empty: none
        Recs records;
        int message;
    } cases[] = {
        {"record limit", "real", {wide}, 30136},
        {"missing", "", {"x,a"}, 30328},
        {"damaged", DictBytes({u8"[CITY]"}, 100), {"x,a"}, 30050},
    };
    for (const auto& c : cases) {
        // A folder per case, so the "missing" case finds no dictionary left by another. It also
        // has to come before the choice below: after the "real" case it leads ProgramFolder away
        // from res/, where the damaged dictionary would otherwise be written.
        AppObj().ProgramFolder = UseFolder(c.what);
        if (c.dict == "real")
            UseRealDictionary();
        else if (!c.dict.empty())
            WriteDict(c.dict);
        Load(c.records);
        SelectAll();
        Mark({1});
        Ui().Messages.clear();
        EXPECT_EQ(Run([&] { return ProcessAddresses(S(), nullptr, {.Job = 3}); }), 0) << c.what;
        EXPECT_TRUE(Shown(c.message)) << c.what;
        // The return value and the message do not show whether records were touched, so the data
        // are compared in full.
        EXPECT_EQ(Records(), c.records) << c.what;
    }
}

// ---- random addresses ----

std::vector<std::string> Draw(const AddressTables& t, const RandomAddressOptions& o, size_t count) {
    // Sized for the full count because the callback stores by index; an index of count or more
    // would write past the end.
    std::vector<std::string> values(count);
    std::vector<size_t> order;
    DrawRandomAddresses(t, o, count, ",", [&](size_t i, std::string_view v) {
        order.push_back(i);
        values[i] = v;
    });
    // The indices must arrive as 0, 1, 2 and so on without gaps. Only then do the first
    // order.size() slots hold the drawn values, so that the resize below cuts off just the
    // unfilled ones.
    for (size_t i = 0; i < order.size(); ++i) EXPECT_EQ(order[i], i);
    values.resize(order.size());
    return values;
}

TEST_F(AddressTest, FormatsTheCheckedItems) {
    const auto t = LoadReal();
    ASSERT_TRUE(t);
    // Entry of 東京都千代田区丸の内 and one of 北海道 with a town outside any ward.
    int k = 0;
    while (t->PostalCodes[12][k] != "1000005") ++k;
    // The search has no upper bound: it ends only because the real dictionary has such an entry.
    int h = 0;
    while (U(t->CityName(0, h)) != Chars(u8"函館市") || t->Towns[0][h].empty()) ++h;
    const std::string hakodate = U(t->CityName(0, h) + t->Towns[0][h]);
    // Renketu joins prefecture, municipality and town, and puts a blank after the prefecture code
    // instead of the separator; the postal code keeps its separator. Without it a prefecture name
    // that is left out still holds its place when the municipality follows: "13,,千代田区". The code
    // is followed by its separator or blank even when nothing comes after it.
    struct Case {
        RandomAddressOptions o;
        int p, k;
        std::string want;
    } cases[] = {
        // Seeded with 1 the generator gives 41, 18467, 6334: 二, 54, 98 (ward); 42, 486 (town).
        {{.Post = 1, .PrefCode = 1, .PrefName = 1, .CityName = 1, .CityUnder = 1, .Renketu = 1},
         12,
         k,
         Chars(u8"100-0005,13 東京都千代田区丸の内二丁目54番98号")},
        {{.PrefName = 1, .CityName = 1, .CityUnder = 1},
         12,
         k,
         Chars(u8"東京都,千代田区,丸の内二丁目54番98号")},
        {{.PrefCode = 1, .PrefName = 0, .CityName = 1, .CityUnder = 0}, 12, k, Chars(u8"13,,千代田区")},
        {{.PrefCode = 1, .PrefName = 0, .CityName = 0, .CityUnder = 0}, 12, k, "13,"},
        {{.PrefCode = 1, .PrefName = 0, .CityName = 0, .CityUnder = 0, .Renketu = 1}, 12, k, "13 "},
        {{.Post = 1, .PrefName = 0, .CityName = 0, .CityUnder = 0}, 12, k, "100-0005"},
        {{.PrefName = 0, .CityName = 1, .CityUnder = 1, .Renketu = 1},
         0,
         h,
         hakodate + "42" + Chars(u8"番地の") + "486"},
    };
    for (const auto& c : cases) {
        // Formatting a town uses up random numbers, so every case starts again from the same seed;
        // otherwise the house numbers would depend on the cases before it.
        CrtSrand(1);
        EXPECT_EQ(U(FormatRandomAddress(*t, c.o, c.p, c.k, ",")), c.want);
    }
}

TEST_F(AddressTest, DrawsFromThePrefectureOrRegionAsked) {
    const auto t = LoadReal();
    ASSERT_TRUE(t);
    CrtSrand(7);
    // Puts the two-digit prefecture code at the front of each value, so that the loop below can
    // tell where the value was drawn from.
    const RandomAddressOptions base{.PrefCode = 1, .PrefName = 0, .CityName = 0, .CityUnder = 1};
    struct Case {
        // Up to 47 this is a prefecture code; 48 to 54 name regions of several prefectures.
        int fuKen;
        std::set<std::string> codes; // the prefecture codes allowed
    } cases[] = {
        {13, {"13"}},
        {48, {"02", "03", "04", "05", "06", "07"}},
        {54, {"40", "41", "42", "43", "44", "45", "46", "47"}},
    };
    for (const auto& c : cases) {
        RandomAddressOptions o = base;
        o.FuKen = c.fuKen;
        const auto values = Draw(*t, o, 500);
        ASSERT_EQ(values.size(), 500u) << c.fuKen;
        std::set<std::string> seen;
        for (const auto& v : values) {
            EXPECT_EQ(c.codes.count(v.substr(0, 2)), 1u) << U(v);
            // Position 3 is just past the two-digit code and its separator.
            EXPECT_NE(v.substr(3), "") << c.fuKen; // every value has its town
            seen.insert(v.substr(0, 2));
        }
        if (c.fuKen >= 48) {
            EXPECT_EQ(seen, c.codes); // systematic sampling spans the region
        }
    }
    // Prefecture 1 belongs to none of the seven regions, and 47 is not a region number. Both
    // functions take codes from 1, but Counts is indexed from 0: region 49 covers the codes 08 to
    // 14, which are the indices 7 to 13.
    for (int r = 48; r <= 54; ++r) EXPECT_EQ(IsPrefectureInRegion(r, 1), 0);
    EXPECT_EQ(IsPrefectureInRegion(47, 13), 0);
    EXPECT_EQ(CountRegionEntries(t->Counts, 49), t->Counts[7] + t->Counts[8] + t->Counts[9] + t->Counts[10] +
                                                     t->Counts[11] + t->Counts[12] + t->Counts[13]);
}

TEST_F(AddressTest, EveryDrawEnds) {
    // 東京都 with three entries, two of them without a town; 大阪府 with one without a
    // town; 北海道 with none.
    WriteDict(DictBytes({u8"[CITY]", u8"13101千代田区", u8"27127大阪市北区", u8"[POST]",
                         u8"100000113101千代田", u8"100000013101", u8"100010013101", u8"530000027127"}));
    const auto t = LoadAddressTables(nullptr);
    ASSERT_TRUE(t);
    // With only the town asked for, an entry without a town gives an empty value, which does not
    // count as drawn. With only the municipality, each of the four entries gives a value.
    const RandomAddressOptions town{.PrefName = 0, .CityName = 0, .CityUnder = 1};
    const RandomAddressOptions city{.PrefName = 0, .CityName = 1, .CityUnder = 0};
    struct Case {
        const char* what;
        RandomAddressOptions o;
        int fuKen;
        // The number asked for and the number delivered. Over all prefectures an entry is used at
        // most once, so ten asked give four. A single prefecture or a region may repeat entries:
        // one in 大阪府 fills three values, and the one town of 東京都 fills six. Where no entry can
        // give a value, the draw has to stop with none instead of trying on.
        size_t count, want;
    } cases[] = {
        {"no values asked", city, 0, 0, 0},
        {"an empty prefecture", city, 1, 5, 0},
        {"an empty region", city, 48, 5, 0},
        {"all: fewer entries than values", city, 0, 10, 4},
        {"all: one pass, only one town", town, 0, 10, 1},
        {"all: sampling gives no town", town, 0, 2, 0},
        {"a region repeats its entries", city, 51, 3, 3},
        {"a region whose entries give nothing", town, 51, 3, 0},
        {"a prefecture whose entries give nothing", town, 27, 3, 0},
        {"a prefecture drawn at random", town, 13, 6, 6},
    };
    for (const auto& c : cases) {
        RandomAddressOptions o = c.o;
        o.FuKen = c.fuKen;
        // Seeded anew for each case, so that adding or reordering cases does not change what the
        // others draw.
        CrtSrand(3);
        EXPECT_EQ(Draw(*t, o, c.count).size(), c.want) << c.what;
    }
}

TEST_F(AddressTest, MakesNothingWithoutTheDictionary) {
    bool called = false;
    // The fixture's own folder has no dictionary, so the call must fail before the callback sees a
    // value. The same call then succeeds once ProgramFolder leads to the real one.
    EXPECT_EQ(MakeRandomAddresses(nullptr, {}, 10, [&](size_t, std::string_view) { called = true; }), 0);
    EXPECT_TRUE(Shown(30328));
    EXPECT_FALSE(called);
    UseRealDictionary();
    size_t n = 0;
    EXPECT_EQ(MakeRandomAddresses(nullptr, {}, 10, [&](size_t, std::string_view) { ++n; }), 1);
    EXPECT_EQ(n, 10u);
}

} // namespace
} // namespace dv::test
