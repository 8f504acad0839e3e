/*
 * Builds a sphere as OBJ text, writes it to a file and has a window load that file as a prop, so
 * tests get a mesh of known shape through the ordinary import.
 */
#include "propObjFixtures.h"

#include "app/window/MainWindow.h"

#include <QDir>
#include <QString>

#include <cmath>
#include <fstream>
#include <numbers>
#include <sstream>
#include <stdexcept>

namespace velloran::app::windowtest {

std::string sphereObj(const std::string& name, Vec3f centre, float radius, int rings,
                      int segments) {
    std::ostringstream obj;
    obj << "o " << name << "\n";
    auto vertex = [&](double theta, double phi) {
        obj << "v " << centre.x + radius * std::sin(theta) * std::cos(phi) << ' '
            << centre.y + radius * std::cos(theta) << ' '
            << centre.z + radius * std::sin(theta) * std::sin(phi) << "\n";
    };
    // Faces refer to vertices by the order they are written in, counted from 1: first the pole at
    // +y, then the rings, last the other pole. With 8 rings and 16 segments the last index is 2 +
    // 7 * 16 = 114.
    vertex(0.0, 0.0);
    for (int ring = 1; ring < rings; ++ring)
        for (int segment = 0; segment < segments; ++segment)
            vertex(std::numbers::pi * ring / rings, 2.0 * std::numbers::pi * segment / segments);
    vertex(std::numbers::pi, 0.0);
    const int south = 2 + (rings - 1) * segments;
    // The remainder closes the seam: segment 16 of 16 is segment 0 again, so no vertex is written
    // twice.
    auto ringPoint = [&](int ring, int segment) {
        return 2 + (ring - 1) * segments + segment % segments;
    };
    auto face = [&](int a, int b, int c) { obj << "f " << a << ' ' << b << ' ' << c << "\n"; };
    // Each segment gives one triangle at either pole and two for each gap between rings. For 8 and
    // 16 that is 16 * (2 + 2 * 6) = 224, the number sphereObjTriangles() returns.
    for (int segment = 0; segment < segments; ++segment) {
        face(1, ringPoint(1, segment + 1), ringPoint(1, segment));
        for (int ring = 1; ring + 1 < rings; ++ring) {
            const int a0 = ringPoint(ring, segment);
            const int a1 = ringPoint(ring, segment + 1);
            const int b0 = ringPoint(ring + 1, segment);
            const int b1 = ringPoint(ring + 1, segment + 1);
            face(a0, b1, b0);
            face(a0, a1, b1);
        }
        face(ringPoint(rings - 1, segment), ringPoint(rings - 1, segment + 1), south);
    }
    return obj.str();
}

int sphereObjTriangles(int rings, int segments) { return 2 * segments * (rings - 1); }

void writeTextFile(const std::string& path, const std::string& text) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file << text;
    // A failed open leaves the stream in a failed state through the write, so this check reports
    // it too.
    if (!file)
        throw std::runtime_error("cannot write " + path);
}

bool addSphereProp(MainWindow& window, const QString& folder, const std::string& name, Vec3f centre,
                   float radius) {
    const QString path = QDir(folder).filePath(QString::fromStdString(name) + ".obj");
    writeTextFile(path.toStdString(), sphereObj(name, centre, radius, 8, 16));
    return window.parts().props.addProp(path, QStringLiteral("clay"), 0);
}

} // namespace velloran::app::windowtest
