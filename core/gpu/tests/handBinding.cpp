/*
 * Builds strands and a complete set of Interpolate inputs from plain vectors, so a test can choose
 * each guide, weight and length itself. The rows become one binding chunk with running offsets,
 * and the guides become fixed-length sample rows. The constructor leaves the node and its inputs
 * ready for dispatchInterpolate.
 */
#include "handBinding.h"

#include "gpu/InterpolateInputs.h"
#include "operators/interpolate/Binding.h"
#include "operators/interpolate/InterpolateGpuHooks.h"
#include "strands/StrandSet.h"

namespace velloran::gpu::test {

std::shared_ptr<StrandSet> strandsOf(const std::vector<std::vector<Vec3f>>& points) {
    std::vector<uint64_t> counts;
    for (const auto& strand : points)
        counts.push_back(strand.size());
    auto strands = std::make_shared<StrandSet>();
    // The topology comes first: it sets the offsets that place each strand's points below.
    strands->resetTopology(counts);
    std::vector<uint64_t>& ids = strands->ids.mutate(strands->arrayMutex);
    std::vector<Vec3f>& all = strands->points.mutate(strands->arrayMutex);
    const std::vector<uint64_t>& offsets = strands->offsets.get();
    for (std::size_t s = 0; s < points.size(); ++s) {
        ids[s] = s + 1;
        std::copy(points[s].begin(), points[s].end(), all.begin() + offsets[s]);
    }
    return strands;
}

HandBinding::HandBinding(const std::vector<Row>& rows, const std::vector<float>& guideLengths,
                         const std::vector<float>& recordedLengths) {
    auto chunk = std::make_shared<BindingChunk>();
    chunk->offsets = {0};
    // Row r owns the entries from offsets[r] up to offsets[r + 1]. Rows of 3, 0 and 2 guides give
    // offsets 0, 3, 3, 5, and the empty row is marked unbound.
    for (const Row& row : rows) {
        chunk->guides16.insert(chunk->guides16.end(), row.guides.begin(), row.guides.end());
        chunk->weights.insert(chunk->weights.end(), row.weights.begin(), row.weights.end());
        chunk->offsets.push_back(static_cast<uint32_t>(chunk->guides16.size()));
        chunk->nearestDistance2.push_back(row.nearest2);
        chunk->bound.push_back(row.guides.empty() ? 0 : 1);
    }
    auto binding = std::make_shared<Binding>();
    binding->chunks = {chunk};
    binding->rootCount = rows.size();
    auto state = std::make_shared<InterpolateState>();
    state->binding = binding;
    state->strandCount = rows.size();
    state->guideRoots.resize(guideLengths.size());
    auto guides = std::make_shared<InterpolateGuideRows>();
    guides->rowLength = 32;
    // Samples are spaced evenly with both ends included: a guide of length 2 has sample 0 at z = 0
    // and sample 31 at z = 2. The recorded length is taken as given and may disagree with the
    // samples; recordedLengths needs an entry for each guide.
    for (std::size_t g = 0; g < guideLengths.size(); ++g) {
        for (int j = 0; j < 32; ++j)
            guides->samples.push_back({0.0f, 0.0f, guideLengths[g] * float(j) / 31.0f});
        guides->roots.push_back({float(g), 0.0f, 0.0f});
        guides->normals.push_back({0.0f, 0.0f, 0.0f});
        guides->lengths.push_back(recordedLengths[g]);
    }
    interpolate = std::make_shared<InterpolateInputs>();
    interpolate->binding = state;
    interpolate->guides = guides;
    interpolate->rootNormals =
        std::make_shared<const std::vector<Vec3f>>(rows.size(), Vec3f{0.0f, 0.0f, 0.0f});
    inputs.interpolate = interpolate;
    node.kind = 0;
    // Matches the guides' row length of 32 set above.
    node.flags[0] = 32;
    node.ramp = Ramp(1.0f);
}

} // namespace velloran::gpu::test
