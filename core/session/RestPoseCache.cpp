/*
 * Keeps guide hierarchies, part lines and flow fields as they lie on the rest scalp, remaking one
 * only when its key changes. Part lines and flow field share one helper with a single slot each,
 * while hierarchies get two slots ordered by last use. Callers may compare the returned pointers,
 * since an unchanged request gives back the same object.
 */
#include "session/RestPoseCache.h"

#include "guides/FlowField.h"
#include "guides/FlowSet.h"
#include "guides/GuideHierarchy.h"
#include "guides/PartLines.h"
#include "guides/PartSet.h"
#include "mesh/ScalpMesh.h"
#include "strands/hash.h"

#include <utility>

namespace velloran {

namespace {

// What `kept` holds, made anew of `set` on `rest` when the set's hash or the rest scalp's content
// changed; null, keeping none, for an empty set or no rest scalp.
template <class Value, class Set>
std::shared_ptr<const Value> madeOnRest(std::shared_ptr<const Value>& kept, uint64_t& keptKey,
                                        const Set& set, bool empty, uint64_t (*setHash)(const Set&),
                                        const ScalpMesh* rest) {
    // Emptying the slot leaves keptKey as it was; the test for a null slot below forces a remake
    // even if the same key returns.
    if (empty || !rest) {
        kept = nullptr;
        return nullptr;
    }
    const uint64_t key = hashCombine(setHash(set), rest->contentKey());
    if (!kept || key != keptKey) {
        kept = std::make_shared<const Value>(set, *rest);
        keptKey = key;
    }
    return kept;
}

} // namespace

std::shared_ptr<const GuideHierarchy>
RestPoseCache::hierarchy(const std::shared_ptr<const GuideHierarchy>& hierarchy, uint64_t revision,
                         const ScalpMesh* rest) {
    if (!hierarchy)
        return nullptr;
    const uint64_t key = hashCombine(hashCombine(hierarchy->hash(), revision),
                                     rest ? rest->contentKey() : uint64_t{0});
    // The weak pointer does not keep the caller's hierarchy alive, and once that one is gone a new
    // hierarchy at the same address cannot match it.
    const auto kept = [&](const RestHierarchy& entry) {
        return entry.rested && entry.key == key && entry.source.lock() == hierarchy;
    };
    if (kept(hierarchies_[0]))
        return hierarchies_[0].rested;
    // A hit in the second slot moves to the front. Asking for A, B, A and then C leaves C and A,
    // and B is dropped.
    if (kept(hierarchies_[1])) {
        std::swap(hierarchies_[0], hierarchies_[1]);
        return hierarchies_[0].rested;
    }
    // The refresh works on a copy, so the caller's hierarchy is untouched. Both slots change only
    // after it succeeds, so an exception here loses no entry.
    auto copy = std::make_shared<GuideHierarchy>(*hierarchy);
    copy->refresh(rest);
    hierarchies_[1] = std::move(hierarchies_[0]);
    hierarchies_[0] = RestHierarchy{hierarchy, key, std::move(copy)};
    return hierarchies_[0].rested;
}

std::shared_ptr<const PartLines> RestPoseCache::partLines(const PartSet& parts,
                                                          const ScalpMesh* rest) {
    return madeOnRest(partLines_, partLinesKey_, parts, parts.parts.empty(), partSetHash, rest);
}

std::shared_ptr<const FlowField> RestPoseCache::flowField(const FlowSet& flow,
                                                          const ScalpMesh* rest) {
    return madeOnRest(flowField_, flowFieldKey_, flow, flow.empty(), flowSetHash, rest);
}

} // namespace velloran
