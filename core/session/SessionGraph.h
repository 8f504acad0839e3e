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
struct PartSet;
class PartLines;
struct FlowSet;
class FlowField;
class StrandSet;
struct EvalContext;

// What the session hands to SessionGraph::evaluateWithInputs.
struct SessionInputs {
    // The scalp the groom grows on, in its rest pose: the session's RestScalpCache::of.
    std::shared_ptr<const ScalpMesh> restScalp;
    std::shared_ptr<const GuideHierarchy> hierarchy;
    // The hierarchy was already moved onto the scalp (the session's own hierarchy following it).
    bool hierarchyOnScalp = false;
    std::shared_ptr<const GuideSet> guides; // the guides flowing in the graph
    const PartSet* partSet = nullptr;
    const FlowSet* flowSet = nullptr;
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
    std::shared_ptr<const GuideHierarchy> restHierarchyFor(const SessionInputs& inputs,
                                                           uint64_t surface);
    std::shared_ptr<const PartLines> restPartsFor(const SessionInputs& inputs, uint64_t surface);
    std::shared_ptr<const FlowField> restFlowFor(const SessionInputs& inputs, uint64_t surface);

    GraphDocument document_;
    bool caching_ = true;
    std::shared_ptr<const GuideHierarchy> restHierarchy_;
    uint64_t restHierarchyKey_ = 0;
    std::shared_ptr<const PartLines> restParts_;
    uint64_t restPartsKey_ = 0;
    std::shared_ptr<const FlowField> restFlow_;
    uint64_t restFlowKey_ = 0;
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
