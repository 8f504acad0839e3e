#include "operators/colorChannels.h"

#include "strands/StrandSet.h"

namespace velloran {

bool hasColorChannels(const StrandSet& strands, bool perPoint) {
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

} // namespace velloran
