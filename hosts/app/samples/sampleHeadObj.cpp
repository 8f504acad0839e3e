/*
 * Writes the head mesh as OBJ text from rings of points around the crown. The position and the UV
 * of a vertex are computed separately but emitted in the same order, crown first and then ring by
 * ring, so that one index serves both in a face. The index functions encode that order, and the
 * loops must keep to it.
 */
#include "sampleHeadObj.h"

#include "SampleHead.h"

#include <cmath>
#include <cstdio>

namespace velloran::app {
namespace {

// Rings about the crown: the scalp's down to the hairline, the face's down to the jaw, then the
// neck's.
constexpr int scalpRings = 32;
// With these counts there are 52 rings of 64 points, so 1 + 52 * 64 = 3329 vertices.
constexpr int faceRings = 14;
constexpr int neckRings = 6;
constexpr int ringCount = scalpRings + faceRings + neckRings;
constexpr int ringSegments = 64;

// OBJ indices (from 1) of the crown and of ring k (1 to ringCount), segment j.
int crownIndex() { return 1; }
// Ring 1 starts at 2 and ring 2 at 66. The remainder turns segment 64 back into segment 0, closing
// each ring without a second copy of its first point.
int ringIndex(int k, int j) { return 2 + (k - 1) * ringSegments + j % ringSegments; }

// The three stretches meet exactly: k = 32 lands on the hairline, k = 46 on the jaw and k = 52 on
// neckBottom.
Vec3f ringPoint(int k, double azimuth) {
    const double hairline = SampleHead::hairlinePolar(azimuth);
    if (k <= scalpRings)
        return SampleHead::point(hairline * k / scalpRings, azimuth);
    if (k <= scalpRings + faceRings) {
        const double share = double(k - scalpRings) / faceRings;
        return SampleHead::point(hairline + (SampleHead::jawPolar - hairline) * share, azimuth);
    }
    const Vec3f jaw = SampleHead::point(SampleHead::jawPolar, azimuth);
    const float share = float(k - scalpRings - faceRings) / neckRings;
    return Vec3f{jaw.x, jaw.y + (SampleHead::neckBottom - jaw.y) * share, jaw.z};
}

// The hair's disc takes most of the map; the face and the neck share the rim.
double ringUvRadius(int k) {
    // Grows evenly within each stretch: k = 16 gives 0.2, k = 32 gives 0.4, k = 46 gives 0.47 and
    // k = 52 gives 0.5.
    if (k <= scalpRings)
        return sampleHairlineUvRadius * k / scalpRings;
    if (k <= scalpRings + faceRings)
        return sampleHairlineUvRadius + 0.07 * (k - scalpRings) / faceRings;
    return sampleHairlineUvRadius + 0.07 + 0.03 * (k - scalpRings - faceRings) / neckRings;
}

// A format with two numbers ignores c, so this serves both the "v" and the "vt" lines.
void appendLine(std::string& text, const char* format, double a, double b, double c = 0.0) {
    char line[96];
    std::snprintf(line, sizeof line, format, a, b, c);
    text += line;
}

void appendFace(std::string& text, int a, int b, int c) {
    char line[64];
    std::snprintf(line, sizeof line, "f %d/%d %d/%d %d/%d\n", a, a, b, b, c, c);
    text += line;
}

} // namespace

std::string sampleHeadObj() {
    constexpr double turn = 6.28318530717958647692;
    std::string text = "# The Velloran sample's head: an ellipsoid and its neck (cm, Y up, face "
                       "+Z), remade by scripts/make-sample\n";
    appendLine(text, "v %.6f %.6f %.6f\n", 0.0, SampleHead::up, 0.0);
    for (int k = 1; k <= ringCount; ++k)
        for (int j = 0; j < ringSegments; ++j) {
            const Vec3f p = ringPoint(k, turn * j / ringSegments);
            appendLine(text, "v %.6f %.6f %.6f\n", p.x, p.y, p.z);
        }
    appendLine(text, "vt %.6f %.6f\n", 0.5, 0.5);
    for (int k = 1; k <= ringCount; ++k)
        for (int j = 0; j < ringSegments; ++j) {
            const double azimuth = turn * j / ringSegments;
            const double radius = ringUvRadius(k);
            appendLine(text, "vt %.6f %.6f\n", 0.5 + radius * std::cos(azimuth),
                       0.5 + radius * std::sin(azimuth));
        }
    // Counter-clockwise seen from outside.
    for (int j = 0; j < ringSegments; ++j)
        appendFace(text, crownIndex(), ringIndex(1, j + 1), ringIndex(1, j));
    // Stops one ring early because each quad reaches to ring k + 1. The last ring gets no cap, so
    // the neck is open at the bottom.
    for (int k = 1; k < ringCount; ++k)
        for (int j = 0; j < ringSegments; ++j) {
            appendFace(text, ringIndex(k, j), ringIndex(k + 1, j + 1), ringIndex(k + 1, j));
            appendFace(text, ringIndex(k, j), ringIndex(k, j + 1), ringIndex(k + 1, j + 1));
        }
    return text;
}

} // namespace velloran::app
