/*
 * Builds the interleaved float pixels of one map file from the baked card maps. resolveMapChannels
 * parses the file's specs, settles the channel count and colour encoding, and computes the
 * translucency map on demand; packMapChannels then fills one channel at a time, splitting the rows
 * over threads. ChannelPass picks the source once per row range and writes only its own slot of
 * each pixel, so ranges never overlap.
 */
#include "cards/resolveMapChannels.h"

#include "cards/parseMapChannel.h"
#include "cards/translucencyMap.h"
#include "images/imageFormats.h"
#include "images/sampleEncodings.h"
#include "strands/parallelFor.h"

#include <cmath>

namespace velloran {
namespace {

// Compared with MapChannelSource::source, which parseMapChannel sets to a position in
// cardMapDescriptions(). The order here must therefore match that list, or channels read the wrong
// map.
enum Kind : int32_t {
    depthKind,
    coverageKind,
    tangentKind,
    flowKind,
    normalKind,
    colorKind,
    aoKind,
    rootKind,
    seedKind,
    idKind,
    rootUvKind,
    specularKind,
    translucencyKind,
    iridescenceKind
};

// The tangent's x and y rescaled to unit length and moved to 0 to 1, with z dropped. (0.6, 0, 0.8)
// gives 1 for x and 0.5 for y. A tangent with almost no x and y has no direction to normalise and
// is written as (0, 1), that is 0.5 and 1.
float flowComponent(const float* tangent, int32_t component) {
    const float x = tangent[0];
    const float y = tangent[1];
    const float h = std::sqrt(x * x + y * y);
    if (h > 0.000001f)
        return 0.5f + 0.5f * (component == 1 ? y / h : x / h);
    return component == 1 ? 1.0f : 0.5f;
}

// Borrows everything it points to and owns nothing; pixels holds size x size x channelCount
// floats.
struct ChannelPass {
    const MapChannelPacking* packing;
    const MapChannelSource* channel;
    float* pixels;
    std::size_t channelCount;
    std::size_t index;
    std::size_t size;

    template <class Value>
    void fillRows(std::size_t firstRow, std::size_t endRow, const Value& value) const {
        const bool invert = channel->invert;
        for (std::size_t t = firstRow * size; t < endRow * size; ++t) {
            const float v = value(t);
            // Inversion comes last, after any encoding: an inverted sRGB colour is 1 minus the
            // encoded value, not the encoding of 1 minus the linear one.
            pixels[t * channelCount + index] = invert ? 1.0f - v : v;
        }
    }

    void rows(std::size_t firstRow, std::size_t endRow) const {
        const CardMaps& m = *packing->maps;
        const auto c = static_cast<std::size_t>(channel->component);
        const auto plain = [&](const std::vector<float>& map) {
            fillRows(firstRow, endRow, [&](std::size_t t) { return map[t]; });
        };
        switch (channel->source) {
        // A constant has no map; its component is not read.
        case -1:
            fillRows(firstRow, endRow, [&](std::size_t) { return channel->constant; });
            return;
        case depthKind:
            return plain(m.depth);
        case coverageKind:
            return plain(m.coverage);
        case aoKind:
            return plain(m.ao);
        case rootKind:
            return plain(m.rootToTip);
        case seedKind:
            return plain(m.seed);
        case idKind:
            return plain(m.clumpId);
        case iridescenceKind:
            return plain(m.iridescence);
        case rootUvKind:
            return plain(c == 1 ? m.rootV : m.rootU);
        case translucencyKind:
            return plain(*packing->translucency);
        case tangentKind:
            fillRows(firstRow, endRow,
                     [&](std::size_t t) { return 0.5f + 0.5f * m.tangent[t * 3 + c]; });
            return;
        case flowKind:
            fillRows(firstRow, endRow, [&](std::size_t t) {
                return flowComponent(&m.tangent[t * 3], channel->component);
            });
            return;
        case normalKind: {
            // Only y changes sign for DirectX normals: a y of 0.6 is written as 0.8 normally and
            // as 0.2 with directx.
            const float sign = c == 1 && packing->directx ? -1.0f : 1.0f;
            fillRows(firstRow, endRow,
                     [&](std::size_t t) { return 0.5f + 0.5f * sign * m.normal[t * 3 + c]; });
            return;
        }
        case colorKind:
            // Colour is the one source that gets the sRGB curve; the others are written as they
            // are even in an sRGB file.
            if (packing->srgb)
                fillRows(firstRow, endRow,
                         [&](std::size_t t) { return linearToSrgb(m.color[t * 3 + c]); });
            else
                fillRows(firstRow, endRow, [&](std::size_t t) { return m.color[t * 3 + c]; });
            return;
        case specularKind:
            fillRows(firstRow, endRow, [&](std::size_t t) { return m.shadeAt(t); });
            return;
        default:
            return;
        }
    }
};

} // namespace

void packMapChannels(const MapChannelPacking& packing, const MapChannelSource& channel,
                     float* pixels, int32_t channelCount, int32_t index) {
    const auto size = static_cast<std::size_t>(packing.maps->size);
    const ChannelPass pass{&packing,
                           &channel,
                           pixels,
                           static_cast<std::size_t>(channelCount),
                           static_cast<std::size_t>(index),
                           size};
    // pass lives on this stack frame and is handed over by pointer, which relies on parallelRange
    // finishing all rows before it returns.
    detail::parallelRange(
        0, size, 16,
        [](const void* ctx, std::size_t begin, std::size_t end) {
            static_cast<const ChannelPass*>(ctx)->rows(begin, end);
        },
        &pass);
}

// translucency is a cache owned by the caller: filled on first need and reused while not empty, so
// it may be shared between files of the same maps but must be cleared for others. format is
// compared as given, so it has to be normalised already.
std::vector<float> resolveMapChannels(const CardMaps& maps, const CardMapFile& file,
                                      const std::string& normal, const std::string& format,
                                      int32_t& channelCount, std::vector<float>& translucency) {
    std::vector<MapChannelSource> kept;
    for (const std::string& spec : file.channels) {
        // All specs are parsed before any output is touched, so a malformed one throws with
        // channelCount and translucency unchanged.
        const MapChannelSource channel = parseMapChannel(spec);
        // The '?' matters only for iridescence here. Dropping a channel moves the later ones down
        // a slot.
        if (channel.optional && channel.source == iridescenceKind && !maps.hasIridescence)
            continue;
        kept.push_back(channel);
    }
    // Two channels are widened to three, the third staying at the 0 that pixels is filled with.
    channelCount = kept.size() == 2 ? 3 : static_cast<int32_t>(kept.size());
    if (kept.empty())
        return {};
    MapChannelPacking packing;
    packing.maps = &maps;
    packing.translucency = &translucency;
    packing.srgb = file.colorSpace == "srgb" || (file.colorSpace == "auto" && format != "exr");
    packing.directx = normal == "directx";
    // packing already points at translucency, so filling the vector now is enough for the passes
    // below.
    for (const MapChannelSource& channel : kept)
        if (channel.source == translucencyKind && translucency.empty())
            translucency = translucencyMap(maps);
    const auto size = static_cast<std::size_t>(maps.size);
    std::vector<float> pixels(size * size * static_cast<std::size_t>(channelCount), 0.0f);
    for (std::size_t i = 0; i < kept.size(); ++i)
        packMapChannels(packing, kept[i], pixels.data(), channelCount, static_cast<int32_t>(i));
    return pixels;
}

// For a single file: normalises the format name and discards the translucency map afterwards.
std::vector<float> resolveMapChannels(const CardMaps& maps, const CardMapFile& file,
                                      const std::string& normal, const std::string& format,
                                      int32_t& channelCount) {
    std::vector<float> translucency;
    return resolveMapChannels(maps, file, normal, normalizeImageFormat(format), channelCount,
                              translucency);
}

} // namespace velloran
