#pragma once

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace velloran::app::documenttest {

// The glTF document of a .glb (its first chunk) or of a .gltf file; null when the file cannot
// be read as one.
nlohmann::json gltfDocumentOf(const std::string& path);

// The names of the mesh nodes under the scene's one root node, and that root's name.
std::string gltfRootName(const nlohmann::json& gltf);
std::vector<std::string> gltfMeshNames(const nlohmann::json& gltf);

// The largest coordinate of the named mesh's positions (its POSITION accessor's "max").
float gltfLargestCoordinate(const nlohmann::json& gltf, const std::string& mesh);

// Copies the files into a folder named after the test inside VELLORAN_GLTF_DIR, when that is
// set: the glTF validator's ctest entry checks them there.
void keepForGltfValidator(const std::vector<std::string>& files);

} // namespace velloran::app::documenttest
