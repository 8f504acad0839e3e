#pragma once

#include "graph/StrandMesh.h"
#include "strands/Vec3f.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace velloran {

class StrandSet;
class ScalpMesh;
class GuideHierarchy;
class PartLines;
class FlowField;
class FollowCarry;
class Texture;
struct CardMesh;
struct StrandChanges;
struct InstancePrototype;
struct EvaluationResult;

// The painted map shown on the scalp; an empty name shows none.
struct ScalpMapView {
    std::string name;
    // "texture" for texture maps.
    std::string kind;
    int32_t channels = 1;
    // "rgb", "r", "g", "b" or "a".
    std::string channel = "rgb";
    std::shared_ptr<const std::vector<float>> values; // per vertex
    std::string texturePath;
    std::shared_ptr<const Texture> texture;
    uint64_t revision = 0;
};

// What one display frame is built from: the session's evaluated values, shared and never
// copied, plus the host's overlay data. Identities are the session's serials (never reused,
// 0 none), so a freed set whose memory holds a new one is never taken for the old one.
struct DisplayInputs {
    std::shared_ptr<const StrandSet> strands;
    // The viewed node is a Scatter node: its strands are roots, drawn as markers.
    bool viewingScatter = false;
    std::shared_ptr<const std::vector<Vec3f>> clumpCenters;
    std::shared_ptr<const ScalpMesh> scalp;
    std::shared_ptr<const GuideHierarchy> hierarchy;
    std::shared_ptr<const PartLines> parts;
    std::shared_ptr<const FlowField> flow;
    std::shared_ptr<const CardMesh> cards;
    std::vector<StrandMeshSource> strandMeshes;
    uint64_t strandsVersion = 0;
    uint64_t guidesVersion = 0;
    uint64_t cardsVersion = 0;
    uint64_t strandMeshVersion = 0;
    uint64_t strandsIdentity = 0;
    // The serial `strandChanges` is relative to.
    uint64_t previousStrandsIdentity = 0;
    std::shared_ptr<const StrandChanges> strandChanges;
    std::shared_ptr<const FollowCarry> followCarry;
    // A stroke is active or holds edited guides.
    bool stroking = false;
    // Weight per selected guide id, ascending ids (1 for a selected guide); empty: none.
    std::function<std::map<uint64_t, float>()> selectionWeights;
    uint64_t selectionVersion = 0;
    std::map<std::string, std::shared_ptr<const InstancePrototype>> prototypes;
    ScalpMapView scalpMap;
};

// The inputs of a session's evaluated outputs: every evaluated field copied (shared, not
// deep), selection, scalp map and prototypes at their defaults. Never throws.
DisplayInputs makeDisplayInputs(const EvaluationResult& outputs, bool stroking);

} // namespace velloran
