// Random test data (processing 20): one value per record of one of eleven kinds
// (dates, times, date and time, names, birth dates, addresses, telephone numbers,
// numbers, IPv4 addresses, passwords, mail addresses), generated into one list of
// texts, sorted and partly blanked when asked, then merged into one field of every
// record: in a new field left or right of it, or over it.
//
// Every generator seeds the run-time generator with the clock's whole seconds before
// its first draw (two runs within one second draw alike) and appends one value per
// record, in record order, to a TextList. A value that spans several fields carries
// the delimiter between them. MakeRandomValues then orders the values as the kind
// asks (sorted, or for addresses shuffled when not sorted) and blanks the share of
// "InsSpc"; the date and time kinds sort their drawn moments themselves.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "common/DateTime.h"
#include "common/OrderedTextList.h"
#include "platform/Ui.h"
#include "shori/field/DateTimeForm.h"
#include "shori/field/RandAddress.h"

namespace dv {

class Profile;
template <class S> class SettingList;
class WorkStore;

// The kinds of "MakeData", in the order of the dialog's radio buttons.
enum RandomKind : int {
    RandDates = 0,
    RandTimes = 1,
    RandDateTimes = 2,
    RandNames = 3,
    RandBirthdays = 4,
    RandAddresses = 5,
    RandPhoneNumbers = 6,
    RandNumbers = 7,
    RandIpAddresses = 8,
    RandPasswords = 9,
    RandMailAddresses = 10,
    RandKindCount = 11
};

// The options of profile section "MakeRand", each member named after its key.
struct MakeRandOptions {
    // General.
    int SelField = 0;  // 0-based target field
    int MakeField = 1; // 0 new field to the left, 1 over the field, 2 new field to the right
    int MakeData = 0;  // RandomKind
    int Sort = 0;      // 0 none, 1 ascending, 2 descending
    int Oomoji = 1;    // 1: the sort tells upper from lower case
    int InsSpc = 0;    // blank rate in percent, 0 .. 99

    // Dates (kinds 0, 2): the picked range ("YMD1", "YMD2") and the date form
    // ("YMD_GEN" .. "YMD_HEAD0"); the date panel reads and stores them.
    DateValue StartDate, EndDate;
    DateFormOptions DateForm;

    // Times (kinds 1, 2): the picked range ("TIME1", "TIME2") as local seconds of today
    // (LocalSeconds) and the time form ("TIME_SW", "AddSec"); the time panel stores them.
    int64_t StartTime = 0, EndTime = 0;
    TimeFormOptions TimeForm;

    // Names (kind 3).
    int Seibetu = 0;  // 0 male, 1 female, 2 both
    int AsSample = 0; // given names that show they are samples
    int AddRubi = 0;  // the reading as a field of its own
    int AddSex = 0;   // the sex as a field of its own
    int SexType = 0;  // 0 M/F, 1 男性/女性, 2 男/女
    int SepaName = 0; // between surname and given name: 0 none, 1 "　", 2 " ", 3 the delimiter

    // Birth dates (kind 4).
    int Barth1 = 18, Barth2 = 60; // ages 0 .. 140
    int Barth_SW = 0;             // 0 Western, 1 era
    int AddNenrei = 0;            // the age as a field of its own

    // Addresses (kind 5): "FuKen", "Renketu", "Post", "PrefCode", "PrefName",
    // "CityName", "CityUnder".
    RandomAddressOptions Address;

    // Telephone numbers (kind 6).
    int Tel = 0; // 0 fixed lines, 1 mobiles, 2 both
    int AddHyphen = 0;

    // Numbers (kind 7): the range texts as typed, their values and byte lengths.
    std::string Num1 = "20", Num2 = "90";
    int64_t NumStart = 20, NumEnd = 90;
    int Num1Len = 2, Num2Len = 2;
    int Align = 0;    // 0 none, 1 leading "0", 2 leading " " up to Num2's length
    int Shousu = 0;   // decimal places, 0 .. 20
    int ShosuRnd = 0; // 1: a random count of places, 1 .. Shousu

    // IPv4 addresses (kind 8).
    int Octet1Fix = 0, FirstOctet = 128;

    // Passwords (kind 9): length 4 .. 100 and the character classes.
    int PWKeta = 8, PWNum = 1, PWALPH = 1, PWalph = 1, PWKigou = 1;

    // Every setting: its key, member, default and range.
    static const SettingList<MakeRandOptions>& Settings();
    // Every key, with its default when missing; values clamped to their ranges (the
    // target field to the data's fields). The number texts are kept as stored (the
    // dialog reads them); the picked date and time ranges are the date and time panels'.
    void Load(Profile& p, int fieldCount);
    // "SelField", "MakeData", "MakeField".
    void SaveGeneral(Profile& p) const;
    // The options of one kind: none for the date and time kinds (their panels store
    // them) and mail addresses; for numbers not the range texts, which the dialog
    // stores one by one as they pass their checks.
    void SaveKind(Profile& p, int kind) const;
    // "Sort", "Oomoji", "InsSpc".
    void SaveOrder(Profile& p) const;
    // The number range's first (k = 0) or last text, as it passes its check.
    void SaveRangeText(Profile& p, int k) const;
};

// The largest number of the number kind, 10^16 - 1.
inline constexpr int64_t MaxRandomNumber = 9999999999999999;

// Reads a range text of the number kind: leading blanks and a sign, then digits up to
// the first other character (none: 0). Returns 0 with the value, 30008 for an empty
// text, 30071 for a value below 0, above MaxRandomNumber or beyond 64 bits.
int ReadRandomNumberText(std::string_view text, int64_t& value);

// Seeds the run-time generator with the clock's whole seconds (Now()).
void SeedRandomFromClock();

// Orders the values as texts, character by character in code-page order (a
// double-byte character as one unit), ascending for sort 1 and descending for 2;
// Latin letters without regard to case unless oomoji is 1. The order's indexes move,
// not the texts. Sets the status text "ソート中..." while it runs.
void SortRandomValues(OrderedTextList& RandomValues, int sort, int oomoji);

// The values of o.MakeData for RandomRecordCount records in RandomValues, ordered as
// the kind asks and blanked by o.InsSpc. 1 when generated; 0 after a reported failure.
int MakeRandomValues(const MakeRandOptions& o, int RandomRecordCount, OrderedTextList& RandomValues,
                     UiOwner owner);

// Streams the working file into the begun output with RandomValues[i] put into field
// o.SelField of record i as o.MakeField says; a record without that field is written
// as read. 1 done; 0 after a reported failure (the record limit, memory, a read).
int MergeRandomValues(WorkStore& store, UiOwner owner, const MakeRandOptions& o,
                      const OrderedTextList& RandomValues);

} // namespace dv
