/*
 * Sets up the spools of the "strands" curves from the first frame and writes one sample to each of
 * them for a frame. addStrandSpools stores which optional attributes and channels exist, and
 * writeStrandSamples follows that stored choice even when a later frame has more or fewer. Both
 * functions must keep the same order, since samples are matched to spools by position alone.
 */
#include "exchange/detail/usdStrandSamples.h"

#include "exchange/CurveArrays.h"
#include "exchange/detail/UsdFrameSamples.h"
#include "exchange/detail/UsdWriterState.h"
#include "exchange/usdNumberText.h"
#include "exchange/usdSafeName.h"
#include "strands/StrandSet.h"

namespace velloran::detail {
namespace {

// A channel's values, or "0" for every value when this frame has no such channel.
void writeChannelSample(UsdFrameSamples& samples, std::size_t count,
                        const std::vector<float>* values) {
    // A list that is present is indexed directly, so it must hold at least count values.
    if (values)
        samples.writeArraySample(
            count, [values](std::string& text, std::size_t i) { appendFloat(text, (*values)[i]); });
    else
        samples.writeArraySample(count, [](std::string& text, std::size_t) { text += '0'; });
}

} // namespace

void addStrandSpools(UsdWriterState& state, const CurveArrays& arrays) {
    state.hasRootUVs = arrays.hasRootUVs();
    state.hasColors = arrays.hasColors();
    state.strandChannelNames = arrays.strandChannelNames;
    state.pointChannelNames = arrays.pointChannelNames;

    state.addSpool("int[] curveVertexCounts", "");
    state.addSpool("point3f[] points", "");
    state.addSpool("float3[] extent", "");
    state.addSpool("float[] widths", vertexInterpolation);
    state.addSpool("int64[] primvars:strandId", uniformInterpolation);
    if (state.hasRootUVs)
        state.addSpool("texCoord2f[] primvars:st", uniformInterpolation);
    if (state.hasColors)
        state.addSpool("color3f[] primvars:displayColor", uniformInterpolation);

    // Strand channels go first, so the index alone tells the kind: with two strand channels and
    // one point channel, k = 0 and 1 are uniform and k = 2 is vertex.
    std::vector<std::string> channels = state.strandChannelNames;
    channels.insert(channels.end(), state.pointChannelNames.begin(), state.pointChannelNames.end());
    const std::vector<std::string> primvars = usdPrimvarNames(channels);
    const std::size_t strandChannels = state.strandChannelNames.size();
    for (std::size_t k = 0; k < primvars.size(); ++k)
        state.addSpool("float[] primvars:" + primvars[k],
                       k < strandChannels ? uniformInterpolation : vertexInterpolation);
    // Closes the strand range, so spools of other prims must be added after this. With root UVs,
    // colours and one channel it is 8.
    state.strandSpoolEnd = state.spools.size();
}

void writeStrandSamples(UsdFrameSamples& samples, const UsdWriterState& state,
                        const CurveArrays& arrays) {
    const StrandSet& strands = *arrays.strands;
    const std::vector<int32_t>& counts = arrays.pointCounts;
    const std::vector<Vec3f>& points = strands.points.get();
    const std::vector<float>& widths = strands.widths.get();
    const std::vector<uint64_t>& ids = strands.ids.get();
    const std::size_t curves = counts.size();

    samples.writeArraySample(
        curves, [&counts](std::string& text, std::size_t i) { appendInt(text, counts[i]); });
    samples.writeArraySample(points.size(), [&points](std::string& text, std::size_t i) {
        appendFloat3(text, points[i]);
    });
    // The bounds are written only when there are points; a frame without them gets an empty
    // extent.
    samples.writeListSample([&](std::string& text) {
        if (points.empty())
            return;
        appendFloat3(text, arrays.boundsMin);
        text += ", ";
        appendFloat3(text, arrays.boundsMax);
    });
    // One width per point whatever the list holds: a single width of 0.2 on three points gives
    // 0.2, 1 and 1.
    samples.writeArraySample(points.size(), [&widths](std::string& text, std::size_t i) {
        appendFloat(text, i < widths.size() ? widths[i] : 1.0f);
    });
    // Ids keep their 64 bits; USD has no unsigned 64-bit array, so ids from 2^63 read negative.
    samples.writeArraySample(ids.size(), [&ids](std::string& text, std::size_t i) {
        appendInt64(text, static_cast<int64_t>(ids[i]));
    });
    // The first frame's flag decides, not this frame's data: skipping the sample when UVs are
    // missing would shift all later samples by one spool.
    if (state.hasRootUVs) {
        const std::vector<std::array<float, 2>>& uvs = arrays.rootUvs;
        samples.writeArraySample(curves, [&uvs](std::string& text, std::size_t i) {
            appendFloat2(text, i < uvs.size() ? uvs[i] : std::array<float, 2>{0.0f, 0.0f});
        });
    }
    if (state.hasColors) {
        const std::vector<Vec3f>& colors = arrays.strandColors;
        samples.writeArraySample(curves, [&colors](std::string& text, std::size_t i) {
            appendFloat3(text, i < colors.size() ? colors[i] : Vec3f{});
        });
    }
    // Looking channels up by their first-frame names makes their order in this frame irrelevant,
    // and a channel that is new in this frame is left out.
    for (const std::string& name : state.strandChannelNames)
        writeChannelSample(samples, curves, arrays.strandChannel(name));
    for (const std::string& name : state.pointChannelNames)
        writeChannelSample(samples, points.size(), arrays.pointChannel(name));
}

} // namespace velloran::detail
