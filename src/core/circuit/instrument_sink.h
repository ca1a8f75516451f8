#pragma once
// The hand-over from the instrument parts' steps to an instrument window: one
// point per trace per tick while the window captures.

class InstrumentSink {
public:
    virtual ~InstrumentSink() = default;
    virtual bool Capturing() const = 0;
    virtual int TraceCount() const = 0;
    virtual void AppendSample(int trace, double value) = 0;
    virtual void AppendGap(int trace) = 0;
    virtual int PointCount(int trace) const = 0;
    virtual void ScrollTimeAxis(int offset) = 0;
};
