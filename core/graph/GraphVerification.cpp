/*
 * Checks an incremental evaluation against a full one, and checks that the strands it reported as
 * changed cover every real change. The caller takes snapshotOutputs before the incremental run,
 * because the earlier values are needed afterwards for comparison. verifyIncrementalRun then
 * evaluates the same inputs in full and hands each output to Graph::verifyIncremental, which
 * returns an empty string when it finds no difference. The first reason that is not empty is
 * thrown as a GraphError.
 */
#include "graph/Graph.h"

#include "graph/GraphError.h"
#include "graph/OperatorRegistry.h"
#include "graph/detail/verifyIncrementalRun.h"
#include "guides/GuideSet.h"
#include "strands/StrandSet.h"

#include <cstring>

namespace velloran {

namespace {

template <class T>
bool equalBytes(const T* a, const T* b, std::size_t count) {
    // The count is tested first because an empty vector's data() may be null, which memcmp must
    // not get. Comparing bytes makes a NaN equal to an identical NaN, and 0.0 different from -0.0.
    return count == 0 || std::memcmp(a, b, count * sizeof(T)) == 0;
}

bool sameChannelNames(const StrandSet::ChannelMap& a, const StrandSet::ChannelMap& b) {
    if (a.size() != b.size())
        return false;
    // Equal sizes let one end test serve both iterators. The names must agree position by
    // position, since strandUnchanged later walks the channels of both sets in pairs.
    for (auto x = a.begin(), y = b.begin(); x != a.end(); ++x, ++y)
        if (x->first != y->first)
            return false;
    return true;
}

// Has to hold before strandUnchanged is called, which uses the offsets and point counts of one set
// to read from both.
bool sameLayout(const StrandSet& a, const StrandSet& b) {
    return a.strandCount() == b.strandCount() && a.pointCount() == b.pointCount() &&
           a.ids.get() == b.ids.get() && a.offsets.get() == b.offsets.get() &&
           sameChannelNames(a.strandChannels, b.strandChannels) &&
           sameChannelNames(a.pointChannels, b.pointChannels);
}

// Whether strand i is bit for bit the same in both sets of one layout.
bool strandUnchanged(const StrandSet& a, const StrandSet& b, uint64_t i) {
    const uint64_t first = a.offsets.get()[i];
    const uint64_t count = a.strandPointCount(i);
    if (!equalBytes(&a.roots.get()[i], &b.roots.get()[i], 1) ||
        !equalBytes(a.points.get().data() + first, b.points.get().data() + first, count))
        return false;
    // Widths are compared where both sets hold one per point, so the strand's range lies inside
    // both arrays.
    const bool widths =
        a.widths.get().size() == a.pointCount() && b.widths.get().size() == b.pointCount();
    if (widths && !equalBytes(a.widths.get().data() + first, b.widths.get().data() + first, count))
        return false;
    for (auto x = a.strandChannels.begin(), y = b.strandChannels.begin();
         x != a.strandChannels.end(); ++x, ++y) {
        const std::vector<float>& u = x->second.values.get();
        const std::vector<float>& v = y->second.values.get();
        if (u.size() != v.size() || (i < u.size() && !equalBytes(&u[i], &v[i], 1)))
            return false;
    }
    for (auto x = a.pointChannels.begin(), y = b.pointChannels.begin(); x != a.pointChannels.end();
         ++x, ++y) {
        const std::vector<float>& u = x->second.values.get();
        const std::vector<float>& v = y->second.values.get();
        if (u.size() != v.size() ||
            (first + count <= u.size() && !equalBytes(u.data() + first, v.data() + first, count)))
            return false;
    }
    return true;
}

std::string verifyStrands(const StrandSet& incremental, const StrandSet& full,
                          const StrandSet* previous, const StrandChanges& changes) {
    // The content is checked first, as a wrong result matters whatever was reported. The list is
    // examined only if it claims a partial change and there is an earlier set to compare with.
    if (incremental.contentHash() != full.contentHash())
        return "its strands differ from a full evaluation's";
    if (changes.all || previous == nullptr)
        return {};
    if (!sameLayout(*previous, incremental))
        return "it says only some strands changed, but the set's layout did";
    const uint64_t count = incremental.strandCount();
    std::vector<bool> listed(count, false);
    for (const uint32_t strand : changes.strands) {
        // Tested before the number is used as an index into the flags.
        if (strand >= count)
            return "it lists a strand past the set's end";
        listed[strand] = true;
    }
    // Listing too much is accepted, listing too little is not. If only strand 2 changed, the list
    // {2, 5} passes, while {5} gives "strand 2 changed but is not listed as changed".
    for (uint64_t i = 0; i < count; ++i)
        if (!listed[i] && !strandUnchanged(*previous, incremental, i))
            return "strand " + std::to_string(i) + " changed but is not listed as changed";
    return {};
}

} // namespace

std::string Graph::verifyIncremental(const PortValue& incremental, const PortValue& full,
                                     const PortValue& previous, const StrandChanges& changes) {
    const auto strands = sharedInput<StrandSet>(incremental);
    const auto fullStrands = sharedInput<StrandSet>(full);
    if (strands && fullStrands)
        return verifyStrands(*strands, *fullStrands, sharedInput<StrandSet>(previous).get(),
                             changes);
    const auto guides = sharedInput<GuideSet>(incremental);
    const auto fullGuides = sharedInput<GuideSet>(full);
    if (guides && fullGuides)
        return guides->contentHash() == fullGuides->contentHash()
                   ? std::string()
                   : "its guides differ from a full evaluation's";
    // Pairs of strands and pairs of guides have returned by now, so a pointer that is set here
    // means the two values differ in kind. Values of other kinds are not compared.
    if (strands || fullStrands || guides || fullGuides)
        return "it made another kind of value than a full evaluation";
    return {};
}

namespace detail {

std::vector<PortValue> snapshotOutputs(const std::vector<PortValue>& previous) {
    std::vector<PortValue> snapshot;
    snapshot.reserve(previous.size());
    for (const PortValue& value : previous) {
        const auto strands = sharedInput<StrandSet>(value);
        if (!strands) {
            snapshot.push_back(value);
            continue;
        }
        auto copy = std::make_shared<StrandSet>(*strands);
        // The snapshot must keep the points and widths from before the run, since strandUnchanged
        // compares the new ones against them.
        copy->copyPointsFrom(*strands);
        copy->copyWidthsFrom(*strands);
        snapshot.push_back(std::shared_ptr<const StrandSet>(std::move(copy)));
    }
    return snapshot;
}

void verifyIncrementalRun(Operator& op, EvalContext& context, const std::vector<PortValue>& inputs,
                          const std::vector<PortValue>& outputs,
                          const std::vector<PortValue>& snapshot,
                          const std::vector<StrandChanges>& changes) {
    const std::string type = op.typeName();
    const OperatorRegistry& registry = OperatorRegistry::instance();
    std::unique_ptr<Operator> fresh;
    if (registry.contains(type)) {
        // A newly created operator brings no state from the node's earlier runs into the full
        // evaluation. It takes over the parameters and is pinned to the node's version, so that
        // both results come from the same behaviour.
        fresh = registry.create(type);
        fresh->params() = op.params();
        fresh->pinnedVersion = op.version();
        fresh->name = op.name;
    }
    // Without a registered type the node's own operator serves.
    Operator& runner = fresh ? *fresh : op;
    const std::vector<PortValue> full = runner.evaluateAll(context, inputs);
    const std::vector<Port> outs = op.outputs();
    for (std::size_t j = 0; j < outputs.size(); ++j) {
        // A missing full or snapshot value is replaced by an empty one, and without a previous set
        // the list of changes is not checked. The changes vector has no such fallback and must
        // have an entry for every output.
        const std::string reason =
            Graph::verifyIncremental(outputs[j], j < full.size() ? full[j] : PortValue{},
                                     j < snapshot.size() ? snapshot[j] : PortValue{}, changes[j]);
        if (reason.empty())
            continue;
        // The output is named only when the operator has several, as the type alone identifies a
        // single one.
        const std::string where =
            outs.size() > 1 && j < outs.size() ? "output '" + outs[j].name + "': " : "";
        throw GraphError(type + " evaluated incrementally: " + where + reason);
    }
}

} // namespace detail
} // namespace velloran
