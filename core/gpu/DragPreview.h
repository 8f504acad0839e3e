#pragma once

#include "gpu/DragValues.h"
#include "gpu/LookChain.h"
#include "gpu/LookInputs.h"
#include "gpu/LookRun.h"
#include "gpu/MappedValues.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace velloran {
class GroomSession;
class PartLines;
class ScalpMesh;
class StrandSet;
struct StrandChanges;
} // namespace velloran

namespace velloran::gpu {

class LookEngine;

// The planner's preview session: plans a GPU run of the chain from the first dragged node (or
// the first Interpolate of a brush stroke) to the output, keeping between plans what is costly
// to rebuild. A refusal is a reason, never an exception; the CPU result is shown meanwhile.
// Every operation runs on the user-interface thread.
class DragPreview {
public:
    using ShownStrands = std::function<std::shared_ptr<const StrandSet>()>;

    LookInputs cache;
    MappedValues mapped;        // read for the last chain planned
    LookChain mappedChain;      // the chain `mapped` was read for
    uint64_t lastStart = 0;     // result stamp of the last uploaded run's start node; 0 none
    uint32_t lastStartNode = 0; // that start node
    bool running = false;       // a stroke preview runs
    bool refused = false;       // the stroke preview was refused until stop or reset
    const PartLines* partsStamp = nullptr; // the part lines when the stroke preview started
    std::unique_ptr<LookRun> strokeRun;
    std::string startName; // the stroke run's first node, where the CPU stops during a stroke

    // Fills the run and returns true, or returns false with the reason. `shown` gives the
    // strands the viewport shows. Graph queries' exceptions pass through.
    bool begin(const GroomSession& session, const ShownStrands& shown, const DragValues& values,
               PlanMode mode, LookRun& run, std::string& reason);
    // Starts the stroke preview; false at once while refused.
    bool beginStroke(const GroomSession& session, const ShownStrands& shown, std::string& reason);
    // Plans the running stroke preview again; disables it on a refusal or new part lines.
    bool checkParts(const GroomSession& session, const ShownStrands& shown, std::string& reason);

    // Uploads the run's start strands to the engine: only what changed at the start node since
    // the last upload when `partial` allows it and the engine holds strands of that node, else
    // all. Returns the changes passed to the upload (null for a full upload).
    std::shared_ptr<const StrandChanges> run(LookEngine& engine, const LookRun& run,
                                             const ScalpMesh* scalp, bool partial);

    void stop();
    void disable();
    void reset();
    void clearRunState();
};

} // namespace velloran::gpu
