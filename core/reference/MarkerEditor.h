#pragma once

#include "mesh/MarkerPair.h"
#include "reference/MarkerPairs.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace velloran {

// The transfer markers behind the transfer window, with undo and redo as whole snapshots
// (newest last, at most 256 undo snapshots). Every edit pushes one snapshot, except a drag move
// folded into the step before it and a clear of empty sides; any new edit empties the redo list.
// `revision` rises with every change and keys what the window caches.
class MarkerEditor {
public:
    static constexpr std::size_t maxUndoSnapshots = 256;

    const MarkerPairs& markers() const { return markers_; }
    int64_t revision() const { return revision_; }
    int32_t nextTwin() const { return nextTwin_; }
    // Whether undo or redo would restore a snapshot.
    bool canUndo() const { return !undoSnapshots_.empty(); }
    bool canRedo() const { return !redoSnapshots_.empty(); }

    // Pushes a snapshot, then appends the point; returns its index.
    std::size_t addMarker(int side, const MarkerPoint& point);
    // addMarker when the twin lies within `radius` of the point (a point on the mirror plane
    // gets no twin); else one snapshot and both points appended to the side under a new twin id.
    // Returns the index of the point.
    std::size_t placeMarker(int side, const MarkerPoint& point, const MarkerPoint& twinPoint,
                            float radius);
    // Stores a new location and position. With `newStep` false the move folds into the newest
    // undo step, unless there is none. Throws std::out_of_range before changing anything.
    void moveMarker(int side, std::size_t index, const MarkerPoint& point, bool newStep);
    // Removes the marker, its twin and their partners; returns the removed indices. Throws
    // std::out_of_range before changing anything.
    std::vector<std::size_t> removeMarker(int side, std::size_t index);
    void clearMarkers();
    // Replaces both sides by the pairs' halves (old to side 0, new to side 1), as one step.
    void setMarkers(const std::vector<MarkerPair>& pairs);
    // The same replacement as the start of a fresh history: both snapshot lists emptied.
    void restore(const std::vector<MarkerPair>& pairs);

    bool undo();
    bool redo();
    void pushUndo();

private:
    void replaceMarkers(const std::vector<MarkerPair>& pairs);

    MarkerPairs markers_;
    std::vector<MarkerPairs> undoSnapshots_;
    std::vector<MarkerPairs> redoSnapshots_;
    int32_t nextTwin_ = 1;
    int64_t revision_ = 0;
};

} // namespace velloran
