#pragma once

#include "strands/StrandRoot.h"
#include "strands/Vec3f.h"

#include <bit>
#include <cstdint>
#include <vector>

namespace velloran {

// One vertex a front touched.
struct FrontRecord {
    uint32_t vertex = 0;
    float distance = 0.0f;   // along the surface from the seed; +inf until reached
    float pathLength = 0.0f; // summed along the graph's edges from the seed position
    uint32_t anchor = 0;     // the anchor distance is measured from; 0 is the seed
};

// A point the distance is measured from: the seed, or a vertex where a straight chord from the
// previous anchor stopped following the surface.
struct FrontAnchor {
    Vec3f position;
    Vec3f normal;
    Vec3f tangent; // carried along the chain of anchors
    float distance = 0.0f;
    float pathLength = 0.0f;
};

// (v x 0x9e3779b1 mod 2^32) >> 7: the start slot of a vertex in a front's vertex table.
constexpr uint32_t hashFrontVertex(uint32_t v) { return (v * 0x9e3779b1u) >> 7; }

// The surface distances from one seed location out to a radius. Immutable once built.
struct SurfaceFront {
    StrandRoot location;
    Vec3f position;
    Vec3f normal;
    float radius = 0.0f;
    std::vector<FrontAnchor> anchors;
    std::vector<FrontRecord> records;
    std::vector<uint32_t> detourTriangles; // ascending, no repeats
    std::vector<uint32_t> vertexTable;     // a power of two long; record index + 1, 0 empty

    // The record of a vertex, or null when the front never touched it.
    const FrontRecord* find(uint32_t vertex) const {
        if (vertexTable.empty())
            return nullptr;
        const uint32_t mask = static_cast<uint32_t>(vertexTable.size()) - 1;
        for (uint32_t slot = hashFrontVertex(vertex) & mask; vertexTable[slot] != 0;
             slot = (slot + 1) & mask) {
            const FrontRecord& record = records[vertexTable[slot] - 1];
            if (record.vertex == vertex)
                return &record;
        }
        return nullptr;
    }
};

// A seed location and radius as two words that keep their bit patterns exactly.
struct FrontKey {
    uint64_t first = 0;
    uint64_t second = 0;

    static FrontKey of(const StrandRoot& seed, float radius) {
        const auto bits = [](auto x) { return static_cast<uint64_t>(std::bit_cast<uint32_t>(x)); };
        return {(bits(seed.face) << 32) | bits(seed.v), (bits(radius) << 32) | bits(seed.u)};
    }
    bool operator==(const FrontKey&) const = default;
};

struct FrontKeyHash {
    std::size_t operator()(const FrontKey& k) const {
        return static_cast<std::size_t>((k.first * 0x9e3779b97f4a7c15ull) ^
                                        ((k.first >> 7) + k.second));
    }
};

// Whether the chord d (of length L) runs within 30 degrees of both tangent planes (|n . d| at
// most L / 2 for normals na and nb) and the normals lie within 60 degrees of each other. False
// when a comparison meets a NaN.
inline bool chordFollowsSurface(const Vec3f& d, float L, const Vec3f& na, const Vec3f& nb) {
    const float half = 0.5f * L;
    const float a = dot(na, d), b = dot(nb, d);
    return (a <= half && -a <= half) && (b <= half && -b <= half) && dot(na, nb) >= 0.5f;
}

// The squared distance from p to the closest point of triangle (a, b, c).
float pointTriangleDistanceSquared(const Vec3f& p, const Vec3f& a, const Vec3f& b, const Vec3f& c);

} // namespace velloran
