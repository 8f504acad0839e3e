#pragma once

#include "strands/Vec3f.h"
#include "strands/detail/freshArrays.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace velloran {

// One instance (or scale) placed along a strand, named by the strand's id and a position
// along it, so the record stays valid when the strand's shape changes.
struct InstanceSpec {
    int32_t prototype = 0;
    uint64_t strandId = 0;
    uint64_t seed = 0;
    float t = 1.0f;
    uint8_t orient = 0; // 0 along the strand, 1 world up, 2 root segment, 3 direction
    Vec3f direction{0.0f, 1.0f, 0.0f};
    float spin = 0.0f;
    float scale = 1.0f;
    float offset = 0.0f;
    bool scaleByWidth = false;
    bool pinToRest = false;
    float restDistance = -1.0f;
    bool fitStrand = false;
    float aspect = 1.0f;
    float restLength = -1.0f;
    bool isScale = false;
    bool conform = true;
    uint8_t preview = 0; // 0 auto, 1 meshes, 2 quads
    uint16_t variant = 0;
    int32_t material = -1;
    float lift = 0.0f;
    float tile = 0.0f;
    float stack = 0.0f;
    bool aimRoot = false;
    bool followStrand = false;
    bool deform = false;
    uint8_t deformAxis = 1; // 0 x, 1 y, 2 z

    // Whether the scale mesh builds this instance instead of drawing its prototype.
    bool inScaleMesh() const { return isScale || deform; }
};

// The instance records; a node may leave new ones raw for its parallel pass to construct.
using InstanceSpecList = detail::FreshVector<InstanceSpec>;

// A small triangle mesh an instance specification names: positions in its own frame, one unit
// normal and one texture coordinate per position, three counter-clockwise indices per triangle.
// Consumers ignore a prototype that is not valid. `hash` covers the geometry, never 0.
struct InstancePrototype {
    std::vector<Vec3f> positions;
    std::vector<Vec3f> normals;
    std::vector<uint32_t> indices;
    std::vector<std::array<float, 2>> uvs;
    uint64_t hash = 0;
    bool valid = false;
};

// The instances to place along a strand set's strands; held by the set as shared const.
class InstanceSet {
public:
    std::vector<std::string> prototypes;
    std::vector<std::string> materials;
    bool hideStrands = false;
    InstanceSpecList specs;

    // The index of the exact name in `prototypes` (`materials`), appended when absent.
    uint32_t prototypeIndex(const std::string& name);
    uint32_t materialIndex(const std::string& name);
    // Merges other into this set: its prototype and material names join these lists by exact
    // name (new names at the end), the flag is set when either has it, and copies of its specs
    // follow these with their indices remapped. A prototype index past other's list becomes 0,
    // a material index past it -1; a negative material stays. Other may be this set.
    void append(const InstanceSet& other);
    // Content hash of the names, the flag and every spec; never fails.
    uint64_t hash() const;
    // Whether any spec is built by the scale mesh: a scale or a deforming instance.
    bool hasScales() const;
    // Whether any spec is a scale.
    bool hasScaleSpecs() const;
    // Whether any spec's placement depends on its strand's rest length: pinned to the rest
    // pose, fitted to its strand or a scale.
    bool followsStrandShape() const;
};

} // namespace velloran
