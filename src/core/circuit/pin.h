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
    std::uint8_t Kind = 0;
    std::uint8_t OwnerCode = 0;
    Part *Owner = nullptr;
    std::int32_t Level = 0;
    double Value = 0.0;
    std::uint8_t NextKind = 0;
    std::int32_t NextLevel = 0;
    double NextValue = 0.0;
    std::int32_t Index = 0;
    CanvasObject *Partners[4] = {nullptr, nullptr, nullptr, nullptr};
};

enum ReadingKind : std::uint8_t {
    NET_LEVEL = 0,
    NET_SERVO_PWM = 1,
    NET_MOTOR_PWM = 2,
    NET_CONFLICT = 3,
    NET_UNDRIVEN = 4,
};

struct NetReading {
    std::uint8_t Kind = NET_UNDRIVEN;
    double Value = 0.0;
};
