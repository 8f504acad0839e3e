/*
 * Measures for each scalp vertex how much hair the views show there, by projecting the vertex into
 * each view and sampling the matte around it. Vertices are handled in parallel, and each task
 * writes only its own coverage entry.
 */
#include "reference/hairCoverageAtVertices.h"

#include "mesh/ScalpMesh.h"
#include "reference/PreparedView.h"
#include "reference/sampleImage.h"
#include "strands/parallelFor.h"

#include <stdexcept>

namespace velloran {

void hairCoverageAtVertices(const ScalpMesh& scalp, const std::vector<PreparedView>& views,
                            std::vector<float>& coverage) {
    const auto& points = scalp.points();
    const auto& normals = scalp.normals();
    if (coverage.size() != points.size())
        throw std::invalid_argument("hairCoverageAtVertices: one value per scalp vertex");
    parallelFor(
        0, points.size(),
        [&](std::size_t v) {
            const Vec3f& p = points[v];
            float sum = 0.0f, total = 0.0f;
            for (const PreparedView& view : views) {
                float x = 0.0f, y = 0.0f, depth = 0.0f;
                // The projection comes first because it supplies the x, y and depth that the other
                // two tests use.
                if (!view.camera.project(p, x, y, &depth) || !view.contains(x, y) ||
                    view.occluded(x, y, depth))
                    continue;
                const float facing = dot(normals[v], normalized(view.camera.eye() - p));
                if (facing < 0.35f)
                    continue;
                // Counts matte samples of at least 0.5 on a 3 x 3 grid 1.5 pixels apart; 6 hits
                // give a share of 0.667.
                int hair = 0;
                for (int j = -1; j <= 1; ++j)
                    for (int i = -1; i <= 1; ++i)
                        hair += sampleImage(view.matte, x + 1.5f * static_cast<float>(i),
                                            y + 1.5f * static_cast<float>(j), 0) >= 0.5f;
                // A fully haired view at cosine 0.9 and a bare one at 0.45 combine to 0.9 / 1.35 =
                // 0.667.
                sum += static_cast<float>(hair) / 9.0f * facing;
                total += facing;
            }
            if (total > 0.0f)
                coverage[v] = sum / total;
        },
        64);
}

} // namespace velloran
