/*
 * Converts meshes between JSON objects and ScalpMesh. Reading checks the flat arrays, builds the
 * mesh from points and triangles, then adds the optional members through its setters; refusals
 * caught from the mesh become GroomFileErrors that name the member through `ctx`. Writing goes the
 * other way and leaves out optional members that are empty. Float arrays go into the caller's
 * FloatTexts, so the JSON returned is complete only after spliceFloatArrays has run on the dump
 * with the same texts.
 */
#include "file/GroomMeshJson.h"

#include "file/FloatArrayJson.h"
#include "file/GroomFileError.h"
#include "file/detail/jsonValues.h"
#include "mesh/ScalpMesh.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdint>
#include <limits>
#include <stdexcept>

namespace velloran {

namespace {

using nlohmann::json;

// The limits are 64 bits wide so that an index is compared before it is narrowed to int32_t.
constexpr int64_t int32Min = std::numeric_limits<int32_t>::min();
constexpr int64_t int32Max = std::numeric_limits<int32_t>::max();

// Each kind of JSON number is fetched in its own type and then narrowed. Booleans, strings and
// nested arrays reach the default case and are refused, not converted.
float tupleElement(const json& element, const std::string& name, std::size_t index) {
    float value = 0.0f;
    switch (element.type()) {
    case json::value_t::null:
        return 0.0f;
    case json::value_t::number_integer:
        value = static_cast<float>(element.get<int64_t>());
        break;
    case json::value_t::number_unsigned:
        value = static_cast<float>(element.get<uint64_t>());
        break;
    case json::value_t::number_float:
        value = static_cast<float>(element.get<double>());
        break;
    default:
        throw GroomFileError("groom file: '" + name + "' must hold numbers");
    }
    // Tested after the cast because a number such as 1e39 is finite as a double but infinite as a
    // float.
    if (!std::isfinite(value))
        throw GroomFileError("groom file: '" + name + "' holds a non-finite value at index " +
                             std::to_string(index));
    return value;
}

// An empty array passes, since 0 is a multiple of every n; 7 numbers for n = 3 do not.
void checkTuples(const json& value, std::size_t n, const std::string& name) {
    if (!value.is_array() || value.size() % n != 0)
        throw GroomFileError("groom file: '" + name + "' must be an array of " + std::to_string(n) +
                             "-tuples");
}

std::vector<ScalpMesh::Triangle> readTriangles(const json& value, const std::string& ctx) {
    if (!value.is_array() || value.size() % 3 != 0)
        throw GroomFileError("groom file: bad " + ctx + ".triangles");
    std::vector<ScalpMesh::Triangle> triangles(value.size() / 3);
    for (std::size_t i = 0; i < value.size(); ++i) {
        // This only ensures that the index fits int32_t, so a negative one still passes. Whether
        // the points exist is left to the ScalpMesh constructor, whose out_of_range readMeshJson
        // translates.
        const std::optional<int64_t> index = detail::integerIn(value[i], int32Min, int32Max);
        if (!index)
            throw GroomFileError("groom file: bad " + ctx +
                                 ".triangles: ScalpMesh: triangle index out of range");
        // Elements 3, 4 and 5 become the corners of triangle 1.
        triangles[i / 3][i % 3] = static_cast<int32_t>(*index);
    }
    return triangles;
}

std::vector<int32_t> readPolygons(const json& value, const std::string& ctx) {
    const std::string member = ctx + ".polygons";
    std::vector<int32_t> polygons;
    polygons.reserve(value.size());
    // get_ref throws the library's type error when the member is not an array, so there is no
    // check of its own here.
    for (const json& element : value.get_ref<const json::array_t&>())
        polygons.push_back(
            static_cast<int32_t>(detail::integerMember(element, int32Min, int32Max, member)));
    return polygons;
}

// Prints a vector of small float structs as one flat run of floats. `floatsPerValue` must equal
// the floats in T, 2 for a Uv, 3 for a Vec3f and 4 for a Color: 5 Uvs print 10 numbers. The
// assertion checks only that T is a whole number of floats, not that the count given matches.
template <class T>
json tuplesJson(const std::vector<T>& values, std::size_t floatsPerValue, const std::string& name,
                FloatTexts& texts) {
    static_assert(sizeof(T) % sizeof(float) == 0);
    return floatArrayJson(texts, reinterpret_cast<const float*>(values.data()),
                          values.size() * floatsPerValue, name);
}

} // namespace

std::vector<float> readNumberTuples(const json& value, int n, const std::string& name) {
    checkTuples(value, static_cast<std::size_t>(n), name);
    std::vector<float> values(value.size());
    const json::array_t& elements = value.get_ref<const json::array_t&>();
    for (std::size_t i = 0; i < elements.size(); ++i)
        values[i] = tupleElement(elements[i], name, i);
    return values;
}

std::vector<Vec3f> readVec3Tuples(const json& value, const std::string& name) {
    checkTuples(value, 3, name);
    const json::array_t& elements = value.get_ref<const json::array_t&>();
    std::vector<Vec3f> points(elements.size() / 3);
    // The index passed on for messages counts numbers, not points: the y of point 2 is reported as
    // index 7.
    for (std::size_t i = 0; i < points.size(); ++i)
        points[i] = {tupleElement(elements[3 * i], name, 3 * i),
                     tupleElement(elements[3 * i + 1], name, 3 * i + 1),
                     tupleElement(elements[3 * i + 2], name, 3 * i + 2)};
    return points;
}

// Points and triangles are required and must come first, because the constructor takes both;
// polygons and subdivision are set on the finished mesh. Rest points are not read here, although
// meshJson writes them: a caller that wants them calls readRestPoints afterwards, as
// readScalpMeshJson does.
std::shared_ptr<ScalpMesh> readMeshJson(const json& object, const std::string& ctx) {
    std::vector<Vec3f> points = readVec3Tuples(object.at("points"), ctx + ".points");
    std::vector<ScalpMesh::Triangle> triangles = readTriangles(object.at("triangles"), ctx);
    std::shared_ptr<ScalpMesh> mesh;
    try {
        mesh = std::make_shared<ScalpMesh>(std::move(points), std::move(triangles));
    } catch (const std::out_of_range& error) {
        throw GroomFileError("groom file: bad " + ctx + ".triangles: " + error.what());
    }
    // An absent member leaves the mesh's polygons unset, while an empty array is still handed to
    // setPolygons.
    if (const auto polygons = object.find("polygons"); polygons != object.end()) {
        std::vector<int32_t> counts = readPolygons(*polygons, ctx);
        try {
            mesh->setPolygons(std::move(counts));
        } catch (const std::invalid_argument& error) {
            throw GroomFileError("groom file: bad " + ctx + ".polygons: " + error.what());
        }
    }
    // "subdivisionFrom" counts only beside "subdivision"; on its own it is ignored.
    if (object.contains("subdivision")) {
        const std::string source = object.value("subdivisionFrom", std::string("groom file"));
        const int64_t levels = detail::integerMember(object.at("subdivision"), int32Min, int32Max,
                                                     ctx + ".subdivision");
        mesh->setSubdivision(static_cast<int>(levels), source);
    }
    return mesh;
}

void readRestPoints(const json& object, ScalpMesh& mesh, const std::string& ctx) {
    const auto rest = object.find("restPoints");
    if (rest == object.end())
        return;
    std::vector<Vec3f> points = readVec3Tuples(*rest, ctx + ".restPoints");
    try {
        mesh.setRestPoints(std::move(points));
    } catch (const std::invalid_argument& error) {
        throw GroomFileError("groom file: bad " + ctx + ".restPoints: " + error.what());
    }
}

std::shared_ptr<ScalpMesh> readScalpMeshJson(const json& object, const std::string& ctx) {
    std::shared_ptr<ScalpMesh> mesh = readMeshJson(object, ctx);
    if (const auto uvs = object.find("uvs"); uvs != object.end()) {
        // UVs come as one pair per entry: numbers 6 and 7 form entry 3.
        const std::vector<float> values = readNumberTuples(*uvs, 2, ctx + ".uvs");
        std::vector<ScalpMesh::Uv> corners(values.size() / 2);
        for (std::size_t i = 0; i < corners.size(); ++i)
            corners[i] = {values[2 * i], values[2 * i + 1]};
        mesh->setCornerUvs(std::move(corners));
    }
    if (const auto sets = object.find("colorSets"); sets != object.end()) {
        for (const auto& [name, value] : sets->items()) {
            // The name given for errors is the same for all sets, so a message does not tell which
            // set was bad.
            const std::vector<float> values = readNumberTuples(value, 4, ctx + ".colorSets");
            std::vector<ScalpMesh::Color> colors(values.size() / 4);
            for (std::size_t i = 0; i < colors.size(); ++i)
                colors[i] = {values[4 * i], values[4 * i + 1], values[4 * i + 2],
                             values[4 * i + 3]};
            mesh->setColorSet(name, std::move(colors));
        }
    }
    readRestPoints(object, *mesh, ctx);
    return mesh;
}

json vec3TuplesJson(const std::vector<Vec3f>& points, const std::string& ctx, FloatTexts& texts) {
    return tuplesJson(points, 3, ctx, texts);
}

json meshJson(const ScalpMesh& mesh, const std::string& ctx, FloatTexts& texts) {
    json object = json::object();
    object["points"] = vec3TuplesJson(mesh.points(), ctx + ".points", texts);
    json triangles = json::array();
    // Indices stay in the JSON as plain integers and are printed by the library's dump; only
    // floats need the placeholder path.
    triangles.get_ref<json::array_t&>().reserve(3 * mesh.triangles().size());
    for (const ScalpMesh::Triangle& triangle : mesh.triangles())
        for (const int32_t index : triangle)
            triangles.push_back(index);
    object["triangles"] = std::move(triangles);
    if (!mesh.polygons().empty())
        object["polygons"] = mesh.polygons();
    // With no levels neither key is written, so a source name without levels is not stored.
    if (mesh.subdivisionLevels() > 0) {
        object["subdivision"] = mesh.subdivisionLevels();
        if (!mesh.subdivisionSource().empty())
            object["subdivisionFrom"] = mesh.subdivisionSource();
    }
    if (!mesh.restPoints().empty())
        object["restPoints"] = vec3TuplesJson(mesh.restPoints(), ctx + ".restPoints", texts);
    return object;
}

json scalpMeshJson(const ScalpMesh& mesh, const std::string& ctx, FloatTexts& texts) {
    json object = meshJson(mesh, ctx, texts);
    if (!mesh.cornerUvs().empty())
        object["uvs"] = tuplesJson(mesh.cornerUvs(), 2, ctx + ".uvs", texts);
    const std::vector<std::string> names = mesh.colorSetNames();
    if (!names.empty()) {
        json sets = json::object();
        // The names come from the mesh itself, so the pointer colorSet returns is used without a
        // null check.
        for (const std::string& name : names)
            sets[name] = tuplesJson(*mesh.colorSet(name), 4, ctx + ".colorSets", texts);
        object["colorSets"] = std::move(sets);
    }
    return object;
}

} // namespace velloran
