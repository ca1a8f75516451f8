#pragma once
// The pointer buttons, keyboard modifiers and keys the canvas reacts to. The
// numbers are the desktop toolkit's own, so its front end hands them over
// unchanged; any other front end maps its events onto these few.

#include <cstdint>

using MouseButtons = std::uint32_t;
namespace Button {
enum : MouseButtons { None = 0x0, Left = 0x1, Right = 0x2, Middle = 0x4 };
} // namespace Button

using KeyModifiers = std::uint32_t;
namespace Modifier {
enum : KeyModifiers {
    None = 0x0,
    Shift = 0x02000000,
    Control = 0x04000000,
    Alt = 0x08000000,
    Meta = 0x10000000,
};
} // namespace Modifier

namespace Key {
enum : int {
    A = 0x41,
    Delete = 0x01000007,
    Home = 0x01000010,
    End = 0x01000011,
    Left = 0x01000012,
    Up = 0x01000013,
    Right = 0x01000014,
    Down = 0x01000015,
    PageUp = 0x01000016,
    PageDown = 0x01000017,
};
} // namespace Key
