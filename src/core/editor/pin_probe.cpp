#include "editor/pin_probe.h"

#include "circuit/catalog.h"

namespace {
QString pinLabel(const PinRecord *r) {
    const PartClassInfo &info = classInfo(r->Owner->kind);
    if (r->Index < 0 || r->Index >= int(info.pins.size())) return QString::number(r->Index);
    return QString::fromUtf8(info.pins[r->Index].label);
}

QString readingText(const Circuit &c, const CanvasObject *pin) {
    const NetReading r = c.ReadNetReading(pin);
    switch (r.Kind) {
    case NET_UNDRIVEN: return QStringLiteral("悬空（没有输出驱动）");
    case NET_CONFLICT: return QStringLiteral("冲突（PWM 输出与其它输出接在一起）");
    case NET_SERVO_PWM:
        return QStringLiteral("舵机 PWM，占空比 %1").arg(QString::number(r.Value, 'f', 3));
    case NET_MOTOR_PWM:
        return QStringLiteral("电机 PWM，占空比 %1").arg(QString::number(r.Value, 'f', 3));
    default: break;
    }
    const bool high = c.ReadNetLevel(pin) == 1;
    const QString level = high ? QStringLiteral("高电平 1") : QStringLiteral("低电平 0");
    if (r.Value == 0.0 || r.Value == 1.0) return level;
    // QString::number writes a decimal point whatever the locale.
    return QStringLiteral("%1 伏（%2）").arg(QString::number(r.Value * 5.0, 'f', 2), level);
}
} // namespace

QString pinTitle(const CanvasObject *pin) {
    const PinRecord *r = pin ? pin->Record : nullptr;
    if (!r || !r->Owner) return QString();
    return QStringLiteral("%1 的引脚 %2").arg(r->Owner->Name, pinLabel(r));
}

QString describePin(const Circuit &circuit, const CanvasObject *pin) {
    const QString title = pinTitle(pin);
    if (title.isEmpty()) return QString();
    QStringList drivers;
    for (const CanvasObject *o : circuit.netMembers(pin)) {
        const PinRecord *r = o->Record;
        if (!r || !r->Owner) continue;
        if (!isPlainDriver(r->Kind) && !isPwmDriver(r->Kind)) continue;
        // A part with one pin is named alone: "VCC", not "VCC VCC".
        drivers << (r->Owner->pinCount() == 1
                        ? r->Owner->Name
                        : QStringLiteral("%1 %2").arg(r->Owner->Name, pinLabel(r)));
    }
    constexpr int kListed = 4;
    QString driven = drivers.isEmpty() ? QStringLiteral("无") : drivers.mid(0, kListed).join(u'、');
    if (drivers.size() > kListed) driven += QStringLiteral(" 等 %1 个").arg(drivers.size());
    return QStringLiteral("%1\n%2\n驱动：%3").arg(title, readingText(circuit, pin), driven);
}
