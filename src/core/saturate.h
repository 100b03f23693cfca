// Sums held at the ends of 32 bits. An edited wallet can put any figure at
// the very limit of an int; counters and money that would step past it stay
// there instead of wrapping round to the other end.
#pragma once

#include <climits>
#include <cstdint>

constexpr int ClampToInt(int64_t value) {
    return value > INT_MAX ? INT_MAX : value < INT_MIN ? INT_MIN : static_cast<int>(value);
}

constexpr int SaturatingAdd(int a, int b) {
    int sum = 0;
    if (__builtin_add_overflow(a, b, &sum)) return b > 0 ? INT_MAX : INT_MIN;
    return sum;
}

constexpr int SaturatingSub(int a, int b) {
    int difference = 0;
    if (__builtin_sub_overflow(a, b, &difference)) return b < 0 ? INT_MAX : INT_MIN;
    return difference;
}

// The same at the ends of 64 bits, for sums over many rows of edited files.
constexpr int64_t SaturatingAdd64(int64_t a, int64_t b) {
    int64_t sum = 0;
    if (__builtin_add_overflow(a, b, &sum)) return b > 0 ? INT64_MAX : INT64_MIN;
    return sum;
}

constexpr int64_t SaturatingMul64(int64_t a, int64_t b) {
    int64_t product = 0;
    if (__builtin_mul_overflow(a, b, &product)) return (a < 0) != (b < 0) ? INT64_MIN : INT64_MAX;
    return product;
}

static_assert(SaturatingAdd64(INT64_MAX, 1) == INT64_MAX && SaturatingAdd64(INT64_MIN, -1) == INT64_MIN);
static_assert(SaturatingMul64(INT64_MAX, -2) == INT64_MIN && SaturatingMul64(-3, -INT64_MAX) == INT64_MAX);
static_assert(SaturatingAdd(INT_MAX, 1) == INT_MAX && SaturatingAdd(INT_MIN, -1) == INT_MIN);
static_assert(SaturatingSub(INT_MIN, 1) == INT_MIN && SaturatingSub(INT_MAX, -1) == INT_MAX);
static_assert(SaturatingSub(0, INT_MIN) == INT_MAX && ClampToInt(int64_t{INT_MIN} - 1) == INT_MIN);
