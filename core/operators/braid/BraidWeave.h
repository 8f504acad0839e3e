#pragma once

#include "strands/Ramp.h"
#include "strands/Vec3f.h"

#include <cstdint>
#include <string>

namespace velloran {

enum class BraidStyle : int32_t { three = 0, fishtail = 1, rope = 2, cornrow = 3 };

// The style named exactly "three", "fishtail", "rope" or "cornrow". Throws GraphError "Braid:
// style must be three, fishtail, rope or cornrow" for any other text.
BraidStyle parseBraidStyle(const std::string& text);

// The sections a style weaves for a request: fishtail always 2; a request below 1 gives the
// style's own (rope 2 plies, three and cornrow 3); otherwise the request within 2 to 8.
int32_t braidSections(BraidStyle style, int64_t requested);

// Where section a of n sits in the braid's cross-section at weave angle `angle` (radians), as a
// lateral and a depth offset in braid widths. A cornrow keeps every lobe at or above its path
// and ignores the dutch sign.
struct LobeOffset {
    float lateral = 0.0f;
    float depth = 0.0f;
};
LobeOffset lobeCenter(BraidStyle style, int32_t section, int32_t sections, float angle,
                      float dutchSign);

// The weave of one evaluation: the cross-section's figure and how it runs along the braid.
struct BraidWeave {
    BraidStyle style = BraidStyle::three;
    int32_t sections = 3;
    // -1 crosses the lobes under (dutch), +1 over.
    float dutchSign = 1.0f;
    float depth = 1.0f;
    // In weave repeats.
    float phase = 0.0f;
    // Turns of a section about its own centre per weave repeat.
    float sectionTwist = 0.0f;
    Ramp crossingsProfile;

    // The offset (lateral, depth, 0) in scene units of the place (u, v) of a section's lobe, in
    // braid widths, at weave position t (repeats) on a braid of width `width`.
    Vec3f lobePoint(int32_t section, float u, float v, float t, float width) const;
};

} // namespace velloran
