#pragma once
// A capture for pictures of the scope chart: 160 points of eight traces, each
// a square wave at half the rate of the one above, trace 3 with a gap, trace 5
// stepping to the middle, and one tick that recorded nothing.

class InstrumentTraces;

void fillSampleTraces(InstrumentTraces &t);
