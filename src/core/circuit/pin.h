#pragma once
// Pin records, pin kinds and classified readings: the electrical vocabulary that
// every part and the interpreter share.

#include <QtGlobal>

class CanvasObject;
struct Part;

enum PinKind : quint8 {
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

inline bool isPlainDriver(quint8 kind) {
    return kind == ANALOG_OUT || kind == DIGITAL_OUT;
}
inline bool isPwmDriver(quint8 kind) {
    return kind == SERVO_PWM_OUT || kind == MOTOR_PWM_OUT;
}

struct PinRecord {
    quint8 Kind = 0;
    quint8 OwnerCode = 0;
    Part *Owner = nullptr;
    qint32 Level = 0;
    double Value = 0.0;
    quint8 NextKind = 0;
    qint32 NextLevel = 0;
    double NextValue = 0.0;
    qint32 Index = 0;
    CanvasObject *Partners[4] = {nullptr, nullptr, nullptr, nullptr};
};

enum ReadingKind : quint8 {
    NET_LEVEL = 0,
    NET_SERVO_PWM = 1,
    NET_MOTOR_PWM = 2,
    NET_CONFLICT = 3,
    NET_UNDRIVEN = 4,
};

struct NetReading {
    quint8 Kind = NET_UNDRIVEN;
    double Value = 0.0;
};
