/*
 * Applies marker edits and keeps their history. An edit first copies the whole marker state to the
 * undo list, then changes markers_; undo and redo move states between the two lists by way of
 * markers_. The revision goes up along with these changes, so cached results can be matched to a
 * state.
 */
#include "reference/MarkerEditor.h"

#include <utility>

namespace velloran {
namespace {

// A pair holds no twin id, so markers that come from pairs start without twins.
MarkerPoint markerPoint(const MarkerSide& side) { return {side.location, side.point, 0}; }

} // namespace

std::size_t MarkerEditor::addMarker(int side, const MarkerPoint& point) {
    pushUndo();
    return markers_.add(side, point);
}

std::size_t MarkerEditor::placeMarker(int side, const MarkerPoint& point,
                                      const MarkerPoint& twinPoint, float radius) {
    if (radius >= length(point.position - twinPoint.position))
        return addMarker(side, point);
    pushUndo();
    // The counter is not part of a snapshot, so undo never hands an id out again and old twins
    // cannot mix with new ones.
    const int32_t twin = nextTwin_++;
    return markers_.addTwins(side, point, twinPoint, twin);
}

void MarkerEditor::moveMarker(int side, std::size_t index, const MarkerPoint& point, bool newStep) {
    // Called only for its range check. It must come before the snapshot, or a bad index would
    // leave an idle undo step and an emptied redo list.
    markers_.at(side, index);
    if (newStep || undoSnapshots_.empty()) {
        pushUndo();
    } else {
        // Even a folded move changes the state the redo snapshots followed from, so they no longer
        // apply.
        redoSnapshots_.clear();
        ++revision_;
    }
    markers_.set(side, index, point);
}

std::vector<std::size_t> MarkerEditor::removeMarker(int side, std::size_t index) {
    markers_.at(side, index);
    pushUndo();
    return markers_.removeWithTwins(side, index);
}

void MarkerEditor::clearMarkers() {
    if (markers_.isEmpty())
        return;
    pushUndo();
    markers_.sides[0].clear();
    markers_.sides[1].clear();
}

void MarkerEditor::setMarkers(const std::vector<MarkerPair>& pairs) {
    pushUndo();
    replaceMarkers(pairs);
}

void MarkerEditor::restore(const std::vector<MarkerPair>& pairs) {
    // replaceMarkers touches neither the history nor the revision, so each caller does that
    // itself.
    replaceMarkers(pairs);
    undoSnapshots_.clear();
    redoSnapshots_.clear();
    ++revision_;
}

bool MarkerEditor::undo() {
    if (undoSnapshots_.empty())
        return false;
    redoSnapshots_.push_back(std::move(markers_));
    markers_ = std::move(undoSnapshots_.back());
    undoSnapshots_.pop_back();
    ++revision_;
    return true;
}

bool MarkerEditor::redo() {
    if (redoSnapshots_.empty())
        return false;
    // No trimming is needed: redo entries came off the undo list, so both lists together stay
    // within maxUndoSnapshots.
    undoSnapshots_.push_back(std::move(markers_));
    markers_ = std::move(redoSnapshots_.back());
    redoSnapshots_.pop_back();
    ++revision_;
    return true;
}

void MarkerEditor::pushUndo() {
    undoSnapshots_.push_back(markers_);
    if (undoSnapshots_.size() > maxUndoSnapshots)
        undoSnapshots_.erase(undoSnapshots_.begin());
    redoSnapshots_.clear();
    ++revision_;
}

void MarkerEditor::replaceMarkers(const std::vector<MarkerPair>& pairs) {
    MarkerPairs replaced;
    replaced.sides[0].reserve(pairs.size());
    replaced.sides[1].reserve(pairs.size());
    for (const MarkerPair& pair : pairs) {
        replaced.sides[0].push_back(markerPoint(pair.oldSide));
        replaced.sides[1].push_back(markerPoint(pair.newSide));
    }
    markers_ = std::move(replaced);
}

} // namespace velloran
