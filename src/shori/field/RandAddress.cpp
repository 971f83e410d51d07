/*
 * Turns entries of the loaded address tables into random address texts and hands them one at a
 * time to the caller's sink. MakeRandomAddresses loads the tables, seeding the generator on the
 * way, and DrawRandomAddresses then picks entries by one of four schemes, chosen by FuKen and by
 * how the pool's size compares with the wanted count. FormatRandomAddress writes each picked
 * entry; an empty result is dropped and not counted. FuKen and the region functions number
 * prefectures from 1, while table indexes start at 0.
 */
#include "shori/field/RandAddress.h"

#include <algorithm>
#include <vector>

#include "common/AppState.h"
#include "common/DateTime.h"
#include "common/Tables.h"
#include "platform/Cp932.h"
#include "platform/CrtRand.h"

namespace dv {

namespace {

// Texts are converted to the code page once, so they can be appended to the table bytes directly
// and their size() is a byte count.
struct BlockWords {
    std::string Ku = Sjis(u8"区");
    std::string Chome = Sjis(u8"一二三四五六七八九10"); // ten items of two bytes
    std::string ChomeSuffix = Sjis(u8"丁目");
    std::string Ban = Sjis(u8"番");
    std::string Go = Sjis(u8"号");
    std::string Banchi = Sjis(u8"番地の");
};

const BlockWords& Words() {
    static const BlockWords words;
    return words;
}

// First and last prefecture number of each region 48-54.
constexpr int kRegionFirst[] = {2, 8, 15, 24, 31, 36, 40};
// The two arrays are parallel and indexed by region - 48: region 50 gives index 2, prefectures 15
// to 23. Both ends are included.
constexpr int kRegionLast[] = {7, 14, 23, 30, 35, 39, 47};

// Whether entry k of prefecture p gives a value: something is checked, and the town,
// when it is asked for, is not empty.
bool GivesValue(const AddressTables& t, const RandomAddressOptions& o, int p, int k) {
    // Has to agree with the cases in which FormatRandomAddress returns an empty text, because
    // DrawRandomAddresses relies on it to know that its drawing loop can end.
    if (!(o.Post || o.PrefCode || o.PrefName || o.CityName || o.CityUnder)) return false;
    return !o.CityUnder || !t.Towns[static_cast<size_t>(p)][static_cast<size_t>(k)].empty();
}

} // namespace

int IsPrefectureInRegion(int region, int prefecture) {
    if (region < 48 || region > 54) return 0;
    const int r = region - 48;
    return prefecture >= kRegionFirst[r] && prefecture <= kRegionLast[r] ? 1 : 0;
}

int CountRegionEntries(const AddressCounts& counts, int region) {
    int total = 0;
    for (int n = 1; n <= AddressPrefectureCount; ++n)
        if (IsPrefectureInRegion(region, n)) total += counts[static_cast<size_t>(n - 1)];
    return total;
}

std::string FormatRandomAddress(const AddressTables& t, const RandomAddressOptions& o, int p, int k,
                                std::string_view delimiter) {
    // The first two bytes of a row are the prefecture code and the rest is the name.
    const std::string& row = PrefectureTable()[static_cast<size_t>(p)];
    const size_t pi = static_cast<size_t>(p), ki = static_cast<size_t>(k);
    const bool joined = o.Renketu != 0;
    std::string v;
    if (o.Post) {
        const std::string_view code = t.PostalCodes[pi][ki];
        // "1234567" becomes "123-4567". The size test keeps substr from being called with a start
        // beyond the end of a short code, which would throw.
        v += code.substr(0, 3);
        v += '-';
        if (code.size() > 3) v += code.substr(3, 4);
        if (o.PrefCode || o.PrefName || o.CityName || o.CityUnder) v += delimiter;
    }
    if (o.PrefCode) {
        v += std::string_view(row).substr(0, 2);
        if (joined)
            v += ' ';
        else
            v += delimiter;
    }
    if (o.PrefName) v += std::string_view(row).substr(2);
    const std::string& city = t.CityName(p, k);
    if (o.CityName) {
        if ((o.PrefCode || o.PrefName) && !joined) v += delimiter;
        v += city;
    }
    if (o.CityUnder) {
        if ((o.PrefCode || o.PrefName || o.CityName) && !joined) v += delimiter;
        const std::string& town = t.Towns[pi][ki];
        // Discards whatever has been built so far. It comes before the draws, so a skipped entry
        // uses up no random numbers.
        if (town.empty()) return {};
        v += town;
        const BlockWords& w = Words();
        if (city.size() >= w.Ku.size() && city.compare(city.size() - w.Ku.size(), w.Ku.size(), w.Ku) == 0) {
            // Item i starts at byte 2 * i: a draw of 0 gives the first numeral, a draw of 9 takes
            // bytes 18 and 19, the digits "10".
            v += std::string_view(w.Chome).substr(static_cast<size_t>(CrtRand() % 10) * 2, 2);
            const int ban = CrtRand() % 99 + 1;
            const int go = CrtRand() % 99 + 1;
            ((((v += w.ChomeSuffix) += std::to_string(ban)) += w.Ban) += std::to_string(go)) += w.Go;
        } else {
            const int ban = CrtRand() % 999 + 1;
            const int no = CrtRand() % 999 + 1;
            ((v += std::to_string(ban)) += w.Banchi) += std::to_string(no);
        }
    }
    return v;
}

size_t DrawRandomAddresses(const AddressTables& t, const RandomAddressOptions& o, size_t count,
                           std::string_view delimiter, const RandomValueSink& sink) {
    if (count == 0 || o.FuKen < 0 || o.FuKen > 54) return 0;
    size_t stored = 0;
    auto take = [&](int p, int k) {
        // The sink gets a view of this local text, so it must copy what it wants to keep. The
        // index advances only for stored values, which leaves no gaps.
        const std::string v = FormatRandomAddress(t, o, p, k, delimiter);
        if (!v.empty()) sink(stored++, v);
    };

    if (o.FuKen >= 1 && o.FuKen <= AddressPrefectureCount) {
        // Entries drawn at random from the one prefecture, none of them when it has no
        // entry that gives a value.
        const int p = o.FuKen - 1;
        const int entries = t.Counts[static_cast<size_t>(p)];
        const int reach = std::min(entries, CrtRandMax + 1); // rand() % entries reaches no further
        bool any = false;
        for (int k = 0; k < reach && !any; ++k) any = GivesValue(t, o, p, k);
        // Without this return the loop below would never end, since no draw could raise the stored
        // count. It also covers a prefecture with 0 entries, where the remainder would divide by
        // zero.
        if (!any) return 0;
        while (stored < count) take(p, CrtRand() % entries);
        return stored;
    }

    std::vector<int> pool;
    for (int n = 1; n <= AddressPrefectureCount; ++n)
        if (o.FuKen == 0 || IsPrefectureInRegion(o.FuKen, n)) pool.push_back(n - 1);
    const int64_t total = o.FuKen == 0 ? [&] {
        int64_t sum = 0;
        for (const int c : t.Counts) sum += c;
        return sum;
    }()
                                       : CountRegionEntries(t.Counts, o.FuKen);

    // Walks the pool from its first entry; `visit` returns false to stop. One pass.
    auto pass = [&](const std::function<bool(int, int)>& visit) {
        for (const int p : pool)
            for (int k = 0; k < t.Counts[static_cast<size_t>(p)]; ++k)
                if (!visit(p, k)) return;
    };
    // Passes until `count` values are stored or a whole pass stored none.
    auto passes = [&](const std::function<void(int, int)>& visit) {
        while (stored < count) {
            const size_t before = stored;
            pass([&](int p, int k) {
                visit(p, k);
                return stored < count;
            });
            // Ends the loop for an empty pool too, where a pass visits nothing.
            if (stored == before) break;
        }
    };

    if (total >= static_cast<int64_t>(count)) {
        // Every step-th entry from an offset in the upper half of the first step.
        const int64_t step =
            std::max<int64_t>(1, static_cast<int64_t>(static_cast<float>(total) / static_cast<float>(count)));
        // With 10 entries and 4 values, 2.5 is cut to a step of 2; the offset becomes 1 and
        // entries 1, 3, 5 and 7 are taken. A step of 1 gives offset 0 and takes each entry in
        // turn.
        int64_t offset = CrtRand() % step;
        if (offset < step / 2) offset = step / 2;
        // Lives outside the visitor, so the count of steps runs on from the end of one pass into
        // the next.
        int64_t c = 0;
        passes([&](int p, int k) {
            if (c == offset) take(p, k);
            if (++c == step) c = 0;
        });
    } else if (o.FuKen != 0) {
        passes(take); // a region with fewer entries than values: its entries repeat
    } else {
        pass([&](int p, int k) {
            take(p, k);
            return stored < count;
        });
    }
    return stored;
}

int MakeRandomAddresses(UiOwner owner, const RandomAddressOptions& o, size_t count,
                        const RandomValueSink& sink) {
    const std::unique_ptr<AddressTables> tables =
        LoadAddressTables(owner, [] { CrtSrand(static_cast<uint32_t>(Now().EpochSeconds)); });
    if (!tables) return 0;
    // The number of stored values is not passed on: the result is 1 even when fewer than count
    // were drawn.
    DrawRandomAddresses(*tables, o, count, App().FieldDelimiter, sink);
    return 1;
}

} // namespace dv
