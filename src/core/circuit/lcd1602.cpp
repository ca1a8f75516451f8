#include "circuit/lcd1602.h"

#include "base/text.h"

#include <algorithm>
#include <cstring>

namespace {
constexpr int kRow7 = 7 * LcdGlyphCols;
constexpr int kBlinkTicks = 13;

int floorMod(int a, int m) {
    return ((a % m) + m) % m;
}
} // namespace

Lcd1602::Lcd1602() {
    powerOnReset();
}

void Lcd1602::powerOnReset() {
    space = SpaceDDRAM;
    addressCounter = 0;
    cells = 16;
    eightBitBus = 1;
    twoLines = tallFont = displayOn = cursorOn = blinkOn = 0;
    addressStep = 1;
    entryShift = 0;
    ddram.fill(0x20);
    cgram.fill(0);
    font = LcdBuiltinFont;
    shift = 0;
    cellChars.fill(0x20);
    for (int k = 0; k < 16; ++k) {
        cellAddrs[k] = std::uint8_t(k);
        cellAddrs[16 + k] = std::uint8_t(64 + k);
    }
    refresh(); // blanks: the display starts off
    lineTwoDots(2);
    blinkStep();
    recomputeCursorHidden();
}

// ------------------------------------------------------------------- bus

Lcd1602::StepResult Lcd1602::step(int rs, int rw, int e, std::uint8_t data) {
    StepResult r;
    const bool edge = e != lastE;
    const bool blinkDue = blinkArmed && blinkCount <= 1;
    if (!edge && !blinkDue) {
        if (blinkArmed) --blinkCount;
        return r;
    }
    // Only a transfer or a blink step can change the image; compare against a
    // copy so a cursor erased and redrawn in place does not count as a change.
    std::array<std::uint8_t, CellCount *CellBytes> before = dots;

    if (edge) {
        latchedRw = std::uint16_t(rw);
        latchedRs = std::uint16_t(rs);
        lastE = std::uint16_t(e);
        if (e == 1) {
            if (rw == 1) {
                drivingBus = 1;
                if (eightBitBus == 1) {
                    r.drive = BusDrive::Byte;
                    r.driveValue = rs == 1 ? readData() : readAddress();
                } else if (nibblePending) {
                    nibblePending = 0;
                    r.drive = BusDrive::Nibble;
                    r.driveValue = std::uint8_t(secondNibble);
                } else {
                    const std::uint8_t b = rs == 1 ? readData() : readAddress();
                    firstNibble = b & 0xF0;
                    secondNibble = std::uint16_t((b << 4) & 0xF0);
                    nibblePending = 1;
                    r.drive = BusDrive::Nibble;
                    r.driveValue = std::uint8_t(firstNibble);
                }
            }
        } else if (!drivingBus) {
            if (rw == 0) {
                std::uint8_t byte = data;
                if (assemble(byte)) {
                    if (rs == 0)
                        executeInstruction(byte);
                    else
                        writeData(byte);
                }
            }
            recomputeCursorHidden();
        } else if (eightBitBus == 1 || !nibblePending) {
            // In 4-bit mode the bus stays driven between the two nibbles of a read.
            r.drive = BusDrive::Release;
            drivingBus = 0;
        }
    }

    if (blinkArmed) {
        --blinkCount;
        if (blinkCount < 1) {
            blinkArmed = 0;
            blinkStep();
        }
    }
    r.dotsChanged = before != dots;
    return r;
}

bool Lcd1602::assemble(std::uint8_t &byte) {
    if (eightBitBus == 1) return true;
    if (nibblePending) {
        secondNibble = byte & 0xF0;
        nibblePending = 0;
        byte = std::uint8_t(firstNibble | (secondNibble >> 4));
        return true;
    }
    firstNibble = byte & 0xF0;
    nibblePending = 1;
    return false;
}

// ---------------------------------------------------------- instructions

void Lcd1602::executeInstruction(std::uint8_t byte) {
    if ((byte & 0x80) == 0x80) { // set DDRAM address
        setAddress(byte & 0x7F);
        space = SpaceDDRAM;
    } else if ((byte & 0xC0) == 0x40) { // set CGRAM address
        addressCounter = std::int16_t((byte & 0x3F) | 0x40);
        placeCursor();
        space = SpaceCGRAM;
    } else if ((byte & 0xE0) == 0x20) { // function set
        eightBitBus = (byte >> 4) & 1;
        if (byte & 0x08) {
            twoLines = 1;
            cells = 32;
            lineTwoDots(0);
            refresh();
        } else {
            twoLines = 0;
            cells = 16;
            refresh();
            lineTwoDots(2);
        }
        tallFont = (byte >> 2) & 1;
    } else if ((byte & 0xF0) == 0x10) { // cursor or display shift
        shiftDir = (byte & 0x04) ? 1 : -1;
        if (!(byte & 0x08)) {
            shiftedDisplay = 0;
            space = SpaceDDRAM;
            moveDdramAddress(shiftDir);
            refresh();
        } else {
            // The address counter stays where it is, even a CGRAM address.
            shiftedDisplay = 1;
            shift = std::int16_t(shift - shiftDir);
            space = SpaceDDRAM;
            refresh();
        }
    } else if ((byte & 0xF8) == 0x08) { // display on/off control
        if (byte & 0x04) {
            displayOn = 1;
            blanked = 0;
        } else {
            displayOn = 0;
        }
        refresh();
        cursorOn = (byte >> 1) & 1;
        placeCursor();
        blinkOn = byte & 1;
    } else if ((byte & 0xFC) == 0x04) { // entry mode set
        addressStep = (byte & 0x02) ? 1 : -1;
        entryShift = byte & 1;
    } else if ((byte & 0xFE) == 0x02) { // return home
        shift = 0;
        setAddress(0);
        space = SpaceDDRAM;
        refresh();
    } else if (byte == 0x01) { // clear display
        ddram.fill(0x20);
        addressStep = 1;
        shift = 0;
        setAddress(0);
        space = SpaceDDRAM;
        refresh();
    }
    // 0x00 matches nothing and is ignored.
}

void Lcd1602::setAddress(int a) {
    if (twoLines == 1) {
        if (a >= 40 && a <= 63)
            a = 64;
        else if (a > 103)
            a = 0;
    } else if (a >= 80) {
        a = 0;
    }
    addressCounter = std::int16_t(a);
    placeCursor();
}

void Lcd1602::moveDdramAddress(int step) {
    int a = addressCounter + step;
    if (twoLines == 1) {
        if (a < 0)
            a = 103;
        else if (a >= 40 && a <= 51)
            a = 64; // coming up from 39
        else if (a >= 52 && a <= 63)
            a = 39; // coming down from 64
        else if (a > 103)
            a = 0;
    } else {
        a = a < 0 ? 79 : a % 80;
    }
    addressCounter = std::int16_t(a);
}

void Lcd1602::moveCgramAddress(int step) {
    int a = addressCounter + step;
    if (a < 64)
        a = 127;
    else if (a >= 128)
        a = 64;
    addressCounter = std::int16_t(a);
}

std::uint8_t Lcd1602::ddramAt(int addr) const {
    return addr >= 0 && addr < DdramSize ? ddram[addr] : std::uint8_t(0x20);
}

void Lcd1602::writeData(std::uint8_t byte) {
    if (space == SpaceDDRAM) {
        if (addressCounter >= 0 && addressCounter < DdramSize) ddram[addressCounter] = byte;
        if (entryShift == 1) shift = std::int16_t(shift + addressStep);
        moveDdramAddress(addressStep);
        refresh();
        return;
    }
    const int a = addressCounter & 63;
    cgram[a] = byte;
    std::uint8_t *row = &font[(a / 8) * LcdGlyphBytes + (a % 8) * LcdGlyphCols];
    for (int i = 0; i < LcdGlyphCols; ++i) row[i] = (byte >> (4 - i)) & 1;
    moveCgramAddress(addressStep);
    if (displayOn == 1) {
        for (int i = 0; i < visibleCells(); ++i)
            if (cellChars[i] < 8) drawCell(cellChars[i], i);
        placeCursor();
    }
}

std::uint8_t Lcd1602::readData() {
    if (space == SpaceCGRAM) {
        const std::uint8_t v = cgram[addressCounter & 63];
        moveCgramAddress(addressStep);
        return v;
    }
    const std::uint8_t v = ddramAt(addressCounter);
    moveDdramAddress(addressStep);
    refresh();
    return v;
}

std::uint8_t Lcd1602::readAddress() const {
    // The busy flag (bit 7) is always clear: there is no busy time.
    return std::uint8_t(space == SpaceCGRAM ? (addressCounter & 63) : (addressCounter & 127));
}

// ----------------------------------------------------------------- image

void Lcd1602::drawCell(int code, int cell) {
    if (cell < 0 || cell >= CellCount || code < 0 || code > 255) return;
    std::memcpy(&dots[cell * CellBytes], &font[code * LcdGlyphBytes], CellBytes);
}

void Lcd1602::setRow7(int cell, std::uint8_t v) {
    if (cell < 0 || cell >= CellCount) return;
    std::fill_n(&dots[cell * CellBytes + kRow7], LcdGlyphCols, v);
}

void Lcd1602::lineTwoDots(std::uint8_t v) {
    std::fill(dots.begin() + 16 * CellBytes, dots.end(), v);
}

void Lcd1602::refresh() {
    if (twoLines == 1) {
        for (int k = 0; k < 16; ++k) {
            cellAddrs[k] = std::uint8_t(floorMod(k + shift + 40, 40));
            cellAddrs[16 + k] = std::uint8_t(64 + floorMod(k + shift, 40));
        }
    } else {
        for (int k = 0; k < 16; ++k) cellAddrs[k] = std::uint8_t(floorMod(k + shift + 80, 80));
    }
    if (displayOn == 1) {
        const int limit = twoLines == 1 ? 39 : 79;
        // The addresses just computed stay until the next refresh.
        if (shift < -limit || shift > limit) shift = 0;
        const int n = visibleCells();
        for (int i = 0; i < n; ++i) {
            const std::uint8_t code = ddramAt(cellAddrs[i]);
            if (code != cellChars[i]) {
                drawCell(code, i);
                cellChars[i] = code;
            }
        }
        // Clears a cursor or blink block left behind at a line end.
        drawCell(cellChars[0], 0);
        drawCell(cellChars[15], 15);
        if (cells == 32) {
            drawCell(cellChars[16], 16);
            drawCell(cellChars[31], 31);
        }
        placeCursor();
    } else if (blanked != 1) {
        std::fill_n(dots.begin(), visibleCells() * CellBytes, std::uint8_t(0));
        cellChars.fill(0x20);
        blanked = 1;
    }
}

void Lcd1602::placeCursor() {
    cursorHidden = 1;
    const int n = visibleCells();
    if (displayOn != 1) {
        setRow7(cursorCell, 0);
        return;
    }
    for (int i = 0; i < n; ++i)
        if (cellAddrs[i] == cursorAddr) drawCell(ddramAt(cellAddrs[i]), cursorCell);
    for (int i = 0; i < n; ++i) {
        if (cellAddrs[i] == addressCounter) {
            cursorAddr = std::uint16_t(addressCounter);
            cursorCell = std::uint16_t(i);
            charUnderCursor = cellChars[i];
            cursorHidden = 0;
        }
    }
    if (cursorOn == 1 && !cursorHidden) setRow7(cursorCell, 1);
}

void Lcd1602::blinkStep() {
    if (blinkOn == 1 && displayOn == 1 && !cursorHidden) {
        if (blinkPhase == 1) {
            drawCell(charUnderCursor, cursorCell);
            blinkPhase = 0;
            blinkArmed = 1;
            blinkCount = kBlinkTicks;
            if (cursorOn == 1) setRow7(cursorCell, 1);
            return;
        }
        drawCell(0xFF, cursorCell);
        setRow7(cursorCell, 1);
        blinkPhase = 1;
    } else if (blinkPhase == 1 && cursorCell < cells && !cursorHidden) {
        drawCell(charUnderCursor, cursorCell);
        blinkPhase = 0;
        if (cursorOn == 1) setRow7(cursorCell, 1);
    }
    blinkArmed = 1;
    blinkCount = kBlinkTicks;
}

void Lcd1602::recomputeCursorHidden() {
    cursorHidden = 1;
    for (int i = 0; i < visibleCells(); ++i)
        if (cellAddrs[i] == addressCounter) cursorHidden = 0;
}

// ------------------------------------------------------------ text views

char32_t Lcd1602::charOfCode(std::uint8_t code) {
    // The A00 ROM's symbols above 0xDF, as close as one character gets.
    static constexpr char32_t kHigh[32] = {U'α', U'ä', U'β',  U'ε',  U'μ',  U'σ', U'ρ', U'g',
                                           U'√', U'⁻', U'j',  U'ˣ',  U'¢',  U'£', U'ñ', U'ö',
                                           U'p', U'q', U'θ',  U'∞',  U'Ω',  U'ü', U'Σ', U'π',
                                           U'x', U'y', U'千', U'万', U'円', U'÷', U' ', U'█'};
    if (code == 0x5C) return U'¥';
    if (code == 0x7E) return U'→';
    if (code == 0x7F) return U'←';
    if (code >= 0x20 && code <= 0x7D) return char32_t(code);
    if (code >= 0xA1 && code <= 0xDF) return char32_t(0xFF61 + (code - 0xA1)); // half-width kana
    if (code >= 0xE0) return kHigh[code - 0xE0];
    if (code < 8) return U'□'; // user-defined glyph
    return U' ';               // blank in the ROM
}

std::vector<std::string> Lcd1602::shownLines() const {
    std::string l1, l2;
    for (int k = 0; k < 16; ++k) appendUtf8(l1, charOfCode(cellChars[k]));
    if (cells == 32)
        for (int k = 16; k < 32; ++k) appendUtf8(l2, charOfCode(cellChars[k]));
    return {l1, l2};
}

std::string Lcd1602::dotRows() const {
    std::string out;
    for (int line = 0; line < 2; ++line) {
        for (int row = 0; row < LcdGlyphRows; ++row) {
            for (int k = 0; k < 16; ++k) {
                if (k) out += ' ';
                for (int col = 0; col < LcdGlyphCols; ++col) {
                    const std::uint8_t v = dot(line * 16 + k, row, col);
                    out += v == 1 ? '#' : v == 0 ? '.' : ' ';
                }
            }
            out += '\n';
        }
    }
    return out;
}
