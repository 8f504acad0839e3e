/*
 * Fills in look channels after two strand sets have been joined, where one side had a channel that
 * the other lacked. Each side is handled in turn: missing melanin values get fixed defaults, and
 * missing colours are worked out from what that side does have. The joined set must hold all of
 * a's strands first and then b's, because the write positions are derived from that order.
 */
#include "operators/carryLookChannels.h"

#include "operators/colorChannels.h"
#include "strands/StrandSet.h"
#include "strands/parallelFor.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

namespace velloran {

namespace {

constexpr std::array<const char*, 3> colorNames = {"colorR", "colorG", "colorB"};

// Where side x's strands sit inside the joined set.
struct Placement {
    uint64_t firstStrand;
    uint64_t firstPoint;
};

std::array<std::vector<float>*, 3> colorOutputs(StrandSet& joined, bool perPoint) {
    std::array<std::vector<float>*, 3> out{};
    for (std::size_t c = 0; c < 3; ++c)
        out[c] = perPoint ? joined.mutablePointChannel(colorNames[c])
                          : joined.mutableStrandChannel(colorNames[c]);
    return out;
}

void carryFrom(const StrandSet& x, const StrandSet& y, Placement at, StrandSet& joined) {
    const uint64_t count = x.strandCount();
    for (const auto& [name, value] : {std::pair{"melanin", 0.35f}, {"melaninRedness", 0.2f}})
        if (!x.strandChannel(name) && y.strandChannel(name)) {
            std::vector<float>& out = *joined.mutableStrandChannel(name);
            std::fill_n(out.begin() + static_cast<std::ptrdiff_t>(at.firstStrand), count, value);
        }
    // True means there is nothing to fill: this side has the colours itself, or the other side has
    // none that would call for them.
    const bool strandColour = hasColorChannels(x, false) || !hasColorChannels(y, false);
    const bool pointColour = hasColorChannels(x, true) || !hasColorChannels(y, true);
    if (strandColour && pointColour)
        return;
    // A side with its own per-strand colour reads it; one lacking it reads its melanin.
    const ColorChannels source = colorChannels(x);
    // Null entries mark a kind of colour that needs no filling, and the loop below skips them.
    const std::array<std::vector<float>*, 3> strandOut =
        strandColour ? std::array<std::vector<float>*, 3>{} : colorOutputs(joined, false);
    const std::array<std::vector<float>*, 3> pointOut =
        pointColour ? std::array<std::vector<float>*, 3>{} : colorOutputs(joined, true);
    const std::vector<uint64_t>& offsets = x.offsets.get();
    parallelFor(
        0, count,
        [&](std::size_t s) {
            const Vec3f colour = strandColor(source, s);
            const float rgb[3] = {colour.x, colour.y, colour.z};
            for (std::size_t c = 0; c < 3; ++c) {
                if (strandOut[c])
                    (*strandOut[c])[at.firstStrand + s] = rgb[c];
                // Every point of the strand gets the strand's single colour. The offsets are this
                // side's own, so they are shifted by where its points begin in the joined set.
                if (pointOut[c])
                    std::fill(pointOut[c]->begin() +
                                  static_cast<std::ptrdiff_t>(at.firstPoint + offsets[s]),
                              pointOut[c]->begin() +
                                  static_cast<std::ptrdiff_t>(at.firstPoint + offsets[s + 1]),
                              rgb[c]);
            }
        },
        256);
}

} // namespace

void carryLookChannels(const StrandSet& a, const StrandSet& b, StrandSet& joined) {
    carryFrom(a, b, {0, 0}, joined);
    // If a has 10 strands and 80 points, b's first strand is written at strand 10 and from point
    // 80 on, so the two calls never touch the same values.
    carryFrom(b, a, {a.strandCount(), a.pointCount()}, joined);
}

} // namespace velloran
