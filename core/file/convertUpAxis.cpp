/*
 * Moves a groom between Y-up and Z-up by a quarter turn about X, applied to meshes, markers, guide
 * points and the JSON text of the hierarchy and graph. The member function changes a copy and
 * assigns it back at the end, so an exception on the way leaves the groom as it was. The JSON
 * sections are parsed, edited and written back as text. In the graph, node descriptions tell which
 * parameters are directions, and convertGraphUpAxis and convertCompound call each other to reach
 * graphs held inside nodes.
 */
#include "file/convertUpAxis.h"

#include "file/GroomFile.h"
#include "file/GroomFileError.h"
#include "file/detail/jsonValues.h"
#include "graph/describeNode.h"
#include "guides/GuideSet.h"
#include "mesh/ScalpMesh.h"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace velloran {

namespace {

using nlohmann::json;

// The outermost graph has depth 0 and a depth above this is refused, so graphs at depths 0 to 16
// are converted. Deeper ones stay unturned without an error; the limit bounds the recursion.
constexpr int maxCompoundDepth = 16;

// A quarter turn about X: (x, y, z) to (x, z, -y) for Y-up, to (x, -z, y) for Z-up.
template <class T>
void rotate(T& x, T& y, T& z, bool toY) {
    (void)x;
    // y is overwritten before z is computed, so its old value must be kept. The branches undo each
    // other: to Y-up, (0, 0, 1) becomes (0, 1, 0), and to Z-up it comes back.
    const T oldY = y;
    if (toY) {
        y = z;
        z = -oldY;
    } else {
        y = -z;
        z = oldY;
    }
}

Vec3f rotated(Vec3f p, bool toY) {
    rotate(p.x, p.y, p.z, toY);
    return p;
}

std::vector<Vec3f> rotatedPoints(const std::vector<Vec3f>& points, bool toY) {
    std::vector<Vec3f> out(points.size());
    std::transform(points.begin(), points.end(), out.begin(),
                   [toY](const Vec3f& p) { return rotated(p, toY); });
    return out;
}

std::shared_ptr<ScalpMesh> rotatedMesh(const ScalpMesh& mesh, bool toY) {
    // Triangles, corner UVs, colours and polygons do not depend on the orientation, and a rotation
    // keeps the winding, so they are carried over unchanged.
    auto out = std::make_shared<ScalpMesh>(rotatedPoints(mesh.points(), toY), mesh.triangles());
    if (!mesh.cornerUvs().empty())
        out->setCornerUvs(mesh.cornerUvs());
    for (const std::string& name : mesh.colorSetNames())
        out->setColorSet(name, *mesh.colorSet(name));
    // Rest points are positions too; left unturned they would be a quarter turn away from the
    // mesh's points.
    if (!mesh.restPoints().empty())
        out->setRestPoints(rotatedPoints(mesh.restPoints(), toY));
    if (!mesh.polygons().empty())
        out->setPolygons(mesh.polygons());
    out->setSubdivision(mesh.subdivisionLevels(), mesh.subdivisionSource());
    return out;
}

// Reads single precision and stores the widened value. An element such as a string or null raises
// the library's type error, which GroomFile::convertUpAxis rewraps as a GroomFileError.
void rotateFloatTriple(json& a, json& b, json& c, bool toY) {
    float x = a.get<float>();
    float y = b.get<float>();
    float z = c.get<float>();
    rotate(x, y, z, toY);
    a = static_cast<double>(x);
    b = static_cast<double>(y);
    c = static_cast<double>(z);
}

void convertHierarchyGuide(json& guide, bool toY) {
    if (const auto points = guide.find("points");
        points != guide.end() && points->is_array() && points->size() > 2) {
        json::array_t& values = points->get_ref<json::array_t&>();
        // The points are one flat run of x, y, z. A tail too short for a triple is left alone: of
        // 7 values, 0 to 2 and 3 to 5 are turned and the last stays.
        for (std::size_t i = 0; i + 2 < values.size(); i += 3)
            rotateFloatTriple(values[i], values[i + 1], values[i + 2], toY);
    }
    if (const auto up = guide.find("frameUp");
        up != guide.end() && up->is_array() && up->size() == 3) {
        json turned = *up;
        rotateFloatTriple(turned[0], turned[1], turned[2], toY);
        *up = std::move(turned);
    }
}

std::string convertedHierarchy(const std::string& text, bool toY) {
    const std::string prefix = "groom file: invalid hierarchy JSON: ";
    detail::checkNesting(text, prefix);
    json hierarchy;
    try {
        hierarchy = json::parse(text);
    } catch (const json::exception& error) {
        throw GroomFileError(prefix + error.what());
    }
    // Valid JSON of another shape is not an error here: it is written back with nothing turned.
    if (hierarchy.is_object())
        if (const auto guides = hierarchy.find("guides");
            guides != hierarchy.end() && guides->is_array())
            for (json& guide : *guides)
                if (guide.is_object())
                    convertHierarchyGuide(guide, toY);
    return hierarchy.dump();
}

std::string convertedGraph(const std::string& text, bool toY) {
    // An empty graph such as "{}" has no nodes, so its text is returned byte for byte. Empty text
    // must also leave here, since the parser would refuse it.
    if (text.find_first_not_of(" \t\r\n{}") == std::string::npos)
        return text;
    json graph;
    try {
        detail::checkNesting(text, "");
        graph = json::parse(text, nullptr, false);
    } catch (const GroomFileError&) {
        // Text nested too deeply is put in the same state as text that does not parse, so both end
        // in the one message below.
        graph = json::value_t::discarded;
    }
    if (graph.is_discarded())
        throw GroomFileError("groom file: invalid graph JSON");
    convertGraphUpAxis(graph, toY, 0);
    return graph.dump();
}

// The node's own value wins, even a null one; otherwise the description's default is used, and
// null when there is neither. Defaults matter because they are not turned: a node relying on one
// needs the turned value written into its own parameters.
json paramValue(const json& node, const json& specs, const std::string& name) {
    if (const auto params = node.find("params"); params != node.end() && params->is_object())
        if (const auto value = params->find(name); value != params->end())
            return *value;
    for (const json& spec : specs)
        if (spec.is_object() && spec.value("name", std::string()) == name)
            return spec.value("default", json());
    return nullptr;
}

bool isNumberTriple(const json& value) {
    return value.is_array() && value.size() == 3 &&
           std::all_of(value.begin(), value.end(), [](const json& v) { return v.is_number(); });
}

void flipCompanions(json& params) {
    // Zero is skipped so that it is not rewritten as -0.0.
    if (const auto offset = params.find("offset");
        offset != params.end() && offset->is_number() && offset->get<double>() != 0.0)
        *offset = -offset->get<double>();
    if (const auto side = params.find("side"); side != params.end() && side->is_string()) {
        if (*side == "positive")
            *side = "negative";
        else if (*side == "negative")
            *side = "positive";
    }
}

void convertDirection(json& node, const json& specs, const std::string& name, bool toY) {
    // A copy, because the parameter it came from is overwritten below.
    const json value = paramValue(node, specs, name);
    if (isNumberTriple(value)) {
        double x = value[0].get<double>();
        double y = value[1].get<double>();
        double z = value[2].get<double>();
        rotate(x, y, z, toY);
        // Indexing creates "params" when the node has none, as happens when the value came from a
        // default.
        node["params"][name] = json::array({x, y, z});
    } else if (value == "y" || value == "z") {
        const bool wasY = value == "y";
        json& params = node["params"];
        params[name] = wasY ? "z" : "y";
        // The turn swaps the two axes, but one of them also changes sign. To Y-up, z becomes +y
        // while y becomes -z; to Z-up, y becomes +z while z becomes -y. An axis name cannot carry
        // the sign, so in the two negative cases the offset and side take it. The name "x" needs
        // nothing, being the axis of the turn.
        if (toY == wasY)
            flipCompanions(params);
    }
}

void convertCompound(json& node, bool toY, int depth) {
    const auto params = node.find("params");
    // The json default lets "type" be of any kind: a number there compares unequal instead of
    // raising a type error.
    if (node.value("type", json()) != "Compound" || params == node.end() || !params->is_object())
        return;
    const auto definition = params->find("definition");
    if (definition == params->end())
        return;
    // A definition is stored either as JSON text or as an object, and it keeps its form. Text that
    // does not parse gives a discarded value, which is not an object, so it stays as it is.
    if (definition->is_string()) {
        json parsed = json::parse(definition->get<std::string>(), nullptr, false);
        if (parsed.is_object() && parsed.contains("graph")) {
            convertGraphUpAxis(parsed["graph"], toY, depth + 1);
            *definition = parsed.dump();
        }
    } else if (definition->is_object() && definition->contains("graph")) {
        convertGraphUpAxis((*definition)["graph"], toY, depth + 1);
    }
}

void convertNode(json& node, bool toY, int depth) {
    json description;
    try {
        description = json::parse(parseNodeJson(node.dump()));
    } catch (const std::exception&) {
        // Returning here also skips the compound step, so a definition inside such a node is not
        // turned.
        return; // a node without a description keeps its values
    }
    const auto specs = description.find("params");
    if (specs != description.end() && specs->is_array())
        for (const json& spec : *specs)
            if (spec.is_object() && spec.value("worldDirection", false) && spec.contains("name") &&
                spec["name"].is_string())
                convertDirection(node, *specs, spec["name"].get<std::string>(), toY);
    convertCompound(node, toY, depth);
}

} // namespace

void convertGraphUpAxis(json& graph, bool toY, int depth) {
    if (!graph.is_object() || depth > maxCompoundDepth)
        return;
    const auto nodes = graph.find("nodes");
    if (nodes == graph.end() || !nodes->is_array())
        return;
    for (json& node : *nodes)
        if (node.is_object())
            convertNode(node, toY, depth);
}

void GroomFile::convertUpAxis(const std::string& target) {
    // An empty axis counts as "Y", so converting such a groom to "Y" returns early and changes
    // nothing.
    const std::string current = validateUpAxis(upAxis.empty() ? std::string("Y") : upAxis);
    validateUpAxis(target);
    if (current == target)
        return;
    const bool toY = target == "Y";
    // The copy shares its meshes and guides with this groom through pointers. They are therefore
    // replaced by new objects below; turning them in place would change the original as well.
    GroomFile converted = *this;
    try {
        if (converted.scalp)
            converted.scalp = rotatedMesh(*converted.scalp, toY);
        for (NamedScalp& named : converted.scalps)
            if (named.mesh)
                named.mesh = rotatedMesh(*named.mesh, toY);
        for (MarkerPair& pair : converted.transferMarkers) {
            pair.oldSide.point = rotated(pair.oldSide.point, toY);
            pair.newSide.point = rotated(pair.newSide.point, toY);
        }
        for (auto& entry : converted.colliders)
            if (entry.second)
                entry.second = rotatedMesh(*entry.second, toY);
        if (converted.guides) {
            // Copying the whole set keeps ids and roots. A root is a face with u and v on it, so
            // only the points need turning.
            auto guides = std::make_shared<GuideSet>(*converted.guides);
            for (Guide& guide : guides->guides)
                guide.points = rotatedPoints(guide.points, toY);
            converted.guides = std::move(guides);
        }
        if (!converted.hierarchy.empty())
            converted.hierarchy = convertedHierarchy(converted.hierarchy, toY);
        converted.graph = convertedGraph(converted.graph, toY);
    } catch (const GroomFileError&) {
        // These messages are already worded for the user; the handler below would add "groom file:
        // " a second time.
        throw;
    } catch (const std::exception& error) {
        throw GroomFileError(std::string("groom file: ") + error.what());
    }
    converted.upAxis = target;
    *this = std::move(converted);
}

} // namespace velloran
