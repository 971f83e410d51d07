// A slow, plain reference for fixed-point formatting: the exact decimal expansion of a
// double by long arithmetic, rounded by its digits (the first dropped digit 5 or more
// rounds the magnitude up, so an exact half goes away from zero). Shared by the unit
// tests and the fuzz target of FormatFixed.
#pragma once

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace dv::test {

// Decimal digits of a non-negative integer, least significant first, base 10^9.
class BigDecimal {
public:
    explicit BigDecimal(uint64_t v) {
        do {
            limbs_.push_back(static_cast<uint32_t>(v % kBase));
            v /= kBase;
        } while (v > 0);
    }
    void Multiply(uint32_t factor) {
        uint64_t carry = 0;
        for (uint32_t& limb : limbs_) {
            const uint64_t x = static_cast<uint64_t>(limb) * factor + carry;
            limb = static_cast<uint32_t>(x % kBase);
            carry = x / kBase;
        }
        while (carry > 0) {
            limbs_.push_back(static_cast<uint32_t>(carry % kBase));
            carry /= kBase;
        }
    }
    std::string Digits() const {
        std::string out = std::to_string(limbs_.back());
        for (size_t i = limbs_.size() - 1; i-- > 0;) {
            const std::string part = std::to_string(limbs_[i]);
            out.append(9 - part.size(), '0').append(part);
        }
        return out;
    }

private:
    static constexpr uint64_t kBase = 1000000000;
    std::vector<uint32_t> limbs_;
};

// The exact value of a finite double as integer digits and fraction digits (the
// fraction without trailing zeros).
inline void ExactDecimal(double value, std::string& integer, std::string& fraction) {
    int e = 0;
    const double frac = std::frexp(std::fabs(value), &e);
    const auto m = static_cast<uint64_t>(std::ldexp(frac, 53));
    e -= 53; // |value| = m * 2^e
    BigDecimal n(m);
    if (e >= 0) {
        for (int k = e; k > 0; k -= 16) n.Multiply(1u << (k < 16 ? k : 16));
        integer = n.Digits();
        fraction.clear();
        return;
    }
    // m / 2^k = m * 5^k / 10^k.
    const int k = -e;
    for (int left = k; left > 0; left -= 13) {
        uint32_t five = 1;
        for (int i = 0; i < (left < 13 ? left : 13); ++i) five *= 5;
        n.Multiply(five);
    }
    std::string digits = n.Digits();
    if (digits.size() <= static_cast<size_t>(k))
        digits.insert(0, static_cast<size_t>(k) + 1 - digits.size(), '0');
    integer = digits.substr(0, digits.size() - static_cast<size_t>(k));
    fraction = digits.substr(digits.size() - static_cast<size_t>(k));
    while (!fraction.empty() && fraction.back() == '0') fraction.pop_back();
}

// value with `decimals` decimals, rounded on its exact digits; "-" only for a result
// that is not zero. value must be finite.
inline std::string ReferenceFixed(double value, int decimals) {
    std::string integer, fraction;
    ExactDecimal(value, integer, fraction);
    const size_t d = static_cast<size_t>(decimals);
    const bool up = fraction.size() > d && fraction[d] >= '5';
    fraction.resize(d, '0');
    std::string digits = integer + fraction;
    if (up) {
        size_t i = digits.size();
        while (i > 0 && digits[i - 1] == '9') digits[--i] = '0';
        if (i == 0)
            digits.insert(0, 1, '1');
        else
            ++digits[i - 1];
    }
    std::string out = digits.substr(0, digits.size() - d);
    if (d > 0) out.append(".").append(digits.substr(digits.size() - d));
    if (std::signbit(value) && digits.find_first_not_of('0') != std::string::npos) out.insert(0, 1, '-');
    return out;
}

} // namespace dv::test
