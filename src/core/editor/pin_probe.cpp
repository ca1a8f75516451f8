/*
 * Builds the Chinese text shown for a pin from the circuit's net state. pinTitle follows the pin's
 * record to its owner and yields an empty string when either is missing, and describePin uses that
 * as its test for "not a pin". Past that test it adds the net's reading and walks the net's
 * members for outputs that drive it. Nothing is stored between calls.
 */
#include "editor/pin_probe.h"

#include "base/text.h"
#include "circuit/catalog.h"

#include <fmt/format.h>

#include <algorithm>

namespace {
std::string pinLabel(const PinRecord *r) {
    const PartClassInfo &info = classInfo(r->owner->kind);
    // An index outside the catalog's pin list is shown as its number instead of reading past the
    // list.
    if (r->index < 0 || r->index >= int(info.pins.size())) return std::to_string(r->index);
    return info.pins[r->index].label;
}

std::string readingText(const Circuit &c, const CanvasObject *pin) {
    const NetReading r = c.readNetReading(pin);
    switch (r.kind) {
    case NET_UNDRIVEN: return "悬空（没有输出驱动）";
    case NET_CONFLICT: return "冲突（PWM 输出与其它输出接在一起）";
    case NET_SERVO_PWM: return fmt::format("舵机 PWM，占空比 {:.3f}", r.value);
    case NET_MOTOR_PWM: return fmt::format("电机 PWM，占空比 {:.3f}", r.value);
    default: break;
    }
    // The remaining kinds show a level. A value strictly between 0 and 1 is also scaled to 5 V, so
    // 0.5 reads as 2.50 伏 with the level in brackets.
    const bool high = c.readNetLevel(pin) == 1;
    const std::string level = high ? "高电平 1" : "低电平 0";
    if (r.value == 0.0 || r.value == 1.0) return level;
    // fmt writes a decimal point whatever the locale.
    return fmt::format("{:.2f} 伏（{}）", r.value * 5.0, level);
}
} // namespace

std::string pinTitle(const CanvasObject *pin) {
    const PinRecord *r = pin ? pin->record : nullptr;
    if (!r || !r->owner) return {};
    return fmt::format("{} 的引脚 {}", r->owner->name, pinLabel(r));
}

std::string describePin(const Circuit &circuit, const CanvasObject *pin) {
    const std::string title = pinTitle(pin);
    if (title.empty()) return {};
    std::vector<std::string> drivers;
    for (const CanvasObject *o : circuit.netMembers(pin)) {
        const PinRecord *r = o->record;
        if (!r || !r->owner) continue;
        if (!isPlainDriver(r->kind) && !isPwmDriver(r->kind)) continue;
        // A part with one pin is named alone: "VCC", not "VCC VCC".
        drivers.push_back(r->owner->pinCount() == 1
                              ? r->owner->name
                              : fmt::format("{} {}", r->owner->name, pinLabel(r)));
    }
    constexpr std::size_t kListed = 4;
    std::string driven = "无";
    if (!drivers.empty()) {
        const std::size_t shown = std::min(drivers.size(), kListed);
        driven = joinStrings({drivers.begin(), drivers.begin() + std::ptrdiff_t(shown)}, "、");
    }
    // The count is the total, not the remainder: six drivers list four names and then 等 6 个.
    if (drivers.size() > kListed) driven += fmt::format(" 等 {} 个", drivers.size());
    return fmt::format("{}\n{}\n驱动：{}", title, readingText(circuit, pin), driven);
}
