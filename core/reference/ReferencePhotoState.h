#pragma once

#include "reference/PhotoAnnotations.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace velloran {

// One step of a photo's history: the annotations before an edit and the edit's label.
struct PhotoUndoStep {
    PhotoAnnotations annotations;
    std::string label;
};

// The annotations of one reference photo with a labelled undo and redo history of whole copies
// (newest last, at most 256 undo steps). Every edit that changes something pushes one step,
// except a landmark drag move folded into the step before it; any change empties the redo list.
// `revision` rises with every change and keys what the reference window derives.
class ReferencePhotoState {
public:
    static constexpr std::size_t maxUndoSteps = 256;

    const PhotoAnnotations& annotations() const { return annotations_; }
    int64_t revision() const { return revision_; }
    // The label of the step the next undo reverts; empty when there is none.
    std::string undoLabel() const;
    // Whether undo or redo would restore a step.
    bool canUndo() const { return !undoSteps_.empty(); }
    bool canRedo() const { return !redoSteps_.empty(); }

    // Side 0 takes photo landmarks, any other side mesh landmarks. Returns the new index.
    std::size_t addLandmark(int side, const MarkerPoint& point);
    // As MarkerEditor::moveMarker, labelled "move landmark". Throws std::out_of_range before
    // changing anything.
    void moveLandmark(int side, std::size_t index, const MarkerPoint& point, bool newStep);
    // Removes the landmark and its partner at the same index; returns the removed indices.
    // Throws std::out_of_range before changing anything.
    std::vector<std::size_t> deleteLandmark(int side, std::size_t index);
    void clearLandmarks();

    // Throws std::invalid_argument "a flow arrow needs 2 points or more" for fewer than 2
    // points. Returns the arrow's index.
    std::size_t addFlowArrow(std::vector<PhotoPoint> points, bool directed);
    // Removes every arrow that some eraser point lies within `radius` of; returns how many.
    // Nothing is recorded when none is hit.
    std::size_t eraseFlowArrows(const std::vector<PhotoPoint>& eraser, float radius);
    void clearFlowArrows();

    // Throws std::invalid_argument "a mask stroke needs a point" without points. The radius is
    // raised to 0.5 (NaN too). Returns the stroke's index.
    std::size_t addMaskStroke(std::vector<PhotoPoint> points, float radius, bool include);
    void clearMaskStrokes();

    bool undo();
    bool redo();
    void pushUndo(const std::string& label);
    // Installs saved annotations as the start of a fresh history.
    void load(PhotoAnnotations annotations);

    // The compact JSON text of the annotations, keys sorted; non-finite numbers are null.
    static std::string toJson(const PhotoAnnotations& annotations);
    // Annotations from toJson's text; empty text gives none. Throws std::invalid_argument
    // beginning "reference photo state: " and builds nothing partial.
    static PhotoAnnotations fromJson(const std::string& text);

private:
    PhotoAnnotations annotations_;
    std::vector<PhotoUndoStep> undoSteps_;
    std::vector<PhotoUndoStep> redoSteps_;
    int64_t revision_ = 0;
};

} // namespace velloran
