#pragma once

#include "app/document/GroomDocument.h"
#include "app/tools/PhotoList.h"
#include "reference/PhotoAnnotations.h"
#include "reference/ReferenceCamera.h"

#include <QString>
#include <QTemporaryDir>

#include <memory>
#include <string>
#include <vector>

namespace velloran {
class ScalpMesh;
}

namespace velloran::app::toolstest {

// A groom on the sphere cap of markerTestScalps (radius 1 around +y) with a small scattered,
// interpolated graph and no guides.
std::unique_ptr<GroomDocument> sphereCapGroom();

// The camera at `eye` looking at `target` (up towards +y) for a photo of that size.
ReferenceCamera lookAtTestCamera(Vec3d eye, Vec3d target, double focalPx, int width, int height);

// `count` landmark pairs on scalp points the camera sees well, spread over the cap: side 1 on
// the scalp, side 0 their exact projections.
MarkerPairs projectedLandmarks(const ScalpMesh& scalp, const ReferenceCamera& camera,
                               std::size_t count);

// A photo of the cap through the camera: a light backdrop, the facing triangles in brown with
// darker strand lines running down the cap, saved as PNG (or any format the suffix names).
bool renderCapPhoto(const ScalpMesh& scalp, const ReferenceCamera& camera, const QString& path);

// A stored record for the photo list text.
PhotoRecord storedPhoto(const QString& name, const QString& imagePath, int width, int height,
                        const PhotoAnnotations& annotations, const PhotoCamera* camera = nullptr);
std::string storedPhotoText(const std::vector<PhotoRecord>& photos);

// The three photos of the end-to-end tests: front, side and a view from above the left,
// 480 x 360 at the focal length a 50 mm lens gives (the unsolved guess), each rendered into
// the folder with the landmarks they would get by hand.
struct CapPhotos {
    QTemporaryDir folder;
    std::vector<ReferenceCamera> cameras;
    std::vector<QString> paths;
    std::vector<MarkerPairs> landmarks;
    explicit CapPhotos(const ScalpMesh& scalp, std::size_t pairs = 4);
};

inline constexpr int capPhotoWidth = 480;
inline constexpr int capPhotoHeight = 360;

// Processes events until the window's views painted.
void settle(QWidget& widget);

} // namespace velloran::app::toolstest
