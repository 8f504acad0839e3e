#pragma once

#include <cstdint>
#include <memory>

namespace velloran {
struct StrandChanges;
}

namespace velloran::app {

// What the viewport hands the look-dev renderer with new hair: the evaluation's serials (never
// addresses) and which strands differ from the base hair.
struct HairChange {
    uint64_t hairSerial = 0;
    uint64_t baseSerial = 0; // the serial the hair was derived from incrementally
    std::shared_ptr<const StrandChanges> changes; // null when unknown
    // An edit of the groom, not of its look: under linesWhileMoving the host's lines stand in
    // until the changed hair's first sample is whole, as after a motion.
    bool linesMayStandIn = false;
};

} // namespace velloran::app
