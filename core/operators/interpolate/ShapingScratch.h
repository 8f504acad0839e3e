#pragma once

#include "operators/interpolate/Binding.h"
#include "strands/Vec3f.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace velloran {

// One pool thread's working memory for shaping strands, created on first use and grown on
// demand, so shaping allocates nothing per strand.
struct ShapingScratch {
    // Five blocks of `stride` floats: x, y, z, segment lengths, cumulative lengths.
    std::vector<float> floats;
    std::size_t stride = 0;
    // Per bound guide of a strand (at most 66): index, weight, entry value, root normal, whether
    // the normal is set, and the address of its guide row.
    std::vector<uint32_t> guides;
    std::vector<float> weights;
    std::vector<float> values;
    std::vector<Vec3f> normals;
    std::vector<uint8_t> hasNormal;
    std::vector<const float*> rows;
    // The shaped copy of a strand blended with its own points, and the ride along a second tube.
    std::vector<Vec3f> shaped;
    std::vector<Vec3f> ride;
    // Arc-length fractions of a strand's points, for the per-point channels.
    std::vector<float> fractions;

    float* x() { return floats.data(); }
    float* y() { return floats.data() + stride; }
    float* z() { return floats.data() + 2 * stride; }
    float* lengths() { return floats.data() + 3 * stride; }
    float* cumulative() { return floats.data() + 4 * stride; }
};

// The calling thread's scratch with room for rows of `stride` floats (a multiple of 4).
ShapingScratch& prepareShapingScratch(std::size_t stride);

} // namespace velloran
