#pragma once

#include "strands/Vec3f.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace velloran {

// A material's alpha mode; any value other than Opaque and Blend is written as "MASK".
enum class GltfAlphaMode : int32_t { Opaque = 0, Mask = 1, Blend = 2 };

// One indexed triangle list. Every vertex array but `positions` may be empty (the attribute is
// then absent); a present one holds exactly one element per position.
struct GltfPrimitive {
    std::vector<Vec3f> positions;
    std::vector<Vec3f> normals;                 // unit length
    std::vector<std::array<float, 4>> tangents; // unit xyz, w +1 or -1
    std::vector<std::array<float, 2>> texCoords0;
    std::vector<std::array<float, 2>> texCoords1;
    std::vector<std::array<float, 4>> colors;
    std::vector<Vec3f> tints;      // the custom attribute "_TINT"
    std::vector<uint32_t> indices; // three per triangle
    int32_t material = -1;         // into GltfScene::materials; -1 for none
};

struct GltfMesh {
    std::string name; // of the glTF mesh and of its node
    std::vector<GltfPrimitive> primitives;
};

// Texture indices below 0 mean no texture; the factors are written clamped to [0, 1].
struct GltfMaterial {
    std::string name;
    std::array<float, 4> baseColorFactor{1.0f, 1.0f, 1.0f, 1.0f};
    int32_t baseColorTexture = -1;
    int32_t metallicRoughnessTexture = -1;
    int32_t occlusionTexture = -1;
    float metallicFactor = 0.0f;
    float roughnessFactor = 0.5f;
    float occlusionStrength = 1.0f;
    GltfAlphaMode alphaMode = GltfAlphaMode::Mask;
    float alphaCutoff = 0.5f; // written in Mask mode only
    bool doubleSided = true;
    std::string extras; // JSON text of an object; empty for none
};

// One glTF image and the texture of the same index.
struct GltfTexture {
    std::string name;         // also part of the PNG file's name beside a .gltf
    std::vector<uint8_t> png; // a complete encoded PNG file
};

// What the glTF writer exports: plain values, cross-referenced by index. Text is UTF-8.
struct GltfScene {
    std::vector<GltfMesh> meshes;
    // Not empty: one more node of this name holds every mesh node and is the scene's only root.
    std::string rootName;
    std::vector<GltfMaterial> materials;
    std::vector<GltfTexture> textures;
    std::string generator;
    std::string extras; // JSON text of an object for the asset; empty for none
};

} // namespace velloran
