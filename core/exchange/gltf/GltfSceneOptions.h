#pragma once

#include "exchange/gltf/GltfScene.h"

#include <string>

namespace velloran {

// The options of the cards and scalp-cap scene builders; the cap takes a copy with its own name.
struct GltfSceneOptions {
    // The mesh's name; the material's ("_Mat") and the textures' ("_BaseColor", "_ORM") prefix.
    std::string name;
    float scale = 1.0f; // the length of one scene unit in meters, applied to every position
    bool zUp = false;   // turn a Z-up groom into glTF's Y-up frame: (x, y, z) -> (x, z, -y)
    bool withTangents = true;
    bool withCardUvs = true; // TEXCOORD_1 with card-local coordinates
    // Of the cards' material; the cap's is Blend unless this is Opaque.
    GltfAlphaMode alphaMode = GltfAlphaMode::Mask;
    float alphaCutoff = 0.5f;
    float roughness = 0.5f; // the materials' roughnessFactor and the extras' "roughness"
    float specular = 0.3f;  // the extras' "specular" only
};

} // namespace velloran
