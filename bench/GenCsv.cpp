// gen-csv N OUT: N records of deterministic Shift-JIS member-list CSV with 12 fields:
// id, kanji name, kana name, postal code, prefecture + address, phone, mail, birth
// date, amount, rank, registration date, note. Mail domains are invented.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "Bench.h"
#include "platform/Cp932.h"

namespace {

struct Rng {
    // Must not be zero: shifts and exclusive ors of zero give zero, and the generator would return
    // nothing else.
    uint64_t s = 0x9E3779B97F4A7C15ull;
    uint32_t Next() {
        s ^= s << 13;
        s ^= s >> 7;
        s ^= s << 17;
        // Takes bits 11 to 42 of the state and leaves out the lowest ones.
        return static_cast<uint32_t>(s >> 11);
    }
    // Gives 0 to n - 1, so n must be at least 1. Each call advances the state, so adding, removing
    // or moving a draw changes all the data after it.
    uint32_t Below(uint32_t n) { return Next() % n; }
};

// Converts the entries to Shift-JIS once, so that the record loop only appends finished bytes.
std::vector<std::string> Table(std::initializer_list<const char8_t*> items) {
    std::vector<std::string> out;
    for (const char8_t* s : items) out.push_back(dv::Sjis(s));
    return out;
}

// The width is a minimum: 7 with width 3 gives 007, width 1 adds no zeros, and a longer number is
// written in full. The largest 64-bit value has 20 digits, which fit the buffer with the
// terminator.
void AppendNum(std::string& out, uint64_t v, int width) {
    char buf[24];
    std::snprintf(buf, sizeof buf, "%0*llu", width, static_cast<unsigned long long>(v));
    out += buf;
}

} // namespace

namespace bench {

int WriteGenCsv(long long n, const std::string& path) {
    // Binary mode keeps the CR LF and the Shift-JIS bytes as they are. An n of 0 is accepted and
    // leaves an empty file with result 0.
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f || n < 0) {
        std::perror(path.c_str());
        if (f) std::fclose(f);
        return 1;
    }
    // The name tables and their kana tables are read with the same index, so their entries must
    // stay in the same order. The limits passed to Below in the loop are the table sizes as plain
    // numbers; a table that changes length needs its limit changed too.
    const auto family =
        Table({u8"佐藤", u8"鈴木", u8"高橋", u8"田中", u8"伊藤", u8"渡辺", u8"山本", u8"中村", u8"小林",
               u8"加藤", u8"吉田", u8"山田", u8"佐々木", u8"山口", u8"松本", u8"井上"});
    const auto familyKana = Table({u8"サトウ", u8"スズキ", u8"タカハシ", u8"タナカ", u8"イトウ", u8"ワタナベ",
                                   u8"ヤマモト", u8"ナカムラ", u8"コバヤシ", u8"カトウ", u8"ヨシダ",
                                   u8"ヤマダ", u8"ササキ", u8"ヤマグチ", u8"マツモト", u8"イノウエ"});
    const auto given = Table({u8"太郎", u8"花子", u8"一郎", u8"美咲", u8"翔太", u8"陽菜", u8"大輔", u8"結衣",
                              u8"健太", u8"さくら", u8"蓮", u8"葵"});
    const auto givenKana = Table({u8"タロウ", u8"ハナコ", u8"イチロウ", u8"ミサキ", u8"ショウタ", u8"ヒナ",
                                  u8"ダイスケ", u8"ユイ", u8"ケンタ", u8"サクラ", u8"レン", u8"アオイ"});
    const auto prefecture = Table({u8"東京都", u8"大阪府", u8"北海道", u8"愛知県", u8"福岡県", u8"神奈川県",
                                   u8"京都府", u8"兵庫県", u8"宮城県", u8"広島県"});
    const auto city =
        Table({u8"中央区", u8"北区", u8"港町", u8"緑ヶ丘", u8"桜台", u8"本町", u8"栄町", u8"旭が丘"});
    const auto town = Table({u8"一丁目", u8"二丁目", u8"三丁目", u8"四丁目", u8"五丁目"});
    const auto building = Table({u8"", u8"", u8"", u8"コーポ青葉", u8"サンハイツ", u8"メゾン・ド・ポプラ"});
    const auto rank = Table({u8"一般", u8"シルバー", u8"ゴールド", u8"プラチナ"});
    const auto note = Table({u8"", u8"", u8"要確認", u8"ＤＭ不要", u8"住所変更済み", u8"ポイント移行"});
    // Domains reserved for examples, so no generated address can reach a real mailbox.
    const char* domains[] = {"mail.example.jp", "mailbox.example.ne.jp", "dravelton.example.co.jp",
                             "net.example.com"};
    const std::string blank = dv::Sjis(u8"　");
    const char* letters = "abcdefghijklmnopqrstuvwxyz";

    // Starts anew in each call and does not depend on n, so a short file is an exact beginning of
    // a longer one.
    Rng r;
    std::string buf;
    buf.reserve(size_t(8) << 20);
    for (long long i = 0; i < n; ++i) {
        // Drawn once and used for both the kanji and the kana, so the two names of a record belong
        // together.
        const uint32_t fa = r.Below(16), gi = r.Below(12);
        // Numbered from 1. Above 99999999 the number grows to nine digits.
        AppendNum(buf, static_cast<uint64_t>(i + 1), 8);
        buf += ',';
        buf += family[fa];
        buf += blank; // full-width blank between the names
        buf += given[gi];
        buf += ',';
        buf += familyKana[fa];
        buf += ' ';
        buf += givenKana[gi];
        buf += ',';
        AppendNum(buf, r.Below(1000), 3);
        buf += '-';
        AppendNum(buf, r.Below(10000), 4);
        buf += ',';
        buf += prefecture[r.Below(10)];
        buf += city[r.Below(8)];
        buf += town[r.Below(5)];
        // 1 to 30 without leading zeros, followed after the hyphen by 1 to 20.
        AppendNum(buf, r.Below(30) + 1, 1);
        buf += '-';
        AppendNum(buf, r.Below(20) + 1, 1);
        buf += building[r.Below(6)];
        buf += ',';
        buf += '0';
        // Follows the leading 0 with 10 to 99, so the first group runs from 010 to 099.
        AppendNum(buf, r.Below(90) + 10, 2);
        buf += '-';
        AppendNum(buf, r.Below(10000), 4);
        buf += '-';
        AppendNum(buf, r.Below(10000), 4);
        buf += ',';
        // The length, 5 to 10 letters, is drawn once in the initializer, before the letters; in
        // the condition it would be drawn again at each step.
        for (int k = 0, len = 5 + static_cast<int>(r.Below(6)); k < len; ++k) buf += letters[r.Below(26)];
        AppendNum(buf, r.Below(100), 2);
        buf += '@';
        buf += domains[r.Below(4)];
        buf += ',';
        // Years 1940 to 2004.
        AppendNum(buf, 1940 + r.Below(65), 4);
        buf += '/';
        AppendNum(buf, r.Below(12) + 1, 2);
        buf += '/';
        // Stops at 28 so that the day exists in every month, February included.
        AppendNum(buf, r.Below(28) + 1, 2);
        buf += ',';
        AppendNum(buf, r.Below(500000), 1);
        buf += ',';
        buf += rank[r.Below(4)];
        buf += ',';
        // Years 2015 to 2024, with hyphens where the birth date has slashes, so each record holds
        // two date forms.
        AppendNum(buf, 2015 + r.Below(10), 4);
        buf += '-';
        AppendNum(buf, r.Below(12) + 1, 2);
        buf += '-';
        AppendNum(buf, r.Below(28) + 1, 2);
        buf += ',';
        buf += note[r.Below(6)];
        buf += "\r\n";
        // Written out 1024 bytes before the reserved 8 MiB are full. A record is far shorter than
        // that, so the buffer does not have to grow.
        if (buf.size() >= (size_t(8) << 20) - 1024) {
            if (std::fwrite(buf.data(), 1, buf.size(), f) != buf.size()) {
                std::fclose(f);
                return 1;
            }
            buf.clear();
        }
    }
    // Writes what is left since the last full block. With nothing left, 0 bytes written equals
    // size 0 and counts as success.
    const bool written = std::fwrite(buf.data(), 1, buf.size(), f) == buf.size();
    // fclose stands first so that the file is closed even after a failed write. Its own result
    // matters because buffered data may reach the disk only then.
    return std::fclose(f) == 0 && written ? 0 : 1;
}

} // namespace bench

namespace {

int Run(const std::vector<std::string>& args) {
    // Wrong usage returns 2, apart from the 1 that WriteGenCsv gives when the file cannot be
    // written.
    if (args.size() != 2) {
        std::fprintf(stderr, "usage: gen-csv N OUT\n");
        return 2;
    }
    return bench::WriteGenCsv(std::atoll(args[0].c_str()), args[1]);
}

bench::Registration reg("gen-csv", "N OUT   write N records of Shift-JIS CSV", Run);

} // namespace
