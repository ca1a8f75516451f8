#pragma once
// The LCD1602's HD44780-style controller: bus protocol, instruction set, the two
// RAMs and the dot image of the 32 character cells that the painter draws.
//
// The controller knows nothing of pins or nets: the part's step reads the bus
// levels, hands them to Step, and drives the data lines as Step asks. There is
// no busy time; every transfer completes in the tick its E edge is seen.
//
// DDRAM addresses 104..127 can only be reached by a display shift issued while
// the address counter still holds a CGRAM address (64..127). Such an address has
// no memory behind it: a write there stores nothing, a read there returns 0x20
// (a blank), and the address counter then moves as after any other access (which
// brings it back into range). Nothing else is touched.

#include "circuit/lcd_font.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

struct Lcd1602 {
    enum AddressSpace : std::uint8_t { SpaceDDRAM = 0, SpaceCGRAM = 1 };

    // What the part must do with D0..D7 after a step.
    enum class BusDrive : std::uint8_t {
        None,    // leave the data lines as they are
        Byte,    // drive D0..D7 with DriveValue
        Nibble,  // drive D4..D7 with bits 4..7 of DriveValue
        Release, // D0..D7 back to inputs
    };
    struct StepResult {
        BusDrive drive = BusDrive::None;
        std::uint8_t driveValue = 0;
        bool dotsChanged = false;
    };

    static constexpr int CellCount = 32;
    static constexpr int CellBytes = LcdGlyphBytes;
    static constexpr int DdramSize = 104;

    Lcd1602(); // power-on reset

    // One tick. `e` counts as 1 only when its net is driven high; rs, rw and the
    // data byte follow the part's reading rules (undriven reads 1). rs, rw and
    // data are only looked at when e differs from LastE, so a caller may skip
    // reading them otherwise.
    StepResult step(int rs, int rw, int e, std::uint8_t data);
    bool edgeAt(int e) const { return e != lastE; }

    // ---- for the headless runner and tests
    // The two lines as characters: line 1 (16 cells) and line 2 (16 cells, or
    // empty in one-line mode). Codes without a plain text form show as U+25A1.
    std::vector<std::string> shownLines() const;
    // The dot image, 16 text rows (8 per line) of 16 cells of 5 dots separated by
    // one space: '#' on, '.' off, ' ' no line there.
    std::string dotRows() const;
    static char32_t charOfCode(std::uint8_t code);
    std::uint8_t dot(int cell, int row, int col) const {
        return dots[cell * CellBytes + row * 5 + col];
    }
    const char *spaceName() const { return space == SpaceCGRAM ? "CGRAM" : "DDRAM"; }

    // ---- the instructions and operations, usable on their own
    void executeInstruction(std::uint8_t byte);
    void writeData(std::uint8_t byte);
    std::uint8_t readData();
    std::uint8_t readAddress() const;

    // ---- state, in the order the controller keeps it
    std::array<std::uint8_t, DdramSize> ddram{};
    std::array<std::uint8_t, 64> cgram{};
    std::array<std::uint8_t, CellCount> cellChars{};
    std::array<std::uint8_t, CellCount> cellAddrs{};
    std::array<std::uint8_t, CellCount * CellBytes> dots{}; // 0 off, 1 on, 2 no line here
    std::array<std::uint8_t, LcdFontBytes> font{};
    std::int16_t shift = 0;
    AddressSpace space = SpaceDDRAM;
    std::int16_t addressCounter = 0;
    std::uint16_t cells = 16;
    std::uint16_t eightBitBus = 1, twoLines = 0, tallFont = 0;
    std::uint16_t displayOn = 0, cursorOn = 0, blinkOn = 0;
    std::int16_t addressStep = 1;
    std::uint16_t entryShift = 0;
    std::int16_t shiftDir = 1;
    std::uint16_t shiftedDisplay = 0;
    std::uint16_t blanked = 0;
    std::uint16_t firstNibble = 0, secondNibble = 0;
    std::uint16_t nibblePending = 0;
    std::uint16_t cursorAddr = 0, cursorCell = 0;
    std::uint16_t cursorHidden = 0;
    std::uint16_t blinkPhase = 0;
    std::uint16_t charUnderCursor = 32;
    std::uint16_t latchedRw = 0, latchedRs = 0, lastE = 0;
    std::uint8_t blinkArmed = 0;
    std::uint16_t blinkCount = 0;
    std::uint8_t drivingBus = 0;

private:
    void powerOnReset();
    void setAddress(int a);
    void moveDdramAddress(int step);
    void moveCgramAddress(int step);
    void drawCell(int code, int cell);
    void setRow7(int cell, std::uint8_t v);
    void refresh();
    void placeCursor();
    void blinkStep();
    void recomputeCursorHidden();
    void lineTwoDots(std::uint8_t v);
    int visibleCells() const { return cells == 32 ? 32 : 16; }
    std::uint8_t ddramAt(int addr) const;
    // Applies the 4-bit interface's nibble pairing; true when `byte` is complete.
    bool assemble(std::uint8_t &byte);
};
