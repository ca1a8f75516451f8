// Motor and servo: both look at the PWM pins on their nets, which a plain
// reading ignores.

#include "circuit/behaviour_steps.h"

#include <cmath>

namespace {
struct TerminalNet {
    int plain = 0;
    int motorPwm = 0;
    double pwmValue = 0.0;
    bool high = true; // wired AND; no plain driver counts as high
};

TerminalNet inspect(const Circuit &c, const CanvasObject *pin) {
    TerminalNet t;
    for (const CanvasObject *o : c.netMembers(pin)) {
        const PinRecord *r = o->record;
        if (!r) continue;
        if (r->kind == ANALOG_OUT) {
            ++t.plain;
            t.high = t.high && r->value >= 0.5;
        } else if (r->kind == DIGITAL_OUT) {
            ++t.plain;
            t.high = t.high && r->level >= 1;
        } else if (r->kind == MOTOR_PWM_OUT) {
            ++t.motorPwm;
            t.pwmValue = r->value;
        }
    }
    return t;
}
} // namespace

void stepMotor(Circuit &c, Motor *m, double dt, double rate) {
    const TerminalNet a = inspect(c, m->pins[0]);
    const TerminalNet b = inspect(c, m->pins[1]);
    auto turn = [&](float speed, std::uint8_t forward) {
        m->speed = speed;
        m->forward = forward;
        const double step = dt * rate * double(speed);
        m->angle = float(forward ? m->angle + step : m->angle - step);
        m->body->repaintObject(); // every turning step, even by a tiny angle
    };
    if (a.motorPwm == 0 && a.plain > 0 && b.motorPwm == 1 && b.plain == 0) {
        if (!a.high) turn(float(b.pwmValue), 1);
    } else if (b.motorPwm == 0 && b.plain > 0 && a.motorPwm == 1 && a.plain == 0) {
        if (!b.high) turn(float(a.pwmValue), 0);
    } else if (a.motorPwm == 0 && b.motorPwm == 0 && a.plain > 0 && b.plain > 0) {
        if (a.high && !b.high)
            turn(1.0f, 0);
        else if (b.high && !a.high)
            turn(1.0f, 1);
    }
    // Any other wiring leaves the motor where it is.
}

void stepServo(Circuit &c, Servo *s) {
    const PinRecord *pwm = nullptr;
    int count = 0;
    for (const CanvasObject *o : c.netMembers(s->pins[0])) {
        const PinRecord *r = o->record;
        if (r && r->kind == SERVO_PWM_OUT) {
            pwm = r;
            ++count;
        }
    }
    if (count != 1) return; // none, or a conflict: the horn stays put
    const double x = pwm->value;
    const double angle = x * 180.0 - 90.0;
    // Whole degrees, ties to even: a change too small to see is ignored.
    if (std::nearbyint(angle) == std::nearbyint(double(s->angle))) return;
    s->position = float(x);
    s->angle = float(angle);
    s->body->repaintObject();
}
