/*
 * Builds the flat scalp that tests scatter on and runs an operator over it, handing back the
 * strands it produces.
 */
#include "scatterFixtures.h"

#include "guides/GuideSet.h"

namespace velloran::optest {

std::shared_ptr<const ScalpMesh> flatScalp(int cells, float side, bool uvs) {
    std::vector<Vec3f> points;
    std::vector<ScalpMesh::Triangle> triangles;
    std::vector<ScalpMesh::Uv> cornerUvs;
    const float step = side / static_cast<float>(cells);
    for (int y = 0; y <= cells; ++y)
        for (int x = 0; x <= cells; ++x)
            points.push_back({static_cast<float>(x) * step, static_cast<float>(y) * step, 0.0f});
    // Points were pushed row by row with x running fastest, so a row holds cells + 1 of them: with
    // 2 cells, corner (1, 1) is 1 * 3 + 1 = 4.
    const auto at = [&](int x, int y) { return y * (cells + 1) + x; };
    for (int y = 0; y < cells; ++y)
        for (int x = 0; x < cells; ++x) {
            triangles.push_back({at(x, y), at(x + 1, y), at(x + 1, y + 1)});
            triangles.push_back({at(x, y), at(x + 1, y + 1), at(x, y + 1)});
        }
    // Has to run before the points and triangles are moved into the mesh, as it reads both; it
    // yields three UVs per triangle, in triangle order.
    for (const ScalpMesh::Triangle& t : triangles)
        for (const int32_t corner : t)
            cornerUvs.push_back({points[corner].x / side, points[corner].y / side});
    auto mesh = std::make_shared<ScalpMesh>(std::move(points), std::move(triangles));
    if (uvs)
        mesh->setCornerUvs(std::move(cornerUvs));
    return mesh;
}

std::shared_ptr<const StrandSet> scatterOn(Operator& op, std::shared_ptr<const ScalpMesh> scalp,
                                           std::shared_ptr<const GuideSet> guides,
                                           EvalContext* context) {
    EvalContext fallback;
    const std::vector<PortValue> inputs{PortValue{std::move(scalp)}, PortValue{std::move(guides)}};
    PortValue out = op.evaluate(context ? *context : fallback, inputs);
    return sharedInput<StrandSet>(out);
}

} // namespace velloran::optest
