/*
 * Builds the USDA text of a PointInstancer and its prototypes by plain string joining, with fixed
 * indents for the prims and the caller's indent for mesh attributes. The prim names must be made
 * first, since the opening text puts them into its relationship targets and the prim functions
 * into their headers. The opening leaves its block open for the caller to add arrays, prototypes
 * and the closing text.
 */
#include "exchange/usdPointInstancerText.h"

#include "exchange/usdDocText.h"
#include "exchange/usdNumberText.h"
#include "exchange/usdSafeName.h"

#include <algorithm>

namespace velloran {
namespace {

// Value is deduced from the span, so a vector has to be made a span before the call.
template <class Value, class Append>
void appendList(std::string& text, std::span<const Value> values, const Append& append) {
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (i > 0)
            text += ", ";
        append(text, values[i]);
    }
}

void appendVertexArray(std::string& text, const std::string& indent, const char* declaration,
                       const std::string& values) {
    text += indent + declaration + " = [" + values + "] (\n";
    text += indent + "    interpolation = \"vertex\"\n";
    text += indent + ")\n";
}

} // namespace

std::vector<std::string> usdPrototypePrimNames(const std::vector<std::string>& prototypes) {
    return uniqueSafeNames(prototypes, {});
}

std::string usdPointInstancerOpening(const std::string& rootName, const std::string& name,
                                     const std::vector<std::string>& primNames) {
    std::string text = "\n    def PointInstancer \"" + name + "\"\n    {\n";
    text += "        rel prototypes = [";
    for (std::size_t k = 0; k < primNames.size(); ++k) {
        if (k > 0)
            text += ", ";
        // The names go in as they are; they must match the prim headers exactly, or the target
        // points at nothing.
        text += "</" + rootName + "/" + name + "/prototypes/" + primNames[k] + ">";
    }
    text += "]\n";
    return text;
}

std::string usdPrototypeMeshPrim(const std::string& primName, const std::string& listedName,
                                 const std::string& meshText) {
    // meshText has to bring its own indent and final line feed, as the closing brace follows it
    // directly. Only listedName goes through usdDocText, so primName must already be a legal
    // identifier.
    return "            def Mesh \"" + primName + "\" (\n" +
           "                doc = \"Velloran prototype '" + usdDocText(listedName) + "'\"\n" +
           "            )\n            {\n" + meshText + "            }\n";
}

std::string usdPrototypePlaceholderPrim(const std::string& primName,
                                        const std::string& listedName) {
    return "            def Xform \"" + primName + "\" (\n" +
           "                doc = \"Velloran prototype '" + usdDocText(listedName) +
           "': reference its geometry here\"\n" + "            )\n            {\n            }\n";
}

std::string usdPrototypeMeshText(std::span<const Vec3f> points, std::span<const Vec3f> normals,
                                 std::span<const uint32_t> faceIndices,
                                 std::span<const std::array<float, 2>> uvs,
                                 const std::string& indent) {
    std::string text = indent + "uniform token subdivisionScheme = \"none\"\n";
    text += indent + "int[] faceVertexCounts = [";
    // Faces are triangles, so six indices give the counts 3, 3.
    for (std::size_t k = 0; k < faceIndices.size() / 3; ++k)
        text += k > 0 ? ", 3" : "3";
    text += "]\n" + indent + "int[] faceVertexIndices = [";
    appendList(text, faceIndices, appendUnsigned);
    text += "]\n" + indent + "point3f[] points = [";
    appendList(text, points, appendFloat3);
    Vec3f lo, hi;
    if (!points.empty()) {
        // Starting from the first point keeps the origin out of the box: x values 5 and 6 give 5
        // to 6, not 0 to 6.
        lo = hi = points[0];
        for (const Vec3f& p : points) {
            lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
            hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
        }
    }
    text += "]\n" + indent + "float3[] extent = [";
    appendFloat3(text, lo);
    text += ", ";
    appendFloat3(text, hi);
    text += "]\n";
    // Vertex interpolation needs one value per point, so an array of another length is left out;
    // with no points an empty one matches and is written.
    if (normals.size() == points.size()) {
        std::string values;
        appendList(values, normals, appendFloat3);
        appendVertexArray(text, indent, "normal3f[] normals", values);
    }
    if (uvs.size() == points.size()) {
        std::string values;
        appendList(values, uvs, appendFloat2);
        appendVertexArray(text, indent, "texCoord2f[] primvars:st", values);
    }
    return text;
}

} // namespace velloran
