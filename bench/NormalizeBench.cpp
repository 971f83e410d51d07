// normalize: NormalizeForMatch with all five options over generated keys (kanji names
// with old forms, half- and full-width blanks, hyphens, parentheses, letters of both
// cases), as the key-comparing commands call it once per key. One run of the same key
// with the kanji forms applied as one replace per pair over the whole key gives the
// baseline the one-pass lookup is measured against, alternated with it by the shared
// runner, the keys compared.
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
    const int count = static_cast<int>(bench::CountArg(args, 0, 1000000));
    const int runs = bench::RunsArg(args, 1);
    bench::BenchApp session;
    dv::AppState& app = session.App;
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

    std::printf("%d keys, %.1f bytes a key on average, %d pairs\n", count, static_cast<double>(bytes) / count,
                app.OldNewPairCount);
    uint64_t fastHash = 0, slowHash = 0;
    const bench::PairResult r = bench::RunPair(
        {"normalize",
         "NormalizeForMatch with all five options on every key (one pass, the kanji forms looked up)",
         [&] {
             uint64_t h = 14695981039346656037ull;
             for (const auto& k : keys) Mix(h, dv::NormalizeForMatch(app, k, all));
             fastHash = h;
             return true;
         },
         {{"replaces",
           "the same removals and case, then the 306 kanji pairs replaced one after another over each key",
           bench::CheckBy("the keys (a hash of them all)", [&] { return fastHash == slowHash; }),
           [&] {
               uint64_t h = 14695981039346656037ull;
               for (const auto& k : keys) {
                   std::string key = dv::NormalizeForMatch(app, k, removalsAndCase);
                   for (int i = 0; i < app.OldNewPairCount; ++i)
                       dv::ReplaceAtCharStarts(key, app.OldKanjiForms[i], app.NewKanjiForms[i]);
                   Mix(h, key);
               }
               slowHash = h;
               return true;
           }}}},
        runs);
    if (r.Ok) std::printf("  %.0f ns a key, %.2f M keys/s\n", r.Ours * 1e9 / count, count / r.Ours / 1e6);
    return 0;
}

const bench::Registration reg("normalize", "[keys=1000000] [runs=7]", Run);

} // namespace
