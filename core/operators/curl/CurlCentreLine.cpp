#include "operators/curl/CurlCentreLine.h"

#include "strands/detail/Vec3x4.h"

#include <algorithm>
#include <cmath>

namespace velloran {

Vec3f hermitePoint(const HermiteCurve& c, std::size_t j, float t) {
    const Vec3f& p0 = c.points[j];
    const Vec3f& p1 = c.points[j + 1];
    const float len = c.lengths[j];
    return p0 + (p1 - p0) * ((3.0f - 2.0f * t) * t * t) +
           c.tangents[j] * (len * t * (1.0f - t) * (1.0f - t)) +
           c.tangents[j + 1] * (len * t * t * (t - 1.0f));
}

Vec3f hermiteDerivative(const HermiteCurve& c, std::size_t j, float t) {
    const float len = c.lengths[j];
    return (c.points[j + 1] - c.points[j]) * (6.0f * t * (1.0f - t)) +
           c.tangents[j] * (len * (1.0f - 3.0f * t) * (1.0f - t)) +
           c.tangents[j + 1] * (len * (3.0f * t - 2.0f) * t);
}

float hermiteLength(const HermiteCurve& c, std::size_t j, float t) {
    return (length(hermiteDerivative(c, j, 0.21132487f * t)) +
            length(hermiteDerivative(c, j, 0.7886751f * t))) *
           t * 0.5f;
}

namespace {

using detail::Float4;
using detail::Vec3x4;

static_assert(sizeof(Vec3f) == 3 * sizeof(float),
              "rows of four floats span a vector and the next x");

// v[0] to v[3] as lanes: three rows read whole (each a float past its vector, still inside
// the four), then turned into columns.
Vec3x4 gatherFour(const Vec3f* v) {
    Float4 r0 = detail::load4(&v[0].x);
    Float4 r1 = detail::load4(&v[1].x);
    Float4 r2 = detail::load4(&v[2].x);
    Float4 r3 = detail::lanes(v[3].x, v[3].y, v[3].z, 0.0f);
    detail::transpose4(r0, r1, r2, r3);
    return {r0, r1, r2};
}

// The lanes into out[0] to out[3]: each row's spare float lands on the next vector's x, which
// the next row then writes; the last is written by its three floats.
void scatterFour(const Vec3x4& v, Vec3f* out) {
    Float4 r0 = v.x;
    Float4 r1 = v.y;
    Float4 r2 = v.z;
    Float4 r3 = detail::broadcast(0.0f);
    detail::transpose4(r0, r1, r2, r3);
    detail::store4(&out[0].x, r0);
    detail::store4(&out[1].x, r1);
    detail::store4(&out[2].x, r2);
    float last[4];
    detail::store4(last, r3);
    out[3] = {last[0], last[1], last[2]};
}

// Lane k is a / s, or zero where s is not above 0.
Vec3x4 dividedWherePositive(const Vec3x4& a, Float4 s) {
    const detail::Mask4 positive = s > detail::broadcast(0.0f);
    const Float4 zero = detail::broadcast(0.0f);
    return {select(positive, a.x / s, zero), select(positive, a.y / s, zero),
            select(positive, a.z / s, zero)};
}

} // namespace

// Four chords and four tangents at a time: the lanes' square roots and divisions are the
// scalar ones' bits at a quarter of the divider's turns (they were 7 % of a 1M Clump drag).
[[gnu::flatten]] void besselTangents(const Vec3f* p, std::size_t n, Vec3f* dir, float* len,
                                     Vec3f* tangent) {
    if (n < 2)
        return;
    std::size_t j = 0;
    for (; j + 4 < n; j += 4) {
        const Vec3x4 d = gatherFour(p + j + 1) - gatherFour(p + j);
        const Float4 l = detail::sqrt4(dot(d, d));
        detail::store4(len + j, l);
        scatterFour(dividedWherePositive(d, l), dir + j);
    }
    for (; j + 1 < n; ++j) {
        const Vec3f d = p[j + 1] - p[j];
        len[j] = length(d);
        dir[j] = len[j] > 0.0f ? d / len[j] : Vec3f{};
    }
    if (n == 2) {
        tangent[0] = tangent[1] = dir[0];
        return;
    }
    const auto end = [&](std::size_t near, std::size_t far) {
        const float sum = len[near] + len[far];
        return sum > 0.0f ? dir[near] + (dir[near] - dir[far]) * (len[near] / sum) : dir[near];
    };
    tangent[0] = end(0, 1);
    j = 1;
    for (; j + 4 < n; j += 4) {
        const Float4 before = detail::load4(len + j - 1);
        const Float4 after = detail::load4(len + j);
        const Vec3x4 blend = gatherFour(dir + j - 1) * after + gatherFour(dir + j) * before;
        scatterFour(dividedWherePositive(blend, before + after), tangent + j);
    }
    for (; j + 1 < n; ++j) {
        const float sum = len[j - 1] + len[j];
        tangent[j] = sum > 0.0f ? (dir[j - 1] * len[j] + dir[j] * len[j - 1]) / sum : Vec3f{};
    }
    tangent[n - 1] = end(n - 2, n - 3);
}

void buildCentreLine(CurlCentreLine& line, const Vec3f* points, uint64_t n) {
    line.points = points;
    line.count = n;
    const std::size_t chords = n > 0 ? n - 1 : 0;
    line.directions.resize(chords);
    line.lengths.resize(chords);
    line.tangents.resize(n > 1 ? n : 0);
    besselTangents(points, n, line.directions.data(), line.lengths.data(), line.tangents.data());
}

Vec3f centreLinePoint(const CurlCentreLine& line, float u) {
    if (line.count == 0)
        return {};
    if (line.count == 1)
        return line.points[0];
    const float x = static_cast<float>(line.count - 1) * u;
    const std::size_t j = segmentIndex(x, line.count - 1);
    const float t = x - static_cast<float>(j);
    return t == 0.0f ? line.points[j] : hermitePoint(line.curve(), j, t);
}

} // namespace velloran
