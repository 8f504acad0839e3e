#include "sampleHeadObj.h"

#include "SampleHead.h"

#include <cmath>
#include <cstdio>

namespace velloran::app {
namespace {

constexpr int ringCount = 32;
constexpr int ringSegments = 64;

// OBJ indices (from 1) of the crown and of ring k (1 to ringCount), segment j.
int crownIndex() { return 1; }
int ringIndex(int k, int j) { return 2 + (k - 1) * ringSegments + j % ringSegments; }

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
    std::string text =
        "# The Velloran sample's scalp: the cap of an ellipsoid head (cm, Y up, face "
        "+Z), remade by scripts/make-sample\n";
    appendLine(text, "v %.6f %.6f %.6f\n", 0.0, SampleHead::up, 0.0);
    for (int k = 1; k <= ringCount; ++k)
        for (int j = 0; j < ringSegments; ++j) {
            const double azimuth = turn * j / ringSegments;
            const double share = double(k) / ringCount;
            const Vec3f p = SampleHead::point(share * SampleHead::hairlinePolar(azimuth), azimuth);
            appendLine(text, "v %.6f %.6f %.6f\n", p.x, p.y, p.z);
        }
    appendLine(text, "vt %.6f %.6f\n", 0.5, 0.5);
    for (int k = 1; k <= ringCount; ++k)
        for (int j = 0; j < ringSegments; ++j) {
            const double azimuth = turn * j / ringSegments;
            const double radius = 0.5 * k / ringCount;
            appendLine(text, "vt %.6f %.6f\n", 0.5 + radius * std::cos(azimuth),
                       0.5 + radius * std::sin(azimuth));
        }
    // Counter-clockwise seen from outside.
    for (int j = 0; j < ringSegments; ++j)
        appendFace(text, crownIndex(), ringIndex(1, j + 1), ringIndex(1, j));
    for (int k = 1; k < ringCount; ++k)
        for (int j = 0; j < ringSegments; ++j) {
            appendFace(text, ringIndex(k, j), ringIndex(k + 1, j + 1), ringIndex(k + 1, j));
            appendFace(text, ringIndex(k, j), ringIndex(k, j + 1), ringIndex(k + 1, j + 1));
        }
    return text;
}

} // namespace velloran::app
