// Counters and money of the mod never wrap: a sum or a difference stops at the
// type's limits.
#pragma once

#include <limits>
#include <type_traits>
#include <utility>

#include "ormel-rt/base.h"

namespace ormel {

template <typename T>
constexpr T sat_add(T a, T b) {
    static_assert(std::is_integral_v<T>);
    T out;
    if (__builtin_add_overflow(a, b, &out))
        return (std::is_signed_v<T> && b < 0) ? std::numeric_limits<T>::min() : std::numeric_limits<T>::max();
    return out;
}

template <typename T>
constexpr T sat_sub(T a, T b) {
    static_assert(std::is_integral_v<T>);
    T out;
    if (__builtin_sub_overflow(a, b, &out))
        return (std::is_signed_v<T> && b < 0) ? std::numeric_limits<T>::max() : std::numeric_limits<T>::min();
    return out;
}

// `v` as a To: below To's least value the least, above its greatest the greatest.
template <typename To, typename From>
constexpr To sat_cast(From v) {
    static_assert(std::is_integral_v<To> && std::is_integral_v<From>);
    if (std::cmp_less(v, std::numeric_limits<To>::min()))
        return std::numeric_limits<To>::min();
    if (std::cmp_greater(v, std::numeric_limits<To>::max()))
        return std::numeric_limits<To>::max();
    return static_cast<To>(v);
}

// `v` as a To and at most `max`.
template <typename To, typename From>
constexpr To sat_cast(From v, To max) {
    const To c = sat_cast<To>(v);
    return c > max ? max : c;
}

// Adds one to a counter, staying at its maximum.
template <typename T>
constexpr void sat_increment(T& counter) {
    counter = sat_add<T>(counter, T{1});
}

} // namespace ormel
