#include "gpuFixtures.h"

namespace velloran::gputest {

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
