/*
 * Builds the curled copy of a strand set in two stages. Topology, ids, roots and strand channels
 * are set up serially, and then points, widths and point channels are filled in parallel batches.
 * Within a batch, curlPlansFor prepares the plans and centre lines, curlPointRefs lists the sample
 * places, and the points and all per-point values are written from that same list. The point
 * counts passed in must equal the number of refs each strand yields, because the writes run from
 * the strand's offset for as many refs as there are.
 */
#include "operators/curl/rebuildCurledStrands.h"

#include "operators/curl/CurlJob.h"
#include "operators/curl/curlPointRefs.h"
#include "operators/curl/writeCurlPoints.h"
#include "strands/StrandSet.h"
#include "strands/parallelFor.h"

#include <algorithm>
#include <string>

namespace velloran {

void interpolateAtRefs(const float* values, const std::vector<CurlPointRef>& refs, float* out) {
    for (std::size_t k = 0; k < refs.size(); ++k) {
        const CurlPointRef& ref = refs[k];
        const float a = values[ref.point];
        // Values 2 and 4 at fraction 0.25 give 2.5. Testing for fraction 0 also keeps the strand's
        // last point from reading a value beyond its end.
        out[k] = ref.fraction == 0.0f ? a : a + (values[ref.point + 1] - a) * ref.fraction;
    }
}

StrandSet rebuildCurledStrands(const CurlJob& job, const std::vector<uint64_t>& pointCounts,
                               const std::vector<uint32_t>* strands) {
    const StrandSet& input = job.strands;
    // Maps an output slot to its input strand: the listed one, or the same index when no list is
    // given.
    const auto source = [&](std::size_t k) -> uint64_t { return strands ? (*strands)[k] : k; };
    StrandSet out;
    // Points start out uninitialised, so the loop below has to write every one of them.
    out.resetTopology(pointCounts, StrandSet::keepPointsUninitialised);
    const std::size_t count = pointCounts.size();
    {
        std::vector<uint64_t>& ids = out.ids.mutate(out.arrayMutex);
        std::vector<StrandRoot>& roots = out.roots.mutate(out.arrayMutex);
        for (std::size_t k = 0; k < count; ++k) {
            ids[k] = input.ids.get()[source(k)];
            roots[k] = input.roots.get()[source(k)];
        }
    }
    // Pairs of input and output data, gathered before the parallel loop so that it needs no
    // lookups by name.
    std::vector<std::pair<const float*, float*>> pointChannels;
    for (const std::string& name : input.pointChannelNames()) {
        std::vector<float>& values = out.addPointChannel(name, input.pointChannelDefault(name));
        pointChannels.emplace_back(input.pointChannel(name)->data(), values.data());
    }
    for (const std::string& name : input.strandChannelNames()) {
        std::vector<float>& values = out.addStrandChannel(name, input.strandChannelDefault(name));
        const std::vector<float>& from = *input.strandChannel(name);
        for (std::size_t k = 0; k < count; ++k)
            values[k] = from[source(k)];
    }
    const bool widthsPerPoint = input.widths.get().size() == input.points.get().size();
    const float* inWidths = input.widths.get().data();
    float* outWidths = out.widths.mutate(out.arrayMutex).data();
    Vec3f* outPoints = out.points.mutate(out.arrayMutex).data();
    const uint64_t* inOffsets = input.offsets.get().data();
    const uint64_t* outOffsets = out.offsets.get().data();
    // In batches, so that curlPlansFor builds the plans of several strands at once.
    parallelFor(
        0, (count + curlBatchSize - 1) / curlBatchSize,
        [&](std::size_t block) {
            // One per thread. Its lines serve the whole batch, but refs is refilled for each
            // strand, so a strand's points, widths and channels must all be written before the
            // next strand's refs are made.
            thread_local CurlScratch scratch;
            uint64_t curled[curlBatchSize];
            std::size_t curledTo[curlBatchSize];
            std::size_t batch = 0;
            const std::size_t first = block * curlBatchSize;
            // The block count is rounded up, so the last block may be short: in batches of 4, 10
            // strands make 3 blocks and the last covers slots 8 and 9.
            for (std::size_t k = first; k < std::min(first + curlBatchSize, count); ++k) {
                const uint64_t a = source(k);
                const uint64_t n = input.strandPointCount(a);
                const uint64_t from = inOffsets[a];
                const uint64_t to = outOffsets[k];
                // A single point has no line to curl around and is copied as it stands. An empty
                // strand matches neither branch and writes nothing.
                if (n == 1) {
                    outPoints[to] = input.strandPoints(a)[0];
                    if (widthsPerPoint)
                        outWidths[to] = inWidths[from];
                    for (const auto& [in, o] : pointChannels)
                        o[to] = in[from];
                } else if (n > 1) {
                    curled[batch] = a;
                    // Skipped strands leave no gaps in the batch, so b differs from k and the
                    // output slot has to be remembered.
                    curledTo[batch++] = k;
                }
            }
            const CurlPlan* plans[curlBatchSize];
            curlPlansFor(job, curled, batch, scratch, plans);
            for (std::size_t b = 0; b < batch; ++b) {
                const uint64_t a = curled[b];
                const uint64_t from = inOffsets[a];
                const uint64_t to = outOffsets[curledTo[b]];
                // The result is ignored because refs is filled whether or not points were added.
                curlPointRefs(job, a, *plans[b], scratch.lines[b], scratch.refs);
                writeCurlPoints(job, a, *plans[b], scratch.lines[b], scratch.refs, outPoints + to);
                if (widthsPerPoint)
                    interpolateAtRefs(inWidths + from, scratch.refs, outWidths + to);
                for (const auto& [in, o] : pointChannels)
                    interpolateAtRefs(in + from, scratch.refs, o + to);
            }
        },
        strands ? 2 : 8);
    out.instances = input.instances;
    out.cards = input.cards;
    out.feathers = input.feathers;
    return out;
}

} // namespace velloran
