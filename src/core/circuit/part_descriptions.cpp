/*
 * Builds the help text for parts from a fixed table of sentences, one per part class.
 * partDescription finds the sentence, with the push button handled apart because its wording
 * depends on the variant. The palette tooltip and the placed-part tooltip both put a caption line
 * in front of that sentence, and the palette one adds how to place the item. Nothing here keeps
 * state between calls.
 */
#include "circuit/part_descriptions.h"

#include "circuit/circuit.h"

#include <algorithm>
#include <iterator>

namespace {
struct Description {
    PartClass cls;
    const char *text;
};

// clang-format off
constexpr Description Descriptions[] = {
    {PartClass::ToggleSwitch,
     "拨动开关：单击元件拨动；闭合时接通引脚 1 和 2。"},
    {PartClass::Potentiometer,
     "可调电阻：拖动滑块，W 端输出 0～5 伏电压，可接模拟输入口。"},
    {PartClass::Microphone,
     "麦克风：声音输入，OUT 端接单片机引脚。"},
    {PartClass::Keypad,
     "4×4 键盘：按住一个键，接通它所在的行线和列线（J0～J7）。"},
    {PartClass::CathodeLed,
     "发光二极管：引脚 K（阴极）为低电平 0 时点亮，高电平或悬空时熄灭。"},
    {PartClass::AnodeLed,
     "发光二极管：引脚 A（阳极）为高电平 1 时点亮，低电平或悬空时熄灭。"},
    {PartClass::Motor,
     "电机：A、B 端接电机 PWM 输出，按占空比转动。"},
    {PartClass::Speaker,
     "喇叭：程序播放的乐曲和语音从这里发声。"},
    {PartClass::TwoDigitDisplay,
     "2 位数码管：位线 1、2 为低电平 0 时选中该位，段 A～G、DP 为高电平 1 时点亮。"},
    {PartClass::SixDigitDisplay,
     "6 位数码管：位线 1～6 为低电平 0 时选中该位，段 A～G、DP 为高电平 1 时点亮。"},
    {PartClass::Servo,
     "舵机：PWM 端接舵机 PWM 输出，按脉宽转到 -90～+90 度。"},
    {PartClass::LedBar,
     "8 位发光二极管：A～H 各接一个 LED，低电平 0 时点亮。"},
    {PartClass::LcdModule,
     "LCD1602 液晶：RS、R/W、E 和 D0～D7 接单片机，显示两行各 16 个字符。"},
    {PartClass::NotGate,
     "非门：OUT 是 IN 取反；输入悬空当作 1。"},
    {PartClass::AndGate,
     "与门：两个输入都为 1 时 OUT 为 1；输入悬空当作 1。"},
    {PartClass::OrGate,
     "或门：任一输入为 1 时 OUT 为 1；输入悬空当作 1。"},
    {PartClass::NandGate,
     "与非门：两个输入都为 1 时 OUT 为 0；输入悬空当作 1。"},
    {PartClass::NorGate,
     "或非门：任一输入为 1 时 OUT 为 0；输入悬空当作 1。"},
    {PartClass::DFlipFlop,
     "D 触发器：CP 上升沿时 Q 取 D 的值；S 置位，R 复位。"},
    {PartClass::JkFlipFlop,
     "JK 触发器：CP 下降沿时按 J、K 改变 Q，J、K 都为 1 时翻转；S 置位，R 复位。"},
    {PartClass::PowerRail,
     "电源正：输出高电平 1（5 伏）。"},
    {PartClass::GroundRail,
     "电源负：输出低电平 0（0 伏）。"},
    {PartClass::Microcontroller,
     "单片机：运行 VAREDUD 程序，端口 B、C、D 的引脚接其它元件。"},
    {PartClass::Oscilloscope,
     "示波器：探针 A～H 记录 8 路波形；单击元件（不要点在引脚上）打开窗口。"},
    {PartClass::Dac8Bit,
     "DAC 数模转换器：把 D0～D7 的 8 位数变成 OUT 端 0～5 伏的电压。"},
    {PartClass::AudioAnalyser,
     "单通道示波器：探针 IN 记录 1 路波形；单击元件（不要点在引脚上）打开窗口。"},
    {PartClass::Voltmeter,
     "电压表：显示 IN 端的电压（伏）。"},
};
// clang-format on
} // namespace

// The normallyClosed flag affects the push button alone, which is why that class has no table row;
// other classes ignore it.
std::string partDescription(PartClass cls, bool normallyClosed) {
    // The push button's two variants behave in opposite ways.
    if (cls == PartClass::PushButton)
        return normallyClosed ? "常闭按钮：松开时 S 为低电平 0，按住时为高电平 1。"
                              : "常开按钮：松开时 S 为高电平 1，按住时为低电平 0。";
    // Searches by class, so the table's order need not follow the enum's numbering.
    const auto it = std::find_if(std::begin(Descriptions), std::end(Descriptions),
                                 [cls](const Description &d) { return d.cls == cls; });
    // A class without a row gives an empty string, not an error, so a tooltip would show a blank
    // second line.
    return it == std::end(Descriptions) ? std::string() : std::string(it->text);
}

// The slot indexes PaletteItems without a range check, so callers must pass a valid one.
std::string paletteCaption(int slot) {
    if (slot == paletteSlotOf(PartClass::AudioAnalyser, 0)) return AudioAnalyserCaption;
    return PaletteItems[slot].caption;
}

std::string paletteToolTip(int slot, const std::string &caption) {
    const PaletteItem &item = PaletteItems[slot];
    return caption + "\n" + partDescription(item.cls, item.normallyClosed) +
           "\n单击放到画布的空处，或拖到画布上要放的位置。";
}

// The range test guards both uses of the slot as an index. A part outside the palette range falls
// back to its own name, and false goes in as the variant flag.
std::string partToolTip(const Circuit &circuit, const Part *part) {
    const int slot = circuit.slotOf(part);
    const bool placedFromPalette = slot >= 0 && slot < PaletteSlotCount;
    return (placedFromPalette ? paletteCaption(slot) : part->name) + "\n" +
           partDescription(part->kind, placedFromPalette && PaletteItems[slot].normallyClosed);
}
