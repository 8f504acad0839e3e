#include "gpuFixtures.h"

#include "strands/StrandSet.h"

namespace velloran::gputest {

std::shared_ptr<StrandSet> upright(const std::vector<uint64_t>& pointCounts, float step) {
    auto strands = std::make_shared<StrandSet>();
    strands->resetTopology(pointCounts);
    std::vector<uint64_t>& ids = strands->ids.mutate(strands->arrayMutex);
    std::vector<Vec3f>& points = strands->points.mutate(strands->arrayMutex);
    const std::vector<uint64_t>& offsets = strands->offsets.get();
    for (std::size_t i = 0; i < pointCounts.size(); ++i) {
        ids[i] = i + 1;
        for (uint64_t j = 0; j < pointCounts[i]; ++j)
            points[offsets[i] + j] = {float(i), 0.0f, float(j) * step};
    }
    return strands;
}

uint32_t TestGraph::add(const std::string& name, const std::string& type) {
    const uint32_t id = doc.graph.addNode(type);
    doc.graph.setNodeName(id, name);
    doc.nodeIds[name] = id;
    return id;
}

void TestGraph::link(uint32_t source, uint32_t target, std::size_t slot) {
    doc.graph.connect(source, target, slot);
}

uint32_t TestGraph::output(uint32_t from) {
    const uint32_t out = add("output", "Output");
    link(from, out);
    doc.output = out;
    return out;
}

} // namespace velloran::gputest
