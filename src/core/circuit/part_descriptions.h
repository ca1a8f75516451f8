#pragma once
// What each part does, in a sentence a student can act on: the palette's
// tooltips and the tooltip over a part's body, in both front ends.

#include "circuit/catalog.h"

#include <string>

std::string partDescription(PartClass cls, bool normallyClosed = false);
// The audio analyser presents itself as a single-channel oscilloscope: its
// palette item, its window and its panel are captioned so.
inline constexpr const char *AudioAnalyserCaption = "单通道示波器";

// The caption a palette slot shows: the item's own, except where the palette
// names an item by what it shows.
std::string paletteCaption(int slot);
// The palette item's caption, then its description and how to place it.
std::string paletteToolTip(int slot, const std::string &caption);
// What resting the pointer on a placed part says: its palette caption (or its
// name when it has no slot), then its description.
std::string partToolTip(const class Circuit &circuit, const struct Part *part);
