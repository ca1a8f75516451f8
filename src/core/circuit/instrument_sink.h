#pragma once
// The hand-over from the instrument parts' steps to an instrument window: one
// point per trace per tick while the window captures.

class InstrumentSink {
public:
    virtual ~InstrumentSink() = default;
    virtual bool capturing() const = 0;
    virtual int traceCount() const = 0;
    virtual void appendSample(int trace, double value) = 0;
    virtual void appendGap(int trace) = 0;
    virtual int pointCount(int trace) const = 0;
    virtual void scrollTimeAxis(int offset) = 0;
};
