#pragma once
// One step per part class, called by the simulation tick in part-list order.

class Circuit;
class InstrumentSink;
struct Part;

struct StepContext {
    Circuit &circuit;
    double motorRate = 200.0;
    InstrumentSink *scope = nullptr; // the oscilloscope window's traces
    InstrumentSink *audio = nullptr; // the audio analysis window's trace
};

// Steps every class but the microcontroller, whose step is the interpreter's.
void stepPart(StepContext &ctx, Part *part, double deltaTime, double newTime);
