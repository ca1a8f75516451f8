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
    Space = SpaceDDRAM;
    AC = 0;
    Cells = 16;
    DL = 1;
    N = F = D = C = B = 0;
    IncDec = 1;
    EntryShift = 0;
    DDRAM.fill(0x20);
    CGRAM.fill(0);
    Font = LcdBuiltinFont;
    Shift = 0;
    CellChars.fill(0x20);
    for (int k = 0; k < 16; ++k) {
        CellAddrs[k] = std::uint8_t(k);
        CellAddrs[16 + k] = std::uint8_t(64 + k);
    }
    refresh(); // blanks: the display starts off
    lineTwoDots(2);
    blinkStep();
    recomputeCursorHidden();
}

// ------------------------------------------------------------------- bus

Lcd1602::StepResult Lcd1602::Step(int rs, int rw, int e, std::uint8_t data) {
    StepResult r;
    const bool edge = e != LastE;
    const bool blinkDue = BlinkArmed && BlinkCount <= 1;
    if (!edge && !blinkDue) {
        if (BlinkArmed) --BlinkCount;
        return r;
    }
    // Only a transfer or a blink step can change the image; compare against a
    // copy so a cursor erased and redrawn in place does not count as a change.
    std::array<std::uint8_t, CellCount *CellBytes> before = Dots;

    if (edge) {
        LatchedRW = std::uint16_t(rw);
        LatchedRS = std::uint16_t(rs);
        LastE = std::uint16_t(e);
        if (e == 1) {
            if (rw == 1) {
                DrivingBus = 1;
                if (DL == 1) {
                    r.drive = BusDrive::Byte;
                    r.driveValue = rs == 1 ? ReadData() : ReadAddress();
                } else if (NibblePending) {
                    NibblePending = 0;
                    r.drive = BusDrive::Nibble;
                    r.driveValue = std::uint8_t(SecondNibble);
                } else {
                    const std::uint8_t b = rs == 1 ? ReadData() : ReadAddress();
                    FirstNibble = b & 0xF0;
                    SecondNibble = std::uint16_t((b << 4) & 0xF0);
                    NibblePending = 1;
                    r.drive = BusDrive::Nibble;
                    r.driveValue = std::uint8_t(FirstNibble);
                }
            }
        } else if (!DrivingBus) {
            if (rw == 0) {
                std::uint8_t byte = data;
                if (assemble(byte)) {
                    if (rs == 0)
                        ExecuteInstruction(byte);
                    else
                        WriteData(byte);
                }
            }
            recomputeCursorHidden();
        } else if (DL == 1 || !NibblePending) {
            // In 4-bit mode the bus stays driven between the two nibbles of a read.
            r.drive = BusDrive::Release;
            DrivingBus = 0;
        }
    }

    if (BlinkArmed) {
        --BlinkCount;
        if (BlinkCount < 1) {
            BlinkArmed = 0;
            blinkStep();
        }
    }
    r.dotsChanged = before != Dots;
    return r;
}

bool Lcd1602::assemble(std::uint8_t &byte) {
    if (DL == 1) return true;
    if (NibblePending) {
        SecondNibble = byte & 0xF0;
        NibblePending = 0;
        byte = std::uint8_t(FirstNibble | (SecondNibble >> 4));
        return true;
    }
    FirstNibble = byte & 0xF0;
    NibblePending = 1;
    return false;
}

// ---------------------------------------------------------- instructions

void Lcd1602::ExecuteInstruction(std::uint8_t byte) {
    if ((byte & 0x80) == 0x80) { // set DDRAM address
        setAddress(byte & 0x7F);
        Space = SpaceDDRAM;
    } else if ((byte & 0xC0) == 0x40) { // set CGRAM address
        AC = std::int16_t((byte & 0x3F) | 0x40);
        placeCursor();
        Space = SpaceCGRAM;
    } else if ((byte & 0xE0) == 0x20) { // function set
        DL = (byte >> 4) & 1;
        if (byte & 0x08) {
            N = 1;
            Cells = 32;
            lineTwoDots(0);
            refresh();
        } else {
            N = 0;
            Cells = 16;
            refresh();
            lineTwoDots(2);
        }
        F = (byte >> 2) & 1;
    } else if ((byte & 0xF0) == 0x10) { // cursor or display shift
        ShiftDir = (byte & 0x04) ? 1 : -1;
        if (!(byte & 0x08)) {
            ShiftedDisplay = 0;
            Space = SpaceDDRAM;
            moveDdramAddress(ShiftDir);
            refresh();
        } else {
            // The address counter stays where it is, even a CGRAM address.
            ShiftedDisplay = 1;
            Shift = std::int16_t(Shift - ShiftDir);
            Space = SpaceDDRAM;
            refresh();
        }
    } else if ((byte & 0xF8) == 0x08) { // display on/off control
        if (byte & 0x04) {
            D = 1;
            Blanked = 0;
        } else {
            D = 0;
        }
        refresh();
        C = (byte >> 1) & 1;
        placeCursor();
        B = byte & 1;
    } else if ((byte & 0xFC) == 0x04) { // entry mode set
        IncDec = (byte & 0x02) ? 1 : -1;
        EntryShift = byte & 1;
    } else if ((byte & 0xFE) == 0x02) { // return home
        Shift = 0;
        setAddress(0);
        Space = SpaceDDRAM;
        refresh();
    } else if (byte == 0x01) { // clear display
        DDRAM.fill(0x20);
        IncDec = 1;
        Shift = 0;
        setAddress(0);
        Space = SpaceDDRAM;
        refresh();
    }
    // 0x00 matches nothing and is ignored.
}

void Lcd1602::setAddress(int a) {
    if (N == 1) {
        if (a >= 40 && a <= 63)
            a = 64;
        else if (a > 103)
            a = 0;
    } else if (a >= 80) {
        a = 0;
    }
    AC = std::int16_t(a);
    placeCursor();
}

void Lcd1602::moveDdramAddress(int step) {
    int a = AC + step;
    if (N == 1) {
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
    AC = std::int16_t(a);
}

void Lcd1602::moveCgramAddress(int step) {
    int a = AC + step;
    if (a < 64)
        a = 127;
    else if (a >= 128)
        a = 64;
    AC = std::int16_t(a);
}

std::uint8_t Lcd1602::ddramAt(int addr) const {
    return addr >= 0 && addr < DdramSize ? DDRAM[addr] : std::uint8_t(0x20);
}

void Lcd1602::WriteData(std::uint8_t byte) {
    if (Space == SpaceDDRAM) {
        if (AC >= 0 && AC < DdramSize) DDRAM[AC] = byte;
        if (EntryShift == 1) Shift = std::int16_t(Shift + IncDec);
        moveDdramAddress(IncDec);
        refresh();
        return;
    }
    const int a = AC & 63;
    CGRAM[a] = byte;
    std::uint8_t *row = &Font[(a / 8) * LcdGlyphBytes + (a % 8) * LcdGlyphCols];
    for (int i = 0; i < LcdGlyphCols; ++i) row[i] = (byte >> (4 - i)) & 1;
    moveCgramAddress(IncDec);
    if (D == 1) {
        for (int i = 0; i < visibleCells(); ++i)
            if (CellChars[i] < 8) drawCell(CellChars[i], i);
        placeCursor();
    }
}

std::uint8_t Lcd1602::ReadData() {
    if (Space == SpaceCGRAM) {
        const std::uint8_t v = CGRAM[AC & 63];
        moveCgramAddress(IncDec);
        return v;
    }
    const std::uint8_t v = ddramAt(AC);
    moveDdramAddress(IncDec);
    refresh();
    return v;
}

std::uint8_t Lcd1602::ReadAddress() const {
    // The busy flag (bit 7) is always clear: there is no busy time.
    return std::uint8_t(Space == SpaceCGRAM ? (AC & 63) : (AC & 127));
}

// ----------------------------------------------------------------- image

void Lcd1602::drawCell(int code, int cell) {
    if (cell < 0 || cell >= CellCount || code < 0 || code > 255) return;
    std::memcpy(&Dots[cell * CellBytes], &Font[code * LcdGlyphBytes], CellBytes);
}

void Lcd1602::setRow7(int cell, std::uint8_t v) {
    if (cell < 0 || cell >= CellCount) return;
    std::fill_n(&Dots[cell * CellBytes + kRow7], LcdGlyphCols, v);
}

void Lcd1602::lineTwoDots(std::uint8_t v) {
    std::fill(Dots.begin() + 16 * CellBytes, Dots.end(), v);
}

void Lcd1602::refresh() {
    if (N == 1) {
        for (int k = 0; k < 16; ++k) {
            CellAddrs[k] = std::uint8_t(floorMod(k + Shift + 40, 40));
            CellAddrs[16 + k] = std::uint8_t(64 + floorMod(k + Shift, 40));
        }
    } else {
        for (int k = 0; k < 16; ++k) CellAddrs[k] = std::uint8_t(floorMod(k + Shift + 80, 80));
    }
    if (D == 1) {
        const int limit = N == 1 ? 39 : 79;
        // The addresses just computed stay until the next refresh.
        if (Shift < -limit || Shift > limit) Shift = 0;
        const int n = visibleCells();
        for (int i = 0; i < n; ++i) {
            const std::uint8_t code = ddramAt(CellAddrs[i]);
            if (code != CellChars[i]) {
                drawCell(code, i);
                CellChars[i] = code;
            }
        }
        // Clears a cursor or blink block left behind at a line end.
        drawCell(CellChars[0], 0);
        drawCell(CellChars[15], 15);
        if (Cells == 32) {
            drawCell(CellChars[16], 16);
            drawCell(CellChars[31], 31);
        }
        placeCursor();
    } else if (Blanked != 1) {
        std::fill_n(Dots.begin(), visibleCells() * CellBytes, std::uint8_t(0));
        CellChars.fill(0x20);
        Blanked = 1;
    }
}

void Lcd1602::placeCursor() {
    CursorHidden = 1;
    const int n = visibleCells();
    if (D != 1) {
        setRow7(CursorCell, 0);
        return;
    }
    for (int i = 0; i < n; ++i)
        if (CellAddrs[i] == CursorAddr) drawCell(ddramAt(CellAddrs[i]), CursorCell);
    for (int i = 0; i < n; ++i) {
        if (CellAddrs[i] == AC) {
            CursorAddr = std::uint16_t(AC);
            CursorCell = std::uint16_t(i);
            CharUnderCursor = CellChars[i];
            CursorHidden = 0;
        }
    }
    if (C == 1 && !CursorHidden) setRow7(CursorCell, 1);
}

void Lcd1602::blinkStep() {
    if (B == 1 && D == 1 && !CursorHidden) {
        if (BlinkPhase == 1) {
            drawCell(CharUnderCursor, CursorCell);
            BlinkPhase = 0;
            BlinkArmed = 1;
            BlinkCount = kBlinkTicks;
            if (C == 1) setRow7(CursorCell, 1);
            return;
        }
        drawCell(0xFF, CursorCell);
        setRow7(CursorCell, 1);
        BlinkPhase = 1;
    } else if (BlinkPhase == 1 && CursorCell < Cells && !CursorHidden) {
        drawCell(CharUnderCursor, CursorCell);
        BlinkPhase = 0;
        if (C == 1) setRow7(CursorCell, 1);
    }
    BlinkArmed = 1;
    BlinkCount = kBlinkTicks;
}

void Lcd1602::recomputeCursorHidden() {
    CursorHidden = 1;
    for (int i = 0; i < visibleCells(); ++i)
        if (CellAddrs[i] == AC) CursorHidden = 0;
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
    for (int k = 0; k < 16; ++k) appendUtf8(l1, charOfCode(CellChars[k]));
    if (Cells == 32)
        for (int k = 16; k < 32; ++k) appendUtf8(l2, charOfCode(CellChars[k]));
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
