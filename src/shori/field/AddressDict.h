// The address dictionary "MakeRand.dll" of the program folder and its tables in memory.
//
// The file (Shift-JIS, CR LF): 1,397 header bytes that are never read; at byte 1,397 the
// line "[CITY]"; one line per municipality (5-byte code, name); the line "[POST]"; one
// line per postal-code entry (7-byte postal code, 5-byte municipality code whose first two
// bytes are the prefecture number 01-47, town). Section lines compare as whole lines.
//
// AddressTables holds, per prefecture, the entries of its postal lines in the reverse of
// their file order (the last line is entry 0), each a postal code, a municipality name and
// a town. Every search runs from entry 0 upwards, so a later line wins over an earlier one.
// The dictionary is loaded anew by every run of address processing and of the random
// addresses, and freed when the run ends.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/Ui.h"

namespace dv {

class TextStream;

inline constexpr int AddressPrefectureCount = 47;
// Where the "[CITY]" line begins.
inline constexpr int64_t AddressHeaderBytes = 1397;
inline constexpr const char* AddressDictionaryName = "MakeRand.dll";

using AddressCounts = std::array<int, AddressPrefectureCount>;

struct AddressTables {
    // Counts[p]: the entries of prefecture number p + 1.
    AddressCounts Counts{};
    // Entry k of prefecture p: PostalCodes[p][k], CityName(p, k), Towns[p][k].
    std::array<std::vector<std::string>, AddressPrefectureCount> PostalCodes;
    std::array<std::vector<std::string>, AddressPrefectureCount> Towns;
    // Municipality names as numbers into Names: the name of the first city line with the
    // entry's code, or the code itself when no city line has it. A name stands once in
    // Names however many municipalities bear it.
    std::array<std::vector<int32_t>, AddressPrefectureCount> CityIds;
    std::vector<std::string> Names;

    const std::string& CityName(int p, int k) const { return Names[CityIds[p][k]]; }

    // Lookups by municipality name, built by BuildNameIndex (LoadAddressDictionary does).
    // They give what a scan from prefecture 0, entry 0 upwards would find first.
    void BuildNameIndex();
    // The lowest prefecture index holding an entry whose municipality name begins `text`
    // (byte for byte); -1 when none does.
    int FirstPrefectureOfNamePrefix(std::string_view text) const;
    // The lowest entry of prefecture p whose municipality name begins `text`; -1 when none.
    int FirstEntryOfNamePrefix(int p, std::string_view text) const;

private:
    template <class F> void ForEachNamePrefix(std::string_view text, F&& f) const;

    std::unordered_map<std::string_view, int32_t> nameIds_;
    std::vector<size_t> nameLengths_;  // distinct byte lengths of the names, ascending
    std::vector<int> firstPrefecture_; // by name number; -1 when no entry has it
    std::vector<int> firstEntry_;      // [p * Names.size() + name]; -1 when none
};

// The counting pass: the number of city lines and of postal lines per prefecture. 1, or 0
// when the line at byte 1,397 is not "[CITY]".
int ReadAddressDictionaryIndex(TextStream& file, int& cityCount, AddressCounts& counts);

// The loading pass into tables whose lists p the caller has sized to counts[p]. 1, or 0
// when the line at byte 1,397 is not "[CITY]". Builds the name index.
int LoadAddressDictionary(TextStream& file, int cityCount, const AddressCounts& counts,
                          AddressTables& tables);

// Loads ProgramFolder + "MakeRand.dll": null after a message (owned by `owner`) when the
// file is missing (30328), cannot be opened (30003), fails the counting pass (30050) or
// memory runs out (30001). `afterCount` runs right after the counting pass (address
// processing takes its progress step there, the random addresses seed the generator).
std::unique_ptr<AddressTables> LoadAddressTables(UiOwner owner, const std::function<void()>& afterCount = {});

} // namespace dv
