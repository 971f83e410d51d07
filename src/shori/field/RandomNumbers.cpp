/*
 * Builds random text values from CrtRand draws, each public generator running the same frame:
 * seed, loop over the record count, compose one value, append it. The helpers overwrite the string
 * they are given, so one buffer serves the whole loop. Passwords and mail local parts are drawn
 * from a character pool, which must pass through KeepDelimiterOut before the first draw. Numbers
 * go through DrawNumber, which relies on DigitTextValue to turn down digit strings that do not
 * fit.
 */
#include "shori/field/RandomNumbers.h"

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "common/AppState.h"
#include "common/Tables.h"
#include "platform/CrtRand.h"
#include "shori/field/MakeRand.h"

namespace dv {

namespace {

char Digit() {
    return static_cast<char>('0' + CrtRand() % 10);
}

// The first pool character equal to the data's delimiter becomes "{", so that no
// value holds the delimiter (a comma is never in a pool).
void KeepDelimiterOut(std::string& pool) {
    // Only the delimiter's first byte is compared. The character is overwritten, not erased, so
    // the pool keeps its length; the mail generator draws with a fixed length and depends on that.
    const std::string& d = App().FieldDelimiter;
    if (d.empty() || d == ",") return;
    const size_t at = pool.find(d[0]);
    if (at != std::string::npos) pool[at] = '{';
}

// Fills the area code up to ten digits and cuts the last four off as the final group. A code 03
// gives 03-1234-5678 and a code 045 gives 045-123-4567. Codes must stay at five digits or fewer,
// or nothing is left for the middle group.
void FixedLineNumber(bool hyphen, std::string& out) {
    const std::string_view code = AreaCodeTable[static_cast<size_t>(CrtRand() % AreaCodeCount)];
    out.assign(code);
    std::string rest;
    for (size_t k = code.size(); k < 10; ++k) rest += Digit();
    if (hyphen) {
        out += '-';
        out.append(rest, 0, rest.size() - 4);
        out += '-';
        out.append(rest, rest.size() - 4, 4);
    } else {
        out += rest;
    }
}

// In every five consecutive indexes one gets 070, one 080 and three 090. When mobiles take only
// the odd indexes the shares stay the same, since 1, 3, 5, 7, 9 leave the remainders 1, 3, 0, 2,
// 4. Hyphens go before the first and fifth drawn digit, as in 070-1234-5678.
void MobileNumber(size_t index, bool hyphen, std::string& out) {
    out = index % 5 == 0 ? "070" : index % 5 == 2 ? "080" : "090";
    for (int k = 0; k < 8; ++k) {
        if (hyphen && (k == 0 || k == 4)) out += '-';
        out += Digit();
    }
}

// One number of the range for entry i (the draw rules of the number kind).
int64_t DrawNumber(const MakeRandOptions& o, size_t i) {
    const int64_t start = o.NumStart, end = o.NumEnd;
    const int c = o.Num2Len - o.Num1Len;
    // Limits of equal length need no retries: the product of two draws is reduced to the size of
    // the range and added to the start, both limits included.
    if (c == 0) {
        const int r1 = CrtRand();
        const int r2 = CrtRand();
        const int32_t product = r1 * r2; // at most 32767 * 32767
        return start + product % (end - start + 1);
    }
    // Negative c: the remainder of its absolute value, as the run-time's % gives it.
    const int digits = o.Num1Len + 1 + CrtRand() % std::abs(c);
    // Draws a digit count, then up to ten strings of that many digits, and takes the first whose
    // value is in range. With lengths 2 and 4 the count is 3 or 4; leading zeros are allowed, so
    // "045" counts as 45.
    std::string text;
    for (int attempt = 0; attempt < 10; ++attempt) {
        text.clear();
        for (int k = 0; k < digits; ++k) text += Digit();
        int64_t v = 0;
        if (DigitTextValue(text, v) && start <= v && v <= end) return v;
    }
    // Ten misses end in a value computed from the index, which keeps the loop bounded. For 10 to
    // 1000, entry 0 gives 1000, entry 1 gives 505 and entry 9 gives 109.
    return start + (end - start) / static_cast<int64_t>(i % 10 + 1);
}

} // namespace

// The whole text must be consumed, so a trailing non-digit fails, as does an empty text.
bool DigitTextValue(std::string_view digits, int64_t& value) {
    const auto [ptr, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    return ec == std::errc() && ptr == digits.data() + digits.size();
}

int MakeRandomPhoneNumbers(const MakeRandOptions& o, int RandomRecordCount, TextList& RandomValues) {
    SeedRandomFromClock();
    const bool hyphen = o.AddHyphen == 1;
    std::string value;
    for (size_t i = 0; i < static_cast<size_t>(RandomRecordCount); ++i) {
        // With Tel 2 the even entries are fixed lines and the odd ones mobiles.
        const bool mobile = o.Tel == 1 || (o.Tel == 2 && i % 2 == 1);
        if (mobile)
            MobileNumber(i, hyphen, value);
        else
            FixedLineNumber(hyphen, value);
        RandomValues.Append(value);
    }
    return 1;
}

int MakeRandomNumbers(const MakeRandOptions& o, int RandomRecordCount, TextList& RandomValues) {
    SeedRandomFromClock();
    std::string value;
    for (size_t i = 0; i < static_cast<size_t>(RandomRecordCount); ++i) {
        value = std::to_string(DrawNumber(o, i));
        // Padding comes before the decimals are added, so Num2Len is the width of the integer part
        // alone: 45 with width 4 becomes "0045" or "  45".
        if (o.Align > 0 && static_cast<int>(value.size()) < o.Num2Len)
            value.insert(0, static_cast<size_t>(o.Num2Len) - value.size(), o.Align == 1 ? '0' : ' ');
        if (o.Shousu > 0) {
            // With Shousu 3 and a random count, one to three places are written. There is at least
            // one, so the last character tested below is a decimal and not the point.
            const int places = o.ShosuRnd == 0 ? o.Shousu : CrtRand() % o.Shousu + 1;
            value += '.';
            for (int k = 0; k < places; ++k) value += Digit();
            if (value.back() == '0') value.back() = '5'; // the decimals never end in 0
        }
        RandomValues.Append(value);
    }
    return 1;
}

int MakeRandomIpAddresses(const MakeRandOptions& o, int RandomRecordCount, TextList& RandomValues) {
    SeedRandomFromClock();
    // Values to be sorted have every octet in three places, so that the text order is
    // the octets' order; the blanks go after the sort.
    const char* format = o.Sort == 0 ? "%d.%d.%d.%d" : "%3d.%3d.%3d.%3d";
    char text[32];
    for (size_t i = 0; i < static_cast<size_t>(RandomRecordCount); ++i) {
        // Separate statements fix which draw goes to which octet; as function arguments their
        // order of evaluation would be unspecified.
        const int first = o.Octet1Fix == 1 ? o.FirstOctet : CrtRand() % 256;
        const int second = CrtRand() % 256;
        const int third = CrtRand() % 256;
        const int fourth = CrtRand() % 256;
        std::snprintf(text, sizeof text, format, first, second, third, fourth);
        RandomValues.Append(text);
    }
    return 1;
}

int MakeRandomPasswords(const MakeRandOptions& o, int RandomRecordCount, TextList& RandomValues) {
    std::string pool;
    if (o.PWNum == 1) pool += "0123456789";
    if (o.PWALPH == 1) pool += "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    if (o.PWalph == 1) pool += "abcdefghijklmnopqrstuvwxyz";
    if (o.PWKigou == 1) pool += "!#$%&'()*+-./:;<=>?@[]^_`{|}~";
    KeepDelimiterOut(pool);
    SeedRandomFromClock();
    // An empty pool would make the draw below take a remainder by zero.
    if (pool.empty()) return 1; // refused before the call
    const int m = static_cast<int>(pool.size());
    std::string value;
    for (size_t i = 0; i < static_cast<size_t>(RandomRecordCount); ++i) {
        value.clear();
        for (int k = 0; k < o.PWKeta; ++k) value += pool[static_cast<size_t>(CrtRand() % m)];
        RandomValues.Append(value);
    }
    return 1;
}

int MakeRandomMailAddresses(const MakeRandOptions& /*o*/, int RandomRecordCount, TextList& RandomValues) {
    std::string pool = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz-_.";
    KeepDelimiterOut(pool);
    SeedRandomFromClock();
    auto isMark = [](char c) { return c == '-' || c == '_' || c == '.'; };
    std::string chars, value;
    for (size_t i = 0; i < static_cast<size_t>(RandomRecordCount); ++i) {
        chars.clear();
        // 65 is the pool's length: 10 digits, 52 letters and 3 marks. Change both together.
        for (int k = 0; k < 20; ++k) chars += pool[static_cast<size_t>(CrtRand() % 65)];
        // The remainder 0 to 14 plus 6 gives the length; the unused characters are dropped.
        value.assign(chars, 0, static_cast<size_t>(CrtRand() % 15 + 6));
        // A mark may stand inside the local part but not at its ends: "-ab.c_" becomes "kab.ck".
        if (isMark(value.front())) value.front() = 'k';
        if (isMark(value.back())) value.back() = 'k';
        value += '@';
        value += MailDomainTable[static_cast<size_t>(CrtRand() % MailDomainCount)];
        RandomValues.Append(value);
    }
    return 1;
}

} // namespace dv
