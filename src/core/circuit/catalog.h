#pragma once
// The part catalog as data: body sizes, pins, document type codes and the palette.

#include "circuit/parts.h"

#include <array>
#include <cstdint>
#include <span>

struct PinInfo {
    const char *label;
    int x, y; // from the body's top-left corner
    PinKind kind;
    std::int32_t level; // start Level
    double value;       // start Value
};

struct PartClassInfo {
    PartClass cls;
    const char *className; // "Motor", ...
    int width, height;
    std::span<const PinInfo> pins;
    int docType;       // TYPE code of the document format
    bool multiVariant; // written with MODEL
};

const PartClassInfo &classInfo(PartClass cls);
// The class of a document TYPE code, or false for a code that names none.
bool classOfDocType(int docType, PartClass *cls);

enum PaletteGroup : std::uint8_t {
    GroupInput = 0,
    GroupOutput = 1,
    GroupLogic = 2,
    GroupOther = 3
};
extern const std::array<const char *, 4> PaletteGroupCaptions;

struct PaletteItem {
    PaletteGroup group;
    const char *caption;
    int icon; // index in the palette's image list
    PartClass cls;
    const char *name;
    int variant; // MODEL number for multi-variant classes, 0 otherwise
    bool normallyClosed;
};

constexpr int PaletteSlotCount = 43;
// In palette order; an item's position here is its palette slot.
extern const std::array<PaletteItem, PaletteSlotCount> PaletteItems;

// The slot of the palette item that creates `cls` with `variant` (0 for a
// single-variant class), or -1.
int paletteSlotOf(PartClass cls, int variant);

// Builds a part of `cls` on the canvas with its body at (0, 0): pin objects, body,
// children, pin records and the class's starting state. It neither names the part
// nor lists it anywhere.
Part *constructPart(Canvas &canvas, PartClass cls);

// Removes the part's canvas objects (and with them every wire on its pins) and
// frees the part and its pin records.
void destroyPart(Part *part);

// The MCU pins by package function.
constexpr std::array<int, 7> AnalogChannelPins = {22, 23, 24, 25, 26, 27, 0};
// Port B, C, D: bit 0..7 to MCU pin index; -1 means the bit has no pin.
constexpr std::array<std::array<int, 8>, 3> PortPins = {{
    {13, 14, 15, 16, 17, 18, 8, 9},
    {22, 23, 24, 25, 26, 27, 0, -1},
    {1, 2, 3, 4, 5, 10, 11, 12},
}};
// 'B', 'C', 'D' to 0, 1, 2; anything else to -1.
inline int portNumber(char port) {
    return port == 'B' ? 0 : port == 'C' ? 1 : port == 'D' ? 2 : -1;
}
// MCU pins that the statements drive directly.
namespace McuPin {
constexpr int PD4 = 5, PD5 = 10, PD6 = 11, PD7 = 12;
constexpr int PB0 = 13, PB1 = 14, PB2 = 15;
} // namespace McuPin
