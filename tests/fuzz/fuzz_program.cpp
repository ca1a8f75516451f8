// Runs arbitrary program text on a small circuit for a bounded number of ticks:
// no program of any content may crash the interpreter, read outside its buffers,
// or leave the run in a state the buttons cannot end. The text gets the header
// line in front, so the interesting part (the statements) is what gets mutated.

#include "base/text.h"
#include "sim/simulator.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {
constexpr int kTicks = 300;

[[noreturn]] void fail(const char *what) {
    std::fprintf(stderr, "fuzz_program: %s\n", what);
    std::abort();
}

// A sound back end that plays for a while, so the PLAY and speak-time waits are
// exercised too.
class BusySound : public SoundServices {
public:
    int left = 0;
    bool playString(const std::string &) override {
        left = 20;
        return true;
    }
    bool isPlaying() override { return left > 0 && left--; }
    void startTalkingClock() override { left = 15; }
    bool talkingClockRunning() override { return left > 0 && left--; }
};

Part *placeCaption(Circuit &c, const char *caption) {
    for (int s = 0; s < PaletteSlotCount; ++s)
        if (std::strcmp(PaletteItems[s].caption, caption) == 0) return c.paletteItemClick(s);
    return nullptr;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size > 4096) return 0;
    ManualClock clock;
    Simulator sim(&clock);
    sim.skipCalibration();
    BusySound sound;
    sim.setSound(&sound);
    Circuit &c = sim.circuit();
    Part *mcu = placeCaption(c, "单片机MCU");
    Part *lcd = placeCaption(c, "LCD1602");
    Part *pot = placeCaption(c, "可调电阻R");
    Part *motor = placeCaption(c, "电机MOTOR1");
    Part *servo = placeCaption(c, "舵机");
    Part *vcc = placeCaption(c, "电源正VCC");
    placeCaption(c, "示波器");
    auto &canvas = c.canvas();
    for (int i = 0; i < 8; ++i)
        canvas.newConnection(mcu->pins[PortPins[0][i]], lcd->pins[3 + i], 0, 0);
    for (int i = 0; i < 3; ++i) canvas.newConnection(mcu->pins[PortPins[2][i]], lcd->pins[i], 0, 0);
    canvas.newConnection(mcu->pins[AnalogChannelPins[5]], pot->pins[0], 0, 0);
    canvas.newConnection(mcu->pins[McuPin::PD4], motor->pins[0], 0, 0);
    canvas.newConnection(mcu->pins[McuPin::PD5], motor->pins[1], 0, 0);
    canvas.newConnection(mcu->pins[AnalogChannelPins[0]], servo->pins[0], 0, 0);
    canvas.newConnection(mcu->pins[AnalogChannelPins[1]], vcc->pins[0], 0, 0);

    // Bytes that are not UTF-8 become U+FFFD, as the editor would show them.
    const std::string text =
        toUtf8(toUtf32(std::string_view(reinterpret_cast<const char *>(data), size)));
    std::vector<std::string> lines{"0 REM \"VAREDUD\""};
    for (std::string &line : splitString(text, '\n')) lines.push_back(std::move(line));
    sim.run(lines);
    if (!sim.runState().running) fail("a program with a header did not start");
    sim.scopeTraces().startCapture();
    for (int t = 1; t <= kTicks; ++t) {
        clock.now += 1000;
        sim.tick(0.001, 0.001 * t);
        if (t == kTicks / 3) sim.pause();
        if (t == kTicks / 3 + 5) sim.resume();
    }
    const std::int16_t depth = sim.regs().gosubDepth;
    if (depth > InterpreterRegisters::GosubCapacity) fail("GOSUB depth beyond the stack");
    // Stop must end any run at the next step.
    if (sim.runState().running) {
        sim.stop();
        sim.tick(0.001, 1.0);
        if (sim.runState().running) fail("Stop did not end the run");
    }
    if (sim.messages().lines().empty() || sim.messages().lines().back() != "结束")
        fail("a finished run did not end with its closing line");
    return 0;
}
