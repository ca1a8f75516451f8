/*
 * Describes the circuit's parts in constant tables and turns a table row into live canvas objects
 * and back. constructPart looks the class up, allocates the matching part type, creates hidden pin
 * objects and a body, and ties one pin record to each pin object. A row's position in a pin table
 * is the pin index that the behaviour steps, the MCU port maps and the contact wiring rely on, so
 * rows cannot be reordered here alone. The palette table links a slot to a class and variant.
 * destroyPart reverses a construction, taking the objects off the canvas before the records they
 * point to are freed.
 */
#include "circuit/catalog.h"

#include "canvas/canvas.h"

// With the bound fixed at 11, a twelfth name fails to compile, but a removed one leaves a null
// pointer at the end.
const char *const PinKindNames[11] = {
    "ANALOG_IN",    "ANALOG_OUT",    "DIGITAL_IN",   "DIGITAL_OUT",   "DIGITAL_BID", "SWITCH_CONN",
    "SERVO_PWM_IN", "SERVO_PWM_OUT", "MOTOR_PWM_IN", "MOTOR_PWM_OUT", "SCOPE_IN",
};

namespace {

// Pin tables, one per class, rows as (label, x, y, kind, start level, start value).
constexpr PinInfo MotorPins[] = {
    {"A", 10, 50, MOTOR_PWM_IN, 0, 0},
    {"B", 60, 50, MOTOR_PWM_IN, 0, 0},
};
// This row is used twice: buildResistance takes the wiper's position from it, and constructPart
// takes the kind and start value for its record. The value is later overwritten from the knob by
// Circuit::updateWiperFromKnob.
constexpr PinInfo PotentiometerPins[] = {{"W", 65, 83, ANALOG_OUT, 0, 0}};
constexpr PinInfo CathodeLedPins[] = {{"K", 24, 126, DIGITAL_IN, 0, 0}};
constexpr PinInfo AnodeLedPins[] = {{"A", 24, 8, DIGITAL_IN, 0, 0}};
// An open button drives 1 and a closed one drives 0, so level 1 is the open state.
// Circuit::createInSlot changes it to 0 for the normally closed palette item.
constexpr PinInfo PushButtonPins[] = {{"S", 50, 65, DIGITAL_OUT, 1, 0}};
// SWITCH_CONN pins neither drive nor load a net. They matter only through their partners, which
// join the nets on both sides while the contact is closed.
constexpr PinInfo ToggleSwitchPins[] = {
    {"1", 10, 26, SWITCH_CONN, 0, 0},
    {"2", 95, 26, SWITCH_CONN, 0, 0},
};
// The array index is the package pin number minus one: PB0 is package pin 14 and index 13, the
// number that PortPins and McuPin use for it. The two columns run in opposite directions, so index
// 13 (25 + 16 * 13 = 233) and index 14 (25 + 16 * (27 - 14) = 233) face each other across the
// chip.
constexpr PinInfo McuPins[] = {
    // Left column, package pins 1..14 top to bottom: (43, 25 + 16 i).
    {"PC6", 43, 25 + 16 * 0, DIGITAL_IN, 0, 0},
    {"PD0", 43, 25 + 16 * 1, DIGITAL_IN, 0, 0},
    {"PD1", 43, 25 + 16 * 2, DIGITAL_IN, 0, 0},
    {"PD2", 43, 25 + 16 * 3, DIGITAL_IN, 0, 0},
    {"PD3", 43, 25 + 16 * 4, DIGITAL_IN, 0, 0},
    {"PD4", 43, 25 + 16 * 5, DIGITAL_IN, 0, 0},
    {"VCC", 43, 25 + 16 * 6, DIGITAL_IN, 0, 0},
    {"GND", 43, 25 + 16 * 7, DIGITAL_IN, 0, 0},
    {"PB6", 43, 25 + 16 * 8, DIGITAL_IN, 0, 0},
    {"PB7", 43, 25 + 16 * 9, DIGITAL_IN, 0, 0},
    {"PD5", 43, 25 + 16 * 10, DIGITAL_IN, 0, 0},
    {"PD6", 43, 25 + 16 * 11, DIGITAL_IN, 0, 0},
    {"PD7", 43, 25 + 16 * 12, DIGITAL_IN, 0, 0},
    {"PB0", 43, 25 + 16 * 13, DIGITAL_IN, 0, 0},
    // Right column, package pins 15..28 bottom to top: (161, 25 + 16 (27 - i)).
    {"PB1", 161, 25 + 16 * (27 - 14), DIGITAL_IN, 0, 0},
    {"PB2", 161, 25 + 16 * (27 - 15), DIGITAL_IN, 0, 0},
    {"PB3", 161, 25 + 16 * (27 - 16), DIGITAL_IN, 0, 0},
    {"PB4", 161, 25 + 16 * (27 - 17), DIGITAL_IN, 0, 0},
    {"PB5", 161, 25 + 16 * (27 - 18), DIGITAL_IN, 0, 0},
    {"AVCC", 161, 25 + 16 * (27 - 19), DIGITAL_IN, 0, 0},
    {"AREF", 161, 25 + 16 * (27 - 20), DIGITAL_IN, 0, 0},
    {"GND", 161, 25 + 16 * (27 - 21), DIGITAL_IN, 0, 0},
    {"PC0", 161, 25 + 16 * (27 - 22), DIGITAL_IN, 0, 0},
    {"PC1", 161, 25 + 16 * (27 - 23), DIGITAL_IN, 0, 0},
    {"PC2", 161, 25 + 16 * (27 - 24), DIGITAL_IN, 0, 0},
    {"PC3", 161, 25 + 16 * (27 - 25), DIGITAL_IN, 0, 0},
    {"PC4", 161, 25 + 16 * (27 - 26), DIGITAL_IN, 0, 0},
    {"PC5", 161, 25 + 16 * (27 - 27), DIGITAL_IN, 0, 0},
};
// A supply rail is just a digital output whose level stays at its start value. A net that holds
// both this pin and the ground pin reads low, because a low driver wins over a high one.
constexpr PinInfo VCCPins[] = {{"VCC", 18, 38, DIGITAL_OUT, 1, 0}};
constexpr PinInfo GNDPins[] = {{"GND", 25, 10, DIGITAL_OUT, 0, 0}};
constexpr PinInfo SpeakerPins[] = {{"IN", 79, 27, DIGITAL_IN, 0, 0}};
// The first four pins and the last four form the two sides of the key matrix, and constructPart
// and contactClosed both split them at index 4. The x positions leave out one step of 19 between
// the halves: J3 sits at 121 and J4 at 159.
constexpr PinInfo KeypadPins[] = {
    {"J0", 64 + 19 * 0, 171, SWITCH_CONN, 0, 0},  {"J1", 64 + 19 * 1, 171, SWITCH_CONN, 0, 0},
    {"J2", 64 + 19 * 2, 171, SWITCH_CONN, 0, 0},  {"J3", 64 + 19 * 3, 171, SWITCH_CONN, 0, 0},
    {"J4", 159 + 19 * 0, 171, SWITCH_CONN, 0, 0}, {"J5", 159 + 19 * 1, 171, SWITCH_CONN, 0, 0},
    {"J6", 159 + 19 * 2, 171, SWITCH_CONN, 0, 0}, {"J7", 159 + 19 * 3, 171, SWITCH_CONN, 0, 0},
};
constexpr PinInfo MicPins[] = {{"OUT", 29, 20, DIGITAL_OUT, 0, 0}};
constexpr PinInfo ServoPins[] = {{"PWM", 35, 125, SERVO_PWM_IN, 0, 0}};
// Segment lines come first, at indices 0 to 7, and digit lines start at index 8.
// stepSegmentDisplay addresses them as s and 8 + d, so the pin labelled "2" is d = 1 at index 9.
constexpr PinInfo SegTwoPins[] = {
    {"A", 16 + 12 * 0, 136, DIGITAL_IN, 0, 0}, {"B", 16 + 12 * 1, 136, DIGITAL_IN, 0, 0},
    {"C", 16 + 12 * 2, 136, DIGITAL_IN, 0, 0}, {"D", 16 + 12 * 3, 136, DIGITAL_IN, 0, 0},
    {"E", 16 + 12 * 4, 136, DIGITAL_IN, 0, 0}, {"F", 16 + 12 * 5, 136, DIGITAL_IN, 0, 0},
    {"G", 16 + 12 * 6, 136, DIGITAL_IN, 0, 0}, {"DP", 114, 136, DIGITAL_IN, 0, 0},
    {"1", 142, 136, DIGITAL_IN, 0, 0},         {"2", 154, 136, DIGITAL_IN, 0, 0},
};
// Same layout as the two-digit table with six digit lines, at indices 8 to 13. Six is also the
// limit of the pattern buffer in stepSegmentDisplay.
constexpr PinInfo SegSixPins[] = {
    {"A", 16 + 12 * 0, 119, DIGITAL_IN, 0, 0},  {"B", 16 + 12 * 1, 119, DIGITAL_IN, 0, 0},
    {"C", 16 + 12 * 2, 119, DIGITAL_IN, 0, 0},  {"D", 16 + 12 * 3, 119, DIGITAL_IN, 0, 0},
    {"E", 16 + 12 * 4, 119, DIGITAL_IN, 0, 0},  {"F", 16 + 12 * 5, 119, DIGITAL_IN, 0, 0},
    {"G", 16 + 12 * 6, 119, DIGITAL_IN, 0, 0},  {"DP", 114, 119, DIGITAL_IN, 0, 0},
    {"1", 142 + 12 * 0, 119, DIGITAL_IN, 0, 0}, {"2", 142 + 12 * 1, 119, DIGITAL_IN, 0, 0},
    {"3", 142 + 12 * 2, 119, DIGITAL_IN, 0, 0}, {"4", 142 + 12 * 3, 119, DIGITAL_IN, 0, 0},
    {"5", 142 + 12 * 4, 119, DIGITAL_IN, 0, 0}, {"6", 142 + 12 * 5, 119, DIGITAL_IN, 0, 0},
};
// stepLcd expects RS, R/W and E at 0, 1 and 2 and the data lines at 3 to 10. The data pins start
// as inputs, become outputs while the controller drives the bus, and are turned back into inputs
// when it releases it.
constexpr PinInfo LcdPins[] = {
    {"RS", 16, 113, DIGITAL_IN, 0, 0},          {"R/W", 37, 113, DIGITAL_IN, 0, 0},
    {"E", 58, 113, DIGITAL_IN, 0, 0},           {"D0", 88 + 18 * 0, 113, DIGITAL_IN, 0, 0},
    {"D1", 88 + 18 * 1, 113, DIGITAL_IN, 0, 0}, {"D2", 88 + 18 * 2, 113, DIGITAL_IN, 0, 0},
    {"D3", 88 + 18 * 3, 113, DIGITAL_IN, 0, 0}, {"D4", 88 + 18 * 4, 113, DIGITAL_IN, 0, 0},
    {"D5", 88 + 18 * 5, 113, DIGITAL_IN, 0, 0}, {"D6", 88 + 18 * 6, 113, DIGITAL_IN, 0, 0},
    {"D7", 88 + 18 * 7, 113, DIGITAL_IN, 0, 0},
};
// SCOPE_IN is not counted as a driver, so connecting a probe does not change what its net reads.
// stepProbes holds eight readings at a time, which matches the eight rows here.
constexpr PinInfo ScopePins[] = {
    {"A", 16 + 12 * 0, 94, SCOPE_IN, 0, 0}, {"B", 16 + 12 * 1, 94, SCOPE_IN, 0, 0},
    {"C", 16 + 12 * 2, 94, SCOPE_IN, 0, 0}, {"D", 16 + 12 * 3, 94, SCOPE_IN, 0, 0},
    {"E", 16 + 12 * 4, 94, SCOPE_IN, 0, 0}, {"F", 16 + 12 * 5, 94, SCOPE_IN, 0, 0},
    {"G", 16 + 12 * 6, 94, SCOPE_IN, 0, 0}, {"H", 16 + 12 * 7, 94, SCOPE_IN, 0, 0},
};
constexpr PinInfo AudioPins[] = {{"IN", 39, 73, SCOPE_IN, 0, 0}};
// Index i carries bit i and index 8 is the output. With only D7 and D0 high, stepDac gets 128 + 1
// = 129 and drives 129 / 255, about 0.506; with nothing connected each input counts as high and
// the output is 1.0.
constexpr PinInfo DacPins[] = {
    {"D0", 6, 14 + 16 * 0, DIGITAL_IN, 0, 0}, {"D1", 6, 14 + 16 * 1, DIGITAL_IN, 0, 0},
    {"D2", 6, 14 + 16 * 2, DIGITAL_IN, 0, 0}, {"D3", 6, 14 + 16 * 3, DIGITAL_IN, 0, 0},
    {"D4", 6, 14 + 16 * 4, DIGITAL_IN, 0, 0}, {"D5", 6, 14 + 16 * 5, DIGITAL_IN, 0, 0},
    {"D6", 6, 14 + 16 * 6, DIGITAL_IN, 0, 0}, {"D7", 6, 14 + 16 * 7, DIGITAL_IN, 0, 0},
    {"OUT", 67, 70, ANALOG_OUT, 0, 0},
};
constexpr PinInfo BitDispPins[] = {
    {"A", 56 + 12 * 0, 84, DIGITAL_IN, 0, 0}, {"B", 56 + 12 * 1, 84, DIGITAL_IN, 0, 0},
    {"C", 56 + 12 * 2, 84, DIGITAL_IN, 0, 0}, {"D", 56 + 12 * 3, 84, DIGITAL_IN, 0, 0},
    {"E", 56 + 12 * 4, 84, DIGITAL_IN, 0, 0}, {"F", 56 + 12 * 5, 84, DIGITAL_IN, 0, 0},
    {"G", 56 + 12 * 6, 84, DIGITAL_IN, 0, 0}, {"H", 56 + 12 * 7, 84, DIGITAL_IN, 0, 0},
};
// The inverter has its output at index 1, while the two-input gates have theirs at index 2.
// stepGate treats it separately for that reason.
constexpr PinInfo NotPins[] = {
    {"IN", 8, 43, DIGITAL_IN, 0, 0},
    {"OUT", 103, 43, DIGITAL_OUT, 0, 0},
};
// Shared by the AND, OR, NAND and NOR rows of ClassTable, so a change here moves the pins of those
// four classes together.
constexpr PinInfo GatePins[] = {
    {"IN1", 8, 28, DIGITAL_IN, 0, 0},
    {"IN2", 8, 58, DIGITAL_IN, 0, 0},
    {"OUT", 103, 43, DIGITAL_OUT, 0, 0},
};
// Q starts at 0 and /Q at 1. storeOutputs stages nothing until the stored pair changes, so these
// levels are what the nets see first and must agree with the initial q and qBar of the part type.
constexpr PinInfo DffPins[] = {
    {"S", 43, 29, DIGITAL_IN, 0, 0},   {"D", 43, 47, DIGITAL_IN, 0, 0},
    {"CP", 43, 65, DIGITAL_IN, 0, 0},  {"R", 43, 83, DIGITAL_IN, 0, 0},
    {"Q", 176, 38, DIGITAL_OUT, 0, 0}, {"/Q", 176, 74, DIGITAL_OUT, 1, 0},
};
// The extra K input moves R to index 4 and the outputs to 5 and 6, one further than in the D
// flip-flop. stepJKFlipFlop has these indices written in.
constexpr PinInfo JkffPins[] = {
    {"S", 43, 29, DIGITAL_IN, 0, 0},    {"J", 43, 47, DIGITAL_IN, 0, 0},
    {"CP", 43, 65, DIGITAL_IN, 0, 0},   {"K", 43, 83, DIGITAL_IN, 0, 0},
    {"R", 43, 101, DIGITAL_IN, 0, 0},   {"Q", 176, 38, DIGITAL_OUT, 0, 0},
    {"/Q", 176, 92, DIGITAL_OUT, 1, 0},
};
constexpr PinInfo VoltmeterPins[] = {{"IN", 54, 85, SCOPE_IN, 0, 0}};

// In class (owner code) order: class, name, body W x H, pins, document TYPE,
// multi-variant.
const PartClassInfo ClassTable[PartClassCount] = {
    {PartClass::Motor, "Motor", 70, 73, MotorPins, 1, true},
    {PartClass::Potentiometer, "Potentiometer", 72, 179, PotentiometerPins, 2, false},
    {PartClass::CathodeLed, "CathodeLed", 62, 138, CathodeLedPins, 3, true},
    {PartClass::AnodeLed, "AnodeLed", 62, 154, AnodeLedPins, 24, true},
    {PartClass::PushButton, "PushButton", 64, 143, PushButtonPins, 4, true},
    {PartClass::ToggleSwitch, "ToggleSwitch", 105, 38, ToggleSwitchPins, 5, true},
    {PartClass::Microcontroller, "Microcontroller", 205, 264, McuPins, 6, false},
    {PartClass::PowerRail, "PowerRail", 36, 50, VCCPins, 7, false},
    {PartClass::GroundRail, "GroundRail", 50, 60, GNDPins, 8, false},
    {PartClass::Speaker, "Speaker", 104, 74, SpeakerPins, 9, false},
    {PartClass::Keypad, "Keypad", 260, 191, KeypadPins, 10, false},
    {PartClass::Microphone, "Microphone", 114, 66, MicPins, 11, false},
    {PartClass::Servo, "Servo", 128, 144, ServoPins, 12, false},
    {PartClass::TwoDigitDisplay, "TwoDigitDisplay", 172, 142, SegTwoPins, 13, false},
    {PartClass::SixDigitDisplay, "SixDigitDisplay", 389, 125, SegSixPins, 15, false},
    {PartClass::LcdModule, "LcdModule", 291, 119, LcdPins, 16, false},
    {PartClass::Oscilloscope, "Oscilloscope", 117, 100, ScopePins, 17, false},
    {PartClass::AudioAnalyser, "AudioAnalyser", 80, 79, AudioPins, 19, false},
    {PartClass::Dac8Bit, "Dac8Bit", 73, 140, DacPins, 18, false},
    {PartClass::LedBar, "LedBar", 198, 90, BitDispPins, 14, false},
    {PartClass::NotGate, "NotGate", 111, 79, NotPins, 20, true},
    {PartClass::AndGate, "AndGate", 111, 79, GatePins, 22, true},
    {PartClass::OrGate, "OrGate", 111, 79, GatePins, 23, true},
    {PartClass::NandGate, "NandGate", 111, 79, GatePins, 25, true},
    {PartClass::NorGate, "NorGate", 111, 79, GatePins, 26, true},
    {PartClass::DFlipFlop, "DFlipFlop", 219, 105, DffPins, 27, true},
    {PartClass::JkFlipFlop, "JkFlipFlop", 219, 123, JkffPins, 28, true},
    {PartClass::Voltmeter, "Voltmeter", 109, 109, VoltmeterPins, 21, false},
};

// The parentheses value-initialise the object: a part type without a constructor of its own gets
// zeroes in fields that have no initialiser. Plain "new T" would leave such fields indeterminate,
// and constructPart does not set class-specific state such as contacts or latches.
template <typename T> T *make() {
    return new T();
}

// A new class needs a case here as well as a ClassTable row. constructPart writes through the
// result at once, so the null at the end is not a usable outcome for it.
Part *allocate(PartClass cls) {
    switch (cls) {
    case PartClass::Motor: return make<Motor>();
    case PartClass::Potentiometer: return make<Potentiometer>();
    case PartClass::CathodeLed: return make<CathodeLed>();
    case PartClass::AnodeLed: return make<AnodeLed>();
    case PartClass::PushButton: return make<PushButton>();
    case PartClass::ToggleSwitch: return make<ToggleSwitch>();
    case PartClass::Microcontroller: return make<Microcontroller>();
    case PartClass::PowerRail: return make<PowerRail>();
    case PartClass::GroundRail: return make<GroundRail>();
    case PartClass::Speaker: return make<Speaker>();
    case PartClass::Keypad: return make<Keypad>();
    case PartClass::Microphone: return make<Microphone>();
    case PartClass::Servo: return make<Servo>();
    case PartClass::TwoDigitDisplay: return make<TwoDigitDisplay>();
    case PartClass::SixDigitDisplay: return make<SixDigitDisplay>();
    case PartClass::LcdModule: return make<LcdModule>();
    case PartClass::Oscilloscope: return make<Oscilloscope>();
    case PartClass::AudioAnalyser: return make<AudioAnalyser>();
    case PartClass::Dac8Bit: return make<Dac8Bit>();
    case PartClass::LedBar: return make<LedBar>();
    case PartClass::NotGate: return make<NotGate>();
    case PartClass::AndGate: return make<AndGate>();
    case PartClass::OrGate: return make<OrGate>();
    case PartClass::NandGate: return make<NandGate>();
    case PartClass::NorGate: return make<NorGate>();
    case PartClass::DFlipFlop: return make<DFlipFlop>();
    case PartClass::JkFlipFlop: return make<JkFlipFlop>();
    case PartClass::Voltmeter: return make<Voltmeter>();
    }
    return nullptr;
}

// The potentiometer is the one part with more than pins and a body: a hidden
// track between two hidden end objects, and a knob that slides along it.
void buildResistance(Canvas &canvas, Potentiometer *r) {
    // The ends share x = 47 and lie 78 apart, which gives the knob a vertical path. They have no
    // size and no pin record, so they take no part in net readings.
    r->lowerEnd = canvas.newObject(47, 122, 0, 0, ShapeNone);
    r->upperEnd = canvas.newObject(47, 44, 0, 0, ShapeNone);
    // The lower end is passed first, which makes it the start of the track.
    r->track = canvas.newConnection(r->lowerEnd, r->upperEnd, 0, 0);
    r->track->setStyle(WireStraight);
    r->track->setBelowObjects(true);
    r->track->setVisible(false);
    r->lowerEnd->setVisible(false);
    r->upperEnd->setVisible(false);
    // The wiper is the part's only real pin. It must be in pins before constructPart attaches
    // records, because that loop indexes pins by table row.
    const PinInfo &w = PotentiometerPins[0];
    CanvasObject *wiper = canvas.newObject(w.x, w.y, 0, 0, ShapeNone);
    r->pins.push_back(wiper);
    r->body = canvas.newObject(0, 0, r->width, r->height, ShapeNone);
    // The knob starts centred on the lower end of the track: 34 + 27 / 2 = 47 and 114 + 17 / 2 =
    // 122 in whole pixels. Moving an end or resizing the knob means recalculating this position.
    r->knob = canvas.newObject(34, 114, 27, 17, ShapeNone);
    // Circuit::movePartTo moves the body and whatever hangs below it. An object that is not added
    // as a child would stay behind when the part is moved.
    r->body->addChild(r->lowerEnd);
    r->body->addChild(r->upperEnd);
    wiper->setVisible(false);
    r->body->addChild(wiper);
    r->body->addChild(r->knob);
    // The knob needs both references: the body it belongs to and the track it slides along.
    // Circuit reads the resulting position from knobValue and copies it to the wiper.
    r->knob->knobKind = KnobSlide;
    r->knob->knobParent = r->body;
    r->knob->knobTrack = r->track;
}

} // namespace

// The captions follow the numeric order of PaletteGroup, from GroupInput = 0 to GroupOther = 3.
const std::array<const char *, 4> PaletteGroupCaptions = {"输入元件", "输出元件", "逻辑电路",
                                                          "其它元件"};

// clang-format off
const std::array<PaletteItem, PaletteSlotCount> PaletteItems = {{
    // group "输入元件"
    {GroupInput, "开关K0", 0, PartClass::ToggleSwitch, "K0", 1, false},
    {GroupInput, "开关K1", 0, PartClass::ToggleSwitch, "K1", 2, false},
    {GroupInput, "开关K2", 0, PartClass::ToggleSwitch, "K2", 3, false},
    {GroupInput, "开关K3", 0, PartClass::ToggleSwitch, "K3", 4, false},
    {GroupInput, "常开按钮S1", 1, PartClass::PushButton, "S1", 1, false},
    {GroupInput, "常闭按钮S2", 3, PartClass::PushButton, "S2", 2, true},
    {GroupInput, "可调电阻R", 2, PartClass::Potentiometer, "R", 0, false},
    {GroupInput, "麦克风", 12, PartClass::Microphone, "Q3", 0, false},
    {GroupInput, "4×4键盘", 14, PartClass::Keypad, "K1", 0, false},
    // group "输出元件"
    {GroupOutput, "发光二极管LED0", 4, PartClass::CathodeLed, "LED0", 1, false},
    {GroupOutput, "发光二极管LED1", 4, PartClass::CathodeLed, "LED1", 2, false},
    {GroupOutput, "发光二极管LED2", 4, PartClass::CathodeLed, "LED2", 3, false},
    {GroupOutput, "发光二极管LED3", 24, PartClass::AnodeLed, "LED3", 1, false},
    {GroupOutput, "发光二极管LED4", 24, PartClass::AnodeLed, "LED4", 2, false},
    {GroupOutput, "电机MOTOR1", 5, PartClass::Motor, "Motor1", 1, false},
    {GroupOutput, "电机MOTOR2", 5, PartClass::Motor, "Motor2", 2, false},
    {GroupOutput, "喇叭Y1", 9, PartClass::Speaker, "Y1", 0, false},
    {GroupOutput, "2位数码管", 10, PartClass::TwoDigitDisplay, "K1", 0, false},
    {GroupOutput, "舵机", 11, PartClass::Servo, "Y1", 0, false},
    {GroupOutput, "8位发光二极管", 13, PartClass::LedBar, "K1", 0, false},
    {GroupOutput, "6位数码管", 15, PartClass::SixDigitDisplay, "K1", 0, false},
    {GroupOutput, "LCD1602", 16, PartClass::LcdModule, "K1", 0, false},
    // group "逻辑电路"
    {GroupLogic, "非门1", 20, PartClass::NotGate, "NOT1", 1, false},
    {GroupLogic, "非门2", 20, PartClass::NotGate, "NOT2", 2, false},
    {GroupLogic, "与门1", 22, PartClass::AndGate, "AND1", 1, false},
    {GroupLogic, "与门2", 22, PartClass::AndGate, "AND2", 2, false},
    {GroupLogic, "或门1", 23, PartClass::OrGate, "OR1", 1, false},
    {GroupLogic, "或门2", 23, PartClass::OrGate, "OR2", 2, false},
    {GroupLogic, "与非门1", 25, PartClass::NandGate, "NAND1", 1, false},
    {GroupLogic, "与非门2", 25, PartClass::NandGate, "NAND2", 2, false},
    {GroupLogic, "或非门1", 26, PartClass::NorGate, "NOR1", 1, false},
    {GroupLogic, "或非门2", 26, PartClass::NorGate, "NOR2", 2, false},
    {GroupLogic, "D触发器1", 27, PartClass::DFlipFlop, "D F/F 1", 1, false},
    {GroupLogic, "D触发器2", 27, PartClass::DFlipFlop, "D F/F 2", 2, false},
    {GroupLogic, "JK触发器1", 28, PartClass::JkFlipFlop, "JK F/F 1", 1, false},
    {GroupLogic, "JK触发器2", 28, PartClass::JkFlipFlop, "JK F/F 2", 2, false},
    // group "其它元件"
    {GroupOther, "电源正VCC", 6, PartClass::PowerRail, "VCC", 0, false},
    {GroupOther, "电源负GND", 7, PartClass::GroundRail, "GND", 0, false},
    {GroupOther, "单片机MCU", 8, PartClass::Microcontroller, "MCU", 0, false},
    {GroupOther, "示波器", 17, PartClass::Oscilloscope, "K1", 0, false},
    {GroupOther, "DAC数模转换器", 18, PartClass::Dac8Bit, "K1", 0, false},
    {GroupOther, "音频分析", 19, PartClass::AudioAnalyser, "K1", 0, false},
    {GroupOther, "电压表", 21, PartClass::Voltmeter, "Y1", 0, false},
}};
// clang-format on

const PartClassInfo &classInfo(PartClass cls) {
    // A plain index without a range check. It gives the right row only while ClassTable stays in
    // the order of the PartClass values, so a new class goes at its enum position and not simply
    // at the end.
    return ClassTable[int(cls)];
}

bool classOfDocType(int docType, PartClass *cls) {
    // The document codes do not follow the row order, so this has to search: code 24 is found in
    // the fourth row, AnodeLed. On failure *cls is left untouched, and a null cls turns the call
    // into a pure test.
    for (const PartClassInfo &s : ClassTable) {
        if (s.docType == docType) {
            if (cls) *cls = s.cls;
            return true;
        }
    }
    return false;
}

int paletteSlotOf(PartClass cls, int variant) {
    // Both fields must match. ToggleSwitch with variant 3 gives slot 2 and AnodeLed with variant 2
    // gives slot 13, while variant 0 for a multi-variant class finds nothing. Two items with the
    // same class and variant would make the later one unreachable.
    for (int s = 0; s < PaletteSlotCount; ++s)
        if (PaletteItems[s].cls == cls && PaletteItems[s].variant == variant) return s;
    return -1;
}

// The work has a fixed order: canvas objects first, then the records that are attached to them,
// then the contact partners, which are stored in those records. The caller owns the result and
// gives it back through destroyPart.
Part *constructPart(Canvas &canvas, PartClass cls) {
    const PartClassInfo &info = classInfo(cls);
    Part *part = allocate(cls);
    part->width = info.width;
    part->height = info.height;
    part->parentCanvas = &canvas;
    if (cls == PartClass::Potentiometer) {
        buildResistance(canvas, static_cast<Potentiometer *>(part));
    } else {
        // Table offsets serve directly as canvas coordinates because the body is placed at (0, 0).
        // Circuit::movePartTo later shifts body and pins by the same amount.
        for (const PinInfo &p : info.pins)
            part->pins.push_back(canvas.newObject(p.x, p.y, 0, 0, ShapeNone));
        part->body = canvas.newObject(0, 0, info.width, info.height, ShapeNone);
        for (CanvasObject *pin : part->pins) {
            pin->setVisible(false);
            part->body->addChild(pin);
        }
    }
    for (int i = 0; i < int(info.pins.size()); ++i) {
        auto rec = std::make_unique<PinRecord>();
        rec->owner = part;
        rec->ownerCode = std::uint8_t(cls);
        rec->kind = info.pins[i].kind;
        // Each staged field starts equal to its committed one. A commit copies kind, level and
        // value together even when only one was staged, so a field left unset here would overwrite
        // good state at the pin's first commit.
        rec->nextKind = rec->kind;
        rec->level = info.pins[i].level;
        rec->nextLevel = rec->level;
        rec->value = info.pins[i].value;
        rec->nextValue = rec->value;
        // contactClosed uses the index to tell which side of the keypad matrix a pin is on.
        rec->index = i;
        // The canvas object keeps a raw pointer while part->records owns the record. Moving the
        // unique_ptr afterwards does not move the record itself, so the pointer stays valid until
        // the part is deleted.
        part->pins[i]->record = rec.get();
        part->records.push_back(std::move(rec));
    }
    // Contact partners: the toggle switch's two pins face each other; a keypad
    // row line v meets column line 4 + k through key contact k, and a column
    // line meets row line k.
    if (cls == PartClass::ToggleSwitch) {
        // Partners are entered in both directions because the net walk looks only at the partners
        // of the object it is visiting. With one direction missing, the net found would depend on
        // which pin the walk began at.
        part->pin(0)->partners[0] = part->pins[1];
        part->pin(1)->partners[0] = part->pins[0];
    } else if (cls == PartClass::Keypad) {
        for (int k = 0; k < 4; ++k) {
            // Pin v ends up with partners[k] = pins[4 + k] and pin 4 + u with partners[k] =
            // pins[k]. For example pin 1 reaches pin 6 through its contact 2, and pin 6 reaches
            // pin 1 through its contact 1; contactClosed maps both to key 9.
            for (int v = 0; v < 4; ++v) part->pin(v)->partners[k] = part->pins[4 + k];
            for (int u = 0; u < 4; ++u) part->pin(4 + u)->partners[k] = part->pins[k];
        }
    }
    return part;
}

// Does not touch the part list, the palette slots or the staged records, so the caller must drop
// those references first, as Circuit::deletePart does.
void destroyPart(Part *part) {
    if (!part) return;
    Canvas &canvas = *part->parentCanvas;
    if (auto *r = partAs<Potentiometer>(part)) {
        // Track first, then its ends, the wiper, the body and the knob last.
        canvas.removeConnection(r->track);
        // The children are removed one by one before their body, and the part's own pointers to
        // them remain readable because the part is deleted last.
        canvas.removeObject(r->lowerEnd);
        canvas.removeObject(r->upperEnd);
        canvas.removeObject(r->pins[0]);
        canvas.removeObject(r->body);
        canvas.removeObject(r->knob);
    } else {
        for (CanvasObject *pin : part->pins) canvas.removeObject(pin);
        canvas.removeObject(part->body);
    }
    // This has to come after the removals, since each pin object on the canvas pointed to a record
    // that goes away here.
    delete part; // frees the pin records
}
