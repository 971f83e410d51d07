// normalize: NormalizeForMatch with all five options over generated keys (kanji names
// with old forms, half- and full-width blanks, hyphens, parentheses, letters of both
// cases), as the key-comparing commands call it once per key. One run of the same key
// with the kanji forms applied as one replace per pair over the whole key gives the
// baseline the one-pass lookup is measured against.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "Bench.h"
#include "HeadlessUi.h"
#include "common/AppState.h"
#include "common/CompareKey.h"
#include "common/OldNew.h"
#include "common/SjisPos.h"
#include "platform/Cp932.h"
#include "platform/Profile.h"
#include "platform/Ui.h"

namespace {

using SilentUi = bench::HeadlessUi;

// Keys such as 渡邊　眞一-12(ｶﾌﾞ): a surname of two kanji and a given name of one to
// three, about a third of them old forms of the default table, the two parts joined
// by nothing, " ", "　" or "　 ", some with a letter prefix, a "-" number or a part
// in parentheses.
class KeyMaker {
public:
    explicit KeyMaker(const std::string& pairs) {
        for (size_t i = 0; i + 4 <= pairs.size(); i += 4) oldForms_.push_back(pairs.substr(i, 2));
        const std::string common =
            dv::Sjis(u8"山田中川村本井上木林森石原小大野高橋佐藤鈴伊加松島清水子郎一美和恵太");
        for (size_t i = 0; i + 2 <= common.size(); i += 2) common_.push_back(common.substr(i, 2));
        blanks_ = {"", " ", dv::Sjis(u8"　"), dv::Sjis(u8"　 ")};
        kana_ = dv::Sjis(u8"(ｶﾌﾞ)");
        company_ = dv::Sjis(u8"(株)");
    }

    std::string Make() {
        std::string k;
        if (Next() % 5 == 0) {
            for (int i = 0; i < 3; ++i) {
                const unsigned c = Next() % 26;
                if (Next() % 2) {
                    k.push_back(static_cast<char>('a' + c));
                } else { // ａ-ｚ: 82 81 to 82 9A
                    k.push_back('\x82');
                    k.push_back(static_cast<char>(0x81 + c));
                }
            }
        }
        AddKanji(k, 2);
        k += blanks_[Next() % blanks_.size()];
        AddKanji(k, 1 + static_cast<int>(Next() % 3));
        if (Next() % 3 == 0) {
            k.push_back('-');
            k += std::to_string(1 + Next() % 999);
        }
        switch (Next() % 6) {
        case 0:
            k += kana_;
            break;
        case 1:
            k += company_;
            break;
        default:
            break;
        }
        return k;
    }

private:
    unsigned Next() {
        seed_ = seed_ * 214013u + 2531011u;
        return (seed_ >> 16) & 0x7FFF;
    }
    void AddKanji(std::string& k, int count) {
        for (int i = 0; i < count; ++i)
            k += Next() % 3 == 0 ? oldForms_[Next() % oldForms_.size()] : common_[Next() % common_.size()];
    }

    unsigned seed_ = 1;
    std::vector<std::string> oldForms_, common_, blanks_;
    std::string kana_, company_;
};

// FNV-1a over the keys, to show that both ways give the same keys.
void Mix(uint64_t& h, const std::string& s) {
    for (char c : s) h = (h ^ static_cast<unsigned char>(c)) * 1099511628211ull;
    h = (h ^ 0xFF) * 1099511628211ull;
}

int Run(const std::vector<std::string>& args) {
    const int count = args.size() > 0 ? std::max(1, std::stoi(args[0])) : 1000000;
    const int runs = args.size() > 1 ? std::max(1, std::stoi(args[1])) : 7;
    SilentUi ui;
    dv::MemoryProfile profile;
    dv::AppState app(ui, profile);
    dv::LoadOldNewTable(app); // the default table of 306 pairs
    if (app.OldNewPairCount != 306) {
        std::fprintf(stderr, "expected the default table, got %d pairs\n", app.OldNewPairCount);
        return 1;
    }

    KeyMaker maker(dv::DefaultOldNewText());
    std::vector<std::string> keys(static_cast<size_t>(count));
    size_t bytes = 0;
    for (auto& k : keys) {
        k = maker.Make();
        bytes += k.size();
    }
    const dv::MatchOptions all = {1, 1, 1, 1, 1};
    const dv::MatchOptions removalsAndCase = {1, 1, 1, 1, 0};

    std::vector<double> secs;
    uint64_t fastHash = 0;
    for (int run = 0; run < runs; ++run) {
        uint64_t h = 14695981039346656037ull;
        const double t0 = bench::Now();
        for (const auto& k : keys) Mix(h, dv::NormalizeForMatch(app, k, all));
        secs.push_back(bench::Now() - t0);
        fastHash = h;
    }
    std::sort(secs.begin(), secs.end());
    const double median = secs[secs.size() / 2];
    std::printf("%d keys, %.1f bytes a key on average, %d pairs\n", count, static_cast<double>(bytes) / count,
                app.OldNewPairCount);
    std::printf("%-30s median %.3f s of %d runs: %.0f ns a key, %.2f M keys/s (min %.3f, max %.3f)\n",
                "NormalizeForMatch, 5 options", median, runs, median * 1e9 / count, count / median / 1e6,
                secs.front(), secs.back());

    // Baseline: the same removals and case, then one replace per pair over the key.
    uint64_t slowHash = 14695981039346656037ull;
    const double t0 = bench::Now();
    for (const auto& k : keys) {
        std::string key = dv::NormalizeForMatch(app, k, removalsAndCase);
        for (int i = 0; i < app.OldNewPairCount; ++i)
            dv::ReplaceAtCharStarts(key, app.OldKanjiForms[i], app.NewKanjiForms[i]);
        Mix(slowHash, key);
    }
    const double slow = bench::Now() - t0;
    std::printf("%-30s one run  %.3f s: %.0f ns a key; %.1f times the one-pass time; same keys: %s\n",
                "306 sequential replaces", slow, slow * 1e9 / count, slow / median,
                slowHash == fastHash ? "yes" : "NO");
    return slowHash == fastHash ? 0 : 1;
}

const bench::Registration reg("normalize", "[keys=1000000] [runs=7]", Run);

} // namespace
