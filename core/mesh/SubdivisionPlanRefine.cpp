/*
 * Refines data attached to a cage through a prepared plan: points by catmullClarkStep, per-vertex
 * values linearly, and corner colors within each face, so that seams between faces stay sharp.
 * Each refine method takes one of two paths. A plan with pieces cuts its input into consecutive
 * ranges, recurses into the piece's sub-plan or copies the range unchanged, and joins the results
 * in piece order; a plan without pieces feeds its input through the topologies in order, each
 * level's output being the next one's input. refineMesh ties these together, so the methods have
 * to agree on element order.
 */
#include "mesh/SubdivisionPlan.h"

#include "mesh/ScalpMesh.h"
#include "mesh/catmullClarkStep.h"
#include "strands/parallelFor.h"

#include <stdexcept>

namespace velloran {

namespace {

using Color = std::array<float, 4>;

// One level of linear interpolation: vertex values kept, edge midpoints, face means.
std::vector<float> linearStep(const LevelTopology& topo, std::span<const float> X, int c) {
    // The result lists the V old vertices first, then one entry per edge at V + e, then one per
    // face at V + E + f. The next level indexes this layout, so the order is fixed. A cube with 8
    // vertices, 12 edges and 6 faces gives 26 entries, the first edge point at 8 and the first
    // face point at 20.
    const std::size_t V = static_cast<std::size_t>(topo.vertexCount);
    const std::size_t E = static_cast<std::size_t>(topo.edgeCount);
    const std::size_t F = topo.polygons.faceCount();
    const std::size_t C = static_cast<std::size_t>(c);
    // The zero fill matters: the face loop adds into its slots instead of assigning them.
    std::vector<float> R(C * (V + E + F), 0.0f);
    std::copy(X.begin(), X.begin() + static_cast<std::ptrdiff_t>(C * V), R.begin());
    // Each edge, and below each face, writes only its own slot and reads only X, so the loops need
    // no locking.
    parallelFor(
        0, E,
        [&](std::size_t e) {
            const std::size_t a = static_cast<std::size_t>(topo.edgeVertices[2 * e]);
            const std::size_t b = static_cast<std::size_t>(topo.edgeVertices[2 * e + 1]);
            for (std::size_t i = 0; i < C; ++i)
                R[C * (V + e) + i] = (X[C * a + i] + X[C * b + i]) * 0.5f;
        },
        2048);
    parallelFor(
        0, F,
        [&](std::size_t f) {
            const int32_t begin = topo.polygons.offsets[f], end = topo.polygons.offsets[f + 1];
            const float w = 1.0f / static_cast<float>(end - begin);
            float* out = &R[C * (V + E + f)];
            for (int32_t k = begin; k < end; ++k) {
                const std::size_t v = static_cast<std::size_t>(topo.polygons.indices[k]);
                for (std::size_t i = 0; i < C; ++i)
                    out[i] += X[C * v + i] * w;
            }
        },
        2048);
    return R;
}

Color mix(const Color& a, const Color& b) {
    return {0.5f * a[0] + 0.5f * b[0], 0.5f * a[1] + 0.5f * b[1], 0.5f * a[2] + 0.5f * b[2],
            0.5f * a[3] + 0.5f * b[3]};
}

// One level of face-varying linear interpolation: per face-vertex k the four corners of its
// child quad (k itself, the midpoint towards its next, the face mean, the midpoint towards its
// previous), 4 per face-vertex in child-quad order.
std::vector<Color> cornerColorStep(const LevelTopology& topo, const std::vector<Color>& value) {
    // Values belong to face vertices, not to mesh vertices, so two faces sharing an edge never
    // blend across it. Child quad k fills entries 4k to 4k + 3, which the next level reads as face
    // k; a triangle at offsets 0 to 3 becomes three quads holding entries 0 to 11.
    const PolygonMesh& mesh = topo.polygons;
    std::vector<Color> next(4 * mesh.faceVertexCount());
    parallelFor(
        0, mesh.faceCount(),
        [&](std::size_t f) {
            const int32_t begin = mesh.offsets[f], end = mesh.offsets[f + 1];
            const float w = 1.0f / static_cast<float>(end - begin);
            Color mean{};
            for (int32_t k = begin; k < end; ++k)
                for (int i = 0; i < 4; ++i)
                    mean[i] += w * value[k][i];
            for (int32_t k = begin; k < end; ++k) {
                // Neighbours wrap around within the face: with begin 4 and end 8, the corner after
                // 7 is 4 and the corner before 4 is 7.
                const int32_t after = k + 1 < end ? k + 1 : begin;
                const int32_t before = k > begin ? k - 1 : end - 1;
                Color* child = &next[4 * static_cast<std::size_t>(k)];
                child[0] = value[k];
                child[1] = mix(value[after], value[k]);
                child[2] = mean;
                child[3] = mix(value[k], value[before]);
            }
        },
        1024);
    return next;
}

} // namespace

std::vector<Vec3f> SubdivisionPlan::refinePoints(std::span<const Vec3f> points) const {
    if (points.size() != cagePointCount)
        throw std::invalid_argument("SubdivisionPlan: the points are not the cage's");
    // Pieces keep their order and their cage ranges, so refined points, values and colors of one
    // plan line up. A piece without a sub-plan passes through unrefined.
    if (!pieces.empty()) {
        std::vector<Vec3f> refined;
        refined.reserve(refinedPointCount);
        for (const PlanPiece& piece : pieces) {
            const std::span<const Vec3f> own =
                points.subspan(piece.cagePointOffset, piece.cagePointCount);
            if (piece.subPlan) {
                const std::vector<Vec3f> r = piece.subPlan->refinePoints(own);
                refined.insert(refined.end(), r.begin(), r.end());
            } else {
                refined.insert(refined.end(), own.begin(), own.end());
            }
        }
        return refined;
    }
    // The first step reads the caller's span and later ones the previous result, so a plan without
    // pieces must hold at least one topology.
    std::vector<Vec3f> current = catmullClarkStep(topologies.front(), points);
    for (std::size_t i = 1; i < topologies.size(); ++i)
        current = catmullClarkStep(topologies[i], current);
    return current;
}

std::vector<float> SubdivisionPlan::refineValues(std::span<const float> values,
                                                 int components) const {
    // The sign test comes first because it guards the divisions. Quotient and remainder are both
    // needed: 10 values of 3 components for 3 points pass the quotient (10 / 3 = 3) and fail on
    // the remainder 1. Comparing this way also avoids a product that could overflow.
    if (components <= 0 || values.size() / static_cast<std::size_t>(components) != cagePointCount ||
        values.size() % static_cast<std::size_t>(components) != 0)
        throw std::invalid_argument("SubdivisionPlan: the values are not the cage's vertices'");
    const std::size_t c = static_cast<std::size_t>(components);
    if (!pieces.empty()) {
        std::vector<float> refined;
        // Offsets and counts are in points, so each is scaled by the component count to address
        // the interleaved values.
        refined.reserve(c * refinedPointCount);
        for (const PlanPiece& piece : pieces) {
            const std::span<const float> own =
                values.subspan(c * piece.cagePointOffset, c * piece.cagePointCount);
            if (piece.subPlan) {
                const std::vector<float> r = piece.subPlan->refineValues(own, components);
                refined.insert(refined.end(), r.begin(), r.end());
            } else {
                refined.insert(refined.end(), own.begin(), own.end());
            }
        }
        return refined;
    }
    std::vector<float> current = linearStep(topologies.front(), values, components);
    for (std::size_t i = 1; i < topologies.size(); ++i)
        current = linearStep(topologies[i], current, components);
    return current;
}

std::vector<std::array<float, 4>>
SubdivisionPlan::refineCornerColors(std::span<const std::array<float, 4>> colors) const {
    // Expects three colors per cage triangle, in triangle order; the size is not tested here, and
    // refineMesh filters its sets before calling.
    if (!pieces.empty()) {
        std::vector<Color> refined;
        refined.reserve(3 * triangles.size());
        for (const PlanPiece& piece : pieces) {
            const std::span<const Color> own =
                colors.subspan(3 * piece.cageTriangleOffset, 3 * piece.cageTriangleCount);
            if (piece.subPlan) {
                const std::vector<Color> r = piece.subPlan->refineCornerColors(own);
                refined.insert(refined.end(), r.begin(), r.end());
            } else {
                refined.insert(refined.end(), own.begin(), own.end());
            }
        }
        return refined;
    }
    // Gathers one color per face vertex from the triangle corner the plan names for it. Where a
    // quad is stored as two triangles, six corners supply only four values, and the repeated ones
    // are not read.
    std::vector<Color> value(faceVertexCorner.size());
    parallelFor(
        0, value.size(), [&](std::size_t k) { value[k] = colors[faceVertexCorner[k]]; }, 4096);
    for (const LevelTopology& topo : topologies)
        value = cornerColorStep(topo, value);
    // After the last level every four values form a quad, written as triangles (0, 1, 2) and (0,
    // 2, 3). Quad 1 thus fills corners 6 to 11. The plan's triangles must use the same split and
    // order, or colors land on the wrong corners.
    std::vector<Color> corners(3 * triangles.size());
    parallelFor(
        0, value.size() / 4,
        [&](std::size_t q) {
            const Color* c = &value[4 * q];
            Color* out = &corners[6 * q];
            out[0] = c[0];
            out[1] = c[1];
            out[2] = c[2];
            out[3] = c[0];
            out[4] = c[2];
            out[5] = c[3];
        },
        4096);
    return corners;
}

ScalpMesh SubdivisionPlan::refineMesh(const ScalpMesh& cage) const {
    // A plan with pieces takes its cage triangle count from the end of the last piece, which
    // relies on the pieces being in ascending order; otherwise three entries of cornerFaceVertex
    // make one triangle.
    uint64_t cageTriangles = cornerFaceVertex.size() / 3;
    if (!pieces.empty())
        cageTriangles = pieces.back().cageTriangleOffset + pieces.back().cageTriangleCount;
    if (cage.points().size() != cagePointCount || cage.triangles().size() != cageTriangles)
        throw std::invalid_argument("SubdivisionPlan: not this plan's cage");
    ScalpMesh mesh(refinePoints(cage.points()), triangles);
    // UVs come ready refined from the plan, not from the cage passed in, so UVs changed on the
    // cage since the plan was made have no effect here.
    if (!cornerUvs.empty())
        mesh.setCornerUvs(cornerUvs);
    for (const std::string& name : cage.colorSetNames()) {
        const std::vector<Color>* set = cage.colorSet(name);
        // A set of any other size is left out of the result without an error.
        if (set && set->size() == 3 * cage.triangles().size())
            mesh.setColorSet(name, refineCornerColors(*set));
    }
    // Rest points go through the same steps as the points, so both stay matched index by index; a
    // rest array of another length makes refinePoints throw.
    if (!cage.restPoints().empty())
        mesh.setRestPoints(refinePoints(cage.restPoints()));
    mesh.setRefinement(levels, cageFaceCount, cage.subdivisionSource());
    return mesh;
}

} // namespace velloran
