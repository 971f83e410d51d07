/*
 * Computes check characters and digits from weighted or plain sums. For the two barcode types a
 * character's value is its index in a table, so the order of the table decides the result.
 */
#include "shori/char/Barcode.h"

#include <algorithm>

#include "common/LetterCase.h"
#include "shori/char/CharTables.h"

namespace dv {

// A byte of the text is taken as a whole character: the text's value ends at the first
// byte outside the table, and no lead byte is in it.
int CBarcode::Nw7CharValue(char c) {
    c = UpperLetter(c);
    const auto* it = std::find(Nw7CharTable.begin(), Nw7CharTable.end(), c);
    return it == Nw7CharTable.end() ? -1 : static_cast<int>(it - Nw7CharTable.begin());
}

std::string CBarcode::Nw7CheckCharacter(std::string_view text) {
    int sum = 0;
    for (char c : text) {
        const int v = Nw7CharValue(c);
        if (v < 0) return {};
        sum += v;
    }
    // Brings the total to a multiple of 16: a sum of 37 leaves 5 and gives value 11. The outer
    // modulus turns 16 into 0 when the sum already is one.
    return std::string(1, Nw7CharTable[static_cast<size_t>((16 - sum % 16) % 16)]);
}

int CBarcode::Code39CharValue(char c) {
    const auto* it = std::find(Code39CharTable.begin(), Code39CharTable.end(), c);
    return it == Code39CharTable.end() ? -1 : static_cast<int>(it - Code39CharTable.begin());
}

std::string CBarcode::Code39CheckCharacter(std::string_view text) {
    int sum = 0;
    for (char c : text) {
        const int v = Code39CharValue(c);
        if (v < 0) return {};
        sum = (sum + v) % 43;
    }
    return std::string(1, Code39CharTable[static_cast<size_t>(sum)]);
}

int CBarcode::CorporateNumberCheckDigit(std::string_view digits) {
    int sum = 0, weight = 1;
    // Weights run 1, 2, 1, 2 from the last digit. The caller must pass digits only.
    for (size_t i = digits.size(); i-- > 0;) {
        sum += (digits[i] - '0') * weight;
        weight = 3 - weight;
    }
    return 9 - sum % 9;
}

int CBarcode::IndividualNumberCheckDigit(int64_t number) {
    int sum = 0;
    for (int n = 1; n <= 11; ++n) {
        // From the last digit the weights are 2 to 7, then 2 to 6.
        const int weight = n <= 6 ? n + 1 : n - 5;
        sum += static_cast<int>(number % 10) * weight;
        number /= 10;
    }
    const int r = sum % 11;
    // Remainders 0 and 1 would give 11 and 10, which are not single digits.
    return r <= 1 ? 0 : 11 - r;
}

} // namespace dv
