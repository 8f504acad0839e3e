/*
 * Edits one photo's annotations and keeps their history as whole copies. An edit calls pushUndo
 * before it touches annotations_, because the step must hold the state to return to. undo and redo
 * each take the newest step of one list, store the current state on the other, and install the
 * step's annotations.
 */
#include "reference/ReferencePhotoState.h"

#include "reference/pointSegmentDistance.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <utility>

namespace velloran {
namespace {

bool touches(const FlowArrow& arrow, const PhotoPoint& p, float radius) {
    const std::vector<PhotoPoint>& points = arrow.points;
    // A single point makes no segment, so the loop below would miss it. addFlowArrow demands two
    // points, but load takes arrows of any length. An arrow without points is never touched.
    if (points.size() == 1)
        return std::hypot(p.x - points[0].x, p.y - points[0].y) <= radius;
    // Distance is measured to the segments, so an eraser midway between two far apart points still
    // hits.
    for (std::size_t i = 1; i < points.size(); ++i)
        if (pointSegmentDistance(p, points[i - 1], points[i]) <= radius)
            return true;
    return false;
}

bool erased(const FlowArrow& arrow, const std::vector<PhotoPoint>& eraser, float radius) {
    return std::any_of(eraser.begin(), eraser.end(),
                       [&](const PhotoPoint& p) { return touches(arrow, p, radius); });
}

} // namespace

std::string ReferencePhotoState::undoLabel() const {
    return undoSteps_.empty() ? std::string() : undoSteps_.back().label;
}

std::size_t ReferencePhotoState::addLandmark(int side, const MarkerPoint& point) {
    pushUndo("landmark");
    return annotations_.landmarks.add(side, point);
}

void ReferencePhotoState::moveLandmark(int side, std::size_t index, const MarkerPoint& point,
                                       bool newStep) {
    // Called only for its range check, which must throw before a step is pushed or the redo list
    // emptied.
    annotations_.landmarks.at(side, index);
    // A drag sent as one call with newStep true and 49 with false leaves one step, holding the
    // state before the drag. With no step to fold into, one is pushed anyway so the move can be
    // undone.
    if (newStep || undoSteps_.empty()) {
        pushUndo("move landmark");
    } else {
        redoSteps_.clear();
        ++revision_;
    }
    annotations_.landmarks.set(side, index, point);
}

std::vector<std::size_t> ReferencePhotoState::deleteLandmark(int side, std::size_t index) {
    annotations_.landmarks.at(side, index);
    pushUndo("delete landmark");
    return annotations_.landmarks.removeWithTwins(side, index);
}

void ReferencePhotoState::clearLandmarks() {
    if (annotations_.landmarks.isEmpty())
        return;
    pushUndo("clear landmarks");
    annotations_.landmarks = {};
}

std::size_t ReferencePhotoState::addFlowArrow(std::vector<PhotoPoint> points, bool directed) {
    // Checked before pushUndo, so a refused arrow leaves the history and the redo list as they
    // were.
    if (points.size() < 2)
        throw std::invalid_argument("a flow arrow needs 2 points or more");
    pushUndo("flow arrow");
    annotations_.flowArrows.push_back({std::move(points), directed});
    return annotations_.flowArrows.size() - 1;
}

std::size_t ReferencePhotoState::eraseFlowArrows(const std::vector<PhotoPoint>& eraser,
                                                 float radius) {
    std::vector<FlowArrow>& arrows = annotations_.flowArrows;
    const auto hit = [&](const FlowArrow& arrow) { return erased(arrow, eraser, radius); };
    // Counting first lets a miss return without a step; the push has to fall between the count and
    // the removal.
    const std::size_t count =
        static_cast<std::size_t>(std::count_if(arrows.begin(), arrows.end(), hit));
    if (count == 0)
        return 0;
    pushUndo("erase flow arrows");
    std::erase_if(arrows, hit);
    return count;
}

void ReferencePhotoState::clearFlowArrows() {
    if (annotations_.flowArrows.empty())
        return;
    pushUndo("clear flow arrows");
    annotations_.flowArrows.clear();
}

std::size_t ReferencePhotoState::addMaskStroke(std::vector<PhotoPoint> points, float radius,
                                               bool include) {
    if (points.empty())
        throw std::invalid_argument("a mask stroke needs a point");
    pushUndo(include ? "mask: hair" : "mask: backdrop");
    // std::max would keep a NaN radius; the comparison this way round turns it into 0.5.
    const float stored = radius > 0.5f ? radius : 0.5f;
    annotations_.maskStrokes.push_back({std::move(points), stored, include});
    return annotations_.maskStrokes.size() - 1;
}

void ReferencePhotoState::clearMaskStrokes() {
    if (annotations_.maskStrokes.empty())
        return;
    pushUndo("clear mask strokes");
    annotations_.maskStrokes.clear();
}

bool ReferencePhotoState::undo() {
    if (undoSteps_.empty())
        return false;
    PhotoUndoStep step = std::move(undoSteps_.back());
    undoSteps_.pop_back();
    // The label travels with the step, so redo names the same edit. After undoing "flow arrow",
    // the redo step holds the annotations with that arrow.
    redoSteps_.push_back({std::move(annotations_), step.label});
    annotations_ = std::move(step.annotations);
    // Counts on rather than returning to the older number, which would make new content look like
    // one already seen.
    ++revision_;
    return true;
}

bool ReferencePhotoState::redo() {
    if (redoSteps_.empty())
        return false;
    PhotoUndoStep step = std::move(redoSteps_.back());
    redoSteps_.pop_back();
    // No limit check is needed: undo and redo only move steps between the lists, and pushUndo
    // empties the redo list, so both together hold at most maxUndoSteps.
    undoSteps_.push_back({std::move(annotations_), step.label});
    annotations_ = std::move(step.annotations);
    ++revision_;
    return true;
}

// Must run before the edit, as it copies annotations_ as they are now. The 257th step drops the
// oldest.
void ReferencePhotoState::pushUndo(const std::string& label) {
    undoSteps_.push_back({annotations_, label});
    if (undoSteps_.size() > maxUndoSteps)
        undoSteps_.erase(undoSteps_.begin());
    redoSteps_.clear();
    ++revision_;
}

void ReferencePhotoState::load(PhotoAnnotations annotations) {
    annotations_ = std::move(annotations);
    undoSteps_.clear();
    redoSteps_.clear();
    // Not reset to 0, so results keyed to the previous annotations don't match the loaded ones.
    ++revision_;
}

} // namespace velloran
