// Writes the encoded drawing lists of reference gallery exhibits, for the
// browser test that replays them on a canvas and compares the result with the
// desktop's reference pictures (tests/ui/reference):
//   gallery_lists OUT_DIR
// gives OUT_DIR/<exhibit>.bin and OUT_DIR/manifest.json. The exhibits: a part
// as a student places it (every class), at 100% and at 200%, laid out as the
// reference pictures lay it (the body 12 units from the top-left corner), and
// a scope chart of eight traces, one with a gap, denser than its columns, and
// the welcome banner.
#include "circuit/circuit.h"
#include "draw/canvas_drawing.h"
#include "draw/part_drawing.h"
#include "draw/trace_page.h"
#include "drawing_samples.h"
#include "render/gallery.h"
#include "render/qt_draw.h"
#include "render/render_style.h"
#include "sim/instrument_traces.h"

#include <QGuiApplication>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

constexpr int PartMargin = 12;

struct Exhibit {
    const char *name;
    PartClass cls;
    std::function<void(Part *)> dress = [](Part *) {};
};

std::vector<Exhibit> exhibits() {
    using PC = PartClass;
    return {
        {"led_vcc_lit", PC::CathodeLed, [](Part *p) { static_cast<CathodeLed *>(p)->lit = true; }},
        {"led_vcc_dark", PC::CathodeLed},
        {"led_gnd_dark", PC::AnodeLed},
        {"button_no_released", PC::PushButton},
        {"pot_middle", PC::Potentiometer,
         [](Part *p) {
             auto *r = static_cast<Potentiometer *>(p);
             r->knob->setTop(r->body->top() + 83 - r->knob->height() / 2);
         }},
        {"switch_open", PC::ToggleSwitch},
        {"motor_0", PC::Motor},
        {"motor_50", PC::Motor, [](Part *p) { static_cast<Motor *>(p)->angle = 50; }},
        {"servo_0", PC::Servo},
        {"servo_45", PC::Servo, [](Part *p) { static_cast<Servo *>(p)->angle = 45; }},
        {"vcc", PC::PowerRail},
        {"gnd", PC::GroundRail},
        {"speaker", PC::Speaker},
        {"microphone", PC::Microphone},
        {"keypad_idle", PC::Keypad},
        {"mcu", PC::Microcontroller},
        {"two_dark", PC::TwoDigitDisplay},
        {"six_dark", PC::SixDigitDisplay},
        {"lcd_power_on", PC::LcdModule},
        {"ledbar_off", PC::LedBar},
        {"scope", PC::Oscilloscope},
        {"analyser", PC::AudioAnalyser},
        {"dac", PC::Dac8Bit},
        {"voltmeter_default", PC::Voltmeter},
        {"not", PC::NotGate},
        {"and", PC::AndGate},
        {"or", PC::OrGate},
        {"nand", PC::NandGate},
        {"nor", PC::NorGate},
        {"d_flip_flop", PC::DFlipFlop},
        {"jk_flip_flop", PC::JkFlipFlop},
    };
}

// The reference's scope_dense: the sample capture over 1000 points of time in
// 300 by 200 pixels, the chart's text in the interface face.
draw::DrawList denseScope() {
    InstrumentTraces t(8);
    fillSampleTraces(t);
    const QFont ui = QGuiApplication::font();
    const draw::Font font{draw::FontRole::Ui, ui.pointSize() > 0 ? ui.pointSize() : -ui.pixelSize(),
                          ui.bold()};
    draw::DrawList l;
    draw::drawChart(l, Rect(0, 0, 300, 200), t, 8, 0, 1000, font, render::qtTextMetrics());
    return l;
}

// The reference's banner: the top 640 by 160 pixels of a canvas view showing
// the sample banner, drawn as the view draws a framed object.
draw::DrawList banner() {
    Circuit c;
    const CanvasObject *b = addSampleBanner(c.canvas());
    const Rect r = b->boundsRect();
    draw::DrawList l;
    l.fillRect(0, 0, 640, 160, c.canvas().color);
    draw::drawObjectFrame(l, *b, r, c.canvas().color);
    draw::drawWelcomeBanner(l, *b, r);
    return l;
}

bool writeList(const std::filesystem::path &file, const draw::DrawList &list) {
    const std::vector<std::uint32_t> words = list.encode();
    std::string bytes;
    bytes.reserve(words.size() * 4);
    for (std::uint32_t w : words)
        for (int b = 0; b < 4; ++b) bytes.push_back(char((w >> (8 * b)) & 0xFF));
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
    return bool(out.flush());
}

} // namespace

int main(int argc, char **argv) {
    // Text is measured in the desktop's fonts, which need the application.
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: gallery_lists OUT_DIR\n");
        return 2;
    }
    render::installFontSubstitutions();
    const std::filesystem::path dir = argv[1];
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec) {
        std::fprintf(stderr, "gallery_lists: cannot make %s: %s\n", argv[1], ec.message().c_str());
        return 1;
    }
    std::string manifest = "[\n";
    bool first = true;
    for (const Exhibit &e : exhibits()) {
        for (int scale : {1, 2}) {
            Circuit c;
            Part *part = render::addExhibitPart(c, e.cls);
            if (!part) {
                std::fprintf(stderr, "gallery_lists: no palette slot for %s\n", e.name);
                return 1;
            }
            c.movePartTo(part->body, PartMargin, PartMargin);
            e.dress(part);
            draw::DrawList list;
            if (scale != 1) list.scale(float(scale), float(scale));
            list.translate(float(part->body->left()), float(part->body->top()));
            draw::drawPart(list, *part, render::qtTextMetrics());
            const std::string name =
                std::string("part_") + e.name + (scale == 1 ? "" : "_x" + std::to_string(scale));
            if (!writeList(dir / (name + ".bin"), list)) {
                std::fprintf(stderr, "gallery_lists: cannot write %s.bin\n", name.c_str());
                return 1;
            }
            manifest += std::string(first ? "" : ",\n") + " {\"name\": \"" + name + "\"}";
            first = false;
        }
    }
    for (const auto &[name, list] :
         {std::pair{"scope_dense", denseScope()}, {"banner", banner()}}) {
        if (!writeList(dir / (std::string(name) + ".bin"), list)) {
            std::fprintf(stderr, "gallery_lists: cannot write %s.bin\n", name);
            return 1;
        }
        manifest += std::string(",\n {\"name\": \"") + name + "\"}";
    }
    manifest += "\n]\n";
    std::ofstream out(dir / "manifest.json", std::ios::trunc);
    out << manifest;
    return out.flush() ? 0 : 1;
}
