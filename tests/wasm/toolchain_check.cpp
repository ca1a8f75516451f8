// Built natively and to WebAssembly from this one source; the two outputs must
// be the same byte for byte. It walks what the core leans on where the two
// standard libraries and number formatters could part: UTF-8 text, geometry,
// fmt's number formats, a pugixml round trip, exceptions.
#include "base/geometry.h"
#include "base/text.h"
#include "base/wav_header.h"

#include <fmt/format.h>
#include <pugixml.hpp>

#include <climits>
#include <cmath>
#include <cstdio>
#include <limits>
#include <sstream>
#include <stdexcept>
#include <string>

namespace {
// Writes by length, so a NUL inside the text is printed too instead of ending the line.
void line(const std::string &s) {
    std::fwrite(s.data(), 1, s.size(), stdout);
    std::fputc('\n', stdout);
}

// The size the header claims (dataBytes) and the bytes that follow (actualBytes) are separate, so
// an image can promise more than it holds.
std::string wavImage(int rate, int bits, int channels, std::uint32_t dataBytes,
                     std::size_t actualBytes) {
    std::string d = "RIFF----WAVEfmt ";
    // Low byte first, as WAV fields are stored: put(16, 4) appends 10 00 00 00.
    auto put = [&d](std::uint32_t v, int n) {
        for (int i = 0; i < n; ++i) d += char(v >> (8 * i) & 0xff);
    };
    put(16, 4);
    put(1, 2);
    put(std::uint32_t(channels), 2);
    put(std::uint32_t(rate), 4);
    // Bytes per second: 16000 Hz, mono, 16 bits gives 32000.
    put(std::uint32_t(rate * channels * bits / 8), 4);
    put(std::uint32_t(channels * bits / 8), 2);
    put(std::uint32_t(bits), 2);
    d += "data";
    put(dataBytes, 4);
    d.append(actualBytes, '\0');
    return d;
}
} // namespace

int main() {
    // 27 bytes but 17 code points; it opens with U+3000, a space outside ASCII.
    const std::string mixed = "\xe3\x80\x80 开始 PRINT \"中文\"\t\n";
    line(fmt::format("utf8Length {} bytes {}", utf8Length(mixed), mixed.size()));
    line("trimmed [" + trimmed(mixed) + "]");
    line("upper " + toUpperAscii("let a=1 中"));
    line("split " + joinStrings(splitString("a,,b,", ','), "|"));
    // ED A0 80 would be the surrogate U+D800, which well-formed UTF-8 excludes.
    line(fmt::format("utf32 {} valid {} {}", toUtf32("中a").size(), isValidUtf8(mixed),
                     isValidUtf8("\xed\xa0\x80")));

    Rect r(10, 20, 30, 40);
    // The offsets take 53 off a height of 40, leaving an inverted rectangle for normalized().
    const Rect s = r.adjusted(-5, 3, 7, -50).normalized();
    line(fmt::format("rect {} {} {} {} / {} {} {} {}", r.right(), r.bottom(), r.center().x(),
                     r.center().y(), s.left(), s.top(), s.width(), s.height()));
    // Halves of both signs, then the largest double below 0.5: adding 0.5 to it gives exactly 1.0,
    // so a floor(x + 0.5) would answer 1, not 0.
    line(fmt::format("round {} {} {} {}", PointF(2.5, -2.5).toPoint().x(),
                     PointF(2.5, -2.5).toPoint().y(), roundToInt(0.49999999999999994),
                     roundToInt(-1e9 - 0.5)));

    // 0.1 + 0.2 prints as 0.3 under {:g} but as 0.30000000000000004 under {}.
    for (double v : {0.1 + 0.2, 1e21, 123456789.0, -0.0, 1.0 / 3.0, 5e-324, 2.5, 1e-5, 1234567.0})
        line(fmt::format("g {:g} | {} | {:.3f} | {:e}", v, v, v, v));
    line(fmt::format("int {} {} {:08x} {:>6}|{:<4}|", LLONG_MIN, std::uint64_t(UINT64_MAX), 0xbeefu,
                     "右", "x"));
    line(fmt::format("special {} {} {}", std::numeric_limits<double>::infinity(),
                     -std::numeric_limits<double>::infinity(), std::nan("")));

    pugi::xml_document doc;
    const char *xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                      "<circuit name=\"灯\"><part kind=\"LED\" x=\"12\"/>"
                      "<part kind=\"BTN\" x=\"-3\">按钮 &amp; 开关</part></circuit>";
    const pugi::xml_parse_result parsed = doc.load_string(xml);
    line(fmt::format("xml {} {}", parsed ? "ok" : "bad", parsed.description()));
    for (const pugi::xml_node part : doc.child("circuit").children("part"))
        line(fmt::format("part {} {} [{}]", part.attribute("kind").value(),
                         part.attribute("x").as_int(), part.child_value()));
    // The default parse drops the XML declaration, so save() writes one of its own, without the
    // encoding.
    std::ostringstream saved;
    doc.save(saved, "  ");
    line(saved.str());
    // Loading replaces the document even when parsing fails, so this comes after the save.
    line(fmt::format("xml error {}", doc.load_string("<a><b></a>").description()));

    // Caught through the base class, which needs exception catching enabled in the WebAssembly
    // build.
    try {
        throw std::out_of_range("范围");
    } catch (const std::exception &e) {
        line(std::string("caught ") + e.what());
    }

    // In turn: 32000 bytes at 32000 a second, one second; a claim of 99999 bytes with 1600
    // present; 10 bytes at 48000 a second, under a millisecond; and a header cut after four bytes.
    line(fmt::format("wav {} {} {} {}", wavHeaderDurationMs(wavImage(16000, 16, 1, 32000, 32000)),
                     wavHeaderDurationMs(wavImage(8000, 8, 2, 99999, 1600)),
                     wavHeaderDurationMs(wavImage(16000, 24, 1, 10, 10)),
                     wavHeaderDurationMs("RIFF")));
    return 0;
}
