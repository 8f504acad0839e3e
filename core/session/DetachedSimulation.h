#pragma once

#include "graph/EvalContext.h"
#include "simulation/SimCache.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace velloran {

class Graph;
class ScalpMesh;
struct GraphInputs;

// One simulation a detached evaluation reads, checked (and at most stepped once) on the
// evaluation's own thread before its graph, as the session's evaluation would do here: the
// inputs it consumes are evaluated in the detached graph and compared with those its frames were
// made from. A live one lacking the frame steps a fork of its cache, which the session takes in
// place of its own at the adoption while that is still at the revision it was forked from.
struct DetachedSimulation {
    std::string node;
    uint32_t id = 0;
    double time = 0.0;
    int32_t frame = 0;
    // Evaluates the inputs; points at the detached record's inputs.
    EvalContext context;
    // The key the inputs must have for the frames to stand (GroomSession::expectedInputsKey).
    std::optional<uint64_t> expectedKey;
    // Both set when the groom follows its scalp; the scalp alone otherwise.
    std::shared_ptr<const ScalpMesh> scalp;
    std::shared_ptr<const ScalpMesh> restScalp;
    // Set to step: the fork, and the revision of the session's cache it was forked at.
    std::unique_ptr<SimCache> cache;
    uint64_t baseRevision = 0;

    // Written by the run: the key of the inputs consumed.
    uint64_t inputsKey = 0;

    // False when the inputs differ from those the frames were made from: the simulation must
    // start again, which is not this run's to do. Otherwise steps the fork, when there is one,
    // and publishes its frame into the inputs. Throws what the graph and the step throw; a
    // simulation whose guides changed throws.
    bool run(Graph& graph, GraphInputs& inputs);
};

} // namespace velloran
