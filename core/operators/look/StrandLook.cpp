/*
 * Looks up the colour channels once at construction and keeps pointers only to those of fitting
 * size, so later reads need just a null test. baseColor then falls back from strand colour to
 * melanin to the default.
 */
#include "operators/look/StrandLook.h"

#include "strands/HairColor.h"
#include "strands/StrandSet.h"

namespace velloran {

namespace {

using Channel = const std::vector<float>*;

// The three channels when all are there at the given length; else all null.
void lookUpColor(Channel r, Channel g, Channel b, uint64_t count, Channel& outR, Channel& outG,
                 Channel& outB) {
    // The outputs are set together or not at all, which is why testing strandR or pointR alone
    // also answers for green and blue.
    if (!r || !g || !b || r->size() != count || g->size() != count || b->size() != count)
        return;
    outR = r;
    outG = g;
    outB = b;
}

// Turns a channel of the wrong length into null, so it is treated like an absent one.
Channel fullLength(Channel channel, uint64_t count) {
    return channel && channel->size() == count ? channel : nullptr;
}

} // namespace

StrandLook::StrandLook(const StrandSet& set) : strands(&set) {
    lookUpColor(set.strandChannel("colorR"), set.strandChannel("colorG"),
                set.strandChannel("colorB"), set.strandCount(), strandR, strandG, strandB);
    lookUpColor(set.pointChannel("colorR"), set.pointChannel("colorG"), set.pointChannel("colorB"),
                set.pointCount(), pointR, pointG, pointB);
    melanin = fullLength(set.strandChannel("melanin"), set.strandCount());
    melaninRedness = fullLength(set.strandChannel("melaninRedness"), set.strandCount());
}

Vec3f StrandLook::baseColor(uint64_t strand) const {
    if (strandR)
        return {(*strandR)[strand], (*strandG)[strand], (*strandB)[strand]};
    if (melanin)
        return hairColor((*melanin)[strand], melaninRedness ? (*melaninRedness)[strand] : 0.2f,
                         Vec3f{1.0f, 1.0f, 1.0f});
    return defaultHairColor();
}

} // namespace velloran
