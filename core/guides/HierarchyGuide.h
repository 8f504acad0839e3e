#pragma once

#include "guides/TubeSpec.h"
#include "strands/StrandFrames.h"
#include "strands/StrandRoot.h"
#include "strands/Vec3f.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace velloran {

class ScalpMesh;

// One guide of a GuideHierarchy. A primary guide (parent 0) or a locked child is defined by its
// points; a child that follows its parent is defined by its offsets from the parent's tube and
// its points are derived.
struct HierarchyGuide {
    uint64_t id = 0; // 0 never names a guide
    uint32_t group = 0;
    uint64_t parent = 0; // parent guide; 0 for none
    bool locked = false; // a child keeping its own points
    StrandRoot root;     // derived on the scalp
    TubeSpec tube;       // extraTwist is the derived roll
    Vec3f frameUp{1.0f, 0.0f, 0.0f};
    std::map<std::string, float> attributes;
    std::map<std::string, std::vector<float>> pointAttributes; // normally one value per point
    std::vector<Vec3f> points;                                 // root first
    // The points in the root's surface frame (tangent, normal, binormal), divided by the
    // hierarchy's width scale, so the guide rides along a deforming scalp. After new points
    // that kept the first point, only the first point's entry until the next derivation.
    std::vector<Vec3f> rootLocal;
    Vec3f frameUpLocal{1.0f, 0.0f, 0.0f};
    bool reorientFrame = false; // lay frameUp across the guide at the next derivation
    Vec3f rootNormal;           // scalp normal at the root, from the last refresh
    std::vector<Vec3f> offsets; // a following child's profile coordinates and axial distance

    bool followsParent() const { return parent != 0 && !locked; }
    // Sets the parent and drops rootLocal, which no longer applies.
    void setParent(uint64_t id);
    // Resamples every per-point list whose length differs from the point count to that count.
    void fitPointAttributes();
    // Rotation-minimising frames along the points, started from frameUp.
    std::vector<StrandFrame> frames() const;

    // Whether the root triangle exists on the scalp and rootLocal holds one entry per point.
    bool hasUsableRootLocal(const ScalpMesh& scalp) const;
    // Whether new points kept the first point since the last derivation on a scalp: rootLocal
    // holds the first point's entry alone.
    bool keepsRoot() const;
    // Points and frameUp rebuilt from rootLocal and frameUpLocal in the root's surface frame,
    // lengths times scale. Requires hasUsableRootLocal.
    void placeFromRootLocal(const ScalpMesh& scalp, float scale);
    // Stores the points (divided by scale) and frameUp in the root's surface frame; empties
    // rootLocal when the root has no usable frame on this scalp.
    void computeRootLocal(const ScalpMesh& scalp, float scale);
    // computeRootLocal for points that kept the first point, whose entry stays as it was, so
    // that placing them puts the first point back bit for bit. Requires keepsRoot.
    void refitRootLocal(const ScalpMesh& scalp, float scale);
    // Stores frameUp alone in the root's surface frame; nothing when the root has no usable
    // frame on this scalp.
    void computeFrameUpLocal(const ScalpMesh& scalp);

    // Which side of the plane where coordinate `axis` (0 to 2) equals `offset` the first point
    // lies on: +1, -1, or 0 within a tolerance of 1e-5 x (the guide's length + the point's
    // largest absolute coordinate). 0 without points.
    int planeSide(int axis, float offset) const;
};

// The guide's points mirrored across the plane where coordinate `axis` (0 to 2) equals
// `offset`, in the same order.
std::vector<Vec3f> mirroredPoints(const HierarchyGuide& guide, int axis, float offset);

// The value list read at share t (clamped to [0, 1]; NaN counts as 0): 0 for no values, the
// value for one, else linear between the two values around t.
Vec3f samplePointList(const std::vector<Vec3f>& values, float t);

// The list with exactly n values: a copy when it has n, else values read at i / (n - 1) (at 0
// for n = 1).
std::vector<float> resampleValueList(const std::vector<float>& values, std::size_t n);

} // namespace velloran
