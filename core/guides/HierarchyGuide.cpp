/*
 * Keeps a guide's points tied to the scalp by storing them relative to a frame at the root.
 * computeRootLocal writes that local form and placeFromRootLocal turns it back into points once
 * the scalp has moved, so both need the same scale for an unchanged shape. The size of rootLocal
 * carries the state: one entry per point is usable, a lone entry for a longer guide means only the
 * root was kept, and empty means it must be computed again.
 */
#include "guides/HierarchyGuide.h"

#include "guides/detail/clampToUnit.h"
#include "mesh/RigidFrame.h"
#include "mesh/ScalpMesh.h"
#include "strands/Polyline.h"

#include <algorithm>
#include <cmath>

namespace velloran {

namespace {

// The frame of the root triangle's first edge at the root.
RigidFrame rootFrame(const ScalpMesh& scalp, const StrandRoot& root) {
    return surfaceFrame(scalp, root, 0);
}

// The order tangent, normal, binormal must match fromFrame, which undoes this when the axes are
// orthonormal.
Vec3f inFrame(const RigidFrame& f, const Vec3f& d) {
    return {dot(d, f.tangent), dot(d, f.normal), dot(d, f.binormal)};
}

Vec3f fromFrame(const RigidFrame& f, const Vec3f& local) {
    return f.tangent * local.x + f.normal * local.y + f.binormal * local.z;
}

float& coordinate(Vec3f& p, int axis) { return axis == 0 ? p.x : axis == 1 ? p.y : p.z; }

float coordinate(const Vec3f& p, int axis) { return axis == 0 ? p.x : axis == 1 ? p.y : p.z; }

} // namespace

Vec3f samplePointList(const std::vector<Vec3f>& values, float t) {
    const std::size_t m = values.size();
    if (m == 0)
        return {};
    if (m == 1)
        return values[0];
    const float x = detail::clampToUnit(t) * static_cast<float>(m - 1);
    // For 4 values and t = 0.5, x is 1.5, so k = 1 and f = 0.5. At t = 1 the cap gives k = 2 and f
    // = 1, keeping k + 1 on the last value.
    const std::size_t k = std::min(m - 2, static_cast<std::size_t>(std::floor(x)));
    const float f = x - static_cast<float>(k);
    return values[k] * (1.0f - f) + values[k + 1] * f;
}

std::vector<float> resampleValueList(const std::vector<float>& values, std::size_t n) {
    if (values.size() == n)
        return values;
    return resampleTubeValues(values, n, 0.0f);
}

void HierarchyGuide::setParent(uint64_t id) {
    parent = id;
    // With no entries left, hasUsableRootLocal fails for a guide that has points until
    // computeRootLocal fills them again.
    rootLocal.clear();
}

void HierarchyGuide::fitPointAttributes() {
    for (auto& [name, values] : pointAttributes)
        if (values.size() != points.size())
            values = resampleValueList(values, points.size());
}

std::vector<StrandFrame> HierarchyGuide::frames() const {
    return strandFrames(points.data(), points.size(), frameUp);
}

bool HierarchyGuide::hasUsableRootLocal(const ScalpMesh& scalp) const {
    return scalp.isValidRoot(root) && rootLocal.size() == points.size();
}

// A guide of one point is excluded because its single entry is already the complete set.
bool HierarchyGuide::keepsRoot() const { return rootLocal.size() == 1 && points.size() > 1; }

void HierarchyGuide::placeFromRootLocal(const ScalpMesh& scalp, float scale) {
    const RigidFrame frame = rootFrame(scalp, root);
    if (!frame.valid)
        return;
    for (std::size_t i = 0; i < points.size(); ++i)
        points[i] = frame.origin + fromFrame(frame, rootLocal[i]) * scale;
    // frameUp is a direction, so it is neither scaled nor moved by the origin.
    frameUp = fromFrame(frame, frameUpLocal);
}

void HierarchyGuide::computeRootLocal(const ScalpMesh& scalp, float scale) {
    const RigidFrame frame = rootFrame(scalp, root);
    if (!frame.valid) {
        // Emptied so that entries from an earlier scalp or shape can't be taken for current ones;
        // frameUpLocal keeps its old value.
        rootLocal.clear();
        return;
    }
    rootLocal.resize(points.size());
    for (std::size_t i = 0; i < points.size(); ++i)
        rootLocal[i] = inFrame(frame, points[i] - frame.origin) / scale;
    frameUpLocal = inFrame(frame, frameUp);
}

void HierarchyGuide::refitRootLocal(const ScalpMesh& scalp, float scale) {
    // Copied before computeRootLocal overwrites or clears the list; an empty list has no front, so
    // the caller must have checked keepsRoot.
    const Vec3f first = rootLocal.front();
    computeRootLocal(scalp, scale);
    if (!rootLocal.empty())
        rootLocal.front() = first;
}

void HierarchyGuide::computeFrameUpLocal(const ScalpMesh& scalp) {
    const RigidFrame frame = rootFrame(scalp, root);
    if (frame.valid)
        frameUpLocal = inFrame(frame, frameUp);
}

int HierarchyGuide::planeSide(int axis, float offset) const {
    if (points.empty())
        return 0;
    const Vec3f& p0 = points.front();
    const float a = coordinate(p0, axis) - offset;
    const float largest = std::max({std::fabs(p0.x), std::fabs(p0.y), std::fabs(p0.z)});
    // Grows with the size of the numbers: length 10 and largest coordinate 10 give 2e-4, so a
    // first point 1e-4 from the plane returns 0.
    const float tolerance = (polylineLength(points.data(), points.size()) + largest) * 1e-5f;
    // A NaN coordinate counts as on the plane: neither kept nor removed.
    if (!(std::fabs(a) > tolerance))
        return 0;
    return a > 0.0f ? 1 : -1;
}

std::vector<Vec3f> mirroredPoints(const HierarchyGuide& guide, int axis, float offset) {
    std::vector<Vec3f> points = guide.points;
    for (Vec3f& p : points) {
        float& c = coordinate(p, axis);
        // With offset 1 a coordinate of 3 becomes -1, equally far on the other side; c is a
        // reference, so this writes into the copied point.
        c = 2.0f * offset - c;
    }
    return points;
}

} // namespace velloran
