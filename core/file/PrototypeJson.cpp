/*
 * Reads and writes the small meshes used as instance prototypes. Points are read first, because
 * triangles are checked against their count and normals and UVs are kept only when they match it.
 * The hash and the valid flag are derived from the finished geometry and are not written, so
 * reading works them out anew. Float arrays are written as placeholders in the caller's
 * FloatTexts.
 */
#include "file/PrototypeJson.h"

#include "file/FloatArrayJson.h"
#include "file/GroomFileError.h"
#include "file/GroomMeshJson.h"
#include "file/detail/jsonValues.h"
#include "strands/hash.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <limits>

namespace velloran {

namespace {

using nlohmann::json;

constexpr uint64_t prototypeSeed = 0x532c6c9021fdfdull;

std::vector<uint32_t> readIndices(const json& value, std::size_t pointCount) {
    if (!value.is_array() || value.size() % 3 != 0)
        throw GroomFileError("groom file: bad prototypes.triangles");
    std::vector<uint32_t> indices;
    indices.reserve(value.size());
    for (const json& element : value.get_ref<const json::array_t&>()) {
        const std::optional<int64_t> index =
            detail::integerIn(element, 0, std::numeric_limits<uint32_t>::max());
        // The null test must come first, as it guards the dereference. The lower bound of 0 makes
        // the cast to unsigned exact. With 4 points, index 3 passes and 4 is refused.
        if (!index || static_cast<uint64_t>(*index) >= pointCount)
            throw GroomFileError(
                "groom file: a prototype's triangle names a point it does not have");
        indices.push_back(static_cast<uint32_t>(*index));
    }
    return indices;
}

// Sums the cross products of the triangles around each point before normalising. A cross product
// is twice as long as its triangle's area, so large triangles weigh more: edges (2,0,0) and
// (0,2,0) add (0,0,4) for an area of 2. Reversing a triangle's corner order flips its share. The
// indices must already be in range, as readIndices ensures.
std::vector<Vec3f> areaWeightedNormals(const std::vector<Vec3f>& points,
                                       const std::vector<uint32_t>& indices) {
    std::vector<Vec3f> normals(points.size());
    for (std::size_t t = 0; t + 2 < indices.size(); t += 3) {
        const Vec3f& p0 = points[indices[t]];
        const Vec3f& p1 = points[indices[t + 1]];
        const Vec3f& p2 = points[indices[t + 2]];
        const Vec3f a{p1.x - p0.x, p1.y - p0.y, p1.z - p0.z};
        const Vec3f b{p2.x - p0.x, p2.y - p0.y, p2.z - p0.z};
        const Vec3f cross{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
        for (int corner = 0; corner < 3; ++corner) {
            Vec3f& n = normals[indices[t + corner]];
            n = {n.x + cross.x, n.y + cross.y, n.z + cross.z};
        }
    }
    for (Vec3f& n : normals) {
        const float length = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
        // A point in no triangle, or one whose shares cancel out, has no direction; it gets +Z
        // instead of a division by zero.
        n = length > 1e-20f ? Vec3f{n.x / length, n.y / length, n.z / length}
                            : Vec3f{0.0f, 0.0f, 1.0f};
    }
    return normals;
}

} // namespace

// Only positions and indices enter the hash, so prototypes that differ just in normals or UVs
// share one.
uint64_t prototypeHash(const InstancePrototype& prototype) {
    uint64_t h = prototypeSeed;
    for (const Vec3f& p : prototype.positions)
        h = hashCombine(hashCombine(hashCombine(h, p.x), p.y), p.z);
    for (const uint32_t index : prototype.indices)
        h = hashCombine(h, static_cast<uint64_t>(index));
    // 0 is never returned; a hash that comes out as 0 becomes 1.
    return h == 0 ? 1 : h;
}

InstancePrototype readPrototype(const json& object) {
    InstancePrototype prototype;
    prototype.positions = readVec3Tuples(object.at("points"), "prototypes.points");
    prototype.indices = readIndices(object.at("triangles"), prototype.positions.size());
    if (const auto normals = object.find("normals"); normals != object.end())
        prototype.normals = readVec3Tuples(*normals, "prototypes.normals");
    // Covers both absent normals and a wrong number of them. Normals that are not triples of
    // numbers have already thrown in readVec3Tuples.
    if (prototype.normals.size() != prototype.positions.size())
        prototype.normals = areaWeightedNormals(prototype.positions, prototype.indices);
    if (const auto uvs = object.find("uvs"); uvs != object.end()) {
        const std::vector<float> values = readNumberTuples(*uvs, 2, "prototypes.uvs");
        // A wrong count is no error: the UVs are dropped and stay empty. 4 points need exactly 8
        // numbers.
        if (values.size() / 2 == prototype.positions.size()) {
            prototype.uvs.resize(values.size() / 2);
            for (std::size_t i = 0; i < prototype.uvs.size(); ++i)
                prototype.uvs[i] = {values[2 * i], values[2 * i + 1]};
        }
    }
    // Must follow the reading of points and triangles, which it hashes.
    prototype.hash = prototypeHash(prototype);
    // Points without triangles are read without error but leave the prototype not valid.
    prototype.valid = !prototype.indices.empty();
    return prototype;
}

json prototypeJson(const InstancePrototype& prototype, FloatTexts& texts) {
    json object = json::object();
    object["points"] = vec3TuplesJson(prototype.positions, "prototypes.points", texts);
    object["triangles"] = prototype.indices;
    if (prototype.normals.size() == prototype.positions.size())
        object["normals"] = vec3TuplesJson(prototype.normals, "prototypes.normals", texts);
    // The emptiness test protects front(), since a prototype without points would pass the size
    // comparison with no UVs. The pairs are read as one run of floats from the first one on.
    if (!prototype.uvs.empty() && prototype.uvs.size() == prototype.positions.size())
        object["uvs"] = floatArrayJson(texts, prototype.uvs.front().data(),
                                       2 * prototype.uvs.size(), "prototypes.uvs");
    return object;
}

} // namespace velloran
