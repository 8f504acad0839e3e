/*
 * Reads exported glTF files as JSON and follows their index references from scene to nodes, meshes
 * and accessors, to answer what tests ask about names and extents. Lookups that a valid document
 * must satisfy use at(), so a malformed one throws out of the test.
 */
#include "gltfReadBack.h"

#include "exportReadBack.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace velloran::app::documenttest {

using nlohmann::json;

// The first four bytes decide between binary and text, whatever the file extension says. Parsing
// runs without exceptions: text that is not JSON gives a discarded value.
json gltfDocumentOf(const std::string& path) {
    const std::string bytes = fileText(path);
    if (bytes.compare(0, 4, "glTF") != 0)
        return json::parse(bytes, nullptr, false);
    // Header (magic, version, length), then the JSON chunk's length and type.
    if (bytes.size() < 20)
        return nullptr;
    // The chunk length follows the 12 header bytes, and its text starts at 20, after the 4-byte
    // length and the 4-byte type.
    uint32_t length = 0;
    std::memcpy(&length, bytes.data() + 12, sizeof length);
    // Subtracting on this side cannot wrap, as the size is at least 20 here, whereas adding 20 to
    // a huge length could.
    if (bytes.size() - 20 < length)
        return nullptr;
    return json::parse(bytes.substr(20, length), nullptr, false);
}

namespace {

// The scene's root nodes; at() throws for a document without them, failing the test.
const json& gltfRoots(const json& gltf) {
    return gltf.at("scenes").at(gltf.value("scene", 0)).at("nodes");
}

} // namespace

// Gives an empty name unless the scene has exactly one root.
std::string gltfRootName(const json& gltf) {
    const json& roots = gltfRoots(gltf);
    return roots.size() == 1 ? gltf.at("nodes").at(roots[0].get<std::size_t>()).value("name", "")
                             : "";
}

// Looks at the root's direct children, in their order, and skips those without a mesh. The names
// are those of the meshes, not of the nodes.
std::vector<std::string> gltfMeshNames(const json& gltf) {
    std::vector<std::string> names;
    const json& roots = gltfRoots(gltf);
    if (roots.size() != 1)
        return names;
    const json& nodes = gltf.at("nodes");
    for (const json& child : nodes.at(roots[0].get<std::size_t>()).at("children")) {
        const json& node = nodes.at(child.get<std::size_t>());
        if (node.contains("mesh"))
            names.push_back(
                gltf.at("meshes").at(node["mesh"].get<std::size_t>()).value("name", ""));
    }
    return names;
}

float gltfLargestCoordinate(const json& gltf, const std::string& mesh) {
    for (const json& entry : gltf.at("meshes"))
        if (entry.value("name", "") == mesh) {
            const std::size_t position =
                entry.at("primitives").at(0).at("attributes").at("POSITION").get<std::size_t>();
            const json& largest = gltf.at("accessors").at(position).at("max");
            // Starting from the first component instead of 0 keeps the result right when all are
            // negative. A "max" of (0.2, 1.5, 0.7) gives 1.5.
            float value = largest.at(0).get<float>();
            for (const json& coordinate : largest)
                value = std::max(value, coordinate.get<float>());
            return value;
        }
    ADD_FAILURE() << "no mesh " << mesh;
    return 0.0f;
}

// Must be called while a test runs, since the folder is named Suite.Test after the current one.
// Files kept by an earlier run are overwritten.
void keepForGltfValidator(const std::vector<std::string>& files) {
    const char* folder = std::getenv("VELLORAN_GLTF_DIR");
    if (!folder || !*folder)
        return;
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    const std::filesystem::path kept =
        std::filesystem::path(folder) / (std::string(test->test_suite_name()) + "." + test->name());
    std::filesystem::create_directories(kept);
    for (const std::string& file : files)
        std::filesystem::copy_file(file, kept / std::filesystem::path(file).filename(),
                                   std::filesystem::copy_options::overwrite_existing);
}

} // namespace velloran::app::documenttest
