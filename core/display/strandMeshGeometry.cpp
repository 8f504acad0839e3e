/*
 * Builds one triangle mesh from several strand sources in two passes. The first notes where each
 * strand's vertices and indices begin, continuing the numbering from source to source; the second
 * builds the ring positions, then fills the other attributes and the indices in parallel. The
 * separate ranges let strands be written at the same time without locks. planSource and fillStrand
 * must agree exactly on the counts, since the first sizes the arrays that the second writes
 * through raw pointers.
 */
#include "display/strandMeshGeometry.h"

#include "display/DisplaySettings.h"
#include "display/detail/putVec.h"
#include "display/detail/sizeSideBySide.h"
#include "strands/StrandFrames.h"
#include "strands/StrandSet.h"
#include "strands/parallelFor.h"

namespace velloran {

namespace {

constexpr std::size_t meshStrandsPerTask = 64;

// Where one source's strands go: per strand its first vertex and first index (strand count + 1
// entries each, the last the source's end).
struct StrandMeshPlan {
    // Points into the caller's list of sources, so a plan must not outlive it.
    const StrandMeshSource* source = nullptr;
    StrandMeshSettings settings;
    uint32_t ring = 2;
    bool tube = false;
    std::vector<uint64_t> firstVertex;
    std::vector<uint64_t> firstIndex;
};

StrandMeshPlan planSource(const StrandMeshSource& source, uint64_t vertexStart,
                          uint64_t indexStart) {
    StrandMeshPlan plan;
    plan.source = &source;
    plan.settings.style = source.style;
    plan.settings.sides = source.sides;
    plan.settings.widthScale = source.widthScale;
    plan.settings.strandUVs = source.strandUVs;
    plan.ring = static_cast<uint32_t>(strandMeshSides(plan.settings));
    // Style 1 is the flat ribbon; every other style is treated as a closed tube.
    plan.tube = source.style != 1;
    const StrandSet& strands = *source.strands;
    const uint64_t count = strands.strandCount();
    // Quads between two neighbouring rings: a ribbon has a single strip, a tube one quad per side.
    const uint64_t around = plan.tube ? plan.ring : 1;
    plan.firstVertex.resize(count + 1);
    plan.firstIndex.resize(count + 1);
    plan.firstVertex[0] = vertexStart;
    plan.firstIndex[0] = indexStart;
    for (uint64_t i = 0; i < count; ++i) {
        const uint64_t n = strands.strandPointCount(i);
        const bool drawn = n >= 2;
        // A tube of 5 sides and 4 points takes 4 * 5 + 1 = 21 vertices and 6 * 3 * 5 + 3 * 5 = 105
        // indices; a ribbon of 4 points takes 8 and 18. A strand of fewer than 2 points gets an
        // empty range, its start equal to the next one's.
        plan.firstVertex[i + 1] =
            plan.firstVertex[i] + (drawn ? n * plan.ring + (plan.tube ? 1 : 0) : 0);
        plan.firstIndex[i + 1] =
            plan.firstIndex[i] + (drawn ? 6 * (n - 1) * around + (plan.tube ? 3 * around : 0) : 0);
    }
    return plan;
}

// The per-point or per-strand colour channels of a source, or neither.
struct StrandMeshColors {
    // The three pointers are set together or not at all, so at() tests only r. They refer to the
    // channels of the StrandSet, which must stay alive and unchanged meanwhile.
    const float* r = nullptr;
    const float* g = nullptr;
    const float* b = nullptr;
    bool perPoint = false;
    Vec3f fallback;

    Vec3f at(uint64_t strand, uint64_t point) const {
        if (!r)
            return fallback;
        const uint64_t i = perPoint ? point : strand;
        return {r[i], g[i], b[i]};
    }
};

StrandMeshColors colorsOf(const StrandSet& strands, const Vec3f& fallback) {
    StrandMeshColors c;
    c.fallback = fallback;
    // Takes the lookup as a member function pointer so that one test serves point and strand
    // channels. Nothing is stored unless all three have the expected length.
    const auto channels = [&](auto lookup, uint64_t count) {
        const std::vector<float>* r = (strands.*lookup)("colorR");
        const std::vector<float>* g = (strands.*lookup)("colorG");
        const std::vector<float>* b = (strands.*lookup)("colorB");
        if (!r || !g || !b || r->size() != count || g->size() != count || b->size() != count)
            return false;
        c.r = r->data();
        c.g = g->data();
        c.b = b->data();
        return true;
    };
    c.perPoint = channels(&StrandSet::pointChannel, strands.pointCount());
    // If this fails too, r stays null and at() gives the fallback colour.
    if (!c.perPoint)
        channels(&StrandSet::strandChannel, strands.strandCount());
    return c;
}

// The member order matters: fillStrand builds the tip vertex from a plain list of values.
struct StrandMeshVertex {
    Vec3f normal;
    Vec3f tangent;
    Vec3f color;
    float u = 0.0f;
};

// Everything of vertex v but its position, which buildStrandMeshGeometry wrote in place.
void putMeshVertex(DisplayGeometry& g, uint64_t v, const StrandMeshVertex& vertex) {
    detail::putVec(g.normals.data() + 3 * v, vertex.normal);
    detail::putVec(g.tangents.data() + 3 * v, vertex.tangent);
    float* color = g.colors.data() + 4 * v;
    detail::putVec(color, vertex.color);
    color[3] = 1.0f;
    g.texCoords[2 * v] = vertex.u;
    g.texCoords[2 * v + 1] = 0.0f;
}

// A unit normal, or anyPerpendicular of the tangent when the direction is too short to tell.
Vec3f ringNormal(const Vec3f& direction, const Vec3f& tangent) {
    const float len = length(direction);
    return len > 1e-12f ? direction / len : anyPerpendicular(tangent);
}

// The positions of the strand's rings must be complete before this runs, as the normals are
// derived from them. Vertex numbers count across all sources, so they index the shared arrays
// directly.
void fillStrand(DisplayGeometry& g, const StrandMeshPlan& plan, const StrandMeshColors& colors,
                const Vec3f* positions, uint64_t strand) {
    const StrandSet& strands = *plan.source->strands;
    const uint64_t n = strands.strandPointCount(strand);
    if (n < 2)
        return;
    const Vec3f* p = strands.strandPoints(strand);
    // Point channels are numbered across the whole set, so a colour is looked up at this offset
    // plus d.
    const uint64_t firstPoint = strands.offsets.get()[strand];
    const uint64_t base = plan.firstVertex[strand];
    const uint32_t s = plan.ring;
    for (uint64_t d = 0; d < n; ++d) {
        StrandMeshVertex vertex;
        vertex.tangent = tangentAt(p, n, d);
        vertex.color = colors.at(strand, firstPoint + d);
        // n is at least 2 here, so the divisor is not zero and u runs from 0 at the root to 1 at
        // the last point.
        vertex.u = static_cast<float>(d) / static_cast<float>(n - 1);
        const uint64_t ring = base + d * s;
        if (!plan.tube) {
            // The edge between the two vertices spans the ribbon's width; its cross product with
            // the tangent is perpendicular to both, and both vertices share it.
            const Vec3f across = cross(vertex.tangent, positions[ring] - positions[ring + 1]);
            vertex.normal = ringNormal(across, vertex.tangent);
            putMeshVertex(g, ring, vertex);
            putMeshVertex(g, ring + 1, vertex);
            continue;
        }
        for (uint32_t k = 0; k < s; ++k) {
            // Points outward from the strand point to the ring vertex.
            vertex.normal = ringNormal(positions[ring + k] - p[d], vertex.tangent);
            putMeshVertex(g, ring + k, vertex);
        }
    }
    const uint64_t last = base + (n - 1) * s;
    if (plan.tube) {
        // The tip takes the extra slot planSource counted for tubes, right after the last ring.
        // Its normal is the end tangent, so it faces along the strand.
        const uint64_t tip = last + s;
        const Vec3f t = tangentAt(p, n, n - 1);
        putMeshVertex(g, tip, {t, t, colors.at(strand, firstPoint + n - 1), 1.0f});
    }
    uint32_t* index = g.indices.data() + plan.firstIndex[strand];
    const uint32_t around = plan.tube ? s : 1;
    const auto at = [](uint64_t v) { return static_cast<uint32_t>(v); };
    for (uint64_t j = 0; j + 1 < n; ++j) {
        const uint64_t r0 = base + j * s;
        const uint64_t r1 = r0 + s;
        for (uint32_t k = 0; k < around; ++k) {
            // Wraps the last side round to the first: with 5 sides, k = 4 gives 0. For a ribbon k
            // is 0 and next is 1.
            const uint32_t next = (k + 1) % s;
            // Two triangles with the same winding. With 5 sides and r0 = 0, the first quad is 0,
            // 5, 6 and 0, 6, 1.
            const uint32_t quad[6] = {at(r0 + k), at(r1 + k),    at(r1 + next),
                                      at(r0 + k), at(r1 + next), at(r0 + next)};
            std::copy(quad, quad + 6, index);
            index += 6;
        }
    }
    if (plan.tube)
        for (uint32_t k = 0; k < s; ++k) {
            // With 5 sides, 4 points and base 0, last is 15 and the tip 20; the final triangle is
            // 19, 20, 15.
            const uint32_t fan[3] = {at(last + k), at(last + s), at(last + (k + 1) % s)};
            std::copy(fan, fan + 3, index);
            index += 3;
        }
}

} // namespace

DisplayGeometry strandMeshGeometry(const std::vector<StrandMeshSource>& sources,
                                   const ScalpMesh* scalp, const DisplaySettings& settings) {
    DisplayGeometry g;
    g.triangles = true;
    std::vector<StrandMeshPlan> plans;
    uint64_t vertices = 0;
    uint64_t indices = 0;
    for (const StrandMeshSource& source : sources) {
        if (!source.strands)
            continue;
        // Each plan starts where the one before ended, so its indices fit the joined arrays
        // without a later shift.
        plans.push_back(planSource(source, vertices, indices));
        vertices = plans.back().firstVertex.back();
        indices = plans.back().firstIndex.back();
    }
    if (vertices == 0)
        return g;
    detail::sizeSideBySide({{&g.positions, nullptr, 3 * vertices},
                            {&g.normals, nullptr, 3 * vertices},
                            {&g.tangents, nullptr, 3 * vertices},
                            {&g.colors, nullptr, 4 * vertices},
                            {&g.texCoords, nullptr, 2 * vertices},
                            {nullptr, &g.indices, indices}});
    // The rings are built straight into the positions, which the normals then read: a separate
    // ring array cost a fault-in, a copy and 12 bytes a vertex more to write.
    static_assert(sizeof(Vec3f) == 3 * sizeof(float));
    Vec3f* positions = reinterpret_cast<Vec3f*>(g.positions.data());
    for (const StrandMeshPlan& plan : plans) {
        const StrandSet& strands = *plan.source->strands;
        // Has to finish for the whole source before the parallel loop reads the rings. The arrays
        // must not be resized from here on, since positions points into them.
        buildStrandMeshGeometry(strands, scalp, plan.settings,
                                positions + plan.firstVertex.front());
        const StrandMeshColors colors = colorsOf(strands, settings.strandColor);
        parallelFor(
            0, strands.strandCount(),
            [&](std::size_t i) { fillStrand(g, plan, colors, positions, i); }, meshStrandsPerTask);
    }
    return g;
}

} // namespace velloran
