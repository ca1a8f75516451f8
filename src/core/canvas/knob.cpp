#include "canvas/knob.h"

#include "canvas/hit_test.h"

#include <algorithm>
#include <cmath>

namespace {

// "Nearest" compares strictly against a best that starts at the largest double
// the arithmetic was written for, so the first of equals wins.
constexpr double kFar = 1.7e308;

double dist(PointF a, PointF b) {
    return std::hypot(a.x() - b.x(), a.y() - b.y());
}

// Length of the polyline from its first point to point `upTo`.
double lengthTo(const std::vector<Point> &track, int upTo) {
    double len = 0.0;
    for (int i = 1; i <= upTo; ++i) len += dist(track[i - 1], track[i]);
    return len;
}

// Halves to even, as the knob arithmetic has always rounded.
int roundEven(double v) {
    return int(std::nearbyint(v));
}

} // namespace

KnobPlacement placeSlideKnob(const std::vector<Point> &track, PointF target) {
    KnobPlacement out;
    const int n = int(track.size());
    if (n < 2) return out;
    const double total = lengthTo(track, n - 1);
    if (!(total > 0.0)) return out;

    double best = kFar;
    int bestSeg = 0;
    PointF bestPoint = track[0];
    for (int i = 0; i + 1 < n; ++i) {
        const PointF q = nearestOnSegment(target, track[i], track[i + 1]);
        const double d = dist(q, target);
        if (d < best) {
            best = d;
            bestSeg = i;
            bestPoint = q;
        }
    }
    out.valid = true;
    out.point = Point(roundEven(bestPoint.x()), roundEven(bestPoint.y()));
    const double along = lengthTo(track, bestSeg) + dist(track[bestSeg], out.point);
    out.value = std::clamp(along / total, 0.0, 1.0);
    return out;
}

KnobPlacement placeStepKnob(const std::vector<Point> &track, PointF target) {
    KnobPlacement out;
    const int n = int(track.size());
    if (n < 2) return out;
    const double total = lengthTo(track, n - 1);
    if (!(total > 0.0)) return out;

    double best = kFar;
    int bestIndex = 0;
    for (int i = 0; i < n; ++i) {
        const double d = dist(track[i], target);
        if (d < best) {
            best = d;
            bestIndex = i;
        }
    }
    out.valid = true;
    out.point = track[bestIndex];
    out.value = lengthTo(track, bestIndex) / total;
    return out;
}
