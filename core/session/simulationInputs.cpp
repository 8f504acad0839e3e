/*
 * Evaluates what is connected to a simulation node and packs it into a SimInputs, optionally with
 * a hash over it. Slot 0 gives the guides, slot 1 a collider and slot 2 the water mesh; the slots
 * after the operator's own inputs feed exposed parameters. The guides must be settled before the
 * maps are made, and both before the key, since each step reads the one before.
 */
#include "session/simulationInputs.h"

#include "graph/EvalContext.h"
#include "graph/FieldValue.h"
#include "graph/Graph.h"
#include "graph/coerceParamValue.h"
#include "graph/followGuideSetAlongScalp.h"
#include "guides/GuideSet.h"
#include "mesh/ScalpMesh.h"
#include "simulation/SimMaps.h"
#include "strands/hash.h"

namespace velloran {

namespace {

constexpr uint64_t kInputsSeed = 0xe270a9538814747ull;
constexpr uint64_t kWaterTag = 0x3A7E;
constexpr uint64_t kFrictionTag = 0xF71C;

} // namespace

SimInputs simulationInputs(Graph& graph, uint32_t id, const EvalContext& context,
                           const std::shared_ptr<const ScalpMesh>& scalp,
                           const ScalpMesh* restScalp, uint64_t* key) {
    // An unconnected slot yields an empty value, which sharedInput turns into null.
    const auto inputValue = [&](std::size_t slot) -> PortValue {
        if (!graph.inputSource(id, slot))
            return {};
        uint32_t source = 0;
        uint64_t output = 0;
        graph.inputSource(id, slot, &source, &output);
        return graph.evaluateOutput(source, output, context);
    };

    SimInputs inputs;
    std::shared_ptr<const GuideSet> guides = sharedInput<GuideSet>(inputValue(0));
    if (const auto collider = sharedInput<ScalpMesh>(inputValue(1))) {
        inputs.colliders.push_back(collider);
        uint32_t source = 0;
        graph.inputSource(id, 1, &source);
        const Operator& feeding = graph.nodeOperatorConst(source);
        // One friction is pushed per collider, so the two lists stay parallel. -1 stands for "none
        // given", which is also the result for a collider that comes from another node type.
        inputs.colliderFriction.push_back(
            feeding.typeName() == "ColliderMesh"
                ? static_cast<float>(feeding.params().getNumber("friction", -1.0))
                : -1.0f);
    }
    inputs.water = sharedInput<ScalpMesh>(inputValue(2));
    inputs.scalp = scalp;
    // The rest scalp is the source and the current scalp the target, the reverse of
    // followedAlongScalp.
    if (guides && restScalp && scalp)
        guides = followGuideSetAlongScalp(guides, *restScalp, *scalp);
    // From here on the guides are never null; an empty set stands in for missing ones, so they can
    // be dereferenced for the maps and the key.
    inputs.guides = guides ? guides : std::make_shared<const GuideSet>();

    // A copy, so the fields set below do not change the node's own parameters.
    ParamSet params = graph.nodeOperatorConst(id).params();
    const GraphNode& node = graph.nodeConst(id);
    const std::size_t ownInputs = graph.nodeOperatorConst(id).inputs().size();
    for (std::size_t i = 0; i < node.exposedParams.size(); ++i) {
        const std::string& name = node.exposedParams[i];
        // Exposed parameters follow the operator's own inputs: with 3 of those, exposedParams[1]
        // is read from slot 4.
        const PortValue value = inputValue(ownInputs + i);
        if (const auto field = sharedInput<FieldValue>(value))
            params.setField(name, field);
        else if (const auto uniform = sharedInput<UniformValue>(value))
            if (!graph.hasInput(id, name))
                if (auto constant = constantFieldOf(&uniform->value))
                    params.setField(name, std::move(constant));
    }
    inputs.maps = makeSimMaps(params, *inputs.guides, inputs.scalp.get());

    if (key) {
        uint64_t h = hashCombine(kInputsSeed, inputs.guides->contentHash());
        h = hashCombine(h, inputs.scalp ? inputs.scalp->surfaceKey() : uint64_t{0});
        for (const auto& collider : inputs.colliders)
            h = hashCombine(h, collider->surfaceKey());
        if (inputs.water) {
            // The tag keeps a water mesh from hashing like one more collider with the same
            // surface.
            h = hashCombine(h, kWaterTag);
            h = hashCombine(h, inputs.water->surfaceKey());
        }
        for (float friction : inputs.colliderFriction) {
            // Written as a negation so that NaN is skipped along with negative values. A collider
            // without friction therefore adds nothing to the key beyond its surface.
            if (!(friction >= 0.0f))
                continue;
            h = hashCombine(h, kFrictionTag);
            h = hashCombine(h, friction);
        }
        if (inputs.maps)
            h = hashCombine(h, inputs.maps->hash());
        *key = h;
    }
    return inputs;
}

} // namespace velloran
