#pragma once
// The interpreter's registers. All integers are 16-bit signed, as the dialect's.

#include <array>
#include <cstdint>

struct InterpreterRegisters {
    static constexpr int GosubCapacity = 100;

    std::array<std::int16_t, 26> vars{}; // A..Z
    std::int16_t currentLine = 0;        // next line to execute, 0 to finish
    std::int16_t gosubDepth = 0;         // may go negative (RETURN without GOSUB)
    std::array<std::int16_t, GosubCapacity> gosubStack{};
    std::array<std::int16_t, 26> forLimit{}; // per variable
    std::array<std::int16_t, 26> forLine{};  // per variable
    std::int16_t keyOffset = 0;              // 0..7, transposes PLAY notes
    bool waiting = false;
    std::uint8_t waitKind = 0; // 0..6
    std::int16_t waitCounter = 0;
};

enum WaitKind : std::uint8_t {
    WaitTicks = 0,
    WaitForward = 1,
    WaitBackward = 2,
    WaitLeft = 3,
    WaitRight = 4,
    WaitPlay = 5,
    WaitSpeakTime = 6,
};
