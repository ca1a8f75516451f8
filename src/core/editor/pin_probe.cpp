#include "editor/pin_probe.h"

#include "base/text.h"
#include "circuit/catalog.h"

#include <fmt/format.h>

#include <algorithm>

namespace {
std::string pinLabel(const PinRecord *r) {
    const PartClassInfo &info = classInfo(r->Owner->kind);
    if (r->Index < 0 || r->Index >= int(info.pins.size())) return std::to_string(r->Index);
    return info.pins[r->Index].label;
}

std::string readingText(const Circuit &c, const CanvasObject *pin) {
    const NetReading r = c.ReadNetReading(pin);
    switch (r.Kind) {
    case NET_UNDRIVEN: return "悬空（没有输出驱动）";
    case NET_CONFLICT: return "冲突（PWM 输出与其它输出接在一起）";
    case NET_SERVO_PWM: return fmt::format("舵机 PWM，占空比 {:.3f}", r.Value);
    case NET_MOTOR_PWM: return fmt::format("电机 PWM，占空比 {:.3f}", r.Value);
    default: break;
    }
    const bool high = c.ReadNetLevel(pin) == 1;
    const std::string level = high ? "高电平 1" : "低电平 0";
    if (r.Value == 0.0 || r.Value == 1.0) return level;
    // fmt writes a decimal point whatever the locale.
    return fmt::format("{:.2f} 伏（{}）", r.Value * 5.0, level);
}
} // namespace

std::string pinTitle(const CanvasObject *pin) {
    const PinRecord *r = pin ? pin->Record : nullptr;
    if (!r || !r->Owner) return {};
    return fmt::format("{} 的引脚 {}", r->Owner->Name, pinLabel(r));
}

std::string describePin(const Circuit &circuit, const CanvasObject *pin) {
    const std::string title = pinTitle(pin);
    if (title.empty()) return {};
    std::vector<std::string> drivers;
    for (const CanvasObject *o : circuit.netMembers(pin)) {
        const PinRecord *r = o->Record;
        if (!r || !r->Owner) continue;
        if (!isPlainDriver(r->Kind) && !isPwmDriver(r->Kind)) continue;
        // A part with one pin is named alone: "VCC", not "VCC VCC".
        drivers.push_back(r->Owner->pinCount() == 1
                              ? r->Owner->Name
                              : fmt::format("{} {}", r->Owner->Name, pinLabel(r)));
    }
    constexpr std::size_t kListed = 4;
    std::string driven = "无";
    if (!drivers.empty()) {
        const std::size_t shown = std::min(drivers.size(), kListed);
        driven = joinStrings({drivers.begin(), drivers.begin() + std::ptrdiff_t(shown)}, "、");
    }
    if (drivers.size() > kListed) driven += fmt::format(" 等 {} 个", drivers.size());
    return fmt::format("{}\n{}\n驱动：{}", title, readingText(circuit, pin), driven);
}
