#pragma once

#include "cards/CardMapBytes.h"
#include "exchange/gltf/GltfScene.h"
#include "exchange/gltf/GltfSceneOptions.h"
#include "mesh/ScalpMesh.h"
#include "strands/CardMesh.h"
#include "strands/Vec3f.h"

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace velloran::test {

// An empty folder of the running test's own, removed with everything in it at the end.
class GltfTestFolder {
public:
    GltfTestFolder();
    ~GltfTestFolder();
    GltfTestFolder(const GltfTestFolder&) = delete;
    GltfTestFolder& operator=(const GltfTestFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }
    // The UTF-8 path of a file in the folder.
    std::string file(const std::string& name) const;
    // The names of the folder's entries, sorted.
    std::vector<std::string> entries() const;

private:
    std::filesystem::path path_;
};

// The file's bytes; empty when it cannot be read.
std::vector<uint8_t> readBytes(const std::filesystem::path& path);
std::string readText(const std::filesystem::path& path);
void writeBytes(const std::filesystem::path& path, const std::vector<uint8_t>& bytes);

// A small valid PNG of width x 1 RGBA texels.
std::vector<uint8_t> tinyPng(int32_t width);

// The unit square's corners in the XY plane, counter-clockwise from the origin.
inline const std::vector<Vec3f> kSquare = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};

// The unit square in the XY plane facing +Z as two triangles, with every vertex attribute.
GltfPrimitive squarePrimitive();

// A valid scene: mesh "m" of squarePrimitive with material "mat" using textures "t0" and "t1".
GltfScene texturedScene();

// A scene of one mesh whose primitive has `positions` positions on a grid and one triangle
// that reaches the last of them.
GltfScene sceneWithPositions(std::size_t positions);

// One laid-out card of rows x segments cells' corners in the XY plane facing +Z: vertex
// (row, column) at (column / segments, row) with atlas UV (0.25 column / segments,
// 0.5 + 0.25 row / rows), quads row by row, no tints.
CardMesh cardGrid(int32_t rows, int32_t segments);

// Two triangles over the unit square in the XY plane facing +Z, sharing the edge from point 0
// to point 2; with a seam the second triangle's corners there get UVs of their own.
ScalpMesh squareScalp(bool seam);

// Scene options named "hero_cards" with roughness 0.7 and alpha cutoff 0.3.
GltfSceneOptions heroCardsOptions();

// Baked card maps of size x size texels whose bytes differ texel by texel and channel by channel.
CardMapBytes bakedCardMaps(uint32_t size);

// Expects call to throw std::invalid_argument whose text is exactly message.
void expectInvalid(const std::function<void()>& call, const std::string& message);

// Expects call to throw std::runtime_error (and not std::invalid_argument) with exactly message.
void expectRuntimeError(const std::function<void()>& call, const std::string& message);
// The same for the failure to write target's temporary, whose name is new on every write:
// "can't write <target>.<unique>.tmp".
void expectTemporaryWriteError(const std::function<void()>& call, const std::string& target);

// Hands the files an export wrote to the independent validator: copies go into a folder named
// after the test inside VELLORAN_GLTF_DIR, when that is set (the validator's ctest entry sets
// it). keepRefusedForValidator keeps bytes the validator must find errors in.
void keepForValidator(const std::vector<std::string>& files);
void keepRefusedForValidator(const std::string& name, const std::vector<uint8_t>& bytes);

} // namespace velloran::test
