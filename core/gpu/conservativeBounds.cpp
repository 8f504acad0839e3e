/*
 * Starts from the box around the start strands and walks the node list in order, letting each node
 * widen the box by an upper estimate of how far it can move a point. The estimates combine the
 * node's own values with the largest mapped value and ramp key, and with lengths held in the node
 * inputs. Order matters, because several estimates depend on the box so far or on earlier nodes.
 * Clump centres and merge branches that come from a run of their own are bounded by calling
 * conservativeBounds again on that run's plan.
 */
#include "gpu/conservativeBounds.h"

#include "gpu/ClumpInputs.h"
#include "gpu/InterpolateInputs.h"
#include "gpu/LookCentersRun.h"
#include "gpu/LookKind.h"
#include "gpu/PartInputs.h"
#include "gpu/RootInputs.h"
#include "operators/interpolate/InterpolateGpuHooks.h"
#include "strands/StrandSet.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace velloran::gpu {
namespace {

// Factors on a node's amplitude: the farthest Noise, and on the next line Flyaway, is taken to
// push a point per unit of it. Lowering one could let points leave the box.
constexpr float noiseReach = 1.5f;
constexpr float flyawayReach = 3.598076f;

struct Box {
    Vec3f min;
    Vec3f max;

    void grow(float d) {
        min = min - Vec3f{d, d, d};
        max = max + Vec3f{d, d, d};
    }
    void include(const Vec3f& p) {
        min = {std::min(min.x, p.x), std::min(min.y, p.y), std::min(min.z, p.z)};
        max = {std::max(max.x, p.x), std::max(max.y, p.y), std::max(max.z, p.z)};
    }
    void include(const Box& b) {
        include(b.min);
        include(b.max);
    }
    float diagonal() const { return length(max - min); }
};

// Largest factor a mapped slot can put on a node's value. Magnitudes are compared because a
// negative value moves a point just as far: 0.2, -3 and 1 give 3. An unmapped slot, or a node past
// the end of the fields, counts as 1.
float slotMax(const MappedValues& mapped, std::size_t node, std::size_t slot) {
    if (node >= mapped.fields.size())
        return 1.0f;
    const MappedParam& param = mapped.fields[node].slots[slot];
    if (param.mode == 0)
        return 1.0f;
    float largest = 0.0f;
    if (param.values)
        for (const float v : *param.values)
            largest = std::max(largest, std::abs(v));
    return largest;
}

// Looks at the keys alone, so the result holds as long as the ramp stays between neighbouring
// keys. A ramp without keys counts as 1.
float rampMax(const Ramp& ramp) {
    if (ramp.keys.empty())
        return 1.0f;
    float largest = 0.0f;
    for (const RampKey& key : ramp.keys)
        largest = std::max(largest, std::abs(key.value));
    return largest;
}

// Reinterprets the bits rather than converting the number: the word 0x3F800000 reads as 1.0.
float wordFloat(uint32_t word) { return std::bit_cast<float>(word); }

Vec3f extraVector(const LookNode& node, std::size_t at) {
    return {wordFloat(node.extra[at]), wordFloat(node.extra[at + 1]),
            wordFloat(node.extra[at + 2])};
}

// The inputs may be fewer than the nodes, so callers must expect null.
const LookNodeInputs* inputsOf(const std::vector<LookNodeInputs>& inputs, std::size_t i) {
    return i < inputs.size() ? &inputs[i] : nullptr;
}

// Twice the longest guide of the Interpolate nodes before node i.
float earlierGuideReach(const std::vector<LookNodeInputs>& inputs, std::size_t i) {
    float reach = 0.0f;
    for (std::size_t j = 0; j < i && j < inputs.size(); ++j)
        if (inputs[j].interpolate && inputs[j].interpolate->guides)
            for (const float l : inputs[j].interpolate->guides->lengths)
                reach = std::max(reach, 2.0f * l);
    return reach;
}

Box boxOf(const StrandSet::Extent& extent) { return {extent.min, extent.max}; }

// Bounds a nested run from its own plan and start strands. On false the box must not be used: it
// is either untouched or filled from bounds that are not valid.
bool subRunBounds(const std::shared_ptr<const LookCentersRun>& run, float growth, Box& box) {
    if (!run || !run->strands)
        return false;
    const LookBounds bounds = conservativeBounds(run->plan.nodes, run->plan.mapped,
                                                 run->plan.inputs, *run->strands, growth);
    box = {bounds.min, bounds.max};
    return bounds.valid;
}

// With samples up to 3 long, guides up to 5 and growth 1, the box grows by 6 on each side, or by
// 10 when clearance brings the guide lengths in.
void growInterpolate(const LookNodeInputs* in, float g, Box& box) {
    if (in == nullptr || !in->interpolate || !in->interpolate->guides)
        return;
    const InterpolateGuideRows& rows = *in->interpolate->guides;
    float largest = 0.0f;
    for (const Vec3f& s : rows.samples)
        largest = std::max(largest, length(s));
    if (in->interpolate->clearance)
        for (const float l : rows.lengths)
            largest = std::max(largest, l);
    box.grow(2.0f * largest * g);
}

void growClump(const LookNode& c, const MappedValues& mapped, std::size_t i,
               const LookNodeInputs* in, float g, Box& box) {
    const ClumpInputs* k = in != nullptr ? in->clump.get() : nullptr;
    // The centres' box comes from the curves when there are some, else from the run that makes
    // them, else from the strands' own box.
    Box centers = box;
    Box run;
    if (k != nullptr && k->centerCurves && !k->centerCurves->empty()) {
        centers = {k->centerCurves->front(), k->centerCurves->front()};
        for (const Vec3f& p : *k->centerCurves)
            centers.include(p);
    } else if (k != nullptr && subRunBounds(k->centersRun, g, run)) {
        centers = run;
    }
    const float r = (k != nullptr && c.flags[1] != 0 ? k->longest : 0.0f) +
                    (std::abs(c.values2[1]) + 1.0f) * c.values[3];
    centers.grow(r * g);
    box.include(centers);
    // This part is relative to the box: with l at 0.5, a ramp peak of 1, growth 1 and a diagonal
    // of 8, each side moves out by 4. The diagonal must be taken after the centres are included,
    // or it would be too short.
    const float b = c.hasRamp2 && !c.ramp2.keys.empty() ? rampMax(c.ramp2) : 1.0f;
    const float l = std::abs(c.values[1]) * slotMax(mapped, i, 1);
    if (l * b > 0.0f)
        box.grow(l * b * box.diagonal() * g);
    // Finds the lowest clump amount, as only a negative one adds the reach stored as float bits in
    // flags[0]. For a mapped amount the search starts at 0: a value of 0.5 with mapped values -1
    // and 1 gives -0.5.
    float n = c.values[0];
    if (i < mapped.fields.size() && mapped.fields[i].slots[0].mode != 0) {
        n = 0.0f;
        if (mapped.fields[i].slots[0].values)
            for (const float v : *mapped.fields[i].slots[0].values)
                n = std::min(n, c.values[0] * v);
    }
    if (n < 0.0f)
        box.grow(wordFloat(c.flags[0]) * g);
}

void growCurl(const std::vector<LookNode>& nodes, const MappedValues& mapped, std::size_t i,
              float g, Box& box) {
    const LookNode& c = nodes[i];
    float a = std::abs(c.values[0]) * slotMax(mapped, i, 0);
    const bool byWidth = i < mapped.fields.size() && mapped.fields[i].slots[0].coilByWidth;
    // When the coil follows the width, each Width node before this one may set the radius, so the
    // largest is kept. With values[0] at 2, an unmapped slot and a width bound of 3, a rises from
    // 2 to 6.
    if (byWidth)
        for (std::size_t j = 0; j < i; ++j) {
            const LookNode& w = nodes[j];
            if (w.kind != kindNumber(LookKind::Width))
                continue;
            const float width = std::abs(w.values[0]) * slotMax(mapped, j, 0) *
                                (std::abs(w.values[1]) + 1.0f) * rampMax(w.ramp);
            a = std::max(a, std::abs(c.values[0]) * width);
        }
    box.grow((std::abs(c.values[2]) + 1.0f) * a * rampMax(c.ramp) * g);
}

void growByLongest(const LookNode& c, const MappedValues& mapped, std::size_t i,
                   const std::vector<LookNodeInputs>& inputs, float g, Box& box) {
    const LookNodeInputs* in = inputsOf(inputs, i);
    float h = 0.0f;
    if (in != nullptr)
        h = in->part ? in->part->longest : in->longest;
    // Strands made by an earlier Interpolate node can be longer than the lengths in this node's
    // input, so the guides set a lower limit.
    h = std::max(h, earlierGuideReach(inputs, i));
    if (c.kind == kindNumber(LookKind::Flyaway))
        h = (std::max(c.values2[1], 0.0f) + 1.0f) * h +
            std::abs(c.values[0]) * slotMax(mapped, i, 0) * flyawayReach;
    // Twice its length is the farthest a tip travels when a strand is turned end for end about its
    // root.
    if (c.kind == kindNumber(LookKind::Flow))
        h *= 2.0f;
    box.grow(h * g);
}

void growTransform(const LookNode& c, const MappedValues& mapped, std::size_t i,
                   const std::vector<LookNodeInputs>& inputs, float g, Box& box) {
    const float s =
        (std::max(c.values[1], 0.0f) + 1.0f) * std::abs(c.values[0]) * slotMax(mapped, i, 0);
    const float t =
        length(Vec3f{c.values2[0], c.values2[1], c.values2[2]}) + length(extraVector(c, 8));
    if (c.flags[0] == 0) {
        const LookNodeInputs* in = inputsOf(inputs, i);
        const float longest =
            std::max(in != nullptr ? in->longest : 0.0f, earlierGuideReach(inputs, i));
        box.grow((t + longest * s) * g);
        return;
    }
    // With flags[0] set, the bound is measured from one point p. No point of the box is farther
    // from p than its farthest corner, so eight distances are enough. With m = 5, s = 2, t = 1 and
    // growth 1, r is 11, and the cube of that half-width around p joins the box.
    const Vec3f p = extraVector(c, 4);
    float m = 0.0f;
    for (int corner = 0; corner < 8; ++corner) {
        const Vec3f q{corner & 1 ? box.max.x : box.min.x, corner & 2 ? box.max.y : box.min.y,
                      corner & 4 ? box.max.z : box.min.z};
        m = std::max(m, length(q - p));
    }
    const float r = (t + s * m) * g;
    box.include(p - Vec3f{r, r, r});
    box.include(p + Vec3f{r, r, r});
}

void growTwist(const LookNodeInputs* in, float g, Box& box) {
    if (in != nullptr && in->twist && in->twist->axes) {
        const std::vector<float>& axes = *in->twist->axes;
        // Axis points are packed as x, y, z with 32 points to an axis; the loop also stops at the
        // end of a shorter array. They go in before the diagonal is measured, so that the growth
        // covers strands turning about an axis outside the box.
        const std::size_t points = std::size_t(in->twist->axisCount) * 32;
        for (std::size_t k = 0; k < points && 3 * k + 2 < axes.size(); ++k)
            box.include(Vec3f{axes[3 * k], axes[3 * k + 1], axes[3 * k + 2]});
    }
    box.grow(box.diagonal() * g);
}

// Tests raw kind numbers, so it must be kept in step with LookKind when kinds are added or
// renumbered.
bool movesByLongest(uint32_t kind) {
    return (kind >= 6 && kind <= 10) || (kind >= 12 && kind <= 16) || (kind >= 20 && kind <= 25);
}

} // namespace

LookBounds conservativeBounds(const std::vector<LookNode>& nodes, const MappedValues& mapped,
                              const std::vector<LookNodeInputs>& inputs, const StrandSet& strands,
                              float growth) {
    const StrandSet::Extent extent = strands.extent();
    // An extent whose minimum lies above its maximum holds no points.
    if (extent.min.x > extent.max.x)
        return {};
    Box box = boxOf(extent);
    const float g = growth;
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        const LookNode& c = nodes[i];
        const LookNodeInputs* in = inputsOf(inputs, i);
        switch (static_cast<LookKind>(c.kind)) {
        case LookKind::Interpolate:
            growInterpolate(in, g, box);
            break;
        case LookKind::Clump:
            growClump(c, mapped, i, in, g, box);
            break;
        case LookKind::Noise:
            box.grow(std::abs(c.values[0]) * slotMax(mapped, i, 0) * noiseReach * rampMax(c.ramp) *
                     g);
            break;
        case LookKind::Curl:
            growCurl(nodes, mapped, i, g, box);
            break;
        case LookKind::Transform:
            growTransform(c, mapped, i, inputs, g, box);
            break;
        case LookKind::Displace:
            box.grow(std::abs(c.values[0]) * slotMax(mapped, i, 0) * rampMax(c.ramp) * g);
            break;
        case LookKind::Twist:
            growTwist(in, g, box);
            break;
        case LookKind::Merge: {
            Box run;
            if (in != nullptr && subRunBounds(in->branchRun, g, run))
                box.include(run);
            break;
        }
        // A kind with neither a case above nor a place in movesByLongest leaves the box as it is,
        // so a new kind that moves points needs one of the two.
        default:
            if (movesByLongest(c.kind))
                growByLongest(c, mapped, i, inputs, g, box);
            break;
        }
    }
    return {box.min, box.max, true};
}

} // namespace velloran::gpu
