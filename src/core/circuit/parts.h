#pragma once
// The 28 part classes. A part is a small base (class, size, canvas objects, pin
// records, name) plus one struct per class holding that class's state fields.
// Everything that differs per class as data (sizes, pins, palette rows, document
// codes) lives in tables; behaviour that differs is a switch on `kind`, one per
// concern.

#include "circuit/lcd1602.h"
#include "circuit/pin.h"

#include <QString>

#include <array>
#include <memory>
#include <vector>

class TdxCustomFlowChart;
class TdxFcObject;
class TdxFcConnection;

// Numbered as the pin records' owner codes.
enum class PartClass : quint8 {
    Motor = 0,
    Resistance = 1,
    LEDA = 2,
    LEDB = 3,
    AnNiuSwitch = 4,
    ZhaDaoSwitch = 5,
    MCU = 6,
    VCC = 7,
    GND = 8,
    Speaker = 9,
    Keypad = 10,
    Micphone = 11,
    Servo = 12,
    SegDispTwo = 13,
    SegDispSix = 14,
    LCD1602 = 15,
    OScopes = 16,
    Audioas = 17,
    DAC8Bit = 18,
    BitDisp = 19,
    NOTGate = 20,
    ANDGate = 21,
    ORGate = 22,
    ANDNGate = 23,
    ORNGate = 24,
    DFlipFlop = 25,
    JKFlipFlop = 26,
    VoMeter = 27,
};
constexpr int PartClassCount = 28;

struct TSimuPart {
    explicit TSimuPart(PartClass k) : kind(k) {}
    virtual ~TSimuPart() = default;
    TSimuPart(const TSimuPart &) = delete;
    TSimuPart &operator=(const TSimuPart &) = delete;

    const PartClass kind;
    int Width = 0;
    int Height = 0;
    TdxCustomFlowChart *Canvas = nullptr;
    std::vector<TdxFcObject *> Pins; // in pin index order
    TdxFcObject *Body = nullptr;
    QString Name;
    std::vector<std::unique_ptr<TSimuPortInfo>> Records; // owned, in pin index order

    int pinCount() const { return int(Pins.size()); }
    TSimuPortInfo *pin(int i) const { return Records[i].get(); }
};

struct TSimuMotor : TSimuPart {
    TSimuMotor() : TSimuPart(PartClass::Motor) {}
    float Angle = 0.0f;
    float Speed = 0.0f;
    quint8 Forward = 1;
};

struct TSimuResistance : TSimuPart {
    TSimuResistance() : TSimuPart(PartClass::Resistance) {}
    TdxFcConnection *Track = nullptr;
    TdxFcObject *LowerEnd = nullptr;
    TdxFcObject *UpperEnd = nullptr;
    TdxFcObject *Knob = nullptr;
    TdxFcObject *Wiper() const { return Pins[0]; }
};

struct TSimuLEDA : TSimuPart {
    TSimuLEDA() : TSimuPart(PartClass::LEDA) {}
    quint8 Lit = 0;
};

struct TSimuLEDB : TSimuPart {
    TSimuLEDB() : TSimuPart(PartClass::LEDB) {}
    quint8 Lit = 0;
};

struct TSimuAnNiuSwitch : TSimuPart {
    TSimuAnNiuSwitch() : TSimuPart(PartClass::AnNiuSwitch) {}
    quint8 Closed = 0;
    quint8 NormallyClosed = 0;
};

struct TSimuZhaDaoSwitch : TSimuPart {
    TSimuZhaDaoSwitch() : TSimuPart(PartClass::ZhaDaoSwitch) {}
    quint8 Closed = 0;
};

struct TSimuMCU : TSimuPart {
    TSimuMCU() : TSimuPart(PartClass::MCU) {}
};
struct TSimuVCC : TSimuPart {
    TSimuVCC() : TSimuPart(PartClass::VCC) {}
};
struct TSimuGND : TSimuPart {
    TSimuGND() : TSimuPart(PartClass::GND) {}
};
struct TSimuSpeaker : TSimuPart {
    TSimuSpeaker() : TSimuPart(PartClass::Speaker) {}
};
struct TSimuMicphone : TSimuPart {
    TSimuMicphone() : TSimuPart(PartClass::Micphone) {}
};
struct TSimuOScopes : TSimuPart {
    TSimuOScopes() : TSimuPart(PartClass::OScopes) {}
};
struct TSimuAudioas : TSimuPart {
    TSimuAudioas() : TSimuPart(PartClass::Audioas) {}
};
struct TSimuDAC8Bit : TSimuPart {
    TSimuDAC8Bit() : TSimuPart(PartClass::DAC8Bit) {}
};

struct TSimuKeypad : TSimuPart {
    TSimuKeypad() : TSimuPart(PartClass::Keypad) {}
    // 1 = pressed, at column * 4 + row.
    std::array<quint8, 16> Keys{};
};

struct TSimuServo : TSimuPart {
    TSimuServo() : TSimuPart(PartClass::Servo) {}
    float Angle = 0.0f;
    float Position = 0.5f;
};

struct TSimuSegDispTwo : TSimuPart {
    TSimuSegDispTwo() : TSimuPart(PartClass::SegDispTwo) {}
    std::array<quint8, 2 * 8> Segments{}; // digit d: A..G, DP at d * 8 + 0..7
};

struct TSimuSegDispSix : TSimuPart {
    TSimuSegDispSix() : TSimuPart(PartClass::SegDispSix) {}
    std::array<quint8, 6 * 8> Segments{};
};

struct TSimuLCD1602 : TSimuPart {
    TSimuLCD1602() : TSimuPart(PartClass::LCD1602) {}
    Lcd1602 Controller;
};

struct TSimuBitDisp : TSimuPart {
    TSimuBitDisp() : TSimuPart(PartClass::BitDisp) {}
    std::array<quint8, 8> Leds{};
};

struct TSimuGate : TSimuPart {
    using TSimuPart::TSimuPart;
};
struct TSimuNOTGate : TSimuGate {
    TSimuNOTGate() : TSimuGate(PartClass::NOTGate) {}
};
struct TSimuANDGate : TSimuGate {
    TSimuANDGate() : TSimuGate(PartClass::ANDGate) {}
};
struct TSimuORGate : TSimuGate {
    TSimuORGate() : TSimuGate(PartClass::ORGate) {}
};
struct TSimuANDNGate : TSimuGate {
    TSimuANDNGate() : TSimuGate(PartClass::ANDNGate) {}
};
struct TSimuORNGate : TSimuGate {
    TSimuORNGate() : TSimuGate(PartClass::ORNGate) {}
};

struct TSimuFlipFlop : TSimuPart {
    using TSimuPart::TSimuPart;
    quint8 LastClock = 1;
    quint8 Q = 0;
    quint8 QBar = 1;
};
struct TSimuDFlipFlop : TSimuFlipFlop {
    TSimuDFlipFlop() : TSimuFlipFlop(PartClass::DFlipFlop) {}
};
struct TSimuJKFlipFlop : TSimuFlipFlop {
    TSimuJKFlipFlop() : TSimuFlipFlop(PartClass::JKFlipFlop) {}
};

struct TSimuVoMeter : TSimuPart {
    TSimuVoMeter() : TSimuPart(PartClass::VoMeter) {}
    QString Reading = QStringLiteral("0.00000");
};

// Checked downcast by class; null when the part is of another class.
template <typename T> T *partAs(TSimuPart *p);
#define VEVUZA_PART_CAST(T, K)                                                                     \
    template <> inline T *partAs<T>(TSimuPart * p) {                                               \
        return p && p->kind == PartClass::K ? static_cast<T *>(p) : nullptr;                       \
    }
VEVUZA_PART_CAST(TSimuMotor, Motor)
VEVUZA_PART_CAST(TSimuResistance, Resistance)
VEVUZA_PART_CAST(TSimuLEDA, LEDA)
VEVUZA_PART_CAST(TSimuLEDB, LEDB)
VEVUZA_PART_CAST(TSimuAnNiuSwitch, AnNiuSwitch)
VEVUZA_PART_CAST(TSimuZhaDaoSwitch, ZhaDaoSwitch)
VEVUZA_PART_CAST(TSimuMCU, MCU)
VEVUZA_PART_CAST(TSimuKeypad, Keypad)
VEVUZA_PART_CAST(TSimuServo, Servo)
VEVUZA_PART_CAST(TSimuSegDispTwo, SegDispTwo)
VEVUZA_PART_CAST(TSimuSegDispSix, SegDispSix)
VEVUZA_PART_CAST(TSimuLCD1602, LCD1602)
VEVUZA_PART_CAST(TSimuBitDisp, BitDisp)
VEVUZA_PART_CAST(TSimuDFlipFlop, DFlipFlop)
VEVUZA_PART_CAST(TSimuJKFlipFlop, JKFlipFlop)
VEVUZA_PART_CAST(TSimuVoMeter, VoMeter)
#undef VEVUZA_PART_CAST
