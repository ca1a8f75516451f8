#pragma once
// A float's bit pattern and back, for comparing floats bit for bit and for
// keeping them in integer streams (std::bit_cast is missing from the browser
// build's standard library).

#include <cstdint>
#include <cstring>

inline std::uint32_t bitsOf(float v) {
    std::uint32_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    return bits;
}

inline float floatOf(std::uint32_t bits) {
    float v;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}
