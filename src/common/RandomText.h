// Whole-value helpers: shuffling and random blanking of string arrays (with the
// run-time generator, CrtRand), the edit distance of two texts in characters, and the
// prefecture code in front of an address.
#pragma once

#include <string>
#include <vector>

#include "common/OrderedTextList.h"

namespace dv {

// Shuffles the entries in place. With fixedSeed 1 the generator is seeded with 2 first,
// so the same array always comes out in the same order. Returns 1.
int ShuffleStringArray(std::vector<std::string>& entries, int fixedSeed);
int ShuffleStringArray(OrderedTextList& entries, int fixedSeed);

// Seeds the generator with the clock and replaces randomly chosen entries by a blank
// entry (as many FieldDelimiter as entry 0 holds): percent x (n / 100) of them (the
// division rounded down first), at least one, after at most 2n draws. Returns 1.
int BlankRandomEntries(std::vector<std::string>& entries, int percent);
int BlankRandomEntries(OrderedTextList& entries, int percent);

// Levenshtein distance of a and b in characters (a double-byte character counts one),
// with thousands separators; "?" (and a note when noteOnFailure is 1) when its working
// memory cannot be had.
std::string EditDistanceText(std::string a, int countA, std::string b, int countB, int noteOnFailure);

// The address with the two-digit code of the prefecture it begins with in front:
// mode 2001 directly, 2002 with " ", 2003 with "_", any other with FieldDelimiter.
std::string PrependPrefectureCode(std::string address, int mode);

} // namespace dv
