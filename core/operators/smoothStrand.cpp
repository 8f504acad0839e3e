#include "operators/smoothStrand.h"

#include "operators/ProfileTable.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace velloran {

namespace {

using Vec3d = SmoothingScratch::Vec3d;

Vec3d toDouble(const Vec3f& v) { return {v.x, v.y, v.z}; }
Vec3f toFloat(const Vec3d& v) {
    return {static_cast<float>(v.x), static_cast<float>(v.y), static_cast<float>(v.z)};
}
Vec3d operator+(const Vec3d& a, const Vec3d& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
Vec3d operator-(const Vec3d& a, const Vec3d& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vec3d operator*(const Vec3d& a, double s) { return {a.x * s, a.y * s, a.z * s}; }
Vec3d operator/(const Vec3d& a, double s) { return {a.x / s, a.y / s, a.z / s}; }

template <class T>
T* sized(std::vector<T>& array, std::size_t n) {
    if (array.size() < n)
        array.resize(n);
    return array.data();
}

// Fills arc[0 .. n) with the arc length to each point (segments in single precision); returns
// the total.
double arcLengths(const Vec3f* p, std::size_t n, double* arc) {
    arc[0] = 0.0;
    for (std::size_t k = 1; k < n; ++k)
        arc[k] = arc[k - 1] + static_cast<double>(length(p[k] - p[k - 1]));
    return arc[n - 1];
}

// m + 1 samples at arc lengths j x step, the last the polyline's tip itself.
void sampleEvenly(const Vec3f* p, std::size_t n, const double* arc, double step, uint32_t m,
                  Vec3d* samples) {
    std::size_t k = 1;
    for (uint32_t j = 0; j < m; ++j) {
        const double x = j * step;
        while (k + 1 < n && x > arc[k])
            ++k;
        const double segment = arc[k] - arc[k - 1];
        const double t = segment > 0.0 ? std::clamp((x - arc[k - 1]) / segment, 0.0, 1.0) : 1.0;
        samples[j] = toDouble(p[k - 1]) + (toDouble(p[k]) - toDouble(p[k - 1])) * t;
    }
    samples[m] = toDouble(p[n - 1]);
}

// The integral from 0 of the periodic step function whose value on [j, j + 1) is steps[j mod
// count], at x = j + offset for j = 0, 1, ...: offset splits into a whole and a fractional part
// once, so each next x only steps a cell on. x is exact in double precision (offset is 0.5 plus
// a float times the sample count), so this gives the bits of the direct floor-and-wrap formula.
class PeriodicIntegral {
public:
    PeriodicIntegral(const Vec3d* steps, const Vec3d* sums, std::size_t count, double offset)
        : steps_(steps), sums_(sums), count_(static_cast<int64_t>(count)) {
        const double whole = std::floor(offset);
        fraction_ = offset - whole;
        const auto first = static_cast<int64_t>(whole);
        periods_ = first >= 0 ? first / count_ : -((-first + count_ - 1) / count_);
        cell_ = first - periods_ * count_;
    }

    // The integral at the next x.
    Vec3d next() {
        const auto i = static_cast<std::size_t>(cell_);
        const Vec3d value =
            sums_[count_] * static_cast<double>(periods_) + sums_[i] + steps_[i] * fraction_;
        if (++cell_ == count_) {
            cell_ = 0;
            ++periods_;
        }
        return value;
    }

private:
    const Vec3d* steps_;
    const Vec3d* sums_;
    int64_t count_;
    double fraction_ = 0.0;
    int64_t periods_ = 0;
    int64_t cell_ = 0;
};

// One pass of a periodic moving average of width w over the count steps: each new step is the
// mean of the step function over a window centred on the middle of its entry.
void averagePass(const Vec3d* steps, std::size_t count, double w, Vec3d* sums, Vec3d* out) {
    sums[0] = Vec3d{};
    for (std::size_t j = 0; j < count; ++j)
        sums[j + 1] = sums[j] + steps[j];
    PeriodicIntegral upper(steps, sums, count, 0.5 + w / 2.0);
    PeriodicIntegral lower(steps, sums, count, 0.5 - w / 2.0);
    for (std::size_t j = 0; j < count; ++j) {
        const Vec3d high = upper.next();
        out[j] = (high - lower.next()) / w;
    }
}

} // namespace

uint32_t smoothingSamples(float scale) {
    const float wanted = std::ceil(4.0f / std::max(0.001f, scale));
    return static_cast<uint32_t>(std::clamp(wanted, 8.0f, 128.0f));
}

void smoothedShape(const Vec3f* p, std::size_t n, float scale, uint32_t m, Vec3f* q,
                   SmoothingScratch& scratch) {
    std::copy(p, p + n, q);
    if (n < 2)
        return;
    double* arc = sized(scratch.arcLengths, n);
    const double total = arcLengths(p, n, arc);
    if (!(total > 0.0))
        return;
    const double step = total / m;
    Vec3d* samples = sized(scratch.samples, m + 1);
    sampleEvenly(p, n, arc, step, m, samples);

    // The steps, mirrored behind themselves so that the average wraps without a jump.
    const std::size_t count = 2 * std::size_t{m};
    Vec3d* steps = sized(scratch.differences, count);
    Vec3d* next = sized(scratch.filtered, count);
    Vec3d* sums = sized(scratch.sums, count + 1);
    for (uint32_t j = 0; j < m; ++j) {
        steps[j] = samples[j + 1] - samples[j];
        steps[count - 1 - j] = steps[j];
    }
    const double window = std::min(static_cast<double>(count), 2.0 * scale * m);
    for (int pass = 0; pass < 3; ++pass) {
        averagePass(steps, count, window, sums, next);
        std::swap(steps, next);
    }

    // The filtered curve through the first m steps, rebuilt with the polyline's segment lengths.
    Vec3d* curve = sums;
    curve[0] = Vec3d{};
    for (uint32_t j = 0; j < m; ++j)
        curve[j + 1] = curve[j] + steps[j];
    const auto curveAt = [&](double u) {
        const auto i = std::min<std::size_t>(m - 1, static_cast<std::size_t>(std::floor(u)));
        return curve[i] + steps[i] * (u - static_cast<double>(i));
    };
    Vec3d before = curveAt(0.0);
    for (std::size_t k = 1; k < n; ++k) {
        const Vec3d at = curveAt(std::clamp(arc[k] / step, 0.0, static_cast<double>(m)));
        const auto segment = static_cast<float>(arc[k] - arc[k - 1]);
        const Vec3f d = toFloat(at - before);
        const float dLength = length(d);
        Vec3f direction;
        if (dLength > segment * 1e-6f)
            direction = d / dLength;
        else if (segment > 0.0f)
            direction = (p[k] - p[k - 1]) / segment;
        q[k] = q[k - 1] + segment * direction;
        before = at;
    }
}

void smoothStrand(Vec3f* p, std::size_t n, float strength, const ProfileTable& profile, float scale,
                  uint32_t samples, SmoothingScratch& scratch) {
    if (n < 3)
        return;
    const float s = std::clamp(strength, 0.0f, 1.0f);
    if (!(s > 0.0f))
        return;
    float* lengths = sized(scratch.segmentLengths, n);
    for (std::size_t k = 1; k < n; ++k)
        lengths[k] = length(p[k] - p[k - 1]);
    Vec3f* q = sized(scratch.smoothed, n);
    smoothedShape(p, n, scale, samples, q, scratch);
    for (std::size_t k = 1; k < n; ++k) {
        const float w = std::clamp(profile.at(k, n), 0.0f, 1.0f);
        p[k] = p[k] + (q[k] - p[k]) * s * w;
    }
    Vec3f anchor = p[0];
    for (std::size_t k = 1; k < n; ++k) {
        const Vec3f d = p[k] - anchor;
        const float l = length(d);
        p[k] = l > lengths[k] * 1e-6f ? anchor + d * (lengths[k] / l) : anchor + (q[k] - q[k - 1]);
        anchor = p[k];
    }
}

} // namespace velloran
