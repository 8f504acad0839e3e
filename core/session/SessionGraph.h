#pragma once

#include "graph/GraphDocument.h"
#include "graph/MapCatalogEntry.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>

namespace velloran {

class ScalpMesh;
class GuideHierarchy;
struct GuideSet;
class PartLines;
class FlowField;
class StrandSet;
struct EvalContext;

// What the session hands to SessionGraph::evaluateWithInputs.
struct SessionInputs {
    // The scalp the groom grows on, in its rest pose: the session's RestScalpCache::of.
    std::shared_ptr<const ScalpMesh> restScalp;
    // The hierarchy, part lines and flow field on that scalp: the session's RestPoseCache.
    std::shared_ptr<const GuideHierarchy> restHierarchy;
    std::shared_ptr<const PartLines> restParts;
    std::shared_ptr<const FlowField> restFlow;
    std::shared_ptr<const GuideSet> guides; // the guides flowing in the graph
    std::map<std::string, float> controls;
    std::map<std::string, MapCatalogEntry> mapCatalog;
};

// A second copy of the groom's graph evaluated on the rest pose (rest points, time 0), so that
// instances placed by their strand's length keep their place and size while strands stretch.
// Used on one thread; not copyable.
class SessionGraph {
public:
    // Takes the document; adopts the cache and caching switch of `other` (may be null).
    SessionGraph(GraphDocument document, const SessionGraph* other);
    SessionGraph(const SessionGraph&) = delete;
    SessionGraph& operator=(const SessionGraph&) = delete;
    ~SessionGraph();

    // Off also clears the graph's cache.
    void setCaching(bool on);

    // The strands with every instance that depends on its strand's length given that length on
    // the rest pose; the strands themselves when none does, the output name is unknown or the
    // rest evaluation gives nothing. outputName empty: the document's output node. Throws what
    // the rest evaluation throws (GraphError), keeping the previous results.
    std::shared_ptr<const StrandSet> evaluateWithInputs(std::shared_ptr<const StrandSet> strands,
                                                        const std::string& outputName,
                                                        const SessionInputs& inputs,
                                                        const EvalContext& context);

    const GraphDocument& document() const { return document_; }
    // Rest evaluations that ran at least one operator.
    uint64_t graphRuns() const { return graphRuns_; }

private:
    GraphDocument document_;
    bool caching_ = true;
    std::shared_ptr<const StrandSet> restResult_;
    uint64_t restResultKey_ = 0;
    std::shared_ptr<const StrandSet> lastSource_;
    std::shared_ptr<const StrandSet> lastRest_;
    std::shared_ptr<const StrandSet> carried_;
    uint64_t graphRuns_ = 0;
};

// A copy of the strands whose pinned, fitted and scale instances carry the rest distance and
// rest length of their strand in `rest` (found by id); -1 where the strand is not there.
std::shared_ptr<const StrandSet> instanceCarry(const StrandSet& strands, const StrandSet& rest);

} // namespace velloran
