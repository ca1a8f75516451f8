/*
 * Picks the drawing routine for a part and keeps finished lists so that unchanged parts are not
 * redrawn. drawPart dispatches on the part's kind, while drawnState packs the state those routines
 * read into a byte string. PartPictures::of compares that string with the one stored for the part
 * and calls drawPart on a difference. The two switches must therefore stay in step: a routine that
 * starts reading another field needs that field in the key, or a kept list goes stale.
 */
#include "draw/part_drawing.h"

#include "base/float_bits.h"
#include "draw/part_drawing_routines.h"

namespace draw {
namespace {

// An unchecked downcast, valid only after part.kind has been matched to T.
template <typename T> const T &as(const Part &part) {
    return static_cast<const T &>(part);
}

// The explicit length lets zero bytes into the key, where a plain C-string append would stop at
// the first one.
void addBytes(std::string &key, const void *p, std::size_t n) {
    key.append(static_cast<const char *>(p), n);
}

// Copies the object's own bytes, so T must hold its data inline. A type that points to its data
// would add an address, and changed contents would go unnoticed.
template <typename T> void addValue(std::string &key, const T &v) {
    addBytes(key, &v, sizeof v);
}

} // namespace

// The one dispatch over part classes for drawing.
void drawPart(DrawList &l, const Part &part, const TextMetrics &metrics) {
    // Schematic strokes are drawn aliased so that lines and fills land on whole
    // pixels, as the coordinates were laid out for.
    l.setAntialiasing(false);
    switch (part.kind) {
    case PartClass::Motor: drawMotor(l, as<Motor>(part)); break;
    case PartClass::Potentiometer: drawPotentiometer(l, as<Potentiometer>(part)); break;
    case PartClass::CathodeLed: drawLedToVcc(l, as<CathodeLed>(part)); break;
    case PartClass::AnodeLed: drawLedToGnd(l, as<AnodeLed>(part)); break;
    case PartClass::PushButton: drawPushButton(l, as<PushButton>(part)); break;
    case PartClass::ToggleSwitch: drawToggleSwitch(l, as<ToggleSwitch>(part)); break;
    case PartClass::Microcontroller: drawMcu(l, as<Microcontroller>(part), metrics); break;
    case PartClass::PowerRail: drawVcc(l, as<PowerRail>(part)); break;
    case PartClass::GroundRail: drawGnd(l, as<GroundRail>(part)); break;
    case PartClass::Speaker: drawSpeaker(l, as<Speaker>(part)); break;
    case PartClass::Keypad: drawKeypad(l, as<Keypad>(part)); break;
    case PartClass::Microphone: drawMicrophone(l, as<Microphone>(part)); break;
    case PartClass::Servo: drawServo(l, as<Servo>(part)); break;
    case PartClass::TwoDigitDisplay: drawSegDispTwo(l, as<TwoDigitDisplay>(part)); break;
    case PartClass::SixDigitDisplay: drawSegDispSix(l, as<SixDigitDisplay>(part)); break;
    case PartClass::LcdModule: drawLcdDots(l, lcdDotImage(as<LcdModule>(part))); break;
    case PartClass::Oscilloscope: drawOscilloscope(l, as<Oscilloscope>(part)); break;
    case PartClass::AudioAnalyser: drawAudioAnalyser(l, as<AudioAnalyser>(part)); break;
    case PartClass::Dac8Bit: drawDac(l, as<Dac8Bit>(part)); break;
    case PartClass::LedBar: drawBitDisp(l, as<LedBar>(part)); break;
    // The gates share one routine, which takes the plain Part and chooses the symbol from its
    // kind.
    case PartClass::NotGate:
    case PartClass::AndGate:
    case PartClass::OrGate:
    case PartClass::NandGate:
    case PartClass::NorGate: drawGate(l, part); break;
    case PartClass::DFlipFlop: drawDFlipFlop(l, as<DFlipFlop>(part)); break;
    case PartClass::JkFlipFlop: drawJKFlipFlop(l, as<JkFlipFlop>(part)); break;
    case PartClass::Voltmeter: drawVoltmeter(l, as<Voltmeter>(part)); break;
    }
}

std::string drawnState(const Part &part) {
    std::string key;
    // Putting the kind first keeps parts of different classes apart and means that a key is never
    // empty.
    addValue(key, part.kind);
    // The length fixes where the name ends; without it, a longer name could give the same bytes as
    // a shorter name followed by state.
    addValue(key, part.name.size());
    key += part.name;
    switch (part.kind) {
    case PartClass::Motor: addValue(key, bitsOf(as<Motor>(part).angle)); break;
    case PartClass::Servo: addValue(key, bitsOf(as<Servo>(part).angle)); break;
    // The wiper's height is what shows, so the key takes the computed y, not the knob object.
    case PartClass::Potentiometer: addValue(key, knobCentreY(as<Potentiometer>(part))); break;
    case PartClass::CathodeLed: addValue(key, as<CathodeLed>(part).lit); break;
    case PartClass::AnodeLed: addValue(key, as<AnodeLed>(part).lit); break;
    case PartClass::PushButton:
        addValue(key, as<PushButton>(part).normallyClosed);
        addValue(key, as<PushButton>(part).closed);
        break;
    case PartClass::ToggleSwitch: addValue(key, as<ToggleSwitch>(part).closed); break;
    case PartClass::Keypad: addValue(key, as<Keypad>(part).keys); break;
    case PartClass::TwoDigitDisplay: addValue(key, as<TwoDigitDisplay>(part).segments); break;
    case PartClass::SixDigitDisplay: addValue(key, as<SixDigitDisplay>(part).segments); break;
    case PartClass::LcdModule: addBytes(key, lcdDotImage(as<LcdModule>(part)), LcdDotBytes); break;
    case PartClass::LedBar: addValue(key, as<LedBar>(part).leds); break;
    // Needs no length before it, because nothing follows it in the key.
    case PartClass::Voltmeter: key += as<Voltmeter>(part).reading; break;
    // The remaining kinds have a fixed look apart from their name, which is already in the key.
    default: break;
    }
    return key;
}

const DrawList &PartPictures::of(const Part &part, const TextMetrics &metrics) {
    std::string key = drawnState(part);
    // A first call creates an entry with an empty key, which cannot match a real one and so forces
    // a build. The returned reference survives later insertions, but not forget or clear for this
    // part.
    Entry &e = m_entries[&part];
    if (e.key != key || e.list.empty()) {
        e.key = std::move(key);
        e.list.clear();
        drawPart(e.list, part, metrics);
        ++m_builds;
    }
    return e.list;
}

// The pointer serves as a map key and is not dereferenced; a part without an entry is ignored.
void PartPictures::forget(const Part *part) {
    m_entries.erase(part);
}

// m_builds is kept, so it counts builds across clears.
void PartPictures::clear() {
    m_entries.clear();
}

} // namespace draw
