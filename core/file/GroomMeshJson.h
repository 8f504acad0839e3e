#pragma once

#include "strands/Vec3f.h"

#include <nlohmann/json_fwd.hpp>

#include <memory>
#include <string>
#include <vector>

namespace velloran {

class ScalpMesh;
struct FloatTexts;

// A flat number array of n-tuples as floats (null reads as 0). Throws GroomFileError
// "groom file: '<name>' must be an array of <n>-tuples", "... must hold numbers" or, for a
// number beyond float, "... holds a non-finite value at index <i>".
std::vector<float> readNumberTuples(const nlohmann::json& value, int n, const std::string& name);
std::vector<Vec3f> readVec3Tuples(const nlohmann::json& value, const std::string& name);

// A mesh object's points, triangles, polygons and subdivision. Throws GroomFileError
// "groom file: bad <ctx>.triangles[: mesh message]" or "... .polygons: ...", and the JSON
// library's errors for missing members and wrong types.
std::shared_ptr<ScalpMesh> readMeshJson(const nlohmann::json& object, const std::string& ctx);

// Sets the mesh's rest points when the object has "restPoints".
void readRestPoints(const nlohmann::json& object, ScalpMesh& mesh, const std::string& ctx);

// readMeshJson, then corner UVs, colour sets and rest points.
std::shared_ptr<ScalpMesh> readScalpMeshJson(const nlohmann::json& object, const std::string& ctx);

// The mesh object (without "uvs" and "colorSets"); number arrays become placeholders.
nlohmann::json meshJson(const ScalpMesh& mesh, const std::string& ctx, FloatTexts& texts);

// meshJson with "uvs" and "colorSets".
nlohmann::json scalpMeshJson(const ScalpMesh& mesh, const std::string& ctx, FloatTexts& texts);

nlohmann::json vec3TuplesJson(const std::vector<Vec3f>& points, const std::string& ctx,
                              FloatTexts& texts);

} // namespace velloran
