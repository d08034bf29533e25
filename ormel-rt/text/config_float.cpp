#include "ormel-rt/text/config_float.h"

#include <bit>

#include "ormel-rt/text/config.h"
#include "ormel-rt/fatal.h"

namespace ormel {

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// An unsigned integer of fixed capacity, little-endian 32-bit limbs. Big enough for
// every number the float reader builds (about 620 bits at most).
class BigNum {
public:
    static constexpr usize kLimbs = 40;

    void set_small(u32 v) {
        size_ = v ? 1 : 0;
        limbs_[0] = v;
    }

    void mul_add_small(u32 m, u32 add) {
        u64 carry = add;
        for (usize i = 0; i < size_; ++i) {
            u64 t = static_cast<u64>(limbs_[i]) * m + carry;
            limbs_[i] = static_cast<u32>(t);
            carry = t >> 32;
        }
        if (carry)
            push(static_cast<u32>(carry));
    }

    void mul_pow10(u64 n) {
        for (; n >= 9; n -= 9)
            mul_add_small(1000000000u, 0);
        static constexpr u32 kPow10[9] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000};
        if (n)
            mul_add_small(kPow10[n], 0);
    }

    void shift_left(usize bits) {
        if (size_ == 0 || bits == 0)
            return;
        usize words = bits / 32;
        unsigned rest = static_cast<unsigned>(bits % 32);
        ORMEL_VERIFY(size_ + words + 1 <= kLimbs);
        if (rest) {
            u32 carry = 0;
            for (usize i = 0; i < size_; ++i) {
                u32 v = limbs_[i];
                limbs_[i] = (v << rest) | carry;
                carry = v >> (32 - rest);
            }
            if (carry)
                limbs_[size_++] = carry;
        }
        if (words) {
            for (usize i = size_; i-- > 0;)
                limbs_[i + words] = limbs_[i];
            for (usize i = 0; i < words; ++i)
                limbs_[i] = 0;
            size_ += words;
        }
    }

    usize bit_length() const {
        if (size_ == 0)
            return 0;
        return (size_ - 1) * 32 + static_cast<usize>(32 - std::countl_zero(limbs_[size_ - 1]));
    }

    bool is_zero() const { return size_ == 0; }

    int compare(const BigNum& o) const {
        if (size_ != o.size_)
            return size_ < o.size_ ? -1 : 1;
        for (usize i = size_; i-- > 0;)
            if (limbs_[i] != o.limbs_[i])
                return limbs_[i] < o.limbs_[i] ? -1 : 1;
        return 0;
    }

    // *this -= o; needs *this >= o.
    void subtract(const BigNum& o) {
        u64 borrow = 0;
        for (usize i = 0; i < size_; ++i) {
            u64 rhs = (i < o.size_ ? o.limbs_[i] : 0) + borrow;
            u64 lhs = limbs_[i];
            borrow = lhs < rhs ? 1 : 0;
            limbs_[i] = static_cast<u32>(lhs - rhs);
        }
        ORMEL_VERIFY(borrow == 0);
        trim();
    }

private:
    void push(u32 v) {
        ORMEL_VERIFY(size_ < kLimbs);
        limbs_[size_++] = v;
    }
    void trim() {
        while (size_ > 0 && limbs_[size_ - 1] == 0)
            --size_;
    }

    u32 limbs_[kLimbs]{};
    usize size_ = 0;
};

// Significant digits kept; the longest decimal expansion of a point halfway between
// two floats has 113, so everything after 128 can only act as a sticky bit.
constexpr usize kMaxDigits = 128;

struct DecimalText {
    bool negative = false;
    u8 digits[kMaxDigits];
    usize count = 0;      // significant digits, no leading or trailing zeros
    i64 exponent = 0;     // value = digits * 10^exponent (+ a tail when `inexact`)
    bool inexact = false; // nonzero digits were dropped after the kept ones
};

// Optional sign, digits with an optional point (at least one digit), optional
// exponent with at least one digit; nothing else.
bool read_decimal(std::string_view s, DecimalText& d) {
    usize i = 0;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
        d.negative = s[i] == '-';
        ++i;
    }
    bool any_digit = false;
    auto take = [&](char c, bool fraction) {
        any_digit = true;
        u8 v = static_cast<u8>(c - '0');
        if (d.count == 0 && v == 0) {
            if (fraction)
                --d.exponent;
        } else if (d.count < kMaxDigits) {
            d.digits[d.count++] = v;
            if (fraction)
                --d.exponent;
        } else {
            d.inexact |= v != 0;
            if (!fraction)
                ++d.exponent;
        }
    };
    for (; i < s.size() && is_digit(s[i]); ++i)
        take(s[i], false);
    if (i < s.size() && s[i] == '.')
        for (++i; i < s.size() && is_digit(s[i]); ++i)
            take(s[i], true);
    if (!any_digit)
        return false;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        bool exp_negative = false;
        if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
            exp_negative = s[i] == '-';
            ++i;
        }
        if (i == s.size() || !is_digit(s[i]))
            return false;
        // Far beyond the float range either way; saturating keeps the sums small.
        constexpr i64 kExponentCap = 1000000000;
        i64 e = 0;
        for (; i < s.size() && is_digit(s[i]); ++i)
            if (e < kExponentCap)
                e = e * 10 + (s[i] - '0');
        d.exponent += exp_negative ? -e : e;
    }
    if (i != s.size())
        return false;
    while (d.count > 0 && d.digits[d.count - 1] == 0) {
        --d.count;
        ++d.exponent;
    }
    return true;
}

constexpr u32 kInfinityBits = 0x7F800000;

// The float nearest to the decimal (ties to even), as bits; exact arithmetic only.
u32 round_to_float_bits(const DecimalText& d) {
    u32 sign = d.negative ? 0x80000000u : 0;
    if (d.count == 0)
        return sign;
    // The value lies in [10^lead, 10^(lead+1)).
    i64 lead = d.exponent + static_cast<i64>(d.count) - 1;
    if (lead > 38)
        return sign | kInfinityBits; // at least 1e39, above the largest float
    if (lead < -46)
        return sign; // below 1e-46, less than half the smallest float

    BigNum num;
    BigNum den;
    num.set_small(0);
    for (usize i = 0; i < d.count; ++i)
        num.mul_add_small(10, d.digits[i]);
    den.set_small(1);
    if (d.exponent >= 0)
        num.mul_pow10(static_cast<u64>(d.exponent));
    else
        den.mul_pow10(static_cast<u64>(-d.exponent));

    // Scale so that q = floor(num / den / 2^b) holds 25 bits: 24 of the significand and
    // the rounding bit. The significand's unit 2^(b+1) can't go below 2^-149.
    i64 b = static_cast<i64>(num.bit_length()) - static_cast<i64>(den.bit_length()) - 25;
    if (b < -150)
        b = -150;
    if (b >= 0)
        den.shift_left(static_cast<usize>(b));
    else
        num.shift_left(static_cast<usize>(-b));

    // The quotient is below 2^26: long division one bit at a time.
    u32 q = 0;
    for (int bit = 26; bit >= 0; --bit) {
        BigNum t = den;
        t.shift_left(static_cast<usize>(bit));
        if (num.compare(t) >= 0) {
            num.subtract(t);
            q |= 1u << bit;
        }
    }
    bool sticky = !num.is_zero() || d.inexact;
    if (q >= (1u << 25)) {
        sticky |= (q & 1) != 0;
        q >>= 1;
        ++b;
    }

    u32 m = q >> 1;
    bool round = (q & 1) != 0;
    if (round && (sticky || (m & 1)))
        ++m;
    i64 unit = b + 1;
    if (m == (1u << 24)) {
        m >>= 1;
        ++unit;
    }
    if (m < (1u << 23))
        return sign | m; // subnormal (unit is 2^-149 here)
    i64 biased = unit + 23 + 127;
    if (biased >= 255)
        return sign | kInfinityBits;
    return sign | (static_cast<u32>(biased) << 23) | (m - (1u << 23));
}

} // namespace

std::optional<float> parse_config_float(std::string_view text, float minimum, float maximum) {
    DecimalText d;
    if (!read_decimal(trim_white_space(text), d))
        return std::nullopt;
    u32 bits = round_to_float_bits(d);
    if ((bits & kInfinityBits) == kInfinityBits)
        return std::nullopt;
    float value = std::bit_cast<float>(bits);
    if (!(minimum <= value && value <= maximum))
        return std::nullopt;
    return value;
}

} // namespace ormel
