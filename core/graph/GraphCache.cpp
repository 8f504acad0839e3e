/*
 * Accounts for, trims, hands over and reads back the results stored on the graph's nodes. Memory
 * is counted by array address, because values share strand arrays copy-on-write and a plain sum
 * per node would count a shared array several times. Trimming builds on that count and drops
 * results whose removal frees memory, in an order set by use and cost. Adoption takes another
 * graph's results along two paths: into a table by content key, and straight onto nodes matched by
 * name and type. The lookups at the end run no operator.
 */
#include "graph/Graph.h"

#include "strands/StrandSet.h"
#include "strands/detail/ArrayPool.h"

#include <algorithm>
#include <iterator>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace velloran {

namespace {

using ArrayBytes = std::unordered_map<const void*, uint64_t>;

// The strand arrays a node's stored and returned outputs hold, by data address, so an array
// shared copy-on-write between values is entered once.
void addNodeArrays(const GraphNode& node, ArrayBytes& arrays) {
    const auto visit = [&arrays](const void* data, uint64_t bytes) { arrays.emplace(data, bytes); };
    // Preview subsets are visited beside the stored outputs because a subset can own arrays of its
    // own, which would otherwise be missing from the byte count.
    for (const auto* outputs : {&node.cachedOutputs, &node.previewOutputs})
        for (const PortValue& value : *outputs)
            if (const auto strands = sharedInput<StrandSet>(value))
                strands->visitArrays(visit);
}

// One candidate for dropping: its sort keys, and the addresses of its arrays. The addresses are
// keys into the holder table, looked up again at the candidate's turn because earlier drops change
// the counts.
struct TrimRecord {
    uint32_t id = 0;
    uint64_t lastUsedEpoch = 0;
    double costPerByte = 0.0;
    std::vector<const void*> arrays;
};

} // namespace

void Graph::setCaching(bool on) {
    caching = on;
    if (!on)
        clearCache();
}

void Graph::clearCache() {
    for (auto& entry : nodes)
        entry.second.dropResult();
}

// Merges the arrays of all nodes in one map before adding up, so two nodes sharing one 40 MB array
// count as 40 MB, not 80.
uint64_t Graph::cacheBytes() const {
    ArrayBytes arrays;
    arrays.reserve(nodes.size() * 2);
    for (const auto& entry : nodes)
        if (entry.second.hasResult)
            addNodeArrays(entry.second, arrays);
    uint64_t total = 0;
    for (const auto& array : arrays)
        total += array.second;
    return total;
}

detail::SpareCounts Graph::largeArrayCounts() const {
    detail::SpareCounts counts;
    std::unordered_set<const void*> seen;
    const auto add = [&seen](std::vector<std::size_t>& sizes, const void* data, std::size_t n,
                             std::size_t bytes) {
        // The threshold is compared in bytes, but the size recorded is in elements. The size test
        // comes first, so small arrays never enter the set.
        if (bytes >= detail::poolThresholdBytes && seen.insert(data).second)
            sizes.push_back(n);
    };
    for (const auto& entry : nodes) {
        if (!entry.second.hasResult)
            continue;
        for (const PortValue& value : entry.second.cachedOutputs) {
            const auto strands = sharedInput<StrandSet>(value);
            if (!strands)
                continue;
            const std::vector<Vec3f>& points = strands->points.get();
            const std::vector<float>& widths = strands->widths.get();
            add(counts.points, points.data(), points.size(), points.size() * sizeof(Vec3f));
            add(counts.widths, widths.data(), widths.size(), widths.size() * sizeof(float));
        }
    }
    return counts;
}

void Graph::trimCache(uint32_t requested) {
    // Runs after every pass: within the limit it costs one walk of the nodes.
    if (cacheBytes() <= cacheLimit)
        return;
    std::vector<TrimRecord> records;
    // Per array, its size and the number of nodes with results that hold it. At a count of 1,
    // dropping that node's result takes the array out of the cache.
    std::unordered_map<const void*, std::pair<uint64_t, int>> holders;
    uint64_t total = 0;
    ArrayBytes own;
    for (const auto& [id, n] : nodes) {
        if (!n.hasResult)
            continue;
        own.clear();
        addNodeArrays(n, own);
        TrimRecord record;
        record.id = id;
        record.lastUsedEpoch = n.lastUsedEpoch;
        uint64_t bytes = 0;
        for (const auto& [data, size] : own) {
            record.arrays.push_back(data);
            bytes += size;
            // The total grows when an array is first met, while the node's own byte sum includes
            // its shared arrays in full.
            auto [it, added] = holders.try_emplace(data, size, 0);
            if (added)
                total += size;
            ++it->second.second;
        }
        const auto cost = costMs.find(id);
        // A node without a recorded cost counts as free to recompute, and the floor of one byte
        // avoids a division by zero for results without strand arrays. 50 ms over 1,000,000 bytes
        // gives 0.00005 and goes before 50 ms over 1,000 bytes, which gives 0.05.
        record.costPerByte = (cost == costMs.end() ? 0.0 : cost->second) /
                             static_cast<double>(std::max<uint64_t>(bytes, 1));
        records.push_back(std::move(record));
    }
    if (total <= cacheLimit)
        return;

    std::sort(records.begin(), records.end(), [](const TrimRecord& a, const TrimRecord& b) {
        if (a.lastUsedEpoch != b.lastUsedEpoch)
            return a.lastUsedEpoch < b.lastUsedEpoch;
        if (a.costPerByte != b.costPerByte)
            return a.costPerByte < b.costPerByte;
        return a.id < b.id;
    });
    for (const TrimRecord& record : records) {
        if (total <= cacheLimit)
            break;
        // The result just asked for stays even when the total remains above the limit without it.
        if (record.id == requested)
            continue;
        uint64_t freed = 0;
        for (const void* data : record.arrays) {
            const auto& [size, count] = holders.at(data);
            if (count == 1)
                freed += size;
        }
        // Every array is held elsewhere too: dropping the result would free nothing.
        if (freed == 0)
            continue;
        // Dropping one result can make another node the last holder. If A holds 60 bytes alone and
        // shares 40 with B, dropping A frees 60; the shared array's count falls to 1, so dropping
        // B later frees the 40.
        for (const void* data : record.arrays)
            --holders.at(data).second;
        nodes.at(record.id).dropResult();
        ++evictions;
        total -= std::min(freed, total);
    }
}

void Graph::adoptCache(const Graph& other) {
    // The other graph's named nodes by name, the last of a repeated name winning: one table,
    // not a tree node per name.
    std::vector<std::pair<const std::string*, const GraphNode*>> named;
    named.reserve(other.nodes.size());
    for (const auto& [id, n] : other.nodes) {
        // Unnamed nodes contribute here too, since the table goes by content key; an entry already
        // under that key is replaced.
        if (n.hasResult)
            adoptedResults.insert_or_assign(
                n.cachedKey,
                CacheEntry{n.cachedOutputs, n.resultStamp, n.inputStamps, n.passedThrough});
        if (!n.name.empty())
            named.emplace_back(&n.name, &n);
    }
    const auto byName = [](const auto& a, const auto& b) { return *a.first < *b.first; };
    std::stable_sort(named.begin(), named.end(), byName);
    for (auto& entry : nodes) {
        GraphNode& n = entry.second;
        if (n.name.empty())
            continue;
        const auto after = std::upper_bound(
            named.begin(), named.end(), n.name,
            [](const std::string& name, const auto& e) { return name < *e.first; });
        // The search lands just past the last equal name, so the match, if there is one, is the
        // element before it. That element can also be a smaller name: looking for "b" among "a"
        // and "c" lands on "c" with "a" before it, hence the comparison.
        if (after == named.begin() || *std::prev(after)->first != n.name)
            continue;
        const GraphNode& previous = *std::prev(after)->second;
        if (previous.op->typeName() != n.op->typeName())
            continue;
        // Operator state is taken over even when the previous node holds no result or this one
        // already has its own.
        n.op->adoptState(*previous.op);
        if (previous.hasResult && !n.hasResult) {
            n.cachedKey = previous.cachedKey;
            n.cachedOutputs = previous.cachedOutputs;
            n.resultStamp = previous.resultStamp;
            n.ownKey = previous.ownKey;
            n.inputStamps = previous.inputStamps;
            n.passedThrough = previous.passedThrough;
            n.hasResult = true;
            // Changes recorded on this node do not lead up to a result that came from elsewhere,
            // so its history starts empty.
            n.changes.clear();
            n.previousStamp = 0;
        }
    }
}

PortValue Graph::cachedOutputAt(uint32_t id, std::size_t index) const {
    const auto it = nodes.find(id);
    if (it == nodes.end() || !it->second.hasResult || index >= it->second.cachedOutputs.size())
        return {};
    return it->second.cachedOutputs[index];
}

PortValue Graph::cachedOutput(uint32_t id) const { return cachedOutputAt(id, 0); }

PortValue Graph::cachedOutputAsReturned(uint32_t id, std::size_t index) const {
    PortValue stored = cachedOutputAt(id, index);
    // An unknown id, a missing result and an index out of range all arrive here as the empty
    // value, so the lookup of the node below cannot throw.
    if (samePortValue(stored, PortValue{}))
        return stored;
    const GraphNode& n = nodes.at(id);
    if (index < n.previewOutputs.size() && index < n.previewSources.size()) {
        const auto source = n.previewSources[index].lock();
        // The subset is valid only for the very object it was made from. Once that source is gone
        // or the stored output is another object, the full output is returned.
        if (source && source == sharedInput<StrandSet>(stored))
            return n.previewOutputs[index];
    }
    return stored;
}

bool Graph::cachedChannelNames(uint32_t id, std::vector<std::string>& names) const {
    const auto strands = sharedInput<StrandSet>(cachedOutput(id));
    if (!strands)
        return false;
    names = strands->strandChannelNames();
    names.erase(std::remove(names.begin(), names.end(), "_preview"), names.end());
    return true;
}

uint64_t Graph::lastResultInfo(uint32_t id) const {
    const GraphNode& n = nodeConst(id);
    return n.hasResult ? n.resultStamp : 0;
}

} // namespace velloran
