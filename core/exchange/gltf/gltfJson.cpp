/*
 * Turns a scene into the glTF JSON document while appending its binary data to the caller's
 * buffer. Each primitive is checked, then its arrays become buffer views and accessors, and the
 * JSON refers to them by index; materials, textures and the asset follow. The checks on an item
 * must stay ahead of its conversion, which relies on them for narrowing, bounds and clamping. A
 * failed check throws midway and leaves the views added so far in the buffer. The result has no
 * "buffers" entry, and images that are not embedded get no uri.
 */
#include "exchange/gltf/gltfJson.h"

#include "exchange/gltf/gltfCheck.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace velloran {
namespace {

using nlohmann::json;

constexpr int32_t kArrayBuffer = 34962;
constexpr int32_t kElementArrayBuffer = 34963;
constexpr int32_t kFloat = 5126;
constexpr int32_t kUnsignedShort = 5123;
constexpr int32_t kUnsignedInt = 5125;
// With at most 65535 vertices the largest index is 65534, so the 16-bit value 65535, which glTF
// reserves for primitive restart, never appears.
constexpr std::size_t kMaxShortIndexVertices = 65535;
constexpr uint8_t kPngSignature[8] = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A};

// addAttribute reads a vector of Vec3f as a plain float array, which padding inside the struct
// would break.
static_assert(sizeof(Vec3f) == 3 * sizeof(float), "vertex arrays are copied as packed floats");

template <class T>
std::size_t byteSize(const std::vector<T>& values) {
    return values.size() * sizeof(T);
}

// Room for the whole buffer up front, so a large card mesh is appended without reallocation.
void reserveBuffer(const GltfScene& scene, GltfBuffer& buffer, bool embedImages) {
    // An upper estimate: indices count as 32 bits even if they are narrowed later, and the 32
    // extra bytes leave 4 for the alignment of each of a primitive's up to eight views.
    std::size_t total = buffer.bytes.size();
    for (const GltfMesh& mesh : scene.meshes)
        for (const GltfPrimitive& p : mesh.primitives)
            total += byteSize(p.positions) + byteSize(p.normals) + byteSize(p.tangents) +
                     byteSize(p.texCoords0) + byteSize(p.texCoords1) + byteSize(p.colors) +
                     byteSize(p.tints) + byteSize(p.indices) + 32;
    if (embedImages)
        for (const GltfTexture& texture : scene.textures)
            total += texture.png.size() + 4;
    buffer.bytes.reserve(total);
}

// A plain function can be passed to std::all_of by name; the overloaded std::isfinite cannot.
bool finite(float v) { return std::isfinite(v); }

template <std::size_t N>
bool allFinite(const std::array<float, N>& values) {
    return std::all_of(values.begin(), values.end(), finite);
}

bool finite3(const Vec3f& v) { return finite(v.x) && finite(v.y) && finite(v.z); }

// Also false for non-finite components: NaN and infinite lengths fail the comparison.
bool unitLength(double x, double y, double z) {
    // Squaring in double cannot overflow for float input. A length of 1.0005 passes, 1.002 does
    // not.
    return std::abs(std::sqrt(x * x + y * y + z * z) - 1.0) < 0.001;
}

template <class T, class Predicate>
bool allOf(const std::vector<T>& values, Predicate predicate) {
    return std::all_of(values.begin(), values.end(), predicate);
}

// Holds everything primitiveJson relies on, so it must run first for the same primitive. The
// prefix names the mesh in each message.
void checkPrimitive(const GltfPrimitive& p, const std::string& prefix, std::size_t materials) {
    gltfCheck(!p.positions.empty(), prefix + "a primitive has no positions");
    gltfCheck(!p.indices.empty() && p.indices.size() % 3 == 0,
              prefix + "indices must be whole triangles");
    const std::size_t n = p.positions.size();
    // Generic because the arrays differ in element type; an empty one means the attribute is
    // absent.
    const auto matches = [n](const auto& values) { return values.empty() || values.size() == n; };
    gltfCheck(matches(p.normals), prefix + "normals do not match the positions");
    gltfCheck(matches(p.tangents), prefix + "tangents do not match the positions");
    gltfCheck(matches(p.texCoords0), prefix + "TEXCOORD_0 does not match the positions");
    gltfCheck(matches(p.texCoords1), prefix + "TEXCOORD_1 does not match the positions");
    gltfCheck(matches(p.colors), prefix + "COLOR_0 does not match the positions");
    gltfCheck(matches(p.tints), prefix + "_TINT does not match the positions");
    // -1 is the only negative value accepted, unlike a texture index, where any negative value
    // means none.
    gltfCheck(p.material == -1 || (p.material >= 0 && std::size_t(p.material) < materials),
              prefix + "no such material");
    gltfCheck(n <= std::numeric_limits<uint32_t>::max(), prefix + "too many vertices");
    // One pass over all indices, so the message is built once per primitive and not once per
    // index. The narrowing to 16 bits depends on this check.
    gltfCheck(allOf(p.indices, [n](uint32_t index) { return index < n; }),
              prefix + "an index is out of range");
    gltfCheck(allOf(p.positions, finite3), prefix + "a position is not finite");
    gltfCheck(allOf(p.normals, [](const Vec3f& v) { return unitLength(v.x, v.y, v.z); }),
              prefix + "a normal is not a unit vector");
    // w is compared exactly, as it is a sign and not a measured value.
    gltfCheck(allOf(p.tangents,
                    [](const std::array<float, 4>& t) {
                        return (t[3] == 1.0f || t[3] == -1.0f) && unitLength(t[0], t[1], t[2]);
                    }),
              prefix + "a tangent is not a unit vector with w +1 or -1");
    gltfCheck(allOf(p.texCoords0, allFinite<2>) && allOf(p.texCoords1, allFinite<2>),
              prefix + "a UV is not finite");
    gltfCheck(allOf(p.colors, allFinite<4>), prefix + "a color is not finite");
    gltfCheck(allOf(p.tints, finite3), prefix + "a tint is not finite");
}

struct PositionBounds {
    std::array<float, 3> min;
    std::array<float, 3> max;
};

// Needs at least one position, else the inverted starting values would be returned; checkPrimitive
// ensures that, and that no NaN gets into the comparisons.
PositionBounds positionBounds(const std::vector<Vec3f>& positions) {
    PositionBounds b{};
    b.min.fill(std::numeric_limits<float>::max());
    // lowest() and not min(), which is the smallest positive float: for x values -5 and -2 the
    // maximum must come out as -2.
    b.max.fill(std::numeric_limits<float>::lowest());
    for (const Vec3f& p : positions) {
        b.min = {std::min(b.min[0], p.x), std::min(b.min[1], p.y), std::min(b.min[2], p.z)};
        b.max = {std::max(b.max[0], p.x), std::max(b.max[1], p.y), std::max(b.max[2], p.z)};
    }
    return b;
}

json floatsJson(const float* values, std::size_t count) {
    json array = json::array();
    // Widening to double is exact, so a reader that converts back to float gets the stored bounds.
    for (std::size_t k = 0; k < count; ++k)
        array.push_back(double(values[k]));
    return array;
}

const char* vectorType(std::size_t components) {
    return components == 2 ? "VEC2" : components == 3 ? "VEC3" : "VEC4";
}

// One float attribute: its packed view and its accessor; returns the accessor's index.
int64_t addFloatAccessor(GltfBuffer& buffer, json& accessors, const float* data, std::size_t count,
                         std::size_t components, const PositionBounds* bounds) {
    // The values are tightly packed, so no stride is written: 4 positions take 4 * 3 * 4 = 48
    // bytes.
    const int64_t view = buffer.addView(data, count * components * sizeof(float), kArrayBuffer);
    json accessor = {{"bufferView", view},
                     {"componentType", kFloat},
                     {"count", count},
                     {"type", vectorType(components)}};
    // glTF requires min and max on POSITION; other attributes pass null. The bounds have three
    // components, so they suit VEC3 data only.
    if (bounds) {
        accessor["min"] = floatsJson(bounds->min.data(), 3);
        accessor["max"] = floatsJson(bounds->max.data(), 3);
    }
    accessors.push_back(std::move(accessor));
    return static_cast<int64_t>(accessors.size()) - 1;
}

template <class T>
void addAttribute(GltfBuffer& buffer, json& accessors, json& attributes, const char* name,
                  const std::vector<T>& values, const PositionBounds* bounds = nullptr) {
    // An absent attribute gets no view, no accessor and no name, as glTF does not allow an
    // accessor with a count of 0.
    if (values.empty())
        return;
    // The component count follows from the element type: a Vec3f gives 12 / 4 = 3, hence VEC3. A
    // new attribute type must therefore consist of floats only.
    attributes[name] =
        addFloatAccessor(buffer, accessors, reinterpret_cast<const float*>(values.data()),
                         values.size(), sizeof(T) / sizeof(float), bounds);
}

// Narrowed to 16 bits whenever the vertex count allows; the view is not rounded up, the next
// view's padding restores the alignment.
int64_t addIndexAccessor(GltfBuffer& buffer, json& accessors, const GltfPrimitive& p) {
    const std::vector<uint32_t>& indices = p.indices;
    int64_t view = 0;
    int32_t componentType = kUnsignedInt;
    if (p.positions.size() > kMaxShortIndexVertices) {
        view = buffer.addView(indices.data(), byteSize(indices), kElementArrayBuffer);
    } else {
        // Loses nothing, since every index has been checked to be below the vertex count, here at
        // most 65535. Three indices take 6 bytes instead of 12.
        const std::vector<uint16_t> narrowed(indices.begin(), indices.end());
        view = buffer.addView(narrowed.data(), byteSize(narrowed), kElementArrayBuffer);
        componentType = kUnsignedShort;
    }
    accessors.push_back({{"bufferView", view},
                         {"componentType", componentType},
                         {"count", indices.size()},
                         {"type", "SCALAR"}});
    return static_cast<int64_t>(accessors.size()) - 1;
}

// The order of these calls fixes the order of views and accessors in the file: the attributes
// first, then the indices.
json primitiveJson(const GltfPrimitive& p, GltfBuffer& buffer, json& accessors) {
    json attributes = json::object();
    const PositionBounds bounds = positionBounds(p.positions);
    addAttribute(buffer, accessors, attributes, "POSITION", p.positions, &bounds);
    addAttribute(buffer, accessors, attributes, "NORMAL", p.normals);
    addAttribute(buffer, accessors, attributes, "TANGENT", p.tangents);
    addAttribute(buffer, accessors, attributes, "TEXCOORD_0", p.texCoords0);
    addAttribute(buffer, accessors, attributes, "TEXCOORD_1", p.texCoords1);
    addAttribute(buffer, accessors, attributes, "COLOR_0", p.colors);
    addAttribute(buffer, accessors, attributes, "_TINT", p.tints);
    json primitive = {{"attributes", std::move(attributes)},
                      {"indices", addIndexAccessor(buffer, accessors, p)},
                      {"mode", 4}};
    // Without the member, glTF applies its default material.
    if (p.material >= 0)
        primitive["material"] = p.material;
    return primitive;
}

// The extras text as its parsed value, discarded when it is not JSON; null when empty.
json extrasJson(const std::string& text) {
    if (text.empty())
        return nullptr;
    // The last argument turns exceptions off: bad text gives a discarded value, which is not an
    // object and so fails extrasAreAnObject with the export's own message.
    return json::parse(text, nullptr, false);
}

// The text has to be looked at too: empty text and the text "null" both give a null value, but
// only the empty one is accepted.
bool extrasAreAnObject(const std::string& text, const json& parsed) {
    return text.empty() || parsed.is_object();
}

const char* alphaModeName(GltfAlphaMode mode) {
    switch (mode) {
    case GltfAlphaMode::Opaque:
        return "OPAQUE";
    case GltfAlphaMode::Blend:
        return "BLEND";
    default:
        return "MASK";
    }
}

json textureInfoJson(int32_t texture) { return {{"index", texture}, {"texCoord", 0}}; }

double clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }

// A non-finite base colour or a NaN occlusion strength would reach the file as null, which
// glTF readers refuse; an infinite strength is still clamped.
void checkMaterial(const GltfMaterial& m, const json& extras, std::size_t textures) {
    gltfCheck(allFinite(m.baseColorFactor) && finite(m.metallicFactor) &&
                  finite(m.roughnessFactor) && finite(m.alphaCutoff) &&
                  !std::isnan(m.occlusionStrength),
              "material '" + m.name + "' is not finite");
    // Any negative index means no texture and is later left out; an index equal to the texture
    // count is already refused.
    for (const int32_t texture :
         {m.baseColorTexture, m.metallicRoughnessTexture, m.occlusionTexture})
        gltfCheck(texture < 0 || std::size_t(texture) < textures,
                  m.name + " names a texture that does not exist");
    gltfCheck(extrasAreAnObject(m.extras, extras),
              "material '" + m.name + "' extras must be a JSON object");
}

// Takes the extras already parsed by the caller, so that the text is parsed once for both the
// check and the output.
json materialJson(const GltfMaterial& m, json extras) {
    json baseColor = json::array();
    for (const float component : m.baseColorFactor)
        baseColor.push_back(clamp01(component));
    json pbr = {{"baseColorFactor", std::move(baseColor)},
                {"metallicFactor", clamp01(m.metallicFactor)},
                {"roughnessFactor", clamp01(m.roughnessFactor)}};
    if (m.baseColorTexture >= 0)
        pbr["baseColorTexture"] = textureInfoJson(m.baseColorTexture);
    if (m.metallicRoughnessTexture >= 0)
        pbr["metallicRoughnessTexture"] = textureInfoJson(m.metallicRoughnessTexture);
    json material = {{"name", m.name},
                     {"pbrMetallicRoughness", std::move(pbr)},
                     {"alphaMode", alphaModeName(m.alphaMode)},
                     {"doubleSided", m.doubleSided}};
    // glTF gives the cutoff a meaning in MASK mode only.
    if (m.alphaMode == GltfAlphaMode::Mask)
        material["alphaCutoff"] = clamp01(m.alphaCutoff);
    if (m.occlusionTexture >= 0) {
        material["occlusionTexture"] = textureInfoJson(m.occlusionTexture);
        // The strength belongs to the texture reference, so it is dropped along with an absent
        // occlusion texture.
        material["occlusionTexture"]["strength"] = clamp01(m.occlusionStrength);
    }
    if (!m.extras.empty())
        material["extras"] = std::move(extras);
    return material;
}

bool isPng(const std::vector<uint8_t>& bytes) {
    // The size test comes first so that memcmp never reads past a short array. Only the signature
    // is compared; the rest of the image is not decoded.
    return bytes.size() > sizeof(kPngSignature) &&
           std::memcmp(bytes.data(), kPngSignature, sizeof(kPngSignature)) == 0;
}

} // namespace

json gltfJson(const GltfScene& scene, GltfBuffer& buffer, bool embedImages) {
    gltfCheck(!scene.meshes.empty(), "no meshes");
    // Runs before the per-primitive checks, which is fine because it only adds up array sizes.
    reserveBuffer(scene, buffer, embedImages);

    json accessors = json::array();
    json meshes = json::array();
    json nodes = json::array();
    for (const GltfMesh& mesh : scene.meshes) {
        gltfCheck(!mesh.primitives.empty(), "mesh '" + mesh.name + "' has no primitives");
        const std::string prefix = "mesh '" + mesh.name + "': ";
        json primitives = json::array();
        for (const GltfPrimitive& p : mesh.primitives) {
            checkPrimitive(p, prefix, scene.materials.size());
            primitives.push_back(primitiveJson(p, buffer, accessors));
        }
        // meshes.size() is read before the mesh is added, so node k always refers to mesh k.
        nodes.push_back({{"name", mesh.name}, {"mesh", meshes.size()}});
        meshes.push_back({{"name", mesh.name}, {"primitives", std::move(primitives)}});
    }

    json sceneNodes = json::array();
    // Mesh nodes are the first entries of nodes, so their indices are 0 up to the mesh count.
    for (std::size_t k = 0; k < scene.meshes.size(); ++k)
        sceneNodes.push_back(k);
    if (!scene.rootName.empty()) {
        nodes.push_back({{"name", scene.rootName}, {"children", std::move(sceneNodes)}});
        // The root was added last. Two meshes with a root give nodes 0 and 1 as its children, and
        // the scene lists node 2 alone.
        sceneNodes = json::array({nodes.size() - 1});
    }

    json materials = json::array();
    for (const GltfMaterial& m : scene.materials) {
        json extras = extrasJson(m.extras);
        // Must come before materialJson, which clamps the factors and uses the extras unchecked.
        checkMaterial(m, extras, scene.textures.size());
        materials.push_back(materialJson(m, std::move(extras)));
    }

    json images = json::array();
    json textures = json::array();
    for (std::size_t k = 0; k < scene.textures.size(); ++k) {
        const GltfTexture& texture = scene.textures[k];
        gltfCheck(isPng(texture.png), "texture '" + texture.name + "' is not a PNG");
        json image = {{"name", texture.name}};
        if (embedImages) {
            // PNG bytes are neither vertex nor index data, so neither of the two target constants
            // applies. The mimeType is required beside a bufferView.
            image["bufferView"] = buffer.addView(texture.png.data(), texture.png.size(), 0);
            image["mimeType"] = "image/png";
        }
        images.push_back(std::move(image));
        // Images and textures grow together, so texture k has image k as its source and material
        // indices fit both. All share the one sampler written below.
        textures.push_back({{"name", texture.name}, {"sampler", 0}, {"source", k}});
    }

    json assetExtras = extrasJson(scene.extras);
    gltfCheck(extrasAreAnObject(scene.extras, assetExtras),
              "the asset's extras must be a JSON object");

    json document = json::object();
    document["asset"] = {{"version", "2.0"}, {"generator", scene.generator}};
    if (!scene.extras.empty())
        document["asset"]["extras"] = std::move(assetExtras);
    document["scene"] = 0;
    document["scenes"] = json::array({json{{"nodes", std::move(sceneNodes)}}});
    document["nodes"] = std::move(nodes);
    document["meshes"] = std::move(meshes);
    document["accessors"] = std::move(accessors);
    // glTF does not allow empty top-level arrays, so unused ones are left out. Meshes, nodes and
    // accessors cannot be empty after the checks above.
    if (!materials.empty())
        document["materials"] = std::move(materials);
    if (!textures.empty()) {
        document["textures"] = std::move(textures);
        document["images"] = std::move(images);
        document["samplers"] = json::array(
            {json{{"magFilter", 9729}, {"minFilter", 9987}, {"wrapS", 33071}, {"wrapT", 33071}}});
    }
    buffer.padToFourBytes();
    // Read only now because embedded images add views after the meshes do; a view added later
    // would be missing from the document.
    document["bufferViews"] = buffer.views;
    return document;
}

} // namespace velloran
