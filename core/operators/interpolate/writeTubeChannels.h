#pragma once

namespace velloran {

class StrandSet;
struct TubeFill;

// Adds "tubeId" (default -1), "tubeU" and "tubeV" (default 0) to the strands and gives every
// strand rooted inside a tube that tube's number and the root's place in its section.
void writeTubeChannels(const TubeFill& fill, StrandSet& strands);

} // namespace velloran
