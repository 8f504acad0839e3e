/*
 * Fills the inputs of a display frame from one evaluation result, handing over its shared values
 * along with the numbers that tell one result from the next.
 */
#include "display/DisplayInputs.h"

#include "session/EvaluationResult.h"

namespace velloran {

DisplayInputs makeDisplayInputs(const EvaluationResult& outputs, bool stroking) {
    DisplayInputs inputs;
    inputs.strands = outputs.strands;
    inputs.viewingScatter = outputs.isScatter;
    inputs.clumpCenters = outputs.clumpPreview;
    inputs.scalp = outputs.scalp;
    inputs.hierarchy = outputs.hierarchy;
    inputs.parts = outputs.partLines;
    inputs.flow = outputs.flowField;
    inputs.cards = outputs.cardMesh;
    inputs.strandMeshes = outputs.strandMeshes;
    inputs.strandsVersion = outputs.strandsRevision;
    inputs.guidesVersion = outputs.hierarchyRevision;
    inputs.cardsVersion = outputs.cardsRevision;
    inputs.strandMeshVersion = outputs.strandMeshesRevision;
    // The serial names this strand set and baseSerial the one its changes start from, so both must
    // come from the same result as changes.
    inputs.strandsIdentity = outputs.serial;
    inputs.previousStrandsIdentity = outputs.baseSerial;
    inputs.strandChanges = outputs.changes;
    inputs.followCarry = outputs.follow;
    inputs.stroking = stroking;
    return inputs;
}

} // namespace velloran
