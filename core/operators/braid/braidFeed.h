#pragma once

namespace velloran {

struct BraidPlacement;
class StrandSet;

// Feed mode: strands join each braid all along its path where they grow (within
// feedDistance of a path point up to feedUntil of the path, or within the region of the braid's
// root when that is nearer), travel over the scalp to the path, or blend in around the point
// where they already pass through it, and run along the rest of the path; past its end they
// carry on straight with the lobes let go, or with endAtPath end staggered over the tail. Places
// every strand of `out`, in parallel; a strand that joins nothing keeps its points and channel
// values.
void braidFeed(StrandSet& out, const BraidPlacement& placement);

} // namespace velloran
