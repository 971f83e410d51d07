// Random personal names for the random data (kind 3): a surname and a given name of
// the chosen sex from six constant tables, optionally with the sex and the reading
// in hiragana as fields of their own, and with sample given names made of a numeral
// and a name ending in place of real ones.
#pragma once

#include <string>
#include <vector>

#include "common/TextList.h"

namespace dv {

struct MakeRandOptions;

// One row of a name table, both texts CP932.
struct NameRow {
    std::string Name;
    std::string Reading; // hiragana
};

const std::vector<NameRow>& RandomSurnameTable();    // 200 surnames
const std::vector<NameRow>& RandomMaleNameTable();   // 115 male given names
const std::vector<NameRow>& RandomFemaleNameTable(); // 135 female given names
const std::vector<NameRow>& NamePrefixTable();       // 13 first parts of sample given names
const std::vector<NameRow>& MaleNameSuffixTable();   // 15 endings of male sample names
const std::vector<NameRow>& FemaleNameSuffixTable(); // 15 endings of female sample names

// Seeds from the clock and appends RandomRecordCount names to RandomValues by
// o.Seibetu, o.AsSample, o.AddRubi, o.AddSex, o.SexType and o.SepaName. Returns 1.
int MakeRandomNames(const MakeRandOptions& o, int RandomRecordCount, TextList& RandomValues);

} // namespace dv
