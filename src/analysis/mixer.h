// The analysis' random numbers from counters: splitmix64's mixer, so a draw
// depends only on its place in its stream, the same on every build and in
// any thread. The day runs, the floor, the lab, the mix test and the
// sureness futures all draw through it.
#pragma once

#include <cstdint>

// splitmix64's step from one counter to the next.
constexpr uint64_t Golden = 0x9E3779B97F4A7C15ULL;

// splitmix64's finaliser: a counter's output, independent of the others, so
// the processor overlaps them.
constexpr uint64_t Mix(uint64_t z) {
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
}

// 0 .. bound-1 from the high word of a 64 x 32 product: exactly uniform
// enough for shares in hundreds.
constexpr int Below(uint64_t x, int bound) {
    return static_cast<int>((static_cast<unsigned __int128>(x) * static_cast<uint64_t>(bound)) >> 64);
}

// splitmix64 itself: the counter stepped, each step mixed.
struct SplitMix {
    uint64_t state;
    uint64_t Next() { return Mix(state += Golden); }
    double Unit() { return static_cast<double>(Next() >> 11) * 0x1.0p-53; }
};
