/*
 * Chooses where a strand's colour comes from: the colorR, colorG and colorB channels, else
 * melanin, else the default hair colour. colorChannels looks the channels up by name once, so that
 * strandColor can be called for each strand with plain indexing.
 */
#include "operators/colorChannels.h"

#include "strands/HairColor.h"
#include "strands/StrandSet.h"

namespace velloran {

bool hasColorChannels(const StrandSet& strands, bool perPoint) {
    // One missing channel is enough to fail, so a set with only colorR and colorG falls back to
    // melanin.
    for (const char* name : {"colorR", "colorG", "colorB"})
        if (!(perPoint ? strands.pointChannel(name) : strands.strandChannel(name)))
            return false;
    return true;
}

ColorChannels colorChannels(const StrandSet& strands) {
    ColorChannels channels;
    if (hasColorChannels(strands, false)) {
        channels.colorR = strands.strandChannel("colorR");
        channels.colorG = strands.strandChannel("colorG");
        channels.colorB = strands.strandChannel("colorB");
    } else {
        channels.melanin = strands.strandChannel("melanin");
        channels.melaninRedness = strands.strandChannel("melaninRedness");
    }
    return channels;
}

Vec3f strandColor(const ColorChannels& channels, uint64_t i) {
    // Testing colorR alone suffices, because colorChannels fills the three together.
    if (channels.colorR)
        return {(*channels.colorR)[i], (*channels.colorG)[i], (*channels.colorB)[i]};
    if (channels.melanin)
        return hairColor((*channels.melanin)[i],
                         channels.melaninRedness ? (*channels.melaninRedness)[i] : 0.2f,
                         Vec3f{1.0f, 1.0f, 1.0f});
    return defaultHairColor();
}

} // namespace velloran
