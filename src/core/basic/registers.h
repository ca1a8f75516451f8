#pragma once
// The interpreter's registers. All integers are 16-bit signed, as the dialect's.

#include <QtGlobal>

#include <array>

struct InterpreterRegisters {
    static constexpr int GosubCapacity = 100;

    std::array<qint16, 26> Vars{}; // A..Z
    qint16 CurrentLine = 0;        // next line to execute, 0 to finish
    qint16 GosubDepth = 0;         // may go negative (RETURN without GOSUB)
    std::array<qint16, GosubCapacity> GosubStack{};
    std::array<qint16, 26> ForLimit{}; // per variable
    std::array<qint16, 26> ForLine{};  // per variable
    qint16 KeyOffset = 0;              // 0..7, transposes PLAY notes
    bool Waiting = false;
    quint8 WaitKind = 0; // 0..6
    qint16 WaitCounter = 0;
};

enum WaitKind : quint8 {
    WaitTicks = 0,
    WaitForward = 1,
    WaitBackward = 2,
    WaitLeft = 3,
    WaitRight = 4,
    WaitPlay = 5,
    WaitSpeakTime = 6,
};
