#pragma once

#include "mesh/MeshCollider.h"
#include "strands/Vec3f.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace velloran {

class ScalpMesh;
class StrandSet;

// Sectors of the angular profile of the roots about the tie's axis.
constexpr int tieProfileSectors = 64;

// Everything one Tie evaluation shares with its strands: filled before the strand pass, only
// read during it (the output's points and tail values are written strand by strand).
struct TieBundle {
    std::vector<uint8_t> active;
    const StrandSet* input = nullptr;
    std::vector<uint64_t> startIndex; // where the tie takes over in each strand; 0 the root
    Vec3f* outputPoints = nullptr;    // the output's writable points, input offsets
    float* tailValues = nullptr;      // one per point, or null without a tail channel
    std::array<float, tieProfileSectors> profile{};
    std::vector<float> azimuth;
    std::vector<float> radialMeasure;
    Vec3f tailU, tailV;
    Vec3f center;
    float bundleRadius = 0.0f;
    bool withScalp = false;
    Vec3f scalpCentre;
    Vec3f axisU, axisV;
    std::shared_ptr<const ScalpMesh> scalp;
    float lift = 0.0f;
    float radius = 0.0f;
    float twist = 0.0f;
    float ease = 0.0f;
    float spreadFactor = 0.0f;
    Vec3f tailDirection;
    std::optional<MeshCollider> collider;
    float band = 0.0f;
    float reach = 0.0f;
};

// Re-lays an active strand from its start index along the route over the scalp, through its
// place in the ring and into the tail, each segment keeping its length, and writes its tail
// values; an inactive strand, or one whose length or ring point is not finite, keeps its
// points. Safe from parallel tasks on different strands.
void tieStrand(const TieBundle& bundle, uint64_t strand);

// The sector (0 to 63) of an azimuth in radians; NaN gives a defined sector.
int profileBin(float azimuth);

// The profile at an azimuth, blended between the two nearest sector middles.
float profileAt(const std::array<float, tieProfileSectors>& profile, float azimuth);

// The largest radial measure per sector, empty sectors filled from their nearest occupied
// ones, then each sector the largest of itself and its two neighbours.
std::array<float, tieProfileSectors> bundleProfile(const std::vector<float>& azimuth,
                                                   const std::vector<float>& radialMeasure,
                                                   const std::vector<uint64_t>& strands);

// The point at arc length s of a polyline with these cumulative lengths (from 0), continued
// along the last segment past the end.
Vec3f pointAtLength(const std::vector<Vec3f>& points, const std::vector<float>& cumulative,
                    float s);

// The tail point at parameter g past the ring for a strand whose ring point is centre + offset.
Vec3f tailPoint(const TieBundle& bundle, Vec3f offset, float g);

} // namespace velloran
