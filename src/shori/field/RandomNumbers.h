// Random telephone numbers, numbers in a range, IPv4 addresses, passwords and mail
// addresses for the random data (kinds 6 to 10). Every value is plain ASCII text of
// one field. Each generator seeds from the clock, appends RandomRecordCount values
// to RandomValues and returns 1.
#pragma once

#include <cstdint>
#include <string_view>

#include "common/TextList.h"

namespace dv {

struct MakeRandOptions;

// Fixed lines (an area code and digits to ten in all), mobiles (070/080/090 by the
// entry's index and eight digits) or both in turn, by o.Tel and o.AddHyphen.
int MakeRandomPhoneNumbers(const MakeRandOptions& o, int RandomRecordCount, TextList& RandomValues);
// Numbers from o.NumStart to o.NumEnd by o.Num1Len/o.Num2Len, o.Align, o.Shousu and
// o.ShosuRnd.
int MakeRandomNumbers(const MakeRandOptions& o, int RandomRecordCount, TextList& RandomValues);
// Four octets, the first fixed by o.Octet1Fix/o.FirstOctet; with o.Sort each octet is
// written in three places (blanks in front), so that the texts sort as the numbers do.
int MakeRandomIpAddresses(const MakeRandOptions& o, int RandomRecordCount, TextList& RandomValues);
// o.PWKeta characters of the chosen classes.
int MakeRandomPasswords(const MakeRandOptions& o, int RandomRecordCount, TextList& RandomValues);
// A local part of 6 to 20 characters, "@" and a domain of MailDomainTable.
int MakeRandomMailAddresses(const MakeRandOptions& o, int RandomRecordCount, TextList& RandomValues);

// The value of a text of decimal digits; false when it does not fit 64 bits (a number
// attempt that long fails instead of wrapping round).
bool DigitTextValue(std::string_view digits, int64_t& value);

} // namespace dv
