/*
 * Carves a voxel grid around the scalp down to the space where the photos allow hair. Each voxel
 * centre is projected into the views, and one view that rules it out is enough to drop it. The
 * surviving hull is then widened by a voxel into the shell's occupancy. The tracer's scalp, views,
 * options, maxLength, lift, distanceBound and symmetry must be set before the build;
 * insideHairHull applies the same carving to a single point.
 */
#include "reference/buildHairShell.h"

#include "mesh/BoundsFit.h"
#include "mesh/ScalpMesh.h"
#include "reference/ReferenceTracer.h"
#include "reference/sampleImage.h"
#include "strands/parallelFor.h"

#include <algorithm>
#include <cmath>

namespace velloran {

namespace {

// A view that cannot project the point, or has it outside the photo, has no say and never carves.
bool carves(const PreparedView& view, const ReferenceTracer& tracer, const Vec3f& q, float u) {
    float x = 0.0f, y = 0.0f, z = 0.0f;
    if (!view.camera.project(q, x, y, &z) || !view.contains(x, y))
        return false;
    // An occluded point is not carved by the matte, since its pixel shows something nearer, but it
    // still goes on to the distance test below.
    if (sampleImage(view.wideMatte, x, y, 0) < 0.5f && !view.occluded(x, y, z))
        return true;
    if (!tracer.distanceBound)
        return false;
    // The width one pixel covers at this depth: z = 2 with a focal length of 1000 pixels gives
    // 0.002.
    const float perPixel = z / static_cast<float>(view.camera.focalPx);
    // The photo's distance from the scalp in pixels becomes a length, plus a margin. With perPixel
    // 0.002, scalpDistance 50, reachScale 1, lift 0.002 and edgeWidth 3, reach is 0.1 + max(0.004,
    // 0.006) = 0.106, so a point at u = 0.12 is carved.
    const float reach =
        perPixel * (view.scalpDistance[view.pixelIndex(x, y)] * tracer.options.reachScale) +
        std::max(2.0f * tracer.lift, perPixel * view.edgeWidth);
    return u > reach;
}

bool carvedByAnyView(const ReferenceTracer& tracer, const Vec3f& q, float u) {
    for (const PreparedView& view : tracer.views)
        if (carves(view, tracer, q, u))
            return true;
    return false;
}

} // namespace

bool usesDistanceBound(const GuidesFromReferenceOptions& options, std::size_t viewCount) {
    // An option of 0 switches the bound off whatever the view count.
    return options.distanceBound > 0 || (options.distanceBound < 0 && viewCount == 1);
}

bool insideHairHull(const ReferenceTracer& tracer, const Vec3f& p, float scalpDistance) {
    if (carvedByAnyView(tracer, p, scalpDistance))
        return false;
    // The mirror image is judged with p's own scalp distance, not a second query. No limit on
    // maxLength and no widening apply here, unlike in the grid.
    return !tracer.symmetry.isActive() ||
           !carvedByAnyView(tracer, tracer.symmetry.mirrorPoint(p), scalpDistance);
}

void buildHairShell(HairShell& shell, const ReferenceTracer& tracer) {
    // The early returns below leave this default shell behind.
    shell = HairShell{};
    const ScalpMesh& scalp = *tracer.scalp;
    if (scalp.points().empty())
        return;
    const Box3f box = pointBounds(scalp);
    const Vec3f low = box.min, high = box.max;
    const float M = tracer.maxLength;
    // Room for hair of full length on both sides of the scalp's box.
    const Vec3f extent = high - low + Vec3f{2.0f * M, 2.0f * M, 2.0f * M};
    // The longest side sets the voxel size for all axes: an extent of 2 x 1 x 1 at resolution 100
    // gives 0.02, and about 100 x 50 x 50 voxels.
    const float voxel = std::max({extent.x, extent.y, extent.z}) /
                        static_cast<float>(std::max(8, tracer.options.shellResolution));
    // A scalp of one point with no length to grow gives no voxels rather than a division by 0.
    if (!(voxel > 0.0f) || !std::isfinite(voxel))
        return;
    const auto count = [voxel](float e) {
        return std::max(1, static_cast<int32_t>(std::ceil(e / voxel)));
    };
    shell.origin = low - Vec3f{M, M, M};
    shell.voxelSize = voxel;
    shell.countX = count(extent.x);
    shell.countY = count(extent.y);
    shell.countZ = count(extent.z);
    const std::size_t nx = static_cast<std::size_t>(shell.countX);
    const std::size_t ny = static_cast<std::size_t>(shell.countY);
    const std::size_t nz = static_cast<std::size_t>(shell.countZ);
    // One whole byte per voxel lets the z layers write at the same time without sharing storage.
    std::vector<uint8_t> hull(nx * ny * nz, 0);
    parallelFor(
        0, nz,
        [&](std::size_t z) {
            for (std::size_t y = 0; y < ny; ++y)
                for (std::size_t x = 0; x < nx; ++x) {
                    const Vec3f p = shell.origin + voxel * Vec3f{static_cast<float>(x) + 0.5f,
                                                                 static_cast<float>(y) + 0.5f,
                                                                 static_cast<float>(z) + 0.5f};
                    // Without the distance bound the mattes carve p whatever its distance, so
                    // the closest-point query is spared for carved voxels.
                    if (!tracer.distanceBound && carvedByAnyView(tracer, p, 0.0f))
                        continue;
                    float u = 0.0f;
                    // A negative face means the scalp has no point within reach, so the voxel is
                    // too far away for hair of this length.
                    if (scalp.closestPoint(p, M + voxel, &u).location.face < 0)
                        continue;
                    // This test has to follow the query, because it needs the measured distance u.
                    if (tracer.distanceBound && carvedByAnyView(tracer, p, u))
                        continue;
                    if (tracer.symmetry.isActive() &&
                        carvedByAnyView(tracer, tracer.symmetry.mirrorPoint(p), u))
                        continue;
                    hull[x + nx * (y + ny * z)] = 1;
                }
        },
        1);
    // Widening goes into a second array. Done in place, a voxel just set would spread to its next
    // neighbour and the growth would run on across the grid.
    shell.occupied.assign(hull.size(), 0);
    for (std::size_t z = 0; z < nz; ++z)
        for (std::size_t y = 0; y < ny; ++y)
            for (std::size_t x = 0; x < nx; ++x) {
                bool any = false;
                // Neighbour ranges are clipped to the grid, so layer 0 looks at layers 0 and 1
                // only.
                for (std::size_t c = z > 0 ? z - 1 : 0; !any && c <= std::min(z + 1, nz - 1); ++c)
                    for (std::size_t b = y > 0 ? y - 1 : 0; !any && b <= std::min(y + 1, ny - 1);
                         ++b)
                        for (std::size_t a = x > 0 ? x - 1 : 0; a <= std::min(x + 1, nx - 1); ++a)
                            if (hull[a + nx * (b + ny * c)]) {
                                any = true;
                                break;
                            }
                shell.occupied[x + nx * (y + ny * z)] = any;
            }
}

} // namespace velloran
