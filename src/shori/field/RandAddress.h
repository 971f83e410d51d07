// Random addresses for the random data generator (kind "住所"): real postal-code entries
// of the address dictionary, from all prefectures, one prefecture or one region, each
// written as the checked items: postal code, prefecture code, prefecture name,
// municipality, and the town followed by invented block numbers.
//
// The generator frame calls MakeRandomAddresses with its options and the number of
// values, receives the values in index order through a sink, and then shuffles or sorts
// and blanks them itself.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "platform/Ui.h"
#include "shori/field/AddressDict.h"

namespace dv {

// The address options of profile section "MakeRand" (members named after their keys).
struct RandomAddressOptions {
    int FuKen = 0; // 0 all prefectures, 1-47 one prefecture, 48-54 a region
    int Post = 0;  // postal code, always a field of its own
    int PrefCode = 0;
    int PrefName = 1;
    int CityName = 1;
    int CityUnder = 1; // town and block numbers; an entry without a town gives no value
    int Renketu = 0;   // the items after the postal code joined into one field
};

// 1 when prefecture number `prefecture` (1-47) lies in region `region` (48 東北地方 ..
// 54 九州地方); 0 otherwise, also for any other region. 北海道 lies in none.
int IsPrefectureInRegion(int region, int prefecture);

// The number of dictionary entries of the region's prefectures.
int CountRegionEntries(const AddressCounts& counts, int region);

// The value of entry k of prefecture p (0-based), or "" when the entry gives none.
// Block numbers are drawn from the run-time generator (CrtRand).
std::string FormatRandomAddress(const AddressTables& tables, const RandomAddressOptions& o, int p, int k,
                                std::string_view delimiter);

// Receives value number `index` (0, 1, 2, ... in order).
using RandomValueSink = std::function<void(size_t index, std::string_view value)>;

// Draws up to `count` values from the pool of entries that FuKen chooses (prefectures
// ascending, each prefecture's entries from 0): with all prefectures or a region and at
// least `count` entries every step-th entry from a random offset, round the pool again
// when needed; a region with fewer entries repeats its entries; all prefectures with
// fewer entries give each entry once; one prefecture gives entries drawn at random.
// Returns how many values were stored; the generation stops early, leaving the rest
// empty, when the pool is empty, or a whole pass of it gives no value.
size_t DrawRandomAddresses(const AddressTables& tables, const RandomAddressOptions& o, size_t count,
                           std::string_view delimiter, const RandomValueSink& sink);

// Loads the dictionary (the generator is seeded with the clock right after its counting
// pass) and draws `count` values with FieldDelimiter. 0 when the dictionary cannot be
// loaded (its message shown, owned by `owner`; nothing stored), else 1.
int MakeRandomAddresses(UiOwner owner, const RandomAddressOptions& o, size_t count,
                        const RandomValueSink& sink);

} // namespace dv
