/*
 * Gathers the writable colour arrays of an output set in one loop over the three components,
 * choosing for each between a previous result, the input's own values and the default colour. A
 * previous channel that does not fit leaves a null writer, so callers check complete before
 * writing through setPoint or setStrand.
 */
#include "operators/look/openColorChannels.h"

#include "operators/look/reuseChannel.h"
#include "strands/HairColor.h"
#include "strands/StrandSet.h"

#include <array>

namespace velloran {

// Ignores the per-strand writers unless they were asked for, since openColorChannels then leaves
// them null by design.
bool ColorChannelWriters::complete(bool withStrandColor) const {
    const bool points = pointR && pointG && pointB;
    return withStrandColor ? points && strandR && strandG && strandB : points;
}

ColorChannelWriters openColorChannels(StrandSet& output, const StrandSet& input,
                                      const StrandSet* previous, bool withStrandColor,
                                      bool handedOver) {
    const Vec3f color = defaultHairColor();
    const std::array<float, 3> components{color.x, color.y, color.z};
    const std::array<const char*, 3> names{"colorR", "colorG", "colorB"};
    ColorChannelWriters writers;
    // Pointers to the struct's members let the loop below fill R, G and B by index.
    const std::array<std::vector<float>**, 3> pointWriters{&writers.pointR, &writers.pointG,
                                                           &writers.pointB};
    const std::array<std::vector<float>**, 3> strandWriters{&writers.strandR, &writers.strandG,
                                                            &writers.strandB};
    for (std::size_t c = 0; c < 3; ++c) {
        *pointWriters[c] = previous ? reuseChannel(output, names[c], true, *previous, handedOver)
                                    : &output.addPointChannel(names[c], components[c]);
        if (!withStrandColor)
            continue;
        // An incoming channel of the wrong length counts as absent and is replaced by the default.
        const std::vector<float>* incoming = input.strandChannel(names[c]);
        if (previous)
            *strandWriters[c] = reuseChannel(output, names[c], false, *previous, handedOver);
        else if (incoming && incoming->size() == input.strandCount())
            *strandWriters[c] = output.mutableStrandChannel(names[c]);
        else
            *strandWriters[c] = &output.addStrandChannel(names[c], components[c]);
    }
    return writers;
}

} // namespace velloran
