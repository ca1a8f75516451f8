/*
 * Holds the run-time state of circuit parts as a small class hierarchy. Each concrete constructor
 * passes its own PartClass to the base, and that tag later lets partAs turn a Part pointer back
 * into the concrete struct without run-time type information. The base ties a part to its canvas
 * objects and electrical pin records, which are matched by pin index. Derived structs add the
 * fields that simulation and drawing need, with defaults that give a new part's starting state.
 */
#pragma once
// The 28 part classes. A part is a small base (class, size, canvas objects, pin
// records, name) plus one struct per class holding that class's state fields.
// Everything that differs per class as data (sizes, pins, palette rows, document
// codes) lives in tables; behaviour that differs is a switch on `kind`, one per
// concern.

#include "circuit/lcd1602.h"
#include "circuit/pin.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class Canvas;
class CanvasObject;
class Wire;

// Numbered as the pin records' owner codes.
enum class PartClass : std::uint8_t {
    Motor = 0,
    Potentiometer = 1,
    CathodeLed = 2,
    AnodeLed = 3,
    PushButton = 4,
    ToggleSwitch = 5,
    Microcontroller = 6,
    PowerRail = 7,
    GroundRail = 8,
    Speaker = 9,
    Keypad = 10,
    Microphone = 11,
    Servo = 12,
    TwoDigitDisplay = 13,
    SixDigitDisplay = 14,
    LcdModule = 15,
    Oscilloscope = 16,
    AudioAnalyser = 17,
    Dac8Bit = 18,
    LedBar = 19,
    NotGate = 20,
    AndGate = 21,
    OrGate = 22,
    NandGate = 23,
    NorGate = 24,
    DFlipFlop = 25,
    JkFlipFlop = 26,
    Voltmeter = 27,
};
// Kept by hand: one more than the highest enumerator, here Voltmeter = 27, so a new class must
// raise it too.
constexpr int PartClassCount = 28;

// Copying is deleted because a part owns its pin records, and those records can point back to it
// through their owner field. Parts are therefore handled by pointer.
struct Part {
    explicit Part(PartClass k) : kind(k) {}
    // Virtual, so that deleting through a Part pointer also destroys derived members such as the
    // voltmeter's string.
    virtual ~Part() = default;
    Part(const Part &) = delete;
    Part &operator=(const Part &) = delete;

    // Constant for the part's lifetime, because partAs relies on it to choose a static_cast.
    const PartClass kind;
    int width = 0;
    int height = 0;
    // The canvas, pins and body are plain pointers that the destructor does not free; the records
    // below are freed with the part.
    Canvas *parentCanvas = nullptr;
    std::vector<CanvasObject *> pins; // in pin index order
    CanvasObject *body = nullptr;
    std::string name;
    std::vector<std::unique_ptr<PinRecord>> records; // owned, in pin index order

    // Counts the canvas objects, while pin() indexes the records, so the two vectors must have
    // equal length for a loop over pinCount() to be valid.
    int pinCount() const { return int(pins.size()); }
    // There is no bounds check, and ownership stays with the part: the pointer dies with its
    // record.
    PinRecord *pin(int i) const { return records[i].get(); }
};

struct Motor : Part {
    Motor() : Part(PartClass::Motor) {}
    float angle = 0.0f;
    float speed = 0.0f;
    std::uint8_t forward = 1;
};

struct Potentiometer : Part {
    Potentiometer() : Part(PartClass::Potentiometer) {}
    Wire *track = nullptr;
    CanvasObject *lowerEnd = nullptr;
    CanvasObject *upperEnd = nullptr;
    CanvasObject *knob = nullptr;
    // Pin 0 is the wiper; calling this before the pins are filled would read past an empty vector.
    CanvasObject *wiper() const { return pins[0]; }
};

struct CathodeLed : Part {
    CathodeLed() : Part(PartClass::CathodeLed) {}
    std::uint8_t lit = 0;
};

struct AnodeLed : Part {
    AnodeLed() : Part(PartClass::AnodeLed) {}
    std::uint8_t lit = 0;
};

struct PushButton : Part {
    PushButton() : Part(PartClass::PushButton) {}
    std::uint8_t closed = 0;
    std::uint8_t normallyClosed = 0;
};

struct ToggleSwitch : Part {
    ToggleSwitch() : Part(PartClass::ToggleSwitch) {}
    std::uint8_t closed = 0;
};

struct Microcontroller : Part {
    Microcontroller() : Part(PartClass::Microcontroller) {}
};
struct PowerRail : Part {
    PowerRail() : Part(PartClass::PowerRail) {}
};
struct GroundRail : Part {
    GroundRail() : Part(PartClass::GroundRail) {}
};
struct Speaker : Part {
    Speaker() : Part(PartClass::Speaker) {}
};
struct Microphone : Part {
    Microphone() : Part(PartClass::Microphone) {}
};
struct Oscilloscope : Part {
    Oscilloscope() : Part(PartClass::Oscilloscope) {}
};
struct AudioAnalyser : Part {
    AudioAnalyser() : Part(PartClass::AudioAnalyser) {}
};
struct Dac8Bit : Part {
    Dac8Bit() : Part(PartClass::Dac8Bit) {}
};

// Example: column 2, row 3 is key 2 * 4 + 3 = 11.
struct Keypad : Part {
    Keypad() : Part(PartClass::Keypad) {}
    // 1 = pressed, at column * 4 + row.
    std::array<std::uint8_t, 16> keys{};
};

struct Servo : Part {
    Servo() : Part(PartClass::Servo) {}
    float angle = 0.0f;
    float position = 0.5f;
};

// Example: for digit 1, segment A is at 8 and DP at 15.
struct TwoDigitDisplay : Part {
    TwoDigitDisplay() : Part(PartClass::TwoDigitDisplay) {}
    std::array<std::uint8_t, 2 * 8> segments{}; // digit d: A..G, DP at d * 8 + 0..7
};

struct SixDigitDisplay : Part {
    SixDigitDisplay() : Part(PartClass::SixDigitDisplay) {}
    std::array<std::uint8_t, 6 * 8> segments{};
};

// The controller is held by value, so its power-on reset runs whenever the part is constructed.
struct LcdModule : Part {
    LcdModule() : Part(PartClass::LcdModule) {}
    Lcd1602 controller;
};

struct LedBar : Part {
    LedBar() : Part(PartClass::LedBar) {}
    std::array<std::uint8_t, 8> leds{};
};

// Inherits the base constructor so that each gate can pass its own class, and adds no state.
struct Gate : Part {
    using Part::Part;
};
struct NotGate : Gate {
    NotGate() : Gate(PartClass::NotGate) {}
};
struct AndGate : Gate {
    AndGate() : Gate(PartClass::AndGate) {}
};
struct OrGate : Gate {
    OrGate() : Gate(PartClass::OrGate) {}
};
struct NandGate : Gate {
    NandGate() : Gate(PartClass::NandGate) {}
};
struct NorGate : Gate {
    NorGate() : Gate(PartClass::NorGate) {}
};

// Both flip-flops share this state; q and qBar start as complements, 0 and 1.
struct FlipFlop : Part {
    using Part::Part;
    // The previous clock level, for finding edges. Starting at 1 means that a clock already high
    // when first seen is no change.
    std::uint8_t lastClock = 1;
    std::uint8_t q = 0;
    std::uint8_t qBar = 1;
};
struct DFlipFlop : FlipFlop {
    DFlipFlop() : FlipFlop(PartClass::DFlipFlop) {}
};
struct JkFlipFlop : FlipFlop {
    JkFlipFlop() : FlipFlop(PartClass::JkFlipFlop) {}
};

struct Voltmeter : Part {
    Voltmeter() : Part(PartClass::Voltmeter) {}
    std::string reading = "0.00000";
};

// Checked downcast by class; null when the part is of another class.
template <typename T> T *partAs(Part *p);
// T is the struct and K its enumerator; they must belong together, since the cast is checked
// against K alone. A null pointer gives null.
#define VEVUZA_PART_CAST(T, K)                                                                     \
    template <> inline T *partAs<T>(Part * p) {                                                    \
        return p && p->kind == PartClass::K ? static_cast<T *>(p) : nullptr;                       \
    }
// The general template has no body, so calling partAs for a class not listed here, such as Speaker
// or AndGate, fails at link time.
VEVUZA_PART_CAST(Motor, Motor)
VEVUZA_PART_CAST(Potentiometer, Potentiometer)
VEVUZA_PART_CAST(CathodeLed, CathodeLed)
VEVUZA_PART_CAST(AnodeLed, AnodeLed)
VEVUZA_PART_CAST(PushButton, PushButton)
VEVUZA_PART_CAST(ToggleSwitch, ToggleSwitch)
VEVUZA_PART_CAST(Microcontroller, Microcontroller)
VEVUZA_PART_CAST(Keypad, Keypad)
VEVUZA_PART_CAST(Servo, Servo)
VEVUZA_PART_CAST(TwoDigitDisplay, TwoDigitDisplay)
VEVUZA_PART_CAST(SixDigitDisplay, SixDigitDisplay)
VEVUZA_PART_CAST(LcdModule, LcdModule)
VEVUZA_PART_CAST(LedBar, LedBar)
VEVUZA_PART_CAST(DFlipFlop, DFlipFlop)
VEVUZA_PART_CAST(JkFlipFlop, JkFlipFlop)
VEVUZA_PART_CAST(Voltmeter, Voltmeter)
#undef VEVUZA_PART_CAST
