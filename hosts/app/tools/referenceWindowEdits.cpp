/*
 * Carries out the edits to the current photo's annotations and gives the arrow shapes and focal
 * length derived from a photo. An edit first gets its photo from editablePhoto, then changes the
 * photo's state and ends in markersChanged, which solves the camera, stores and redraws. A refused
 * edit returns before that, so nothing is solved or written.
 */
#include "app/tools/ReferenceWindow.h"

#include <QLabel>

#include <cmath>

namespace velloran::app {

// Null both when there is no current photo and when its annotations could not be read; the second
// case also shows the reason. Edits have to come through here, or they would change a photo whose
// stored annotations are to stay as they are.
PhotoRecord* ReferenceWindow::editablePhoto() {
    PhotoRecord* photo = currentPhoto();
    if (photo && !photo->readError.isEmpty()) {
        messageLabel->setText(
            tr("The annotations of %1 could not be read and are kept unchanged: %2")
                .arg(photo->name, photo->readError));
        return nullptr;
    }
    return photo;
}

// The camera is solved before writeState runs, so what is stored follows the new markers. With
// store false the rest is done without writing.
void ReferenceWindow::markersChanged(bool store) {
    solveCamera(true);
    if (store)
        writeState();
    repaintViews();
    refreshStatus();
}

std::size_t ReferenceWindow::addLandmark(int side, float x, float y) {
    PhotoRecord* photo = editablePhoto();
    if (!photo)
        return 0;
    const std::size_t index = photo->state.addLandmark(side, photoPoint(x, y));
    markersChanged(true);
    return index;
}

// Takes a finished marker point, where addLandmark makes one from photo coordinates; both end in
// the same state call.
std::size_t ReferenceWindow::addMarker(int side, const MarkerPoint& point) {
    PhotoRecord* photo = editablePhoto();
    if (!photo)
        return 0;
    const std::size_t index = photo->state.addLandmark(side, point);
    markersChanged(true);
    return index;
}

std::vector<std::size_t> ReferenceWindow::removeMarker(int side, std::size_t index) {
    return deleteLandmark(side, index);
}

std::size_t ReferenceWindow::addFlowArrow(const std::vector<PhotoPoint>& points, bool directed) {
    if (points.size() < 2)
        return 0;
    PhotoRecord* photo = editablePhoto();
    if (!photo)
        return 0;
    const std::size_t index = photo->state.addFlowArrow(points, directed);
    markersChanged(true);
    return index;
}

std::size_t ReferenceWindow::addMaskStroke(const std::vector<PhotoPoint>& points, float radius,
                                           bool hair) {
    if (points.empty())
        return 0;
    PhotoRecord* photo = editablePhoto();
    if (!photo)
        return 0;
    const std::size_t index = photo->state.addMaskStroke(points, radius, hair);
    markersChanged(true);
    return index;
}

std::size_t ReferenceWindow::eraseFlowArrows(const std::vector<PhotoPoint>& points, float radius) {
    PhotoRecord* photo = editablePhoto();
    if (!photo)
        return 0;
    // Written as a negation so that a NaN also takes the default, a fiftieth of the photo's width:
    // 80 pixels for a width of 4000.
    if (!(radius > 0.0f))
        radius = static_cast<float>(photo->width) / 50.0f;
    const std::size_t removed = photo->state.eraseFlowArrows(points, radius);
    // A sweep that removed nothing neither solves nor writes.
    if (removed > 0)
        markersChanged(true);
    return removed;
}

std::vector<std::size_t> ReferenceWindow::deleteLandmark(int side, std::size_t index) {
    PhotoRecord* photo = editablePhoto();
    // Side 0 looks at the first list and any other value at the second. An index past the end is
    // turned away here, before the state is asked to delete.
    if (!photo || index >= photo->state.annotations().landmarks.sides[side == 0 ? 0 : 1].size())
        return {};
    std::vector<std::size_t> removed = photo->state.deleteLandmark(side, index);
    // The highlight may name a marker that is gone or has moved to another index.
    highlighted.reset();
    markersChanged(true);
    return removed;
}

void ReferenceWindow::clearLandmarks() {
    if (PhotoRecord* photo = editablePhoto()) {
        photo->state.clearLandmarks();
        markersChanged(true);
    }
}

void ReferenceWindow::clearFlowArrows() {
    if (PhotoRecord* photo = editablePhoto()) {
        photo->state.clearFlowArrows();
        markersChanged(true);
    }
}

void ReferenceWindow::clearMaskStrokes() {
    if (PhotoRecord* photo = editablePhoto()) {
        photo->state.clearMaskStrokes();
        markersChanged(true);
    }
}

const std::vector<StrokeShape>& ReferenceWindow::flowArrowShapes() {
    const PhotoRecord* photo = currentPhoto();
    // The shapes are rebuilt when the photo or its revision changes. The caller gets a reference
    // to the cache, whose contents the next rebuild replaces.
    const std::tuple<int, int64_t> key{currentIndex, photo ? photo->state.revision() : 0};
    if (arrowShapeKey == key)
        return arrowShapeCache;
    arrowShapeKey = key;
    arrowShapeCache.clear();
    if (photo) {
        // The head is a fortieth of the photo's width, 100 pixels for a width of 4000; an
        // undirected arrow gets 0.
        const float head = static_cast<float>(photo->width) / 40.0f;
        for (const FlowArrow& arrow : photo->state.annotations().flowArrows)
            arrowShapeCache.push_back(strokeArrowShape(arrow.points, arrow.directed ? head : 0.0f));
    }
    return arrowShapeCache;
}

double ReferenceWindow::focalPixels(const PhotoRecord& photo) const {
    if (photo.linedUp && photo.camera.focalPx > 0.0)
        return photo.camera.focalPx;
    // The floating-point factor comes first, so nothing is lost to whole-number division: a width
    // of 3600 gives 5000.
    return photo.width * 50.0 / 36.0;
}

} // namespace velloran::app
