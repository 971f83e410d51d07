/*
 * Computes the check digit or character a code should have and compares it with the one given, for
 * the target fields of the working file or for one typed text. Both paths go through
 * ComputeCheckDigit, which answers twice: an empty result means the code does not fit its type,
 * and a corrected text that differs from the input means its check is wrong. VerifyCheckDigits
 * counts these two outcomes while it writes the output, then chooses its message and return value
 * from the counts.
 */
#include "shori/char/CheckDigit.h"

#include <algorithm>
#include <cstdint>

#include "common/Message.h"
#include "common/SettingList.h"
#include "platform/Cp932.h"
#include "platform/Profile.h"
#include "shori/char/Barcode.h"

namespace dv {
namespace {

constexpr const char* kSection = "CheckDigit";

// True for an empty text as well, so the callers also test the length. Full-width digits fail,
// because their lead byte lies outside '0' to '9'.
bool AllDigits(std::string_view s) {
    return std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

int Digit(char c) {
    return c - '0';
}

} // namespace

// The upper limits 6 and 2 are the last indexes of the dialog's button arrays, which are indexed
// directly with the loaded values. A new type needs this limit, the dialog's table and array, and
// the switch in ComputeCheckDigit changed together.
const SettingList<CheckDigitOptions>& CheckDigitOptions::Settings() {
    using O = CheckDigitOptions;
    // clang-format off
    static const SettingList<O> list{
        Int("Type", &O::Type, 0, 6),
        Int("Shori", &O::Shori, 0, 2),
    };
    // clang-format on
    return list;
}

void CheckDigitOptions::Load(Profile& p) {
    Settings().Load(p, kSection, *this);
}

void CheckDigitOptions::Save(Profile& p) const {
    Settings().Save(p, kSection, *this);
}

std::string ComputeCheckDigit(int type, std::string_view code, std::string& correct) {
    // Cleared before code is read, so code must not be a view into correct. Every return of an
    // empty check below leaves it empty.
    correct.clear();
    std::string copy;
    // Hyphens are only separators in the numeric types. In NW-7 and Code 39 the hyphen is a
    // character with a check value of its own, so there the text is kept whole.
    if (type >= 0 && type <= 4) {
        copy.reserve(code.size());
        for (char c : code)
            if (c != '-') copy += c;
    } else {
        copy.assign(code);
    }
    std::string check, given;
    switch (type) {
    case 0: { // JAN/EAN, ISBN-13: weights 3, 1, 3 … from the rightmost body digit
        if ((copy.size() != 8 && copy.size() != 13) || !AllDigits(copy)) return {};
        int sum = 0, weight = 3;
        // The decrement in the condition makes the loop start at the digit before the last one.
        // For 4901234567894 the weighted sum is 126, 126 mod 10 is 6, and the check is 10 - 6 = 4.
        for (size_t i = copy.size() - 1; i-- > 0;) {
            sum += Digit(copy[i]) * weight;
            weight = 4 - weight;
        }
        // The outer modulus turns 10 into 0 when the sum is a multiple of 10.
        check = std::to_string((10 - sum % 10) % 10);
        given = copy.substr(copy.size() - 1);
        correct = copy.substr(0, copy.size() - 1) + check;
        break;
    }
    case 1: { // ISBN-10: weights 10 … 2 from the left; 11 - (sum mod 11), 10 is "X", 11 is "0"
        const bool prefix = copy.starts_with("ISBN");
        const std::string_view rest = std::string_view(copy).substr(prefix ? 4 : 0);
        if (rest.size() != 10 || !AllDigits(rest.substr(0, 9))) return {};
        // A lower-case x is compared as X, so a code that ends in a right x counts as right and
        // keeps its spelling.
        const char last = rest[9] == 'x' ? 'X' : rest[9];
        if (!(last >= '0' && last <= '9') && last != 'X') return {};
        int sum = 0;
        for (size_t i = 0; i < 9; ++i) sum += Digit(rest[i]) * static_cast<int>(10 - i);
        // The remainder is 0 to 10, so value is 1 to 11 and the two ends above 9 need their own
        // text. For 0306406152 the sum is 130, the remainder 9 and the check 2.
        const int value = 11 - sum % 11;
        check = value == 11 ? "0" : value == 10 ? "X" : std::to_string(value);
        given = std::string(1, last);
        // With the prefix, the corrected code is cut from the input and keeps its hyphens. Without
        // it, the stripped digits are used: 0-306-40615-3 becomes 0306406152.
        if (prefix)
            correct = std::string(code.substr(0, code.size() - 1)) + check;
        else
            correct = std::string(rest.substr(0, 9)) + check;
        break;
    }
    case 2: { // individual number: 11 body digits, check last
        if (copy.size() != 12 || !AllDigits(copy)) return {};
        // Eleven digits do not fit in 32 bits.
        int64_t body = 0;
        for (size_t i = 0; i < 11; ++i) body = body * 10 + Digit(copy[i]);
        check = std::to_string(CBarcode::IndividualNumberCheckDigit(body));
        given = copy.substr(11);
        correct = copy.substr(0, 11) + check;
        break;
    }
    case 3: { // corporate number: check first, then 12 body digits
        if (copy.size() != 13 || !AllDigits(copy)) return {};
        check = std::to_string(CBarcode::CorporateNumberCheckDigit(std::string_view(copy).substr(1)));
        given = copy.substr(0, 1);
        correct = check + copy.substr(1);
        break;
    }
    case 4: { // modulus 11, weights 2 … 7 from the rightmost body digit
        // A single digit is accepted: its body is empty, the sum stays 0 and the expected check is
        // 0.
        if (copy.empty() || copy.size() >= 1000 || !AllDigits(copy)) return {};
        int sum = 0, weight = 2;
        for (size_t i = copy.size() - 1; i-- > 0;) {
            sum += Digit(copy[i]) * weight;
            weight = weight == 7 ? 2 : weight + 1;
        }
        // Remainders 0 and 1 would give 11 and 10, which are not single digits, so both become 0.
        // For the body 1234 the sum is 4*2 + 3*3 + 2*4 + 1*5 = 30, the remainder 8 and the check
        // 3.
        const int r = sum % 11;
        check = std::to_string(r <= 1 ? 0 : 11 - r);
        given = copy.substr(copy.size() - 1);
        correct = copy.substr(0, copy.size() - 1) + check;
        break;
    }
    case 5: { // NW-7: body, check character, stop character
        if (copy.size() < 2) return {};
        const std::string_view body = std::string_view(copy).substr(0, copy.size() - 2);
        const char stop = copy.back();
        // The stop character takes part in the calculation, so it is joined to the body, while the
        // check character between them is left out.
        check = CBarcode::Nw7CheckCharacter(std::string(body) + stop);
        if (check.empty()) return {};
        given = copy.substr(copy.size() - 2, 1);
        correct = std::string(body) + check + stop;
        break;
    }
    case 6: { // Code 39: optional "*" around the body and the check character
        std::string_view rest = copy;
        // The closing asterisk is taken off first, so a lone "*" leaves nothing and is refused.
        // Each asterisk is remembered separately and put back only where it was.
        const bool close = rest.size() > 0 && rest.back() == '*';
        if (close) rest.remove_suffix(1);
        const bool open = rest.size() > 0 && rest.front() == '*';
        if (open) rest.remove_prefix(1);
        if (rest.empty()) return {};
        const std::string_view body = rest.substr(0, rest.size() - 1);
        check = CBarcode::Code39CheckCharacter(body);
        if (check.empty()) return {};
        given = rest.substr(rest.size() - 1);
        correct = (open ? "*" : "") + std::string(body) + check + (close ? "*" : "");
        break;
    }
    default:
        return {};
    }
    // A right code is handed back exactly as given, hyphens included. The callers rely on this:
    // they test only whether correct equals the input, and a hyphenated right code would otherwise
    // count as wrong.
    if (given == check) correct.assign(code);
    return check;
}

int VerifyCheckDigits(WorkStore& store, UiOwner owner, RecordRange range, const CheckDigitOptions& o,
                      CheckDigitCounts* counts) {
    CheckDigitCounts n;
    std::string check, correct;
    int done = 0;
    if (o.Shori == 0) {
        done = FieldLoop(store, owner, range).RunFields([&](int, std::string_view text, std::string& out) {
            check = ComputeCheckDigit(o.Type, text, correct);
            // An empty field ends here too, since no type accepts an empty text.
            if (check.empty()) {
                ++n.Invalid;
                return false;
            }
            if (correct == text) return false;
            ++n.Wrong;
            out = correct;
            return true;
        });
    } else {
        // Every target field gets a field after it, inside the range and outside it.
        done = FieldLoop(store, owner, AllRecordsRange())
                   .RunRecords([&](const FieldRecord& r, std::string& out) {
                       // Records outside the range are still rewritten with the extra empty field,
                       // so that the columns after it stay aligned through the whole file.
                       const bool inRange = range.Contains(r.Index);
                       bool any = false;
                       for (int j = 0; j < r.Count(); ++j) {
                           if (j > 0) out += r.Delimiter;
                           const std::string_view field = r.Fields[static_cast<size_t>(j)];
                           out += field;
                           if (!r.Marked(j)) continue;
                           any = true;
                           // The delimiter opens the new field, and the field stays empty unless
                           // the check is wrong. With a comma as delimiter, a marked 4901234567895
                           // followed by b becomes 4901234567895,4901234567894,b in mode 1 and
                           // 4901234567895,4,b in mode 2.
                           out += r.Delimiter;
                           if (!inRange) continue;
                           check = ComputeCheckDigit(o.Type, field, correct);
                           if (check.empty()) {
                               ++n.Invalid;
                           } else if (correct != field) {
                               ++n.Wrong;
                               out += o.Shori == 1 ? correct : check;
                           }
                       }
                       return any;
                   });
    }
    // Filled in before the failure test, so a caller can tell a run that failed after finding
    // wrong checks from one that found none.
    if (counts) *counts = n;
    if (!done) return 0;
    if (n.Wrong == 0 && n.Invalid == 0) {
        MessageBoxById(owner, "", 30372, mb::Ok | mb::IconInformation);
        return 0;
    }
    if (n.Invalid == 0) {
        MessageBoxById(owner, std::to_string(n.Wrong) + " 件\n", 30374, mb::Ok | mb::IconInformation);
        return 1;
    }
    // Unfit codes alone return 0, so in modes 1 and 2 the output with its added empty fields is
    // not to be committed.
    if (n.Wrong == 0) {
        MessageBoxById(owner, std::to_string(n.Invalid) + " 件\n", 30373, mb::Ok | mb::IconInformation);
        return 0;
    }
    MessageBoxById(owner,
                   "チェックデジット間違い " + std::to_string(n.Wrong) +
                       " 件\n文字列長の過不足や使用できる文字以外を含むもの " + std::to_string(n.Invalid) +
                       " 件\n",
                   30375, mb::Ok | mb::IconInformation);
    return 1;
}

// Returns the number of the message it showed, which lets the caller react to the empty text.
int OnTestCheckDigit(UiOwner owner, int type, std::string_view code) {
    if (code.empty()) return MessageBoxById(owner, "", 30008, mb::Ok | mb::IconError), 30008;
    std::string correct;
    const std::string check = ComputeCheckDigit(type, code, correct);
    if (check.empty()) {
        MessageBoxById(owner, "", 30373, mb::Ok | mb::IconInformation);
        return 30373;
    }
    if (correct != code) {
        // The correct code is data (CP932); the message prefix is UTF-8.
        MessageBoxById(owner, "正しい文字列 : " + Cp932ToUtf8(correct) + "\n", 30374,
                       mb::Ok | mb::IconInformation);
        return 30374;
    }
    MessageBoxById(owner, "", 30376, mb::Ok | mb::IconInformation);
    return 30376;
}

} // namespace dv
