#pragma once
// Pin records, pin kinds and classified readings: the electrical vocabulary that
// every part and the interpreter share.

#include <cstdint>

class CanvasObject;
struct Part;

enum PinKind : std::uint8_t {
    ANALOG_IN = 0,
    ANALOG_OUT = 1,
    DIGITAL_IN = 2,
    DIGITAL_OUT = 3,
    DIGITAL_BID = 4,
    SWITCH_CONN = 5,
    SERVO_PWM_IN = 6,
    SERVO_PWM_OUT = 7,
    MOTOR_PWM_IN = 8,
    MOTOR_PWM_OUT = 9,
    SCOPE_IN = 10,
};

// The program's own names for the kinds, in kind order.
extern const char *const PinKindNames[11];

inline bool isPlainDriver(std::uint8_t kind) {
    return kind == ANALOG_OUT || kind == DIGITAL_OUT;
}
inline bool isPwmDriver(std::uint8_t kind) {
    return kind == SERVO_PWM_OUT || kind == MOTOR_PWM_OUT;
}

struct PinRecord {
    std::uint8_t kind = 0;
    std::uint8_t ownerCode = 0;
    Part *owner = nullptr;
    std::int32_t level = 0;
    double value = 0.0;
    std::uint8_t nextKind = 0;
    std::int32_t nextLevel = 0;
    double nextValue = 0.0;
    std::int32_t index = 0;
    CanvasObject *partners[4] = {nullptr, nullptr, nullptr, nullptr};
};

enum ReadingKind : std::uint8_t {
    NET_LEVEL = 0,
    NET_SERVO_PWM = 1,
    NET_MOTOR_PWM = 2,
    NET_CONFLICT = 3,
    NET_UNDRIVEN = 4,
};

struct NetReading {
    std::uint8_t kind = NET_UNDRIVEN;
    double value = 0.0;
};
