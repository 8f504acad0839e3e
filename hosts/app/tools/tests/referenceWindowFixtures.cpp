/*
 * Makes the reference window's test data from the unit sphere cap: a groom document, cameras,
 * drawn photos, matching landmarks and stored photo text. CapPhotos ties the photo parts together:
 * for each of three eye points it builds a camera, draws the cap through it and projects landmarks
 * with it, so the true camera behind each photo is known. Its cameras, paths and landmarks share
 * one index. Visibility is judged by treating a point's direction from the origin as its normal,
 * so the mesh must be a sphere cap centred there.
 */
#include "referenceWindowFixtures.h"

#include "file/GroomFile.h"
#include "markerTestScalps.h"
#include "mesh/ScalpMesh.h"
#include "reference/scalpMarkerLocations.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QTest>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>

namespace velloran::app::toolstest {

namespace {

Vec3d toVec3d(const Vec3f& p) { return {p.x, p.y, p.z}; }

// How squarely the camera sees the cap's surface at p (the cap is a unit sphere's).
double facing(const ReferenceCamera& camera, const Vec3f& p) {
    const Vec3d toEye = normalized(camera.position - toVec3d(p));
    // The cosine of the angle between the normal and the view: 1 when seen head-on, 0 at the
    // outline, negative when turned away.
    return dot(normalized(toVec3d(p)), toEye);
}

} // namespace

std::unique_ptr<GroomDocument> sphereCapGroom() {
    using nlohmann::json;
    json nodes = json::array({json{{"name", "scalp"}, {"type", "Scalp"}},
                              json{{"name", "guides"}, {"type", "Guides"}},
                              json{{"name", "scatter"}, {"type", "Scatter"}},
                              json{{"name", "interpolate"}, {"type", "Interpolate"}},
                              json{{"name", "output"}, {"type", "Output"}}});
    json connections = json::array();
    // `input` names the socket on the receiving node; interpolate takes three, so the node names
    // alone would not tell its connections apart.
    const auto connect = [&](const char* from, const char* to, const char* input) {
        connections.push_back({{"from", from}, {"to", to}, {"input", input}});
    };
    connect("scalp", "scatter", "scalp");
    connect("scatter", "interpolate", "strands");
    connect("guides", "interpolate", "guides");
    connect("scalp", "interpolate", "scalp");
    connect("interpolate", "output", "strands");
    GroomFile file;
    // The cap comes as a pointer to const, so the groom gets its own copy.
    file.scalp = std::make_shared<ScalpMesh>(*sphereCapScalp());
    file.graph = json{
        {"version", 1},
        {"nodes", std::move(nodes)},
        {"connections", std::move(connections)},
        {"output",
         "output"}}.dump();
    return std::make_unique<GroomDocument>(std::move(file), std::string());
}

ReferenceCamera lookAtTestCamera(Vec3d eye, Vec3d target, double focalPx, int width, int height) {
    // The camera looks along its negative z axis. From (0, 0, 5) towards the origin, backward is
    // (0, 0, 1), right (1, 0, 0) and up (0, 1, 0), which makes the rotation the identity.
    const Vec3d backward = normalized(eye - target);
    // The view must not be vertical: the cross product would be zero and have no direction.
    const Vec3d right = normalized(cross(Vec3d{0.0, 1.0, 0.0}, backward));
    // Already of unit length, being the product of two perpendicular unit vectors.
    const Vec3d up = cross(backward, right);
    ReferenceCamera camera;
    camera.rotation = fromColumns(right, up, backward);
    camera.position = eye;
    camera.focalPx = focalPx;
    camera.imageWidth = width;
    camera.imageHeight = height;
    return camera;
}

MarkerPairs projectedLandmarks(const ScalpMesh& scalp, const ReferenceCamera& camera,
                               std::size_t count) {
    std::vector<std::size_t> seen;
    for (std::size_t v = 0; v < scalp.points().size(); ++v) {
        float x = 0.0f, y = 0.0f;
        // Keeps vertices seen within about 63 degrees of head-on and more than 10 px inside the
        // frame, away from the outline.
        if (facing(camera, scalp.points()[v]) > 0.45 && camera.project(scalp.points()[v], x, y) &&
            x > 10 && y > 10 && x < camera.imageWidth - 10 && y < camera.imageHeight - 10)
            seen.push_back(v);
    }
    MarkerPairs pairs;
    for (std::size_t i = 0; i < count && !seen.empty(); ++i) {
        // Evenly over the seen vertices, which run ring by ring: spread in height and azimuth.
        const Vec3f& p = scalp.points()[seen[(2 * i + 1) * seen.size() / (2 * count)]];
        float x = 0.0f, y = 0.0f;
        camera.project(p, x, y);
        // Side 0 is the photo and side 1 the mesh. Both are added in the same turn, so equal
        // indices mean the same point.
        pairs.add(0, photoPoint(x, y));
        MarkerPoint onMesh;
        nearestScalpLocation(scalp, p, &onMesh);
        pairs.add(1, onMesh);
    }
    return pairs;
}

bool renderCapPhoto(const ScalpMesh& scalp, const ReferenceCamera& camera, const QString& path) {
    QImage image(static_cast<int>(camera.imageWidth), static_cast<int>(camera.imageHeight),
                 QImage::Format_RGB32);
    image.fill(QColor(205, 212, 220));
    QPainterPath hair;
    const auto& points = scalp.points();
    for (const ScalpMesh::Triangle& t : scalp.triangles()) {
        QPolygonF corners;
        bool seen = true;
        for (int k = 0; k < 3; ++k) {
            float x = 0.0f, y = 0.0f;
            // One corner turned away or not projected drops the whole triangle. The remaining
            // corners are then left at (0, 0), which does no harm as the polygon is not used.
            seen = seen && facing(camera, points[t[k]]) > 0.0 && camera.project(points[t[k]], x, y);
            corners << QPointF(x, y);
        }
        if (seen)
            hair.addPolygon(corners);
    }
    // The default odd-even rule would leave holes wherever projected triangles overlap.
    hair.setFillRule(Qt::WindingFill);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(hair, QColor(96, 62, 38));
    // Keeps the width of the strand lines from spilling over the edge of the hair.
    painter.setClipPath(hair);
    // Strands: arcs from the pole down the cap, drawn through the camera.
    for (int s = 0; s < 96; ++s) {
        const double azimuth = 2.0 * 3.14159265358979 * s / 96.0;
        QPolygonF strand;
        for (int k = 0; k <= 24; ++k) {
            // 1.047 is about 60 degrees, the rim of the cap, reached in 24 steps of 2.5 degrees.
            const double polar = 1.047 * k / 24.0;
            const Vec3f p{float(std::sin(polar) * std::sin(azimuth)), float(std::cos(polar)),
                          float(std::sin(polar) * std::cos(azimuth))};
            float x = 0.0f, y = 0.0f;
            // Hidden points are left out, so a strand going over the outline is drawn only as far
            // as it is seen.
            if (facing(camera, p) > 0.0 && camera.project(p, x, y))
                strand << QPointF(x, y);
        }
        painter.setPen(QPen(QColor(60, 36, 20), 1.6));
        painter.drawPolyline(strand);
    }
    // Painting has to finish before the image is read for saving.
    painter.end();
    return image.save(path);
}

PhotoRecord storedPhoto(const QString& name, const QString& imagePath, int width, int height,
                        const PhotoAnnotations& annotations, const PhotoCamera* camera) {
    PhotoRecord photo;
    photo.name = name;
    photo.imagePath = imagePath;
    photo.width = width;
    photo.height = height;
    photo.state.load(annotations);
    // Without a camera the record keeps its initial one and is not marked as lined up.
    if (camera) {
        photo.camera = *camera;
        photo.linedUp = true;
    }
    return photo;
}

std::string storedPhotoText(const std::vector<PhotoRecord>& photos) {
    PhotoList list;
    list.photos = photos;
    return writePhotoList(list);
}

CapPhotos::CapPhotos(const ScalpMesh& scalp, std::size_t pairs) {
    // The same 50 / 36 of the width that the window guesses for a photo not lined up, so the guess
    // is exact for these photos.
    const double focal = capPhotoWidth * 50.0 / 36.0;
    // Between the rim at y = 0.5 and the pole at y = 1.
    const Vec3d target{0.0, 0.7, 0.0};
    const Vec3d eyes[] = {{0.0, 1.1, 3.2}, {3.2, 1.1, 0.0}, {-2.2, 2.2, 1.8}};
    const char* names[] = {"front.png", "side.png", "above.png"};
    for (int i = 0; i < 3; ++i) {
        // Has to come first in the turn: the drawing and the landmarks both use the camera just
        // added.
        cameras.push_back(lookAtTestCamera(eyes[i], target, focal, capPhotoWidth, capPhotoHeight));
        paths.push_back(folder.filePath(names[i]));
        renderCapPhoto(scalp, cameras.back(), paths.back());
        landmarks.push_back(projectedLandmarks(scalp, cameras.back(), pairs));
    }
}

void settle(QWidget& widget) {
    // Handling one event can post others, so a single round may not be enough.
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
    widget.repaint();
}

} // namespace velloran::app::toolstest
