#pragma once

#include "graph/StrandMesh.h"
#include "session/SessionMessage.h"
#include "strands/CardRecords.h"
#include "strands/Vec3f.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace velloran {

class StrandSet;
class FollowCarry;
struct StrandChanges;
class ScalpMesh;
class GuideHierarchy;
class PartLines;
class FlowField;
struct CardMesh;

// What a frame evaluation produced. Hosts compare the revisions (and serial with baseSerial)
// with those of the result they drew to see what to rebuild.
struct EvaluationResult {
    // After a failure, those of the last good evaluation (null before the first).
    std::shared_ptr<const StrandSet> strands;
    // Set when `strands` are at rest and reach the moving scalp through this carry.
    std::shared_ptr<const FollowCarry> follow;
    // Equal serials: identical strands.
    uint64_t serial = 0;
    // The serial `changes` are relative to; 0 without a change list.
    uint64_t baseSerial = 0;
    // Strands changed since baseSerial; null when unknown.
    std::shared_ptr<const StrandChanges> changes;
    float density = 1.0f;
    // The viewed node; empty for the output.
    std::string nodeName;
    bool isScatter = false;
    // Centre points of a viewed Clump node; null otherwise.
    std::shared_ptr<const std::vector<Vec3f>> clumpPreview;
    std::shared_ptr<const ScalpMesh> scalp;      // the scalp the graph sees
    std::shared_ptr<const ScalpMesh> groomScalp; // before subdivision, carrying the maps
    // The active hierarchy, or the shot layer's guides.
    std::shared_ptr<const GuideHierarchy> hierarchy;
    // The hierarchy on the scalp without cache guides and correctives.
    std::shared_ptr<const GuideHierarchy> currentHierarchy;
    std::shared_ptr<const PartLines> partLines;
    std::shared_ptr<const FlowField> flowField;
    std::shared_ptr<const CardMesh> cardMesh;
    std::shared_ptr<const StrandSet> cardStrands;
    std::vector<CardGroup> cardGroups;
    std::vector<StrandMeshSource> strandMeshes;
    Vec3f boundsMin{0.0f, 0.0f, 0.0f};
    Vec3f boundsMax{0.0f, 0.0f, 0.0f};
    bool hasBounds = false;
    // Raised when any revision below is.
    uint64_t revision = 0;
    // The strands, their carry, the viewed node, the Scatter flag or the clump preview.
    uint64_t strandsRevision = 0;
    uint64_t hierarchyRevision = 0;
    uint64_t cardsRevision = 0;
    uint64_t strandMeshesRevision = 0;
    // Every message of this evaluation.
    std::vector<std::string> warnings;
    // The messages a host shows.
    std::vector<SessionMessage> messages;
};

} // namespace velloran
