/*
 * Answers read-only questions about a node graph from its wiring, stored params and cached
 * outputs. Node id 0 stands for "no node" throughout, so the graph walks stop or skip there and
 * strand lookups give null. The strand and mesh queries see just what the cache holds, so their
 * answers depend on what has been cached before the call. The functions keep no state between
 * calls; those that take drag values receive them from the caller.
 */
#include "gpu/plannerQueries.h"

#include "fields/VectorField.h"
#include "gpu/LookKind.h"
#include "gpu/OpTable.h"
#include "gpu/chainWalk.h"
#include "gpu/detail/nodeTypeName.h"
#include "gpu/dragQueries.h"
#include "graph/GraphDocument.h"
#include "graph/PortValue.h"
#include "mesh/ScalpMesh.h"
#include "strands/StrandSet.h"

#include <algorithm>

namespace velloran::gpu {
namespace {

// Exact comparison with no tolerance: the smallest move counts as different, and a NaN coordinate
// never equals itself.
bool sameVec(const Vec3f& a, const Vec3f& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

// Walks the effective inputs from `from`, nearest first, stopping after a chain start or a
// Blend.
std::vector<uint32_t> branchFrom(const GraphDocument& doc, uint32_t from) {
    std::vector<uint32_t> nodes;
    uint32_t n = from;
    // There is no visited set here, so the 256 cap is what ends the walk if the inputs ever form a
    // loop.
    while (n != 0 && nodes.size() < 256) {
        nodes.push_back(n);
        uint32_t kind = 0;
        std::string reason;
        const int kindOfNode = classifyNode(doc, n, kind, reason);
        // The node is already in the list at this point, so a chain start or Blend that ends the
        // walk can still be the meeting node in blendBranches.
        if (kindOfNode == 2 || (kindOfNode == 1 && kind == kindNumber(LookKind::Blend)))
            break;
        n = strandsSource(doc, n);
    }
    return nodes;
}

bool holdsActiveWidth(const GraphDocument& doc, const std::vector<uint32_t>& nodes) {
    return std::any_of(nodes.begin(), nodes.end(), [&](uint32_t n) {
        return detail::nodeTypeName(doc, n) == "Width" && !doc.graph.nodeConst(n).nodeSkipped(true);
    });
}

} // namespace

std::shared_ptr<const StrandSet> cachedStrands(const GraphDocument& doc, uint32_t node) {
    if (node == 0)
        return nullptr;
    return sharedInput<StrandSet>(doc.graph.cachedOutput(node));
}

// Looks at what is wired into port 0 itself, whereas chainStrands goes through inputNode.
std::shared_ptr<const StrandSet> strandsReaching(const GraphDocument& doc, uint32_t node) {
    uint32_t source = 0;
    doc.graph.inputSource(node, 0, &source);
    return cachedStrands(doc, source);
}

// The layout is fixed: the start, then input and output for each step, so step i sits at 1 + 2i
// and 2 + 2i, and two steps give five entries. Uncached strands stay in as null to keep those
// positions valid.
std::vector<std::shared_ptr<const StrandSet>> chainStrands(const GraphDocument& doc,
                                                           const LookChain& chain) {
    std::vector<std::shared_ptr<const StrandSet>> strands;
    strands.reserve(1 + 2 * chain.steps.size());
    strands.push_back(cachedStrands(doc, chain.start));
    for (const LookStep& step : chain.steps) {
        strands.push_back(cachedStrands(doc, inputNode(doc, step.node, 0)));
        strands.push_back(cachedStrands(doc, step.node));
    }
    return strands;
}

// Searches upstream depth first through every input port. The node itself counts as a match.
bool dependsOnAny(const GraphDocument& doc, uint32_t node, const std::set<uint32_t>& ids) {
    std::vector<uint32_t> stack = {node};
    std::set<uint32_t> visited;
    while (!stack.empty()) {
        const uint32_t n = stack.back();
        stack.pop_back();
        // Inputs shared by several nodes are expanded once, which also ends the search on a loop.
        if (n == 0 || !visited.insert(n).second)
            continue;
        if (ids.count(n))
            return true;
        const std::size_t ports = doc.graph.nodeInputs(n).size();
        for (std::size_t slot = 0; slot < ports; ++slot) {
            uint32_t source = 0;
            if (doc.graph.inputSource(n, slot, &source))
                stack.push_back(source);
        }
    }
    return false;
}

// Names the document doesn't know are dropped, so the set can be smaller than `values`.
std::set<uint32_t> nodeIdsOf(const GraphDocument& doc, const DragValues& values) {
    std::set<uint32_t> ids;
    for (const auto& [name, params] : values) {
        auto found = doc.nodeIds.find(name);
        if (found != doc.nodeIds.end())
            ids.insert(found->second);
    }
    return ids;
}

bool affectIsInput(const GraphDocument& doc, uint32_t node) {
    const std::vector<std::string>& exposed = doc.graph.paramInputs(node);
    auto found = std::find(exposed.begin(), exposed.end(), "affect");
    if (found == exposed.end())
        return false;
    // Exposed params take the slots after the operator's own inputs: with two inputs and "affect"
    // second in the exposed list, the slot is 2 + 1 = 3. Being exposed isn't enough; the slot must
    // also have a source.
    const std::size_t slot = doc.graph.nodeOperatorConst(node).inputs().size() +
                             static_cast<std::size_t>(found - exposed.begin());
    return doc.graph.inputSource(node, slot);
}

std::vector<std::string> mappedAmong(const ParamSet& params) {
    std::vector<std::string> mapped;
    for (const char* name : {"inclination", "roll", "strength"}) {
        auto value = params.values.find(name);
        const bool holdsMap =
            value != params.values.end() && std::holds_alternative<MapRef>(value->second);
        if (holdsMap || params.field(name))
            mapped.emplace_back(name);
    }
    return mapped;
}

// A dragged value wins over the stored one, but only if it holds a Vec3f; otherwise the stored
// param decides. `out` is written only when the result is true.
bool vectorParamValue(const GraphDocument& doc, const DragValues& values, uint32_t node,
                      const ParamSet& params, const std::string& param, Vec3f& out) {
    if (const DragValue* value = findDragValue(doc, values, node, param)) {
        if (const Vec3f* vector = std::get_if<Vec3f>(value)) {
            out = *vector;
            return true;
        }
    }
    try {
        const VectorField field(params, param, nullptr);
        // An expression has no single constant to hand back, so the caller gets false, as it does
        // when building the field throws.
        if (field.hasExpression)
            return false;
        out = field.constant;
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

bool isDryWet(const GraphDocument& doc, uint32_t node) {
    if (detail::nodeTypeName(doc, node) != "Wet")
        return false;
    // Written as a negated "greater than" so that NaN counts as dry too, as does a missing
    // wetness, which reads as 0.
    return !(doc.graph.nodeOperatorConst(node).params().getNumber("wetness", 0.0) > 0.0);
}

bool modeIsEven(const GraphDocument& doc, uint32_t node) {
    return doc.graph.nodeOperatorConst(node).params().getString("mode", "") == "even";
}

bool isPassThroughType(const std::string& typeName) {
    const OpTableEntry* entry = opTableEntry(typeName);
    return entry && entry->lookOnly;
}

bool changesPointCount(const GraphDocument& doc, uint32_t node) {
    const auto own = cachedStrands(doc, node);
    const auto input = cachedStrands(doc, inputNode(doc, node, 0));
    // False also covers the case where either set of strands is not cached, so it does not prove
    // the counts match.
    return own && input && own->pointCount() != input->pointCount();
}

std::vector<std::shared_ptr<const ScalpMesh>> colliderMeshes(const GraphDocument& doc,
                                                             uint32_t node, uint32_t* fromInput2) {
    std::vector<std::shared_ptr<const ScalpMesh>> meshes;
    if (fromInput2)
        *fromInput2 = 0;
    for (std::size_t slot : {std::size_t{1}, std::size_t{2}}) {
        uint32_t source = 0;
        uint64_t output = 0;
        if (!doc.graph.inputSource(node, slot, &source, &output))
            continue;
        auto mesh = sharedInput<ScalpMesh>(doc.graph.cachedOutputAt(source, output));
        if (!mesh || mesh->triangles().empty())
            continue;
        // Bits number positions in the returned list, not slots, so this must run before the push.
        // With both meshes present the mask is 2; if slot 1 gave none, the slot 2 mesh lands at
        // index 0 and the mask is 1.
        if (slot == 2 && fromInput2)
            *fromInput2 |= 1u << meshes.size();
        meshes.push_back(std::move(mesh));
    }
    return meshes;
}

// Meshes without rest points are passed over, while a differing point count is enough to call one
// deformed.
bool deformedMeshInput(const GraphDocument& doc, uint32_t node) {
    for (const auto& mesh : colliderMeshes(doc, node)) {
        const std::vector<Vec3f>& rest = mesh->restPoints();
        if (rest.empty())
            continue;
        const std::vector<Vec3f>& points = mesh->points();
        if (rest.size() != points.size())
            return true;
        for (std::size_t i = 0; i < rest.size(); ++i) {
            if (!sameVec(rest[i], points[i]))
                return true;
        }
    }
    return false;
}

// Both lists run nearest first, so the first node of b also found in a is the closest shared one.
// For a = {5, 3, 1} and b = {7, 3, 1}, common is 3 and the branches become {5} and {7}. A branch
// is empty when its input is the shared node itself.
bool blendBranches(const GraphDocument& doc, uint32_t blend, std::vector<uint32_t>& branchA,
                   std::vector<uint32_t>& branchB, uint32_t& common) {
    std::vector<uint32_t> a = branchFrom(doc, inputNode(doc, blend, 0));
    std::vector<uint32_t> b = branchFrom(doc, inputNode(doc, blend, 1));
    auto meet = std::find_if(b.begin(), b.end(), [&](uint32_t n) {
        return std::find(a.begin(), a.end(), n) != a.end();
    });
    if (meet == b.end())
        return false;
    // Copied out first because the erase below invalidates `meet`. If an active Width then rejects
    // the blend, `common` is already set while branchA and branchB are untouched.
    common = *meet;
    b.erase(meet, b.end());
    a.erase(std::find(a.begin(), a.end(), common), a.end());
    if (holdsActiveWidth(doc, a) || holdsActiveWidth(doc, b))
        return false;
    branchA = std::move(a);
    branchB = std::move(b);
    return true;
}

bool outputChain(const GraphDocument& doc, LookChain& chain, std::string& reason) {
    return walkChain(doc, doc.output, chain, reason);
}

} // namespace velloran::gpu
