/*
 * Supplies the per-strand inputs of a curl (radius, root normal) and the plans strands curl by. A
 * batch builds each strand's centre line, hands clump members their clump's ready plan, and
 * gathers the remaining plans so that one buildCurlPlans call makes them together.
 */
#include "operators/curl/CurlJob.h"

#include "graph/ScalarField.h"
#include "mesh/ScalpMesh.h"
#include "operators/curl/CurlClumps.h"
#include "operators/curl/CurlSettings.h"
#include "strands/StrandSet.h"

#include <algorithm>

namespace velloran {

float CurlJob::radiusAt(uint64_t i, uint64_t j) const {
    if (settings.shape == CurlShape::coil)
        return coilWidths ? coilWidths[strands.offsets.get()[i] + j] * settings.coilWidths
                          : settings.coilWidths;
    return radiusPerPoint ? radius.atPoint(strands, i, j) : radius.atStrand(strands, i);
}

bool CurlJob::radiusVaries() const {
    return settings.shape == CurlShape::coil ? coilWidths != nullptr : radiusPerPoint;
}

Vec3f CurlJob::rootNormal(uint64_t i) const {
    const StrandRoot& root = strands.roots.get()[i];
    if (scalp && root.face >= 0 && static_cast<std::size_t>(root.face) < scalp->triangles().size())
        return scalp->normalAt(root);
    return {};
}

void curlPlansFor(const CurlJob& job, const uint64_t* strands, std::size_t count,
                  CurlScratch& scratch, const CurlPlan** plans) {
    CurlPlan* building[curlBatchSize];
    CurlPlanStart starts[curlBatchSize];
    std::size_t built = 0;
    for (std::size_t b = 0; b < count; ++b) {
        const uint64_t i = strands[b];
        const uint64_t n = job.strands.strandPointCount(i);
        CurlCentreLine& line = scratch.lines[b];
        // Built before the clump test, because callers read a clump member's centre line too.
        buildCentreLine(line, job.strands.strandPoints(i), n);
        if (job.clumps) {
            const uint32_t clump = job.clumps->clumpOf(i);
            if (clump != CurlClumps::none) {
                plans[b] = &job.clumps->plans[clump];
                continue;
            }
        }
        CurlPlan& plan = scratch.plans[b];
        // A strand with more than maxSamples points is sampled evenly along its centre line; any
        // other gives its own points.
        const uint64_t m = std::min<uint64_t>(n, CurlPlan::maxSamples);
        plan.sampleCount = m;
        for (uint64_t j = 0; j < m; ++j)
            plan.samples[j] =
                n == m ? line.points[j]
                       : centreLinePoint(line, static_cast<float>(j) / static_cast<float>(m - 1));
        setCurlPlanSettings(plan, job.settings);
        plan.variation = makeCurlVariation(job.strands.ids.get()[i], job.settings);
        // Counted apart from b, as clump members leave gaps in the batch.
        building[built] = &plan;
        // 0.032258064 is 1 / 31, where a clump plan has its second sample. The line goes along
        // only when the samples are its very points.
        starts[built] = {job.rootNormal(i), n, centreLinePoint(line, 0.032258064f),
                         n == m ? &line : nullptr};
        ++built;
        plans[b] = &plan;
    }
    buildCurlPlans(building, starts, built);
}

const CurlPlan& curlPlanFor(const CurlJob& job, uint64_t i, CurlScratch& scratch) {
    const CurlPlan* plan = nullptr;
    curlPlansFor(job, &i, 1, scratch, &plan);
    return *plan;
}

} // namespace velloran
