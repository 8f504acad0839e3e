/*
 * Draws the instances attached to the strands as markers, meshes and scales. buildInstances asks
 * placementStateOf whether the last placement still holds, folds the answer into the key together
 * with prototypes and scalps, and stops if the group is unchanged. On a rebuild it places the
 * instances, on strands carried along the scalp if a followCarry is given, and leaves the
 * placements marked inScaleMesh to the scale mesh. placementStateOf updates remembered fields
 * while it answers, so it runs on each build, before the key is compared.
 */
#include "display/DisplayBuilder.h"

#include "display/DisplayGeometry.h"
#include "display/DisplayInputs.h"
#include "display/detail/strokeMode.h"
#include "display/hashFloats.h"
#include "display/instanceMarkersAndMeshes.h"
#include "display/instanceStrandIndices.h"
#include "display/scaleMeshGeometry.h"
#include "graph/FollowCarry.h"
#include "graph/StrandChanges.h"
#include "graph/followStrandsAlongScalp.h"
#include "mesh/ScalpMesh.h"
#include "mesh/buildScaleMesh.h"
#include "mesh/placeInstances.h"
#include "strands/InstanceSet.h"
#include "strands/StrandSet.h"
#include "strands/builtinPrototypes.h"
#include "strands/hash.h"

#include <algorithm>

namespace velloran {

namespace {

constexpr uint32_t instancesGroup = 1;
constexpr uint32_t instanceMarkersLayer = 4;
constexpr uint32_t instanceMeshesLayer = 5;
constexpr uint32_t scalesLayer = 6;
constexpr uint64_t scaleMeshTriangleBudget = 2000000;

// The host's prototype of that name, or null.
const InstancePrototype* hostPrototype(const DisplayInputs& inputs, const std::string& name) {
    const auto it = inputs.prototypes.find(name);
    return it != inputs.prototypes.end() ? it->second.get() : nullptr;
}

uint64_t geometryKeyOf(const std::shared_ptr<const ScalpMesh>& scalp) {
    return scalp ? scalp->geometryHash() : 0;
}

// Per prototype name: built in, else the host's; null where missing or unusable.
std::vector<const InstancePrototype*> prototypeTable(const InstanceSet& set,
                                                     const DisplayInputs& inputs) {
    std::vector<const InstancePrototype*> table;
    table.reserve(set.prototypes.size());
    for (const std::string& name : set.prototypes) {
        const InstancePrototype* proto = builtinPrototype(name);
        if (!proto)
            proto = hostPrototype(inputs, name);
        // A null is pushed rather than skipped, so that entry i still belongs to
        // set.prototypes[i].
        table.push_back(proto && proto->valid ? proto : nullptr);
    }
    return table;
}

} // namespace

uint64_t DisplayBuilder::placementStateOf(const DisplayInputs& inputs,
                                          const std::shared_ptr<const InstanceSet>& set) {
    // This state, tied to the strands version, stands when there is no set or the strands have no
    // identity.
    uint64_t state = hashCombine(hashMix(inputs.strandsVersion), uint64_t{421});
    if (set && inputs.strandsIdentity != 0) {
        const bool samePlacedStrands = inputs.strandsIdentity == placedIdentity_;
        // The last placement holds if the set is the same object and the strands are either the
        // same at the same version or derived from the placed ones by a change of attributes only.
        const bool reusable = instanceSource_ == set && placedIdentity_ != 0 &&
                              ((samePlacedStrands && inputs.strandsVersion == placedVersion_) ||
                               (inputs.previousStrandsIdentity == placedIdentity_ &&
                                inputs.strandChanges && inputs.strandChanges->attributesOnly));
        uint64_t widthKey = placedWidthKey_;
        const bool byWidth = std::any_of(set->specs.begin(), set->specs.end(),
                                         [](const InstanceSpec& s) { return s.scaleByWidth; });
        // Widths are hashed only if a spec scales by them and the strands are a different object.
        // A changed width then forces a new placement, even where the change counts as attributes
        // only.
        if (byWidth && !samePlacedStrands) {
            const std::vector<float>& widths = inputs.strands->widths.get();
            widthKey = hashFloats(widths.data(), widths.size());
        }
        // Keeping the old state keeps this part of the caller's key, so an attribute edit need not
        // rebuild the instances. Otherwise the counter moves on, say from 4 to 5, and feeds a new
        // number into the state.
        if (reusable && widthKey == placedWidthKey_)
            state = placementState_;
        else
            state = hashCombine(uint64_t{1511}, ++placementCounter_);
        placedWidthKey_ = widthKey;
    }
    instanceSource_ = set;
    // Zero means nothing is placed, so instances that were hidden cannot reuse the earlier
    // placement when they return.
    placedIdentity_ = set ? inputs.strandsIdentity : 0;
    placedVersion_ = inputs.strandsVersion;
    placementState_ = state;
    return state;
}

void DisplayBuilder::buildInstances(const DisplayInputs& inputs, const DisplaySettings& settings) {
    frame_.layers[instanceMarkersLayer].color = settings.instanceColor;
    frame_.layers[instanceMeshesLayer].color = settings.instanceColor;
    const bool shown = settings.showInstances && !detail::hiddenByStroke(inputs, settings);
    const std::shared_ptr<const InstanceSet> set =
        shown && inputs.strands ? inputs.strands->instances : nullptr;
    uint64_t key = hashCombine(placementStateOf(inputs, set), uint64_t{shown ? 1u : 0u});
    if (set) {
        // A name the host lacks folds in 0, so a prototype that arrives later changes the key.
        for (const std::string& name : set->prototypes) {
            const InstancePrototype* proto = hostPrototype(inputs, name);
            key = hashCombine(key, proto ? proto->hash : uint64_t{0});
        }
        if (set->hasScales())
            key = hashCombine(key, geometryKeyOf(inputs.scalp));
        if (inputs.followCarry) {
            key = hashCombine(key, geometryKeyOf(inputs.followCarry->fromScalp));
            key = hashCombine(key, geometryKeyOf(inputs.followCarry->toScalp));
        }
    }
    // Done before the key test, so that the source and its copied subset are let go even when
    // nothing is rebuilt.
    if (!inputs.followCarry) {
        followSource_.reset();
        followedSubset_.reset();
    }
    if (!groupChanged(instancesGroup, key))
        return;
    DisplayGeometry markers;
    DisplayGeometry meshes;
    DisplayGeometry scales;
    if (set) {
        std::shared_ptr<const StrandSet> placedOn = inputs.strands;
        if (inputs.followCarry) {
            // Only the strands that carry instances are copied and carried.
            if (followSource_ != inputs.strands) {
                // While the strand set stays the same object and only the scalps move, the subset
                // copied earlier is used again. Holding the source also keeps its address from
                // being reused by another set.
                followSource_ = inputs.strands;
                followedSubset_ = std::make_shared<const StrandSet>(
                    inputs.strands->subset(instanceStrandIndices(*inputs.strands)));
            }
            const FollowCarry& carry = *inputs.followCarry;
            // Carrying needs both scalps; if one is missing, the subset stays where it is.
            placedOn =
                carry.fromScalp && carry.toScalp
                    ? followStrandsAlongScalp(followedSubset_, *carry.fromScalp, *carry.toScalp)
                    : followedSubset_;
        }
        std::vector<InstancePlacement> placements = placeInstances(
            placedOn->instances ? *placedOn->instances : *set, *placedOn, inputs.scalp.get());
        // The scale mesh draws the scales and strand-bent instances.
        std::erase_if(placements, [](const InstancePlacement& p) { return p.inScaleMesh; });
        instanceMarkersAndMeshes(markers, meshes, placements, prototypeTable(*set, inputs));
        const PrototypeResolver resolver = [&inputs](const std::string& name) {
            return hostPrototype(inputs, name);
        };
        if (const std::shared_ptr<const ScaleMesh> mesh =
                buildScaleMesh(scaleMeshCache_, *inputs.strands, inputs.scalp, resolver,
                               ScaleBudget{true, scaleMeshTriangleBudget}))
            scales = scaleMeshGeometry(*mesh);
    } else {
        scaleMeshCache_.reset();
    }
    // Stored even if empty, so that instances switched off do not leave their old geometry in the
    // layers.
    storeLayer(instanceMarkersLayer, std::move(markers));
    storeLayer(instanceMeshesLayer, std::move(meshes));
    storeLayer(scalesLayer, std::move(scales));
}

} // namespace velloran
