#include "app/document/GroomDocument.h"

#include "app/document/scalpMapView.h"

#include "display/DisplayBuilder.h"
#include "display/DisplayInputs.h"
#include "session/GroomSession.h"

namespace velloran::app {

const DisplayFrame& GroomDocument::updateDisplay(const DisplaySettings& settings) {
    displayBuilder_->keepGeometry = true;
    GroomSession& groom = session();
    DisplayInputs inputs = makeDisplayInputs(groom.lastResult(), groom.strokeInProgress());
    if (!paintMap.empty()) {
        ScalpMapLayer request;
        request.name = paintMap;
        const ScalpMapLayer layer = scalpDisplayMap(request, paintChannel);
        // A texture's samples are cached under a key that also covers the scalp they were
        // taken on; the layer's own hash does not.
        const bool sampled = layer.values && layer.values == displayMapValues_;
        inputs.scalpMap = scalpMapView(layer, sampled ? displayMapKey_ : layer.hash);
    }
    if (!selectedGuides.empty()) {
        inputs.selectionWeights = [ids = selectedGuides] {
            std::map<uint64_t, float> weights;
            for (const uint64_t id : ids)
                weights.emplace(id, 1.0f);
            return weights;
        };
        inputs.selectionVersion = selectionRevision;
    }
    return displayBuilder_->build(inputs, settings);
}

} // namespace velloran::app
