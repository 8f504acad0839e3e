/*
 * Builds the sphere cap mesh and writes meshes as OBJ text. The pole is point 0 and the rings
 * follow from the top down, 385 points in all.
 */
#include "markerTestScalps.h"

#include "mesh/ScalpMesh.h"

#include <QFile>
#include <QTextStream>

#include <cmath>
#include <numbers>
#include <vector>

namespace velloran::app::toolstest {

std::shared_ptr<const ScalpMesh> sphereCapScalp(float scale) {
    constexpr int rings = 12, segments = 32;
    constexpr double maxPolar = std::numbers::pi / 3.0;
    std::vector<Vec3f> points{{0.0f, scale, 0.0f}};
    for (int ring = 1; ring <= rings; ++ring) {
        // Rings are 5 degrees apart, so ring 12 lies at 60 degrees.
        const double polar = maxPolar * ring / rings;
        for (int s = 0; s < segments; ++s) {
            const double azimuth = 2.0 * std::numbers::pi * s / segments;
            points.push_back({float(scale * std::sin(polar) * std::sin(azimuth)),
                              float(scale * std::cos(polar)),
                              float(scale * std::sin(polar) * std::cos(azimuth))});
        }
    }
    // The modulo closes the ring: vertex(1, 32) is vertex(1, 0), point 1, and vertex(2, 0) is
    // point 33.
    auto vertex = [](int ring, int s) { return 1 + (ring - 1) * segments + s % segments; };
    std::vector<ScalpMesh::Triangle> triangles;
    for (int s = 0; s < segments; ++s)
        triangles.push_back({0, vertex(1, s), vertex(1, s + 1)});
    for (int ring = 1; ring < rings; ++ring)
        for (int s = 0; s < segments; ++s) {
            // Both halves of the quad wind counterclockwise seen from outside, like the fan at the
            // pole, so the normals agree.
            triangles.push_back({vertex(ring, s), vertex(ring + 1, s), vertex(ring + 1, s + 1)});
            triangles.push_back({vertex(ring, s), vertex(ring + 1, s + 1), vertex(ring, s + 1)});
        }
    return std::make_shared<const ScalpMesh>(std::move(points), std::move(triangles));
}

bool writeObjScalp(const ScalpMesh& mesh, const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text))
        return false;
    QTextStream out(&file);
    // QTextStream writes six significant digits by default, so points read back can differ
    // slightly.
    for (const Vec3f& p : mesh.points())
        out << "v " << p.x << ' ' << p.y << ' ' << p.z << '\n';
    // OBJ counts vertices from 1.
    for (const ScalpMesh::Triangle& t : mesh.triangles())
        out << "f " << t[0] + 1 << ' ' << t[1] + 1 << ' ' << t[2] + 1 << '\n';
    return true;
}

} // namespace velloran::app::toolstest
