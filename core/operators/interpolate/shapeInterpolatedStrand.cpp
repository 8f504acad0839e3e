/*
 * Shapes one strand at a time from its bound guides and writes the result to the output points and
 * channels. The binding's entries are first decoded into the scratch, which the later steps read
 * as guides, weights and values. An influence h then decides how far the strand leaves its
 * incoming points, either in length only or in its whole shape, with tubes taking the place of the
 * guides or adding to them. Clearance comes after shaping, and per-point channels come last
 * because they are measured along the finished strand.
 */
#include "operators/interpolate/shapeInterpolatedStrand.h"

#include "mesh/ScalpMesh.h"
#include "operators/interpolate/Binding.h"
#include "operators/interpolate/GuideChannels.h"
#include "operators/interpolate/GuideRows.h"
#include "operators/interpolate/ScalpClearance.h"
#include "operators/interpolate/ShapingScratch.h"
#include "operators/interpolate/TubeFill.h"
#include "operators/interpolate/entryValues.h"
#include "operators/interpolate/keepClearance.h"
#include "operators/interpolate/resampleSoA.h"
#include "operators/interpolate/rideTube.h"
#include "operators/interpolate/scaleToLength.h"
#include "strands/Polyline.h"
#include "strands/Ramp.h"
#include "strands/StrandSet.h"
#include "strands/addRotatedGuides.h"

#include <algorithm>
#include <cmath>

namespace velloran {

namespace {

// The guides' influence on a strand whose nearest guide root lies sqrt(nearest2) away: 1 without
// a limit; fading by the falloff to 0 at the limit, always over its last twentieth.
float influenceOf(const StrandShaping& shaping, float nearest2) {
    const float limit = shaping.limitDistance;
    if (!(limit > 0.0f))
        return 1.0f;
    // At a limit of 10 and a distance of 9.75, d is 0.975 and the last factor is 20 * 0.025 = 0.5,
    // so the falloff value is halved there.
    const float d = std::sqrt(nearest2) / limit;
    // Also catches a NaN distance, which gets no influence.
    if (!(d < 1.0f))
        return 0.0f;
    const float ramp = shaping.falloff != nullptr ? shaping.falloff->evaluate(d) : 1.0f;
    return std::clamp(ramp, 0.0f, 1.0f) * std::min(20.0f * (1.0f - d), 1.0f);
}

bool hasLength(const Vec3f& v) { return v.x != 0.0f || v.y != 0.0f || v.z != 0.0f; }

// The guides' lengths blended by weight.
float blendedLength(const StrandShaping& shaping, std::size_t entries,
                    const ShapingScratch& scratch) {
    float length = 0.0f;
    // Weights 0.25 and 0.75 on lengths 8 and 4 give 5.
    for (std::size_t e = 0; e < entries; ++e)
        length += scratch.weights[e] * shaping.rows->lengths[scratch.guides[e]];
    return length;
}

void copyPoints(const Vec3f* from, std::size_t n, Vec3f* to) { std::copy(from, from + n, to); }

// Every per-point guide channel at each point's arc-length fraction along the final strand.
void blendPointChannels(const StrandShaping& shaping, std::size_t i, const Vec3f* points,
                        std::size_t n, std::size_t entries, ShapingScratch& scratch) {
    const GuideChannels& channels = *shaping.channels;
    if (channels.pointNames.empty() || n == 0)
        return;
    const std::size_t rowLength = shaping.rows->rowLength;
    // The buffer only grows, so a scratch reused across strands soon stops allocating.
    if (scratch.fractions.size() < n)
        scratch.fractions.resize(n);
    normalizedArcLengths(points, n, scratch.fractions.data());
    // Point channels are laid out like the input's points, so the strand's first point offset is
    // also its place in every channel.
    const std::size_t first = shaping.input->offsets.get()[i];
    for (std::size_t k = 0; k < channels.pointNames.size(); ++k) {
        const float* table = channels.pointValues[k].data();
        float* out = shaping.pointChannels[k]->data() + first;
        for (std::size_t p = 0; p < n; ++p) {
            // With a row of 5, the fraction 0.6 gives 2.4: sample 2 blended 0.4 of the way to
            // sample 3. The fraction 1 gives s = t = 4, so the end reads no sample past the row.
            const float at = scratch.fractions[p] * float(rowLength - 1);
            const std::size_t s = std::min(std::size_t(at), rowLength - 1);
            const std::size_t t = std::min(s + 1, rowLength - 1);
            const float f = at - float(s);
            float value = 0.0f;
            for (std::size_t e = 0; e < entries; ++e) {
                // The table holds one row of rowLength values per guide, in guide order.
                const float* row = table + std::size_t(scratch.guides[e]) * rowLength;
                value += scratch.weights[e] * (row[s] + f * (row[t] - row[s]));
            }
            out[p] = value;
        }
    }
}

// The guide blend placed at the root, spaced evenly along the strand's n points.
void blendGuides(const StrandShaping& shaping, const Vec3f& root, const Vec3f& normal,
                 std::size_t entries, float targetLength, std::size_t n, Vec3f* out,
                 ShapingScratch& scratch) {
    const GuideRows& rows = *shaping.rows;
    const std::size_t samples = rows.rowLength;
    // Every sample starts at the root, and the weighted guide rows are added on top of it.
    fillSoA(scratch.x(), scratch.y(), scratch.z(), samples, root);
    const bool strandNormal = hasLength(normal);
    for (std::size_t e = 0; e < entries; ++e) {
        const uint32_t g = scratch.guides[e];
        scratch.normals[e] = rows.normals[g];
        // A guide is marked for rotation only when both it and the strand have a normal; a zero
        // normal gives no direction to turn from or to.
        scratch.hasNormal[e] = strandNormal && rows.hasNormal[g] != 0 ? 1 : 0;
        scratch.rows[e] = rows.row(g);
    }
    addRotatedGuides(scratch.normals.data(), scratch.hasNormal.data(), normal, scratch.rows.data(),
                     scratch.weights.data(), entries, samples, rows.stride, scratch.x(),
                     scratch.values.data());
    // The lengths must be measured after the blend and before the two steps below: scaleToLength
    // reads and updates them, and resampleSoA spaces its points by them.
    segmentLengths(scratch.x(), scratch.y(), scratch.z(), samples, scratch.lengths());
    if (shaping.preserveLength)
        scaleToLength(scratch.x(), scratch.y(), scratch.z(), scratch.lengths(), samples,
                      targetLength);
    resampleSoA(scratch.x(), scratch.y(), scratch.z(), scratch.lengths(), samples, n, out,
                scratch.cumulative());
}

// Take "shape": the strand riding its tube, or the guides' blend faded toward the incoming
// points by h; then leaning toward the near tube by its weight.
void shapeFromGuides(const StrandShaping& shaping, std::size_t i, const Vec3f& R0,
                     const Vec3f& normal, std::size_t entries, float h, int32_t inside,
                     int32_t near, const Vec3f* P, std::size_t n, Vec3f* out,
                     ShapingScratch& scratch) {
    const TubeFill* tubes = shaping.tubes;
    // A strand inside a tube takes its shape from the tube alone; the guide rows are not blended.
    if (inside >= 0) {
        const ProfilePoint uv = tubes->insideUv[i];
        rideTube(tubes->tubes[inside], uv.x, uv.y, R0, out, n);
    } else {
        const float target = blendedLength(shaping, entries, scratch);
        if (h >= 1.0f) {
            blendGuides(shaping, R0, normal, entries, target, n, out, scratch);
        } else {
            // The blend goes to a separate buffer because the mix below needs both it and the
            // incoming points. At h = 0.25 a point is a quarter blend and three quarters incoming.
            if (scratch.shaped.size() < n)
                scratch.shaped.resize(n);
            blendGuides(shaping, R0, normal, entries, target, n, scratch.shaped.data(), scratch);
            // The root is assigned, not mixed, so rounding cannot move it.
            out[0] = R0;
            for (std::size_t k = 1; k < n; ++k)
                out[k] = h * scratch.shaped[k] + (1.0f - h) * P[k];
        }
    }
    if (near < 0)
        return;
    // The ride needs its own buffer because out already holds the shape that leans toward it.
    if (scratch.ride.size() < n)
        scratch.ride.resize(n);
    const ProfilePoint uv = tubes->nearUv[i];
    rideTube(tubes->tubes[near], uv.x, uv.y, R0, scratch.ride.data(), n);
    const float w = tubes->nearWeight[i];
    // Moves each point the fraction w of the way to the ride: 0 leaves it and 1 puts it on the
    // tube. The root is skipped, as both curves start at R0.
    for (std::size_t k = 1; k < n; ++k)
        out[k] += w * (scratch.ride[k] - out[k]);
}

} // namespace

// Decodes the strand's entries, blends its per-strand channels, settles h, then picks one of three
// outcomes: a copy, a change of length or a full reshaping. It writes only strand i's own elements
// of the outputs, but it overwrites the scratch, so calls running at the same time each need their
// own.
void shapeInterpolatedStrand(const StrandShaping& shaping, std::size_t i, ShapingScratch& scratch) {
    const StrandSet& input = *shaping.input;
    const std::size_t n = input.strandPointCount(i);
    const Vec3f* P = input.strandPoints(i);
    Vec3f* out = shaping.output + input.offsets.get()[i];
    const BindingChunk& chunk = *shaping.binding->chunks[i / bindingChunkSize];
    const std::size_t slot = i % bindingChunkSize;
    // An unbound strand keeps its points and returns before any channel is written, so its channel
    // and influence elements stay as the caller left them.
    if (chunk.bound[slot] == 0) {
        copyPoints(P, n, out);
        return;
    }
    const Vec3f R0 = P[0];
    const StrandRoot& location = input.roots.get()[i];
    // A strand without a valid root on the scalp keeps a zero normal, which turns off both guide
    // rotation and clearance below.
    Vec3f normal{0.0f, 0.0f, 0.0f};
    if (shaping.scalp != nullptr && shaping.scalp->isValidRoot(location))
        normal = shaping.scalp->normalAt(location);

    const uint32_t first = chunk.offsets[slot];
    const std::size_t entries = chunk.offsets[slot + 1] - first;
    for (std::size_t e = 0; e < entries; ++e) {
        scratch.guides[e] = chunk.guideAt(first + e);
        // Undoes the minus one applied by quantizeWeights16: a stored 32767 decodes to 0.5 and
        // 65535 to 1. The decoded weights of a strand sum to 1, so the blends below need no
        // division.
        scratch.weights[e] = (float(chunk.weights[first + e]) + 1.0f) * (1.0f / 65536.0f);
    }
    // Filled here because blendGuides passes these values on to addRotatedGuides.
    entryValues(chunk, first, entries, scratch.values.data());

    const GuideChannels& channels = *shaping.channels;
    // These sums use the full guide weights and are not faded by h, so a strand beyond the
    // distance limit still gets its guides' values.
    for (std::size_t k = 0; k < channels.strandNames.size(); ++k) {
        float sum = 0.0f;
        for (std::size_t e = 0; e < entries; ++e)
            sum += scratch.weights[e] * channels.strandValues[k][scratch.guides[e]];
        (*shaping.strandChannels[k])[i] = sum;
    }
    const TubeFill* tubes = shaping.tubes;
    const int32_t inside = tubes != nullptr ? tubes->inside[i] : -1;
    const int32_t near = tubes != nullptr ? tubes->near[i] : -1;
    // Being inside a tube overrides the distance limit.
    const float h = inside >= 0 ? 1.0f : influenceOf(shaping, chunk.nearestDistance2[slot]);
    // Stored before the choice below, so strands that are merely copied record their influence
    // too.
    if (shaping.influence != nullptr)
        (*shaping.influence)[i] = h;

    // A near tube keeps the strand in play even at h = 0: the guide blend then leaves the incoming
    // points, and only the lean toward the tube moves them.
    if (n < 2 || (h <= 0.0f && near < 0)) {
        copyPoints(P, n, out);
    } else if (shaping.takeLength) {
        const float length = polylineLength(P, n);
        // Guards the division below; a strand this short has no usable direction to stretch along.
        if (length <= 1e-8f) {
            copyPoints(P, n, out);
        } else {
            // A strand of length 10 whose guides blend to 6 gets f = 1 + 0.5 * (0.6 - 1) = 0.8 at
            // h = 0.5, and so ends at 8.
            const float f = 1.0f + h * (blendedLength(shaping, entries, scratch) / length - 1.0f);
            out[0] = R0;
            for (std::size_t k = 1; k < n; ++k)
                out[k] = R0 + (P[k] - R0) * f;
        }
    } else {
        shapeFromGuides(shaping, i, R0, normal, entries, h, inside, near, P, n, out, scratch);
        // Clearance runs on the finished shape, tube lean included, and only for strands with a
        // scalp normal. Copied and length-only strands do not pass through it.
        if (shaping.clearance != nullptr && hasLength(normal))
            keepClearance(*shaping.clearance, out, n, location, h);
    }
    // Runs for copied strands as well, and must follow every change to out, since the arc-length
    // fractions are taken from it.
    blendPointChannels(shaping, i, out, n, entries, scratch);
}

} // namespace velloran
