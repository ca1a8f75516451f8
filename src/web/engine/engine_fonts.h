#pragma once
// Text measured as the page sets it. Until the page hands over its own
// measurements, a model of the Song face's proportions stands in.

#include "draw/draw_list.h"

#include <cstdint>
#include <functional>
#include <string_view>

namespace web {

// How the page measures a font as draw lists give it (role, size, bold): a
// line's height, and the width a text takes, in whole pixels.
struct PageTextMeasure {
    std::function<int(const draw::Font &)> height;
    std::function<int(const draw::Font &, std::string_view)> advance;
};

// From now on every measurement asks `measure`; with either function empty,
// the model answers again. Pictures built with the old answers are stale:
// textMeasureGeneration() tells when they are.
void setPageTextMeasure(PageTextMeasure measure);
std::uint32_t textMeasureGeneration();

// The metrics every list the engine builds is laid out with.
const draw::TextMetrics &metrics();

} // namespace web
